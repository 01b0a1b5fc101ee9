/*
 * Turns one table's selection into a related table's, trying whole-index steps first and loading
 * single records where those fail. RelateManySelection makes one step; RelateOneSelection first
 * has FindRelationPath lay out a chain of steps and then follows it. The ways of relating meet in
 * the shared found-record sets: these are made, filled by searches or directly, taken as bitmaps
 * and handed to SelectionFromRecordSet. The current index, gStoredSearchValue and gRecordLoadError
 * are shared as well, so index access is begun and ended in pairs and the stored value is filled
 * just before its search.
 */
#include "storage/internal/selections/RelateSelections.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexSearches.h"
#include "toolbox/core/ExtendedReals.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Matches the 32-byte masks of RelationPath: 32 * 8 = 256 bits, one for each table number from 0
// to 255.
constexpr int32_t kMaxTables = 256;

// Null when there is no table list, no entry for t or no descriptor, so callers test the result
// before asking for fields.
Handle DescriptorOf(const DataFileContext& db, int16_t t) {
    const TableEntry* e = db.fTableList ? GetTableEntry(db.fTableList, t) : nullptr;
    return e ? FromRef32As<char*>(e->fDescriptor) : nullptr;
}

// Bits count from the low end of each byte: table 10 is bit 2 of byte 1. A number outside the mask
// reads as clear; the range test must come first, as it guards the array access.
bool TestMaskBit(const uint8_t* mask, int32_t n) {
    return n >= 0 && n < kMaxTables && (mask[n / 8] & (1u << (n % 8))) != 0;
}

