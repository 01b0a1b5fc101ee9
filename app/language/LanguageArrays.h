// The language's arrays: value cells of the array kinds whose payload holds an element count n,
// the elements handle and the current element. The handle holds the n + 1 elements 0 to n
// (element 0 exists in every array and holds the zero value after creation), and nothing else
// except for fixed-width string arrays:
//
//   13 two-dimensional  a 12-byte short value cell per element (a row, or a scalar); each
//                       element owns what its cell owns
//   14 real             64-bit real, 8 bytes      26 64-bit integer   8 bytes
//   15 integer          signed 16-bit, 2 bytes    16 long, 32 time    signed 32-bit, 4 bytes
//   17 date             day, month, year: 3 signed 16-bit numbers, 6 bytes
//   18 text             signed 16-bit length, then the text handle (an empty text may have
//                       none), 6 bytes; the array owns the handles
//   19 picture, 31 BLOB the handle or none, 4 bytes; the array owns the handles
//   20 pointer          the 42-byte pointer record
//   21 fixed-width      the handle starts with the signed 16-bit width w (at least 2); element i
//                       is a length byte and at most w - 1 characters at byte 2 + i w
//   22 boolean          element i is bit i mod 8 of byte i div 8, the lowest bit first; the
//                       handle grows in whole 16-bit words
//
// Rules every operation keeps, because plug-ins and methods fill cells too: an index is used
// whole (never cut to 16 bits) and must lie within 0 to the count and within what the handle
// holds; an array whose count is negative or passes its handle, or a fixed-width array whose
// width is below 2, reads as empty and takes no writes (CheckArrayCell names what is wrong). A
// growth that cannot be made, or whose bytes pass the memory manager's limit, leaves the count
// and the elements as they were.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/ArrayCells.h"
#include "toolbox/core/ValueCell.h"

// Creation: the cell's previous content is not released. Count 0, current element 0, element
// 0 zero. False (the cell undefined) when memory runs short or the kind is not 14 to 22.
bool InitEmptyRealArray(ValueCell& cell);
bool InitEmptyIntegerArray(ValueCell& cell);
bool InitEmptyLongArray(ValueCell& cell);
bool InitEmptyDateArray(ValueCell& cell);
bool InitEmptyTextArray(ValueCell& cell);
bool InitEmptyPictureArray(ValueCell& cell);
bool InitEmptyPointerArray(ValueCell& cell);
bool InitEmptyStringArray(ValueCell& cell, int16_t width);
bool InitEmptyBooleanArray(ValueCell& cell);
bool InitEmptyArrayOfKind(ValueCell& cell, ValueKind kind, int16_t width);

// Appending makes room for element n + 1: true with the count n + 1, false with the array
// unchanged (memory, an array of another kind, an unsound array).
bool AppendNumberArrayElement(ValueCell& cell, int32_t value);
bool AppendIntegerArrayElement(ValueCell& cell, int16_t value);
bool AppendRealArrayElement(ValueCell& cell, double value);
bool AppendBooleanArrayElement(ValueCell& cell, bool value);
bool AppendTextArrayElement(ValueCell& cell, ConstStr255Param text);
bool AppendTextArrayElementFromHandle(ValueCell& cell, Handle text);
bool AppendValueToArray(ValueCell& array, const ValueCell& value);

// Reading: an index outside 0 to the count, or another kind, gives the zero answer.
bool GetBooleanArrayElement(const ValueCell& cell, int32_t index);
int16_t GetIntegerArrayElement(const ValueCell& cell, int32_t index);
int32_t GetNumberArrayElement(const ValueCell& cell, int32_t index);
double GetRealArrayElement(const ValueCell& cell, int32_t index);
// out (256 bytes) starts empty; at most maximum (<= 255) characters, cut without splitting a
// two-byte character.
void GetTextArrayElement(const ValueCell& cell, int32_t index, uint8_t* out, int16_t maximum);
void GetStringArrayElement(const ValueCell& cell, int32_t index, uint8_t* out, int16_t maximum);
// The handle is first emptied, then receives the element's characters; false when it could not
// grow (it stays empty).
bool GetTextArrayElementAsHandle(const ValueCell& cell, int32_t index, Handle text);

// Replacing: only for an index from 0 to the count; false when nothing was replaced (another
// kind, an index outside, memory: the element as it was).
bool SetTextArrayElement(ValueCell& cell, int32_t index, ConstStr255Param text);
bool SetTextArrayElementFromHandle(ValueCell& cell, int32_t index, Handle text);
bool SetNumberArrayElement(ValueCell& cell, int32_t index, int32_t value);

// Searching from start (raised to 1: element 0 is never searched) to the count; -1 for none.
int32_t FindLongInArray(const ValueCell& cell, int32_t value, int32_t start);
int32_t FindRealInArray(const ValueCell& cell, double value, int32_t start);
int32_t FindIntegerInArray(const ValueCell& cell, int16_t value, int32_t start);

// Deletes n elements from first on (first below 1 counts from 1, n is cut at the count), what
// they own released; n below 1 or first above the count deletes nothing.
void DeleteArrayElements(ValueCell& cell, int32_t first, int32_t n);
// The count of an array of kinds 13 to 22, 26, 29, 31 and 32; -1 for any other kind.
int32_t GetArraySize(const ValueCell& cell);
// A text or string array is emptied; any other cell is released and becomes an empty text
// array (outside compiled mode). False when memory ran short (the cell as it was).
bool EnsureTextArrayValue(ValueCell& cell);
// The same for real, integer and long arrays; other cells become an empty long array.
bool EnsureNumberArrayValue(ValueCell& cell);
