// Saving records: a process's current record of a table (its RecordBuffer,
// storage/records/RecordBuffer.h) becomes a record image in the record image cache, marked modified
// so that the next flush writes it, with room found in the data file and its address recorded; the
// table's indexes are kept in step with the changed values on the way.
//
// Record image written (host order, the layout of storage/records/RecordImages.h): the header (1,
// the fixed-data length D, the field count, the variable-data and sub-record flags), one 4-byte
// entry per field (type, flag, offset into the fixed data), the fixed data, then for each
// subtable field the images of its sub-records and a 0 word, then for each text, picture and
// BLOB field its 32-bit length and bytes. Offsets are laid out by type in field order: alpha
// (length + 2) & ~1, real 10, date 6, boolean and integer 2, long integer and time 4, 64-bit
// integer and subtable 8, text, picture and BLOB 0 (their entries' flag is 1: a length
// follows). The image is exactly RecordImageSize bytes.
//
// Index keys: for each indexed field of an indexable type whose change bit is set, the key of
// the value as loaded (the buffer's loaded-values copy) is removed, unless the buffer is a new
// record, and the key of the present value added; sub-records do the same under the parent's
// record number, and the sub-records of a field's deleted chain lose their keys. Inside a
// transaction the index calls work on the process's private trees (storage/btree/IndexTree.h): the
// old key goes to the removed-keys tree and the new one to the added-keys tree, and a subtable
// field with any change replaces the keys of all its sub-records, so that a record whose key a
// transaction removed is found again through its added keys. After the keys, every buffer of
// the record (main record and sub-records) gets a new loaded-values copy of its present values
// and loses its change bits.
//
// Failure: every failing step sets the save-error flag and the steps after it do not run; the
// engine error holds the code (-9991 no right, -9997 table full, -9998 a duplicated value in a
// unique field, -9999 no room, -108 no memory). A duplicated value is found before any key
// changes, so the indexes stay as they were.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/btree/IndexDescriptor.h"
#include "storage/file/DataFileLayout.h"

struct DataFileContext;

// The save-error flag of the running process: set by any failing step of a save (numbering
// the new record among them), so that the steps after it do not run. Saved per process.
extern uint8_t gSaveError;
// Set when a save of an existing record found no room to rewrite it in place. Saved per process.
extern uint8_t gSaveNoRoom;

// Items of the database alert's list that saving shows.
constexpr int16_t kAlertItemSaveFailed = 23;
constexpr int16_t kAlertItemNoModifyRight = 67;
// A duplicated value in a unique field; no room in the data file.
constexpr OSErr kErrDuplicateValue = -9998;
constexpr OSErr kErrNoRoomToSave = -9999;
constexpr int32_t kRoomPerIndexedField = 4000;
constexpr int32_t kRoomPerTransactionRecord = 1024;

// The bytes of the image a buffer packs into: 8 + 4 x field count, plus per field by the type
// held in its slot: alpha its length + 2 rounded down to even (from its handle when held out of
// line); real 10; text, picture and BLOB the handle's size + 4; date 6; boolean and integer 2;
// long integer and time 4; 64-bit integer 8; subtable 10 plus the image sizes of the field's
// sub-records. 0 for no buffer. The descriptor is not read yet.
int32_t RecordImageSize(Handle descriptor, Handle buffer);

// Saves the current record of table t when one is loaded (new: SaveNewRecord, else
// SaveExistingRecord), then clears its changed flag; with followRelations and no error, saves
// the current records of the tables its automatic many-to-one relations lead to, each table at
// most once. The second argument is ignored.
void SaveCurrentRecord(DataFileContext& db, int16_t t, int32_t ignored, bool followRelations);
// Saves the current record of table t when its number is -3: wanted -1 takes any free number,
// another value that deleted number when it is free. On failure the number is -3 again.
void SaveNewRecord(DataFileContext& db, int16_t t, int32_t wanted);
// Saves the current record of table t under its present number (in place when its block count
// stays, else at new space, the old space freed).
void SaveExistingRecord(DataFileContext& db, int16_t t);
// The step of SaveCurrentRecord for a related table: visited is a set of 256 table bits (32
// bytes) that t joins.
void SaveRelatedRecord(DataFileContext& db, int16_t t, uint8_t* visited);

// Builds the image of the buffer (record n of table t, descriptor d) and, outside a
// transaction, enters it into the record image cache with the data address (and the modified
// mark when asked); inside one it becomes the transaction's block of n. imageSize sizes the
// block first. The image's length, or 0 on failure (save-error flag set).
[[nodiscard]] int32_t WriteRecordToCache(DataFileContext& db, Handle d, Handle buffer, int32_t n,
                                         int16_t t, DataAddress address, bool modified,
                                         int32_t imageSize);
// Checks the buffer's changed unique fields (its sub-records' too) against their indexes: false
// (the record alert shown with -9998 and the save-error flag set) when another record holds the
// value. Alpha values compare exactly (no wildcard); reals within the comparison tolerance.
bool CheckUniqueValues(DataFileContext& db, Handle d, Handle buffer, int16_t t, int32_t n);

// Where WriteRecordImage appends: a cache block and the write position in it. The block grows
// when the image needs more than it holds.
struct RecordImageOutput {
    Handle fBlock = nullptr;
    int32_t fPosition = 0;
};
// Appends the buffer's image at the output and, with updateKeys and n other than -1, maintains
// the index keys (see the header's note). False when the output could not grow (the save-error
// flag set, the keys untouched).
[[nodiscard]] bool WriteRecordImage(DataFileContext& db, Handle d, Handle buffer, int16_t t,
                                    bool updateKeys, int32_t n, RecordImageOutput& out);
// Removes the index keys of a chain of sub-records (linked through their all-chain links) of
// record n, recursively through their own subtables, with the values as loaded, and frees them.
// False when an index operation failed (the keys after it stay; every sub-record is freed).
[[nodiscard]] bool RemoveSubrecordKeys(DataFileContext& db, Handle subtable, Handle first,
                                       int32_t n);

// The index of field n of descriptor d when the field carries index keys (alpha, real, date,
// boolean, integer, long integer, time or 64-bit integer, indexed), else 0; with an index, the
// key of the field's value in the buffer (asLoaded: its loaded-values copy, when it has one).
int16_t FieldIndexKey(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key);
// The key of field n's value in the buffer (asLoaded: its loaded-values copy, when it has one)
// for a field of a type that carries keys, indexed or not; false for any other field.
bool FieldKeyValue(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key);
// The index of field n of d when it is indexed and of a type that carries keys, else 0.
int16_t FieldKeyIndex(Handle d, int32_t n);
// A record other than except that holds key in the current index, or -1: alpha keys compare
// exactly, reals within the tolerance. Inside a transaction (not while validating it) the
// process's own trees count: its added keys, and the shared entries less those it removed.
int32_t FindRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key, int32_t except);
// Calls visit for every entry of the current index whose key equals key by the same rules (a
// record may come more than once), as the running transaction sees the index.
void ForEachRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key,
                             void (*visit)(int32_t record, void* context), void* context);

// Whether the data file has room for a save of table t that changes the stored bytes by delta.
bool HasRoomToSave(DataFileContext& db, int16_t t, int32_t delta);
// The indexed fields of the table and of its subtables, five levels deep.
int32_t CountIndexedFields(Handle d);

// The bytes the running transactions have saved and not yet placed (image + 1024 per record).
int64_t PendingTransactionBytes();
void AddPendingTransactionBytes(int64_t bytes);
// Back to the start state (no pending bytes).
void ResetRecordSavingState();
