/*
 * Turns loaded record buffers into stored images: SaveCurrentRecord picks the new or existing
 * path, then follows automatic relations through SaveRelatedRecord. Both paths take the data-file
 * turn, measure the image and find room, and WriteRecordToCache checks unique values, builds the
 * image, updates the index keys and hands the block to the cache or to the open transaction. Keys
 * are worked out from the change bits and the loaded-values copy, so those are reset after the
 * keys have been changed. Outside a transaction the address entry is written last, once the image
 * is in the cache. Failures travel through the shared flag gSaveError and the engine error rather
 * than through return values of the save calls.
 */
#include "storage/internal/records/RecordSaving.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/records/RecordNumbers.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

// Shared result of the running save. SaveCurrentRecord and WriteRecordToCache clear it at their
// start, and failures below set it to 1. A nonzero value makes WriteRecordToCache answer 0 and
// stops the walk over related tables.
uint8_t gSaveError = 0;
// Set to 1 when an existing record would fit in its old space but the room test fails; the other
// failures for lack of room leave it alone. WriteRecordToCache clears it again.
uint8_t gSaveNoRoom = 0;

namespace {

// Indexed fields of subtables nested deeper than this add nothing to the room estimate.
constexpr int32_t kMaxCountedSubtableDepth = 5;
// Bytes of free volume space that the room test does not count as usable.
constexpr int32_t kVolumeReserve = 100000;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// A value may live in a cache block or in a Memory Manager block, and each kind has its own size
// call. A null handle counts as 0 bytes, so empty values need no test by the caller.
int32_t HandleBytes(Handle h) {
    if (!h) return 0;
    return IsCacheHandle(h) ? CacheGetHandleSize(h) : GetHandleSize(h);
}

Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = GetTableEntry(db.fTableList, t);
    return e ? Ref(e->fDescriptor) : nullptr;
}

TableRecordState* RecordStateOf(int16_t t) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state)) return nullptr;
    return state.fRecord;
}

bool InTransaction() {
    return StorageProcessServices().TransactionOpen();
}

// True while a transaction's records are being checked or written for good. In that phase lookups
// use the shared trees alone, and room tests and record counting that the transaction has already
// gone through are passed over.
bool Validating() {
    return TransactionValidating() || StorageProcessServices().CommittingTransaction();
}

// Shows a save failure with the database alert and sets the save-error flag.
void FailSave(int16_t item, OSErr err, int16_t t, int32_t n) {
    gSaveError = 1;
    gStorageFlag = 1;
    StorageAlertServices().ErrorAlertDatabase(item, err, t, n);
    SetEngineError(err);
}

// The same with the running process made the scheduler's exclusive one for the alert.
void FailSaveExclusive(int16_t item, OSErr err, int16_t t, int32_t n) {
    IStorageProcessServices& processes = StorageProcessServices();
    const int32_t saved = processes.SuspendExclusiveProcess();
    FailSave(item, err, t, n);
    processes.RestoreExclusiveProcess(saved);
}

// --- values of a buffer ---

// The length-byte alpha of slot s: inline, or in its owned handle; empty when it lies outside.
void ReadAlpha(Handle b, const FieldSlot& s, uint8_t out[256]) {
    out[0] = 0;
    if (s.fOwned) {
        Handle h = Ref(s.fValue);
        const int32_t size = HandleBytes(h);
        if (size < 1) return;
        // A length byte larger than its block is cut to what the block holds: a 5-byte block whose
        // length byte says 10 gives 4 characters.
        const int32_t length =
            static_cast<uint8_t>(**h) < size ? static_cast<uint8_t>(**h) : size - 1;
        out[0] = static_cast<uint8_t>(length);
        std::memcpy(out + 1, *h + 1, length);
        return;
    }
    const int32_t data = BufferHeader(b)->fDataSize;
    if (s.fOffset < 0 || s.fOffset >= data) return;
    const uint8_t* p = BufferData(b) + s.fOffset;
    // The inline text is cut at the end of the buffer's data in the same way: with 20 data bytes,
    // offset 15 and a length byte of 10, 5 bytes remain, one of them the length byte, so 4
    // characters are read.
    const int32_t length = p[0] < data - s.fOffset ? p[0] : data - s.fOffset - 1;
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, p + 1, length);
}

// The fixed bytes of slot s of a fixed-size type, or null when they lie outside the data.
const uint8_t* FixedBytes(Handle b, const FieldSlot& s, int32_t bytes) {
    const int32_t data = BufferHeader(b)->fDataSize;
    // The sum is taken in 64 bits, so a damaged offset near the 32-bit limit cannot wrap round and
    // pass the test.
    if (s.fOffset < 0 || int64_t{s.fOffset} + bytes > data) return nullptr;
    return BufferData(b) + s.fOffset;
}

// The key of field n of buffer b for an index of key type type. A slot that holds another type
// (a record written before the structure changed) gives the empty value.
IndexKeyValue KeyOfField(Handle b, int32_t n, uint8_t type) {
    IndexKeyValue key;
    // Clearing the whole key first makes zero the empty value. The early return for a slot of
    // another type and the cases whose bytes lie outside the data rely on it.
    std::memset(&key, 0, sizeof key);
    key.fType = type;
    const FieldSlot* slot = BufferSlot(b, n);
    if (!slot || slot->fType != type) return key;
    const FieldSlot s = *slot;
    switch (type) {
    case kKeyTypeAlpha: {
        uint8_t text[256];
        ReadAlpha(b, s, text);
        // Index keys hold a limited number of characters. Two longer texts that agree up to
        // kIndexAlphaKeyMax therefore give the same key, and the unique check treats them as
        // equal.
        const int32_t length = text[0] > kIndexAlphaKeyMax ? kIndexAlphaKeyMax : text[0];
        key.fKey.fAlpha[0] = static_cast<uint8_t>(length);
        std::memcpy(key.fKey.fAlpha + 1, text + 1, length);
        break;
    }
    case kKeyTypeReal:
        if (const uint8_t* p = FixedBytes(b, s, kExtendedRealSize)) key.fKey.fReal = LoadX80(p);
        break;
    case kKeyTypeDate:
        if (const uint8_t* p = FixedBytes(b, s, 6)) {
            key.fKey.fDate.day = LoadS16Native(p);
            key.fKey.fDate.month = LoadS16Native(p + 2);
            key.fKey.fDate.year = LoadS16Native(p + 4);
        }
        break;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        if (const uint8_t* p = FixedBytes(b, s, 2)) key.fKey.fShort = LoadS16Native(p);
        break;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        if (const uint8_t* p = FixedBytes(b, s, 4)) key.fKey.fLong = LoadS32Native(p);
        break;
    case kKeyTypeInteger64:
        if (const uint8_t* p = FixedBytes(b, s, 8)) {
            key.fKey.fLong64[0] = LoadS32Native(p);
            key.fKey.fLong64[1] = LoadS32Native(p + 4);
        }
        break;
    default:
        break;
    }
    return key;
}

