/*
 * Starts, validates and cancels a process's transaction on a data file. Validation leaves
 * transaction mode, pushes each table's current state on a stack, replays the cached record images
 * over the committed records, then runs the cancel path to clean up and pops the states again. A
 * record's leaf is 0 when there is nothing to replay, -1 when the record was deleted, and
 * otherwise a reference to a cache block with its packed image. The open cache file and the
 * pending byte total are shared by all processes, so functions using the file first check which
 * process it belongs to.
 */
#include "storage/internal/transactions/Transactions.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Processes.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VSystem.h"

TransactionProcessState gTransactionState = {0, 0, 0, -1, 0, 0, 0, nullptr};

namespace {

constexpr OSErr kNoCacheFileOpen = -38; // fnOpnErr
// Table numbers 1 to 255 index the counter array directly; slot 0 stays unused.
constexpr int32_t kCountedTables = 256;

// The one open transaction cache file of the application and the process it belongs to.
struct OpenCacheFile {
    int16_t file = 0;
    int16_t process = 0;
};
// What every process shares: the open cache file and the bytes of PendingTransactionBytes.
struct {
    OpenCacheFile cacheFile;
    int64_t pendingBytes = 0;
} gShared;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

IStorageProcessServices& Processes() {
    return StorageProcessServices();
}

int16_t Me() {
    return Processes().CurrentProcessNumber();
}

// The clamp to 255 keeps every loop over tables inside the 256-entry arrays indexed by table
// number.
int16_t TableCount(const DataFileContext& db) {
    const int32_t count = db.fTableList ? TableListCount(db.fTableList) : 0;
    return static_cast<int16_t>(std::clamp(count, 0, 255));
}

Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? Ref(e->fDescriptor) : nullptr;
}

// The result holds pointers into the table's state, so callers fetch it again after calls that can
// move memory or replace the record buffer.
bool TableState(int16_t t, StorageTableState* out) {
    return StorageAccessServices().CurrentTableState(t, out) && out->fRecord;
}

// Waits, yielding, while another process holds the transaction owner. A wait that no other
// process could end (nobody can run) ends at once.
void WaitForOwner(DataFileContext& db) {
    const int16_t me = Me();
    // A process that already owns the transaction passes straight through, which lets a validation
    // call the cancel path while holding ownership.
    while (db.fTransactions.fOwner != 0 && db.fTransactions.fOwner != me)
        if (!Processes().YieldNow()) break;
}

// Only the process's own claim is cleared, so the second release at the end of a validation, after
// its cancel has already released, does nothing to another owner.
void ReleaseOwner(DataFileContext& db) {
    if (db.fTransactions.fOwner == Me()) db.fTransactions.fOwner = 0;
}

// --- the table-state stack ---

Handle StackOf(const StorageTableState& s) {
    return s.fStateStack ? Ref(LoadU32Native(s.fStateStack)) : nullptr;
}

// The stored count is limited to the entries that fit in the handle: a count of 3 with a handle
// sized for two entries gives 2. Entry addresses worked out from the result therefore stay inside
// the block.
int16_t StackCount(const StorageTableState& s) {
    if (!s.fStateStackCount) return 0;
    Handle stack = StackOf(s);
    const int32_t held = stack ? GetHandleSize(stack) / kTableStateStackEntrySize : 0;
    const int16_t count = LoadS16Native(s.fStateStackCount);
    return static_cast<int16_t>(std::clamp<int32_t>(count, 0, held));
}

// The top entry of table t's stack, or null (valid until memory moves).
uint8_t* TopEntry(int16_t t) {
    StorageTableState s;
    if (!TableState(t, &s)) return nullptr;
    const int16_t count = StackCount(s);
    if (count <= 0) return nullptr;
    return reinterpret_cast<uint8_t*>(*StackOf(s)) + (count - 1) * kTableStateStackEntrySize;
}

// --- comparing buffers ---

bool SameKey(const IndexKeyValue& a, const IndexKeyValue& b) {
    if (a.fType != b.fType) return false;
    switch (a.fType) {
    case kKeyTypeAlpha:
        // Byte 0 is the length. Testing it first means the byte comparison covers the same range
        // in both strings, and a change of letter case alone counts as a different key.
        return a.fKey.fAlpha[0] == b.fKey.fAlpha[0] &&
               std::memcmp(a.fKey.fAlpha + 1, b.fKey.fAlpha + 1, a.fKey.fAlpha[0]) == 0;
    case kKeyTypeReal:
        return a.fKey.fReal == b.fKey.fReal;
    case kKeyTypeDate:
        return a.fKey.fDate.day == b.fKey.fDate.day && a.fKey.fDate.month == b.fKey.fDate.month &&
               a.fKey.fDate.year == b.fKey.fDate.year;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        return a.fKey.fShort == b.fKey.fShort;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        return a.fKey.fLong == b.fKey.fLong;
    case kKeyTypeInteger64:
        return a.fKey.fLong64[0] == b.fKey.fLong64[0] && a.fKey.fLong64[1] == b.fKey.fLong64[1];
    default:
        return true;
    }
}

// Gives the first sub-record of a subtable field, or null when the field is missing or of another
// type. NextSub follows the chain from there.
Handle SubChain(Handle b, int32_t f) {
    const FieldSlot* s = BufferSlot(b, f);
    return s && s->fType == static_cast<uint8_t>(FieldType::kSubtable) ? Ref(s->fValue) : nullptr;
}

