// Text utilities: ordering and case of Mac Roman text.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/Script.h>

extern "C" {

// -1, 0 or 1. Case and diacritical marks count exactly when the flags say so; letters order by
// their base letter first, whatever the flags.
int16_t RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                  Boolean diacSensitive);
// The script's full ordering: base letters first, then marks, then case.
int16_t CompareText(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen,
                    Handle itl2Handle);
// Two length-prefixed strings in the script's full ordering: -1, 0 or 1.
int16_t CompareString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle);
// 0 when the texts are identical, 1 otherwise.
int16_t IdenticalText(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen,
                      Handle itl2Handle);
// In place; without diacSensitive the marks are stripped as well.
void UpperString(StringPtr theString, Boolean diacSensitive);
void UppercaseText(Ptr textPtr, int16_t len, ScriptCode script);
void UppercaseStripDiacritics(Ptr textPtr, int16_t len, ScriptCode script);

} // extern "C"
