// Record-set bitmaps: an unordered set of records of one table, one bit per record number in a
// Memory Manager handle; record n is bit n mod 8 (mask 1 << (n mod 8)) of byte n / 8.
//
// A bitmap belongs to a table number t of a database: for t >= 1 its meaningful bits are the
// table's record slots (the database's table directory); for -t it holds the temporary records of
// table t in the running process's transaction (bit i = record 18,000,000 + i) and its meaningful
// bits are their count. Every operation limits itself to the smaller of the bitmap's capacity
// (its byte size x 8) and that count; the operations on whole 16-bit units never reach past
// the end of a block.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

// Every operation below takes the database whose table the bitmap belongs to.

// The meaningful bits of a bitmap of table number t (0 for a table the directory does not hold,
// or without a transaction).
int32_t RecordSetBitCount(const DataFileContext& db, int16_t t);

// The first record number >= start whose bit is set, below the limit; -1 when none (also for
// no bitmap).
int32_t RecordSetNextRecord(const DataFileContext& db, Handle bitmap, int32_t start, int16_t t);
// a becomes a and b, a or b, a and not b, over (limit + 15) / 16 units, the limit being the
// smaller capacity and t's count. Nothing when either is missing.
void RecordSetIntersect(const DataFileContext& db, Handle a, Handle b, int16_t t);
void RecordSetUnion(const DataFileContext& db, Handle a, Handle b, int16_t t);
void RecordSetMinus(const DataFileContext& db, Handle a, Handle b, int16_t t);
// Every bit 0; every bit 1 or inverted in whole 16-bit units (the bits after the last
// meaningful one up to the next multiple of 16 change too). A missing bitmap does nothing.
void RecordSetClearAll(const DataFileContext& db, Handle bitmap, int16_t t);
void RecordSetFillAll(const DataFileContext& db, Handle bitmap, int16_t t);
void RecordSetInvert(const DataFileContext& db, Handle bitmap, int16_t t);
// The number of set bits below the limit (0 for no bitmap).
int32_t RecordSetCount(const DataFileContext& db, Handle bitmap, int16_t t);
// The block size for n meaningful bits: ((ceil(n / 8) + 3) / 2) x 2 bytes, at least two spare
// bytes after the last meaningful one.
int32_t RecordSetBitmapBytes(int32_t bits);
// Sizes the bitmap for t's count by that rule; bytes added are cleared. Answers the memory
// error (paramErr for no bitmap).
[[nodiscard]] OSErr ResizeRecordSetBitmap(const DataFileContext& db, Handle bitmap, int16_t t);
// Does nothing and answers its argument.
Handle ReleaseRecordSet(Handle bitmap);