Handle NextSub(Handle r) {
    return IsRecordBuffer(r) ? Ref(BufferHeader(r)->fAllLink) : nullptr;
}

void MarkChanged(Handle b, int32_t f) {
    if (IsRecordBuffer(b)) SetBufferBit(BufferHeader(b)->fChangeBits, f);
}

// Compares two buffers field by field, marking the fields that differ in both; true when some
// field differs.
bool CompareBuffers(Handle d, Handle nb, Handle ob, int32_t depth) {
    // The depth limit ends the recursion on deeply nested subtables. Without a new buffer there is
    // nothing to mark, so the answer is no difference.
    if (!IsRecordBuffer(nb) || depth > kMaxSubtableDepth) return false;
    const int32_t count = std::min<int32_t>(DescriptorFieldCount(d), kMaxBufferField);
    bool differs = false;
    for (int32_t f = 1; f <= count; ++f) {
        const FieldType type = GetFieldType(d, f);
        bool changed = false;
        // With no old buffer every field counts as changed. The subtable case below uses this for
        // new sub-records that have no counterpart.
        if (!IsRecordBuffer(ob)) {
            changed = true;
        } else if (!BufferSlot(nb, f) || !BufferSlot(ob, f) ||
                   BufferSlot(nb, f)->fType != BufferSlot(ob, f)->fType) {
            changed = true;
        } else if (IsVariableFieldType(type)) {
            // Variable-size fields are not compared at all; they count as changed even when their
            // contents are equal.
            changed = true;
        } else if (type == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, f);
            Handle x = SubChain(nb, f);
            Handle y = SubChain(ob, f);
            // The sub-records in order: every pair is compared (and marked), then the counts.
            while (x && y) {
                // The call must run for each pair, even after a difference was found, because it
                // also sets the change bits inside the sub-records.
                if (CompareBuffers(sub, x, y, depth + 1)) changed = true;
                x = NextSub(x);
                y = NextSub(y);
            }
            // Different chain lengths are a change in themselves. With three new sub-records
            // against two old ones, two pairs are compared and the third is then marked in full
            // against null.
            if (x || y) changed = true;
            for (; x; x = NextSub(x))
                CompareBuffers(sub, x, nullptr, depth + 1);
        } else if (IsKeyedFieldType(type)) {
            IndexKeyValue a;
            IndexKeyValue b;
            const bool ka = FieldKeyValue(d, nb, f, false, &a);
            const bool kb = FieldKeyValue(d, ob, f, false, &b);
            // Two fields that both lack a key are equal, a key on one side only is a change, and
            // two keys are compared by value.
            changed = ka != kb || (ka && !SameKey(a, b));
        }
        if (changed) {
            MarkChanged(nb, f);
            MarkChanged(ob, f);
            differs = true;
        }
    }
    return differs;
}

// Marks a buffer and its sub-records as new records with every field changed, so that a save
// in direct key mode inserts every key they hold.
void MarkAllNew(Handle d, Handle b, int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return;
    // The count comes from the buffer's own slots and not from the descriptor, so marking still
    // works when no descriptor could be found for a subtable.
    const int32_t count = std::min<int32_t>(BufferSlotCount(b), kMaxBufferField);
    RecordBufferHeader* h = BufferHeader(b);
    // The loop starts at 0 because bit 0 is set along with the bits of the real fields, which
    // start at 1.
    for (int32_t f = 0; f <= count; ++f)
        SetBufferBit(h->fChangeBits, f);
    for (int32_t f = 1; f <= count; ++f) {
        if (BufferSlot(b, f)->fType != static_cast<uint8_t>(FieldType::kSubtable)) continue;
        Handle sub = d ? SubtableDescriptor(d, f) : nullptr;
        for (Handle r = SubChain(b, f); r; r = NextSub(r))
            MarkAllNew(sub, r, depth + 1);
    }
}

// Prepares a buffer built from the transaction's image of an existing record for a save in
// direct key mode over the committed record: the keys to take away are the committed values
// (the committed buffer's loaded-values copy moves over), and for every subtable field that
// differs the committed sub-records go to the field's deleted chain (their keys are then
// removed) while the transaction's sub-records count as new (their keys are inserted).
void TakeOverCommitted(Handle d, Handle nb, Handle ob) {
    if (!IsRecordBuffer(nb) || !IsRecordBuffer(ob)) return;
    Handle loaded = LoadedValuesOf(ob);
    // The committed buffer gives up its reference to the loaded values here. Otherwise the copy
    // would belong to two buffers, and disposing of the committed one would take it away from the
    // new one.
    BufferHeader(ob)->fLoadedValues = 0;
    if (Handle own = LoadedValuesOf(nb)) FreeRecordBuffer(own);
    BufferHeader(nb)->fLoadedValues = static_cast<int32_t>(ToRef32(loaded));
    const int32_t count = std::min<int32_t>(DescriptorFieldCount(d), kMaxBufferField);
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) != FieldType::kSubtable) continue;
        // This relies on the change bits set by CompareRecordBuffers, which therefore has to run
        // before this function. Unchanged subtables keep their committed keys and need no
        // exchange.
        if (!TestBufferBit(BufferHeader(nb)->fChangeBits, f)) continue;
        FieldSlot* ns = BufferSlot(nb, f);
        FieldSlot* os = BufferSlot(ob, f);
        if (!ns || !os || ns->fType != os->fType) continue;
        const int32_t nd = BufferHeader(nb)->fDataSize;
        const int32_t od = BufferHeader(ob)->fDataSize;
        // The field's data takes 8 bytes and both copies must lie fully inside their buffers. With
        // a data size of 16, an offset of 8 passes and an offset of 12 is skipped, since 12 + 8 is
        // 20.
        if (ns->fOffset < 0 || ns->fOffset + 8 > nd || os->fOffset < 0 || os->fOffset + 8 > od)
            continue;
        Handle committed = Ref(os->fValue);
        // The chain is cut from both the slot and the field data of the committed buffer, so that
        // the sub-records survive when that buffer is disposed of and belong only to the new one.
        os->fValue = 0;
        std::memset(BufferData(ob) + os->fOffset, 0, 8);
        Handle sub = SubtableDescriptor(d, f);
        for (Handle r = SubChain(nb, f); r; r = NextSub(r))
            MarkAllNew(sub, r, 1);
        // The deleted chain of the transaction's buffer is empty: it was just unpacked.
        Store32Native(BufferData(nb) + ns->fOffset + 4, ToRef32(committed));
    }
}

