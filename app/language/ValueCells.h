// The operations on value cells (toolbox/core/ValueCell.h): release, shallow and deep copies,
// copies into a cell of the same kind, conversion into the kind of another cell, and the text a
// cell holds.
//
// Ownership: a cell owns the handles of its payload (texts, pictures, BLOBs, pointer records,
// compound blocks, array elements and what each element owns). DisposeValue frees them.
// CopyValueCell shares them, so only one of the two cells may be released later. DuplicateValue
// gives the target handles of its own; when memory fails it frees what it had made and leaves
// the target undefined. Cells that plug-ins filled are not trusted: an array is walked only
// within its elements handle, and a short cell that claims an inline string kind is never
// written beyond its 12 bytes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ValueCell.h"

// Element sizes of the arrays this file walks or checks.
constexpr int32_t kArrayTextElementSize = 6;   // 16-bit length, then a handle
constexpr int32_t kArrayHandleElementSize = 4; // pictures and BLOBs
constexpr int32_t kPointerRecordSize = 42;

void DisposeValue(ValueCell& cell);
void DisposeValue(ShortValueCell& cell);

void CopyValueCell(const ValueCell& source, ValueCell& target);
void CopyValueCell(const ShortValueCell& source, ShortValueCell& target);
void CopyValueCell(const ShortValueCell& source, ValueCell& target);

// Releases the target first; source and target may not be the same cell (nothing happens then).
void DuplicateValue(const ValueCell& source, ValueCell& target);
void DuplicateValue(const ShortValueCell& source, ShortValueCell& target);
void DuplicateValue(const ShortValueCell& source, ValueCell& target);

// Copies into a target of the same kind, reusing the target's handles; false when the kinds
// differ, the kind cannot be copied so, or a handle could not be copied.
bool CopyIntoSameKindCell(const ValueCell& source, ValueCell& target);

// The target slot receives the source's bytes (see the implementation); false on a memory error.
bool CopyHandleInto(Handle source, KzRef32<Handle>* target);

// Writes the source's value into the target in the target's kind; false, with the target as it
// was, for a source the target's kind does not take.
bool ConvertValueToKind(const ValueCell& source, ValueCell& target, bool allowBoolean);

// Whether two cells hold different values: different kinds, or for equal kinds different texts
// (string fields and inline strings, compared as texts), reals, dates, booleans, longs, times
// or 8-byte integers; two cells of any other kind always differ.
bool ValuesDiffer(const ValueCell& a, const ValueCell& b);

// An inline string cell receives the string cut to its capacity; any other cell becomes a text
// of a new handle (none, with length 0, when memory fails). The previous content is not released.
void ValueParamToText(const uint8_t* string, ValueCell& cell);
// The text of kinds 2, 24 and 0 as a length-byte string of at most 80 (255) characters, cut
// without splitting a two-byte character; the empty string for other kinds.
void ValueToString80(const ValueCell& cell, uint8_t* out);
bool ValueToString255(const ValueCell& cell, uint8_t* out);

// The long of a cell: a real rounded in the current rounding mode, a long as it is, an 8-byte
// integer's low 32 bits; 0 for every other kind, a time and a 16-bit integer included.
int32_t ValueToLong(const ValueCell& value);

// In compiled mode, an undefined cell announcing an array kind becomes that empty array.
bool InitTypedArrayFromUndefined(ValueCell& cell);

// Copies the zero-terminated source behind a length byte and a 0 after its characters, into an
// output of outSize bytes (the characters are cut to fit, at most 255); answers the position
// after the source's terminator.
const char* CStringToPString(const char* source, uint8_t* out, size_t outSize);
// The characters of a length-byte string and a 0 after them (out holds 256 bytes).
void PStringToCString(const uint8_t* source, char* out);
