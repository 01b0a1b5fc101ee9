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

#include "storage/DataFileContext.h"

constexpr uint8_t kFieldIndexDefinition = 3;
constexpr int32_t kIndexDefinitionPathLength = 5;

// Job states (the high byte of the job code).
constexpr uint8_t kIndexJobCreateQueued = 1;
constexpr uint8_t kIndexJobDeleteQueued = 2;
constexpr uint8_t kIndexJobDeleteRunning = 3;
constexpr uint8_t kIndexJobCreateRunning = 4;

#pragma pack(push, 2)
struct IndexDefinition {
    uint8_t fKind;
    uint8_t fFlags;
    int16_t fFirstField;
    int16_t fTable;
    int16_t fDepth;
    int16_t fPath[kIndexDefinitionPathLength];
    uint8_t fSpare[22];
};
struct IndexJob {
    int16_t fRequester;
    int16_t fIndex;
    int16_t fFill;
    uint8_t fSortedAllowed;
    uint8_t fSpare;
    IndexDefinition fDefinition;
    int16_t fCode;
};
#pragma pack(pop)
static_assert(sizeof(IndexDefinition) == 40, "the index definition's layout");
static_assert(sizeof(IndexJob) == 50, "the index job's layout");

// A field index definition of table t: kind 3, first field, depth 0, the rest 0.
IndexDefinition MakeIndexDefinition(int16_t table, int16_t firstField);

inline uint8_t IndexJobState(const IndexJob& job) {
    return uint8_t(uint16_t(job.fCode) >> 8);
}

// The table numbers, first field numbers and depths are equal, and the first d path entries.
bool SameIndexDefinition(const IndexDefinition& a, const IndexDefinition& b);

// Whether subtable lies below table through its subtable fields (depth first, at most five
// steps): the definition then continues with the steps and ends with field. A branch that does
// not lead there is undone; false leaves the definition's depth and path as they were.
bool FindFieldPath(Handle table, Handle subtable, int16_t field, IndexDefinition& definition);

// Queues the creation of the index of field of descriptor d (a table's or a subtable's of the
// context's table list): false when the same definition is already queued or being built, when
// no table leads to d, or when the queue cannot grow (the memory error is the last error).
bool QueueIndexCreation(DataFileContext& db, Handle d, int16_t field, int16_t requester,
                        int16_t fill, uint8_t sortedAllowed);

// Queues creation jobs for the fields of d and of its subtables that are marked indexed and being
// built and are of a key type. definition is the one under construction (the table number and
// the steps that led to d); it is given back as it came.
void QueueMarkedIndexes(DataFileContext& db, Handle d, IndexDefinition& definition);

int32_t IndexJobCount(const DataFileContext& db);
// Job i (1-based), or null.
const IndexJob* GetIndexJob(const DataFileContext& db, int32_t i);
// Empties the queue and frees its handle.
void DisposeIndexJobs(DataFileContext& db);
