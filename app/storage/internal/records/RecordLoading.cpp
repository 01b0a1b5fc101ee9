/*
 * Brings records from the data file, its cache or an open transaction into record buffers, and
 * tracks the record each table has current. LoadCurrentRecordEx unloads the old record and calls
 * LoadRecord, which picks the source and has the image checked, then unpacked. Outcomes go into
 * the table's TableRecordState and gRecordLoadError. The transaction trees map a record number to
 * the transaction's own image, and LoadRecord asks them before it turns to the file. The write
 * turn gives a data file to one process at a time, with nesting.
 */
#include "storage/Records.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

// Holds the result of the latest load; LoadRecord and LoadRecordFromFile set it on success too, so
// a good load clears an earlier error.
int16_t gRecordLoadError = 0;

namespace {

// Numbers from here up are a transaction's temporary numbers and go into the second tree. Numbers
// from 256 * 256 * 256 (16777216) up to this base belong to neither tree.
constexpr int32_t kTransactionBase = 18000000;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? Ref(e->fDescriptor) : nullptr;
}

int32_t RecordSlots(const DataFileContext& db, int16_t t) {
    // Any doubt about the table or its directory answers 0 slots, which makes LoadRecord refuse
    // every number it would look up in the file.
    if (!db.fDirectory || t < 1) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    if (t > header.fTableCount || GetHandleSize(db.fDirectory) < TableDirectorySize(t)) return 0;
    TableDirectoryEntry entry;
    LoadTableDirectoryEntry(bytes + TableDirectoryEntryOffset(t), &entry);
    return entry.fRecordSlots;
}

void WaitTicksSpinning(uint32_t ticks) {
    const uint32_t start = TickCount();
    uint32_t moved = 0;
    do {
        const uint32_t now = TickCount();
        moved = now >= start ? now - start : start - now;
    } while (moved < ticks);
}

Handle EmptyBuffer(Handle descriptor) {
    return StorageAccessServices().NewRecordBuffer(descriptor, nullptr);
}

// --- unpacking ---

