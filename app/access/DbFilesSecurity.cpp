/*
 * Passes the database files' questions about users and rights to gSecurityManager, the login
 * functions and the process services, and writes what the open must know into its
 * DatabaseOpenState. Two static objects without data of their own implement the two interfaces,
 * and installing them registers their addresses. OpenSecurityProvider calls MakeSecurityManager
 * first; while the manager is null, the methods that need it answer false or an error, or do
 * nothing.
 */
#include "access/DbFilesSecurity.h"

#include "access/AccessServices.h"
#include "access/Login.h"
#include "access/PasswordTables.h"
#include "access/RecordDeletion.h"
#include "access/VSecurityManager.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DbFilesServices.h"

namespace {

class AccessSecurityForDbFiles final : public IDbFilesSecurity {
public:
    void LogInStartupUser(DatabaseOpenState& state) override {
        // Both flags must be set: only a compaction run from the command line lets the login take
        // the designer's password without a dialog.
        const bool compaction = state.fCompacting && state.fCommandLine;
        if (::LogInStartupUser(compaction)) state.fUserLoggedIn = true;
    }
    bool ProcessHasUserToken() override {
        return gSecurityManager && gSecurityManager->ActingToken() != nullptr;
    }
    bool CurrentUserIsDesignerOrAdmin() override {
        return gSecurityManager && gSecurityManager->CurrentUserIsDesignerOrAdmin();
    }
    OSErr OpenSecurityProvider() override {
        MakeSecurityManager();
        return gSecurityManager ? gSecurityManager->OpenProvider() : OSErr(memFullErr);
    }
    OSErr LoadPasswordTables(DatabaseOpenState& state) override {
        PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
        if (!tables) {
            state.fDefinitions.fAbort = true;
            state.fPasswordTablesDamaged = true;
            return kErrNoSecurityProvider;
        }
        const OSErr err = ::LoadPasswordTables(*tables, 1);
        state.fPasswordTablesDamaged = tables->damaged;
        // Damage alone does not abort: when the load returns noErr with damaged set, the open goes
        // on, and without a password module LogInStartupUser then logs nobody in.
        if (err != noErr) state.fDefinitions.fAbort = true;
        return err;
    }
    void ReleaseProcessToken() override {
        IAccessProcessServices& processes = AccessProcessServices();
        if (processes.HasCurrentProcess() && processes.CurrentProcessToken())
            processes.InstallProcessToken(nullptr, false);
    }
    void CloseSecurity() override {
        if (gSecurityManager) gSecurityManager->Close();
    }
};

// The options of the open structure.
class AccessOptionsForDbFiles final : public IDbFilesAccess {
public:
    void SetDeletionControlOption(bool on) override { ::SetDeletionControlOption(on); }
};

AccessSecurityForDbFiles gSecurity;
AccessOptionsForDbFiles gOptions;

} // namespace

void InstallDbFilesSecurity() {
    SetDbFilesSecurity(&gSecurity);
    SetDbFilesAccess(&gOptions);
}

void RemoveDbFilesSecurity() {
    // Each slot is cleared only while it still points to this object, so a provider installed
    // later stays in place.
    if (&DbFilesSecurity() == &gSecurity) SetDbFilesSecurity(nullptr);
    if (&DbFilesAccess() == &gOptions) SetDbFilesAccess(nullptr);
}
