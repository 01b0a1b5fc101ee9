/*
 * Keeps the queue of index jobs in one handle of the data file's context, and makes and removes
 * the index descriptors and storage that the jobs are about. A creation is queued by finding the
 * table from which the field's descriptor can be reached, writing that path as a definition and
 * comparing it with the jobs already waiting. A deletion first withdraws queued creations of the
 * same definition. ResolveIndexDefinition goes the other way and turns a definition back into a
 * descriptor and a field. The queue and the descriptors lie in relocatable blocks, so pointers
 * into them are fetched again after a call that can resize them.
 */
#include "storage/internal/btree/IndexJobs.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// Null when the queue was never made or its block is empty. The pointer goes into a relocatable
// block and lasts only until the queue is resized.
IndexJob* Jobs(const DataFileContext& db) {
    return db.fIndexJobs && *db.fIndexJobs ? reinterpret_cast<IndexJob*>(*db.fIndexJobs) : nullptr;
}

// Depth-first search that writes the path while it descends: step 0 sets the first field, step k
// sets path entry k - 1, and the indexed field goes one entry behind the last subtable step. With
// the target reached through subtable field 4 and then subtable field 2, and field 3 wanted, the
// result is first field 4, path 2, 3 and depth 2.
bool FindFrom(Handle current, Handle target, int16_t field, IndexDefinition& definition,
              int32_t step) {
    // Ends the recursion before the path array is full, which also stops the search when subtable
    // descriptors lead back to one another.
    if (step >= kIndexDefinitionPathLength) return false;
    const int16_t count = DescriptorFieldCount(current);
    for (int16_t j = 1; j <= count; ++j) {
        if (GetFieldType(current, j) != FieldType::kSubtable) continue;
        Handle sub = SubtableDescriptor(current, j);
        if (!sub) continue;
        // The first field held a value before the search began, so it is put back if this branch
        // leads nowhere; a path entry is simply set to 0 again.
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

// Recurses into the subtable fields and queues the marked fields at each level. A subtable that is
// its own descriptor is skipped, and longer cycles end at the level limit.
void QueueMarkedFrom(DataFileContext& db, Handle d, IndexDefinition& definition, int32_t level) {
    const int16_t count = DescriptorFieldCount(d);
    for (int16_t j = 1; j <= count; ++j) {
        const FieldType type = GetFieldType(d, j);
        if (type == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, j);
            // A definition holds five steps below the table.
            if (!sub || sub == d || level >= kIndexDefinitionPathLength) continue;
            // The whole definition is copied, so first field, path and depth are back in place for
            // the next field whatever the deeper levels wrote.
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
        // Both marks are needed: a field that is indexed but not being built gets no job. The jobs
        // queued here have requester 0, a fill of 50 percent and the sorted build allowed.
        const uint8_t attributes = FieldAttributes(d, j);
        if (IsKeyedFieldType(type) && (attributes & kFieldIndexed) &&
            (attributes & kFieldIndexBeingBuilt))
            // False when already queued; a memory error stays the last error
            (void)QueueIndexCreation(db, d, j, 0, 50, 1);
    }
}

// The block is enlarged before the count is raised, so a memory failure leaves the queue as it was
// and sets the engine error. A full queue answers false without an error.
bool AppendJob(DataFileContext& db, const IndexJob& job) {
    const int32_t count = IndexJobCount(db);
    // The count is stored in 16 bits, so 32767 is the last value it can hold.
    if (count >= 32767) return false;
    const Size size = Size(count + 1) * Size(sizeof(IndexJob));
    if (!db.fIndexJobs) {
        db.fIndexJobs = NewHandleClear(size);
        if (!db.fIndexJobs) return SetEngineError(memFullErr), false;
    } else {
        SetHandleSize(db.fIndexJobs, size);
        const OSErr err = MemError();
        if (err != noErr) return SetEngineError(err), false;
    }
    // The job address is computed after the resize because the block may have moved.
    std::memcpy(Jobs(db) + count, &job, sizeof job);
    db.fIndexJobCount = int16_t(count + 1);
    return true;
}

} // namespace

// Clearing the whole record gives depth 0, which makes firstField the indexed field itself until a
// path is added.
IndexDefinition MakeIndexDefinition(int16_t table, int16_t firstField) {
    IndexDefinition definition;
    std::memset(&definition, 0, sizeof definition);
    definition.fKind = kFieldIndexDefinition;
    definition.fTable = table;
    definition.fFirstField = firstField;
    return definition;
}

// The kind and the flag byte take no part in the comparison; a caller that cares about the kind
// tests it itself.
bool SameIndexDefinition(const IndexDefinition& a, const IndexDefinition& b) {
    if (a.fTable != b.fTable || a.fFirstField != b.fFirstField || a.fDepth != b.fDepth)
        return false;
    // The depth is brought into the range of the path array first, so a damaged record cannot lead
    // the loop outside it: -3 compares no entries and 9 compares five. Entries past the depth may
    // differ.
    const int32_t depth = a.fDepth < 0                            ? 0
                          : a.fDepth > kIndexDefinitionPathLength ? kIndexDefinitionPathLength
                                                                  : a.fDepth;
    for (int32_t i = 0; i < depth; ++i)
        if (a.fPath[i] != b.fPath[i]) return false;
    return true;
}

// The search works on a copy, so the caller's definition changes only when the whole path was
// found.
bool FindFieldPath(Handle table, Handle subtable, int16_t field, IndexDefinition& definition) {
    if (!table || !subtable) return false;
    IndexDefinition trial = definition;
    if (!FindFrom(table, subtable, field, trial, 0)) return false;
    definition = trial;
    return true;
}

// Takes the first table, in list order, that is d itself or contains d below it, and appends a
// creation job with the resulting definition. False can mean no descriptor, no table found, a
// creation already in the queue, a full queue or no memory; only the memory case sets the engine
// error here.
bool QueueIndexCreation(DataFileContext& db, Handle d, int16_t field, int16_t requester,
                        int16_t fill, uint8_t sortedAllowed) {
    if (!d) return false;
    IndexDefinition definition{};
    bool found = false;
    const int32_t tables = TableListCount(db.fTableList);
    for (int32_t t = 1; t <= tables && !found; ++t) {
        const TableEntry* entry = GetTableEntry(db.fTableList, t);
        Handle table = FromRef32As<char*>(entry->fDescriptor);
        // Built anew for each table, so the table number always belongs to the table being tried.
        // When the table is d itself, the depth stays 0 and no path is needed.
        definition = MakeIndexDefinition(int16_t(t), field);
        found = table == d || FindFieldPath(table, d, field, definition);
    }
    if (!found) return false;
    const int32_t count = IndexJobCount(db);
    // A creation that waits or runs blocks a second one. A deletion job of the same definition
    // does not, so an index can be queued for creation behind its own deletion.
    for (int32_t i = count; i >= 1; --i) {
        const IndexJob* job = GetIndexJob(db, i);
        const uint8_t state = IndexJobState(*job);
        if ((state == kIndexJobCreateQueued || state == kIndexJobCreateRunning) &&
            SameIndexDefinition(job->fDefinition, definition))
            return false;
    }
    IndexJob job;
    std::memset(&job, 0, sizeof job);
    job.fRequester = requester;
    job.fFill = fill;
    job.fSortedAllowed = sortedAllowed;
    job.fDefinition = definition;
    // The state sits in the high byte and the low byte is 0; IndexJobState shifts it down again.
    job.fCode = int16_t(kIndexJobCreateQueued << 8);
    return AppendJob(db, job);
}

// Each branch restores what it wrote, so the definition comes back to the caller unchanged. A null
// descriptor queues nothing.
void QueueMarkedIndexes(DataFileContext& db, Handle d, IndexDefinition& definition) {
    if (!d) return;
    QueueMarkedFrom(db, d, definition, 0);
}

// The stored count is not believed beyond what the block holds: with 50-byte jobs, a count of 5
// over a 120-byte block answers 2. A negative count answers 0.
int32_t IndexJobCount(const DataFileContext& db) {
    if (!Jobs(db) || db.fIndexJobCount <= 0) return 0;
    const int32_t held = GetHandleSize(db.fIndexJobs) / int32_t(sizeof(IndexJob));
    return db.fIndexJobCount < held ? db.fIndexJobCount : held;
}

// The pointer leads into the queue's block, so it must not be kept across an append or a removal.
const IndexJob* GetIndexJob(const DataFileContext& db, int32_t i) {
    if (i < 1 || i > IndexJobCount(db)) return nullptr;
    return Jobs(db) + (i - 1);
}

// Handle and count are reset together, so a second call does nothing and the next append starts a
// new queue.
void DisposeIndexJobs(DataFileContext& db) {
    if (db.fIndexJobs) DisposeHandle(db.fIndexJobs);
    db.fIndexJobs = nullptr;
    db.fIndexJobCount = 0;
}

// --- deletion jobs and the queue's head ---

namespace {

// Closes the gap by moving the later jobs down one place, then shrinks the block. Removing job 2
// of 4 moves two jobs. The ranges overlap, hence memmove, and the numbers of the later jobs drop
// by one. A number outside the queue is ignored.
void RemoveJobAt(DataFileContext& db, int32_t i) {
    const int32_t count = IndexJobCount(db);
    if (i < 1 || i > count) return;
    IndexJob* jobs = Jobs(db);
    std::memmove(jobs + (i - 1), jobs + i, size_t(count - i) * sizeof(IndexJob));
    db.fIndexJobCount = int16_t(count - 1);
    SetHandleSize(db.fIndexJobs, Size(count - 1) * Size(sizeof(IndexJob)));
}

// Carries over table, first field, depth and path, so that an existing index can be compared with
// queued jobs by SameIndexDefinition.
IndexDefinition DefinitionOfDescriptor(const IndexDescriptor& d) {
    IndexDefinition definition = MakeIndexDefinition(d.fTable, d.fFirstField);
    definition.fDepth = d.fDepth;
    for (int32_t k = 0; k < kIndexDefinitionPathLength; ++k)
        definition.fPath[k] = d.fPath[k];
    return definition;
}

} // namespace

// Cancels a build of the same index, withdraws its queued creations and then appends one deletion
// job. A deletion that is already queued or running counts as success, so asking twice adds
// nothing.
bool QueueIndexDeletion(DataFileContext& db, int16_t n) {
    const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, n);
    if (!d || n < 1) return false;
    const IndexDefinition definition = DefinitionOfDescriptor(*d);
    IndexBuilderState& builder = db.fIndexBuilder;
    // SameIndexDefinition ignores the kind, so the builder's definition is tested for being a
    // field index first.
    if (builder.fBuilding.fKind == kFieldIndexDefinition &&
        SameIndexDefinition(builder.fBuilding, definition))
        builder.fCancelCurrent = true;
    bool deletionQueued = false;
    // Runs from the last job to the first: a removal renumbers only the jobs behind it, which have
    // been looked at already. A creation that is running stays in the queue, because its build is
    // ended through the cancel flag instead.
    for (int32_t i = IndexJobCount(db); i >= 1; --i) {
        const IndexJob* job = GetIndexJob(db, i);
        if (!SameIndexDefinition(job->fDefinition, definition)) continue;
        const uint8_t state = IndexJobState(*job);
        if (state == kIndexJobCreateQueued)
            RemoveJobAt(db, i);
        else if (state == kIndexJobDeleteQueued || state == kIndexJobDeleteRunning)
            deletionQueued = true;
    }
    if (deletionQueued) return true;
    IndexJob job;
    std::memset(&job, 0, sizeof job);
    job.fIndex = n;
    job.fDefinition = definition;
    job.fCode = int16_t(kIndexJobDeleteQueued << 8);
    return AppendJob(db, job);
}

