// The table states of a process: made when the process starts and when tables are added to the
// open database, each with its per-field information block and the copy of its table entry's
// three values (the states themselves are the access layer's, access/AccessProcessState.h).
#pragma once

#include <cstdint>

#include "access/AccessProcessState.h"

// Makes the state of every table after `after` up to tableCount (at most 255) whose entry is
// empty, from the open database's table list. False when a state could not be made; the states
// made so far stay.
bool AllocProcessTableStates(ProcessTableStateArray* states, int32_t after, int32_t tableCount);
// The same for the running process, up to the open database's table count; false without a
// running process or its state array (defined with the process records, which hold the states).
bool AllocProcessTableStates(int32_t after);
// The number of tables of the open data file's table list; 0 when none is open.
int32_t OpenDataFileTableCount();
