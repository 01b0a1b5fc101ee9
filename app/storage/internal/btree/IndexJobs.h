// The queue of index jobs: creating or deleting an index is queued here and done later by the
// index-building process. The queue is one handle of 50-byte jobs in host order with a count,
// held by the data file's context; the head runs first.
//
// IndexDefinition (40 bytes): kind (3 for a field index), a flag byte, the first field number,
// the table number, the subtable depth d and five path field numbers; the rest is spare. With
// d = 0 the first field is the indexed field of the table; with d > 0 the first field is a
// subtable field of the table, each path entry before the last a subtable field of the subtable
// reached so far, and path entry d the indexed field of the innermost subtable.
//
// IndexJob (50 bytes): requester word, index number (delete jobs), fill percentage,
// sorted-build-allowed byte, a spare byte, the definition, and the job code whose high byte is
// the state (kIndexJob…).
//
// This is the part of the queue that the opening and the compaction of a database use: queueing
// the creation of the marked indexes without duplicates.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Indexes.h"

inline uint8_t IndexJobState(const IndexJob& job) {
    return uint8_t(uint16_t(job.fCode) >> 8);
}

// The table numbers, first field numbers and depths are equal, and the first d path entries.
bool SameIndexDefinition(const IndexDefinition& a, const IndexDefinition& b);

// Whether subtable lies below table through its subtable fields (depth first, at most five
// steps): the definition then continues with the steps and ends with field. A branch that does
// not lead there is undone; false leaves the definition's depth and path as they were.
bool FindFieldPath(Handle table, Handle subtable, int16_t field, IndexDefinition& definition);

// Removes the head job (the builder has run it); nothing on an empty queue.
void RemoveHeadIndexJob(DataFileContext& db);
// Job i (1-based) to change, or null.
IndexJob* GetIndexJobForChange(DataFileContext& db, int32_t i);

// The stored index directory: its address and index count in the table directory's header.
constexpr int32_t kIndexDirectoryBlock = 512;

// Makes a descriptor for a new index of the key type and definition and answers its number: a
// new 2048-byte page-address directory (-9999 without data space), the first deleted descriptor
// (key type 5) reused or one appended, whose index directory is given room first: its first
// 512 bytes, or, when it outgrows its blocks, a larger place allocated before the old one is
// freed, every descriptor then marked changed so that the flush writes them all at the new
// place. The descriptor: page count 0, empty tree, the key type, the directory, flags 0xC0,
// half the page capacity, and the definition's table, field, depth and path. On failure the
// error is alerted (message item 10 of the structure error alert), nothing allocated is kept,
// and the answer is -1.
[[nodiscard]] int16_t CreateIndexDescriptor(DataFileContext& db, uint8_t keyType,
                                            const IndexDefinition& definition);

// Frees the storage of index n (1 to the index count): its cached pages and page tree, the
// space of every page, the page-address pages and the page-address directory; the descriptor is
// then marked deleted (key type 5, changed) with no cached tables. A directory address of 8714
// or less holds nothing: nothing is freed. A read error stops the freeing; the descriptor is
// marked deleted all the same. Answers the error that stopped it (0 when none).
[[nodiscard]] OSErr DeleteIndexStorage(DataFileContext& db, int16_t n);
// The title of the progress window of the freeing (the page count its maximum).
constexpr int16_t kIndexDeletionTitleList = 177;
constexpr int16_t kIndexDeletionTitleItem = 1;