// --- the replay ---

struct Replay {
    bool failed = false;
    OSErr first = noErr;
};

// A failure does not stop the replay; the remaining records are still tried. Only the first error
// code is kept, and it can stay noErr when a step failed without setting one, which
// ValidateTransaction turns into a general error.
void NoteFailure(Replay& r) {
    r.failed = true;
    if (r.first == noErr && gLastError != noErr) r.first = gLastError;
}

// Points at the table's counter inside the handle, or gives null without a transaction's counter
// array or for a table outside 1 to 255. The pointer must not be kept across calls that move
// memory.
int32_t* CountedOf(int16_t t) {
    Handle h = gTransactionState.fCountedNewRecords;
    if (!h || t < 1 || t >= kCountedTables) return nullptr;
    return reinterpret_cast<int32_t*>(*h) + t;
}

// Unloads the current record, keeping its lock when it is the record of the top stack entry
// and that entry was not read-only.
void UnloadAfterReplay(DataFileContext& db, int16_t t, int32_t n) {
    // The record on top of the stack is the one that was current before the validation and will be
    // again after the pop, so its lock has to outlive the replay. The negated table number asks
    // for the unload that keeps it.
    const uint8_t* top = TopEntry(t);
    const bool keep =
        top && LoadS32Native(top + kStackEntryRecord) == n && !top[kStackEntryReadOnly];
    UnloadCurrentRecord(db, keep ? static_cast<int16_t>(-t) : t);
}

// Replays one change to a record that existed before the transaction. A deletion goes straight to
// the delete service. For an image, the committed record is loaded, the image is unpacked beside
// it, the two are compared, and the unpacked buffer takes the committed one's place before the
// ordinary save. The leaf is cleared in the end whether or not the replay succeeded.
void ReplayExisting(DataFileContext& db, int16_t t, int32_t n, Replay& r) {
    const int32_t leaf = GetTransactionRecord(n, t);
    if (leaf == 0) return;
    if (leaf == -1) {
        if (!StorageAccessServices().DeleteRecordOfTransaction(db, t, n)) NoteFailure(r);
        (void)SetTransactionRecordEntry(n, t, 0); // the entry was just read, so its leaf exists
        return;
    }
    Handle d = DescriptorOf(db, t);
    Handle block = Ref(static_cast<uint32_t>(leaf));
    LoadCurrentRecord(db, n, t, true, false);
    StorageTableState s;
    if (!TableState(t, &s) || !s.fRecord->fLoaded || s.fRecord->fCurrentRecord != n ||
        gRecordLoadError != noErr) {
        NoteFailure(r);
    } else {
        Handle committed = Ref(s.fRecord->fBuffer);
        Handle buffer = nullptr;
        {
            // Unpacking reads through a raw pointer into the cache block, so the block is locked
            // in place meanwhile. The image proper starts after the prefix, which is also taken
            // off the size.
            CacheLock held(block);
            buffer = UnpackRecordImage(
                db, d, reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize,
                CacheGetHandleSize(block) - kCachedImagePrefixSize, n, t);
        }
        if (!buffer) {
            NoteFailure(r);
        } else {
            // The order matters: comparing sets the change bits, the takeover reads them and moves
            // the chains and loaded values across, and only then can the committed buffer be
            // disposed of.
            CompareRecordBuffers(d, buffer, committed);
            TakeOverCommitted(d, buffer, committed);
            BufferHeader(buffer)->fLayoutChanged = 1;
            TableState(t, &s);
            s.fRecord->fBuffer = ToRef32(buffer);
            StorageAccessServices().DisposeRecordBuffer(d, committed);
            // Cleared first so that the test after the save sees only an error from this save.
            gSaveError = 0;
            SaveExistingRecord(db, t);
            if (gSaveError) NoteFailure(r);
            TableState(t, &s);
            // When this record was the current one before the validation, its stack entry gets the
            // new image size; otherwise the pop would restore the size from before the save.
            if (uint8_t* top = TopEntry(t); top && LoadS32Native(top + kStackEntryRecord) == n)
                Store32Native(top + kStackEntryImageSize,
                              static_cast<uint32_t>(s.fRecord->fImageSize));
        }
    }
    (void)SetTransactionRecordEntry(n, t, 0); // the entry was just read, so its leaf exists
    UnloadAfterReplay(db, t, n);
}

