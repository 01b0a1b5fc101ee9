// Users and groups. The host builds the whole list anew at each call; the library takes the
// handle it answers and frees it before returning.
#include "UserServices.h"

using namespace kzpa::users;

namespace {

#ifndef KZ_PLUGIN_API_NEWER
EngineBlock AskList(int32_t service) {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(service, block);
    return block;
}

void FreeAndKeepError(EngineBlock& block) {
    if (block.fHandle) PA_DisposeHandle(block.fHandle);
    sErrorCode = block.fError;
}

int32_t Count(int32_t service, PA_UserKind kind) {
    EngineBlock block = AskList(service);
    FreeAndKeepError(block);
    return static_cast<int32_t>(kind == eUK_CreatedByDesigner ? block.fParam1 : block.fParam2);
}

void NameAt(int32_t service, int32_t index, PA_UserKind kind, char* name) {
    EngineBlock block = AskList(service);
    int64_t entry = 0;
    if (block.fHandle && name && ListEntry(block, index, kind, &entry)) {
        // The entry is read only where the handle really holds it.
        const int64_t at = (entry - 1) * kEntrySize;
        if (at + kEntrySize <= kzpa::LiveHandleSize(block.fHandle)) {
            PA_LockHandle(block.fHandle);
            uint8_t copy[kEntrySize];
            PA_MoveBlock(*block.fHandle + at, copy, kEntrySize);
            if (copy[0] > kEntrySize - 1) copy[0] = kEntrySize - 1;
            ToUserString(copy, name);
            PA_UnlockHandle(block.fHandle);
        }
    }
    FreeAndKeepError(block);
}
#endif

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetUserName(char* name) {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kCurrentUserNameService, block);
    if (name) ToUserString(block.fName, name);
    sErrorCode = eER_NoErr;
}
#endif

int32_t PA_GetCurrentUserID() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kCurrentUserIdService, block);
    sErrorCode = eER_NoErr;
    return static_cast<int32_t>(block.fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_CountUsers(PA_UserKind kind) {
    return Count(kUsersService, kind);
}

int32_t PA_CountUserGroups(PA_UserKind kind) {
    return Count(kGroupsService, kind);
}

void PA_GetIndUserName(int32_t index, PA_UserKind kind, char* name) {
    NameAt(kUsersService, index, kind, name);
}

void PA_GetIndGroupName(int32_t index, PA_UserKind kind, char* name) {
    NameAt(kGroupsService, index, kind, name);
}
#endif

int32_t PA_CountConnectedUsers() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kConnectedUsersService, block);
    sErrorCode = eER_NoErr;
    return static_cast<int32_t>(block.fParam1);
}