// The index of field n of d when it carries keys, else 0. An index being built counts: the
// tree code keeps the records the build has not reached out of it.
int16_t KeyedIndexOf(Handle d, int32_t n) {
    if (!IsKeyedFieldType(GetFieldType(d, n)) || !(FieldAttributes(d, n) & kFieldIndexed)) return 0;
    const int16_t index = FieldIndexNumber(d, n);
    return index > 0 ? index : 0;
}

bool IsNewBuffer(Handle b) {
    // Bit 0 of the change bits marks a buffer that has not been saved yet; fields are numbered
    // from 1, so it clashes with no field.
    return TestBufferBit(BufferHeader(b)->fChangeBits, 0);
}

Handle NextAll(Handle sub) {
    return IsRecordBuffer(sub) ? Ref(BufferHeader(sub)->fAllLink) : nullptr;
}

// The slot's value refers to the first sub-record, and NextAll follows fAllLink from there. A slot
// that is not a subtable gives null, which ends the callers' loops at once.
Handle AllChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    return s && s->fType == static_cast<uint8_t>(FieldType::kSubtable) ? Ref(s->fValue) : nullptr;
}

// The sub-records deleted since the last save hang on a second chain, whose head lies in the last
// 4 of the subtable's 8 bytes in the fixed data. They are kept until the save because their keys
// still have to leave the indexes.
Handle DeletedChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    if (!s || s->fType != static_cast<uint8_t>(FieldType::kSubtable)) return nullptr;
    const uint8_t* p = FixedBytes(b, *s, 8);
    return p ? Ref(LoadU32Native(p + 4)) : nullptr;
}

void ClearDeletedChain(Handle b, int32_t n) {
    const FieldSlot* s = BufferSlot(b, n);
    if (!s) return;
    const int32_t data = BufferHeader(b)->fDataSize;
    if (s->fOffset >= 0 && s->fOffset + 8 <= data) Store32Native(BufferData(b) + s->fOffset + 4, 0);
}

// --- index keys ---

// One key change on index i: the old key removed and/or the new key added for record n. False
// when an index operation failed (alerted there).
bool ChangeKey(DataFileContext& db, int16_t index, const IndexKeyValue* oldKey,
               const IndexKeyValue* newKey, int32_t n) {
    if (!BeginIndexAccess(db, index)) return true;
    bool ok = true;
    // An index whose own key type differs from the field's is left unchanged, and the call still
    // counts as a success.
    if (gIndexProcessState.fKeyType == (oldKey ? oldKey->fType : newKey->fType)) {
        if (oldKey) {
            IndexDeleteKey(db, *oldKey, n);
            ok = !gIndexProcessState.fReported;
        }
        // The new key goes in after the old one has left without a reported error, so a failed
        // removal does not also add an entry.
        if (ok && newKey) {
            IndexInsertKey(db, *newKey, n);
            ok = !gIndexProcessState.fReported;
        }
    }
    EndIndexAccess(db);
    return ok;
}

// The old values of a buffer: its loaded-values copy, or the buffer itself when it has none.
Handle OldValuesOf(Handle b) {
    // The index holds the keys of the last saved values, so the key to remove must come from the
    // copy made at loading or at the last save. The edited buffer would name an entry that may not
    // be there.
    Handle loaded = LoadedValuesOf(b);
    return loaded ? loaded : b;
}

// Removes (old) and/or adds (present) the keys of every keyed field of d in buffer b, and of
// its sub-records. False at the first failing index operation.
bool AllKeys(DataFileContext& db, Handle d, Handle b, int32_t n, bool remove, bool add,
             int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return true;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, f);
            if (!sub) continue;
            // The sub-records' keys are stored under the number n of the main record, not under
            // numbers of their own.
            for (Handle r = AllChain(b, f); r; r = NextAll(r))
                if (!AllKeys(db, sub, r, n, remove && !IsNewBuffer(r), add, depth + 1))
                    return false;
            continue;
        }
        const int16_t index = KeyedIndexOf(d, f);
        if (!index) continue;
        const uint8_t type = static_cast<uint8_t>(GetFieldType(d, f));
        const IndexKeyValue oldKey = KeyOfField(OldValuesOf(b), f, type);
        const IndexKeyValue newKey = KeyOfField(b, f, type);
        if (!ChangeKey(db, index, remove ? &oldKey : nullptr, add ? &newKey : nullptr, n))
            return false;
    }
    return true;
}

// Whether a buffer or one of its sub-records has a change bit set or a deleted sub-record.
bool HasKeyChanges(Handle d, Handle b, int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return false;
    const int32_t count = DescriptorFieldCount(d);
    const RecordBufferHeader* h = BufferHeader(b);
    // Starting at 0 takes in the new-record mark, so a sub-record that was added without any field
    // being set still counts as a change.
    for (int32_t f = 0; f <= count && f <= kMaxBufferField; ++f)
        if (TestBufferBit(h->fChangeBits, f)) return true;
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) != FieldType::kSubtable) continue;
        if (DeletedChain(b, f)) return true;
        Handle sub = SubtableDescriptor(d, f);
        for (Handle r = AllChain(b, f); r; r = NextAll(r))
            if (HasKeyChanges(sub, r, depth + 1)) return true;
    }
    return false;
}

// The key maintenance of one buffer (see the header's note). False at the first failing index
// operation.
bool MaintainKeys(DataFileContext& db, Handle d, Handle b, int32_t n, bool transaction,
                  int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return true;
    const bool isNew = IsNewBuffer(b);
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        const bool changed = TestBufferBit(BufferHeader(b)->fChangeBits, f);
        if (GetFieldType(d, f) == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, f);
            if (!sub) continue;
            // This is worked out before the deleted chain is cleared below; read afterwards, a
            // subtable whose one change was a deletion would look unchanged.
            bool anyChange = changed || DeletedChain(b, f) != nullptr;
            for (Handle r = AllChain(b, f); r && !anyChange; r = NextAll(r))
                anyChange = HasKeyChanges(sub, r, depth + 1);
            if (Handle deleted = DeletedChain(b, f)) {
                // The chain is unhooked from the buffer first because RemoveSubrecordKeys frees
                // its sub-records even when it fails. Otherwise the buffer would keep references
                // to freed blocks.
                ClearDeletedChain(b, f);
                if (!RemoveSubrecordKeys(db, sub, deleted, n)) return false;
            }
            if (transaction) {
                // Inside a transaction every sub-record's keys are replaced, so that the record
                // keeps its added keys for every value one of its sub-records still holds.
                if (anyChange)
                    for (Handle r = AllChain(b, f); r; r = NextAll(r))
                        if (!AllKeys(db, sub, r, n, !IsNewBuffer(r), true, depth + 1)) return false;
            } else {
                // Outside a transaction each sub-record is judged by its own change bits, so
                // unchanged ones cause no index work.
                for (Handle r = AllChain(b, f); r; r = NextAll(r))
                    if (!MaintainKeys(db, sub, r, n, false, depth + 1)) return false;
            }
            continue;
        }
        if (!changed) continue;
        const int16_t index = KeyedIndexOf(d, f);
        if (!index) continue;
        const uint8_t type = static_cast<uint8_t>(GetFieldType(d, f));
        const IndexKeyValue oldKey = KeyOfField(OldValuesOf(b), f, type);
        const IndexKeyValue newKey = KeyOfField(b, f, type);
        // A new record has no entry to remove yet, so it only adds. For a changed field of a saved
        // record the old key is removed and the new one added, even when both happen to be equal.
        if (!ChangeKey(db, index, isNew ? nullptr : &oldKey, &newKey, n)) return false;
    }
    return true;
}

