// Whether the current user belongs to an access group, least form: a structure without a
// password table ('PAKz' 0) has no users, so everyone belongs to every group; once it has one,
// only group 0 (no group) is granted until the security manager's users and tokens answer.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kPasswordTableType = 0x50414B7A; // 'PAKz'
constexpr int16_t kPasswordTableId = 0;

// token: the user's security token, null for the current process's.
bool CurrentUserInGroup(int32_t group, const void* token);
