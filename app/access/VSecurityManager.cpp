/*
 * Holds one provider, an optional external module and an array of tokens, and answers the
 * application's access checks from them. Opening first closes what was in force, then picks the
 * provider by whether a module was loaded. A login takes its token from the array or has the
 * provider make one, and SetProcessToken installs it in a process. The free check functions then
 * find the acting token and ask it, or the module, for the answer. They all go through the global
 * manager, so it must be made before and destroyed after their use.
 */
#include "access/VSecurityManager.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/PasswordModule.h"
#include "access/PasswordTables.h"
#include "access/VSecurityProvider.h"
#include "access/VSecurityToken.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"

VSecurityManager* gSecurityManager = nullptr;

namespace {

// The first long of a structure resource (big-endian), or the default when it is missing or
// shorter.
int32_t StructureLong(ResType type, int16_t id, int32_t offset, int32_t dflt, bool* found) {
    // Cleared first so that a caller can tell a stored 0 from a missing or short resource, which
    // both give 0 when the default is 0.
    if (found) *found = false;
    CPseudoResFile* file = GetPseudoStructureFile();
    Handle h = file ? file->Get1Resource(type, id, true) : nullptr;
    // The whole long must fit: at offset 48 the resource needs at least 52 bytes.
    if (!h || !*h || GetHandleSize(h) < offset + 4) return dflt;
    if (found) *found = true;
    return LoadS32BE(reinterpret_cast<uint8_t*>(*h) + offset);
}

} // namespace

VSecurityManager::~VSecurityManager() {
    Close();
}

OSErr VSecurityManager::OpenProvider() {
    // The module of the provider in force goes first: the loader brings in the new one.
    Close();
    IExternalPasswordModule* module = nullptr;
    const OSErr err = LoadExternalPasswordModule(&module);
    if (err != noErr) return err;
    return OpenProviderWith(module);
}

OSErr VSecurityManager::OpenProviderWith(IExternalPasswordModule* module) {
    // After OpenProvider this finds nothing left to close; it matters to callers that come here
    // directly with a module of their own.
    Close();
    fModule = module;
    if (module)
        fProvider = new VSecurityProvider_External(this, module);
    else
        fProvider = new VSecurityProvider_Kz(this);
    // The manager has already taken over the module, so it closes it here. A caller that gets
    // memFullErr must not close it again.
    if (!fProvider) {
        if (fModule) fModule->Close();
        fModule = nullptr;
        return memFullErr;
    }
    // Read once for each opening and kept. A missing or short resource gives 0, which
    // CurrentUserInUmodGroup lets everyone pass.
    const int32_t group = StructureLong(kUserModeGroupType, kUserModeGroupId, 0, 0, nullptr);
    fUserModeGroup = group;
    return noErr;
}

void VSecurityManager::Close() {
    for (VSecurityToken* token : fTokens)
        token->Release();
    fTokens.clear();
    // Release destroys the provider only with its last reference. Another holder may keep it
    // alive, so it is first cut off from the module and the manager; otherwise it could call a
    // closed module or a destroyed manager. For the same reason the module is closed only after
    // this block.
    if (fProvider) {
        if (auto* external = dynamic_cast<VSecurityProvider_External*>(fProvider))
            external->DetachModule();
        fProvider->DetachManager();
        fProvider->Release();
        fProvider = nullptr;
    }
    if (fModule) fModule->Close();
    fModule = nullptr;
    fLoginDialog = nullptr;
    fUserModeGroup = 0;
}

VSecurityToken* VSecurityManager::ActingToken() const {
    IAccessProcessServices& processes = AccessProcessServices();
    return processes.HasCurrentProcess() ? processes.CurrentProcessToken()
                                         : processes.FirstProcessToken();
}

bool VSecurityManager::NoTokenGrants() const {
    if (!fProvider || !AccessProcessServices().StructureIsOpen()) return true;
    return fProvider->HasNoPasswordSystem();
}

PasswordTables* VSecurityManager::GetTables() const {
    return fProvider ? &fProvider->GetTables() : nullptr;
}

int16_t VSecurityManager::GetCurrentUserId() {
    if (VSecurityToken* token = ActingToken()) return token->GetUserId();
    // The value -1 can't be mistaken for a user found by name: the internal provider numbers its
    // users from 1 up and from -11 down.
    return NoTokenGrants() ? kDesignerId : int16_t{-1};
}

