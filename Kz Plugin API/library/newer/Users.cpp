// The current user's name and the counts of users and groups in the newer generation. The
// counts ask the service that answers the arrays: a newer host writes the array into the
// variable fHandle points to, an older one answers its own list handle there; either is freed.
#include <cstring>

#include "NewerSupport.h"

namespace {

constexpr int32_t kUsersService = 112;
constexpr int32_t kGroupsService = 145;
constexpr int32_t kCurrentUserNameService = 403;

int32_t Count(int32_t service, PA_UserKind kind) {
    PA_Variable list;
    std::memset(&list, 0, sizeof list);
    list.fType = eVK_Undefined;
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    block.fBlock.fError = eER_NoErr;
    block.fBlock.fHandle = reinterpret_cast<PA_Handle>(&list);
    kzpa::Send(service, block);
    const int16_t error = block.fBlock.fError;
    PA_Handle answered = block.fBlock.fHandle;
    if (answered == reinterpret_cast<PA_Handle>(&list)) {
        if (list.fType != eVK_Undefined) PA_ClearVariable(&list);
    } else if (answered && kzpa::LiveHandleSize(answered) >= 0) {
        PA_DisposeHandle(answered);
    }
    sErrorCode = error;
    const intptr_t count =
        kind == eUK_CreatedByDesigner ? block.fBlock.fParam1 : block.fBlock.fParam2;
    return static_cast<int32_t>(count);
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
