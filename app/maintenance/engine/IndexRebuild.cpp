/*
 * Keeps one mark byte per index in the data file's context and turns the marks into index building
 * jobs. Marking makes or grows the byte block on demand. The rebuild walks the index numbers,
 * follows each marked index's stored path to its field and queues a build for it, then drops the
 * marks, wakes the cache process and waits for the queue to empty before asking for a flush.
 */
#include "maintenance/engine/IndexRebuild.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/CacheFlush.h"
#include "storage/DataFileContext.h"
#include "storage/IndexDescriptor.h"
#include "storage/IndexJobs.h"
#include "storage/StorageServices.h"
#include "storage/TableDescriptors.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

namespace {

// The fill percentage of the rebuilds the maintenance tools queue.
constexpr int16_t kRebuildFill = 50;

// The descriptor the index's path leads to from its table, or null.
Handle IndexedDescriptor(const DataFileContext& db, const IndexDescriptor& d, int16_t* field) {
    const TableEntry* entry = GetTableEntry(db.fTableList, d.fTable);
    if (!entry) return nullptr;
    Handle descriptor = FromRef32As<char*>(entry->fDescriptor);
    int16_t f = d.fFirstField;
    if (d.fDepth < 0 || d.fDepth > kIndexPathLength) return nullptr;
    // Each step goes down one subtable. With fDepth 1, fFirstField 3 and fPath[0] 2, field 3 must
    // be a subtable and the answer is field 2 of its descriptor; with fDepth 0 the answer is
    // fFirstField in the table itself.
    for (int16_t step = 0; step < d.fDepth && descriptor; ++step) {
        if (f < 1 || f > DescriptorFieldCount(descriptor) ||
            GetFieldType(descriptor, f) != FieldType::kSubtable)
            return nullptr;
        descriptor = SubtableDescriptor(descriptor, f);
        f = d.fPath[step];
    }
    if (!descriptor || f < 1 || f > DescriptorFieldCount(descriptor)) return nullptr;
    *field = f;
    return descriptor;
}

} // namespace

void SetIndexRebuildFlag(DataFileContext& db, int16_t i) {
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    if (i < 1 || i > count) return;
    if (!db.fIndexRebuildFlags) {
        db.fIndexRebuildFlags = NewHandleClear(count);
        if (!db.fIndexRebuildFlags) return;
    } else if (GetHandleSize(db.fIndexRebuildFlags) < count) {
        const Size had = GetHandleSize(db.fIndexRebuildFlags);
        SetHandleSize(db.fIndexRebuildFlags, count);
        if (MemError() != noErr) return;
        // SetHandleSize does not clear the bytes it adds. Growing from 5 to 8 indexes zeroes bytes
        // 5 to 7, which could otherwise read as marks.
        std::memset(*db.fIndexRebuildFlags + had, 0, size_t(count - had));
    }
    (*db.fIndexRebuildFlags)[i - 1] = 1;
}

bool IndexRebuildFlag(const DataFileContext& db, int16_t i) {
    return db.fIndexRebuildFlags && i >= 1 && i <= GetHandleSize(db.fIndexRebuildFlags) &&
           (*db.fIndexRebuildFlags)[i - 1] != 0;
}

void ClearIndexRebuildFlags(DataFileContext& db) {
    if (db.fIndexRebuildFlags) DisposeHandle(db.fIndexRebuildFlags);
    db.fIndexRebuildFlags = nullptr;
}

int32_t RebuildFlaggedIndexes(DataFileContext& db) {
    int32_t queued = 0;
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    for (int16_t i = 1; i <= count; ++i) {
        if (!IndexRebuildFlag(db, i)) continue;
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (!d || d->fKeyType == kDeletedIndexKeyType) continue;
        int16_t field = 0;
        // The copy keeps the path lookup and the queueing from depending on a pointer into the
        // index table.
        const IndexDescriptor copy = *d;
        Handle descriptor = IndexedDescriptor(db, copy, &field);
        if (descriptor && QueueIndexCreation(db, descriptor, field, 0, kRebuildFill, 1)) ++queued;
    }
    // This also drops the marks of indexes that were deleted, had no usable path or could not be
    // queued, so a later call does not try them again.
    ClearIndexRebuildFlags(db);
    IStorageProcessServices& process = StorageProcessServices();
    process.WakeCacheProcess();
    // The cache process starts the builder: without it nothing would ever empty the queue.
    while (IndexJobCount(db) > 0 && process.CacheProcessExists() && process.YieldNow()) {
    }
    RequestCacheFlush(db);
    return queued;
}

void RequestCacheFlush(DataFileContext& db) {
    FlushDatabaseCache(db, !StorageProcessServices().CacheProcessExists());
}
