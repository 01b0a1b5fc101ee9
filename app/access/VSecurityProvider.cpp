/*
 * Supplies the two kinds of provider behind the security manager, on a base that loads the
 * password tables when it is made and disposes of them when it is destroyed. The internal provider
 * answers lookups, existence and deletion from those tables. The external one leaves users and
 * groups to the module, so its answers are fixed and the tables are not consulted for them. The
 * manager works through the base interface, and these fixed answers steer its checks towards the
 * module.
 */
#include "access/VSecurityProvider.h"

#include <cstring>

#include "access/AccessServices.h"
#include "toolbox/core/StoredFields.h"

namespace {

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

} // namespace

// --- the base provider ---

VSecurityProvider::VSecurityProvider(ISecurityProviderManager* manager) : fManager(manager) {
    if (AccessProcessServices().HasCurrentProcess())
        (void)LoadPasswordTables(fTables, 1); // tables that cannot be read are empty
}

VSecurityProvider::~VSecurityProvider() {
    DisposePasswordTables(fTables);
}

void VSecurityProvider::TokenSet(VSecurityToken*) {}

void VSecurityProvider::TokenNotice(VSecurityToken*) {}

// --- the internal provider ---

VSecurityProvider_Kz::VSecurityProvider_Kz(ISecurityProviderManager* manager)
    : VSecurityProvider(manager) {}

bool VSecurityProvider_Kz::HasNoPasswordSystem() {
    // Tables that are not loaded or are damaged count as a password system in force. Answering
    // true would let NoTokenGrants open the checks to a process without a token.
    if (!fTables.loaded || fTables.damaged) return false;
    if (fTables.userCounts[0] == 0) return true;
    Handle designer = GetUserRecordById(fTables, kDesignerId);
    // A designer whose password begins with a 0 byte turns the password system off, even when
    // other users have passwords. A missing designer record does not.
    return designer && Bytes(designer)[kUserPasswordOffset] == 0;
}

bool VSecurityProvider_Kz::FindUserByName(const unsigned char* name, int16_t* userId) {
    if (userId) *userId = -1;
    if (!name) return false;
    IAccessProcessServices& services = AccessProcessServices();
    // List 0 is searched first, so a name present in both lists gives the positive id.
    for (int list = 0; list < 2; ++list) {
        for (int32_t k = 1; k <= fTables.userCounts[list]; ++k) {
            // Positions in list 0 are the ids themselves; in list 1 they map to -11 and below, so
            // k = 3 gives 3 or -13.
            const int16_t id = static_cast<int16_t>(list == 0 ? k : -(10 + k));
            Handle record = GetUserRecordById(fTables, id);
            // Deleted users keep their records, so they must be skipped here or their names could
            // still log in.
            if (!record || UserRecordIsDeleted(record)) continue;
            unsigned char stored[kUserNameField];
            GetUserRecordName(record, stored);
            // The given name is the pattern of the language's comparison; asked the other way
            // round as well, so that a wildcard in it never stands for the characters of another
            // user's name.
            if (services.CompareTextWithPattern(stored, name) == kTextsMatch &&
                services.CompareTextWithPattern(name, stored) == kTextsMatch) {
                if (userId) *userId = id;
                return true;
            }
        }
    }
    return false;
}

bool VSecurityProvider_Kz::KeepsGroupsInternally() {
    return true;
}

OSErr VSecurityProvider_Kz::DeleteUser(int16_t userId) {
    if (!fManager || !fManager->CurrentUserIsDesignerOrAdmin()) return kErrAccessDenied;
    // The Administrator may delete only users with negative ids; those with positive ids are left
    // to the Designer.
    if (fManager->GetCurrentUserId() == kAdministratorId && userId > 0) return kErrAccessDenied;
    Handle record = GetUserRecordById(fTables, userId);
    if (!record) return kErrNoSuchUser;
    uint8_t* status = Bytes(record) + kUserStatusOffset;
    // The old status is kept so that a failed save can be undone. Deletion only marks the record,
    // so the ids of the other users do not shift.
    uint8_t was[4];
    std::memcpy(was, status, sizeof was);
    Store32BE(status, static_cast<uint32_t>(kUserDeleted));
    const OSErr err = SavePasswordChanges(fTables);
    // The address is taken from the record again for the restore, because saving may have moved
    // the block and left the status pointer stale.
    if (err != noErr) {
        // The user stays, in memory and in the tables waiting in the structure file.
        std::memcpy(Bytes(record) + kUserStatusOffset, was, sizeof was);
        (void)SavePasswordTables(fTables, true); // best effort: the first failure is answered
    }
    return err;
}

bool VSecurityProvider_Kz::UserExists(int16_t userId) {
    Handle record = GetUserRecordById(fTables, userId);
    return record && !UserRecordIsDeleted(record);
}

// --- the external provider ---

VSecurityProvider_External::VSecurityProvider_External(ISecurityProviderManager* manager,
                                                       IExternalPasswordModule* module)
    : VSecurityProvider(manager), fModule(module) {}

// NoTokenGrants therefore grants nothing under a module while a structure is open.
bool VSecurityProvider_External::HasNoPasswordSystem() {
    return false;
}

// No password makes a token here; users the module has accepted get theirs through
// GetAcceptedUserToken.
VSecurityToken* VSecurityProvider_External::MakeToken(int16_t, const unsigned char*, bool) {
    return nullptr;
}

bool VSecurityProvider_External::FindUserByName(const unsigned char*, int16_t* userId) {
    if (userId) *userId = -1;
    return false;
}

// This sends the group checks of CurrentUserInGroup to the module instead of the token.
bool VSecurityProvider_External::KeepsGroupsInternally() {
    return false;
}

OSErr VSecurityProvider_External::DeleteUser(int16_t) {
    return kErrAccessDenied;
}

// Every id is answered as existing, so true here is no proof that the module knows the user.
bool VSecurityProvider_External::UserExists(int16_t) {
    return true;
}
