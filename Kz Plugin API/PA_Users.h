// Users and groups of the database's password system, and the current user.
#pragma once

#include "KzPluginTypes.h"

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetUserName(char* name);
#else
// Into a buffer of 256 code units.
void PA_GetUserName(PA_Unichar* name);
#endif
int32_t PA_GetCurrentUserID();
int32_t PA_CountUsers(PA_UserKind kind);
int32_t PA_CountUserGroups(PA_UserKind kind);
#ifndef KZ_PLUGIN_API_NEWER
// index counts from 1 among the entries of its kind; outside them the buffer is left alone.
void PA_GetIndUserName(int32_t index, PA_UserKind kind, char* name);
void PA_GetIndGroupName(int32_t index, PA_UserKind kind, char* name);
#else
// Into a buffer of 256 code units.
void PA_GetIndUserName(int32_t index, PA_UserKind kind, PA_Unichar* name);
void PA_GetIndGroupName(int32_t index, PA_UserKind kind, PA_Unichar* name);
#endif
int32_t PA_CountConnectedUsers();
