// Record scanning in file order: ordering record numbers by where their records lie, a cursor
// over a record-set bitmap that hands out the records already in memory first, a reader that
// reads runs of adjacent records with one read each, and reading one field of a stored image
// without building a record buffer.
//
// Image handle: what the reader and the record image cache hand out, a handle of a 6-byte
// prefix (flags 16-bit, 0 here; the 32-bit data address in blocks that go into the image cache,
// 0 in copies for callers) followed by a host-order record image (storage/Records.h:
// field count at image offset 4, 4-byte entries from 8, a value at 8 + 4n + its offset). A copy
// for a caller holds the image's fixed part only (8 + 4n + D bytes), never its variable part.
//
// Run list of a cursor (signed 16-bit entries): +n stands for the next n record numbers in a
// row, -g for a step forward by g; no entry exceeds 32767 in size, so a wide gap takes entries
// of -32767 and a remainder. The gap before the first record counts from 0, so record 0 alone
// reads 0, 1 (a gap of 0, then one record); the replay takes an entry of 0 as a gap.
//
// The reader's batch: up to 1024 records whose blocks lie one after the other in one segment,
// read with one read into a buffer of 128, 64 or 32 KB. Each block is tested as every reader of
// a record's block tests it (TestRecordBlockHeader, TestRecordBlockImage): its image length must
// fit both the record's stored length and the bytes the batch read for it, before its checksum
// is computed. A block that fails is -10502 in the engine error, registered as damaged when its
// header was sound, and handed out without image for the caller to load.
//
// Ownership: a cursor and a reader belong to their user, who closes the reader. An image that
// ReaderNext hands out is lent (the record image cache's own block, at most one lent at a time
// for all processes) or a copy; the user gives each back with ReleaseReaderImage before asking
// for the next record.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "toolbox/core/DateRecord.h"

constexpr int32_t kReaderBatchCapacity = 1024;
constexpr int16_t kCacheKindReaderBatch = 20;
// Read buffer sizes tried in turn.
constexpr int32_t kReaderBufferSizes[3] = {131072, 65536, 32768};
constexpr int32_t kRunListGrowth = 100;
constexpr int16_t kRunEntryMax = 32767;
// A fifth of the records a reader reads from disk may enter the image cache, all of them while
// the cache has more than half of its room free.
constexpr int32_t kReaderCacheShare = 5;

// Quicksort (Hoare partition, not stable) of items, keys and the optional third array in step,
// on the keys as signed 32-bit numbers, between low and high inclusive.
void SortByKeys(int32_t* items, int32_t* keys, int32_t* third, int32_t low, int32_t high);

// Reorders the record numbers of table t in place: those with an image in the record image
// cache first (in no particular order), then the others by data address. With permutation,
// *permutation receives a new handle of count entries: for each new position its old position
// (null when it cannot be made). Nothing is reordered inside a transaction, nor when the keys
// cannot be allocated (the permutation is dropped then).
void SortRecordNumbersByAddress(DataFileContext& db, int16_t t, Handle records, int32_t count,
                                Handle* permutation);

struct RecordRunCursor {
    Handle fBitmap = nullptr;
    int32_t fLimit = 0;
    int32_t fCurrent = -1;
    int32_t fLastRecorded = -1;
    int32_t fRunIndex = 0;
    int32_t fRunCount = 0;
    // The replay: records handed out of the entry at the run index, and whether a gap came
    // just before (the run then starts at the current record itself). The replay leaves the
    // list as it was.
    int32_t fRunUsed = 0;
    uint8_t fAfterGap = 0;
    int32_t fRunCapacity = 0;
    // Memory Manager handle of 16-bit entries; the cursor's user frees it (CloseRecordRunCursor).
    Handle fRunList = nullptr;
    int16_t fTable = 0;
    uint8_t fFirstPass = 1;
    int32_t fDelivered = 0;
};

// A cursor over the bitmap of the database's table t: the limit is the smaller of its bits and
// t's slots.
void OpenRecordRunCursor(const DataFileContext& db, RecordRunCursor* cursor, int16_t t,
                         Handle bitmap);
