// Copying and sorting array variables:
//
//   226 source array variable, destination variable   the destination becomes an independent
//                                                     copy of the source (new blocks, texts,
//                                                     pictures and rows of its own)
//   229 array [; array or order] ...                  sorts the first array and moves the
//                                                     elements of the other arrays with it;
//                                                     ">" ascending (the default), "<"
//                                                     descending, the last order given wins
//
// A parameter that must be an array and holds something else raises runtime error 52, and 229
// then sorts nothing. While compiled methods run, 226 into a destination of another array type
// or fixed-width size raises 61. When the copy, the sort request or the sort runs out of memory
// the system error alert 68 is shown and nothing is copied or sorted.
#pragma once

#include "commands/CommandCall.h"

// Message of the system error alert when arrays cannot be copied or sorted.
constexpr int16_t kAlertNoMemoryForArrayCopy = 68;

// Copies an array into another (226).
void CopyArrayCommand(CommandCall* call);
// Sorts an array, carrying the other arrays named after it (229).
void SortArrayCommand(CommandCall* call);
