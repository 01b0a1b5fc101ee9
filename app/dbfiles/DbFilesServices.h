// What the database files ask of the layers above them: the shell's confirmation message, its
// attention alert, its shared-permissions setting, its comparison of names, its memory calls,
// its yielding, the identity files are made under, the sort order in force and the writers of
// a new structure's settings; the language's module manager; the database access layer's login
// of the first process and the current user's rights. Each owner installs its part at start-up
// (null puts the defaults back); what is installed must outlive every call made while it is
// installed. The defaults are the safe answers: a confirmation is declined, files stay private
// to their owner, names compare as the script's text comparison compares them, an alert's text
// goes to standard error, a structure that holds modules is refused, memory comes straight from
// the Memory Manager, nothing else runs while a caller waits, and nobody is logged in (so
// nothing that needs a user's rights is allowed).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The structure's preference naming the sort order.
constexpr ResType kSortOrderPrefType = 0x54524932; // 'TRI2'
constexpr int16_t kSortOrderPrefId = -3;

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
    [[nodiscard]] virtual OSErr SetHandleSizeChecked(Handle handle, Size size);
    [[nodiscard]] virtual OSErr SetHandleSizeNoReserve(Handle handle, Size size);
    // Lets the other processes run while the caller waits for one of them; false when none
    // can run (the caller must not wait then). Default: false.
    virtual bool YieldWhileWaiting();
    // Takes the identity of the user at the console (or the one the command line names)
    // before data files are made. Default: nothing (the files belong to the running user).
    virtual void DropPrivilegesToConsoleUser();
    // The sort order the indexes are built with now. Default: the structure's preference
    // ('TRI2', -3), 0 without one.
    virtual int16_t SortOrderInForce();
    // Loads the text sort order of the open structure again (its preference ('TRI2', -3) may
    // have changed). Default: nothing.
    virtual void LoadSortOrder();
    // Makes the length-byte name upper case without diacritics (by transliteration where the
    // system's script has two-byte characters), in place. Default: the one-byte script's
    // upper-casing.
    virtual void UppercaseStripDiacritics(StringPtr name);
    // Write a new structure's scheduler settings and start-up preferences into the current
    // pseudo resource file; false when they could not be written. Default: nothing, true.
    virtual bool WriteSchedulerSettings();
    virtual bool WriteStartupPreferences();

protected:
    ~IDbFilesServices() = default;
};

void SetDbFilesServices(IDbFilesServices* services);
// The installed services, or the defaults; never null.
IDbFilesServices& DbFilesServices();

// The language runtime's module manager (app/language), for opening and compacting a structure.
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
    // The runtime's variable lookup hook, which the form runtime installs: whether it is
    // installed, its answer for a variable's name (upper case) of a kind (4 a variable, 13 an
    // array): a reference, 0 when it knows none; and its removal. Default: no hook.
    virtual bool VariableLookupInstalled();
    virtual int32_t LookUpVariable(ConstStr255Param name, int16_t kind);
    virtual void RemoveVariableLookupHook();

protected:
    ~IDbFilesLanguage() = default;
};

void SetDbFilesLanguage(IDbFilesLanguage* language);
IDbFilesLanguage& DbFilesLanguage();

struct DatabaseOpenState;

// No security provider could be opened (the password module the structure needs is missing).
constexpr OSErr kErrNoSecurityProvider = -9936;

// The login and the rights of the current user (the database access layer). Default: nobody
// can be logged in.
class IDbFilesSecurity {
public:
    // Logs the first process in as the open of a structure does, and sets the state's
    // logged-in flag when a user was. Default: nothing.
    virtual void LogInStartupUser(DatabaseOpenState& state);
    // The running process has a user token. Default: false.
    virtual bool ProcessHasUserToken();
    // The current user is the designer or the administrator. Default: false.
    virtual bool CurrentUserIsDesignerOrAdmin();
    // The structure open: the security provider of the open structure (0, or why it could not
    // open; default: -9936, no provider), the password tables (0, or the error after the
    // loader's alert, which raises the state's abort and damaged flags; default: -9936), the
    // release of the running process's user token, and the provider closed.
    [[nodiscard]] virtual OSErr OpenSecurityProvider();
    [[nodiscard]] virtual OSErr LoadPasswordTables(DatabaseOpenState& state);
    virtual void ReleaseProcessToken();
    virtual void CloseSecurity();

protected:
    ~IDbFilesSecurity() = default;
};

void SetDbFilesSecurity(IDbFilesSecurity* security);
IDbFilesSecurity& DbFilesSecurity();

// The structure's flag (bit of the preferences record's flags byte) that turns the deletion
// control of the relations on.
constexpr uint8_t kDeletionControlFlag = 0x40;

// The database access layer's options that an open structure sets. Default: nothing is set.
class IDbFilesAccess {
public:
    // The structure's deletion-control option: a deletion applies the rules of the relations
    // that end at the record's fields. The open sets it from the structure's flags and turns
    // it off again when the structure closes.
    virtual void SetDeletionControlOption(bool on);

protected:
    ~IDbFilesAccess() = default;
};

void SetDbFilesAccess(IDbFilesAccess* access);
IDbFilesAccess& DbFilesAccess();
