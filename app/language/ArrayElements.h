// Single elements of the language's arrays (layouts in language/LanguageArrays.h), read and
// written as value cells, the resizing of array values and the search of a value in an array.
// A BLOB (kind 30) is indexed as its bytes (0 to size - 1), each read as a long.
//
// Errors are raised on the line being run and leave the array unchanged: 53 for an index
// outside 0 to the count or outside what the elements handle holds (and for an array that is
// not sound), 54 for a value the array does not take, 52 (strict option only) for a scalar
// written over a row of a two-dimensional array.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// Element `index` (and in a two-dimensional array, `second` of its row, -1 for the whole row)
// into out, in the kind the array's elements read as. With duplicate the out cell owns copies
// of what the element holds; without, it shares them. An index outside the array makes out
// undefined and raises 53; an array of a kind that has no elements makes out undefined.
void GetArrayElement(const ValueCell& array, int32_t index, int32_t second, bool duplicate,
                     ValueCell* out);
// GetArrayElement with the indexes of the process's variable reference state, duplicating.
void GetArrayElementValue(const ValueCell& array, ValueCell* out);
// Writes the value into the element named by the process's variable reference state (element
// index, second index). The value stays its caller's: the element holds copies. False when an
// error was raised or memory ran short (the element as it was).
bool SetArrayElement(ValueCell& array, const ValueCell& value);
bool SetArrayElementAt(ValueCell& array, int32_t index, int32_t second, const ValueCell& value);

// Frees what elements from to to own (the rows of an array of arrays, the texts, pictures and
// BLOBs) and clears their handles; elements of other kinds own nothing.
void DisposeOwnedElements(ValueCell& cell, int32_t from, int32_t to);

// Makes the cell an array for values of valueType with size + 1 elements (count = size): a new
// cleared array when recreate is set or the kind (or width) differs, the old value released
// once the new one is made; otherwise the same array shrunk (what the dropped elements own
// released) or grown (the new elements cleared). A fixed-width array of width w has elements
// of (w + 2) rounded down to even bytes. False, with the cell as it was, for a value type that
// has no array, a negative size or one whose bytes pass the memory manager's limit, or when
// memory runs short: then, unless quiet, the system error alert 62 with the error.
bool ResizeArrayValue(ValueCell& cell, ValueKind valueType, int32_t size, bool quiet, int32_t width,
                      bool recreate);

// Searches the array, from start to the count, for the value converted into the element kind:
// the first match's index, or with count the number of matches and the last one's index; -1
// (and a count of 0) for none, for a value that does not convert and for arrays of other kinds.
int32_t FindInArray(const ValueCell& array, const ValueCell& value, int32_t start, int32_t* count);
