/*
 * Turns a request to index a field into a job at the end of a handle-held queue. A request names a
 * descriptor and a field; the code searches the table list for the table that leads to that
 * descriptor and records the steps as a definition. That definition is then compared with the
 * creation jobs present, so one index is not queued twice. The marked-index walk goes through a
 * descriptor and its subtables and sends each field it picks through the same queueing routine.
 */
#include "storage/IndexJobs.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/StorageErrors.h"
#include "storage/TableDescriptors.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

namespace {

// The address is good only until the queue's handle is resized or moves, so callers fetch it anew.
IndexJob* Jobs(const DataFileContext& db) {
    return db.fIndexJobs && *db.fIndexJobs ? reinterpret_cast<IndexJob*>(*db.fIndexJobs) : nullptr;
}

// Each step records the subtable field it goes through, the first in fFirstField and later ones in
// fPath. With subtable field 3, then subtable field 2, then target field 7, the result is first
// field 3, path 2, 7 and depth 2.
bool FindFrom(Handle current, Handle target, int16_t field, IndexDefinition& definition,
              int32_t step) {
    // Step 4 may still fill the last path entry, fPath[4]. The limit also ends the recursion when
    // descriptors lead back to one another.
    if (step >= kIndexDefinitionPathLength) return false;
    const int16_t count = DescriptorFieldCount(current);
    for (int16_t j = 1; j <= count; ++j) {
        if (GetFieldType(current, j) != FieldType::kSubtable) continue;
        Handle sub = SubtableDescriptor(current, j);
        if (!sub) continue;
        const int16_t keptFirst = definition.fFirstField;
        if (step == 0)
            definition.fFirstField = j;
        else
            definition.fPath[step - 1] = j;
        if (sub == target) {
            definition.fPath[step] = field;
            definition.fDepth = int16_t(step + 1);
            return true;
        }
        if (FindFrom(sub, target, field, definition, step + 1)) return true;
        // Undo the step.
        if (step == 0)
            definition.fFirstField = keptFirst;
        else
            definition.fPath[step - 1] = 0;
    }
    return false;
}

bool IsKeyType(FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
    case FieldType::kReal:
    case FieldType::kDate:
    case FieldType::kBoolean:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kInteger64:
        return true;
    default:
        return false;
    }
}

void QueueMarkedFrom(DataFileContext& db, Handle d, IndexDefinition& definition, int32_t level) {
    const int16_t count = DescriptorFieldCount(d);
    for (int16_t j = 1; j <= count; ++j) {
        const FieldType type = GetFieldType(d, j);
        if (type == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, j);
            // A definition holds five steps below the table.
            if (!sub || sub == d || level >= kIndexDefinitionPathLength) continue;
            // The whole definition is kept because the depth changes along with the step.
            const IndexDefinition kept = definition;
            if (level == 0)
                definition.fFirstField = j;
            else
                definition.fPath[level - 1] = j;
            definition.fDepth = int16_t(level + 1);
            QueueMarkedFrom(db, sub, definition, level + 1);
            definition = kept;
            continue;
        }
        const uint8_t attributes = FieldAttributes(d, j);
        // Both flags must be set, so an indexed field whose build is over gets no job. A refused
        // job, such as a duplicate, does not stop the walk. The queueing routine finds the path
        // from the table list itself, so d must be reachable from there.
        if (IsKeyType(type) && (attributes & kFieldIndexed) && (attributes & kFieldIndexBeingBuilt))
            QueueIndexCreation(db, d, j, 0, 50, 1);
    }
}

} // namespace

IndexDefinition MakeIndexDefinition(int16_t table, int16_t firstField) {
    IndexDefinition definition;
    std::memset(&definition, 0, sizeof definition);
    definition.fKind = kFieldIndexDefinition;
    definition.fTable = table;
    definition.fFirstField = firstField;
    return definition;
}

// Kind, flags, spare bytes and path entries past the depth do not count.
bool SameIndexDefinition(const IndexDefinition& a, const IndexDefinition& b) {
    if (a.fTable != b.fTable || a.fFirstField != b.fFirstField || a.fDepth != b.fDepth)
        return false;
    // Keeps the loop inside the path array: depth 9 compares five entries, depth -1 none.
    const int32_t depth = a.fDepth < 0                            ? 0
                          : a.fDepth > kIndexDefinitionPathLength ? kIndexDefinitionPathLength
                                                                  : a.fDepth;
    for (int32_t i = 0; i < depth; ++i)
        if (a.fPath[i] != b.fPath[i]) return false;
    return true;
}

