/*
 * Answers what a user may do, through tokens that keep a reference to their provider. When a token
 * is made, the groups that contain its user, directly or through other groups, are worked out once
 * by walking the group records and kept as bit sets. Internal tokens look up the user record again
 * at each question, so a deletion in the tables takes effect on tokens already handed out, while
 * the group sets stay as computed. External tokens put the question to the password module, or use
 * the same bit sets when the provider keeps groups internally. The provider methods at the end tie
 * this together: make the token, check it, then attach its info.
 */
#include "access/VSecurityToken.h"

#include <kzmac/MacMemory.h>

#include <climits>
#include <cstring>
#include <vector>

#include "access/AccessServices.h"
#include "access/PasswordTables.h"
#include "access/VSecurityProvider.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The pointer holds only while the block stays put. Take it again from the handle after a call
// that may allocate or resize memory.
uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

// Bit k of a set (k from 1).
bool TestBit(const uint8_t* set, int32_t k) {
    // Bit 10 is byte 1, mask 4. There is no range check, so the caller keeps k within the set.
    return (set[k / 8] >> (k % 8)) & 1;
}

void SetBit(uint8_t* set, int32_t k) {
    set[k / 8] = static_cast<uint8_t>(set[k / 8] | (1 << (k % 8)));
}

// Whether a path of members leads from group id `start` to the user. Each group is walked at
// most once (its visited bit), so cycles end; the walk keeps its own stack, so no depth of
// nesting can exhaust the process's stack.
class MembershipWalk {
public:
    // The visited sets belong to the caller, who must clear them before each walk and free them
    // afterwards.
    MembershipWalk(const PasswordTables& t, int16_t userId, uint8_t* visited0, uint8_t* visited1)
        : fTables(t), fUserId(userId), fVisited{visited0, visited1} {}

    // Depth-first search over ids. An id above kGroupIdBase is a group of list 0, one below
    // -kGroupIdBase a group of list 1, and those between are users: kGroupIdBase + 3 is bit 3 of
    // list 0, -(kGroupIdBase + 3) bit 3 of list 1.
    bool Reaches(int32_t start) {
        fPending.clear();
        fPending.push_back(start);
        while (!fPending.empty()) {
            const int32_t id = fPending.back();
            fPending.pop_back();
            int list = -1;
            int32_t k = 0;
            if (id > kGroupIdBase) {
                list = 0;
                k = id - kGroupIdBase;
            } else if (id < -kGroupIdBase) {
                list = 1;
                k = -id - kGroupIdBase;
            }
            if (list < 0) {
                if (id == fUserId) return true;
                continue;
            }
            // A missing group has no members.
            Handle record = GetGroupRecordById(fTables, id);
            // The record is looked up before the bit is tested, so k serves as an index only for a
            // group that has a record.
            if (!record || TestBit(fVisited[list], k)) continue;
            SetBit(fVisited[list], k);
            const int64_t size = GetHandleSize(record);
            int32_t members = LoadS16BE(Bytes(record) + kGroupCountOffset);
            if (members < 0) members = 0;
            // A stored count larger than the record is cut to what fits, so the loop stays inside
            // the block. With room for 4 members and a count of 100, 4 are read.
            if (kGroupMembersOffset + 2 * int64_t{members} > size)
                members = static_cast<int32_t>((size - kGroupMembersOffset) / 2);
            // Members are tested in stored order: the first is taken first.
            for (int32_t i = members - 1; i >= 0; --i)
                fPending.push_back(LoadS16BE(Bytes(record) + kGroupMembersOffset + 2 * i));
        }
        return false;
    }

private:
    const PasswordTables& fTables;
    int16_t fUserId;
    uint8_t* fVisited[2];
    std::vector<int32_t> fPending;
};

