#include "maintenance/engine/DataCheck.h"

#include <vector>

#include "storage/CacheFlush.h"
#include "storage/DataFileContext.h"
#include "storage/IndexDescriptor.h"
#include "storage/IndexJobs.h"
#include "storage/StorageServices.h"
#include "storage/TableDescriptors.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

namespace {

// The fill percentage of the rebuilds queued here.
constexpr int16_t kRebuildFill = 50;

// Index i's flag at i; the open database's in-memory index table has one index table at a time.
std::vector<uint8_t> gRebuildFlags;

// The descriptor the index's path leads to from its table, and the indexed field; null when the
// path does not lead to a field.
Handle IndexedDescriptor(const DataFileContext& db, const IndexDescriptor& d, int16_t* field) {
    const TableEntry* entry = GetTableEntry(db.fTableList, d.fTable);
    if (!entry || d.fDepth < 0 || d.fDepth > kIndexPathLength) return nullptr;
    Handle descriptor = FromRef32As<char*>(entry->fDescriptor);
    int16_t f = d.fFirstField;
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

void SetIndexRebuildFlag(int32_t index) {
    if (index < 1) return;
    if (size_t(index) >= gRebuildFlags.size()) gRebuildFlags.resize(size_t(index) + 1, 0);
    gRebuildFlags[size_t(index)] = 1;
}

bool IndexRebuildFlag(int32_t index) {
    return index >= 1 && size_t(index) < gRebuildFlags.size() && gRebuildFlags[size_t(index)];
}

void ClearIndexRebuildFlags() {
    gRebuildFlags.clear();
}

int32_t RebuildFlaggedIndexes(DataFileContext& db) {
    int32_t queued = 0;
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    for (int32_t i = 1; i <= count; ++i) {
        if (!IndexRebuildFlag(i)) continue;
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (!d || d->fKeyType == kDeletedIndexKeyType) continue;
        const IndexDescriptor copy = *d;
        int16_t field = 0;
        Handle descriptor = IndexedDescriptor(db, copy, &field);
        if (descriptor && QueueIndexCreation(db, descriptor, field, 0, kRebuildFill, 1)) ++queued;
    }
    ClearIndexRebuildFlags();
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