// Replays one record created in the transaction as a real new record. The unpacked buffer is
// installed as the table's current record, saved, and thereby given its final number, which then
// replaces the temporary one in the top stack entry.
void ReplayNew(DataFileContext& db, int16_t t, int32_t temporary, Replay& r) {
    const int32_t leaf = GetTransactionRecord(temporary, t);
    // A leaf of -1 here is a record both created and deleted inside the transaction, so nothing
    // has to reach the data file.
    if (leaf == 0 || leaf == -1) return;
    Handle d = DescriptorOf(db, t);
    Handle block = Ref(static_cast<uint32_t>(leaf));
    // The table's buffer is replaced directly below, so whatever it holds must be unloaded first.
    UnloadCurrentRecord(db, t);
    Handle buffer = nullptr;
    {
        CacheLock held(block);
        buffer = UnpackRecordImage(
            db, d, reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize,
            CacheGetHandleSize(block) - kCachedImagePrefixSize, temporary, t);
    }
    StorageTableState s;
    if (!buffer || !TableState(t, &s)) {
        if (buffer) StorageAccessServices().DisposeRecordBuffer(d, buffer);
        NoteFailure(r);
    } else {
        // A new record has no committed keys to compare with, so all fields are marked and the
        // save inserts every key.
        MarkAllNew(d, buffer, 0);
        BufferHeader(buffer)->fLayoutChanged = 1;
        s.fRecord->fBuffer = ToRef32(buffer);
        s.fRecord->fLoaded = 1;
        s.fRecord->fCurrentRecord = kNewRecordNumber;
        s.fRecord->fLocked = 0;
        s.fRecord->fChanged = 1;
        gSaveError = 0;
        SaveNewRecord(db, t, -1);
        TableState(t, &s);
        const int32_t real = s.fRecord->fCurrentRecord;
        // The save is expected to leave the final record number in the state; a negative number
        // counts as a failure even when no save error was reported.
        if (gSaveError || real < 0) {
            NoteFailure(r);
        } else {
            // The record's count in the table directory was raised when it was saved in the
            // transaction: it stays.
            if (int32_t* counted = CountedOf(t); counted && *counted > 0) --*counted;
            if (uint8_t* top = TopEntry(t);
                top && LoadS32Native(top + kStackEntryRecord) == temporary) {
                // If the user's current record was this temporary one, the stack entry now names
                // the saved record. An entry left with a temporary number would become an unsaved
                // new record in PopTableStates.
                Store32Native(top + kStackEntryRecord, static_cast<uint32_t>(real));
                Store32Native(top + kStackEntryImageSize,
                              static_cast<uint32_t>(s.fRecord->fImageSize));
            }
        }
    }
    (void)SetTransactionRecordEntry(temporary, t, 0); // the entry was just read, so its leaf exists
    UnloadAfterReplay(db, t, temporary);
}

// Takes back what the transaction's new records still add to the table directory's counts.
void TakeBackCountedRecords(DataFileContext& db) {
    // ReplayNew lowers a table's counter for each record it saves, so only records that never
    // reached the data file are left here. With 3 counted and 2 replayed, 1 is taken back; after a
    // plain cancel it is all 3.
    for (int16_t t = 1; t < kCountedTables; ++t) {
        int32_t* counted = CountedOf(t);
        if (!counted || *counted <= 0 || !db.fDirectory) continue;
        const int32_t taken = *counted;
        *counted = 0;
        TableDirectoryEntry entry;
        if (!GetTableDirectoryEntry(db, t, &entry)) continue;
        // The count stops at 0: 10 records less 3 gives 7, while 2 less 3 gives 0.
        entry.fRecordCount = entry.fRecordCount > taken ? entry.fRecordCount - taken : 0;
        // As the saves raised them: without marking the directory changed.
        StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                            TableDirectoryEntryOffset(t));
    }
}

// --- the transaction cache file ---

uint32_t ApplicationNumber() {
    ProcessSerialNumber psn = {0, 0};
    GetCurrentProcess(&psn);
    return psn.highLongOfPSN ^ psn.lowLongOfPSN;
}

OSErr CacheFileSpec(int16_t volume, int32_t folder, FSSpec* spec) {
    uint8_t name[64];
    MakeTransactionCacheFileName(Me(), name);
    const OSErr err = FSMakeFSSpec(volume, folder, name, spec);
    // A missing file is no error here, because FSMakeFSSpec still fills in the specification and
    // the caller may be about to create that file.
    return err == fnfErr ? OSErr(noErr) : err;
}

void CloseCacheFile() {
    if (gShared.cacheFile.file != 0) FSClose(gShared.cacheFile.file);
    gShared.cacheFile = {};
}

void DeleteCacheFile() {
    TransactionProcessState& s = gTransactionState;
    // State 0 means that this process has made its cache file and recorded where; -1 means there
    // is none to delete.
    if (s.fCacheFileState != 0) return;
    // The file is closed before it is deleted, but only when the open one is this process's own.
    // Another process's open file stays open.
    if (gShared.cacheFile.file != 0 && gShared.cacheFile.process == Me()) CloseCacheFile();
    FSSpec spec;
    if (CacheFileSpec(s.fCacheVolume, s.fCacheFolder, &spec) == noErr) FSpDelete(&spec);
    s.fCacheFileState = -1;
}

} // namespace

// --- the running process's state ---

void MarkTransactionCancelled() {
    // Only notes the wish. The transaction goes on until ValidateTransaction sees the flag and
    // cancels instead of replaying.
    if (gInTransaction) gTransactionState.fCancelled = 1;
}

bool TransactionValidating() {
    return gTransactionState.fValidating != 0;
}

