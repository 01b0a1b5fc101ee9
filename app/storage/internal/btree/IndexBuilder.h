// The index builder: the cooperative process that works through the queue of index jobs
// (storage/internal/btree/IndexJobs.h) in queue order. A create job makes the index's descriptor,
// marks the field indexed and being built and fills the tree, either from the keys of the whole
// table in index order loaded bottom-up at a fill factor (the sorted build), or record by record
// through IndexInsertKey; a delete job clears the field marks and frees the index's storage. The
// cache process starts the builder while jobs wait and none runs (CacheProcessStartIndexBuilder).
//
// While a record-by-record build runs, other processes go on saving records: keys of records
// above the build position are left to the build (storage/internal/btree/IndexTree.h), so every
// record is indexed once. The user may stop a build from its progress window; the "StopIndexing"
// dialog then offers to continue, to stop this index, or to stop all (the remaining jobs are
// dropped).
//
// Field marks (storage/Tables.h): building sets the indexed flag and the
// index-being-built flag; a finished build clears the index-being-built flag; a build stopped or
// failed clears both and frees the storage (index number -1); a build cut off by quitting keeps
// the indexed flag, so that the field is queued again at the next start (QueueMarkedIndexes);
// its storage is then freed whole, with the builder's quit request held back meanwhile.
//
// A record-by-record build takes each record's lock around its keys; while another process holds
// it, the progress says so and the build waits, yielding, counted among the record-lock waits,
// until the lock is granted or the build is to end (a stop the user confirms, a cancel, a quit;
// with no other process that could give the lock back the build fails).
//
// The bottom-up load: with capacity 2N and fill percentage q, every page is filled with
// f = N + q N / 100 keys (at most 2N - 1); the number of pages of each level is planned from
// the key count so that no page is left empty; the page before the last of a level then holds
// f - 1 keys, and the last page of a level may hold fewer than N (kept as it is: later deletions
// repair underflow from whatever a page holds).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"

// --- the services of the layers above ---

// --- the builder ---

// The title of a build's progress window: item 2 of this list, then the table's name, the
// separator and the field's name.
constexpr int16_t kIndexBuildTitleList = 12;
constexpr int16_t kIndexBuildTitleItem = 2;
constexpr char kIndexBuildNameSeparator[] = ".";
// While a record's lock is refused the progress text is this item followed by the record number.
constexpr int16_t kRecordLockWaitList = 171;
constexpr int16_t kRecordLockWaitItem = 10;

// The progress title of a build of the definition (table and field of the resolved definition).
void IndexBuildTitle(DataFileContext& db, const IndexDefinition& definition, Str255 out);

// How a build ended.
enum class IndexBuildResult : uint8_t { kBuilt, kStopped, kQuit, kFailed };
[[nodiscard]] IndexBuildResult BuildIndexBySorting(DataFileContext& db,
                                                   const IndexDefinition& definition, int16_t n,
                                                   int16_t fill);
[[nodiscard]] IndexBuildResult BuildIndexByRecords(DataFileContext& db,
                                                   const IndexDefinition& definition, int16_t n);
// Inserts the keys of field of a (sub)record buffer of descriptor d at path depth into the
// current index, with the main record's number; one entry per sub-record for a subtable index.
void InsertRecordKeys(DataFileContext& db, Handle d, Handle buffer, int16_t field, int32_t depth,
                      const IndexDefinition& definition, int32_t record);
// The key value of field n of a (sub)record buffer of descriptor d, by the field's type (alpha
// cut to 80 characters); false for a field of no key type.
bool RecordFieldKey(Handle d, Handle buffer, int16_t n, IndexKeyValue* key);
// Asks the dialog; true when this build is to stop (stop-all is set for the third answer and
// cleared for the other two).
bool AskStopIndexing(DataFileContext& db);

// The fill of the bottom-up load: N + q N / 100 in integer arithmetic, at most 2N - 1.
int32_t SortedBuildFill(int32_t capacity, int32_t fillPercentage);
// The pages of each level (level 0 the leaves) that a bottom-up load of keys at fill f makes.
std::vector<int32_t> PlanSortedLevels(int32_t keys, int32_t fill);
// Loads keys (count key records in index order) into the current index's empty tree bottom-up
// at fill f; false at the first page error (alerted by the page access) or a stop.
[[nodiscard]] bool LoadSortedKeys(DataFileContext& db, const IndexKeyRecord* keys, int32_t count,
                                  int32_t fill);

// From the cache process: starts the builder when none runs (a builder that ended is
// forgotten), the application is not shutting down, a database is open, the data file is
// usable and jobs wait.
void CacheProcessStartIndexBuilder(DataFileContext* db);

// Works through db's queue until it is empty or the process is asked to quit; then updates the
// structure file, drops the remaining jobs after a stop-all, and clears the builder's process
// number and the stop-all flag.
void RunIndexJobs(DataFileContext& db);
// The jobs one by one: the head job, marked running.
void RunCreateIndexJob(DataFileContext& db, const IndexJob& job);
void RunDeleteIndexJob(DataFileContext& db, const IndexJob& job);
// Deletes every live index whose definition is the job's.
void DropMatchingIndexes(DataFileContext& db, const IndexJob& job);
// Clears the indexed flag of every field of d (and of its subtables) whose index number is
// index; writes d back when something changed.
void ClearIndexFlags(Handle d, int16_t index);
