// The library's core: the entry point's partner PluginMain, the last error, the memory handles
// of the host and the user's string settings.
#pragma once

#include "KzPluginTypes.h"

// Supplied by the plug-in: its own dispatcher, called by the library's entry point for every
// message and command, the hand-shake messages -1 and -200 included.
void PluginMain(int32_t selector, PA_PluginParameters params);

// The host's last fError, as the library kept it, sign-extended.
PA_ErrorCode PA_GetLastError();

// Handles of the host's memory manager (service 434).
PA_Handle PA_NewHandle(int32_t len);
void PA_DisposeHandle(PA_Handle handle);
uint8_t PA_SetHandleSize(PA_Handle handle, int32_t newlen);
int32_t PA_GetHandleSize(PA_Handle handle);
char* PA_LockHandle(PA_Handle handle);
void PA_UnlockHandle(PA_Handle handle);
uint8_t PA_GetHandleState(PA_Handle handle);
void PA_SetHandleState(PA_Handle handle, uint8_t state);
// Copies len bytes in ascending order; nothing for a null pointer or a length below 1.
void PA_MoveBlock(const void* source, void* dest, int32_t len);

#ifndef KZ_PLUGIN_API_NEWER
// The form and character set of every string and text the plug-in gives or receives.
void PA_UseMacCharacters();
void PA_UseAnsiCharacters();
PA_CharSet PA_GetUserCharSet();
void PA_UsePStrings();
void PA_UseCStrings();
PA_StringKind PA_GetUserStringKind();
void PA_SetUserStringKind(PA_StringKind kind);
void PA_ReturnNullTerminatedText(int32_t flag);
uint8_t PA_IsReturningNullTerminatedText();
#endif