int16_t TransactionOK() {
    return gTransactionState.fOK;
}

// Counts a new record that was already added to the table directory's record count, so that a
// cancel can subtract it again.
void NoteTransactionNewRecordCounted(int16_t t) {
    if (int32_t* counted = CountedOf(t)) ++*counted;
}

void NoteTransactionRecordAdded(int16_t t) {
    StorageTableState state;
    if (TableState(t, &state) && state.fNetCount)
        Store32Native(state.fNetCount, static_cast<uint32_t>(LoadS32Native(state.fNetCount) + 1));
}

void AddTransactionByteTotal(int64_t bytes) {
    gTransactionState.fByteTotal += bytes;
    if (gTransactionState.fByteTotal < 0) gTransactionState.fByteTotal = 0;
}

int64_t PendingTransactionBytes() {
    return gShared.pendingBytes;
}

void AddPendingTransactionBytes(int64_t bytes) {
    // Additions also go to the process's own total, while reductions touch only the shared one.
    // After adding 100 and 50 the process total is 150, and the cancel passes -150 to remove
    // exactly this transaction's share.
    if (bytes > 0) AddTransactionByteTotal(bytes);
    gShared.pendingBytes += bytes;
    if (gShared.pendingBytes < 0) gShared.pendingBytes = 0;
}

void ResetPendingTransactionBytes() {
    gShared.pendingBytes = 0;
}

// --- starting, validating, cancelling ---

void StartTransaction(DataFileContext& db, bool takeLock, bool countChange) {
    // A start inside a running transaction succeeds without doing anything, so transactions do not
    // nest.
    if (gInTransaction) {
        gLastError = noErr;
        return;
    }
    WaitForOwner(db);
    // Remembers whether ownership was free before this call, so that a failed start gives back
    // only what it took itself.
    const bool took = takeLock && db.fTransactions.fOwner == 0;
    if (takeLock) db.fTransactions.fOwner = Me();
    if (countChange) CountDataChange(db);
    TransactionProcessState& s = gTransactionState;
    s.fCacheFileState = -1;
    s.fCancelled = 0;
    s.fByteTotal = 0;
    DisposeTransactionIndexTrees();
    // Undoes a partial start. The argument is the first table without a record set: fail(4)
    // disposes of the sets of tables 1 to 3, and fail(1) of none.
    auto fail = [&](int16_t made) {
        for (int16_t t = 1; t < made; ++t)
            StorageAccessServices().DisposeTransactionRecordSet(t);
        DisposeTransactionIndexTrees();
        if (s.fCountedNewRecords) DisposeHandle(s.fCountedNewRecords);
        s.fCountedNewRecords = nullptr;
        if (took) db.fTransactions.fOwner = 0;
        gLastError = memFullErr;
    };
    if (!EnsureTransactionIndexStates(IndexDescriptorCount(db.fIndexDescriptors))) {
        fail(1);
        return;
    }
    if (s.fCountedNewRecords) DisposeHandle(s.fCountedNewRecords);
    s.fCountedNewRecords = NewHandleClear(kCountedTables * 4);
    if (!s.fCountedNewRecords) {
        fail(1);
        return;
    }
    const int16_t tables = TableCount(db);
    for (int16_t t = 1; t <= tables; ++t) {
        StorageTableState state;
        if (!TableState(t, &state)) continue;
        // The temporary record numbers and the net counts start again from zero for each
        // transaction.
        if (state.fTemporaryRecords) Store32Native(state.fTemporaryRecords, 0);
        if (state.fNetCount) Store32Native(state.fNetCount, 0);
    }
    for (int16_t t = 1; t <= tables; ++t) {
        if (!StorageAccessServices().MakeTransactionRecordSet(t)) {
            fail(t);
            return;
        }
    }
    // The flag is set last, after everything that can fail, so a failed start leaves the process
    // outside a transaction.
    gInTransaction = 1;
    gLastError = noErr;
}