// After a save: the buffer and its sub-records lose their change bits and their new-record
// mark and hold a loaded-values copy of their present values (sub-records first). False when a
// copy could not be made (the old copy then stays).
bool MarkSaved(Handle d, Handle b, int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return true;
    bool ok = true;
    const int32_t count = BufferSlotCount(b);
    for (int32_t f = 1; f <= count; ++f) {
        if (BufferSlot(b, f)->fType != static_cast<uint8_t>(FieldType::kSubtable)) continue;
        Handle sub = d ? SubtableDescriptor(d, f) : nullptr;
        for (Handle r = AllChain(b, f); r; r = NextAll(r))
            ok = MarkSaved(sub, r, depth + 1) && ok;
    }
    RecordBufferHeader* h = BufferHeader(b);
    // The last byte of the change bits also carries two marks that are not changes, for the
    // subselection and the current sub-record. They are saved across the clearing because a save
    // does not alter either.
    const uint8_t marks = h->fChangeBits[63] & (kSubselectionMark | kCurrentSubrecordMark);
    std::memset(h->fChangeBits, 0, sizeof h->fChangeBits);
    h->fChangeBits[63] = marks;
    // The new copy is made before the old one is freed, so a lack of memory leaves the buffer with
    // its earlier loaded values. The bits are cleared beforehand.
    Handle copy = CopyLoadedValues(b);
    if (!copy) return false;
    if (Handle old = LoadedValuesOf(b)) FreeRecordBuffer(old);
    // The header is fetched through the handle again, since making the copy allocates memory and
    // can move the buffer's block.
    BufferHeader(b)->fLoadedValues = static_cast<int32_t>(ToRef32(copy));
    return ok;
}

// --- the unique check's lookup ---

// The record of the first entry below page p (in the order of keys, then records) that is
// greater than (value, after) and whose key equals value; -1 when that entry's key differs or
// there is none. Alpha values compare exactly.
int32_t FirstEqualAfter(DataFileContext& db, int32_t root, const IndexKeyValue& value,
                        int32_t after) {
    const bool exact = value.fType == kKeyTypeAlpha;
    // -1 would compare keys alone; -2 lies below every record number.
    if (after == -1) after = -2;
    int32_t found = -1;
    int32_t p = root;
    for (int32_t depth = 0; p >= 0 && depth < kMaxIndexDepth; ++depth) {
        Handle page = LoadIndexPage(db, p);
        if (!page) return -1;
        int32_t next = IndexPageHead(page)->fLeftChild;
        const int32_t count = IndexPageHead(page)->fKeyCount;
        for (int32_t j = 1; j <= count; ++j) {
            IndexKeyRecord r;
            GetIndexEntry(page, j, &r);
            // The first entry past (value, after) is a candidate, but a smaller one may lie in the
            // child before it. With entries (5, record 3) and (5, record 9), value 5 and after 3,
            // the candidate is 9, and the search goes on in the child of the first entry, where
            // records 4 to 8 would be. A page without a larger entry leaves the candidate from
            // above in force.
            if (CompareKeyWithEntry(value, r, after, exact) == kKeySmaller) {
                found = CompareKeyWithEntry(value, r, -1, exact) == kKeyEqual ? r.fRecord : -1;
                break;
            }
            next = r.fChild;
        }
        // The page is given back before its child is loaded, so the child number has to be copied
        // into next first.
        ReleaseIndexPage(&page);
        p = next;
    }
    return found;
}

// Whether the tree below root holds an entry (value, record).
bool TreeHolds(DataFileContext& db, int32_t root, const IndexKeyValue& value, int32_t record) {
    // Asking for the first entry after record - 1 finds exactly this record if it is there: for
    // record 7 the search starts past (value, 6). For record 0 the start is -1, which
    // FirstEqualAfter turns into -2 so that it is not taken as a comparison of keys alone.
    return FirstEqualAfter(db, root, value, record - 1) == record;
}

// Visits the records holding key in the current index until visit answers false. Inside a
// transaction (not while validating it) the process's own trees count: the added keys first,
// then the shared entries less those it removed.
void WalkRecordsHoldingKey(DataFileContext& db, const IndexKeyValue& key,
                           bool (*visit)(int32_t record, void* context), void* context) {
    // Works on the index opened by the caller's BeginIndexAccess; without a current descriptor
    // nothing is visited. The roots are copied here, before the page loads and visits below.
    const int16_t index = CurrentIndexNumber();
    const IndexDescriptor* descriptor = CurrentIndexDescriptor(db);
    if (!descriptor) return;
    const int32_t sharedRoot = descriptor->fRoot;
    const TransactionIndexState* trees =
        InTransaction() && !Validating() ? GetTransactionIndexState(index) : nullptr;
    const int32_t addedRoot = trees ? trees->fAddedRoot : -1;
    const int32_t removedRoot = trees ? trees->fRemovedRoot : -1;
    if (addedRoot >= 0) {
        // Collected first: a visit may change the private trees.
        SetIndexPrivateMode(true);
        std::vector<int32_t> added;
        for (int32_t r, after = -2; (r = FirstEqualAfter(db, addedRoot, key, after)) >= 0;
             after = r)
            added.push_back(r);
        SetIndexPrivateMode(false);
        for (int32_t r : added)
            if (!visit(r, context)) return;
    }
    for (int32_t r, after = -2; (r = FirstEqualAfter(db, sharedRoot, key, after)) >= 0; after = r) {
        // A shared entry that the transaction has removed is passed over. Without this, a value
        // the transaction took off record 12 would still count as held by it, and giving that
        // value to record 20 would be refused as a duplicate.
        if (removedRoot >= 0) {
            SetIndexPrivateMode(true);
            const bool removed = TreeHolds(db, removedRoot, key, r);
            SetIndexPrivateMode(false);
            if (removed) continue;
        }
        if (!visit(r, context)) return;
    }
}

// A record other than n that holds value in the current index, or -1.
int32_t FindOtherRecord(DataFileContext& db, const IndexKeyValue& value, int32_t n) {
    // The visitor is a plain function pointer and can capture nothing, so the record to pass over
    // and the result travel through the context pointer. The walk stops at the first other record.
    struct Search {
        int32_t except;
        int32_t found;
    } search{n, -1};
    WalkRecordsHoldingKey(
        db, value,
        [](int32_t r, void* context) {
            auto* s = static_cast<Search*>(context);
            if (r == s->except) return true;
            s->found = r;
            return false;
        },
        &search);
    return search.found;
}