// Unpacks one image (already checked) at p with avail bytes, the record's own or one of its
// sub-records'; *spans receives its bytes. Null when memory runs short, with nothing left
// allocated.
Handle UnpackSubRecord(Handle d, const uint8_t* p, int64_t avail, int64_t* spans) {
    // Nothing here checks bounds, so CheckRecordImage must have passed the image first. Its parts
    // follow each other: header, one 4-byte entry per field, fixed data, the sub-records of each
    // subtable field, then the variable-length values. With 3 fields and 20 bytes of fixed data,
    // the data starts 12 bytes after the header and the sub-records 32 bytes after it.
    const int32_t fixed = LoadS16Native(p + 2);
    const int32_t n = LoadS16Native(p + 4);
    Handle buffer = AllocateRecordBuffer(n, fixed);
    if (!buffer) return nullptr;
    const int64_t data = kRecordImageHeaderSize + 4 * int64_t{n};
    {
        RecordBufferHeader* h = BufferHeader(buffer);
        h->fVariableData = p[6] ? 1 : 0;
        h->fHasSubtables = p[7] ? 1 : 0;
        h->fPackedSize = static_cast<int16_t>(fixed);
        std::memcpy(BufferData(buffer), p + data, fixed);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* e = p + kRecordImageHeaderSize + 4 * i;
            FieldSlot* s = BufferSlot(buffer, i + 1);
            s->fType = e[0];
            s->fOwned = 0;
            s->fOffset = LoadS16Native(e + 2);
            s->fValue = 0;
            s->fCounter = 0;
        }
    }
    int64_t pos = data + fixed;
    if (p[7]) {
        for (int32_t i = 0; i < n; ++i) {
            if (static_cast<FieldType>(p[kRecordImageHeaderSize + 4 * i]) != FieldType::kSubtable)
                continue;
            Handle sub = d ? SubtableDescriptor(d, i + 1) : nullptr;
            const int16_t offset = BufferSlot(buffer, i + 1)->fOffset;
            // Clears what the image held in the field's 8 bytes. The first 4 then take the
            // reference to the first sub-record, so an empty subtable stays zero.
            std::memset(BufferData(buffer) + offset, 0, 8);
            Handle last = nullptr;
            // A 16-bit zero ends the field's list. Its 2 bytes are skipped after the loop, and
            // they are present for an empty list as well.
            while (LoadU16Native(p + pos) != 0) {
                int64_t subSpans = 0;
                // Without a descriptor the sub-records are dropped, but pos must still pass them
                // or all that follows would be read from the wrong place. CheckRecordImage serves
                // here to measure their length.
                if (!sub) {
                    int32_t consumed = 0;
                    CheckRecordImage(p + pos, static_cast<int32_t>(avail - pos), nullptr, nullptr,
                                     &consumed);
                    pos += consumed;
                    continue;
                }
                Handle record = UnpackSubRecord(sub, p + pos, avail - pos, &subSpans);
                if (!record) {
                    FreeRecordBuffer(buffer);
                    return nullptr;
                }
                pos += subSpans;
                // The slot and the fixed data refer to the first sub-record; each later one hangs
                // from its predecessor, so both links run in stored order.
                if (!last) {
                    BufferSlot(buffer, i + 1)->fValue = ToRef32(record);
                    Store32Native(BufferData(buffer) + offset, ToRef32(record));
                } else {
                    BufferHeader(last)->fAllLink = ToRef32(record);
                    BufferHeader(last)->fSubselectionLink = ToRef32(record);
                }
                last = record;
            }
            pos += 2;
        }
    }
    if (p[6]) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* e = p + kRecordImageHeaderSize + 4 * i;
            const auto type = static_cast<FieldType>(e[0]);
            // A zero second byte in the entry means that no value was stored, and no length
            // either, so pos stays put. A 5-byte value moves pos by 9: 4 for the length, 5 for the
            // bytes.
            if (!e[1] || !IsVariableFieldType(type)) continue;
            const int32_t length = LoadS32Native(p + pos);
            pos += 4;
            Handle value = type == FieldType::kText ? CacheNewHandle(length, kCacheKindFieldValue)
                                                    : NewHandle(length);
            if (!value) {
                FreeRecordBuffer(buffer);
                return nullptr;
            }
            std::memcpy(*value, p + pos, length);
            pos += length;
            FieldSlot* s = BufferSlot(buffer, i + 1);
            s->fValue = ToRef32(value);
            s->fOwned = 1;
            s->fOffset = 0;
        }
    }
    // The values as loaded, from which a save or a deletion takes the keys to remove.
    Handle loaded = CopyLoadedValues(buffer);
    // The recursion passes here too, so each sub-record carries its own copy of its loaded values.
    if (!loaded) {
        FreeRecordBuffer(buffer);
        return nullptr;
    }
    BufferHeader(buffer)->fLoadedValues = static_cast<int32_t>(ToRef32(loaded));
    *spans = pos;
    return buffer;
}

// Shows a failed unpack of record n of table t (no memory with the database alert, anything
// else with the index alert) and sets the engine error flag; the unpacker has already freed
// what it built.
void DisposePartialRecord(OSErr err, int16_t t, int32_t n) {
    if (err == memFullErr)
        StorageAlertServices().ErrorAlertDatabase(kAlertContextRecordLoad, err, t, n);
    else
        StorageAlertServices().ErrorAlertIndex(kAlertContextRecordLoad, err, t, n);
    gStorageFlag = 1;
    SetEngineError(err);
}

// Falls back to the caller's local state when the table has none, so results can be written
// without a null test. Comparing the answer with &local shows whether the load is for a table's
// current record, which the callers require before taking a record lock.
TableRecordState* StateOf(int16_t t, TableRecordState* local) {
    StorageTableState state;
    if (StorageAccessServices().CurrentTableState(t, &state) && state.fRecord) return state.fRecord;
    return local;
}