// Makes the transaction's changes permanent. The result is in fOK and gLastError: 1 and noErr
// after a full replay, otherwise 0 and an error. Outside a transaction no data is touched and fOK
// keeps its earlier value.
void ValidateTransaction(DataFileContext& db, bool keepBuffers) {
    TransactionProcessState& s = gTransactionState;
    s.fValidating = 1;
    gLastError = noErr;
    ++db.fTransactions.fValidations;
    if (!gInTransaction) {
        // Nothing to validate.
    } else if (s.fCancelled) {
        // The cancel comes before the error is set, so the reported reason cannot be overwritten
        // by its work.
        CancelTransaction(db, true);
        s.fOK = 0;
        gLastError = kErrTransactionCancelled;
    } else {
        WaitForOwner(db);
        // Ownership is taken even when the transaction was started without it, because the replay
        // writes to the shared data file.
        db.fTransactions.fOwner = Me();
        EnterDataFileTurn(db);
        // With the flag off, the loads and saves of the replay work on the committed records
        // instead of going back into the transaction.
        gInTransaction = 0;
        // Sets each table's current record aside, since the replay uses the same current-record
        // state for its own loading and saving.
        PushTableStates(db, keepBuffers);
        Replay replay;
        const int16_t tables = TableCount(db);
        for (int16_t t = 1; t <= tables; ++t) {
            StorageTableState state;
            if (!TableState(t, &state)) continue;
            // The changed flag is kept aside and cleared so that the replay's loads and unloads do
            // not act on the flag of the earlier current record.
            const uint8_t changed = state.fRecord->fChanged;
            state.fRecord->fChanged = 0;
            // The replay clears each leaf it handles, so the search goes on from m + 1. Changed
            // existing records of a table come before its new ones.
            for (int32_t m = NextTransactionLeaf(t, false, 0); m >= 0;
                 m = NextTransactionLeaf(t, false, m + 1)) {
                ReplayExisting(db, t, m, replay);
                Processes().YieldIfSliceUsed();
            }
            for (int32_t m = NextTransactionLeaf(t, true, 0); m >= 0;
                 m = NextTransactionLeaf(t, true, m + 1)) {
                // New records are indexed from 0 in their own tree, and their temporary numbers
                // start at kTemporaryRecordBase: index 2 is record kTemporaryRecordBase + 2.
                ReplayNew(db, t, kTemporaryRecordBase + m, replay);
                Processes().YieldIfSliceUsed();
            }
            if (TableState(t, &state)) state.fRecord->fChanged = changed;
        }
        FreeTransactionStructures(db);
        LeaveDataFileTurn(db);
        if (!replay.failed) {
            CountDataChange(db);
            db.fDataChanged = true;
        }
        // CancelTransaction does nothing outside a transaction, so the flag is raised again just
        // to let it dispose of the trees, counters and cache file.
        gInTransaction = 1;
        CancelTransaction(db, true);
        // The states come back only after the cancel, which would otherwise treat the restored
        // current records as its own to reload or replace.
        PopTableStates(db, keepBuffers);
        ReleaseOwner(db);
        s.fOK = replay.failed ? 0 : 1;
        // The first error noted in the replay is reported; when a step failed without a code, the
        // general incomplete error stands in.
        gLastError = !replay.failed          ? OSErr(noErr)
                     : replay.first != noErr ? replay.first
                                             : kErrTransactionIncomplete;
    }
    if (db.fTransactions.fValidations > 0) --db.fTransactions.fValidations;
    s.fValidating = 0;
}

void CancelTransaction(DataFileContext& db, bool countChange) {
    TransactionProcessState& s = gTransactionState;
    // The earlier value is put back at the end, so a cancel called from a validation leaves the
    // validating flag set for its caller.
    const uint8_t wasValidating = s.fValidating;
    s.fValidating = 1;
    if (gInTransaction) {
        AddPendingTransactionBytes(-s.fByteTotal);
        s.fByteTotal = 0;
        WaitForOwner(db);
        ReleaseOwner(db);
        if (countChange) {
            CountDataChange(db);
            db.fDataChanged = true;
        }
        FreeTransactionStructures(db);
        const int16_t tables = TableCount(db);
        // The current records the transaction changed hold its values: they are loaded again
        // as committed once the trees are gone, so that a later save replaces the right keys.
        int32_t reload[256];
        for (int16_t t = 1; t <= tables; ++t) {
            reload[t] = -1;
            StorageTableState state;
            if (!TableState(t, &state)) continue;
            const int32_t n = state.fRecord->fCurrentRecord;
            // Only loaded records with a committed number and a leaf in the transaction need
            // reloading. The leaves must be read here, because the next loop disposes of the
            // trees.
            if (state.fRecord->fLoaded && n >= 0 && n < kTemporaryRecordBase &&
                GetTransactionRecord(n, t) != 0)
                reload[t] = n;
        }
        // Cleared before the reloads below, so that they fetch committed values.
        gInTransaction = 0;
        for (int16_t t = 1; t <= tables; ++t) {
            StorageTableState state;
            if (!TableState(t, &state)) continue;
            if (state.fTransactionTrees) DisposeTransactionTrees(state.fTransactionTrees);
            const int32_t temporary =
                state.fTemporaryRecords ? LoadS32Native(state.fTemporaryRecords) : 0;
            // A selection may still name temporary records, which are about to disappear, so it is
            // emptied when any were made.
            if (temporary > 0) StorageAccessServices().EmptyTableSelection(db, t);
            TableState(t, &state);
            TableRecordState* record = state.fRecord;
            // A current record that exists only in the transaction has nothing to be reloaded
            // from. Its buffer is replaced by an empty one and the table stands on an unsaved new
            // record.
            if (record->fCurrentRecord >= kTemporaryRecordBase) {
                Handle d = DescriptorOf(db, t);
                if (record->fLoaded) {
                    Handle old = Ref(record->fBuffer);
                    // The reference is cleared before the buffer is disposed of, so the table
                    // state does not point at freed memory during the call.
                    record->fBuffer = 0;
                    StorageAccessServices().DisposeRecordBuffer(d, old);
                }
                Handle empty = StorageAccessServices().NewRecordBuffer(d, nullptr);
                TableState(t, &state);
                record = state.fRecord;
                record->fBuffer = ToRef32(empty);
                // When no empty buffer could be made, the state says that nothing is loaded, so
                // the null reference is not used as a buffer.
                record->fLoaded = empty ? 1 : 0;
                record->fCurrentRecord = kNewRecordNumber;
                record->fLocked = 0;
                record->fChanged = 1;
            } else if (reload[t] >= 0) {
                LoadCurrentRecord(db, reload[t], t, true, false);
            }
            TableState(t, &state);
            if (state.fTemporaryRecords) Store32Native(state.fTemporaryRecords, 0);
            if (state.fNetCount) Store32Native(state.fNetCount, 0);
        }
        // This reads the counter array, so it has to come before the array is disposed of.
        TakeBackCountedRecords(db);
        if (s.fCountedNewRecords) DisposeHandle(s.fCountedNewRecords);
        s.fCountedNewRecords = nullptr;
        s.fCancelled = 0;
        DeleteCacheFile();
    }
    s.fValidating = wasValidating;
}