// Looks at changed unique fields only, and counts just the other records: two sub-records of
// record n that hold the same value pass. An empty value gets no exemption. It must run before the
// keys are changed, so that a refused save leaves the indexes as they were.
bool CheckUnique(DataFileContext& db, Handle d, Handle b, int16_t t, int32_t n, int32_t depth) {
    if (!IsRecordBuffer(b) || depth > kMaxSubtableDepth) return true;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) == FieldType::kSubtable) {
            Handle sub = SubtableDescriptor(d, f);
            if (!sub) continue;
            for (Handle r = AllChain(b, f); r; r = NextAll(r))
                if (!CheckUnique(db, sub, r, t, n, depth + 1)) return false;
            continue;
        }
        if (!TestBufferBit(BufferHeader(b)->fChangeBits, f)) continue;
        const int16_t index = KeyedIndexOf(d, f);
        if (!index || !(FieldAttributes(d, f) & kFieldUnique)) continue;
        const IndexKeyValue key = KeyOfField(b, f, static_cast<uint8_t>(GetFieldType(d, f)));
        // If the index cannot be used, nothing shows that the value is unique, so the save is
        // refused.
        if (!BeginIndexAccess(db, index)) {
            gSaveError = 1;
            return false;
        }
        const int32_t other = FindOtherRecord(db, key, n);
        // Index access ends before the alert is shown, so the index is not held open while the
        // user reads it.
        EndIndexAccess(db);
        if (other >= 0) {
            IStorageProcessServices& processes = StorageProcessServices();
            const int32_t saved = processes.SuspendExclusiveProcess();
            StorageAlertServices().ErrorAlertRecordAction(kAlertItemSaveFailed, kErrDuplicateValue,
                                                          t, n);
            processes.RestoreExclusiveProcess(saved);
            SetEngineError(kErrDuplicateValue);
            gStorageFlag = 1;
            gSaveError = 1;
            return false;
        }
    }
    return true;
}

// --- the image ---

bool Reserve(RecordImageOutput& out, int32_t bytes) {
    // Room is measured from the write position, and the block grows to exactly what is needed. The
    // 64-bit sum catches an image that would pass the 32-bit size limit.
    const int64_t wanted = int64_t{out.fPosition} + bytes;
    if (wanted > INT32_MAX) return false;
    if (wanted <= CacheGetHandleSize(out.fBlock)) return true;
    return CacheSetHandleSize(out.fBlock, static_cast<int32_t>(wanted)) == noErr;
}

// The address holds until the next Reserve, which may move the block; writers therefore call it
// again after each one.
uint8_t* At(RecordImageOutput& out) {
    return reinterpret_cast<uint8_t*>(*out.fBlock) + out.fPosition;
}

// The bytes a slot takes in the packed fixed data: the fixed size of its type, an alpha value
// the room of the text it holds.
int32_t PackedBytes(Handle b, const FieldSlot& s) {
    const auto type = static_cast<FieldType>(s.fType);
    if (type != FieldType::kAlpha) return FixedFieldSize(type, 0);
    uint8_t text[256];
    ReadAlpha(b, s, text);
    return FixedFieldSize(type, text[0]);
}

bool WriteImage(Handle d, Handle b, RecordImageOutput& out, int32_t depth) {
    if (depth > kMaxSubtableDepth) return false;
    // The output block grows while values are read straight from the buffer, so the buffer is
    // locked to keep those pointers good.
    CacheLock held(b);
    const int32_t count = BufferSlotCount(b);
    bool variable = false;
    bool subtables = false;
    int32_t fixed = 0;
    for (int32_t f = 1; f <= count; ++f) {
        const FieldSlot s = *BufferSlot(b, f);
        const auto type = static_cast<FieldType>(s.fType);
        variable = variable || IsVariableFieldType(type);
        subtables = subtables || type == FieldType::kSubtable;
        fixed += PackedBytes(b, s);
    }
    // The size of the fixed data is stored in 16 bits and read back as a signed number, so a
    // larger one would come back negative and the image would be taken for damaged.
    if (fixed > INT16_MAX) return false;
    const int32_t head = kRecordImageHeaderSize + 4 * count;
    if (!Reserve(out, head + fixed)) return false;
    {
        uint8_t* p = At(out);
        // Zeroing makes the gaps well defined: the unused room after an alpha, a value that lies
        // outside the buffer's data, and the place of a subtable, whose bytes in the buffer are
        // memory references and must not reach the file.
        std::memset(p, 0, head + fixed);
        Store16Native(p, 1);
        Store16Native(p + 2, static_cast<uint16_t>(fixed));
        Store16Native(p + 4, static_cast<uint16_t>(count));
        p[6] = variable ? 1 : 0;
        p[7] = subtables ? 1 : 0;
        int32_t offset = 0;
        for (int32_t f = 1; f <= count; ++f) {
            const FieldSlot s = *BufferSlot(b, f);
            const auto type = static_cast<FieldType>(s.fType);
            uint8_t* e = p + kRecordImageHeaderSize + 4 * (f - 1);
            e[0] = s.fType;
            e[1] = IsVariableFieldType(type) ? 1 : 0;
            const int32_t bytes = PackedBytes(b, s);
            // Offsets count from the start of the fixed data, and a field without fixed bytes
            // stores 0. Fields that take 4, 0 and 8 bytes get the offsets 0, 0 and 4.
            Store16Native(e + 2, static_cast<uint16_t>(bytes > 0 ? offset : 0));
            uint8_t* value = p + head + offset;
            if (type == FieldType::kAlpha) {
                uint8_t text[256];
                ReadAlpha(b, s, text);
                std::memcpy(value, text, text[0] + 1);
            } else if (type != FieldType::kSubtable && bytes > 0) {
                if (const uint8_t* from = FixedBytes(b, s, bytes)) std::memcpy(value, from, bytes);
            }
            offset += bytes;
        }
    }
    out.fPosition += head + fixed;
    // The sub-records follow the fixed data as complete images of the same form, field by field.
    if (subtables) {
        for (int32_t f = 1; f <= count; ++f) {
            if (BufferSlot(b, f)->fType != static_cast<uint8_t>(FieldType::kSubtable)) continue;
            Handle sub = d ? SubtableDescriptor(d, f) : nullptr;
            for (Handle r = AllChain(b, f); r; r = NextAll(r))
                if (IsRecordBuffer(r) && !WriteImage(sub, r, out, depth + 1)) return false;
            if (!Reserve(out, 2)) return false;
            // A zero word ends the subtable's list. An image begins with the word 1, so a reader
            // can tell the end from another sub-record, and an empty subtable consists of this
            // word alone.
            Store16Native(At(out), 0);
            out.fPosition += 2;
        }
    }
    if (variable) {
        for (int32_t f = 1; f <= count; ++f) {
            const FieldSlot s = *BufferSlot(b, f);
            if (!IsVariableFieldType(static_cast<FieldType>(s.fType))) continue;
            // A null or empty value is written as the length 0 with no bytes after it. The value's
            // address is taken after Reserve, so a move caused by the growth does no harm.
            Handle value = Ref(s.fValue);
            const int32_t length = HandleBytes(value);
            if (!Reserve(out, 4 + length)) return false;
            Store32Native(At(out), static_cast<uint32_t>(length));
            if (length > 0) std::memcpy(At(out) + 4, *value, length);
            out.fPosition += 4 + length;
        }
    }
    return true;
}