// Bits start at 1, so count itself must be a valid index: for 8 groups, bit 8 lies in byte 1, and
// 8 / 8 + 3 gives 4 bytes. An empty list still gets 3 bytes, so a null pointer means that memory
// failed.
int32_t SetBytes(int16_t count) {
    return count / 8 + 3;
}

} // namespace

// --- membership info ---

VSecurityToken_KzInfo::~VSecurityToken_KzInfo() {
    for (Ptr set : fSets)
        if (set) DisposePtr(set);
}

VSecurityToken_KzInfo* VSecurityToken_KzInfo::Compute(const PasswordTables& tables,
                                                      int16_t userId) {
    auto* info = new VSecurityToken_KzInfo;
    if (!info) return nullptr;
    info->fUserId = userId;
    // The cast makes negative ids large, so just ids 0 and 1 pass this test. Without sets, the
    // flag is the whole answer.
    if (static_cast<uint16_t>(userId) < 2 || tables.userCounts[0] == 0) {
        info->fEveryGroup = true;
        return info;
    }
    Ptr visited[2] = {};
    bool ok = true;
    for (int list = 0; list < 2 && ok; ++list) {
        const int16_t count = tables.groupCounts[list] < 0 ? int16_t{0} : tables.groupCounts[list];
        info->fCounts[list] = count;
        info->fSets[list] = NewPtrClear(SetBytes(count));
        visited[list] = NewPtrClear(SetBytes(count));
        // A failure ends the loop at once. Pointers not reached are still null, which the cleanup
        // below and the destructor both allow for.
        ok = info->fSets[list] && visited[list];
    }
    if (ok) {
        auto* v0 = reinterpret_cast<uint8_t*>(visited[0]);
        auto* v1 = reinterpret_cast<uint8_t*>(visited[1]);
        MembershipWalk walk(tables, userId, v0, v1);
        for (int list = 0; list < 2; ++list) {
            for (int32_t k = 1; k <= info->fCounts[list]; ++k) {
                // Both sets are cleared for each starting group, because a visited group counts as
                // a dead end. If group 1 contains group 2 and group 2 holds the user, the walk
                // from 1 marks 2; without clearing, the walk from 2 would then answer no.
                std::memset(v0, 0, static_cast<size_t>(SetBytes(info->fCounts[0])));
                std::memset(v1, 0, static_cast<size_t>(SetBytes(info->fCounts[1])));
                const int32_t id = list == 0 ? kGroupIdBase + k : -(kGroupIdBase + k);
                if (walk.Reaches(id)) SetBit(reinterpret_cast<uint8_t*>(info->fSets[list]), k);
            }
        }
    }
    for (Ptr v : visited)
        if (v) DisposePtr(v);
    if (!ok) {
        delete info;
        return nullptr;
    }
    return info;
}

bool VSecurityToken_KzInfo::InGroup(int list, int32_t k) const {
    // With the every-group flag the counts are 0 and the sets null, so this answers false. Ask
    // InEveryGroup first.
    if (list < 0 || list > 1 || k < 1 || k > fCounts[list] || !fSets[list]) return false;
    return TestBit(reinterpret_cast<const uint8_t*>(fSets[list]), k);
}

// --- the base token ---

VSecurityToken::VSecurityToken(int16_t userId, VSecurityProvider* provider)
    : fUserId(userId), fProvider(provider) {
    if (fProvider) fProvider->Retain();
}

VSecurityToken::~VSecurityToken() {
    delete fInfo;
    // Released last, since this may be the reference that keeps the provider and its tables alive.
    if (fProvider) fProvider->Release();
}

void VSecurityToken::SetInfo(VSecurityToken_KzInfo* info) {
    // Setting the same info again must not delete the object that stays in use.
    if (info == fInfo) return;
    delete fInfo;
    fInfo = info;
}

bool VSecurityToken::IsMemberOfGroup(int32_t group) {
    if (group == 0) return true;
    if (!fInfo) return false;
    if (fInfo->InEveryGroup()) return true;
    if (group > 0) return fInfo->InGroup(0, group);
    // Group -5 is bit 5 of list 1. INT32_MIN is refused first because its negation overflows.
    // Group numbers here are plain positions, without kGroupIdBase.
    return group != INT32_MIN && fInfo->InGroup(1, -group);
}