// Frees the index trees and the record sets but not the trees of record leaves. CancelTransaction
// still looks up changed records after this call and disposes of those trees itself.
void FreeTransactionStructures(DataFileContext& db) {
    DisposeTransactionIndexTrees();
    const int16_t tables = TableCount(db);
    for (int16_t t = 1; t <= tables; ++t)
        StorageAccessServices().DisposeTransactionRecordSet(t);
}

// --- the table-state stack ---

void PushTableStates(DataFileContext& db, bool keepBuffers) {
    const int16_t tables = TableCount(db);
    for (int16_t t = 1; t <= tables; ++t) {
        StorageTableState s;
        if (!TableState(t, &s) || !s.fStateStack || !s.fStateStackCount) continue;
        const int16_t count = StackCount(s);
        Handle stack = StackOf(s);
        // The block is sized for one entry more than the stack holds; the new entry goes at index
        // count, behind the existing ones.
        const Size size = (count + 1) * Size{kTableStateStackEntrySize};
        if (!stack) {
            stack = NewHandleClear(size);
            if (!stack) continue;
        } else {
            SetHandleSize(stack, size);
            if (MemError() != noErr || GetHandleSize(stack) != size) continue;
        }
        // Making or growing the stack can move memory, so the state's pointers are fetched again
        // before they are written through.
        TableState(t, &s);
        Store32Native(s.fStateStack, ToRef32(stack));
        Store16Native(s.fStateStackCount, static_cast<uint16_t>(count + 1));
        uint8_t* e = reinterpret_cast<uint8_t*>(*stack) + count * kTableStateStackEntrySize;
        std::memset(e, 0, kTableStateStackEntrySize);
        TableRecordState* record = s.fRecord;
        Store32Native(e + kStackEntryRecord, static_cast<uint32_t>(record->fCurrentRecord));
        e[kStackEntryReadOnly] = record->fLocked;
        record->fCurrentRecord = kNoCurrentRecord;
        if (keepBuffers) {
            // The buffer's ownership moves to the stack entry. The state drops its reference
            // below, so the replay cannot free or change the buffer that PopTableStates will put
            // back.
            Store32Native(e + kStackEntryBuffer, record->fLoaded ? record->fBuffer : 0);
            Store32Native(e + kStackEntryImageSize, static_cast<uint32_t>(record->fImageSize));
            e[kStackEntryChanged] = record->fChanged;
            record->fLoaded = 0;
            record->fBuffer = 0;
        }
    }
}

// Restores the top entry for each table and must be called with the same keepBuffers value as the
// push, since without it the entry holds no buffer to restore.
void PopTableStates(DataFileContext& db, bool keepBuffers) {
    const int16_t tables = TableCount(db);
    for (int16_t t = 1; t <= tables; ++t) {
        StorageTableState s;
        if (!TableState(t, &s) || !s.fStateStack || !s.fStateStackCount) continue;
        const int16_t count = StackCount(s);
        if (count <= 0) continue;
        Handle stack = StackOf(s);
        uint8_t entry[kTableStateStackEntrySize];
        // The entry is copied out first, because disposing of a buffer below can move the stack's
        // block.
        std::memcpy(entry, *stack + (count - 1) * kTableStateStackEntrySize, sizeof entry);
        TableRecordState* record = s.fRecord;
        int32_t n = LoadS32Native(entry + kStackEntryRecord);
        // A number still temporary here belongs to a record that got no final one, so the table
        // returns to an unsaved new record.
        if (n >= kTemporaryRecordBase) n = kNewRecordNumber;
        if (keepBuffers) {
            const uint32_t buffer = LoadU32Native(entry + kStackEntryBuffer);
            // A buffer loaded since the push would be lost when the kept one is put back, so it is
            // disposed of first, unless both are the same buffer.
            if (record->fLoaded && record->fBuffer && record->fBuffer != buffer) {
                Handle old = Ref(record->fBuffer);
                record->fBuffer = 0;
                StorageAccessServices().DisposeRecordBuffer(DescriptorOf(db, t), old);
                TableState(t, &s);
                record = s.fRecord;
            }
            record->fBuffer = buffer;
            record->fLoaded = buffer ? 1 : 0;
            record->fImageSize = LoadS32Native(entry + kStackEntryImageSize);
            record->fChanged = entry[kStackEntryChanged];
        }
        record->fCurrentRecord = n;
        record->fLocked = entry[kStackEntryReadOnly];
        // The last entry takes the whole handle with it, and the cleared reference makes the next
        // push allocate a new one.
        if (count == 1) {
            DisposeHandle(stack);
            Store32Native(s.fStateStack, 0);
        } else {
            SetHandleSize(stack, (count - 1) * Size{kTableStateStackEntrySize});
        }
        Store16Native(s.fStateStackCount, static_cast<uint16_t>(count - 1));
    }
}

// Starts the comparison at depth 0. Its result is dropped, since callers need only the change bits
// it sets in both buffers.
void CompareRecordBuffers(Handle descriptor, Handle newBuffer, Handle oldBuffer) {
    CompareBuffers(descriptor, newBuffer, oldBuffer, 0);
}

// --- the transaction cache file ---

