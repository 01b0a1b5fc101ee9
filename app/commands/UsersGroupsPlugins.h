// The user, group and plug-in commands: read and edit the users and groups of the structure's
// password tables, change and check passwords, and read or set the group that may use a
// plug-in (its 'grac' resource in the structure: i for group 15000 + i, -i for group
// -(15000 + i), 0 for no restriction).
//
// Rights. A user record changes for the Designer (user 1 only for the Designer) or the
// Administrator; a user editing their own record changes its name, start-up method and
// password only, and a call that would rewrite the memberships of a self-edit is refused. A
// group changes for its owner, the Designer or the Administrator; new users and new groups,
// the deletion of a user and a plug-in's group, for the Designer or the Administrator only. A
// refused call shows -9937 and changes nothing.
//
// While the external password module is in use its users and groups are not ours: the
// commands do nothing (the result stays as it was, a check answers false, the lists are
// empty). No password is shown, logged or written anywhere but the scrambled record.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kChangePasswordCommand = 186;
constexpr int16_t kListUsersCommand = 609;
constexpr int16_t kListGroupsCommand = 610;
constexpr int16_t kReadUserCommand = 611;
constexpr int16_t kEditUserCommand = 612;
constexpr int16_t kReadGroupCommand = 613;
constexpr int16_t kEditGroupCommand = 614;
constexpr int16_t kDeleteUserCommand = 615;
constexpr int16_t kCheckPasswordCommand = 638;
constexpr int16_t kSetPluginGroupCommand = 845;
constexpr int16_t kPluginGroupCommand = 846;
constexpr int16_t kPluginListCommand = 847;

// The error of a change the current user may not make.
constexpr int16_t kErrUserChangeRefused = -9937;

// 186: the current user's password becomes parameter 1.
void ChangePasswordCommand(CommandCall* call);
// 609 and 610: names into the text array, ids into the number array.
void ListUsersOrGroupsCommand(CommandCall* call);
// 611: a user's name, start-up method, the empty password, count, date [, groups [, long]].
void ReadUserCommand(CommandCall* call);
// 612: creates (-1, -2) or changes a user; answers its id, 0 on an error.
void EditUserCommand(CommandCall* call);
// 613: a group's name, owner [, members].
void ReadGroupCommand(CommandCall* call);
// 614: creates (-1, -2) or changes a group; answers its id, 0 on an error.
void EditGroupCommand(CommandCall* call);
// 615: deletes a user (never 1 or 2).
void DeleteUserCommand(CommandCall* call);
// 638: whether the password is the user's; three failures within 600 ticks delay the process.
void CheckPasswordCommand(CommandCall* call);
// 845: the group named by parameter 2 may use the plug-in; "" lifts the restriction. OK.
void SetPluginGroupCommand(CommandCall* call);
// 846: the name of the group that may use the plug-in. OK.
void PluginGroupCommand(CommandCall* call);
// 847: the plug-ins' ids into the number array, their names into the text array.
void PluginListCommand(CommandCall* call);