// Reads and unpacks; the error on failure (*buffer then holds an empty buffer or none), else 0.
OSErr LoadFromFile(DataFileContext& db, Handle d, Handle* buffer, int32_t n, int16_t t,
                   DataAddress address, int32_t size, TableRecordState* state) {
    int32_t length = size;
    bool notCached = false;
    Handle block = ReadRecordImageSized(db, d, t, n, address, &length, &notCached);
    // The sized read can ask for another attempt that does not rely on the given size; other
    // failures are returned.
    if (!block && gLastError == kErrTryUnsizedRead)
        block = ReadRecordImage(db, d, t, n, address, &length, &notCached);
    if (!block) {
        const OSErr err = gLastError ? gLastError : OSErr(kErrDamagedRecord);
        *buffer = EmptyBuffer(d);
        gStorageFlag = 1;
        return SetEngineError(err);
    }
    state->fStoredAddress = address;
    state->fImageSize = length;
    OSErr err = noErr;
    {
        // Unpacking allocates memory while reading through a raw pointer into the block, so the
        // block stays locked until the values are copied out.
        CacheLock lock(block);
        *buffer = UnpackRecordImage(
            db, d, reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize, length, n, t);
    }
    if (*buffer) {
        ResetSubtableStates(db, d);
        state->fLocked = state->fReadOnly;
    } else {
        err = gLastError ? gLastError : OSErr(kErrDamagedRecord);
        *buffer = EmptyBuffer(d);
        state->fLocked = 1;
    }
    state->fImageSize = RecordImageSize(d, *buffer);
    // A block the cache did not keep belongs to this function; a cached one stays with the cache.
    if (notCached) CacheDisposeHandle(block);
    return SetEngineError(err);
}

// --- transaction trees ---

struct TreeSlot {
    uint32_t* fRoot;
    int32_t fIndex;
};

// Splits a number into tree and position: 5 gives tree 0, position 5, and 18000005 gives tree 1,
// position 5. A negative number is looked up under its positive counterpart, which INT32_MIN does
// not have, so it is refused.
bool TreeOf(int32_t n, int16_t t, TreeSlot* slot) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state) || !state.fTransactionTrees)
        return false;
    if (n == INT32_MIN) return false;
    int32_t m = n < 0 ? -n : n;
    int tree = 0;
    if (m >= kTransactionBase) {
        tree = 1;
        m -= kTransactionBase;
    }
    if (m >= 256 * 256 * 256) return false;
    slot->fRoot = state.fTransactionTrees + tree;
    slot->fIndex = m;
    return true;
}

uint32_t* NodeEntries(Handle node) {
    return reinterpret_cast<uint32_t*>(*node);
}

// A node is 256 references of 4 bytes. It must start cleared, because zero stands for an absent
// child or an absent entry.
Handle NewTreeNode() {
    Handle node = CacheNewHandle(1024, kCacheKindTransactionNode);
    if (node) std::memset(*node, 0, 1024);
    return node;
}

// The leaf node for index m, made when make is set. The root reference is reread after every
// allocation, which may move the table state's neighbours but never the state itself.
Handle TreeLeaf(uint32_t* root, int32_t m, bool make) {
    // Each level uses one byte of m: 0x012345 goes through entry 0x01, then 0x23, and the caller
    // takes entry 0x45 of the leaf node. If an allocation fails midway, the nodes already made
    // stay linked in the tree.
    Handle level1 = Ref(*root);
    if (!level1) {
        if (!make || !(level1 = NewTreeNode())) return nullptr;
        *root = ToRef32(level1);
    }
    Handle level2 = Ref(NodeEntries(level1)[m >> 16]);
    if (!level2) {
        if (!make || !(level2 = NewTreeNode())) return nullptr;
        NodeEntries(level1)[m >> 16] = ToRef32(level2);
    }
    Handle level3 = Ref(NodeEntries(level2)[(m >> 8) & 0xFF]);
    if (!level3) {
        if (!make || !(level3 = NewTreeNode())) return nullptr;
        NodeEntries(level2)[(m >> 8) & 0xFF] = ToRef32(level3);
    }
    return level3;
}

