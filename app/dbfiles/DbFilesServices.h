// What the database files ask of the layers above them: of the shell its confirmation message,
// its shared-permissions setting, its comparison of names, its yielding, the identity the
// files are made under, the sort order in force and the writers of a new structure's settings;
// of the database access layer the login of the first process and the current user's rights.
// The owners install their services at start-up (null puts the defaults back); what is
// installed must outlive every call made while it is installed. The defaults are the safe
// answers: a confirmation is declined, files stay private to their owner, names compare as the
// script's text comparison compares them, nothing else runs while a caller waits, and nobody is
// logged in (so nothing that needs a user's rights is allowed).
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
    // Whether files made for all users of the machine (the preferences file) are shared with
    // the owner's group. Default: false.
    virtual bool SharedPermissionsSetting();
    // Compares two length-byte names as the system compares names: 0 when equal. Default: the
    // script's text comparison (toolbox/system/TextCompare.h).
    virtual int16_t CompareNames(const unsigned char* a, const unsigned char* b);
    // Lets the other processes run while the caller waits for one of them; false when none
    // can run (the caller must not wait then). Default: false.
    virtual bool YieldWhileWaiting();
    // Takes the identity of the user at the console (or the one the command line names)
    // before data files are made. Default: nothing (the files belong to the running user).
    virtual void DropPrivilegesToConsoleUser();
    // The sort order the indexes are built with now. Default: the structure's preference
    // ('TRI2', -3), 0 without one.
    virtual int16_t SortOrderInForce();
    // Write a new structure's scheduler settings and start-up preferences into the current
    // pseudo resource file; false when they could not be written. Default: nothing, true.
    virtual bool WriteSchedulerSettings();
    virtual bool WriteStartupPreferences();

protected:
    ~IDbFilesServices() = default;
};

struct DatabaseOpenState;

// The login and the rights of the current user. Default: nobody can be logged in.
class IDbFilesSecurity {
public:
    // Logs the first process in as the open of a structure does, and sets the state's
    // logged-in flag when a user was. Default: nothing.
    virtual void LogInStartupUser(DatabaseOpenState& state);
    // The running process has a user token. Default: false.
    virtual bool ProcessHasUserToken();
    // The current user is the designer or the administrator. Default: false.
    virtual bool CurrentUserIsDesignerOrAdmin();

protected:
    ~IDbFilesSecurity() = default;
};

void SetDbFilesSecurity(IDbFilesSecurity* security);
IDbFilesSecurity& DbFilesSecurity();

void SetDbFilesServices(IDbFilesServices* services);
// The installed services, or the defaults; never null.
IDbFilesServices& DbFilesServices();
