// Packed records, named selections and sets, methods, formulas and tokens: the host's records
// and language, each function one host service.
#pragma once

#include "KzPluginTypes.h"

// The record's bytes into buffer (nothing for a null buffer); their count, 0 without a record.
int32_t PA_GetPackedRecord(int16_t table, void* buffer);
void PA_SetPackedRecord(int16_t table, const void* buffer, int32_t len);
#ifndef KZ_PLUGIN_API_NEWER
void PA_CopyNamedSelection(int16_t table, const char* name);
void PA_CutNamedSelection(int16_t table, const char* name);
void PA_UseNamedSelection(const char* name);
void PA_ClearNamedSelection(const char* name);
void PA_CreateEmptySet(int16_t table, const char* name);
void PA_CreateSet(int16_t table, const char* name);
void PA_UseSet(const char* name);
void PA_DeleteSet(const char* name);
void PA_AddToSet(int16_t table, const char* name);

void PA_CreateMethod(const char* methodName, PA_MethodFlags flags, const char* methodText,
                     int32_t len, const char* folderName);
void PA_ExecuteMethod(const char* text, int32_t len);
PA_Variable PA_ExecuteFunction(const char* text, int32_t len);
int32_t PA_GetMethodID(const char* methodName);
#else
// Method texts are the host's Unistrings, read in place.
void PA_CreateMethod(const PA_Unichar* methodName, PA_MethodFlags flags,
                     const PA_Unistring* methodText, const PA_Unichar* folderName);
void PA_ExecuteMethod(const PA_Unistring* text);
PA_Variable PA_ExecuteFunction(const PA_Unistring* text);
#endif
// Runs project method `id` with `count` parameters passed by value; answers its result.
PA_Variable PA_ExecuteMethodByID(int32_t id, const PA_Variable* parameters, int16_t count);

#ifndef KZ_PLUGIN_API_NEWER
// The tokens' bytes into tokens (nothing for a null buffer); their count.
int32_t PA_Tokenize(const char* text, int32_t len, void* tokens);
int32_t PA_Detokenize(const void* tokens, int32_t len, char* text);
#else
int32_t PA_Tokenize(const PA_Unistring* text, void* tokens);
// The code as the host's Unistring; empty when the host refuses.
PA_Unistring PA_Detokenize(const void* tokens, int32_t len);
#endif
PA_Handle PA_DetokenizeInTEHandle(const void* tokens, int32_t len);
void PA_ByteSwapTokens(void* tokens, int32_t len);
void PA_ExecuteTokens(const void* tokens, int32_t len);
PA_Variable PA_ExecuteTokensAsFunction(const void* tokens, int32_t len);