// A leaf value has four forms: 0 is no entry, -1 a deleted record or a number without an image,
// any other odd value a place in the transaction file plus one, and an even value a reference to a
// block in memory. Block references must therefore be even.
bool IsBlockLeaf(int32_t leaf) {
    return leaf != 0 && leaf != -1 && (leaf & 1) == 0;
}

// Children go before their node, whose entries are needed to reach them. On level 3, entries that
// are not blocks own no memory.
void DisposeTreeLevel(Handle node, int32_t level) {
    if (!node) return;
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t entry = NodeEntries(node)[i];
        if (level < 3) {
            DisposeTreeLevel(Ref(entry), level + 1);
        } else if (IsBlockLeaf(static_cast<int32_t>(entry))) {
            CacheDisposeHandle(Ref(entry));
        }
    }
    CacheDisposeHandle(node);
}

} // namespace

// --- unpacking ---

Handle UnpackRecordImage(const DataFileContext& db, Handle descriptor, const uint8_t* image,
                         int32_t length, int32_t n, int16_t t) {
    // A failed check shows the alert and registers the damage. Once the check has passed, a null
    // from the unpacker is taken for lack of memory and nothing is registered.
    if (!CheckRecordImage(image, length, descriptor, nullptr)) {
        DisposePartialRecord(kErrDamagedRecord, t, n);
        StorageDamageServices().RegisterDamagedRecord(&db, t, n);
        return nullptr;
    }
    int64_t spans = 0;
    Handle buffer = UnpackSubRecord(descriptor, image, length, &spans);
    if (!buffer) DisposePartialRecord(memFullErr, t, n);
    return buffer;
}

// --- loading ---

// Unpacks a record image held in a cache block (the transaction's own or the cache's copy of
// the file's); a damaged image leaves an empty buffer and answers the error.
static OSErr LoadCachedImage(DataFileContext& db, Handle descriptor, Handle block, Handle* buffer,
                             int32_t n, int16_t t, TableRecordState* state) {
    OSErr failure = noErr;
    {
        CacheLock held(block);
        *buffer = UnpackRecordImage(
            db, descriptor, reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize,
            CacheGetHandleSize(block) - kCachedImagePrefixSize, n, t);
    }
    if (*buffer) {
        ResetSubtableStates(db, descriptor);
        state->fLocked = state->fReadOnly;
    } else {
        failure = gLastError ? gLastError : OSErr(kErrDamagedRecord);
        *buffer = EmptyBuffer(descriptor);
    }
    state->fImageSize = RecordImageSize(descriptor, *buffer);
    return failure;
}

// A stored record loaded to be changed takes its record lock for the process; while another
// process holds it, the record counts as locked (it is read only).
static void TakeLoadedRecordLock(TableRecordState* state, int32_t n, int16_t t) {
    if (state->fLocked || state->fNewRecord || n < 0 || n >= kTransactionBase) return;
    // UnloadCurrentRecord gives a lock back only while fLocked is 0, so a refused lock must set it
    // or the unload would return a lock this process does not hold.
    if (!TakeRecordLock(t, n, StorageProcessServices().CurrentProcessNumber())) state->fLocked = 1;
}

void LoadRecordFromFile(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n,
                        int16_t t, bool lock, DataAddress address, int32_t size) {
    TableRecordState local;
    TableRecordState* state = StateOf(t, &local);
    gRecordLoadError = LoadFromFile(db, descriptor, buffer, n, t, address, size, state);
    // Only a table state's record is unloaded again, which gives the lock back.
    if (gRecordLoadError == noErr && lock && state != &local) TakeLoadedRecordLock(state, n, t);
}

