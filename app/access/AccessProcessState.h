// The database access layer's per-process state that the shell makes, switches and frees: the
// security token a process acts under (access/VSecurityToken.h) and the array of its per-table
// states (their layout, the running process's array and the layer's error word in
// access/ProcessTableState.h), with what each state holds.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "access/ProcessTableState.h"
#include "access/VSecurityToken.h"

struct DataFileContext;

// A new zeroed array of kProcessTableStateCount references (1020 bytes), or null.
ProcessTableStateArray* NewProcessTableStateArray();
// A new state of table t of the database (db may be null: no table is known), with its
// per-field information block and the table entry's three values; null when memory runs short,
// with nothing left allocated.
ProcessTableState* NewProcessTableState(const DataFileContext* db, int16_t t);
// Frees a state and what it holds: the current record's buffer, the selection, the transaction
// trees, the per-field information block, the sort criteria and the state stack.
void DisposeProcessTableState(ProcessTableState* state);
// Frees every state of the array and the array itself; null does nothing. The states belong to
// process (-1: the running process): the spill file of each paged selection is deleted with it.
void DisposeProcessTableStates(ProcessTableStateArray* states, int16_t process = -1);

// What a process holds of the locks of the open database, released when its record closes:
// per table of the database, the table lock of its state (states may be null: the process
// has none) gives back its count when its flag is set, its second byte is 0 and it was the
// last one taken (the table's lock counter is its lock number + 1; the lock tables are then
// marked changed), and every record lock that `process` holds goes.
void ReleaseProcessLocks(DataFileContext& db, ProcessTableStateArray* states, int16_t process);

// Installs the access layer's services into the storage engine (and removes them).
void InstallAccessStorageServices();
void RemoveAccessStorageServices();

void ResetAccessProcessState();
// Whether the reset left it so, the default process services' own values included.
bool AccessProcessStateAtStart();