void RemoveHeadIndexJob(DataFileContext& db) {
    RemoveJobAt(db, 1);
}

IndexJob* GetIndexJobForChange(DataFileContext& db, int32_t i) {
    if (i < 1 || i > IndexJobCount(db)) return nullptr;
    return Jobs(db) + (i - 1);
}

// Walks from the table down the path. With first field 4, path 2, 3 and depth 2, field 4 must be a
// subtable of the table and field 2 a subtable of that one; the answer is the innermost descriptor
// with field 3. Any failure leaves a null descriptor and field 0.
bool ResolveIndexDefinition(DataFileContext& db, const IndexDefinition& definition, Handle given,
                            Handle* descriptor, int16_t* field) {
    *descriptor = nullptr;
    *field = 0;
    if (definition.fKind != kFieldIndexDefinition) return false;
    Handle d = given;
    // Table number 0 names no table of the list; the walk then starts at the descriptor the caller
    // gave.
    if (definition.fTable != 0) {
        const TableEntry* entry = GetTableEntry(db.fTableList, definition.fTable);
        d = entry ? FromRef32As<char*>(entry->fDescriptor) : nullptr;
    }
    // The depth is used as an index into the path, so it is checked before the walk.
    if (!d || definition.fDepth < 0 || definition.fDepth > kIndexDefinitionPathLength) return false;
    int16_t f = definition.fFirstField;
    for (int32_t step = 0; step < definition.fDepth; ++step) {
        if (f < 1 || f > DescriptorFieldCount(d) || GetFieldType(d, f) != FieldType::kSubtable)
            return false;
        d = SubtableDescriptor(d, f);
        if (!d) return false;
        f = definition.fPath[step];
    }
    // The last field has to exist in the descriptor reached, but its type is not tested here.
    if (f < 1 || f > DescriptorFieldCount(d)) return false;
    *descriptor = d;
    *field = f;
    return true;
}

