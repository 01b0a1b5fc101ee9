// What the database files ask of the layers above them: the shell's confirmation message, its
// shared-permissions setting, its comparison of names and its memory calls. The shell installs its
// services at start-up (null puts the defaults back); what is installed must outlive every call
// made while it is installed. The defaults are the safe answers: a confirmation is declined, files
// stay private to their owner, names compare as the script's text comparison compares them, and
// memory comes straight from the Memory Manager.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class IDbFilesServices {
public:
    // Shows the built-in confirmation form with the message (a length-byte string); true when
    // the user accepts. Default: false.
    virtual bool ConfirmMessage(const unsigned char* message);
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