int64_t ImageSize(Handle buffer, int32_t depth) {
    // Gives 0 for a null or placeholder buffer and for nesting that is too deep. Otherwise it adds
    // up the parts WriteImage writes: a text of 100 bytes and an empty subtable give 8 + 2 * 4 +
    // (100 + 4) + 10 = 130.
    if (!buffer || IsPlaceholderBuffer(buffer) || depth > kMaxSubtableDepth) return 0;
    const int32_t count = BufferHeader(buffer)->fFieldCount;
    int64_t size = 8 + 4 * int64_t{count < 0 ? 0 : count};
    for (int32_t n = 1; n <= count; ++n) {
        const FieldSlot* s = BufferSlot(buffer, n);
        if (!s) break;
        Handle value = FromRef32As<char*>(s->fValue);
        switch (static_cast<FieldType>(s->fType)) {
        case FieldType::kText:
        case FieldType::kPicture:
        case FieldType::kBlob:
            size += HandleBytes(value) + 4;
            break;
        case FieldType::kSubtable: {
            // Ten bytes cover the subtable's place in the fixed data and the zero word that ends
            // its list.
            size += 10;
            for (Handle sub = value; sub; sub = FromRef32As<char*>(BufferHeader(sub)->fAllLink))
                size += ImageSize(sub, depth + 1);
            break;
        }
        default:
            size += PackedBytes(buffer, *s);
            break;
        }
    }
    return size;
}

int32_t CountIndexed(Handle d, int32_t depth) {
    if (!d || depth > kMaxCountedSubtableDepth) return 0;
    int32_t count = 0;
    const int32_t fields = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= fields; ++f) {
        if (GetFieldType(d, f) == FieldType::kSubtable)
            count += CountIndexed(SubtableDescriptor(d, f), depth + 1);
        else if (FieldAttributes(d, f) & kFieldIndexed)
            ++count;
    }
    return count;
}

// Raises the table's record count in the directory (marked changed when asked).
void CountNewRecord(DataFileContext& db, int16_t t, bool mark) {
    // In a transaction the raised count goes into the directory in memory without marking it
    // changed; the caller notes it with the transaction. Outside one, SetTableDirectoryEntry
    // stores it as a regular change.
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry)) return;
    ++entry.fRecordCount;
    if (mark) {
        // Table t's entry was just read, so t is in range
        (void)SetTableDirectoryEntry(db, t, entry);
    } else {
        StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                            TableDirectoryEntryOffset(t));
    }
}

int32_t SegmentSelectorOf(const DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    if (!GetTableDirectoryEntry(db, t, &entry)) return kSelectorAnySegment;
    // The selector is a signed value in the low 16 bits, so 0xFFFF becomes -1 instead of 65535.
    return static_cast<int16_t>(entry.fSegmentSelector & 0xFFFF);
}

void SetBeingSaved(DataFileContext& db, int32_t n, int16_t t, bool on) {
    Handle block = FindCachedRecordImage(db, n, t);
    if (!block || CacheGetHandleSize(block) < kCachedImagePrefixSize) return;
    auto& flags = reinterpret_cast<uint8_t&>((*block)[0]);
    flags = on ? flags | kCachedImageBeingSaved : flags & ~kCachedImageBeingSaved;
}

// The room test of a save inside a transaction, with one more try after a segment was added
// and after the alert.
bool RoomInTransaction(DataFileContext& db, int16_t t, int32_t size) {
    // The size is passed as a positive number because no space has been set aside for the image
    // yet, so it has to be part of the need.
    if (HasRoomToSave(db, t, size)) return true;
    if (StorageFileServices().GetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 0)) {
        AddSegmentWhenFull(db);
        if (HasRoomToSave(db, t, size)) return true;
    }
    FailSave(kAlertItemSaveFailed, kErrNoRoomToSave, t, -1);
    // Tested once more because room may have been made while the alert was up. If so, the error
    // flag set by FailSave is cleared when WriteRecordToCache starts.
    return HasRoomToSave(db, t, size);
}

// Hands a built image to the running transaction as record n's block.
bool GiveToTransaction(int32_t n, int16_t t, Handle block) {
    // On success the transaction's entry holds the block; when this answers false, the caller
    // still owns it and disposes of it.
    std::memset(*block, 0, 4);
    return SetTransactionRecordEntry(n, t, static_cast<int32_t>(ToRef32(block)));
}

} // namespace

int32_t RecordImageSize(Handle descriptor, Handle buffer) {
    (void)descriptor;
    const int64_t size = ImageSize(buffer, 0);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t CountIndexedFields(Handle d) {
    return CountIndexed(d, 0);
}

bool HasRoomToSave(DataFileContext& db, int16_t t, int32_t delta) {
    // A positive delta is space still to be found, a negative one space already allocated. With no
    // indexed fields and nothing pending, delta 300 gives a need of 300 and a threshold of 300 +
    // 300 + 1024 = 1624, while delta -300 gives a need of 0 and a threshold of 1324.
    const int64_t need = int64_t{CountIndexedFields(DescriptorOf(db, t))} * kRoomPerIndexedField +
                         PendingTransactionBytes() + (delta > 0 ? delta : 0);
    const int64_t threshold = (delta < 0 ? -int64_t{delta} : delta) + need + 1024;
    const int32_t count = DataSegmentCount(db);
    for (int32_t k = 1; k <= count; ++k) {
        const DataSegment* segment = GetDataSegment(db, k);
        if (!segment) continue;
        int32_t eof = segment->fEnd;
        if (segment->fFile) GetEOF(segment->fFile, &eof);
        int64_t room = int64_t{eof} - segment->fEnd;
        // Slack inside the file is enough above the threshold; below it the volume decides. With a
        // need of 300, 100,300 free bytes leave 300 after the reserve, which is not more than the
        // need, and 100,301 pass. When the volume cannot be asked, room is assumed, so that a
        // failed query does not block saving.
        if (room <= threshold) {
            int32_t freeBytes = 0;
            const OSErr err =
                StorageFileServices().GetVolumeFreeBytes(segment->fSpec.vRefNum, &freeBytes);
            room = err == noErr ? int64_t{freeBytes} - kVolumeReserve : INT64_MAX / 2;
        }
        // A segment's maximum size caps the room whatever the volume offers; 0 means no maximum.
        if (segment->fMaximumSize > 0 && room > int64_t{segment->fMaximumSize} - segment->fEnd)
            room = int64_t{segment->fMaximumSize} - segment->fEnd;
        if (room > need) return true;
    }
    return false;
}

void ResetRecordSavingState() {
    ResetPendingTransactionBytes();
    gSaveError = 0;
    gSaveNoRoom = 0;
}

// With asLoaded the key comes from the values as last loaded or saved, or from the buffer itself
// when it has no such copy. Answers 0 and leaves key untouched when the field carries no index or
// the buffer holds no record.
int16_t FieldIndexKey(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key) {
    const int16_t index = KeyedIndexOf(d, n);
    if (!index || !IsRecordBuffer(buffer)) return 0;
    *key = KeyOfField(asLoaded ? OldValuesOf(buffer) : buffer, n,
                      static_cast<uint8_t>(GetFieldType(d, n)));
    return index;
}

// Unlike FieldIndexKey it asks only for a type that can be a key, so it also serves fields without
// an index.
bool FieldKeyValue(Handle d, Handle buffer, int32_t n, bool asLoaded, IndexKeyValue* key) {
    const FieldType type = GetFieldType(d, n);
    if (!IsKeyedFieldType(type) || !IsRecordBuffer(buffer)) return false;
    *key = KeyOfField(asLoaded ? OldValuesOf(buffer) : buffer, n, static_cast<uint8_t>(type));
    return true;
}

int16_t FieldKeyIndex(Handle d, int32_t n) {
    return KeyedIndexOf(d, n);
}

// The caller must have begun access to the index, because the search runs on the current one. Pass
// -1 as except to leave no record out.
int32_t FindRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key, int32_t except) {
    return FindOtherRecord(db, key, except);
}