// --- descriptors ---

namespace {

constexpr OSErr kErrNoSpace = -9999;
constexpr int16_t kStructureAlertNoIndexSpace = 10;
// Addresses at or below this hold nothing of an index.
constexpr DataAddress kLowestIndexData = 8714;

TableDirectoryHeader DirectoryHeader(const DataFileContext& db) {
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
    return header;
}

// Both changed marks are set together with the bytes, so a header change cannot be stored without
// the file counting as changed.
void StoreDirectoryHeader(DataFileContext& db, const TableDirectoryHeader& header) {
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
    db.fDirectoryChanged = true;
    db.fDataChanged = true;
}

// Rounds up to whole blocks: 512 bytes need one block, 513 need two and 0 need none.
int32_t Blocks(int32_t bytes) {
    return (bytes + kIndexDirectoryBlock - 1) / kIndexDirectoryBlock;
}

// Answers the -1 that CreateIndexDescriptor returns on failure, so a caller can alert, record the
// error and leave in one statement.
int16_t FailDescriptor(OSErr err) {
    StorageAlertServices().ErrorAlertOS(kStructureAlertNoIndexSpace, err);
    SetEngineError(err);
    return -1;
}

// The bytes are copied because p need not be aligned. On a little-endian host the bytes 00 00 02
// 00 with native false give 512.
int32_t LongInFileOrder(const uint8_t* p, bool native) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if (!native) v = __builtin_bswap32(v);
    return int32_t(v);
}

} // namespace

