// Record loading: unpacking a record image into a RecordBuffer (storage/records/RecordBuffer.h),
// loading a record from the record image cache or the data file, making it the current record of
// the running process's table state and unloading it; the transaction trees of changed records; and
// the data-file write turn.
//
// A table state goes from unloaded (current record -1) to loaded (a record number, or -3 for a
// new record) by LoadCurrentRecordEx and back by UnloadCurrentRecord; the locked flag follows
// the read-only mode and the record lock: a load asked to lock takes the record's lock for the
// running process, and a record another process holds loads locked (RecordLocks.h); the unload
// gives the lock back unless it is asked to keep it (-t). A failed load leaves a valid empty
// buffer as the current record with the locked flag set (when the access layer can make one),
// so that nothing is ever saved over a record that could not be read.
//
// Transaction trees (per process and table, in the table state): the tree of changed existing
// records and the tree of new records (indexed by number - 18,000,000), each three levels of
// 256-entry nodes (1024 bytes, cache kind 13) by number / 65,536, (number / 256) mod 256 and
// number mod 256. A leaf holds 0 (none), -1 (reserved, no image), a cached block (an even
// value) or an odd value p + 1, p being where the block was put aside in the process's
// transaction file (storage/transactions/Transactions.h), brought back into a block when read.
//
// Inside a transaction a record loads as the transaction sees it: the image the transaction
// saved for it (temporary numbers from its tree of new records), or, when the transaction
// deleted it or holds no image for a temporary number, as a free number (an empty buffer,
// locked, the new-record flag set).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/file/DataFileContext.h"

constexpr int16_t kCacheKindTransactionNode = 13;
// The record-load error: also -39 (no address) and -9991 (no right to read the table).
constexpr OSErr kErrNoAccessRight = -9991;
// Ticks a failed read waits before its one retry.
constexpr uint32_t kRecordRetryTicks = 10;

// The running process's record-load error (16-bit); saved per process.
extern int16_t gRecordLoadError;

// Builds a buffer from a host-order image (its first byte at image, length bytes) after checking
// it against the descriptor (RecordImages.h, rules I1 to I4): the fixed data copied, the
// sub-records chained in reading order (the sub-selection holding them all), texts in cache
// blocks (kind 8), pictures and BLOBs in Memory Manager handles. A broken image is -10502 before
// anything is allocated: shown with the index alert (context 22), the record registered as
// damaged and the engine error flag set; no memory is -108, shown with the database alert, and
// what was built is freed. Null on failure. db: the data file the image is of.
Handle UnpackRecordImage(const DataFileContext& db, Handle descriptor, const uint8_t* image,
                         int32_t length, int32_t n, int16_t t);

// Loads record n of table t into a new buffer (*buffer), from the cache or the file; see the
// header's note. The table state's locked, new-record, stored address and image size follow.
void LoadRecord(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n, int16_t t,
                bool lock);
// Reads the record at address (stored size: image length + 14, 0 when not known) and unpacks it.
void LoadRecordFromFile(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n,
                        int16_t t, bool lock, DataAddress address, int32_t size);

// The options of a current-record load.
struct RecordLoadOptions {
    // The tables record loads reach (t is added to it); 32 bytes, or null.
    uint8_t* fTables = nullptr;
    bool fReport = false;
    bool fSkip = false;
};
// Makes n the current record of table t for the running process: -3 a new empty record, -1
// none, -2 keeps the current record (nothing unloaded, the load counter unchanged).
void LoadCurrentRecordEx(DataFileContext& db, int32_t n, int16_t t, bool lock,
                         RecordLoadOptions& options);
// The same with the report flag set, the skip flag given and the running process's table set.
void LoadCurrentRecord(DataFileContext& db, int32_t n, int16_t t, bool lock, bool skip);
// Unloads the current record of table t (-t keeps the record lock).
void UnloadCurrentRecord(DataFileContext& db, int16_t t);

// The transaction leaf of record n of table t (|n| for a negative n, the second tree from
// 18,000,000 on): 0 when a node is missing.
int32_t GetTransactionRecord(int32_t n, int16_t t);
// Stores a block (or -1) as the leaf of record n, disposing the block it replaces (whose first
// word, the position in the transaction file, the new block takes); false when a node could not
// be made.
[[nodiscard]] bool SetTransactionRecordEntry(int32_t n, int16_t t, int32_t value);
// The first index m >= from (record number m, or temporary number 18,000,000 + m in the tree of
// new records) whose leaf in table t's tree is not 0; -1 when there is none.
int32_t NextTransactionLeaf(int16_t t, bool newRecords, int32_t from);
// Frees both trees of a table state (the blocks of their leaves too).
void DisposeTransactionTrees(uint32_t trees[2]);

// The data-file write turn: one process at a time saves, deletes or numbers records; nested
// for the holder; a committing process takes no turn.
void EnterDataFileTurn(DataFileContext& db);
void LeaveDataFileTurn(DataFileContext& db);