// The sources are tried in a fixed order: the transaction's image, its deletions and temporary
// numbers, the cache, then the file. Asking the cache or the file earlier would show a record as
// it was before the transaction changed it.
void LoadRecord(DataFileContext& db, Handle descriptor, Handle* buffer, int32_t n, int16_t t,
                bool lock) {
    *buffer = nullptr;
    TableRecordState local;
    TableRecordState* state = StateOf(t, &local);
    const uint32_t generation = PurgeGeneration();
    state->fNewRecord = 0;
    state->fLocked = state->fReadOnly;
    OSErr failure = noErr;
    const int32_t leaf =
        n >= 0 && StorageProcessServices().TransactionOpen() ? GetTransactionRecord(n, t) : 0;
    if (IsBlockLeaf(leaf)) {
        // The image the transaction saved; it has no place in the data file yet.
        Handle block = Ref(static_cast<uint32_t>(leaf));
        state->fStoredAddress = 0;
        failure = LoadCachedImage(db, descriptor, block, buffer, n, t, state);
    } else if (leaf == -1 ||
               (n >= kTransactionBase && StorageProcessServices().TransactionOpen())) {
        // Deleted in the transaction, or a temporary number without an image: a free number.
        *buffer = EmptyBuffer(descriptor);
        // Both flags keep a lock from being taken, and fLocked also keeps the unload from giving
        // one back.
        state->fLocked = 1;
        state->fNewRecord = 1;
    } else if (n < 0 || n >= RecordSlots(db, t)) {
        gStorageFlag = 1;
        *buffer = EmptyBuffer(descriptor);
        failure = kErrDamagedRecordAddress;
    } else if (Handle block = FindCachedRecordImage(db, n, t)) {
        // The block's prefix holds the record's file address from byte 2, so the address tables
        // need not be read.
        state->fStoredAddress = static_cast<DataAddress>(LoadU32Native(*block + 2));
        failure = LoadCachedImage(db, descriptor, block, buffer, n, t, state);
    } else {
        int32_t size = 0;
        const DataAddress address = GetRecordAddress(db, n, t, &size);
        if (address == kAddressError) {
            if (gLastError == kErrDamagedRecordAddress)
                StorageDamageServices().RegisterDamagedRecord(&db, t, n);
            *buffer = EmptyBuffer(descriptor);
            failure = eofErr;
        } else if (address <= 0) {
            // A free record number, or a number whose record was never stored.
            *buffer = EmptyBuffer(descriptor);
            state->fLocked = 1;
            state->fNewRecord = 1;
        } else if (LoadFromFile(db, descriptor, buffer, n, t, address, size, state) != noErr) {
            // There is one retry after a short wait. The first attempt's buffer is freed
            // beforehand, since the second attempt overwrites the reference. fRetries counts the
            // loads that succeeded on the second attempt.
            StorageAccessServices().DisposeRecordBuffer(descriptor, *buffer);
            *buffer = nullptr;
            WaitTicksSpinning(kRecordRetryTicks);
            failure = LoadFromFile(db, descriptor, buffer, n, t, address, size, state);
            if (failure == noErr) ++db.fStatistics.fRetries;
        }
    }
    if (failure != noErr) {
        state->fLocked = 1;
        gStorageFlag = 1;
        SetEngineError(failure);
    } else if (lock && state != &local) {
        TakeLoadedRecordLock(state, n, t);
    }
    gRecordLoadError = failure;
    PurgeCacheIfPressed(generation);
}