// Every resource is taken before the header or a descriptor is changed, and each failure path
// gives back what was taken so far.
int16_t CreateIndexDescriptor(DataFileContext& db, uint8_t keyType,
                              const IndexDefinition& definition) {
    if (!db.fDirectory || GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize)
        return FailDescriptor(paramErr);
    Handle fields = nullptr;
    int16_t field = 0;
    int32_t alphaLength = 0;
    // A definition that cannot be resolved does not stop the creation; the page capacity is then
    // computed with an alpha length of 0.
    if (ResolveIndexDefinition(db, definition, nullptr, &fields, &field))
        alphaLength = FieldAlphaLength(fields, field);
    const int32_t capacity = IndexPageCapacity(keyType, alphaLength);
    const DataAddress directory = AllocateDataSpace(db, kIndexDirectorySize, 0, 0);
    if (directory < 0) return FailDescriptor(kErrNoSpace);
    if (!db.fIndexDescriptors) {
        db.fIndexDescriptors = NewHandle(0);
        if (!db.fIndexDescriptors) {
            FreeDataSpace(db, directory, kIndexDirectorySize);
            return FailDescriptor(memFullErr);
        }
    }
    int16_t index = 0;
    // A deleted descriptor is taken over in place. The table of descriptors then keeps its size,
    // and neither its stored place nor the header changes.
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    for (int32_t i = 1; i <= count && index == 0; ++i)
        if (GetIndexDescriptor(db.fIndexDescriptors, i)->fKeyType == kDeletedIndexKeyType)
            index = int16_t(i);
    if (index == 0) {
        if (count >= 8191) {
            FreeDataSpace(db, directory, kIndexDirectorySize);
            return FailDescriptor(kErrNoSpace);
        }
        TableDirectoryHeader header = DirectoryHeader(db);
        const int32_t oldBytes = count * kIndexDescriptorSize;
        const int32_t newBytes = (count + 1) * kIndexDescriptorSize;
        const bool hadPlace = header.fIndexTable >= 0;
        // New space is needed when the table has no place yet or when one more descriptor takes it
        // into another block; otherwise the descriptor fits into the block already owned.
        const bool moves = !hadPlace || Blocks(newBytes) > Blocks(oldBytes);
        // The larger place first: a failure leaves the old one in use and every descriptor as
        // it was.
        const DataAddress place =
            moves ? AllocateDataSpace(db, kIndexDirectoryBlock * Blocks(newBytes), 0, 0)
                  : header.fIndexTable;
        if (place < 0) {
            FreeDataSpace(db, directory, kIndexDirectorySize);
            return FailDescriptor(kErrNoSpace);
        }
        SetHandleSize(db.fIndexDescriptors, newBytes);
        if (MemError() != noErr) {
            // Without a move, place is the space still in use by the existing descriptors and must
            // not be freed.
            if (moves) FreeDataSpace(db, place, kIndexDirectoryBlock * Blocks(newBytes));
            FreeDataSpace(db, directory, kIndexDirectorySize);
            return FailDescriptor(memFullErr);
        }
        std::memset(*db.fIndexDescriptors + oldBytes, 0, kIndexDescriptorSize);
        // The old space goes only now, when the larger place and the larger handle are both there.
        if (moves && hadPlace) {
            FreeDataSpace(db, header.fIndexTable, kIndexDirectoryBlock * Blocks(oldBytes));
            // Every descriptor is written again at the new place.
            for (int32_t i = 1; i <= count; ++i)
                GetIndexDescriptor(db.fIndexDescriptors, i)->fFlags |=
                    uint8_t(kIndexDescriptorChanged | kIndexDirectoryChanged);
        }
        header.fIndexTable = place;
        header.fIndexCount = int16_t(count + 1);
        StoreDirectoryHeader(db, header);
        index = int16_t(count + 1);
    }
    // Fetched after the handle may have grown, since growing can move it.
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, index);
    IndexDescriptor fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.fPageCount = 0;
    // -1 stands for no root page and for an empty chain of free pages; NewIndexPage tests the
    // chain head for it.
    fresh.fRoot = -1;
    fresh.fFreeHead = -1;
    fresh.fKeyType = keyType;
    fresh.fDirectory = directory;
    fresh.fFlags = uint8_t(kIndexDescriptorChanged | kIndexDirectoryChanged);
    // BeginIndexAccess doubles this value again, so an odd capacity loses one key: 51 is stored as
    // 25 and used as 50.
    fresh.fHalfPageSize = uint8_t(capacity / 2);
    fresh.fFirstField = definition.fFirstField;
    fresh.fTable = definition.fTable;
    fresh.fDepth = definition.fDepth;
    for (int32_t k = 0; k < kIndexPathLength; ++k)
        fresh.fPath[k] = definition.fPath[k];
    // The whole record is replaced, so nothing of a deleted index, such as its cached tables,
    // survives in a reused slot.
    std::memcpy(d, &fresh, sizeof fresh);
    db.fDataChanged = true;
    return index;
}

