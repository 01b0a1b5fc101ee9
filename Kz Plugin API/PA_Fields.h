// Field and variable access.
#pragma once

#include "KzPluginTypes.h"

#ifndef KZ_PLUGIN_API_NEWER
// The fields of a table's current record (service 17 reads one, 18 writes one); each sets the
// last error from the host. Texts, pictures and BLOBs the host answers stay the host's.
void PA_GetStringField(int16_t table, int16_t field, char* string);
// The text's length; with a null buffer only the length.
int32_t PA_GetTextField(int16_t table, int16_t field, char* text);
#else
// An alpha value into 256 code units (empty on error); a text as the host's Unistring (empty
// on error).
void PA_GetStringField(int16_t table, int16_t field, PA_Unichar* string);
PA_Unistring PA_GetTextField(int16_t table, int16_t field);
#endif
int32_t PA_GetBlobField(int16_t table, int16_t field, void* blob);
PA_Handle PA_GetBlobHandleField(int16_t table, int16_t field);
#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetPictureField(int16_t table, int16_t field, void* picture, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleField(int16_t table, int16_t field, PA_PictureInfo* info);
#else
// The host's picture reference; null on error.
PA_PictureRef PA_GetPictureField(int16_t table, int16_t field);
#endif
double PA_GetRealField(int16_t table, int16_t field);
int32_t PA_GetLongintField(int16_t table, int16_t field);
int32_t PA_GetTimeField(int16_t table, int16_t field);
int16_t PA_GetIntegerField(int16_t table, int16_t field);
void PA_GetDateField(int16_t table, int16_t field, int16_t* day, int16_t* month, int16_t* year);
uint8_t PA_GetBooleanField(int16_t table, int16_t field);

#ifndef KZ_PLUGIN_API_NEWER
// The handles the writers send are handed over to the host with the call.
void PA_SetStringField(int16_t table, int16_t field, const char* string);
void PA_SetTextField(int16_t table, int16_t field, const char* text, int32_t len);
#else
void PA_SetStringField(int16_t table, int16_t field, const PA_Unichar* string);
void PA_SetTextField(int16_t table, int16_t field, const PA_Unistring* text);
#endif
void PA_SetBlobField(int16_t table, int16_t field, const void* blob, int32_t len);
void PA_SetBlobHandleField(int16_t table, int16_t field, PA_Handle hblob);
#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPictureField(int16_t table, int16_t field, const void* picture, int32_t len,
                        PA_PictureInfo info);
void PA_SetPictureHandleField(int16_t table, int16_t field, PA_Handle hpicture,
                              PA_PictureInfo info);
#else
void PA_SetPictureField(int16_t table, int16_t field, PA_PictureRef picture);
#endif
void PA_SetRealField(int16_t table, int16_t field, double value);
void PA_SetLongintField(int16_t table, int16_t field, int32_t value);
void PA_SetTimeField(int16_t table, int16_t field, int32_t value);
void PA_SetIntegerField(int16_t table, int16_t field, int32_t value);
void PA_SetDateField(int16_t table, int16_t field, int16_t day, int16_t month, int16_t year);
void PA_SetBooleanField(int16_t table, int16_t field, int32_t value);

#ifndef KZ_PLUGIN_API_NEWER
// The language's variables by name (services 19 and 20; 125 and 126 for a name that starts
// with the interprocess prefix, which is removed). A variable read comes back kind 5 when the
// host fills nothing.
PA_Variable PA_GetVariable(const char* variableName);
void PA_SetVariable(const char* variableName, PA_Variable variable, int32_t clearOldValue);
#else
PA_Variable PA_GetVariable(const PA_Unichar* variableName);
void PA_SetVariable(const PA_Unichar* variableName, PA_Variable variable, int32_t clearOldValue);
#endif
// Has the host free what the variable holds (service 410); the last error is 0.
void PA_ClearVariable(PA_Variable* variable);
// The kind of the value a pointer points to; the value read is cleared again.
PA_VariableKind PA_GetPointerValueKind(PA_Pointer pointer);

// Readers of a PA_Variable: no host call beyond the conversions, the last error unchanged; a
// variable of another kind gives 0, null, 0.0 or nothing.
PA_VariableKind PA_GetVariableKind(PA_Variable variable);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringVariable(PA_Variable variable, char* string);
int32_t PA_GetTextVariable(PA_Variable variable, char* text);
#else
// A text variable's Unistring (kind 33), still the variable's; an empty one on another kind.
PA_Unistring PA_GetTextVariable(PA_Variable variable);
#endif
int32_t PA_GetBlobVariable(PA_Variable variable, void* blob);
PA_Handle PA_GetBlobHandleVariable(PA_Variable variable);
#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetPictureVariable(PA_Variable variable, void* picture, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleVariable(PA_Variable variable, PA_PictureInfo* info);
#else
// A picture variable's reference, still the variable's; null on another kind.
PA_PictureRef PA_GetPictureVariable(PA_Variable variable);
#endif
// A new handle with the picture without its trailer; null for an empty picture.
PA_Handle PA_CopyPictureHandleVariable(PA_Variable variable);
double PA_GetRealVariable(PA_Variable variable);
int32_t PA_GetLongintVariable(PA_Variable variable);
int32_t PA_GetTimeVariable(PA_Variable variable);
void PA_GetDateVariable(PA_Variable variable, int16_t* day, int16_t* month, int16_t* year);
uint8_t PA_GetBooleanVariable(PA_Variable variable);

#ifndef KZ_PLUGIN_API_NEWER
// Writers: each makes the variable the kind and stores the value; the writers of a kind with a
// handle free the handle of the same kind the variable held (not the one they store).
void PA_SetStringVariable(PA_Variable* variable, const char* string);
void PA_SetTextVariable(PA_Variable* variable, const char* text, int32_t len);
#else
// The variable becomes a text (kind 33) holding *text, whose characters it takes over (the
// caller must not free them); the Unistring of a text it held is freed through the host.
void PA_SetTextVariable(PA_Variable* variable, PA_Unistring* text);
#endif
void PA_SetBlobVariable(PA_Variable* variable, const void* blob, int32_t len);
void PA_SetBlobHandleVariable(PA_Variable* variable, PA_Handle hblob);
#ifndef KZ_PLUGIN_API_NEWER
void PA_SetPictureVariable(PA_Variable* variable, const void* picture, int32_t len,
                           PA_PictureInfo info);
void PA_SetPictureHandleVariable(PA_Variable* variable, PA_Handle hpicture, PA_PictureInfo info);
#else
// The variable becomes a picture holding the reference itself; a picture it held is freed
// through the host.
void PA_SetPictureVariable(PA_Variable* variable, PA_PictureRef picture);
#endif
void PA_SetRealVariable(PA_Variable* variable, double value);
void PA_SetLongintVariable(PA_Variable* variable, int32_t value);
void PA_SetTimeVariable(PA_Variable* variable, int32_t value);
void PA_SetDateVariable(PA_Variable* variable, int16_t day, int16_t month, int16_t year);
void PA_SetBooleanVariable(PA_Variable* variable, int32_t value);

// An empty value of the kind, with new handles of its own (a string array's slots hold
// stringSize bytes, a string variable's declared length is stringSize).
PA_Variable PA_CreateVariable(PA_VariableKind kind, int16_t stringSize);
