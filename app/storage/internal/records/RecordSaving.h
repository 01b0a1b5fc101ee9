// Saving records: a process's current record of a table (its RecordBuffer,
// storage/Records.h) becomes a record image in the record image cache, marked modified
// so that the next flush writes it, with room found in the data file and its address recorded; the
// table's indexes are kept in step with the changed values on the way.
//
// Record image written (host order, the layout of storage/Records.h): the header (1,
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
// transaction the index calls work on the process's private trees
// (storage/internal/btree/IndexTree.h): the old key goes to the removed-keys tree and the new one
// to the added-keys tree, and a subtable field with any change replaces the keys of all its
// sub-records, so that a record whose key a transaction removed is found again through its added
// keys. After the keys, every buffer of the record (main record and sub-records) gets a new
// loaded-values copy of its present values and loses its change bits.
//
// Failure: every failing step sets the save-error flag and the steps after it do not run; the
// engine error holds the code (-9991 no right, -9997 table full, -9998 a duplicated value in a
// unique field, -9999 no room, -108 no memory). A duplicated value is found before any key
// changes, so the indexes stay as they were.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"

struct DataFileContext;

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

// Whether the data file has room for a save of table t that changes the stored bytes by delta.
bool HasRoomToSave(DataFileContext& db, int16_t t, int32_t delta);
// The indexed fields of the table and of its subtables, five levels deep.
int32_t CountIndexedFields(Handle d);

// Back to the start state (no pending transaction bytes, no save error).
void ResetRecordSavingState();
