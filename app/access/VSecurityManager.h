// The security manager: the one application-wide object that owns the security provider,
// keeps the tokens already made, answers who the current user is and whether the current user
// is in a group, and hands tokens to processes.
//
// The acting token of a check is the running process's token; outside any process, the first
// process's token.
//
// The checks fail closed: without an acting token, the group and designer checks answer false
// and GetCurrentUserId -1, except while no structure is open (the shell's flag is clear, or no
// provider is open) or while the provider has no password system; then they grant, and the
// current user is the designer (1).
//
// Tokens: GetUserToken and LoginByName give a token only for a password that matches (an empty
// one matches only an empty stored password; no password never matches). A user the external
// password module has accepted gets its token from GetAcceptedUserToken, and only while the
// module is in use; on a structure without users (list 0 empty) the start-up login gets the
// designer's token from GetUnrestrictedDesignerToken. These are the only calls that take no
// password.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "access/VSecurityProvider.h"
#include "toolbox/core/VObject.h"

class VSecurityToken;
class IExternalPasswordModule;
struct PasswordTables;

// The group allowed into user mode: the first long of 'umod' -1.
constexpr ResType kUserModeGroupType = 0x756D6F64; // 'umod'
constexpr int16_t kUserModeGroupId = -1;
// 'PRKz' 0: the group of the preferences' access, a 32-bit number.
constexpr int32_t kStructurePrefsAccessGroupOffset = 48;

class VSecurityManager : public VObject, public ISecurityProviderManager {
public:
    VSecurityManager() = default;
    ~VSecurityManager() override;
    VSecurityManager(const VSecurityManager&) = delete;
    VSecurityManager& operator=(const VSecurityManager&) = delete;

    // Loads the external password module (LoadExternalPasswordModule) and opens the provider:
    // the external one when the module was opened and accepted, else the internal one.
    // The provider in force is closed first. Answers the loader's result (0; -9936 when the
    // structure is bound to a module that is not there; or the module's open error: no
    // provider is made then).
    [[nodiscard]] OSErr OpenProvider();
    // The same with the module already loaded (null: none).
    [[nodiscard]] OSErr OpenProviderWith(IExternalPasswordModule* module);
    // Releases every token of the array and the provider; closes the module when it is in use.
    void Close();

    int16_t GetCurrentUserId() override;
    bool CurrentUserIsDesignerOrAdmin() override;
    bool CurrentUserIsDesigner();
    // A token of the user (retained for the caller, who releases it) when the password
    // matches: the token already made for the user, or a new one that the array keeps.
    VSecurityToken* GetUserToken(int16_t userId, const unsigned char* password, bool scrambled);
    // The token of a user the external password module has accepted; null unless the module is
    // in use. For the module's login only.
    VSecurityToken* GetAcceptedUserToken(int16_t userId);
    // The designer's token on a structure without users (the internal provider's list 0 is
    // empty: access is not restricted); null otherwise. For the start-up login only.
    VSecurityToken* GetUnrestrictedDesignerToken();
    // FindUserByName, then GetUserToken; null for an unknown name.
    VSecurityToken* LoginByName(const unsigned char* name, const unsigned char* password,
                                bool scrambled);
    // Installs the token in the running process and, with propagate, in the other processes of
    // the propagated kinds; then tells the provider. False without a token (or a process).
    [[nodiscard]] bool SetProcessToken(VSecurityToken* token, bool propagate);
    // The provider's DeleteUser; on success the user's token leaves the array.
    [[nodiscard]] OSErr DeleteUser(int16_t userId);
    bool UserExists(int16_t userId);

    VSecurityProvider* GetProvider() const { return fProvider; }
    // The tables of the open provider, null without one.
    PasswordTables* GetTables() const;
    // The module while it is in use, else null.
    IExternalPasswordModule* GetModule() const { return fModule; }
    bool ModuleAnswersGroups() const { return fModule != nullptr; }
    // The login dialog while one is open, so that other code can reach it.
    void SetLoginDialog(void* dialog) { fLoginDialog = dialog; }
    void* GetLoginDialog() const { return fLoginDialog; }
    // The 'umod' group read when the provider opened (0: everyone).
    int32_t GetUserModeGroup() const { return fUserModeGroup; }

    // The token the checks ask (not retained), or null.
    VSecurityToken* ActingToken() const;
    // Whether a check without a token grants: no structure open, or no password system.
    bool NoTokenGrants() const;
    // The throttle of failed password checks, shared by every process: the first failure of a
    // cycle records the tick; the third ends the cycle and answers the delay the failing
    // process waits (600 ticks when the three came within 600 ticks, else 0).
    uint32_t NoteFailedPasswordCheck(uint32_t now);
    int16_t FailedChecksInCycle() const { return fFailedChecks; }
    // Tokens the array holds (for the tests' accounting).
    size_t CountTokens() const { return fTokens.size(); }

private:
    std::vector<VSecurityToken*> fTokens;
    VSecurityProvider* fProvider = nullptr;
    IExternalPasswordModule* fModule = nullptr;
    void* fLoginDialog = nullptr;
    int32_t fUserModeGroup = 0;
    int16_t fFailedChecks = 0;
    uint32_t fFirstFailureTick = 0;
};

// The one manager (null before it is made and after it is destroyed), made and destroyed
// through the process-wide table.
extern VSecurityManager* gSecurityManager;

// The module while it is in use (null without a manager).
IExternalPasswordModule* ActivePasswordModule();

// The checks used across the application (through gSecurityManager; without one they refuse,
// and GetCurrentUserId answers -1).
// token null: the acting token.
bool CurrentUserInGroup(int32_t group, VSecurityToken* token = nullptr);
bool CurrentUserInPrefsAccessGroup();
bool CurrentUserInUmodGroup();
// Whether the current user has design access: false without a security manager or without the
// open structure's properties record ('PRKz' 0); with the external password module, when it
// grants the user all rights; otherwise the Designer and the Administrator.
bool HasDesignAccess();
// The current user's name (up to 80 characters; out holds 81 bytes), empty without a record.
void GetCurrentUserName(unsigned char* name);
// The access-denied alert; the process's last error becomes -9991.
void ReportAccessDenied();

// The process-wide entry of the manager (kSecurityManager).
void MakeSecurityManager();
void DestroySecurityManager();