void LoadCurrentRecordEx(DataFileContext& db, int32_t n, int16_t t, bool lock,
                         RecordLoadOptions& options) {
    StorageTableState table;
    if (!StorageAccessServices().CurrentTableState(t, &table) || !table.fRecord) return;
    if (options.fTables && t >= 0 && t < 256) SetBitInMask(options.fTables, t, 32);
    const bool report = options.fReport;
    // A skip works only together with fReport and serves for one call, as fSkip is cleared below.
    if (!(report && options.fSkip)) {
        // The old record goes before the access check, so a load refused for lack of rights leaves
        // the table without a current record.
        if (n != kKeepCurrentRecord) UnloadCurrentRecord(db, t);
        Handle d = DescriptorOf(db, t);
        TableRecordState* state = table.fRecord;
        if (n >= 0) {
            if (StorageAccessServices().MayReadTable(t)) {
                state->fLoaded = 1;
                state->fCurrentRecord = n;
                state->fChanged = 0;
                Handle buffer = nullptr;
                LoadRecord(db, d, &buffer, n, t, lock);
                // LoadRecord may have moved memory, never the state itself.
                state->fBuffer = ToRef32(buffer);
            } else if (report) {
                gStorageFlag = 1;
                gRecordLoadError = kErrNoAccessRight;
            }
        } else if (n != kNoCurrentRecord && n != kKeepCurrentRecord) {
            state->fLoaded = 1;
            state->fCurrentRecord = kNewRecordNumber;
            state->fBuffer = ToRef32(EmptyBuffer(d));
            state->fChanged = 1;
            state->fLocked = 0;
        }
    }
    if (report) options.fSkip = false;
    // The unload has already added one, so an ordinary load moves the counter by two and a skipped
    // one by one. Compare it for change, not distance.
    if (n != kKeepCurrentRecord) ++table.fRecord->fLoadCounter;
}

void LoadCurrentRecord(DataFileContext& db, int32_t n, int16_t t, bool lock, bool skip) {
    RecordLoadOptions options;
    options.fTables = StorageProcessServices().RecordLoadTables();
    options.fReport = true;
    options.fSkip = skip;
    LoadCurrentRecordEx(db, n, t, lock, options);
}

void UnloadCurrentRecord(DataFileContext& db, int16_t t) {
    // A negative number unloads table -t but keeps the record lock: -3 empties table 3 and leaves
    // its record held.
    const int16_t table = t < 0 ? static_cast<int16_t>(-t) : t;
    StorageTableState parts;
    if (!StorageAccessServices().CurrentTableState(table, &parts) || !parts.fRecord) return;
    TableRecordState* state = parts.fRecord;
    Handle d = DescriptorOf(db, table);
    state->fChanged = 0;
    if (state->fLoaded) {
        Handle buffer = Ref(state->fBuffer);
        // Cleared before the disposal, so the state does not refer to a buffer that is being
        // freed.
        state->fBuffer = 0;
        StorageAccessServices().DisposeRecordBuffer(d, buffer);
        // A record this process holds gives its lock back, unless the unload keeps it (-t).
        if (t > 0 && state->fCurrentRecord >= 0 && !state->fLocked)
            GiveBackRecordLock(table, state->fCurrentRecord,
                               StorageProcessServices().CurrentProcessNumber());
    }
    state->fCurrentRecord = kNoCurrentRecord;
    state->fLoaded = 0;
    state->fBuffer = 0;
    state->fLocked = 0;
    ++state->fLoadCounter;
    ResetSubtableStates(db, d);
}

// --- transaction trees ---

int32_t GetTransactionRecord(int32_t n, int16_t t) {
    TreeSlot slot;
    if (!TreeOf(n, t, &slot)) return 0;
    Handle leaf = TreeLeaf(slot.fRoot, slot.fIndex, false);
    if (!leaf) return 0;
    const auto value = static_cast<int32_t>(NodeEntries(leaf)[slot.fIndex & 0xFF]);
    // -1 is tested by itself because it is odd too, yet names no place in the transaction file.
    if (value == -1 || !(value & 1)) return value;
    // A block put aside in the transaction file comes back into a block of its own.
    if (n < 0) return 0;
    Handle block = ReadTransactionCacheImage(value - 1);
    if (!block) return 0;
    // The leaf is looked up again after the read. If it has gone, nothing would own the new block,
    // so the block is freed.
    leaf = TreeLeaf(slot.fRoot, slot.fIndex, false);
    if (!leaf) {
        CacheDisposeHandle(block);
        return 0;
    }
    NodeEntries(leaf)[slot.fIndex & 0xFF] = ToRef32(block);
    return static_cast<int32_t>(ToRef32(block));
}

