// Transactions: a process groups record changes between StartTransaction and
// ValidateTransaction. Meanwhile its saves and deletions are held back from the data file: the
// images go to the process's two trees per table (storage/Records.h: changed existing
// records, and new records under temporary numbers from 18,000,000), the index keys to its
// private trees (storage/internal/btree/IndexTree.h), and nothing is placed in the data file.
// Validation replays the trees as ordinary deletions and saves in direct key mode, record by
// record, then frees the private trees (they are never merged); cancellation only frees them, so
// that every shared index, bitmap page and address table stays as it was.
//
// One process at a time validates: the transaction owner (DataFileContext::fTransactions) is
// held from a StartTransaction that takes it, or from the start of a validation, to the end of
// the validation or cancellation; a process that starts while another holds it yields. While any
// validation runs, the cache flush writes the data file's consistency state as 7 / 8 instead of
// 6 / 0.
//
// Per process (saved by the scheduler with the engine's other per-process globals): the
// in-transaction flag (gInTransaction, storage/StorageServices.h), the cancelled and
// validating-or-cancelling flags, the OK result, the transaction cache file's state, the
// transaction's byte total and the record counts that its new records added to the table
// directory (taken back by a cancel, and for the new records a validation could not save).
//
// Transaction cache file: one per process, named from the application's process number (high
// word XOR low word of its serial number) in decimal, ".TempCache." and the process number in
// decimal; type 'TRNS', the application's creator; in the run's private temporary folder
// (FindTempVolume, storage/Selections.h). An image stored in it is a 32-bit length
// (host order) followed by the image. The file is made exclusively (never over an existing file or
// through a link); a file of the name that is already there refuses the creation (-48) and is
// left alone.
#pragma once

#include <kzmac/MacTypes.h>

#include "storage/Transactions.h"
#include <cstdint>

struct DataFileContext;

constexpr OSErr kErrTransactionCancelled = 9445;
constexpr OSErr kErrTransactionIncomplete = 9444;
constexpr OSType kTransactionFileType = 0x54524E53; // 'TRNS'
// The table-state stack: entries of 24 bytes per table.
constexpr int32_t kTableStateStackEntrySize = 24;
// Offsets in an entry: the record buffer (a 32-bit reference, 0: none), the current record
// number, the save counter, the image size (each 32-bit), the read-only and changed bytes.
constexpr int32_t kStackEntryBuffer = 0;
constexpr int32_t kStackEntryRecord = 4;
constexpr int32_t kStackEntrySaveCounter = 8;
constexpr int32_t kStackEntryImageSize = 12;
constexpr int32_t kStackEntryReadOnly = 16;
constexpr int32_t kStackEntryChanged = 17;

// The running process's transaction state (see the header's note).
struct TransactionProcessState {
    // Set from outside (an error in the transaction's method): validation then cancels.
    uint8_t fCancelled;
    // Set while the process validates or cancels: deletions skip the deletion control and the
    // saves their room tests, the unique test sees committed data.
    uint8_t fValidating;
    // The OK result of the last validation (1: every change applied).
    int16_t fOK;
    // -1 the transaction cache file was not made, 0 it was.
    int16_t fCacheFileState;
    int16_t fCacheVolume;
    int32_t fCacheFolder;
    // Image sizes + 1024 per saved record.
    int64_t fByteTotal;
    // A Memory Manager handle of 256 signed 32-bit counts by table: the records the transaction's
    // new records added to the table directory's record counts; null outside a transaction.
    Handle fCountedNewRecords;
};
extern TransactionProcessState gTransactionState;

// Counts one record that a new record saved in the running transaction added to table t's
// record count in the table directory.
void NoteTransactionNewRecordCounted(int16_t t);
// Counts one record added in the running transaction in table t's net record count.
void NoteTransactionRecordAdded(int16_t t);
// Adds to the running process's transaction byte total.
void AddTransactionByteTotal(int64_t bytes);
// The bytes the running transactions have saved and not yet placed (image + 1024 per record),
// which a save keeps free; a save adds to them (and to the running transaction's own total),
// a cancel takes that total back.
int64_t PendingTransactionBytes();
void AddPendingTransactionBytes(int64_t bytes);
void ResetPendingTransactionBytes();

// Back to the start state: no transaction, no owner, no validation counted, no file open.
void ResetTransactionState();

// Makes the running process's transaction cache file the open one, creating it on first use;
// answers the create or open error. gLastError is left as it was.
[[nodiscard]] OSErr OpenTransactionCacheFile();
// Pushes (pops) one entry of every table's table-state stack (see TableStateStackEntry sizes
// above); keepBuffers also moves the current record buffer into the entry (and back).
void PushTableStates(DataFileContext& db, bool keepBuffers);
void PopTableStates(DataFileContext& db, bool keepBuffers);
// Sets the change bit of every field whose values differ, in both buffers (subtable fields
// recursively, sub-records compared in order); without an old buffer every field is marked
// changed. Text, picture and BLOB fields are always marked changed.
void CompareRecordBuffers(Handle descriptor, Handle newBuffer, Handle oldBuffer);
// Frees the private index trees with the per-index records, and every table's transaction record
// set.
void FreeTransactionStructures(DataFileContext& db);

// The name of process n's transaction cache file, a length-byte string into a 64-byte buffer.
void MakeTransactionCacheFileName(int16_t process, uint8_t name[64]);
// The running process's transaction cache file: its volume and folder (false while it was not
// made).
bool TransactionCacheFileLocation(int16_t* volume, int32_t* folder);
// Writes one image (length bytes) at the end of the open transaction cache file as its 32-bit
// length and bytes; *position receives where it starts. Answers the write error (-38 when the
// running process's file is not the open one).
[[nodiscard]] OSErr AppendTransactionCacheImage(const void* image, int32_t length,
                                                int32_t* position);
// Reads the image stored at position of the open transaction cache file into a new cache block
// (kind 15) whose first word holds the position; null when it cannot be read.
Handle ReadTransactionCacheImage(int32_t position);