bool VSecurityManager::CurrentUserIsDesignerOrAdmin() {
    if (VSecurityToken* token = ActingToken()) return token->IsDesignerOrAdministrator();
    return NoTokenGrants();
}

uint32_t VSecurityManager::NoteFailedPasswordCheck(uint32_t now) {
    constexpr int16_t kFailuresPerCycle = 3;
    constexpr uint32_t kThrottleTicks = 600;
    // The window is measured from the first failure of the cycle and does not slide. Failures at
    // ticks 1000, 1200 and 1500 give 500 at the third, so the answer is 600; with the third at
    // 1700 the difference is 700 and the answer 0. Either way the count restarts, and the next
    // failure sets a new first tick. The unsigned subtraction stays right when the tick counter
    // wraps.
    if (fFailedChecks == 0) fFirstFailureTick = now;
    if (++fFailedChecks < kFailuresPerCycle) return 0;
    fFailedChecks = 0;
    return now - fFirstFailureTick <= kThrottleTicks ? kThrottleTicks : 0;
}

bool VSecurityManager::CurrentUserIsDesigner() {
    if (VSecurityToken* token = ActingToken()) return token->IsDesigner();
    return NoTokenGrants();
}

VSecurityToken* VSecurityManager::GetUserToken(int16_t userId, const unsigned char* password,
                                               bool scrambled) {
    if (!password || !fProvider) return nullptr;
    for (VSecurityToken* token : fTokens) {
        if (token->GetUserId() != userId) continue;
        // A wrong password ends the search here and does not fall through to MakeToken, so the
        // array keeps a single token for each user.
        if (!token->CheckPassword(password, scrambled)) return nullptr;
        token->Retain();
        return token;
    }
    VSecurityToken* made = fProvider->MakeToken(userId, password, scrambled);
    if (!made) return nullptr;
    fTokens.push_back(made);
    // The reference the token was made with stays with the array; this second one belongs to the
    // caller.
    made->Retain();
    return made;
}

VSecurityToken* VSecurityManager::GetUnrestrictedDesignerToken() {
    auto* internal = dynamic_cast<VSecurityProvider_Kz*>(fProvider);
    if (fModule || !internal) return nullptr;
    // The provider is asked before the array is searched, so a designer token made earlier by
    // password is given out here only while the provider still agrees that access is unrestricted.
    VSecurityToken* made = internal->MakeUnrestrictedDesignerToken();
    if (!made) return nullptr;
    for (VSecurityToken* token : fTokens) {
        if (token->GetUserId() != kDesignerId) continue;
        // The kept token wins and the new one is dropped, so that the array never holds two for
        // the designer.
        made->Release();
        token->Retain();
        return token;
    }
    fTokens.push_back(made);
    made->Retain();
    return made;
}

VSecurityToken* VSecurityManager::GetAcceptedUserToken(int16_t userId) {
    auto* external = dynamic_cast<VSecurityProvider_External*>(fProvider);
    // With the external provider MakeToken answers null, so this method is the only one that then
    // adds tokens to the array.
    if (!fModule || !external) return nullptr;
    for (VSecurityToken* token : fTokens) {
        if (token->GetUserId() != userId) continue;
        token->Retain();
        return token;
    }
    VSecurityToken* made = external->MakeAcceptedToken(userId);
    if (!made) return nullptr;
    fTokens.push_back(made);
    made->Retain();
    return made;
}

VSecurityToken* VSecurityManager::LoginByName(const unsigned char* name,
                                              const unsigned char* password, bool scrambled) {
    int16_t id = -1;
    // The external provider finds no names, so with a module in use this login always answers
    // null.
    if (!fProvider || !fProvider->FindUserByName(name, &id)) return nullptr;
    return GetUserToken(id, password, scrambled);
}

bool VSecurityManager::SetProcessToken(VSecurityToken* token, bool propagate) {
    if (!token) return false;
    if (!AccessProcessServices().InstallProcessToken(token, propagate)) return false;
    // The provider is told only after the installation has succeeded; a token that no process took
    // is not announced.
    if (fProvider) fProvider->TokenSet(token);
    return true;
}

OSErr VSecurityManager::DeleteUser(int16_t userId) {
    if (!fProvider) return kErrAccessDenied;
    const OSErr err = fProvider->DeleteUser(userId);
    if (err != noErr) return err;
    // One match is enough, since the array holds at most one token for a user. A refused or failed
    // deletion has returned above and leaves the token in place.
    auto it = std::find_if(fTokens.begin(), fTokens.end(),
                           [&](VSecurityToken* t) { return t->GetUserId() == userId; });
    if (it != fTokens.end()) {
        VSecurityToken* token = *it;
        fTokens.erase(it);
        token->Release();
    }
    return noErr;
}