void ForEachRecordHoldingKey(DataFileContext& db, const IndexKeyValue& key,
                             void (*visit)(int32_t record, void* context), void* context) {
    struct Visit {
        void (*visit)(int32_t, void*);
        void* context;
    } each{visit, context};
    WalkRecordsHoldingKey(
        db, key,
        [](int32_t r, void* context) {
            auto* e = static_cast<Visit*>(context);
            e->visit(r, e->context);
            return true;
        },
        &each);
}

bool CheckUniqueValues(DataFileContext& db, Handle d, Handle buffer, int16_t t, int32_t n) {
    return CheckUnique(db, d, buffer, t, n, 0);
}

// Takes over the chain from first on: every sub-record is freed, even after an index error has
// stopped the removal of keys. The caller must have unhooked the chain before.
bool RemoveSubrecordKeys(DataFileContext& db, Handle subtable, Handle first, int32_t n) {
    bool ok = true;
    for (Handle r = first; r;) {
        // The link is read before the sub-record that holds it is freed.
        Handle next = NextAll(r);
        if (ok && IsRecordBuffer(r) && !IsNewBuffer(r)) {
            // The sub-records of its own deleted chains lose their keys too.
            const int32_t count = DescriptorFieldCount(subtable);
            for (int32_t f = 1; f <= count && ok; ++f) {
                if (GetFieldType(subtable, f) != FieldType::kSubtable) continue;
                if (Handle deleted = DeletedChain(r, f)) {
                    // Unhooked before the nested call frees it, as in MaintainKeys, so that
                    // freeing r below does not meet these sub-records again.
                    ClearDeletedChain(r, f);
                    ok = RemoveSubrecordKeys(db, SubtableDescriptor(subtable, f), deleted, n);
                }
            }
            ok = ok && AllKeys(db, subtable, r, n, true, false, 0);
        }
        FreeRecordBuffer(r);
        r = next;
    }
    return ok;
}

bool WriteRecordImage(DataFileContext& db, Handle d, Handle buffer, int16_t t, bool updateKeys,
                      int32_t n, RecordImageOutput& out) {
    (void)t;
    if (!IsRecordBuffer(buffer)) return false;
    // The image first: a block that cannot grow leaves the keys as they were.
    const int32_t start = out.fPosition;
    if (!WriteImage(d, buffer, out, 0)) {
        out.fPosition = start;
        gSaveError = 1;
        return false;
    }
    // With number -1 there is no record to file keys under, so just the image is written.
    if (updateKeys && n != -1) MaintainKeys(db, d, buffer, n, InTransaction(), 0);
    // Must follow the key maintenance, which reads the change bits and the old loaded values that
    // this step replaces.
    if (!MarkSaved(d, buffer, 0)) gSaveError = 1;
    return true;
}

int32_t WriteRecordToCache(DataFileContext& db, Handle d, Handle buffer, int32_t n, int16_t t,
                           DataAddress address, bool modified, int32_t imageSize) {
    // Read before this save makes its own demands on the cache, and handed to PurgeCacheIfPressed
    // once the block has its owner.
    const uint32_t generation = PurgeGeneration();
    gSaveError = 0;
    gSaveNoRoom = 0;
    if (!buffer || IsPlaceholderBuffer(buffer)) return 0;
    // The unique check comes before anything is allocated or changed, so a duplicate costs no
    // cleanup beyond the caller's file space.
    if (!CheckUniqueValues(db, d, buffer, t, n)) return 0;
    const bool transaction = InTransaction();
    // imageSize is only a starting size: WriteImage enlarges the block when it is too small, and
    // the excess is cut off below. The prefix before the image is kept for the cache's own data.
    Handle block = CacheNewHandle((imageSize > 0 ? imageSize : kRecordImageHeaderSize) +
                                      kCachedImagePrefixSize,
                                  kCacheKindRecordImage);
    if (!block) {
        FailSave(kAlertItemSaveFailed, memFullErr, t, n);
        return 0;
    }
    std::memset(*block, 0, kCachedImagePrefixSize);
    RecordImageOutput out;
    out.fBlock = block;
    out.fPosition = kCachedImagePrefixSize;
    if (!WriteRecordImage(db, d, buffer, t, true, n, out)) {
        CacheDisposeHandle(block);
        FailSave(kAlertItemSaveFailed, memFullErr, t, n);
        return 0;
    }
    // Only shrinks an unlocked block, which cannot fail
    if (out.fPosition < CacheGetHandleSize(block)) (void)CacheSetHandleSize(block, out.fPosition);
    const int32_t length = out.fPosition - kCachedImagePrefixSize;
    if (!transaction) {
        (*block)[0] = static_cast<char>(modified ? kCachedImageModified : 0);
        (*block)[1] = 1;
        // The prefix holds flags in byte 0, a 1 in byte 1 and the record's file address in bytes 2
        // to 5. A transaction's block gets none of this, as its record has no place in the file
        // yet.
        Store32Native(*block + 2, static_cast<uint32_t>(address));
        if (!CacheRecordImage(db, n, t, block)) {
            CacheDisposeHandle(block);
            FailSave(kAlertItemSaveFailed, memFullErr, t, n);
            return 0;
        }
        db.fDataChanged = true;
        CountDataChange(db);
    } else if (!GiveToTransaction(n, t, block)) {
        CacheDisposeHandle(block);
        FailSave(kAlertItemSaveFailed, memFullErr, t, n);
        return 0;
    }
    PurgeCacheIfPressed(generation);
    // The length leaves out the prefix; callers add kRecordBlockHeaderSize to get the size for the
    // address entry. It is 0 if the error flag was set along the way, even though a block was
    // built.
    return gSaveError ? 0 : length;
}

