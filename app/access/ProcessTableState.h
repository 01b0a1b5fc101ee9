// The state of each table that the running process keeps in the database access layer: its
// layout, the running process's array of them, which the scheduler switches, and the layer's
// error word, which it saves with them. Every file of the layer that works on a table of the
// running process reads its state here; making and freeing states, which gathers what the
// selections, the record sets and the field information own, is above them
// (access/AccessProcessState.h).
#pragma once

#include <kzmac/QuickDraw.h> // KzRef32

#include <cstdint>

#include "storage/Tables.h"

// The state of one table for one process: an in-memory record in host order, packed to 2
// bytes, handles as 32-bit references. Fields in order, with their values when made:
#pragma pack(push, 2)
struct ProcessTableState {
    // The current selection: an empty cache block of kind 3 when made; its form (paged, bitmap),
    // the folder of its spill file and the leading run of a bitmap selection (-1).
    uint32_t fSelection;
    uint8_t fPaged;
    uint8_t fBitmap;
    int16_t fSpillVolume;
    int32_t fSpillDirectory;
    int32_t fLeadingRun;
    // The three values of the table's entry in the table list (9000, 1, 10); the first is the
    // index sort threshold: a sort by one indexed field walks the index when the selection
    // holds more than threshold / 100000 of the table's records.
    int32_t fTableValues[3];
    // The current record (28: the record number, 32 the buffer, 36 the selection size, 40 the
    // position, 44 the stored address, 48 the image size, 52 loaded, 53 locked, 54 read-only,
    // 55 changed, 56 the load counter, 60 the new-record flag).
    TableRecordState fRecord;
    // The table lock the process holds, read when its record closes: the lock flag, a second
    // lock byte (while set, the close leaves the table's lock counter alone) and the lock
    // number, the table's lock counter (storage/Tables.h) before this lock raised it.
    uint8_t fTableLockFlag;
    uint8_t fTableLockSecond;
    int16_t fTableLockSpare;
    int32_t fTableLockNumber;
    // Read when the application quits.
    int16_t fQuitShort;
    uint8_t fSelectionBusy;
    // 1: a sort of the table loads each record as it compares two, never reading the keys in
    // one pass (0 when made).
    uint8_t fRecordByRecordSort;
    int32_t fSelectionStamp;
    // Travels with the current record.
    int32_t fRecordWord;
    uint8_t fSequenceConsumed;
    uint8_t fSequenceDrawn;
    uint8_t fCreatedThroughContext;
    uint8_t fUnused87;
    int32_t fSequenceNumber;
    // The transaction's trees of changed existing records and of new records.
    uint32_t fTransactionTrees[2];
    uint8_t fSavingByte;
    // 1 when made.
    uint8_t fReadAheadAllowed;
    int32_t fTransactionNetCount;
    int32_t fTemporaryRecords;
    // The table-state stack: a handle of 24-byte entries and its count.
    uint32_t fStateStack;
    int16_t fStateStackCount;
    // The records the user highlighted (a VUserSet), and the per-field information block.
    uint32_t fUserSet;
    uint32_t fFieldInfo;
    TableSortCriteria fSort;
};
#pragma pack(pop)
constexpr int32_t kProcessTableStateSize = 132;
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

// The running process's state of table n (1 to 255), or null.
ProcessTableState* GetCurrentTableState(int16_t table);

// The current record number of the running process's state of the table; -1 without a state.
int32_t GetCurrentRecordNumber(int16_t table);
// Whether the running process uses the table read-only; false without a state.
bool IsTableReadOnly(int16_t table);