// The next record number, or -1 at the end (and from then on); *image receives the record's
// cached image (in the first pass) or null.
int32_t RecordRunCursorNext(DataFileContext& db, RecordRunCursor* cursor, Handle* image);
void CloseRecordRunCursor(RecordRunCursor* cursor);

struct SequentialRecordReader {
    int16_t fTable = 0;
    // 1: a record-set bitmap through fCursor; 0: the list.
    uint8_t fSourceKind = 0;
    Handle fBuffer = nullptr;
    int32_t fBufferSize = 0;
    int32_t fBytesUsed = 0;
    // Cache blocks of kind 20: the batch's record numbers and where each block starts.
    Handle fBatchRecords = nullptr;
    Handle fBatchOffsets = nullptr;
    // Stored lengths (image length + 14) of the batch's records, as their address entries say.
    int32_t fBatchLengths[kReaderBatchCapacity] = {};
    DataAddress fBatchAddresses[kReaderBatchCapacity] = {};
    int32_t fCapacity = kReaderBatchCapacity;
    int32_t fBatchCount = 0;
    int32_t fBatchPosition = 0;
    // The batch's read failed: its records go out without image.
    uint8_t fBatchUnread = 0;
    int32_t fLookAhead = -1;
    uint32_t fGeneration = 0;
    int32_t fCacheBudget = 0;
    RecordRunCursor fCursor;
    int32_t fNextIndex = 0;
    Handle fList = nullptr;
    int32_t fListLength = 0;
};

// Opens the reader on a record-set bitmap or on a list of count 32-bit record numbers (the
// list stays the caller's). False when the batch arrays cannot be made (the reader is closed
// then); without a read buffer it opens and hands every record out without image.
[[nodiscard]] bool OpenReaderOnRecordSet(const DataFileContext& db, SequentialRecordReader* reader,
                                         int16_t t, Handle bitmap);
[[nodiscard]] bool OpenReaderOnList(SequentialRecordReader* reader, int16_t t, Handle list,
                                    int32_t count);
// The next record number (-1 at the end) and its image, or null for the caller to load it (no
// address, too long for the buffer, a batch that could not be read, a damaged block).
int32_t ReaderNext(DataFileContext& db, SequentialRecordReader* reader, Handle* image);
// Gives back an image of ReaderNext (lent or a copy) and clears *image.
void ReleaseReaderImage(Handle* image);
void CloseSequentialReader(SequentialRecordReader* reader);
// Whether the lent-image slot is taken (for the tests' checks).
bool ReaderImageIsLent();

// A field's value read from an image.
struct StoredFieldValue {
    Str255 fAlpha = {0};
    double fReal = 0;
    DateRecord fDate = {0, 0, 0};
    int16_t fShort = 0;
    int32_t fLong = 0;
};

// Reads field n (from 1) of the image handle as the wanted field type (a FieldType's code):
// the stored type converted as the table of conversions allows, the empty value of the wanted
// type for a field added after the record was written. False for an image too short or whose
// entry table or value lies outside it, a wanted type without such a read, or a conversion the
// table does not give.
[[nodiscard]] bool GetStoredFieldValue(Handle image, int32_t n, uint8_t wanted,
                                       StoredFieldValue* out);
// The same on a host-order image of length bytes where it lies (a block's image in a read or
// mapped segment, or a cached block's image after its prefix).
[[nodiscard]] bool GetStoredFieldValueAt(const uint8_t* image, int32_t length, int32_t n,
                                         uint8_t wanted, StoredFieldValue* out);
// The text of field n (from 1) of a host-order image of length bytes, where it lies in the
// image's variable part: *text and *textLength (null and 0 for the empty text: a clear flag byte,
// no variable part, a field added after the record was written). False when the image cannot
// tell so: the stored field is no text, the image holds sub-records (their lists lie before the
// variable part), or an entry or length leads outside the image.
[[nodiscard]] bool GetStoredTextAt(const uint8_t* image, int32_t length, int32_t n,
                                   const uint8_t** text, int32_t* textLength);

// Back to the start state: no image lent (the tests' reset).
void ResetRecordScanning();