void SaveNewRecord(DataFileContext& db, int16_t t, int32_t wanted) {
    TableRecordState* state = RecordStateOf(t);
    if (!state || !state->fLoaded) return;
    SlowDownDuringFlush();
    Handle d = DescriptorOf(db, t);
    int32_t n = state->fCurrentRecord;
    if (n == kNewRecordNumber) n = NewRecordNumber(db, t, wanted);
    // NewRecordNumber has already set the error flag and shown the alert, and no number is
    // reserved, so there is nothing to undo.
    if (n < 0) return;
    // Memory may move below: the state itself never does.
    EnterDataFileTurn(db);
    Handle buffer = Ref(state->fBuffer);
    bool ok = false;
    OSErr failure = noErr;
    if (InTransaction()) {
        const int32_t size = RecordImageSize(d, buffer);
        if (RoomInTransaction(db, t, size)) {
            const int32_t written = WriteRecordToCache(db, d, buffer, n, t, 0, false, size);
            if (written > 0 && !gSaveError) {
                // The number is confirmed after the image has been accepted; until then a failure
                // needs only the release of the reservation at the end.
                ConfirmNewNumber(db, t, n);
                ok = true;
                state->fChanged = 0;
                state->fCurrentRecord = n;
                state->fImageSize = written;
                // HasRoomToSave adds these pending bytes to its need, so later saves leave room
                // for what the transaction will write when it is validated.
                AddPendingTransactionBytes(int64_t{written} + kRoomPerTransactionRecord);
                CountNewRecord(db, t, false);
                NoteTransactionNewRecordCounted(t);
                NoteTransactionRecordAdded(t);
            }
        }
    } else {
        StorageProcessServices().EnterLockWait();
        const int32_t size = RecordImageSize(d, buffer);
        const int32_t selector = SegmentSelectorOf(db, t);
        DataAddress address =
            AllocateDataSpaceOrGrow(db, size + kRecordBlockHeaderSize, 0, selector);
        // The image already has its space, hence the negative size: the test is about room for the
        // index keys. While validating it is skipped, since the room was tested when the record
        // was saved in the transaction.
        bool room = address != -1 && (Validating() || HasRoomToSave(db, t, -size));
        if (!room) {
            // The space goes back before the alert, so it is not held while the user reads it, and
            // the second attempt allocates afresh.
            if (address != -1) FreeDataSpace(db, address, size + kRecordBlockHeaderSize);
            FailSaveExclusive(kAlertItemSaveFailed, kErrNoRoomToSave, t, n);
            address = AllocateDataSpace(db, size + kRecordBlockHeaderSize, 0, selector);
            room = address != -1 && HasRoomToSave(db, t, -size);
            if (!room) {
                if (address != -1) FreeDataSpace(db, address, size + kRecordBlockHeaderSize);
                address = -1;
                gSaveError = 1;
                failure = kErrNoRoomToSave;
            } else {
                // The alert set the flag for the first attempt; the second one succeeded.
                gSaveError = 0;
            }
        }
        if (room) {
            state->fStoredAddress = address;
            state->fLocked = 0;
            const int32_t written = WriteRecordToCache(db, d, buffer, n, t, address, true, size);
            if (written > 0 && !gSaveError) {
                SetBeingSaved(db, n, t, true);
                // The number leaves the chain of deleted numbers before its address entry is
                // filled, so no number is both free for reuse and in use. The image stays marked
                // as being saved until the entry is written.
                ConfirmNewNumber(db, t, n);
                SetRecordAddress(db, n, t, address, written + kRecordBlockHeaderSize);
                // While validating, the record has already been counted by the transaction branch,
                // and counting it again would make the total too high.
                if (!Validating()) CountNewRecord(db, t, true);
                if (TableEntry* entry = GetTableEntry(db.fTableList, t);
                    entry && entry->fCachedRecordCount >= 0)
                    ++entry->fCachedRecordCount;
                SetBeingSaved(db, n, t, false);
                ok = true;
                state->fImageSize = written;
                state->fCurrentRecord = n;
                state->fLoaded = 1;
                state->fChanged = 0;
            } else {
                // The error is kept before FreeDataSpace runs, which may leave a result of its
                // own.
                failure = gLastError;
                FreeDataSpace(db, address, size + kRecordBlockHeaderSize);
                state->fStoredAddress = -1;
            }
        }
        StorageProcessServices().LeaveLockWait();
    }
    if (!ok) {
        if (failure == noErr) failure = gLastError;
        gSaveError = 1;
        // Back to the new-record number, so that another attempt asks for a number again instead
        // of using one that is no longer reserved.
        state->fCurrentRecord = kNewRecordNumber;
    }
    LeaveDataFileTurn(db);
    // Runs after a failure too, so that the number is not kept from other processes. The local n
    // is needed here because the state has lost the number by then.
    ReleaseReservation(db, t, n);
    // The cleanup's calls leave their own results: the engine error tells the failure.
    if (!ok) SetEngineError(failure);
}