// --- the internal provider's token ---

VSecurityToken_Kz::VSecurityToken_Kz(int16_t userId, VSecurityProvider* provider)
    : VSecurityToken(userId, provider) {}

bool VSecurityToken_Kz::HasLiveRecord() const {
    VSecurityProvider* provider = GetProvider();
    if (!provider) return false;
    Handle record = GetUserRecordById(provider->GetTables(), GetUserId());
    return record && !UserRecordIsDeleted(record);
}

bool VSecurityToken_Kz::IsUnrestrictedDesigner() const {
    VSecurityProvider* provider = GetProvider();
    if (!provider || GetUserId() != kDesignerId) return false;
    const PasswordTables& tables = provider->GetTables();
    // Asked anew at each call, so the right ends as soon as list 0 gets a user. Tables not loaded,
    // or damaged, do not count as a structure without users.
    return tables.loaded && !tables.damaged && tables.userCounts[0] == 0;
}

bool VSecurityToken_Kz::IsDesigner() {
    const int16_t id = GetUserId();
    return ((id == 0 || id == kDesignerId) && HasLiveRecord()) || IsUnrestrictedDesigner();
}

bool VSecurityToken_Kz::IsDesignerOrAdministrator() {
    const int16_t id = GetUserId();
    return ((id == 0 || id == kDesignerId || id == kAdministratorId) && HasLiveRecord()) ||
           IsUnrestrictedDesigner();
}

int32_t VSecurityToken_Kz::GetExtraValue() {
    VSecurityProvider* provider = GetProvider();
    Handle record = provider ? GetUserRecordById(provider->GetTables(), GetUserId()) : nullptr;
    return record ? LoadS32BE(Bytes(record) + kUserExtraOffset) : 0;
}

bool VSecurityToken_Kz::CheckPassword(const unsigned char* password, bool scrambled) {
    if (!password || !HasLiveRecord()) return false;
    // Room for the longest Pascal string, a length byte and 255 characters, so the copy of an
    // already scrambled password fits whatever its length.
    unsigned char given[256];
    if (scrambled)
        std::memcpy(given, password, size_t{password[0]} + 1);
    else
        ScramblePassword(given, password);
    Handle record = GetUserRecordById(GetProvider()->GetTables(), GetUserId());
    const uint8_t* stored = Bytes(record) + kUserPasswordOffset;
    return stored[0] == given[0] && std::memcmp(stored + 1, given + 1, given[0]) == 0;
}

bool VSecurityToken_Kz::ChangePassword(const unsigned char* newPassword) {
    // The length is checked before anything is written, since the scrambled text goes into a field
    // of fixed size inside the record.
    if (!newPassword || newPassword[0] > kPasswordMax || !HasLiveRecord()) return false;
    unsigned char scrambled[256];
    ScramblePassword(scrambled, newPassword);
    PasswordTables& tables = GetProvider()->GetTables();
    Handle record = GetUserRecordById(tables, GetUserId());
    uint8_t* field = Bytes(record) + kUserPasswordOffset;
    uint8_t was[kUserPasswordField];
    std::memcpy(was, field, sizeof was);
    // Clearing the whole field first leaves no tail of a longer old password behind a shorter new
    // one.
    std::memset(field, 0, kUserPasswordField);
    std::memcpy(field, scrambled, size_t{scrambled[0]} + 1);
    // Saving may move the record's block, so the restore below takes the address from the handle
    // again instead of using field.
    if (SavePasswordChanges(tables) == noErr) return true;
    // The old password stays, in memory and in the tables waiting in the structure file.
    std::memcpy(Bytes(record) + kUserPasswordOffset, was, sizeof was);
    (void)SavePasswordTables(tables, true); // best effort: the failure is answered already
    return false;
}