OSErr DeleteIndexStorage(DataFileContext& db, int16_t n) {
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, n);
    if (!d || n < 1) return paramErr;
    IStorageProcessServices& process = StorageProcessServices();
    // The cached pages and their page tree.
    TakeStorageLock(StorageLockArray::kFlushIndexWalk, n);
    // The work below uses this copy, because the descriptor's block can move while space is freed
    // and other processes run.
    IndexDescriptor kept;
    std::memcpy(&kept, d, sizeof kept);
    // The walk only collects page numbers. The pages are forgotten after it has ended and its lock
    // is released, so the page tree does not change under the walk.
    std::vector<int32_t> cached;
    ForEachCachedIndexPage(
        db, n,
        [](int32_t p, Handle, void* context) {
            static_cast<std::vector<int32_t>*>(context)->push_back(p);
        },
        &cached);
    ReleaseStorageLock(StorageLockArray::kFlushIndexWalk, n);
    for (int32_t p : cached)
        ForgetIndexPage(db, p, n);

    // These three locks are held until the descriptor is marked deleted and are released in the
    // reverse order.
    TakeStorageLock(StorageLockArray::kIndexPageAddress, n);
    TakeStorageLock(StorageLockArray::kIndexPageAddress2, n);
    TakeStorageLock(StorageLockArray::kIndex, n);
    OSErr err = noErr;
    // A page count outside the valid range is treated as 0, so no page addresses are followed from
    // such a descriptor.
    const int32_t pageCount =
        kept.fPageCount > 0 && kept.fPageCount <= kMaxIndexPages ? kept.fPageCount : 0;
    const int32_t groups = (pageCount + kIndexEntriesPerPage - 1) / kIndexEntriesPerPage;
    std::vector<DataAddress> directory(size_t(groups), 0);
    Handle cachedDirectory = FromRef32As<char*>(kept.fCachedDirectory);
    // The cached directory is preferred to the stored one and is in host order, so its entries
    // need no conversion. Groups beyond its end keep address 0.
    if (cachedDirectory) {
        const int32_t held = CacheGetHandleSize(cachedDirectory) / 4;
        for (int32_t g = 0; g < groups && g < held; ++g)
            directory[size_t(g)] = reinterpret_cast<const int32_t*>(*cachedDirectory)[g];
    } else if (kept.fDirectory <= kLowestIndexData) {
        // -1 marks that there is nothing to free: the freeing is skipped and the value is
        // answered, but it does not become the engine error.
        err = -1;
    } else if (groups > 0) {
        std::vector<uint8_t> bytes(size_t(groups) * 4);
        err = ReadDataAtAddress(db, bytes.data(), int32_t(bytes.size()), kept.fDirectory, 0, true);
        for (int32_t g = 0; g < groups && err == noErr; ++g)
            directory[size_t(g)] = LongInFileOrder(bytes.data() + 4 * g, db.fNative);
    }
    if (err == noErr) {
        IStorageProgressServices& progress = StorageProgressServices();
        Str255 title = {0};
        GetIndString(title, kIndexDeletionTitleList, kIndexDeletionTitleItem);
        progress.ProgressOpen(title);
        progress.ProgressSetValue(0, pageCount, false);
        int32_t freed = 0;
        Handle cachedPages = FromRef32As<char*>(kept.fCachedPages);
        const int32_t heldPages = cachedPages ? CacheGetHandleSize(cachedPages) / 4 : 0;
        std::vector<uint8_t> page(kIndexAddressPageSize);
        for (int32_t g = 0; g < groups && err == noErr; ++g) {
            Handle block = g < heldPages
                               ? FromRef32As<char*>(reinterpret_cast<uint32_t*>(*cachedPages)[g])
                               : nullptr;
            // Cached blocks are in host order; only a page read from the file takes over the
            // file's order.
            bool native = true;
            if (block) {
                // The entries are worked on in a copy, so no pointer into the cache is held while
                // the loop frees space and yields.
                std::memcpy(page.data(), *block, kIndexAddressPageSize);
            } else if (directory[size_t(g)] > kLowestIndexData) {
                err = ReadDataAtAddress(db, page.data(), kIndexAddressPageSize,
                                        directory[size_t(g)], 0, true);
                native = db.fNative;
            } else {
                continue;
            }
            for (int32_t e = 0; e < kIndexEntriesPerPage && err == noErr; ++e) {
                const DataAddress address = LongInFileOrder(page.data() + 8 * e, native);
                const int32_t size = LongInFileOrder(page.data() + 8 * e + 4, native);
                // A free page holds a chain link with size 0 instead of an address, so this test
                // passes over it.
                if (address > 0 && size > 0) {
                    FreeDataSpace(db, address, size);
                    progress.ProgressSetValue(++freed, pageCount, false);
                }
                process.YieldIfSliceUsed();
            }
            // The page-address page goes after the pages it lists. After a read error the groups
            // not yet reached and the directory itself stay allocated.
            if (err == noErr && directory[size_t(g)] > 0)
                FreeDataSpace(db, directory[size_t(g)], kIndexAddressPageSize);
        }
        progress.ProgressClose();
        if (err == noErr) FreeDataSpace(db, kept.fDirectory, kIndexDirectorySize);
    }
    DisposeIndexAddressTables(db, n);
    // Done after an error as well. The deleted key type is what lets CreateIndexDescriptor take
    // the slot again, and with the directory bit cleared only the descriptor itself is still
    // marked for writing.
    kept.fKeyType = kDeletedIndexKeyType;
    kept.fUse = 0;
    kept.fCachedDirectory = 0;
    kept.fCachedPages = 0;
    kept.fFlags = uint8_t((kept.fFlags | kIndexDescriptorChanged) & ~kIndexDirectoryChanged);
    // The descriptor is looked up again, since the earlier pointer may be stale by now.
    if ((d = GetIndexDescriptor(db.fIndexDescriptors, n))) std::memcpy(d, &kept, sizeof kept);
    db.fDataChanged = true;
    ReleaseStorageLock(StorageLockArray::kIndex, n);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, n);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress, n);
    if (err != noErr && err != -1) SetEngineError(err);
    return err;
}
