#include "maintenance/IndexRebuild.h"

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

void IndexRebuildFlags::Set(int32_t index) {
    if (index < 1) return;
    if (size_t(index) >= fFlags.size()) fFlags.resize(size_t(index) + 1, 0);
    fFlags[size_t(index)] = 1;
}

bool IndexRebuildFlags::IsSet(int32_t index) const {
    return index >= 1 && size_t(index) < fFlags.size() && fFlags[size_t(index)];
}

void IndexRebuildFlags::Clear() {
    fFlags.clear();
}

int32_t RebuildFlaggedIndexes(DataFileContext& db, IndexRebuildFlags& flags, OSErr* flushed) {
    *flushed = noErr;
    int32_t handled = 0;
    const int32_t count = db.fIndexDescriptors ? IndexDescriptorCount(db.fIndexDescriptors) : 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (!flags.IsSet(i)) continue;
        const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (!d || d->fKeyType == kDeletedIndexKeyType) continue;
        // The indexed field: the table's, or a subtable's at the end of the index's path.
        IndexDefinition definition = MakeIndexDefinition(d->fTable, d->fFirstField);
        definition.fDepth = d->fDepth;
        for (int32_t k = 0; k < kIndexDefinitionPathLength && k < kIndexPathLength; ++k)
            definition.fPath[k] = d->fPath[k];
        Handle fields = nullptr;
        int16_t field = 0;
        const bool resolved = ResolveIndexDefinition(db, definition, nullptr, &fields, &field);
        // The builder empties the index first, then builds it again from its field.
        // i is a live index; a memory error stays the last error
        (void)QueueIndexDeletion(db, int16_t(i));
        // False when already queued; a memory error stays the last error
        if (resolved) (void)QueueIndexCreation(db, fields, field, 0, kRebuildFillPercentage, 1);
        ++handled;
    }
    flags.Clear();
    if (handled) {
        WaitForIndexJobs(db);
        *flushed = RequestCacheFlush(db);
    }
    return handled;
}

void WaitForIndexJobs(DataFileContext& db) {
    // The jobs are waited for only while something can run them: the cache process starts the
    // builder, or a builder runs already. Without either the jobs stay queued.
    IStorageProcessServices& processes = StorageProcessServices();
    if (IndexJobCount(db) == 0) return;
    processes.WakeCacheProcess();
    const auto builderCanRun = [&] {
        const int16_t builder = db.fIndexBuilder.fProcess;
        return processes.CacheProcessExists() || (builder != 0 && processes.ProcessAlive(builder));
    };
    while (IndexJobCount(db) > 0 && builderCanRun() && processes.YieldNow()) {
    }
}

OSErr RequestCacheFlush(DataFileContext& db) {
    return FlushDatabaseCache(db, false);
}
