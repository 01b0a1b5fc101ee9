// Array variables.
#pragma once

#include "KzPluginTypes.h"

// The array as a whole (kinds 13 to 22; another kind answers -1, or 0 for the slot size).
int32_t PA_GetArrayNbElements(PA_Variable array);
int32_t PA_GetArrayCurrent(PA_Variable array);
void PA_SetArrayCurrent(PA_Variable* array, int32_t current);
// A string array's slot size: the length byte, the characters and the even padding.
int16_t PA_GetArrayStringSize(PA_Variable array);
// A new cleared data handle for numElems elements (element 0 included); the variable's old data
// handle is not freed. -108 without a handle for a negative count or a size the memory manager
// cannot hold, the variable unchanged.
PA_ErrorCode PA_AllocateArrayVariable(PA_Variable* variable, PA_VariableKind arrayType,
                                      int32_t numElems, int16_t maxStringLen);
// Frees what the removed elements hold; new elements are empty. A growth that cannot be made
// keeps the array as it was.
void PA_ResizeArray(PA_Variable* array, int32_t nb);

// Elements 0 to the count, read and written in the data handle in place. A wrong kind, a null
// data handle, or an index outside the count or outside the data handle reads the default and
// writes nothing.
int16_t PA_GetIntegerInArray(PA_Variable array, int32_t i);
int32_t PA_GetLongintInArray(PA_Variable array, int32_t i);
double PA_GetRealInArray(PA_Variable array, int32_t i);
void PA_GetDateInArray(PA_Variable array, int32_t i, int16_t* day, int16_t* month, int16_t* year);
#ifndef KZ_PLUGIN_API_NEWER
void PA_GetStringInArray(PA_Variable array, int32_t i, char* string);
#else
// A copy of the element's 16 bytes (zeros when there is none); its characters stay the array's.
PA_Unistring PA_GetStringInArray(PA_Variable array, int32_t i);
#endif
// The element's text; its handle stays the array's.
PA_Text PA_GetTextElemInArray(PA_Variable array, int32_t i);
#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetTextInArray(PA_Variable array, int32_t i, char* text);
int32_t PA_GetPictureInArray(PA_Variable array, int32_t i, void* picture, PA_PictureInfo* info);
PA_Handle PA_GetPictureHandleInArray(PA_Variable array, int32_t i, PA_PictureInfo* info);
#else
// Texts are Unistring elements as strings are.
PA_Unistring PA_GetTextInArray(PA_Variable array, int32_t i);
// The element's picture reference, still the array's; null when there is none.
PA_PictureRef PA_GetPictureInArray(PA_Variable array, int32_t i);
#endif
uint8_t PA_GetBooleanInArray(PA_Variable array, int32_t i);
// The sub-array at i (its data stays the array's); kind 5 when there is none.
PA_Variable PA_GetArrayInArray(PA_Variable array, int32_t i);
PointerBlock PA_GetPointerInArray(PA_Variable array, int32_t i);

void PA_SetIntegerInArray(PA_Variable array, int32_t i, int32_t value);
void PA_SetLongintInArray(PA_Variable array, int32_t i, int32_t value);
void PA_SetRealInArray(PA_Variable array, int32_t i, double value);
void PA_SetDateInArray(PA_Variable array, int32_t i, int16_t day, int16_t month, int16_t year);
#ifndef KZ_PLUGIN_API_NEWER
// At most the slot size - 1 characters are kept.
void PA_SetStringInArray(PA_Variable array, int32_t i, const char* string);
void PA_SetTextInArray(PA_Variable array, int32_t i, const char* text, int32_t len);
void PA_SetPictureInArray(PA_Variable array, int32_t i, const void* picture, int32_t len,
                          PA_PictureInfo info);
// hpicture is handed over to the array.
void PA_SetPictureHandleInArray(PA_Variable array, int32_t i, PA_Handle hpicture,
                                PA_PictureInfo info);
#else
// The array takes ustr's characters over, as with a string element.
void PA_SetTextInArray(PA_Variable array, int32_t i, PA_Unistring* ustr);
#endif
void PA_SetBooleanInArray(PA_Variable array, int32_t i, int32_t value);
// Only a sub-array of element 0's kind; the one it replaces is cleared by the host and value's
// data is handed over to the array.
void PA_SetArrayInArray(PA_Variable array, int32_t i, PA_Variable value);
void PA_SetPointerInArray(PA_Variable array, int32_t i, PointerBlock value);
