// What the database files ask of the layers above them: the shell's confirmation message, its
// attention alert, its shared-permissions setting, its comparison of names and its memory calls;
// the language's module manager. Each owner installs its part at start-up (null puts the
// defaults back); what is installed must outlive every call made while it is installed. The
// defaults are the safe answers: a confirmation is declined, files stay private to their owner,
// names compare as the script's text comparison compares them, an alert's text goes to standard
// error, a structure that holds modules is refused, and memory comes straight from the Memory
// Manager.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class IDbFilesServices {
public:
    // Shows the built-in confirmation form with the message (a length-byte string); true when
    // the user accepts. Default: false.
    virtual bool ConfirmMessage(const unsigned char* message);
    // Shows the built-in attention alert with the message (a length-byte string) and waits
    // until it is closed. Default: the message, and a line end, to standard error.
    virtual void AlertMessage(const unsigned char* message);
    // Whether files made for all users of the machine (the preferences file) are shared with
    // the owner's group. Default: false.
    virtual bool SharedPermissionsSetting();
    // Compares two length-byte names as the system compares names: 0 when equal. Default: the
    // script's text comparison (toolbox/system/TextCompare.h).
    virtual int16_t CompareNames(const unsigned char* a, const unsigned char* b);
    // Handles for the value streams. Each leaves the memory manager's result in the engine's
    // last error (gLastError); the NoReserve forms may not spend the grow-zone procedure's
    // emergency reserve. Default: the Memory Manager's calls.
    virtual Handle NewHandleChecked(Size size);
    virtual Handle NewHandleNoReserve(Size size);
    virtual OSErr SetHandleSizeChecked(Handle handle, Size size);
    virtual OSErr SetHandleSizeNoReserve(Handle handle, Size size);

protected:
    ~IDbFilesServices() = default;
};

void SetDbFilesServices(IDbFilesServices* services);
// The installed services, or the defaults; never null.
IDbFilesServices& DbFilesServices();

// The language runtime's module manager (subsystem 8), for opening and compacting a structure.
// The answers of LoadModules: 0 loaded, 1 a module older than the application can read, 2 one
// newer, 3 the modules are damaged or incomplete.
constexpr int16_t kModulesLoaded = 0;
constexpr int16_t kModulesTooOld = 1;
constexpr int16_t kModulesTooNew = 2;
constexpr int16_t kModulesDamaged = 3;

class IDbFilesLanguage {
public:
    // Deletes the module manager there is, makes a new one for the current pseudo resource
    // file, makes it the current one and loads the modules; answers as above. Default: no
    // manager can be made, so 0 for a file without module resources ("MOD4") and without the
    // damaged-installation mark ('xmd@' 1), 3 for any other.
    virtual int16_t LoadModules();
    // Rebuilds the list of the project methods a method may use from the project method list
    // (44-byte entries, count of them), marking the private ones hidden. Default: nothing.
    virtual void BuildAccessibleMethodList(Handle methods, int16_t count);
    // Deletes the module manager, which stops unscrambling with its keys. Default: nothing.
    virtual void DisposeModules();

protected:
    ~IDbFilesLanguage() = default;
};

void SetDbFilesLanguage(IDbFilesLanguage* language);
IDbFilesLanguage& DbFilesLanguage();