bool VSecurityToken_Kz::IsMemberOfGroup(int32_t group) {
    // The record is checked before the base answer, so a deleted user loses even group 0, which
    // the base class grants to everyone.
    return (HasLiveRecord() || IsUnrestrictedDesigner()) && VSecurityToken::IsMemberOfGroup(group);
}

// --- the external provider's token ---

namespace {

// Null for a provider of another kind, for no provider, and after DetachModule. Tokens ask for the
// module at each call and must not store it, since the provider can let go of it while they live.
IExternalPasswordModule* ModuleOf(const VSecurityToken& token) {
    auto* provider = dynamic_cast<VSecurityProvider_External*>(token.GetProvider());
    return provider ? provider->GetModule() : nullptr;
}

} // namespace

VSecurityToken_External::VSecurityToken_External(int16_t userId, VSecurityProvider* provider)
    : VSecurityToken(userId, provider) {}

bool VSecurityToken_External::IsDesigner() {
    IExternalPasswordModule* module = ModuleOf(*this);
    // Just kModuleYes grants the right; other answers of the module count as no.
    return module && module->HasAllRights(GetUserId()) == kModuleYes;
}

bool VSecurityToken_External::IsDesignerOrAdministrator() {
    return IsDesigner();
}

int32_t VSecurityToken_External::GetExtraValue() {
    return 0;
}

bool VSecurityToken_External::CheckPassword(const unsigned char*, bool) {
    return false;
}

bool VSecurityToken_External::ChangePassword(const unsigned char*) {
    return false;
}

bool VSecurityToken_External::IsMemberOfGroup(int32_t group) {
    VSecurityProvider* provider = GetProvider();
    // This must agree with MakeAcceptedToken, which attaches the info the base class reads under
    // the same condition.
    if (provider && provider->KeepsGroupsInternally())
        return VSecurityToken::IsMemberOfGroup(group);
    if (group == 0) return true;
    IExternalPasswordModule* module = ModuleOf(*this);
    if (!module) return false;
    return module->HasAllRights(GetUserId()) == kModuleYes ||
           module->IsMemberOfGroup(GetUserId(), group) == kModuleYes;
}

// --- the tokens the providers make ---

VSecurityToken* VSecurityProvider_Kz::MakeToken(int16_t userId, const unsigned char* password,
                                                bool scrambled) {
    if (!password) return nullptr;
    auto* token = new VSecurityToken_Kz(userId, this);
    if (!token) return nullptr;
    // The token itself does the check, which also covers a missing or deleted record. On refusal,
    // Release gives up the new token and with it the reference it took on this provider.
    if (!token->CheckPassword(password, scrambled)) {
        token->Release();
        return nullptr;
    }
    // If the info cannot be computed, the token is still returned, but belongs to no group except
    // 0.
    token->SetInfo(VSecurityToken_KzInfo::Compute(fTables, userId));
    return token;
}

VSecurityToken* VSecurityProvider_Kz::MakeUnrestrictedDesignerToken() {
    // The same condition as IsUnrestrictedDesigner, so the token made here has its rights from the
    // start. With list 0 empty, Compute takes its short way and sets the every-group flag.
    if (!fTables.loaded || fTables.damaged || fTables.userCounts[0] != 0) return nullptr;
    auto* token = new VSecurityToken_Kz(kDesignerId, this);
    if (!token) return nullptr;
    token->SetInfo(VSecurityToken_KzInfo::Compute(fTables, kDesignerId));
    return token;
}

VSecurityToken* VSecurityProvider_External::MakeAcceptedToken(int16_t userId) {
    if (!fModule) return nullptr;
    auto* token = new VSecurityToken_External(userId, this);
    if (token && KeepsGroupsInternally())
        token->SetInfo(VSecurityToken_KzInfo::Compute(fTables, userId));
    return token;
}
