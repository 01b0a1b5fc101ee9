// The current user's name, the counts of users and groups and their names in the newer
// generation. The counts and names ask the service that answers the arrays: a newer host writes
// the array of Unistrings into the variable fHandle points to, an older one answers its own list
// handle of 32-byte Mac names there; either is freed.
#include <cstring>

#include "NewerSupport.h"
#include "UserServices.h"

using namespace kzpa::users;

namespace {

constexpr int32_t kNameUnits = 256;

// The host's answer to a list request; `list` receives a newer host's array.
struct ListAnswer {
    PA_Variable list;
    UnicodeEngineBlock block;

    bool IsArray() const { return block.fBlock.fHandle == reinterpret_cast<const void*>(&list); }
    // The older host's own list handle, when it answered a live one.
    PA_Handle OlderList() const {
        PA_Handle answered = block.fBlock.fHandle;
        return !IsArray() && answered && kzpa::LiveHandleSize(answered) >= 0 ? answered : nullptr;
    }
};

void AskList(int32_t service, ListAnswer& answer) {
    std::memset(&answer.list, 0, sizeof answer.list);
    answer.list.fType = eVK_Undefined;
    answer.block = kzpa::NewUnicodeBlock();
    answer.block.fBlock.fError = eER_NoErr;
    answer.block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&answer.list);
    kzpa::Send(service, answer.block);
}

// Frees whichever list came back and sets the last error from the list request.
void FreeList(ListAnswer& answer) {
    if (answer.IsArray()) {
        if (answer.list.fType != eVK_Undefined) PA_ClearVariable(&answer.list);
    } else if (PA_Handle older = answer.OlderList()) {
        PA_DisposeHandle(older);
    }
    sErrorCode = answer.block.fBlock.fError;
}

int32_t Count(int32_t service, PA_UserKind kind) {
    ListAnswer answer;
    AskList(service, answer);
    FreeList(answer);
    const intptr_t count =
        kind == eUK_CreatedByDesigner ? answer.block.fBlock.fParam1 : answer.block.fBlock.fParam2;
    return static_cast<int32_t>(count);
}

// Entry `entry` (from 1) of a newer host's array into the caller's 256 units; false when the
// array has no such element or it holds no characters.
bool TakeArrayName(const PA_Variable& list, int64_t entry, PA_Unichar* name) {
    if (entry > INT32_MAX) return false;
    const char* element = kzpa::NewerElement(list, eVK_ArrayUnistring, static_cast<int32_t>(entry),
                                             sizeof(PA_Unistring));
    if (!element) return false;
    PA_Unistring ustr;
    std::memcpy(&ustr, element, sizeof ustr);
    if (!ustr.fString || ustr.fLength < 0) return false;
    int32_t n = 0;
    for (; n < kNameUnits - 1 && n < ustr.fLength && ustr.fString[n]; ++n)
        name[n] = ustr.fString[n];
    name[n] = 0;
    return true;
}

// Entry `entry` (from 1) of an older host's list handle, converted into the caller's units.
void TakeListName(PA_Handle list, int64_t entry, PA_Unichar* name) {
    const int64_t at = (entry - 1) * kEntrySize;
    if (at + kEntrySize > kzpa::LiveHandleSize(list)) return;
    // Copied out first: the conversion is a host call.
    uint8_t copy[kEntrySize];
    std::memcpy(copy, *list + at, sizeof copy);
    kzpa::FromMacName(copy, kEntrySize - 1, name, kNameUnits);
}

void NameAt(int32_t service, int32_t index, PA_UserKind kind, PA_Unichar* name) {
    ListAnswer answer;
    AskList(service, answer);
    int64_t entry = 0;
    if (name && ListEntry(answer.block.fBlock, index, kind, &entry)) {
        if (answer.IsArray())
            TakeArrayName(answer.list, entry, name);
        else if (PA_Handle list = answer.OlderList())
            TakeListName(list, entry, name);
    }
    FreeList(answer);
}

} // namespace

void PA_GetUserName(PA_Unichar* name) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::Send(kCurrentUserNameService, block);
    kzpa::TakeUnichars(block.fUName, name);
    sErrorCode = eER_NoErr;
}

int32_t PA_CountUsers(PA_UserKind kind) {
    return Count(kUsersService, kind);
}

int32_t PA_CountUserGroups(PA_UserKind kind) {
    return Count(kGroupsService, kind);
}

void PA_GetIndUserName(int32_t index, PA_UserKind kind, PA_Unichar* name) {
    NameAt(kUsersService, index, kind, name);
}

void PA_GetIndGroupName(int32_t index, PA_UserKind kind, PA_Unichar* name) {
    NameAt(kGroupsService, index, kind, name);
}
