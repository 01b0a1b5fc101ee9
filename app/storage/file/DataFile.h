// The data file's header, segment table and table directory: reading them with their checks,
// writing them in the file's byte order, the consistency state, the change counter, and the
// layout of a new data file (DataFileLayout.h describes the layout).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/file/DataFileContext.h"

// --- reading (the open code calls these in order) ---

// Reads the 64-byte header at position 0 of file and decides the byte order: 0, 3 (not a data
// file) or the read's error. On success the context takes the header and the native flag;
// otherwise it is left as it was.
[[nodiscard]] OSErr ReadDataFileHeader(DataFileContext& db, FSIORefNum file);
// Reads the segment table from file (the data file) into the segment records: 3 for a segment
// count outside 1 to 64, -39 for a table address outside segment 1 or an end that needs more
// than 4096 bitmap pages, -9952 for a block size the segment may not have, -108 without room
// for the buffer (the error flag is set), or the read's error. Segment 1 takes file as its
// open file. On failure the segment records are left as they were.
[[nodiscard]] OSErr ReadSegmentTable(DataFileContext& db, FSIORefNum file);
// Reads the 16-bit segment number at position 0 of a segment file: 0 when it is number, else
// -9950 (or the read's error).
[[nodiscard]] OSErr CheckSegmentFileNumber(DataFileContext& db, FSIORefNum file, int32_t number);
// Reads the table directory at the header's address through the open segments: 3 for a
// negative table count, -39 for an address outside the segments, -108, or the read's error.
// On success the context's directory is replaced.
[[nodiscard]] OSErr ReadTableDirectory(DataFileContext& db);

// --- writing ---

// Writes the header at file's position (callers position segment 1 at 0 first); unless raw,
// a copy is converted to the file's order first.
[[nodiscard]] OSErr WriteDataFileHeader(DataFileContext& db, const DataFileHeader& header,
                                        FSIORefNum file, bool raw);
// Writes one entry per segment record at the segment table address. A table not placed yet
// (address -1), or one with more records than its place holds (fSegmentTableRoom), is first
// given space in segment 1 (selector -1); once the table is written there the header is
// rewritten to name it and the old place is freed. Without space the allocation's error (-34
// when it had none), and the old table stays where it was.
[[nodiscard]] OSErr WriteSegmentTable(DataFileContext& db);
// The segment table has a place that holds all the segment records.
bool SegmentTableFits(const DataFileContext& db);
int32_t SegmentTableSize(const DataFileContext& db);
// Segment n's record (326 bytes, host order) from its in-memory segment.
void StoreSegmentRecord(const DataFileContext& db, int32_t n, uint8_t* bytes);
// Writes the whole directory at its address, in the file's order.
[[nodiscard]] OSErr WriteTableDirectory(DataFileContext& db);
// Marks table (1-based) changed and sets the directory-changed and data-changed flags.
void MarkTableDirectoryDirty(DataFileContext& db, int32_t table);
// The head of the table's chain of free record numbers (17,000,000 for an unknown table).
int32_t GetTableFreeRecordChain(const DataFileContext& db, int32_t table);
// The directory entry of table (1-based) in host order; false for a table the directory does
// not hold.
bool GetTableDirectoryEntry(const DataFileContext& db, int32_t table, TableDirectoryEntry* entry);
// Stores the entry of table and marks it changed (MarkTableDirectoryDirty); false for a table
// the directory does not hold.
[[nodiscard]] bool SetTableDirectoryEntry(DataFileContext& db, int32_t table,
                                          const TableDirectoryEntry& entry);
// Adds 1 to the change counter; a set renew flag draws a new identity stamp; clears the
// unchanged flag.
void CountDataChange(DataFileContext& db);
// Stores the state byte and the reserved word in the header, writes the 4 bytes at offset 4
// of segment 1 and flushes the volumes.
[[nodiscard]] OSErr WriteConsistencyState(DataFileContext& db, uint8_t state, int16_t word);
// n rounded up to a multiple of segment 1's block size.
int32_t RoundToBlockSize(const DataFileContext& db, int32_t n);

// A random identity stamp: the tick count times a random 16-bit number.
uint32_t DrawIdentityStamp();
// Replaces the context's directory by the directory of a new file: no table, no index, a new
// identity stamp, the sort order, counter 0, unchanged. -108 without memory.
[[nodiscard]] OSErr NewTableDirectory(DataFileContext& db, int16_t sortOrder);

// --- a new data file ---

// Lays out a new data file whose segment files are created, zero-filled and open: the header
// holds the segment count and the context a directory (NewTableDirectory). Writes the header,
// segment 1's bitmap page table entry and first bitmap page, the segment table and the table
// directory, then each later segment's number, bitmap page table entry and first bitmap page,
// sets every segment end, and flushes the volumes. Every step is tried; the first error is
// answered (-9952 for a segment that is not 128/7, before anything is written). A file that
// nothing can reach before its maker syncs it whole (a maintenance tool's new file in its
// private folder) is laid out without the flush (flush false): syncing it while it is still
// empty protects nothing, and its final sync writes these bytes too.
[[nodiscard]] OSErr LayOutNewDataFile(DataFileContext& db, bool flush = true);
// Lays out segment number (2 to the count) of the open data file as a new segment: its number
// at 0, its bitmap page table's first entry at 512 (the first bitmap page, data address 16,896
// + number - 1) and that page with blocks 0 to 135 in use; its end becomes 17,408. -9952 for a
// segment that is not 128/7; otherwise every write is tried and the first error answered.
[[nodiscard]] OSErr LayOutNewSegment(DataFileContext& db, int32_t number);
