// The host's user and group services and the reading of their lists, for both generations of
// the user functions.
#pragma once

#include "LibraryState.h"

namespace kzpa::users {

enum UserService : int32_t {
    kUsersService = 112,
    kGroupsService = 145,
    kCurrentUserIdService = 400,
    kCurrentUserNameService = 403,
    kConnectedUsersService = 431,
};

// An entry of the list handle: a length-byte name of up to 31 characters.
constexpr int32_t kEntrySize = 32;

// The host's list holds the Designer's entries (fParam1 of them), then the Administrator's
// (fParam2). The entry (from 1) of the index-th one of `kind`; false for an index outside them.
inline bool ListEntry(const EngineBlock& block, int32_t index, PA_UserKind kind, int64_t* entry) {
    const bool designers = kind == eUK_CreatedByDesigner;
    const intptr_t limit = designers ? block.fParam1 : block.fParam2;
    const intptr_t offset = designers ? 0 : block.fParam1;
    if (index < 1 || index > limit || offset < 0) return false;
    *entry = static_cast<int64_t>(offset) + index;
    return true;
}

} // namespace kzpa::users
