// Command parameters and results.
//
// Parameter i (from 1; the low 16 bits of the index, signed) is reached through
// params->fParameters[i - 1], laid out by the kind the routine declares; the getters and setters
// read and write that storage as their own type, without checking the kind. The result goes
// into the cell params->fResult points to: the value itself for integers, longints, times,
// pictures and BLOBs, a pointer to the host's buffer for reals, strings, texts and dates.
#pragma once

#include "KzPluginTypes.h"

// Parameters.
uint8_t PA_ParameterIsNull(PA_PluginParameters params, int16_t index);
int16_t PA_GetShortParameter(PA_PluginParameters params, int16_t index);
int32_t PA_GetLongParameter(PA_PluginParameters params, int16_t index);
int32_t PA_GetTimeParameter(PA_PluginParameters params, int16_t index);
double PA_GetDoubleParameter(PA_PluginParameters params, int16_t index);
#ifndef KZ_PLUGIN_API_NEWER
// The string in the user's kind and character set (string holds at least 256 bytes).
void PA_GetStringParameter(PA_PluginParameters params, int16_t index, char* string);
// The text in the user's form; a null text gives the length only.
int32_t PA_GetTextParameter(PA_PluginParameters params, int16_t index, char* text);
// The picture's bytes without its trailer; answers their number.
int32_t PA_GetPictureParameter(PA_PluginParameters params, int16_t index, void* picture,
                               PA_PictureInfo* info);
// The host's own picture handle, its trailer included.
PA_Handle PA_GetPictureHandleParameter(PA_PluginParameters params, int16_t index,
                                       PA_PictureInfo* info);
#else
// A text parameter is the host's Unistring, reached in place (null for no parameter).
PA_Unistring* PA_GetTextParameter(PA_PluginParameters params, int16_t index);
// The parameter's picture reference, still the host's.
PA_PictureRef PA_GetPictureParameter(PA_PluginParameters params, int16_t index);
#endif
// A new handle with the picture without its trailer (the plug-in owns it); null for an empty one.
PA_Handle PA_CopyPictureHandleParameter(PA_PluginParameters params, int16_t index);
int32_t PA_GetBlobParameter(PA_PluginParameters params, int16_t index, void* blob);
PA_Handle PA_GetBlobHandleParameter(PA_PluginParameters params, int16_t index);
void PA_GetDateParameter(PA_PluginParameters params, int16_t index, int16_t* day, int16_t* month,
                         int16_t* year);
// A copy of the variable; the handles inside stay the host's.
PA_Variable PA_GetVariableParameter(PA_PluginParameters params, int16_t index);
// The pointer block of a pointer parameter; with a compiled database the block is made, cleared,
// on first use.
PA_Pointer PA_GetPointerParameter(PA_PluginParameters params, int16_t index);

void PA_SetShortParameter(PA_PluginParameters params, int16_t index, int16_t value);
void PA_SetLongParameter(PA_PluginParameters params, int16_t index, int32_t value);
void PA_SetTimeParameter(PA_PluginParameters params, int16_t index, int32_t value);
void PA_SetDoubleParameter(PA_PluginParameters params, int16_t index, double value);
#ifndef KZ_PLUGIN_API_NEWER
void PA_SetStringParameter(PA_PluginParameters params, int16_t index, const char* string);
void PA_SetTextParameter(PA_PluginParameters params, int16_t index, const char* text, int32_t len);
void PA_SetPictureParameter(PA_PluginParameters params, int16_t index, const void* picture,
                            int32_t len, PA_PictureInfo info);
// Hands hpicture (a picture without trailer) over to the host.
void PA_SetPictureHandleParameter(PA_PluginParameters params, int16_t index, PA_Handle hpicture,
                                  PA_PictureInfo info);
#else
// The len units of text replace the parameter's characters through the host.
void PA_SetTextParameter(PA_PluginParameters params, int16_t index, const PA_Unichar* text,
                         int32_t len);
#endif
void PA_SetBlobParameter(PA_PluginParameters params, int16_t index, const void* blob, int32_t len);
// Hands hblob over to the host.
void PA_SetBlobHandleParameter(PA_PluginParameters params, int16_t index, PA_Handle hblob);
void PA_SetDateParameter(PA_PluginParameters params, int16_t index, int16_t day, int16_t month,
                         int16_t year);
// Stores variable into the parameter's variable, its handles handed over to the host; when
// clearOldValue is not 0 the host frees the parameter's value first.
void PA_SetVariableParameter(PA_PluginParameters params, int16_t index, PA_Variable variable,
                             int8_t clearOldValue);

// Results.
void PA_ReturnShort(PA_PluginParameters params, int16_t value);
void PA_ReturnLong(PA_PluginParameters params, int32_t value);
void PA_ReturnTime(PA_PluginParameters params, int32_t value);
void PA_ReturnDouble(PA_PluginParameters params, double value);
#ifndef KZ_PLUGIN_API_NEWER
void PA_ReturnString(PA_PluginParameters params, const char* string);
void PA_ReturnText(PA_PluginParameters params, const char* text, int32_t len);
void PA_ReturnPicture(PA_PluginParameters params, const void* picture, int32_t len,
                      PA_PictureInfo info);
void PA_ReturnPictureHandle(PA_PluginParameters params, PA_Handle hpicture, PA_PictureInfo info);
#else
// The len units of text replace the result Unistring's characters through the host.
void PA_ReturnText(PA_PluginParameters params, const PA_Unichar* text, int32_t len);
// The result cell takes the picture reference itself.
void PA_ReturnPicture(PA_PluginParameters params, PA_PictureRef picture);
#endif
void PA_ReturnBlob(PA_PluginParameters params, const void* blob, int32_t len);
void PA_ReturnBlobHandle(PA_PluginParameters params, PA_Handle hblob);
void PA_ReturnDate(PA_PluginParameters params, int16_t day, int16_t month, int16_t year);

// The language's pointers.
PA_PointerKind PA_GetPointerKind(PA_Pointer pointer);
void PA_GetPointerTableField(PA_Pointer pointer, int16_t* table, int16_t* field);
// Copies the block (as many bytes as this host's blocks hold) into outPointerBlock, or into a
// new 42-byte block of the process heap (freed by the caller with free) when it is null.
PA_Pointer PA_GetPointer(PA_Pointer inPointerBlock, PA_Pointer outPointerBlock);
PA_Variable PA_GetPointerVariable(PA_Pointer pointer, int32_t* indice);
void PA_SetPointerVariable(PA_Pointer pointer, PA_Variable variable);
PA_Variable PA_GetPointerValue(PA_Pointer pointer);
void PA_SetPointerValue(PA_Pointer pointer, PA_Variable variable);
// Fills pointer with a pointer to the variable whose length-byte Mac name is given.
void PA_SetPointerByVariableName(PA_Pointer pointer, const uint8_t* name);
