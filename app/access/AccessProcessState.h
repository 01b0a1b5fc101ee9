// The database access layer's per-process state that the shell makes, switches and frees: the
// security token a process acts under (access/VSecurityToken.h), the array of its per-table
// states, and the access layer's error word. Selections and records replace the table states
// in place.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "access/VSecurityToken.h"

// The state of one table for one process (its selection, current record, …).
constexpr int32_t kProcessTableStateSize = 156;
struct ProcessTableState {
    uint8_t bytes[kProcessTableStateSize];
};
static_assert(sizeof(ProcessTableState) == kProcessTableStateSize, "ProcessTableState");

// Fields of a table state that the layers above read, at their offsets in the state (fields in
// order, packed to 2 bytes): the current record number (signed 32-bit: -1 none, -3 a new record,
// a number of 0 or more a record) and the read-only byte (the process uses the table read-only).
constexpr int32_t kTableStateCurrentRecord = 28;
constexpr int32_t kTableStateReadOnly = 54;

// A process's table states: one 4-byte reference per table, table n at index n - 1.
constexpr int32_t kProcessTableStateCount = 255;
using ProcessTableStateArray = KzRef32<ProcessTableState*>;

// The running process's table-state array (null: none); the scheduler switches it.
extern ProcessTableStateArray* gCurrentTableStates;
// The access layer's last error (0 = none); saved per process.
extern int16_t gAccessError;

// A new zeroed array of kProcessTableStateCount references (1020 bytes), or null.
ProcessTableStateArray* NewProcessTableStateArray();
// Makes a zeroed state for every table after `after` up to tableCount whose entry is empty.
// Answers false when a state could not be made; the entries made so far stay.
bool AllocProcessTableStates(ProcessTableStateArray* states, int32_t after, int32_t tableCount);
// Frees every state of the array and the array itself; null does nothing.
void DisposeProcessTableStates(ProcessTableStateArray* states);

// The running process's state of table n (1 to 255), or null.
ProcessTableState* GetCurrentTableState(int16_t table);
// The current record number of the running process's state of the table; -1 without a state.
int32_t GetCurrentRecordNumber(int16_t table);
// Whether the running process uses the table read-only; false without a state.
bool IsTableReadOnly(int16_t table);

void ResetAccessProcessState();