void MakeTransactionCacheFileName(int16_t process, uint8_t name[64]) {
    char text[64];
    // Application number 8197 and process 5 give the 16 characters 8197.TempCache.5. The result is
    // a length byte followed by the text without a terminator, at most 63 characters to fit the 64
    // bytes.
    const int n = std::snprintf(text, sizeof text, "%u.TempCache.%d", ApplicationNumber(), process);
    const auto length = static_cast<uint8_t>(std::clamp(n, 0, 63));
    name[0] = length;
    std::memcpy(name + 1, text, length);
}

OSErr OpenTransactionCacheFile() {
    const int16_t me = Me();
    // Nothing to do when this process's file is already the open one. Otherwise whichever file is
    // open is closed first, as one is open at a time.
    if (gShared.cacheFile.file != 0 && gShared.cacheFile.process == me) return noErr;
    // The caller's last error is kept across the file calls and put back at the end; the outcome
    // is reported only through the return value.
    const int16_t lastError = gLastError;
    CloseCacheFile();
    TransactionProcessState& s = gTransactionState;
    OSErr err = noErr;
    if (s.fCacheFileState == -1) {
        int32_t folder = 0;
        const int16_t volume = FindTempVolume(&folder);
        FSSpec spec;
        err = CacheFileSpec(volume, folder, &spec);
        // The file is made exclusively: a file of the name that is already there (-48) is
        // neither removed nor written through, and the creation fails.
        if (err == noErr)
            err = FSpCreate(&spec, CurrentApplicationSignature(), kTransactionFileType,
                            smSystemScript);
        if (err == noErr) {
            // The place is recorded only after the file was really created, so DeleteCacheFile
            // never removes a file that this process did not make. Later calls skip the creation
            // and reopen the file from here.
            s.fCacheVolume = volume;
            s.fCacheFolder = folder;
            s.fCacheFileState = 0;
        }
    }
    if (err == noErr) {
        FSSpec spec;
        int16_t file = 0;
        err = CacheFileSpec(s.fCacheVolume, s.fCacheFolder, &spec);
        if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &file);
        if (err == noErr) gShared.cacheFile = {file, me};
    }
    gLastError = lastError;
    return err;
}

bool TransactionCacheFileLocation(int16_t* volume, int32_t* folder) {
    if (gTransactionState.fCacheFileState != 0) return false;
    if (volume) *volume = gTransactionState.fCacheVolume;
    if (folder) *folder = gTransactionState.fCacheFolder;
    return true;
}

OSErr AppendTransactionCacheImage(const void* image, int32_t length, int32_t* position) {
    // Appending does not open the file by itself: OpenTransactionCacheFile must have succeeded for
    // this process, with no other process having opened its file since.
    if (gShared.cacheFile.file == 0 || gShared.cacheFile.process != Me()) return kNoCacheFileOpen;
    if (length < 0 || (length > 0 && !image)) return paramErr;
    int32_t end = 0;
    OSErr err = GetEOF(gShared.cacheFile.file, &end);
    if (err == noErr) err = SetFPos(gShared.cacheFile.file, fsFromStart, end);
    uint8_t word[4];
    // Each image is stored as a 4-byte length and then its bytes. With the file ending at 100, a
    // 20-byte image puts the length at 100 and the data at 104, and the position returned is 100.
    Store32Native(word, static_cast<uint32_t>(length));
    int32_t count = 4;
    if (err == noErr) err = FSWrite(gShared.cacheFile.file, &count, word);
    // A short write without an error code is turned into ioErr, so the caller never gets the
    // position of an incomplete image.
    if (err == noErr && count != 4) err = ioErr;
    count = length;
    if (err == noErr && length > 0) err = FSWrite(gShared.cacheFile.file, &count, image);
    if (err == noErr && count != length) err = ioErr;
    if (err == noErr && position) *position = end;
    return err;
}

Handle ReadTransactionCacheImage(int32_t position) {
    if (position < 0 || OpenTransactionCacheFile() != noErr) return nullptr;
    int32_t end = 0;
    // Written as end - 4 so that a position near the largest 32-bit value cannot overflow, as
    // position + 4 could.
    if (GetEOF(gShared.cacheFile.file, &end) != noErr || end - 4 < position) return nullptr;
    uint8_t word[4];
    int32_t count = 4;
    if (SetFPos(gShared.cacheFile.file, fsFromStart, position) != noErr ||
        FSRead(gShared.cacheFile.file, &count, word) != noErr || count != 4)
        return nullptr;
    const int32_t length = LoadS32Native(word);
    // The stored length must fit the file and hold at least the block's first word.
    if (length < 4 || length > end - position - 4) return nullptr;
    Handle block = CacheNewHandle(length, kCacheKindTransactionRecord);
    if (!block) return nullptr;
    count = length;
    OSErr err;
    {
        // The file is read straight into the block, which therefore must not move until the read
        // is done.
        CacheLock held(block);
        err = FSRead(gShared.cacheFile.file, &count, *block);
    }
    if (err != noErr || count != length) {
        CacheDisposeHandle(block);
        return nullptr;
    }
    // The first word of the stored image is replaced by the file position it was read from, so the
    // block in memory carries its own place in the file.
    Store32Native(*block, static_cast<uint32_t>(position));
    return block;
}

// The file is closed and the counter array disposed of before the state is overwritten, since the
// state holds the only reference to that array used here.
void ResetTransactionState() {
    CloseCacheFile();
    TransactionProcessState& s = gTransactionState;
    if (s.fCountedNewRecords) DisposeHandle(s.fCountedNewRecords);
    s = TransactionProcessState{0, 0, 0, -1, 0, 0, 0, nullptr};
}