bool FindFieldPath(Handle table, Handle subtable, int16_t field, IndexDefinition& definition) {
    if (!table || !subtable) return false;
    // The search writes steps as it goes, so it works on a copy and a failure leaves the caller's
    // definition untouched.
    IndexDefinition trial = definition;
    if (!FindFrom(table, subtable, field, trial, 0)) return false;
    definition = trial;
    return true;
}

bool QueueIndexCreation(DataFileContext& db, Handle d, int16_t field, int16_t requester,
                        int16_t fill, uint8_t sortedAllowed) {
    if (!d) return false;
    IndexDefinition definition{};
    bool found = false;
    const int32_t tables = TableListCount(db.fTableList);
    for (int32_t t = 1; t <= tables && !found; ++t) {
        const TableEntry* entry = GetTableEntry(db.fTableList, t);
        Handle table = FromRef32As<char*>(entry->fDescriptor);
        // Starts afresh for each table. If the table is d itself, depth stays 0 and field is the
        // first field; otherwise the path search replaces the first field with a subtable field.
        definition = MakeIndexDefinition(int16_t(t), field);
        found = table == d || FindFieldPath(table, d, field, definition);
    }
    if (!found) return false;
    const int32_t count = IndexJobCount(db);
    for (int32_t i = count; i >= 1; --i) {
        const IndexJob* job = GetIndexJob(db, i);
        const uint8_t state = IndexJobState(*job);
        // Deletion jobs do not block, so an index can be queued for creation again behind its own
        // deletion.
        if ((state == kIndexJobCreateQueued || state == kIndexJobCreateRunning) &&
            SameIndexDefinition(job->fDefinition, definition))
            return false;
    }
    // The count is stored in 16 signed bits, and one more job would overflow it.
    if (count >= 32767) return false;
    const Size size = Size(count + 1) * Size(sizeof(IndexJob));
    if (!db.fIndexJobs) {
        db.fIndexJobs = NewHandleClear(size);
        if (!db.fIndexJobs) return SetEngineError(memFullErr), false;
    } else {
        SetHandleSize(db.fIndexJobs, size);
        // Read at once, before another Memory Manager call replaces the result. On failure the old
        // jobs and count still stand.
        const OSErr err = MemError();
        if (err != noErr) return SetEngineError(err), false;
    }
    IndexJob job;
    std::memset(&job, 0, sizeof job);
    job.fRequester = requester;
    job.fFill = fill;
    job.fSortedAllowed = sortedAllowed;
    job.fDefinition = definition;
    // The state goes in the high byte: 1 becomes 0x0100, which IndexJobState reads back as 1.
    job.fCode = int16_t(kIndexJobCreateQueued << 8);
    // The job is built outside the handle and copied in after the resize, which may have moved the
    // block. The count rises last, once the job is in place.
    std::memcpy(Jobs(db) + count, &job, sizeof job);
    db.fIndexJobCount = int16_t(count + 1);
    return true;
}

void QueueMarkedIndexes(DataFileContext& db, Handle d, IndexDefinition& definition) {
    if (!d) return;
    QueueMarkedFrom(db, d, definition, 0);
}

int32_t IndexJobCount(const DataFileContext& db) {
    if (!Jobs(db) || db.fIndexJobCount <= 0) return 0;
    const int32_t held = GetHandleSize(db.fIndexJobs) / int32_t(sizeof(IndexJob));
    // The smaller number wins, so no reader goes past the block: a count of 5 over 150 bytes gives
    // 3.
    return db.fIndexJobCount < held ? db.fIndexJobCount : held;
}

const IndexJob* GetIndexJob(const DataFileContext& db, int32_t i) {
    if (i < 1 || i > IndexJobCount(db)) return nullptr;
    return Jobs(db) + (i - 1);
}

void DisposeIndexJobs(DataFileContext& db) {
    if (db.fIndexJobs) DisposeHandle(db.fIndexJobs);
    // With the handle null, the next queued job allocates a new one.
    db.fIndexJobs = nullptr;
    db.fIndexJobCount = 0;
}
