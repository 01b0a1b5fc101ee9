// The commands on whole arrays of the language: the first element equal to a value (230), the
// number of such elements (907), and several arrays sorted together (718).
//
// 230 and 907 take an array variable, the value and an optional start (1 when left out; 0
// examines element 0 too, a negative start finds nothing). A parameter that is not an array
// raises 52, a value of a type the array does not hold 54; the result is then -1 (230) or 0
// (907), written as a long into a long result cell, else as a real.
//
// 718 has two forms, told apart by its first parameter. Arrays each followed, when it is a key,
// by ">" (ascending) or "<" (descending); or a pointer array and an order array of numbers, the
// arrays the pointers designate sorted by those whose order value is 1 (ascending) or -1
// (descending). Every array must have as many elements as the first: 74. Nothing is sorted on
// any error: 52 without parameters, 73 an order array that is not numeric, 75 a pointer to an
// undefined variable, 76 a parameter or pointer that names no array (a nil pointer too), 78 an
// order value or marker other than those above, or no key at all. A sort that runs out of memory
// shows the error alert 68; the arrays are then as the sort left them.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kCommandFindElement = 230;
constexpr int16_t kCommandCountEqualElements = 907;
constexpr int16_t kCommandSortArraysTogether = 718;

// The runtime errors and the alert of the sort.
constexpr int16_t kErrorOrderArrayNotNumeric = 73;
constexpr int16_t kErrorArraySizesDiffer = 74;
constexpr int16_t kErrorPointerToUndefined = 75;
constexpr int16_t kErrorNotAnArrayToSort = 76;
constexpr int16_t kErrorBadSortOrder = 78;
constexpr int16_t kAlertNoMemoryToSort = 68;

// Finds a value in an array, or counts its elements equal to it (230, 907).
void FindOrCountInArray(CommandCall* call);
// Sorts arrays together, by their parameters or through a pointer array (718).
void SortArraysTogether(CommandCall* call);
