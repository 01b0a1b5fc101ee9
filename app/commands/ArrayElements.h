// The commands on the elements of an array variable:
//
//   274 array variable                       the element count n (a long into a long result,
//                                            else a real)
//   227 array variable, position [, count]   inserts count elements (1 by default) before the
//                                            element at position (past the end: appended)
//   228 array variable, position [, count]   deletes count elements from position on (cut at
//                                            the end)
//   911 array variable, value                appends the value as element n + 1
//
// Position and count are read as longs; a negative count counts as 0 and changes nothing. A
// variable that holds no array raises runtime error 52; a deletion past the count, or below 1
// (except in a boolean array, which loses its element 0), raises 53; a value the array does not
// take raises 54 (the variable is still written back). Block sizes are computed in 64 bits: a
// block past the memory manager's limit, or one that cannot be had, shows the system error
// alert 62 and leaves the array as it was.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"
#include "language/VariableRefs.h"
#include "toolbox/core/ValueCell.h"

// Inserts (insert set) or deletes count elements of the array cell at position and writes the
// cell to the variable. Answers 53 for a deletion outside the array, else 0.
int16_t InsertOrDeleteElements(bool insert, VariableRef& variable, ValueCell& cell,
                               int32_t position, int32_t count);

// The number of elements of an array (274).
void ElementCountCommand(CommandCall* call);
// Inserts or deletes elements of an array (227, 228).
void InsertOrDeleteElementsCommand(CommandCall* call);
// Appends a value to an array (911).
void AppendElementCommand(CommandCall* call);