bool VSecurityManager::UserExists(int16_t userId) {
    return fProvider && fProvider->UserExists(userId);
}

IExternalPasswordModule* ActivePasswordModule() {
    return gSecurityManager ? gSecurityManager->GetModule() : nullptr;
}

bool CurrentUserInGroup(int32_t group, VSecurityToken* token) {
    VSecurityManager* manager = gSecurityManager;
    if (!manager) return false;
    if (!token) token = manager->ActingToken();
    if (!token) return manager->NoTokenGrants();
    VSecurityProvider* provider = manager->GetProvider();
    IExternalPasswordModule* module = manager->GetModule();
    // Without a module, or with a provider that keeps the groups itself, the token answers.
    // Otherwise the module does: group 0 passes without a call, all rights count as membership of
    // every group, and an answer other than kModuleYes refuses.
    if (!module || (provider && provider->KeepsGroupsInternally()))
        return token->IsMemberOfGroup(group);
    if (group == 0) return true;
    return module->HasAllRights(token->GetUserId()) == kModuleYes ||
           module->IsMemberOfGroup(token->GetUserId(), group) == kModuleYes;
}

bool CurrentUserInPrefsAccessGroup() {
    VSecurityManager* manager = gSecurityManager;
    if (!manager) return false;
    // With a module in use the stored group is not consulted; only all rights give access.
    if (IExternalPasswordModule* module = manager->GetModule())
        return module->HasAllRights(manager->GetCurrentUserId()) == kModuleYes;
    bool found = false;
    const int32_t group =
        StructureLong(kStructurePrefsType, 0, kStructurePrefsAccessGroupOffset, 0, &found);
    // A missing group must not pass as 0, which would mean everybody, so absence refuses.
    if (!found) return false;
    return CurrentUserInGroup(group);
}

bool HasDesignAccess() {
    VSecurityManager* manager = gSecurityManager;
    if (!manager) return false;
    bool found = false;
    // The value is ignored; only the presence of the resource with at least 4 bytes counts. The
    // test stands before the module's answer, so without the resource even a user with all rights
    // is refused.
    StructureLong(kStructurePrefsType, 0, 0, 0, &found);
    if (!found) return false;
    if (IExternalPasswordModule* module = manager->GetModule())
        return module->HasAllRights(manager->GetCurrentUserId()) == kModuleYes;
    return manager->CurrentUserIsDesignerOrAdmin();
}

bool CurrentUserInUmodGroup() {
    VSecurityManager* manager = gSecurityManager;
    if (!manager) return false;
    const int32_t group = manager->GetUserModeGroup();
    // Group 0 passes even when there is no acting token.
    if (group == 0) return true;
    if (IExternalPasswordModule* module = manager->GetModule()) {
        if (module->HasAllRights(manager->GetCurrentUserId()) == kModuleYes) return true;
        return CurrentUserInGroup(group);
    }
    // The Designer and the Administrator pass whatever group is stored, before membership is
    // asked.
    if (manager->CurrentUserIsDesignerOrAdmin()) return true;
    return CurrentUserInGroup(group);
}

void GetCurrentUserName(unsigned char* name) {
    if (!name) return;
    // Emptied first, so that the early return below leaves a valid empty name.
    name[0] = 0;
    VSecurityManager* manager = gSecurityManager;
    PasswordTables* tables = manager ? manager->GetTables() : nullptr;
    if (!tables) return;
    GetUserRecordName(GetUserRecordById(*tables, manager->GetCurrentUserId()), name);
}

void ReportAccessDenied() {
    AccessDialogServices().AccessDeniedAlert();
    // Set after the alert, so that nothing done while the alert is shown can replace this error.
    SetEngineError(kErrAccessDenied);
}

void MakeSecurityManager() {
    // A second call keeps the existing manager with its tokens.
    if (!gSecurityManager) gSecurityManager = new VSecurityManager;
}

void DestroySecurityManager() {
    // The destructor runs Close while the global still points to the manager, so code reached from
    // there can still find it; the global is cleared afterwards.
    delete gSecurityManager;
    gSecurityManager = nullptr;
}
