// Formats, evaluation and string services.
#pragma once

#include "KzPluginTypes.h"

#ifndef KZ_PLUGIN_API_NEWER
// Converts string1 (of kind1 in charSet1) into string2's place (kind2 in charSet2), by the host
// (service 424); the last error from the host.
void PA_ConvertStrings(const char* string1, PA_StringKind kind1, PA_CharSet charSet1, char* string2,
                       PA_StringKind kind2, PA_CharSet charSet2);

// A value formatted with one of the host's display formats (service 47), into result in the
// user's string kind and set (room for 255 characters and the terminator or length byte).
// Formats and strings sent keep at most 81 characters; the last error is 0 after them.
void PA_FormatString(char* string, char* format, char* result);
void PA_FormatReal(double value, char* format, char* result);
void PA_FormatLongint(int32_t value, char* format, char* result);
void PA_FormatDate(int16_t day, int16_t month, int16_t year, int16_t format, char* result);
// time in seconds.
void PA_FormatTime(int32_t time, int16_t format, char* result);

// A text read as a number, date or time the way the host reads it (service 61; at most 81
// characters are sent); a text the host cannot read gives 0. The last error is 0 after them.
double PA_EvalReal(char* text);
int32_t PA_EvalLongint(char* text);
// Writes the parts into the pointers that are not null.
void PA_EvalDate(char* text, int16_t* day, int16_t* month, int16_t* year);
int32_t PA_EvalTime(char* text);

// The host's comparison of two texts (service 60): negative, 0 or positive; diacritic not 0
// makes it diacritic-sensitive. The last error from the host (-108 when a text cannot be
// converted, and the host is not asked).
char PA_CompareStrings(char* text1, int32_t len1, char* text2, int32_t len2, char diacritic);
#else
// The same services with UTF-16 texts: the format goes in the name area, strings and the
// host's result in the string area (at most 255 units each; result holds 256 units).
void PA_FormatString(const PA_Unichar* string, const PA_Unichar* format, PA_Unichar* result);
void PA_FormatReal(double value, const PA_Unichar* format, PA_Unichar* result);
void PA_FormatLongint(int32_t value, const PA_Unichar* format, PA_Unichar* result);
void PA_FormatDate(int16_t day, int16_t month, int16_t year, int16_t format, PA_Unichar* result);
void PA_FormatTime(int32_t time, int16_t format, PA_Unichar* result);
double PA_EvalReal(const PA_Unichar* text);
int32_t PA_EvalLongint(const PA_Unichar* text);
void PA_EvalDate(const PA_Unichar* text, int16_t* day, int16_t* month, int16_t* year);
int32_t PA_EvalTime(const PA_Unichar* text);
#endif

// The host's export and import filter settings as it keeps them (services 24 and 25).
void* PA_GetExportFilter();
void* PA_GetImportFilter();