void SetMaskBit(uint8_t* mask, int32_t n, bool on) {
    if (n < 0 || n >= kMaxTables) return;
    if (on)
        mask[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    else
        mask[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
}

bool UserStopped() {
    return StorageProgressServices().ProgressIsStopped();
}

// The index of field n of table t that relating may use (0: none): an indexed field of a key
// type whose index is built.
int16_t RelatableIndex(const DataFileContext& db, int16_t t, int16_t n) {
    Handle d = DescriptorOf(db, t);
    if (!d || !IsKeyedFieldType(GetFieldType(d, n))) return 0;
    const int16_t index = GetFieldIndexNumber(d, n);
    return index > 0 ? index : 0;
}

// --- the keys of a selection, in its index's order ---

struct KeyCollector {
    Handle members = nullptr; // the selection's records
    // Bit 0 stands for record kTemporaryRecordBase, not for record 0.
    Handle temporaries = nullptr;
    uint8_t keyType = 0;
    // The removed pairs of the transaction (sorted), for the shared tree's walk.
    std::vector<IndexKeyRecord>* removed = nullptr;
    // Holds repeats while the walks run; SelectionKeys drops them at the end.
    std::vector<IndexKeyValue> keys;
};

// A record past the end of the bitmap is simply not a member: a 4-byte bitmap covers 0 to 31, and
// for 32 the test 32 / 8 >= 4 gives false before the block is read.
bool BitSet(Handle bitmap, int32_t n) {
    if (!bitmap || n < 0 || int64_t{n} / 8 >= GetHandleSize(bitmap)) return false;
    return (reinterpret_cast<const uint8_t*>(*bitmap)[n / 8] & (1u << (n % 8))) != 0;
}

// Record numbers form two ranges with a bitmap each. Temporary numbers are shifted down by the
// base, which keeps their bitmap small.
bool IsMember(const KeyCollector& c, int32_t record) {
    return record >= kTemporaryRecordBase ? BitSet(c.temporaries, record - kTemporaryRecordBase)
                                          : BitSet(c.members, record);
}

// The order of (key, record) pairs in the index.
bool PairBefore(const IndexKeyRecord& a, const IndexKeyRecord& b, uint8_t keyType) {
    // Passing a's record number along lets entries with equal keys be told apart by record, which
    // the matching of removed pairs relies on.
    IndexKeyValue v;
    IndexKeyValueOfRecord(a, keyType, &v);
    return CompareKeyWithEntry(v, b, a.fRecord, true) == kKeySmaller;
}

// Callback of WalkIndexEntries for the shared and the added tree; context is the KeyCollector.
// Entries of records outside the selection are dropped before any key is decoded.
void CollectKey(const IndexKeyRecord& e, void* context) {
    auto& c = *static_cast<KeyCollector*>(context);
    if (!IsMember(c, e.fRecord)) return;
    if (c.removed) {
        // A pair the transaction removed counts once less.
        auto at = std::lower_bound(c.removed->begin(), c.removed->end(), e,
                                   [&c](const IndexKeyRecord& a, const IndexKeyRecord& b) {
                                       return PairBefore(a, b, c.keyType);
                                   });
        // lower_bound gives the first pair not before e; if e is not before that pair either, the
        // two are equal.
        if (at != c.removed->end() && !PairBefore(e, *at, c.keyType)) {
            // Erasing the match makes one removal cancel one entry: of two equal pairs with one
            // removal, the first is skipped and the second kept. The erase also keeps the rest
            // sorted for the next search.
            c.removed->erase(at);
            return;
        }
    }
    IndexKeyValue v;
    IndexKeyValueOfRecord(e, c.keyType, &v);
    c.keys.push_back(v);
}

void CollectRemoved(const IndexKeyRecord& e, void* context) {
    static_cast<std::vector<IndexKeyRecord>*>(context)->push_back(e);
}

// The bitmaps of the records of table t's selection; false without memory.
bool SelectionBitmaps(const DataFileContext& db, int16_t t, Handle* members, Handle* temporaries) {
    if (!MakeFoundRecordSets(db, t)) return false;
    IStorageSelectionServices& selections = StorageSelectionServices();
    const int32_t size = selections.SelectionSize(t);
    for (int32_t p = 0; p < size; ++p)
        AddRecordToFoundSets(selections.GetSelectedRecordNumber(p, t));
    // The bitmaps now belong to the caller, which has to free both.
    TakeFoundRecordSets(members, temporaries);
    return true;
}

// The keys that table a's selection holds in the current index (of a's field), in key order,
// each distinct key once.
std::vector<IndexKeyValue> SelectionKeys(DataFileContext& db, Handle members, Handle temporaries) {
    KeyCollector c;
    c.members = members;
    c.temporaries = temporaries;
    // The descriptor is used without a null test, so this function may run only between a
    // successful BeginIndexAccess and its EndIndexAccess.
    c.keyType = CurrentIndexDescriptor(db)->fKeyType;
    std::vector<IndexKeyRecord> removed;
    const bool transaction = StorageProcessServices().TransactionOpen();
    if (transaction) {
        // The removed pairs must be complete before the shared walk, since CollectKey looks them
        // up there. They arrive in index order, as its binary search requires.
        WalkIndexEntries(db, IndexTreeChoice::kRemoved, CollectRemoved, &removed);
        c.removed = &removed;
    }
    WalkIndexEntries(db, IndexTreeChoice::kShared, CollectKey, &c);
    if (transaction) {
        // Removals apply to the shared tree alone. Left in place, an unmatched one could cancel a
        // pair that the transaction itself added.
        c.removed = nullptr;
        WalkIndexEntries(db, IndexTreeChoice::kAdded, CollectKey, &c);
    }
    // Compares keys alone: both sides get record number -1, so the record cannot decide between
    // equal keys.
    auto before = [](const IndexKeyValue& a, const IndexKeyValue& b) {
        IndexKeyRecord e;
        MakeIndexKeyRecord(b, -1, -1, &e);
        return CompareKeyWithEntry(a, e, -1, true) == kKeySmaller;
    };
    // The added keys were appended behind the shared ones: shared 3, 9 and added 5 stand as 3, 9,
    // 5 and must become 3, 5, 9 before unique can find neighbours. Without a transaction the
    // walk's order already serves.
    if (transaction) std::stable_sort(c.keys.begin(), c.keys.end(), before);
    // Equal keys stand side by side: one of each is enough.
    auto same = [&before](const IndexKeyValue& a, const IndexKeyValue& b) {
        return !before(a, b) && !before(b, a);
    };
    c.keys.erase(std::unique(c.keys.begin(), c.keys.end(), same), c.keys.end());
    // The explicit move is needed because keys is a member of a local object, which a plain return
    // would copy.
    return std::move(c.keys);
}

void FreeHandle(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
}

// --- the record-by-record relate ---

// Copies field k of the loaded record of table s into the stored search value by k's type;
// false when s has no loaded record or the field no value of a key type.
bool StoreFieldValue(int16_t s, int16_t k) {
    // Fills the global gStoredSearchValue, which RelateByScanning searches for right after. Each
    // failing path returns before writing to it, so the previous value is then still there and
    // must not be searched for.
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(s, &state) || !state.fRecord) return false;
    Handle buffer = FromRef32As<char*>(state.fRecord->fBuffer);
    if (!buffer || !*buffer || state.fRecord->fCurrentRecord < 0) return false;
    const FieldSlot* slot = BufferSlot(buffer, k);
    if (!slot) return false;
    const FieldType type = static_cast<FieldType>(slot->fType);
    const int32_t dataSize = BufferHeader(buffer)->fDataSize;
    const int32_t offset = slot->fOffset;
    const int32_t size = FixedFieldSize(type, kIndexAlphaKeyMax);
    IndexStoredSearchValue& v = gStoredSearchValue;
    if (type == FieldType::kAlpha) {
        const uint8_t* text = nullptr;
        int32_t room = 0;
        // An alpha value lies either in a handle of its own or inside the buffer's data at the
        // slot's offset. Room counts the length byte in both cases.
        if (slot->fOwned) {
            Handle h = FromRef32As<char*>(slot->fValue);
            if (!h || !*h) return false;
            text = reinterpret_cast<const uint8_t*>(*h);
            room = GetHandleSize(h);
        } else {
            if (offset < 0 || offset >= dataSize) return false;
            text = BufferData(buffer) + offset;
            room = dataSize - offset;
        }
        // The stored length is not taken at its word: a length byte of 40 with 21 bytes of room
        // gives at most 20, since one byte is the length itself. kIndexAlphaKeyMax caps it to what
        // a key can hold.
        const int32_t length = std::min({int32_t{text[0]}, room - 1, int32_t{kIndexAlphaKeyMax}});
        v.fAlpha[0] = static_cast<uint8_t>(std::max(length, 0));
        std::memcpy(v.fAlpha + 1, text + 1, v.fAlpha[0]);
        return true;
    }
    // Only fixed-size types get here; the whole value must lie within the buffer's data before it
    // is loaded.
    if (!IsKeyedFieldType(type) || offset < 0 || offset + size > dataSize) return false;
    const uint8_t* at = BufferData(buffer) + offset;
    switch (type) {
    case FieldType::kReal: {
        extended80 x;
        std::memcpy(x.bytes, at, sizeof x.bytes);
        X80ToDouble(&x, &v.fReal);
        break;
    }
    case FieldType::kDate:
        v.fDate.day = LoadS16Native(at);
        v.fDate.month = LoadS16Native(at + 2);
        v.fDate.year = LoadS16Native(at + 4);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        v.fShort = LoadS16Native(at);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        v.fLong = LoadS32Native(at);
        break;
    case FieldType::kInteger64:
        // The high half stands first: the words 1 and 5 give 4294967296 + 5 = 4294967301.
        v.fLong64 =
            static_cast<int64_t>((uint64_t{LoadU32Native(at)} << 32) | LoadU32Native(at + 4));
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

bool RelateThroughIndex(DataFileContext& db, int16_t a, int16_t i, int16_t b, int16_t j) {
    // Both indexes are checked before anything is built, so a refusal here has nothing to release
    // and the caller can fall back to another way.
    const int16_t from = RelatableIndex(db, a, i);
    if (from == 0 || UserStopped()) return false;
    const int16_t to = RelatableIndex(db, b, j);
    if (to == 0) return false;
    Handle members = nullptr, temporaries = nullptr;
    if (!SelectionBitmaps(db, a, &members, &temporaries)) return false;
    if (!BeginIndexAccess(db, from)) {
        FreeHandle(&members);
        FreeHandle(&temporaries);
        return false;
    }
    // The keys are copied out, so the first index and both bitmaps can be let go before the second
    // index is taken; the two accesses never overlap.
    const std::vector<IndexKeyValue> keys = SelectionKeys(db, members, temporaries);
    EndIndexAccess(db);
    FreeHandle(&members);
    FreeHandle(&temporaries);
    if (!BeginIndexAccess(db, to)) return false;
    SearchIndexArrayIntoSet(db, b, keys.data(), static_cast<int32_t>(keys.size()));
    EndIndexAccess(db);
    Handle found = nullptr, foundTemporary = nullptr;
    TakeFoundRecordSets(&found, &foundTemporary);
    // The bitmap is freed right after this call, so an implementation of SelectionFromRecordSet
    // must copy what it needs.
    StorageSelectionServices().SelectionFromRecordSet(db, found, b);
    FreeHandle(&found);
    FreeHandle(&foundTemporary);
    return true;
}

OSErr RelateByScanning(DataFileContext& db, int16_t t, int16_t f, int16_t s, int16_t k) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProgressServices& progress = StorageProgressServices();
    // Raised here and lowered near the end. There is no return in between, so a stop or missing
    // record sets still pass through the whole cleanup.
    selections.ChangeBusyCount(true);
    const bool made = MakeFoundRecordSets(db, t);
    progress.ProgressOpen(nullptr);
    Handle d = DescriptorOf(db, t);
    const int16_t index = RelatableIndex(db, t, f);
    const int32_t size = selections.SelectionSize(s);
    bool stopped = false;
    for (int32_t p = 0; made && p < size; ++p) {
        progress.ProgressSetValue(p, size, false);
        if (progress.ProgressIsStopped()) {
            stopped = true;
            break;
        }
        if (index == 0 || !BeginIndexAccess(db, index)) continue;
        const int32_t n = selections.GetSelectedRecordNumber(p, s);
        // The error is global and would keep an earlier record's failure, which would wrongly
        // leave this one out.
        gRecordLoadError = 0;
        LoadCurrentRecord(db, n, s, false, false);
        // The matches add up in the found sets from record to record; the selection is replaced
        // once, after the loop.
        if (gRecordLoadError == noErr && StoreFieldValue(s, k))
            SearchIndexForStoredValue(db, d, f, static_cast<int16_t>(-t));
        EndIndexAccess(db);
    }
    if (made && !stopped) {
        Handle found = nullptr, foundTemporary = nullptr;
        TakeFoundRecordSets(&found, &foundTemporary);
        selections.SelectionFromRecordSet(db, found, t);
        FreeHandle(&found);
        FreeHandle(&foundTemporary);
    }
    // After a stop the sets were not taken and are still held; this releases them.
    FreeFoundRecordSets();
    selections.ChangeBusyCount(false);
    progress.ProgressClose();
    return noErr;
}

OSErr RelateManySelection(DataFileContext& db, int16_t t, int16_t f) {
    Handle d = DescriptorOf(db, t);
    // A subtable field is treated as having no relation, which leads to the error below.
    const int16_t g = d && GetFieldType(d, f) != FieldType::kSubtable ? FieldRelatedTable(d, f) : 0;
    const int16_t k = g > 0 ? FieldRelatedField(d, f) : 0;
    Handle target = g > 0 ? DescriptorOf(db, g) : nullptr;
    if (!target || k < 1 || k > DescriptorFieldCount(target))
        return SetEngineError(kErrNoRelationTarget);
    StorageProgressServices().ProgressOpen(nullptr);
    OSErr result = noErr;
    // The step runs against the direction of the relation: field f of t points to field k of g, so
    // the keys come from g's k and are searched for in t's f.
    if (!RelateThroughIndex(db, g, k, t, f)) result = RelateByScanning(db, t, f, g, k);
    StorageProgressServices().ProgressClose();
    return SetEngineError(result);
}

// Depth-first search. The mark in fOnPath stays set even when a branch fails, so a table is
// entered at most once and relations that run in a circle end. Steps and fOffPath are written only
// on the way back from the target, so failed branches leave no trace there.
bool FindRelationPath(DataFileContext& db, int16_t a, RelationPath* path) {
    SetMaskBit(path->fOnPath, a, true);
    if (a == path->fTarget) return true;
    Handle d = DescriptorOf(db, a);
    const int16_t count = d ? DescriptorFieldCount(d) : 0;
    for (int16_t i = 1; i <= count; ++i) {
        if (!IsKeyedFieldType(GetFieldType(d, i))) continue;
        const int16_t b = FieldRelatedTable(d, i);
        const int16_t k = FieldRelatedField(d, i);
        if (b < 1 || b >= kMaxTables || k < 1 || TestMaskBit(path->fOnPath, b)) continue;
        if (FindRelationPath(db, b, path)) {
            // Pairs are added while the recursion returns, deepest first: for 1 to 2 to 3 the list
            // is (3, target field), (2, relation field), (2, target field), (1, relation field).
            path->fSteps.emplace_back(b, k);
            path->fSteps.emplace_back(a, i);
            SetMaskBit(path->fOffPath, b, false);
            return true;
        }
        // The descriptor may have moved while the search went on.
        d = DescriptorOf(db, a);
    }
    return false;
}

bool RelateByRecordScan(DataFileContext& db, int16_t t, RelationPath* path) {
    IStorageSelectionServices& selections = StorageSelectionServices();
    IStorageProgressServices& progress = StorageProgressServices();
    selections.ChangeBusyCount(true);
    uint8_t* loadTables = StorageProcessServices().RecordLoadTables();
    // Holds one full table mask, the same 32 bytes as fOffPath.
    uint8_t saved[32];
    std::memcpy(saved, loadTables, sizeof saved);
    // Changes a mask of the whole process for the length of the scan, so it has to be put back
    // before returning.
    std::memcpy(loadTables, path->fOffPath, sizeof saved);
    const int16_t g = path->fTarget;
    const bool made = MakeFoundRecordSets(db, g);
    progress.ProgressOpen(nullptr);
    const int32_t size = selections.SelectionSize(t);
    bool stopped = false;
    for (int32_t p = 0; made && p < size; ++p) {
        progress.ProgressSetValue(p, size, false);
        if (progress.ProgressIsStopped()) {
            stopped = true;
            break;
        }
        LoadCurrentRecord(db, selections.GetSelectedRecordNumber(p, t), t, false, false);
        StorageTableState target;
        // Loading t's record is what brings the target table to a record; where it has no current
        // one, this record of t adds nothing.
        if (StorageAccessServices().CurrentTableState(g, &target) && target.fRecord &&
            target.fRecord->fCurrentRecord >= 0)
            AddRecordToFoundSets(target.fRecord->fCurrentRecord);
    }
    UnloadCurrentRecord(db, t);
    if (made && !stopped) {
        Handle found = nullptr, foundTemporary = nullptr;
        TakeFoundRecordSets(&found, &foundTemporary);
        selections.SelectionFromRecordSet(db, found, g);
        FreeHandle(&found);
        FreeHandle(&foundTemporary);
    }
    FreeFoundRecordSets();
    progress.ProgressClose();
    // The address is asked for again, not reused from before the loads.
    std::memcpy(StorageProcessServices().RecordLoadTables(), saved, sizeof saved);
    selections.ChangeBusyCount(false);
    return !stopped;
}

int32_t RelateOneSelection(DataFileContext& db, int16_t t, int16_t g) {
    RelationPath path;
    // The two masks have no initial value in the struct, so they are set here before the search
    // reads or clears bits.
    std::memset(path.fOffPath, 0xFF, sizeof path.fOffPath);
    std::memset(path.fOnPath, 0, sizeof path.fOnPath);
    path.fTarget = g;
    if (!FindRelationPath(db, t, &path)) return 0;
    // FindRelationPath clears the tables it reaches but not the one it starts from.
    SetMaskBit(path.fOffPath, t, false);
    // When t is the target itself the path is found without steps; the answer is 0 and the
    // selection stays as it is.
    if (path.fSteps.size() < 2) return 0;
    StorageProgressServices().ProgressOpen(nullptr);
    bool related = true;
    bool stopped = false;
    // Works from the back, where the step leaving t lies. With four pairs, n = 4 uses entries 3
    // and 2, then n = 2 uses entries 1 and 0. Each step starts from the selection that the one
    // before it made.
    for (size_t n = path.fSteps.size(); n >= 2 && related; n -= 2) {
        if (UserStopped()) {
            stopped = true;
            break;
        }
        const auto [table, field] = path.fSteps[n - 1];
        const auto [reached, target] = path.fSteps[n - 2];
        related = RelateThroughIndex(db, table, field, reached, target);
    }
    StorageProgressServices().ProgressClose();
    if (related || stopped) return 1;
    // Index steps may already have replaced selections along the way, but not t's own, since a
    // path does not come back to t. The scan can therefore start over from it.
    return RelateByRecordScan(db, t, &path) ? 1 : 0;
}