// On success the tree owns the block in value and frees it when it is replaced or the tree is
// disposed of. On false nothing was stored, and the block is still the caller's.
bool SetTransactionRecordEntry(int32_t n, int16_t t, int32_t value) {
    TreeSlot slot;
    if (!TreeOf(n, t, &slot)) return false;
    Handle leaf = TreeLeaf(slot.fRoot, slot.fIndex, true);
    if (!leaf) return false;
    const auto old = static_cast<int32_t>(NodeEntries(leaf)[slot.fIndex & 0xFF]);
    Handle block = IsBlockLeaf(value) ? Ref(static_cast<uint32_t>(value)) : nullptr;
    if (IsBlockLeaf(old)) {
        Handle oldBlock = Ref(static_cast<uint32_t>(old));
        StorageProcessServices().WaitWhileFlushing(oldBlock);
        // The first 4 bytes of a block keep its place in the transaction file. They pass to the
        // new block from the old one or from an odd entry (4097 gives 4096). Storing the same
        // block again skips both copy and disposal.
        if (block && block != oldBlock) Store32Native(*block, LoadU32Native(*oldBlock));
        if (block != oldBlock) CacheDisposeHandle(oldBlock);
    } else if (old != -1 && (old & 1) && block) {
        Store32Native(*block, static_cast<uint32_t>(old - 1));
    }
    leaf = TreeLeaf(slot.fRoot, slot.fIndex, false);
    NodeEntries(leaf)[slot.fIndex & 0xFF] = static_cast<uint32_t>(value);
    return true;
}

// Answers the first position at or after from that has an entry, or -1. In the temporary tree this
// is the bare position, without kTransactionBase. To continue, pass the answer plus one.
int32_t NextTransactionLeaf(int16_t t, bool newRecords, int32_t from) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state) || !state.fTransactionTrees)
        return -1;
    Handle level1 = Ref(state.fTransactionTrees[newRecords ? 1 : 0]);
    if (!level1 || from < 0) return -1;
    for (int32_t m = from; m < 256 * 256 * 256;) {
        Handle level2 = Ref(NodeEntries(level1)[m >> 16]);
        if (!level2) {
            // An absent node is skipped whole: from 0x012345 the search goes on at 0x020000, or at
            // 0x012400 when just the leaf node is absent.
            m = ((m >> 16) + 1) << 16;
            continue;
        }
        Handle level3 = Ref(NodeEntries(level2)[(m >> 8) & 0xFF]);
        if (!level3) {
            m = ((m >> 8) + 1) << 8;
            continue;
        }
        for (; m < 256 * 256 * 256; ++m) {
            if (NodeEntries(level3)[m & 0xFF] != 0) return m;
            if ((m & 0xFF) == 0xFF) {
                ++m;
                break;
            }
        }
    }
    return -1;
}

void DisposeTransactionTrees(uint32_t trees[2]) {
    for (int i = 0; i < 2; ++i) {
        DisposeTreeLevel(Ref(trees[i]), 1);
        trees[i] = 0;
    }
}

// --- the write turn ---

void EnterDataFileTurn(DataFileContext& db) {
    // During a commit neither this nor LeaveDataFileTurn counts, so both calls of a pair must fall
    // on the same side of it.
    if (StorageProcessServices().CommittingTransaction()) return;
    IStorageProcessServices& scheduler = StorageProcessServices();
    const int16_t me = scheduler.CurrentProcessNumber();
    // Owner 0 means free. The test is repeated after each yield, as another waiting process may
    // have taken the turn; the present owner passes straight through and nests deeper.
    while (db.fWriteTurnOwner != 0 && db.fWriteTurnOwner != me)
        scheduler.YieldNow();
    db.fWriteTurnOwner = me;
    ++db.fWriteTurnNesting;
}

void LeaveDataFileTurn(DataFileContext& db) {
    // After two enters, the first leave brings the nesting to 1 and the owner stays; the second
    // frees the turn. Other processes may run in the yield that follows.
    if (!StorageProcessServices().CommittingTransaction() && db.fWriteTurnNesting > 0 &&
        --db.fWriteTurnNesting == 0)
        db.fWriteTurnOwner = 0;
    StorageProcessServices().YieldIfSliceUsed();
}
