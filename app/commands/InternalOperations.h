// The runtime's own operations that run through the command dispatcher under the numbers 2049
// to 2065 (commands/CommandTable.h puts them into the internal slots): comparisons of dates and
// texts, the repetition of a text, date arithmetic, a numbered runtime error, the user's group,
// the operators, and one byte of a field's handle value.
//
// Slot k of the call's parameter array is parameter k - 1: a plain pointer to a value cell or to
// a field-reference token, or for 2060's third slot, 2061 and 2062 a plain 32-bit number carried
// in the pointer itself. Runtime code alone makes these calls (the evaluator refuses their
// tokens), but the count is still read: a call with fewer slots than its operation reads, or
// with a null slot where a pointer is read, runs nothing.
//
// Results go through the process's current command result (gCommandResultCell), not through
// the call record: the comparisons write a 16-bit comparison word there (-1 first smaller, 0
// equal, 1 greater), the others write into the cell the caller preset, whose type chooses the
// form of the result.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The operation numbers.
constexpr int16_t kOpReadField = 2049;
constexpr int16_t kOpStoreField = 2050;
constexpr int16_t kOpCompareCachedTexts = 2051;
constexpr int16_t kOpCompareDates = 2052;
constexpr int16_t kOpCompareNames = 2053;
constexpr int16_t kOpCompareStringWithText = 2054;
constexpr int16_t kOpCompareTextWithString = 2055;
constexpr int16_t kOpRepeatText = 2056;
constexpr int16_t kOpDateDifference = 2057;
constexpr int16_t kOpDateMinusDays = 2058;
constexpr int16_t kOpDatePlusDays = 2059;
constexpr int16_t kOpApplyOperator = 2060;
constexpr int16_t kOpRaiseError = 2061;
constexpr int16_t kOpUserInGroup = 2062;
constexpr int16_t kOpFieldByte = 2064;
constexpr int16_t kOpStoreFieldByte = 2065;

// The longest text a repetition makes, and the most characters an inline string result holds
// whatever capacity it claims.
constexpr int32_t kRepeatedTextMax = 32766;
constexpr int32_t kInlineStringMax = 255;

// 2049: slot 1 a field-reference token, slot 2 a value cell: the field of its table's current
// record read into the cell, which keeps its kind (an inline string stays one). A failed read
// becomes the process's runtime error.
void ReadFieldOp(CommandCall* call);
// 2050: the same slots: the cell stored into that field of the current record.
void StoreFieldOp(CommandCall* call);
// 2051: two text cells whose handles the database cache keeps, compared as cached texts.
void CompareCachedTextsOp(CommandCall* call);
// 2052: two date cells, by year, then month, then day.
void CompareDatesOp(CommandCall* call);
// 2053: two inline string cells, compared as names.
void CompareNamesOp(CommandCall* call);
// 2054 and 2055: an inline string cell against a text cell, and the mirror. An empty text
// (no handle) is smaller than a non-empty string and equal to an empty one.
void CompareStringWithTextOp(CommandCall* call);
void CompareTextWithStringOp(CommandCall* call);
// 2056: a text or inline string and a number, in either order. An inline string result takes
// the repetitions that fit its capacity (held to 255); any other result becomes a text of at
// most 32,766 bytes (the count is cut to whole copies), empty when memory runs short.
void RepeatTextOp(CommandCall* call);
// 2057: the days from the second date to the first: an 8-byte result keeps the whole value, a
// long is rounded, any other result becomes a real.
void DateDifferenceOp(CommandCall* call);
// 2058 and 2059: a date cell and a number of days; the date moved by them goes into the
// result's payload, whose type stays as preset.
void DateMinusDaysOp(CommandCall* call);
void DatePlusDaysOp(CommandCall* call);
// 2060: the left and right cells and the operator code in the low 8 bits of the third slot.
void ApplyOperatorOp(CommandCall* call);
// 2061: error numbers of 0 and below show the system error alert; positive ones raise that
// runtime error unless the process has an error method (the dispatcher runs it). The
// process's last error is the same afterwards.
void RaiseErrorOp(CommandCall* call);
// 2062: whether the current user belongs to the group, as the result's boolean byte.
void UserInGroupOp(CommandCall* call);
// 2064: the byte at a 0-based position of a text, picture or BLOB field's handle in the current
// record, into the destination cell (slot 2). No resolvable field stores 0; a position outside
// the handle (negative included), no handle or a field of another type leaves the destination.
void FieldByteOp(CommandCall* call);
// 2065: the low 8 bits of the value (slot 2) into that byte, when the position lies inside the
// handle; the field is then written back, which marks the record changed, stored or not.
void StoreFieldByteOp(CommandCall* call);