void SaveExistingRecord(DataFileContext& db, int16_t t) {
    TableRecordState* state = RecordStateOf(t);
    if (!state) return;
    SlowDownDuringFlush();
    EnterDataFileTurn(db);
    const int32_t n = state->fCurrentRecord;
    Handle d = DescriptorOf(db, t);
    bool ok = false;
    OSErr failure = noErr;
    // With nothing loaded, or a number that is not a stored record's, there is nothing to write,
    // and the call ends as a success.
    if (!state->fLoaded || n < 0) {
        ok = true;
    } else if (!StorageAccessServices().MayModifyRecords(t)) {
        FailSave(kAlertItemNoModifyRight, kErrNoAccessRight, t, n);
    } else if (state->fLocked) {
        // A record loaded read-only is not saved, and that is no error.
        ok = true;
    } else if (InTransaction()) {
        Handle buffer = Ref(state->fBuffer);
        const int32_t size = RecordImageSize(d, buffer);
        if (RoomInTransaction(db, t, size)) {
            const int32_t written = WriteRecordToCache(db, d, buffer, n, t, 0, false, size);
            if (written > 0 && !gSaveError) {
                ok = true;
                state->fImageSize = written;
                AddPendingTransactionBytes(int64_t{written} + kRoomPerTransactionRecord);
            }
        }
    } else {
        StorageProcessServices().EnterLockWait();
        int32_t oldSize = 0;
        const DataAddress old = GetRecordAddress(db, n, t, &oldSize);
        if (old == kAddressError || old < 0) {
            // Nothing to write over: the address cannot be read or marks the record deleted.
            ok = old != kAddressError;
        } else {
            Handle buffer = Ref(state->fBuffer);
            const int32_t size = RecordImageSize(d, buffer);
            const int32_t newBytes = size + kRecordBlockHeaderSize;
            const int32_t oldBytes = oldSize > 0 ? oldSize : 0;
            // A record at address 0 never had space: it gets new space like a grown one.
            const bool move =
                old == 0 || RoundToBlockSize(db, newBytes) != RoundToBlockSize(db, oldBytes);
            // The record stays in place as long as its rounded size is the same. If blocks were
            // 128 bytes, a record of 200 bytes takes 256: growing to 250 keeps its place, growing
            // to 300 needs 384 and moves. Shrinking below a block limit moves it as well.
            if (move) {
                const int32_t selector = SegmentSelectorOf(db, t);
                DataAddress address = AllocateDataSpaceOrGrow(db, newBytes, 0, selector);
                bool room = address != -1 && (Validating() || HasRoomToSave(db, t, -size));
                if (!room) {
                    if (address != -1) FreeDataSpace(db, address, newBytes);
                    FailSave(kAlertItemSaveFailed, kErrNoRoomToSave, t, n);
                    address = AllocateDataSpace(db, newBytes, 0, selector);
                    room = address != -1 && HasRoomToSave(db, t, -size);
                    if (!room && address != -1) FreeDataSpace(db, address, newBytes);
                    if (room)
                        gSaveError = 0;
                    else
                        failure = kErrNoRoomToSave;
                }
                if (room) {
                    SetBeingSaved(db, n, t, true);
                    const int32_t written =
                        WriteRecordToCache(db, d, buffer, n, t, address, true, size);
                    // Set a second time because WriteRecordToCache puts in a new block with flags
                    // of its own; the mark set before went to the earlier image, if one was
                    // cached.
                    SetBeingSaved(db, n, t, true);
                    if (written > 0 && !gSaveError) {
                        // The old space is given up only after the new image has been built and
                        // cached. A failure before this point frees the new space and leaves the
                        // address entry on the old block.
                        if (old > 0) FreeDataSpace(db, old, oldBytes);
                        MarkTableDirectoryDirty(db, t);
                        SetRecordAddress(db, n, t, address, written + kRecordBlockHeaderSize);
                        state->fStoredAddress = address;
                        state->fImageSize = written;
                        ok = true;
                    } else {
                        failure = gLastError;
                        FreeDataSpace(db, address, newBytes);
                    }
                    SetBeingSaved(db, n, t, false);
                }
            } else if (!Validating() && !HasRoomToSave(db, t, -size)) {
                gSaveNoRoom = 1;
                FailSave(kAlertItemSaveFailed, kErrNoRoomToSave, t, n);
                failure = kErrNoRoomToSave;
            } else {
                // Adding keys can extend a segment during the write. Comparing the flag before and
                // after shows whether this save did so, and then the directory is marked changed.
                const bool segmentsBefore = db.fSegmentEndChanged;
                const int32_t written = WriteRecordToCache(db, d, buffer, n, t, old, true, size);
                if (written > 0 && !gSaveError) {
                    state->fImageSize = written;
                    state->fStoredAddress = old;
                    // The address entry also holds the stored size, header included, so it needs
                    // rewriting only when that size differs, even though the address is the same.
                    if (written + kRecordBlockHeaderSize != oldSize)
                        SetRecordAddress(db, n, t, old, written + kRecordBlockHeaderSize);
                    if (db.fSegmentEndChanged != segmentsBefore) MarkTableDirectoryDirty(db, t);
                    ok = true;
                }
            }
        }
        StorageProcessServices().LeaveLockWait();
    }
    if (!ok) {
        // The engine error is read before the turn is left and put back at the end, so that the
        // calls in between cannot replace the reason of the failure.
        if (failure == noErr) failure = gLastError;
        gSaveError = 1;
    }
    LeaveDataFileTurn(db);
    if (ok)
        state->fChanged = 0;
    else
        SetEngineError(failure);
}

// Saves the current records of the tables that table t's fields relate to automatically
// (many to one), each table once per save (visited holds the tables already saved).
static void SaveAutomaticallyRelatedRecords(DataFileContext& db, int16_t t, uint8_t* visited) {
    Handle d = DescriptorOf(db, t);
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count && !gSaveError; ++f) {
        // Stops at the first failed save. Subtable fields are passed over, so relations are
        // followed from the table's own fields only.
        if (GetFieldType(d, f) == FieldType::kSubtable) continue;
        const int16_t target = FieldRelatedTable(d, f);
        // The visited mask has 32 bytes, which is 256 bits, so 255 is the last table number with a
        // bit of its own.
        if (target < 1 || target > 255 || FieldRelatedField(d, f) < 1) continue;
        if (!IsRelationAutoManyToOne(db, d, f)) continue;
        if (!TestBitInMask(visited, target, 32)) SaveRelatedRecord(db, target, visited);
    }
}

void SaveRelatedRecord(DataFileContext& db, int16_t t, uint8_t* visited) {
    if (t < 1 || t > 255) return;
    // Marked before anything is saved or followed, so that tables related in a circle, A to B and
    // back to A, end the recursion.
    SetBitInMask(visited, t, 32);
    if (gSaveError) return;
    TableRecordState* state = RecordStateOf(t);
    if (!state) return;
    // A related record is saved only when it was changed, while SaveCurrentRecord saves the table
    // it was asked for without looking at fChanged.
    if (state->fLoaded && state->fChanged) {
        if (state->fCurrentRecord == kNewRecordNumber) {
            if (StorageAccessServices().MayCreateRecords(t))
                SaveNewRecord(db, t, -1);
            else
                FailSave(kAlertItemNoCreateRight, kErrNoAccessRight, t, -1);
        } else {
            if (StorageAccessServices().MayModifyRecords(t))
                SaveExistingRecord(db, t);
            else
                FailSave(kAlertItemNoModifyRight, kErrNoAccessRight, t, state->fCurrentRecord);
        }
    }
    // Looked up again because saving can show alerts and run other services; the table may have no
    // current state afterwards.
    state = RecordStateOf(t);
    if (state) state->fChanged = 0;
    if (gSaveError || !state || !state->fLoaded) return;
    SaveAutomaticallyRelatedRecords(db, t, visited);
}

void SaveCurrentRecord(DataFileContext& db, int16_t t, int32_t ignored, bool followRelations) {
    (void)ignored;
    SetEngineError(noErr);
    gSaveError = 0;
    TableRecordState* state = RecordStateOf(t);
    if (!state) return;
    if (state->fLoaded) {
        if (state->fCurrentRecord == kNewRecordNumber)
            SaveNewRecord(db, t, -1);
        else
            SaveExistingRecord(db, t);
    }
    state = RecordStateOf(t);
    if (!state) return;
    state->fChanged = 0;
    if (gSaveError || !state->fLoaded || !followRelations) return;
    uint8_t visited[32] = {0};
    // The starting table counts as visited, so a relation leading back to it does not save its
    // record twice.
    SetBitInMask(visited, t, 32);
    SaveAutomaticallyRelatedRecords(db, t, visited);
}
