// Process records as processes begin and end: CreateProcess, which makes a record and its
// scheduler slot in one step, the kind and stack size of a process, and the retirement and
// release of a record. The records and the table that holds them are ProcessTable's; the
// scheduler switches the current process record on every turn.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/processes/ProcessTable.h"

// The stack-size resource: one per process kind, the first 32-bit word the size in bytes.
constexpr ResType kStackSizeResType = 0x4B53544B; // 'KSTK'
constexpr int32_t kDefaultStackSize = 0x80000;

// The process body: a function without arguments that never returns (it ends with
// EndCurrentProcess).
using ProcessEntry = void (*)();
// As CreateProcess's entry: bind the new record to the fiber that runs now.
extern const ProcessEntry kProcessEntryRunningFiber;

// Makes a process record and its fiber: answers the process number, 0 on failure (the
// last-error word then holds the reason). timeSlice in ticks (negative: same magnitude, do not
// wait for the start); stackSize in bytes (negative: same magnitude, clears the non-negative
// stack flag); keepResFile 1 keeps the current resource file for the new fiber. The new process
// acts for the creator's user (its token), a cache process or index builder without one for
// the first process's. Every failure leaves the creator as it was.
int16_t CreateProcess(ProcessEntry entry, int32_t timeSlice, int32_t stackSize,
                      ConstStr255Param name, int16_t keepResFile, int32_t kind);
// Stores the kind of process n when its entry is not free; numbers below 1 do nothing. A cache
// process or index builder without a token gets the first process's.
void SetProcessKind(int16_t processNumber, int32_t kind);
// The stack size of resource 'KSTK' id (kDefaultStackSize when missing or shorter than 4 bytes).
int32_t GetProcessStackSize(int16_t id);
// Replaces entry n: a live record by a free basic copy of it (the record is deleted), an empty
// entry by a new free record.
void RetireProcessRecord(int16_t processNumber);
// Deletes a record; null does nothing.
void DeleteProcessRecord(TaskUserBasic* record);
// Frees what CreateProcess gave a record (the method-context block, the file handle, the spare
// handles, the variable table, the security token, the access handle, the table states) and
// clears the fields. When the running fiber's current method context is the record's block, the
// current context and its block handle become null.
void ReleaseProcessRecordBlocks(taskuser* record);
// Deletes every record, empties and frees the table, then frees the scheduler tables.
void FreeAllProcessRecords();

void ResetProcessRecords();
