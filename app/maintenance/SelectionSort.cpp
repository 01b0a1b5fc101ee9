/*
 * Puts a table's selection into the order of its sort criteria, hands out the sorted keys of one
 * field, and can renumber a table's records in sorted order. SortTableSelection reads the criteria
 * into a SortContext, then walks an index where one applies or calls SortSelection, which loads
 * keys by a scan in file order and runs a typed sort or the comparison quicksort. IndexSortKeys
 * enters at SortSelection and takes over the key array. Failures raise gStopRequest, which ends
 * the loops, and zero gSortWords.fResult, which callers read after the request is cleared.
 * Renumbering comes last because it needs the finished order.
 */
#include "maintenance/SelectionSort.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "access/AccessProcessState.h"
#include "access/RecordBuffers.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "dbfiles/DatabasePaths.h"
#include "maintenance/IndexRebuild.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/Sorts.h"
#include "toolbox/core/StoredFields.h"

namespace {

// --- the process's sort words ---

struct SortWords {
    // Set to 1 at the start of SortTableSelection and IndexSortKeys and to 0 by a failure; it is
    // the answer that remains once gStopRequest has been cleared.
    int16_t fResult = 0;
    int16_t fNesting = 0;
    // The selection size SortTableSelection saw just before sorting, which for a renumbering is
    // the size after all records were selected.
    int32_t fLastSize = 0;

    bool operator==(const SortWords&) const = default;
};
SortWords gSortWords;

ServiceSlot<ISortEditorServices> gSortEditor;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// --- stopping ---

// Progress updates and stop tests happen every this many steps.
constexpr int32_t kProgressGrain = 1024;

bool Stopped() {
    return gStopRequest != 0;
}

// Raises the stop request when the progress window's stop button was hit.
void PollStop() {
    if (StorageProgressServices().ProgressIsStopped()) gStopRequest = 1;
}

// The stop request makes all levels of the recursion return, since each loop tests it. The result
// word has to be zeroed as well, because SortSelection clears the request before it returns.
void StopForStack() {
    gStopRequest = 1;
    gSortWords.fResult = 0;
    SetEngineError(kErrSortStack);
}

bool StackLow() {
    return GetStackSpaceLeft() < kSortStackReserve;
}

// CompareSortRecords raises fProgress by one per call, so the mask 1023 lets one comparison in
// 1024 through to the window and the stop test. The value is capped because the maximum is an
// estimate that the real number of comparisons may pass.
void Thermometer(SortContext& c) {
    if ((c.fProgress & (kProgressGrain - 1)) == 0) {
        StorageProgressServices().ProgressSetValue(std::min(c.fProgress, c.fProgressMaximum),
                                                   c.fProgressMaximum, false);
        PollStop();
    }
}

// --- the selection as the access layer keeps it ---

int32_t* SelectionNumbers(Handle selection) {
    return reinterpret_cast<int32_t*>(*selection);
}

// Turns a bitmap selection into the list of its record numbers in record order; false for a
// selection that is not a flat list afterwards (no memory, or the list went to its spill file).
bool SelectionAsList(const DataFileContext& db, ProcessTableState* state, int16_t table) {
    // The conversion works on a duplicate of the bitmap, so its input does not depend on the
    // selection handle that is being replaced; the duplicate is disposed here in every case.
    if (state->fBitmap) {
        Handle bitmap = Ref(state->fSelection);
        Handle copy = bitmap;
        if (!bitmap || HandToHand(&copy) != noErr || !copy) return false;
        SelectionFromRecordSet(db, copy, table);
        DisposeHandle(copy);
    }
    // The state is fetched again because the conversion changed the selection, and the tests below
    // must see the new form.
    state = GetCurrentTableState(table);
    if (!state || state->fPaged || state->fBitmap) return false;
    Handle selection = Ref(state->fSelection);
    // A missing handle is acceptable just for an empty selection. Otherwise the block must hold at
    // least four bytes for each record counted, or the sorts would run past its end.
    if (!selection) return state->fRecord.fSelectionSize == 0;
    return CacheGetHandleSize(selection) / 4 >= state->fRecord.fSelectionSize;
}

// --- keys ---

uint8_t KeyTypeOf(FieldType type) {
    switch (type) {
    case FieldType::kAlpha:
        return kKeyTypeAlpha;
    case FieldType::kReal:
        return kKeyTypeReal;
    case FieldType::kDate:
        return kKeyTypeDate;
    case FieldType::kBoolean:
        return kKeyTypeBoolean;
    case FieldType::kLongInteger:
        return kKeyTypeLongInteger;
    case FieldType::kTime:
        return kKeyTypeTime;
    case FieldType::kInteger64:
        return kKeyTypeInteger64;
    default:
        return kKeyTypeInteger;
    }
}

// An alpha key is a length byte and its text, rounded up to an even size: 10 and 11 characters
// both give 12 bytes, 80 give 82. The upper bound of 256 matches the temporary buffers used to
// swap keys and the scratch slots of LoadSortKey.
int32_t KeySizeOf(uint8_t keyType, int32_t alphaLength) {
    switch (keyType) {
    case kKeyTypeAlpha:
        return std::clamp<int32_t>((alphaLength + 2) & ~1, 2, 256);
    case kKeyTypeReal:
    case kKeyTypeInteger64:
        return 8;
    case kKeyTypeDate:
        return 6;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        return 4;
    default:
        return 2;
    }
}

// Compares two keys of a type as the index does: kKeyEqual, kKeyGreater (a after b) or
// kKeySmaller.
uint8_t CompareKeys(uint8_t keyType, const uint8_t* a, const uint8_t* b, int32_t keySize) {
    // The length byte is capped at the room in the key, so a key of 12 bytes is read as 11
    // characters at most, whatever its first byte says.
    if (keyType == kKeyTypeAlpha) {
        Str255 x, y;
        x[0] = std::min<uint8_t>(a[0], uint8_t(keySize - 1));
        std::memcpy(x + 1, a + 1, x[0]);
        y[0] = std::min<uint8_t>(b[0], uint8_t(keySize - 1));
        std::memcpy(y + 1, b + 1, y[0]);
        return IndexTextServices().CompareKeyTexts(x, y, 0);
    }
    IndexKeyValue value{};
    value.fType = keyType;
    IndexKeyRecord entry{};
    // Copying the smaller of the two sizes keeps the read inside the key and the write inside the
    // index structure.
    std::memcpy(&value.fKey, a, size_t(std::min<int32_t>(keySize, sizeof value.fKey)));
    std::memcpy(&entry.fKey, b, size_t(std::min<int32_t>(keySize, sizeof entry.fKey)));
    return CompareKeyWithEntry(value, entry, -1, true);
}

// Position p is bit p % 8, counted from the lowest, of byte p / 8: position 10 is mask 4 in byte
// 1. A null handle reads as "not loaded", so an item without a key array needs no test of its own
// in the callers.
bool BitSet(Handle bits, int32_t p) {
    return bits && ((*bits)[p / 8] & (1 << (p % 8))) != 0;
}
void SetBit(Handle bits, int32_t p) {
    if (bits) (*bits)[p / 8] = char((*bits)[p / 8] | (1 << (p % 8)));
}
void ClearBit(Handle bits, int32_t p) {
    if (bits) (*bits)[p / 8] = char((*bits)[p / 8] & ~(1 << (p % 8)));
}

// The value of a field of a loaded buffer as a key of the item.
void KeyFromBuffer(const SortItemKeys& item, Handle descriptor, Handle buffer, uint8_t* key) {
    // Without a buffer the value stays all zero, and so does the key. Clearing the key first also
    // zeroes the bytes behind a short text, so no remains of an earlier key are kept there.
    uint8_t value[kFieldValueBlockSize] = {};
    if (buffer) GetFieldValue(descriptor, buffer, item.fField, value);
    std::memset(key, 0, size_t(item.fKeySize));
    if (item.fType == kKeyTypeAlpha) {
        // Longer text is cut to fit: with a key size of 12, a text of 20 characters keeps its
        // first 11 and a length byte of 11.
        const uint8_t length = std::min<uint8_t>(value[0], uint8_t(item.fKeySize - 1));
        key[0] = length;
        std::memcpy(key + 1, value + 1, length);
    } else {
        std::memcpy(key, value, size_t(item.fKeySize));
    }
}

// The pointer goes into a handle's block, so it holds just as long as the block stays put. The
// product is formed in 64 bits because position times key size may pass the 32-bit range.
uint8_t* KeyAt(SortItemKeys& item, int32_t p) {
    return reinterpret_cast<uint8_t*>(*item.fKeys) + int64_t(p) * item.fKeySize;
}

// Loads record n and reads the item's key; the record of another table is the current record
// its automatic relation loaded.
void FetchKey(SortContext& c, int32_t n, SortItemKeys& item, uint8_t* key) {
    // The zeroed key is also the answer for a formula item, a record that gives no buffer and a
    // related table without a loaded record; such records compare as equal on this item.
    std::memset(key, 0, size_t(item.fKeySize));
    if (!item.fIsField) return;
    DataFileContext& db = *c.fDb;
    if (item.fTable == c.fTable) {
        // A record of the sorted table goes into a private buffer that is disposed at once, so the
        // table's current record is not involved.
        Handle buffer = nullptr;
        LoadRecord(db, c.fDescriptor, &buffer, n, c.fTable, false);
        KeyFromBuffer(item, c.fDescriptor, buffer, key);
        if (buffer) StorageAccessServices().DisposeRecordBuffer(c.fDescriptor, buffer);
        return;
    }
    // Loading the sorted table's record as the current one brings the related record in with it,
    // limited by the mask PrepareRelatedTables has set. The key is then read from the other
    // table's own state.
    RecordLoadOptions options;
    options.fTables = StorageProcessServices().RecordLoadTables();
    LoadCurrentRecordEx(db, n, c.fTable, false, options);
    const ProcessTableState* other = GetCurrentTableState(item.fTable);
    Handle descriptor = TableDescriptorOf(db, item.fTable);
    if (other && other->fRecord.fLoaded && descriptor)
        KeyFromBuffer(item, descriptor, Ref(other->fRecord.fBuffer), key);
}

// The record number, its stored keys and their loaded bits must travel together. If a bit stayed
// behind, LoadSortKey would take an empty key for a loaded one, or load a key again that is
// already there.
void SwapPositions(SortContext& c, int32_t* records, int32_t i, int32_t j) {
    std::swap(records[i], records[j]);
    for (int32_t k = 0; k < c.fItemCount; ++k) {
        SortItemKeys& item = c.fItems[k];
        if (!item.fKeys) continue;
        uint8_t tmp[256];
        std::memcpy(tmp, KeyAt(item, i), size_t(item.fKeySize));
        std::memcpy(KeyAt(item, i), KeyAt(item, j), size_t(item.fKeySize));
        std::memcpy(KeyAt(item, j), tmp, size_t(item.fKeySize));
        const bool bi = BitSet(item.fLoaded, i), bj = BitSet(item.fLoaded, j);
        // Two equal bits need no change, so the bits are touched just when one of the positions is
        // loaded and the other is not.
        if (bi != bj) {
            if (bj)
                SetBit(item.fLoaded, i);
            else
                ClearBit(item.fLoaded, i);
            if (bi)
                SetBit(item.fLoaded, j);
            else
                ClearBit(item.fLoaded, j);
        }
    }
}

// The record-comparison quicksort over records[first .. last] (the selection's numbers or a
// plain array), smaller side first so that the recursion stays shallow.
void RecordQuickSort(SortContext& c, int32_t* records, int32_t first, int32_t last) {
    while (first < last && !Stopped()) {
        // Leaving in the middle of a sort loses nothing from the list: records are moved by swaps
        // alone, so it still holds the same numbers in a partly sorted order.
        if (StackLow()) {
            StopForStack();
            return;
        }
        const int32_t middle = first + (last - first) / 2;
        // The pivot's keys and number are copied out first, because the swaps below may move the
        // record away from the middle. Position -1 then stands for the pivot in the comparisons.
        LoadPivotKeys(c, middle);
        c.fPivotRecord = records[middle];
        int32_t i = first, j = last;
        while (i <= j && !Stopped()) {
            while (i <= last && CompareSortRecords(c, -1, c.fPivotRecord, i, records[i]))
                ++i;
            while (j >= first && CompareSortRecords(c, j, records[j], -1, c.fPivotRecord))
                --j;
            if (i <= j) {
                SwapPositions(c, records, i, j);
                ++i;
                --j;
            }
        }
        // After the partition, first .. j and i .. last remain. The shorter part is sorted by
        // recursion and the longer one by the loop: with 0 .. 2 and 4 .. 9 the call takes 0 .. 2
        // and the loop goes on with 4 .. 9. A recursive call thus gets at most half the range,
        // which limits the depth to about log2 of the count.
        if (j - first < last - i) {
            RecordQuickSort(c, records, first, j);
            first = i;
        } else {
            RecordQuickSort(c, records, i, last);
            last = j;
        }
    }
}

// The typed sorts: one partition scheme over a key array and the parallel record numbers,
// ascending by (key, record number). Less(a, ra, b, rb) orders two keys.
template <typename Key, typename Less>
void TypedSort(SortContext& c, int32_t first, int32_t last, Key* keys, int32_t* records,
               int32_t stackRange, Less less) {
    while (first < last && !Stopped()) {
        // Short ranges skip the stack test, as they can add just a few more levels.
        if (last - first > stackRange && StackLow()) {
            StopForStack();
            return;
        }
        StorageProgressServices().ProgressSetValue(std::min(c.fProgress, c.fProgressMaximum),
                                                   c.fProgressMaximum, true);
        const int32_t middle = first + (last - first) / 2;
        // Key and number of the pivot are held as copies, since the swaps may overwrite the middle
        // position.
        const Key pivot = keys[middle];
        const int32_t pivotRecord = records[middle];
        int32_t i = first, j = last;
        while (i <= j) {
            // These scans have no bounds test. They end because less is false for an element
            // compared with itself: the pivot stops the first scans, and after a swap the
            // exchanged elements stop the later ones. A less that answered true for equal elements
            // would run off the array.
            while (less(keys[i], records[i], pivot, pivotRecord))
                ++i;
            while (less(pivot, pivotRecord, keys[j], records[j]))
                --j;
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                std::swap(records[i], records[j]);
                ++i;
                --j;
            }
        }
        // Adds roughly the comparisons of this partition: for 0 .. 9 ending with i = 5 and j = 4
        // it is 9 + 1 = 10. The stop button is asked between partitions, so keys and records are
        // paired whenever the sort is left.
        c.fProgress += (last - first) + (i - j);
        PollStop();
        if (j - first < last - i) {
            TypedSort(c, first, j, keys, records, stackRange, less);
            first = i;
        } else {
            TypedSort(c, i, last, keys, records, stackRange, less);
            last = j;
        }
    }
}

// The record number breaks ties, which makes the order strict as long as no number occurs twice,
// and makes the result independent of the order the records came in.
template <typename T> bool NumberLess(T a, int32_t ra, T b, int32_t rb) {
    return a < b || (a == b && ra < rb);
}

struct DateKey {
    int16_t words[3];
};
// The key array is addressed as an array of DateKey, so the size must equal the 6 bytes KeySizeOf
// gives a date, with no padding.
static_assert(sizeof(DateKey) == 6);

// Sorts the one item's key array with the records by its type; false when no typed sort takes
// the type (64-bit integers, alpha keys over 82 bytes).
bool SortByType(SortContext& c, SortItemKeys& item, int32_t* records) {
    const int32_t last = c.fCount - 1;
    switch (item.fType) {
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        SortLongKeys(c, 0, last, reinterpret_cast<int32_t*>(*item.fKeys), records);
        return true;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        SortShortKeys(c, 0, last, reinterpret_cast<int16_t*>(*item.fKeys), records);
        return true;
    case kKeyTypeReal:
        SortRealKeys(c, 0, last, reinterpret_cast<double*>(*item.fKeys), records);
        return true;
    case kKeyTypeDate:
        SortDateKeys(c, 0, last, reinterpret_cast<int16_t*>(*item.fKeys), records);
        return true;
    case kKeyTypeAlpha:
        // 82 bytes is the slot size of SortTextKeys. For a longer key the caller turns to the
        // comparison quicksort, which takes keys of up to 256 bytes.
        if (item.fKeySize > 82) return false;
        SortTextKeys(c, 0, last, reinterpret_cast<uint8_t*>(*item.fKeys), item.fKeySize, records);
        return true;
    default:
        return false;
    }
}

template <typename T> void ReverseArray(T* a, int32_t n) {
    std::reverse(a, a + n);
}

// Used with ReverseArray on the record numbers, so that position p of both arrays still means the
// same record. The temporary buffer fits the largest key size.
void ReverseKeys(SortItemKeys& item, int32_t n) {
    uint8_t* keys = reinterpret_cast<uint8_t*>(*item.fKeys);
    uint8_t tmp[256];
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        std::memcpy(tmp, keys + int64_t(i) * item.fKeySize, size_t(item.fKeySize));
        std::memcpy(keys + int64_t(i) * item.fKeySize, keys + int64_t(j) * item.fKeySize,
                    size_t(item.fKeySize));
        std::memcpy(keys + int64_t(j) * item.fKeySize, tmp, size_t(item.fKeySize));
    }
}

// Key blocks come from application memory or from the cache, and each kind has its own lock call;
// fInMemory must therefore be right before this is used.
void LockKeys(SortItemKeys& item, bool lock) {
    if (!item.fKeys) return;
    if (item.fInMemory)
        lock ? HLock(item.fKeys) : HUnlock(item.fKeys);
    else
        lock ? CacheHLock(item.fKeys) : CacheHUnlock(item.fKeys);
}

// Takes an item in any state: without keys, without bits, or with keys already handed to a caller
// and set to null. The loaded bits are always in application memory, so they need no such choice.
void FreeKeys(SortItemKeys& item) {
    if (item.fKeys) {
        if (item.fInMemory)
            DisposeHandle(item.fKeys);
        else
            CacheDisposeHandle(item.fKeys);
    }
    item.fKeys = nullptr;
    if (item.fLoaded) DisposeHandle(item.fLoaded);
    item.fLoaded = nullptr;
}

// Items of the table state's sort criteria into the context; false when there are none.
bool ItemsFromState(SortContext& c, const ProcessTableState* state) {
    c.fItemCount = 0;
    Handle entries = Ref(state->fSort.fEntries);
    if (!entries || state->fSort.fCount <= 0) return false;
    // The count is limited by what the block really holds and by the room in the context: a stored
    // count of 5 with a block of 20 bytes gives 20 / 6 = 3 items.
    const int32_t count = std::min<int32_t>(
        {state->fSort.fCount, int32_t(GetHandleSize(entries) / 6), kMaxSortItems});
    for (int32_t k = 0; k < count; ++k) {
        // The pointer is formed anew in each round and the entry copied out before the descriptor
        // is looked up, so no address inside the unlocked block is used after that call.
        const uint8_t* e = reinterpret_cast<const uint8_t*>(*entries) + 6 * k;
        SortItem item;
        item.ascending = e[0];
        item.isField = e[1];
        item.field = LoadS16Native(e + 2);
        item.table = LoadS16Native(e + 4);
        SortItemKeys& keys = c.fItems[c.fItemCount++];
        keys = SortItemKeys();
        keys.fAscending = item.ascending != 0;
        keys.fIsField = item.isField != 0;
        // A formula item has neither table nor field. It takes a 4-byte key, compared as a long
        // integer, and FetchKey leaves that key zero.
        if (!keys.fIsField) {
            keys.fKeySize = 4;
            c.fHasFormula = true;
            continue;
        }
        keys.fTable = item.table == 0 ? c.fTable : item.table;
        keys.fField = item.field;
        Handle d = TableDescriptorOf(*c.fDb, keys.fTable);
        // A table or field number that leads nowhere is not refused: the item becomes a 2-byte
        // integer key.
        const bool known = d && item.field >= 1 && item.field <= DescriptorFieldCount(d);
        const FieldType type = known ? GetFieldType(d, item.field) : FieldType::kInteger;
        keys.fType = KeyTypeOf(type);
        keys.fKeySize = KeySizeOf(keys.fType, known ? FieldAlphaLength(d, item.field) : 0);
        if (keys.fTable != c.fTable) c.fLoadRelated = true;
    }
    return c.fItemCount > 0;
}

// --- the renumbering's kept entries: memory, the cache, or "tempaddr" ---

struct KeptEntry {
    DataAddress fAddress = 0;
    int32_t fSize = 0;
    // 1 for a block in the host's byte order, 2 for the other one; OrderOf turns the number back.
    uint16_t fOrder = 0;
    uint16_t fDate = 0;
};

// Address, size, order and date lie at offsets 0, 4, 8 and 10. LoadKept reads the same layout, so
// the two must be changed together.
void StoreKept(const KeptEntry& e, uint8_t* out) {
    Store32Native(out, uint32_t(e.fAddress));
    Store32Native(out + 4, uint32_t(e.fSize));
    Store16Native(out + 8, e.fOrder);
    Store16Native(out + 10, e.fDate);
}
KeptEntry LoadKept(const uint8_t* in) {
    KeptEntry e;
    e.fAddress = LoadS32Native(in);
    e.fSize = LoadS32Native(in + 4);
    e.fOrder = LoadU16Native(in + 8);
    e.fDate = LoadU16Native(in + 10);
    return e;
}

// An array of fixed-size entries addressed by position, whichever of the three places holds it.
// The object owns its handle or file and gives it up in Close, which the destructor calls, so the
// early returns of the renumbering need no cleanup.
class KeptEntries {
public:
    ~KeptEntries() { Close(); }
    // Room for n entries; the temporary file is made in the run's private folder for
    // temporary files, never in the database's own folder.
    OSErr Open(int32_t n) {
        const int64_t bytes = int64_t(n) * kRenumberEntrySize;
        // The limit holds for the file too, where it keeps the byte position of an entry within 32
        // bits.
        if (bytes > INT32_MAX) return memFullErr;
        if ((fHandle = NewHandle(Size(bytes))) != nullptr) return noErr;
        if ((fHandle = CacheNewHandle(int32_t(bytes), kCacheKindWork)) != nullptr) {
            fCache = true;
            return noErr;
        }
        OSErr err = TempAddressFileSpec(&fSpec);
        if (err != noErr) return err;
        // A file left at the name goes first; a link there is removed, never followed.
        FSpDelete(&fSpec);
        err = FSpCreate(&fSpec, DatabaseCreator(), kTempAddressFileType, smSystemScript);
        if (err != noErr) return err;
        // Noted as soon as the file exists, so that Close deletes it even when opening or
        // positioning fails afterwards.
        fMade = true;
        err = FSpOpenDF(&fSpec, fsRdWrPerm, &fFile);
        if (err == noErr) err = SetFPos(fFile, fsFromStart, 0);
        return err;
    }
    bool UsesFile() const { return fMade; }
    OSErr Put(int32_t p, const KeptEntry& e) {
        uint8_t bytes[kRenumberEntrySize];
        StoreKept(e, bytes);
        if (fHandle) {
            std::memcpy(*fHandle + int64_t(p) * kRenumberEntrySize, bytes, sizeof bytes);
            return noErr;
        }
        // Positions are counted from the start of the file, so entries can be read again in any
        // order, as RestoreOldNumbers does after the writing pass has stopped somewhere.
        OSErr err = SetFPos(fFile, fsFromStart, p * kRenumberEntrySize);
        int32_t count = kRenumberEntrySize;
        if (err == noErr) err = FSWrite(fFile, &count, bytes);
        return err;
    }
    OSErr Get(int32_t p, KeptEntry* e) {
        uint8_t bytes[kRenumberEntrySize] = {};
        if (fHandle) {
            std::memcpy(bytes, *fHandle + int64_t(p) * kRenumberEntrySize, sizeof bytes);
        } else {
            OSErr err = SetFPos(fFile, fsFromStart, p * kRenumberEntrySize);
            int32_t count = kRenumberEntrySize;
            if (err == noErr) err = FSRead(fFile, &count, bytes);
            if (err != noErr) return err;
        }
        *e = LoadKept(bytes);
        return noErr;
    }
    // The fields are reset as they are given up, so a second call finds nothing to do. The file is
    // closed before it is deleted.
    void Close() {
        if (fHandle) {
            if (fCache)
                CacheDisposeHandle(fHandle);
            else
                DisposeHandle(fHandle);
            fHandle = nullptr;
        }
        if (fFile) FSClose(fFile);
        fFile = 0;
        if (fMade) FSpDelete(&fSpec);
        fMade = false;
    }

private:
    Handle fHandle = nullptr;
    bool fCache = false;
    FSSpec fSpec = {};
    FSIORefNum fFile = 0;
    bool fMade = false;
};

RecordBlockOrder OrderOf(uint16_t stored) {
    return stored == 1 ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
}

// The date word and key of a header at offset 4, in the block's own order.
void StoreHeaderTail(uint8_t* out, uint16_t date, uint32_t key, RecordBlockOrder order) {
    const bool host = order == RecordBlockOrder::kHost;
    if (host) {
        Store16Native(out, date);
        Store32Native(out + 2, key);
    } else {
        Store16Native(out, ByteSwapped16(date));
        Store32Native(out + 2, ByteSwapped32(key));
    }
}

// Six bytes are replaced, the date at offset 4 and the key at offset 6; the first four bytes of
// the header and the body stay as they are. The kept order decides the byte order, so a block
// never ends up with parts in both.
OSErr WriteHeaderTail(DataFileContext& db, const KeptEntry& e, uint16_t date, uint32_t key) {
    uint8_t bytes[6];
    StoreHeaderTail(bytes, date, key, OrderOf(e.fOrder));
    OSErr err = SeekDataAddress(db, e.fAddress, 4);
    if (err == noErr) err = DataFileWrite(db, bytes, sizeof bytes, db.fCurrentFile);
    return err;
}

uint16_t TodayDateWord() {
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    DateTimeRec date;
    SecondsToDate(seconds, &date);
    return RecordBlockDate(date.day, date.month, date.year);
}

// Frees the table's cached address directory and pages (the table is being given a new one).
void ForgetCachedAddressTable(DataFileContext& db, int16_t t) {
    TableEntry* te = GetTableEntry(db.fTableList, t);
    if (!te) return;
    // The pages are reached through this list, so they are disposed before the list is.
    if (Handle pages = Ref(te->fAddressPages)) {
        const int32_t count = CacheGetHandleSize(pages) / 4;
        for (int32_t g = 0; g < count; ++g)
            CacheDisposeHandle(Ref(uint32_t(reinterpret_cast<int32_t*>(*pages)[g])));
        CacheDisposeHandle(pages);
    }
    te->fAddressPages = 0;
    if (Handle directory = Ref(te->fAddressDirectory)) CacheDisposeHandle(directory);
    te->fAddressDirectory = 0;
    te->fDirectoryChanged = 0;
}

// The page addresses of an address directory of `pages` pages as the file holds them.
OSErr ReadDirectoryPages(DataFileContext& db, DataAddress directory, int32_t pages,
                         std::vector<DataAddress>* out) {
    // The list has its full length before anything is read, so after a failed read its entries are
    // still kNoDataAddress. The clamp keeps a damaged page count from asking for a huge or
    // negative size.
    out->assign(size_t(std::clamp(pages, 0, kMaxAddressPages)), kNoDataAddress);
    if (out->empty()) return noErr;
    std::vector<uint8_t> bytes(out->size() * 4);
    const OSErr err =
        ReadDataAtAddress(db, bytes.data(), int32_t(bytes.size()), directory, 0, true);
    if (err != noErr) return err;
    for (size_t g = 0; g < out->size(); ++g) {
        const uint32_t v = LoadU32Native(bytes.data() + 4 * g);
        (*out)[g] = int32_t(db.fNative ? v : ByteSwapped32(v));
    }
    return noErr;
}

// Setting and marking belong together: an entry that is changed but not marked may not reach the
// file with the next write of the directory.
void SetEntry(DataFileContext& db, int16_t t, const TableDirectoryEntry& entry) {
    // Table t is one of the directory
    (void)SetTableDirectoryEntry(db, t, entry);
    MarkTableDirectoryDirty(db, t);
}

} // namespace

// FSMakeFSSpec answers fnfErr for a name that does not exist yet and still fills in the
// specification, which is the normal case for a file about to be created.
OSErr TempAddressFileSpec(FSSpec* spec) {
    int16_t volume = 0;
    int32_t folder = 0;
    OSErr err = FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &folder);
    if (err == noErr) err = FSMakeFSSpec(volume, folder, kTempAddressFileName, spec);
    return err == fnfErr ? OSErr(noErr) : err;
}

// --- the process's sort words ---

int16_t GetSortResultWord() {
    return gSortWords.fResult;
}
int32_t GetLastSortSize() {
    return gSortWords.fLastSize;
}
void RegisterSelectionSortGlobals() {
    RegisterProcessGlobal(&gSortWords, sizeof gSortWords);
}
void ResetSelectionSortGlobals() {
    gSortWords = SortWords();
    gSortEditor.Install(nullptr);
}
bool SelectionSortGlobalsAtStart() {
    return gSortWords == SortWords() && !gSortEditor.IsInstalled();
}

// SortTableSelection takes false as a refusal: unless this is overridden, a sort that needs the
// editor ends with result 0.
bool ISortEditorServices::EditSortItems(int16_t) {
    return false;
}
void SetSortEditorServices(ISortEditorServices* services) {
    gSortEditor.Install(services);
}
ISortEditorServices& SortEditorServices() {
    return gSortEditor.Get();
}

// --- keys and comparisons ---

const uint8_t* LoadSortKey(SortContext& c, int32_t p, int32_t n, int32_t item, int slot) {
    SortItemKeys& keys = c.fItems[item];
    // Both keys of a comparison must exist at once, so slot 2 uses the second half of the scratch
    // block. Item 3 lies at byte 768 for slot 1 and at (kMaxSortItems + 3) * 256 for slot 2. The
    // block is sized once, so a returned pointer stays valid until the same item and slot are
    // loaded again.
    constexpr size_t kScratchKeySize = 256;
    if (c.fScratchKeys.empty()) c.fScratchKeys.resize(2 * kMaxSortItems * kScratchKeySize);
    uint8_t* out = c.fScratchKeys.data() +
                   (size_t(slot == 2 ? kMaxSortItems : 0) + size_t(item)) * kScratchKeySize;
    // Position -1 is the pivot, whose keys LoadPivotKeys has copied into the context. The record
    // number n plays no part in this case.
    if (p == -1) {
        std::memcpy(out, c.fPivot[item], size_t(std::min(keys.fKeySize, kSortPivotKeySize)));
        if (keys.fKeySize > kSortPivotKeySize)
            std::memset(out + kSortPivotKeySize, 0, size_t(keys.fKeySize - kSortPivotKeySize));
        return out;
    }
    if (keys.fKeys && BitSet(keys.fLoaded, p)) {
        std::memcpy(out, KeyAt(keys, p), size_t(keys.fKeySize));
        return out;
    }
    // A key fetched once is stored and marked, so later comparisons of this record do not load it
    // again. Without a key array the record is loaded for each comparison.
    FetchKey(c, n, keys, out);
    if (keys.fKeys) {
        std::memcpy(KeyAt(keys, p), out, size_t(keys.fKeySize));
        SetBit(keys.fLoaded, p);
    }
    return out;
}

// The record number is taken from c.fRecords and not from the array being sorted. A caller of the
// quicksort must therefore pass the list that c.fRecords holds, or the pivot's keys and its number
// would belong to different records.
void LoadPivotKeys(SortContext& c, int32_t p) {
    const int32_t n = SelectionNumbers(c.fRecords)[p];
    for (int32_t k = 0; k < c.fItemCount; ++k) {
        const uint8_t* key = LoadSortKey(c, p, n, k, 1);
        std::memcpy(c.fPivot[k], key, size_t(std::min(c.fItems[k].fKeySize, kSortPivotKeySize)));
    }
}

// True means that a belongs after b, in the direction of the first item whose keys differ; later
// items are looked at just while all earlier ones are equal. A position of -1 names the pivot.
bool CompareSortRecords(SortContext& c, int32_t a, int32_t ra, int32_t b, int32_t rb) {
    ++c.fProgress;
    Thermometer(c);
    c.fStillEqual = true;
    for (int32_t k = 0; k < c.fItemCount; ++k) {
        SortItemKeys& item = c.fItems[k];
        const uint8_t* x = LoadSortKey(c, a, ra, k, 1);
        const uint8_t* y = LoadSortKey(c, b, rb, k, 2);
        const uint8_t code = item.fIsField ? CompareKeys(item.fType, x, y, item.fKeySize)
                                           : CompareKeys(kKeyTypeLongInteger, x, y, 4);
        if (code != kKeyEqual) {
            c.fStillEqual = false;
            return item.fAscending ? code == kKeyGreater : code == kKeySmaller;
        }
    }
    // With all keys equal the record numbers decide, and the answer is false for a record against
    // itself. The partition scans of the quicksort rely on that to stop at the pivot.
    return ra < rb;
}

// Builds a mask of 256 table bits, 0 for the sorted table and the tables of the items and 1 for
// the rest, and adds it to the process's mask while the sort runs. For tables 5 and 9, byte 0
// becomes 0xDF and byte 1 0xFD. RestoreMask must follow on every path after this call.
void PrepareRelatedTables(SortContext& c) {
    uint8_t bits[32];
    std::memset(bits, 0xFF, sizeof bits);
    auto clear = [&](int16_t t) {
        if (t >= 0 && t < 256) bits[t / 8] = uint8_t(bits[t / 8] & ~(1 << (t % 8)));
    };
    clear(c.fTable);
    bool reachable = true;
    for (int32_t k = 0; k < c.fItemCount; ++k) {
        const SortItemKeys& item = c.fItems[k];
        if (!item.fIsField) {
            // A formula may use any table, so with one among the items the process's mask is left
            // as it was.
            reachable = false;
            continue;
        }
        if (item.fTable == c.fTable) continue;
        clear(item.fTable);
        // A field of the sorted table must lead to the other table automatically.
        bool found = false;
        Handle d = c.fDescriptor;
        const int32_t fields = d ? DescriptorFieldCount(d) : 0;
        for (int32_t f = 1; f <= fields && !found; ++f)
            found =
                FieldRelatedTable(d, f) == item.fTable && HasAutoRelationTo(*c.fDb, c.fTable, f);
        if (!found) reachable = false;
    }
    // The old mask is saved even when it is not changed, so that RestoreMask can be called without
    // knowing which case applied.
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    if (mask) {
        std::memcpy(c.fSavedMask, mask, sizeof c.fSavedMask);
        c.fMaskSaved = true;
        if (reachable)
            for (int i = 0; i < 32; ++i)
                mask[i] = uint8_t(mask[i] | bits[i]);
    }
}

namespace {

void RestoreMask(SortContext& c) {
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    if (mask && c.fMaskSaved) std::memcpy(mask, c.fSavedMask, sizeof c.fSavedMask);
    // Forgetting the saved copy keeps a second call from putting an outdated mask back.
    c.fMaskSaved = false;
}

} // namespace

// Fills the key arrays with one load per record, in the order the records lie in the file. True
// means that the single item has all its keys and a typed sort may run. False does not mean the
// work was lost: keys already marked as loaded are used by the comparison quicksort.
bool LoadSortKeysByScan(SortContext& c) {
    if (StorageProcessServices().TransactionOpen()) return false;
    bool any = false;
    for (int32_t k = 0; k < c.fItemCount; ++k)
        any = any || (c.fItems[k].fKeys && c.fItems[k].fIsField && c.fItems[k].fTable == c.fTable);
    if (!any || c.fCount <= 0) return false;
    DataFileContext& db = *c.fDb;
    // The positions in data-file order: (position, address) pairs sorted by address.
    std::vector<int32_t> pairs;
    pairs.reserve(size_t(c.fCount) * 2);
    for (int32_t p = 0; p < c.fCount; ++p) {
        int32_t size = 0;
        const int32_t n = SelectionNumbers(c.fRecords)[p];
        // The address serves for the order of reading alone. With addresses 900, 300 and 600 at
        // positions 0, 1 and 2, the records are read in the order 1, 2, 0, while each key still
        // goes to its own position.
        const DataAddress address = GetRecordAddress(db, n, c.fTable, &size);
        pairs.push_back(p);
        pairs.push_back(address);
    }
    SortAddressPairs(pairs.data(), c.fCount);
    bool all = true;
    StorageProgressServices().ProgressOpen(reinterpret_cast<const unsigned char*>(""));
    for (int32_t k = 0; k < c.fCount && !Stopped(); ++k) {
        const int32_t p = pairs[size_t(2 * k)];
        const int32_t n = SelectionNumbers(c.fRecords)[p];
        Handle buffer = nullptr;
        LoadRecord(db, c.fDescriptor, &buffer, n, c.fTable, false);
        // The position stays unmarked, so the caller falls back to the comparison quicksort, which
        // tries to fetch this key again.
        if (!buffer) {
            all = false;
            continue;
        }
        for (int32_t i = 0; i < c.fItemCount; ++i) {
            SortItemKeys& item = c.fItems[i];
            if (!item.fKeys || !item.fIsField || item.fTable != c.fTable) continue;
            KeyFromBuffer(item, c.fDescriptor, buffer, KeyAt(item, p));
            SetBit(item.fLoaded, p);
        }
        StorageAccessServices().DisposeRecordBuffer(c.fDescriptor, buffer);
        if ((k & (kProgressGrain - 1)) == 0) {
            StorageProgressServices().ProgressSetValue(k + 1, c.fCount, false);
            PollStop();
            StorageProcessServices().YieldIfSliceUsed();
        }
    }
    StorageProgressServices().ProgressClose();
    if (Stopped()) return false;
    return all && c.fItemCount == 1 && c.fItems[0].fKeys && c.fItems[0].fIsField &&
           c.fItems[0].fTable == c.fTable;
}

// The list is locked because the quicksort keeps a plain pointer to it while it loads records, and
// those loads may move cache blocks.
void QuickSortSelection(SortContext& c, int32_t first, int32_t last) {
    if (!c.fRecords) return;
    CacheHLock(c.fRecords);
    RecordQuickSort(c, SelectionNumbers(c.fRecords), first, last);
    CacheHUnlock(c.fRecords);
}

// For a caller that has already locked the list, as SortSelection has; the array has to be the one
// behind c.fRecords.
void QuickSortRecordArray(SortContext& c, int32_t* records, int32_t first, int32_t last) {
    RecordQuickSort(c, records, first, last);
}

void SortLongKeys(SortContext& c, int32_t first, int32_t last, int32_t* keys, int32_t* records) {
    TypedSort(c, first, last, keys, records, 50, NumberLess<int32_t>);
}

void SortShortKeys(SortContext& c, int32_t first, int32_t last, int16_t* keys, int32_t* records) {
    TypedSort(c, first, last, keys, records, 50, NumberLess<int16_t>);
}

void SortRealKeys(SortContext& c, int32_t first, int32_t last, double* keys, int32_t* records) {
    // Real, date and text keys are compared by CompareKeys, the routine the comparison quicksort
    // uses, so both sorts agree on which keys are equal.
    TypedSort(c, first, last, keys, records, 50, [](double a, int32_t ra, double b, int32_t rb) {
        const uint8_t code = CompareKeys(kKeyTypeReal, reinterpret_cast<const uint8_t*>(&a),
                                         reinterpret_cast<const uint8_t*>(&b), 8);
        return code == kKeySmaller || (code == kKeyEqual && ra < rb);
    });
}

void SortDateKeys(SortContext& c, int32_t first, int32_t last, int16_t* keys, int32_t* records) {
    TypedSort(c, first, last, reinterpret_cast<DateKey*>(keys), records, 50,
              [](const DateKey& a, int32_t ra, const DateKey& b, int32_t rb) {
                  const uint8_t code =
                      CompareKeys(kKeyTypeDate, reinterpret_cast<const uint8_t*>(&a),
                                  reinterpret_cast<const uint8_t*>(&b), 6);
                  return code == kKeySmaller || (code == kKeyEqual && ra < rb);
              });
}

namespace {

// An alpha key of up to 82 bytes, swapped as a whole.
struct TextKey {
    uint8_t bytes[82];
};

} // namespace

void SortTextKeys(SortContext& c, int32_t first, int32_t last, uint8_t* keys, int32_t keySize,
                  int32_t* records) {
    // The sort needs elements of one fixed type, while the keys follow each other at keySize
    // bytes. Keys of 12 bytes are therefore spread into 82-byte slots and packed again afterwards.
    if (keySize > int32_t(sizeof(TextKey)) || first >= last) return;
    // The keys are taken out into whole 82-byte slots, sorted, and put back.
    std::vector<TextKey> slots(size_t(last - first + 1));
    for (int32_t p = first; p <= last; ++p) {
        TextKey& k = slots[size_t(p - first)];
        std::memset(k.bytes, 0, sizeof k.bytes);
        std::memcpy(k.bytes, keys + int64_t(p) * keySize, size_t(keySize));
    }
    // The slots start at 0 for position first, so the record array is shifted by the same amount
    // to keep slot and number paired.
    TypedSort(c, 0, last - first, slots.data(), records + first, 5,
              [keySize](const TextKey& a, int32_t ra, const TextKey& b, int32_t rb) {
                  const uint8_t code = CompareKeys(kKeyTypeAlpha, a.bytes, b.bytes, keySize);
                  return code == kKeySmaller || (code == kKeyEqual && ra < rb);
              });
    for (int32_t p = first; p <= last; ++p)
        std::memcpy(keys + int64_t(p) * keySize, slots[size_t(p - first)].bytes, size_t(keySize));
}

// --- the sort ---

void SortSelection(SortContext& c) {
    DataFileContext& db = *c.fDb;
    ProcessTableState* state = GetCurrentTableState(c.fTable);
    if (!state) return;
    UnloadCurrentRecord(db, c.fTable);
    // A selection that did not become a flat list cannot be sorted by the array code below. The
    // request is left raised on this return, and both callers clear it.
    if (!SelectionAsList(db, state, c.fTable)) {
        gStopRequest = 1;
        gSortWords.fResult = 0;
        SetEngineError(memFullErr);
        return;
    }
    c.fRecords = Ref(state->fSelection);
    c.fCount = state->fRecord.fSelectionSize;
    const double n = c.fCount;
    // The usual estimate n * log2(n): 1024 records give 10241. One record or none gives 1, which
    // avoids the logarithm of 0.
    c.fProgressMaximum =
        c.fCount > 1 ? int32_t(std::lround(n * std::log(n) / std::log(2.0))) + 1 : 1;
    c.fProgress = 1;
    c.fPivotRecord = -1;
    // The key arrays: application memory, else the cache; the items that get none fetch their
    // keys on demand.
    bool room = true;
    for (int32_t k = 0; k < c.fItemCount; ++k) {
        SortItemKeys& item = c.fItems[k];
        item.fKeys = nullptr;
        item.fLoaded = nullptr;
        // After the first failed allocation the remaining items are not tried. The comparison
        // quicksort works with such a mix, since LoadSortKey fetches a key whenever an item has no
        // array.
        if (!room || c.fCount <= 0) continue;
        const int64_t bytes = int64_t(c.fCount) * item.fKeySize;
        if (bytes <= INT32_MAX) {
            item.fKeys = NewHandleClear(Size(bytes));
            item.fInMemory = item.fKeys != nullptr;
            if (!item.fKeys) item.fKeys = CacheNewHandle(int32_t(bytes), kCacheKindWork);
        }
        // One bit per record, rounded up to whole bytes: 9 records need 2 bytes. Keys without
        // these bits would be useless, so the two are kept or freed together.
        if (item.fKeys) item.fLoaded = NewHandleClear((c.fCount + 7) / 8);
        if (!item.fKeys || !item.fLoaded) {
            FreeKeys(item);
            room = false;
        } else if (!item.fInMemory) {
            std::memset(*item.fKeys, 0, size_t(bytes));
        }
    }
    if (!(c.fKeysWanted && (c.fItemCount < 1 || !c.fItems[0].fKeys)) && c.fCount > 0 &&
        state->fRecordByRecordSort) {
        // Record by record: each comparison loads what it lacks; no keys are handed back.
        StorageProgressServices().ProgressOpen(reinterpret_cast<const unsigned char*>(""));
        // When the keys themselves are wanted this way of sorting produces none: the loaded bits
        // stay clear, the check further down hands nothing over, and IndexSortKeys answers false.
        if (!c.fKeysWanted) QuickSortSelection(c, 0, c.fCount - 1);
        StorageProgressServices().ProgressClose();
    } else if (!(c.fKeysWanted && (c.fItemCount < 1 || !c.fItems[0].fKeys)) && c.fCount > 0) {
        // The raw pointer to the list is used until the unlock below, across many record loads.
        CacheHLock(c.fRecords);
        int32_t* records = SelectionNumbers(c.fRecords);
        StorageProgressServices().ProgressOpen(reinterpret_cast<const unsigned char*>(""));
        if (LoadSortKeysByScan(c)) {
            SortItemKeys& item = c.fItems[0];
            // Locked after the scan, since the typed sorts and the reversal work on a plain
            // pointer into the block.
            LockKeys(item, true);
            if (SortByType(c, item, records)) {
                // Typed sorts are ascending, so a descending order is made by turning both arrays
                // round; the keys are turned too because they may be handed out.
                if (!item.fAscending && !Stopped()) {
                    ReverseKeys(item, c.fCount);
                    ReverseArray(records, c.fCount);
                }
            } else if (c.fKeysWanted) {
                // Sorted keys can come from a typed sort alone, so where none takes the type the
                // request is raised and nothing is handed over.
                gStopRequest = 1;
            } else {
                QuickSortRecordArray(c, records, 0, c.fCount - 1);
            }
            LockKeys(item, false);
        } else if (c.fKeysWanted) {
            gStopRequest = 1;
        } else if (!Stopped()) {
            // The scan has not delivered a complete single key, for instance with two items or an
            // open transaction; missing keys are now fetched as comparisons need them.
            QuickSortRecordArray(c, records, 0, c.fCount - 1);
        }
        StorageProgressServices().ProgressClose();
        CacheHUnlock(c.fRecords);
    } else if (c.fKeysWanted) {
        gStopRequest = 1;
    }
    if (c.fKeysWanted && c.fItemCount >= 1 && c.fItems[0].fKeys && !Stopped()) {
        SortItemKeys& item = c.fItems[0];
        bool all = true;
        // A single missing key would leave an empty value among the sorted ones, so the array is
        // handed over complete or not at all.
        for (int32_t p = 0; p < c.fCount && all; ++p)
            all = BitSet(item.fLoaded, p);
        if (all) {
            c.fKeysOut = item.fKeys;
            c.fKeysOutInMemory = item.fInMemory;
            c.fKeySizeOut = item.fKeySize;
            // The array now belongs to the caller; with the field null, FreeKeys below disposes of
            // the loaded bits alone.
            item.fKeys = nullptr;
        }
    }
    for (int32_t k = 0; k < c.fItemCount; ++k)
        FreeKeys(c.fItems[k]);
    c.fRecords = nullptr;
    // A request left raised would end the next loop that tests it. Callers look at
    // gSortWords.fResult and fKeysOut instead.
    gStopRequest = 0;
}

// Starts with every slot of the table selected and takes out the deleted records: 10 slots with
// records 3 and 7 in the free chain leave 8. The old selection is not touched until the walk is
// over, so a missing bitmap leaves it as it was.
bool SelectAllRecords(SortContext& c) {
    DataFileContext& db = *c.fDb;
    ProcessTableState* state = GetCurrentTableState(c.fTable);
    TableDirectoryEntry entry;
    if (!state || !GetTableDirectoryEntry(db, c.fTable, &entry)) return false;
    const int32_t slots = std::max(entry.fRecordSlots, 0);
    Handle bitmap = NewHandleClear(RecordSetBitmapBytes(slots));
    if (!bitmap) {
        SetEngineError(memFullErr);
        return false;
    }
    for (int32_t n = 0; n < slots; ++n)
        (*bitmap)[n / 8] = char((*bitmap)[n / 8] | (1 << (n % 8)));
    int32_t count = slots;
    const OSErr err = WalkFreeRecordChain(db, c.fTable, [&](const FreeRecordLink& link) {
        // The count goes down just when the bit was still set, so a number met twice is not
        // subtracted twice.
        if ((*bitmap)[link.fNumber / 8] & (1 << (link.fNumber % 8))) {
            (*bitmap)[link.fNumber / 8] =
                char((*bitmap)[link.fNumber / 8] & ~(1 << (link.fNumber % 8)));
            --count;
        }
        return true;
    });
    // Inside a transaction the records it deleted are not live for it.
    if (err == noErr && StorageProcessServices().TransactionOpen()) {
        for (int32_t n = NextTransactionLeaf(c.fTable, false, 0); n >= 0 && n < slots;
             n = NextTransactionLeaf(c.fTable, false, n + 1)) {
            if (!((*bitmap)[n / 8] & (1 << (n % 8))) || GetTransactionRecord(n, c.fTable) != -1)
                continue;
            (*bitmap)[n / 8] = char((*bitmap)[n / 8] & ~(1 << (n % 8)));
            --count;
        }
    }
    // Emptying the selection first brings it into the plain form that is tested below; the state
    // is read again since the call may have changed it.
    ResizeTableSelection(*c.fDb, c.fTable, 0);
    state = GetCurrentTableState(c.fTable);
    if (err != noErr || !state || state->fBitmap || state->fPaged) {
        DisposeHandle(bitmap);
        return SetEngineError(err != noErr ? err : OSErr(paramErr)), false;
    }
    // The emptied list gives way to the bitmap.
    CacheDisposeHandle(Ref(state->fSelection));
    // The bitmap now belongs to the table state. fBitmap must be set with it, because the handle
    // alone does not tell a bitmap from a list of numbers, and SelectionAsList relies on the flag.
    state->fSelection = ToRef32(bitmap);
    state->fBitmap = 1;
    state->fLeadingRun = -1;
    state->fRecord.fSelectionSize = count;
    ++state->fSelectionStamp;
    return true;
}

// Sorts the table's current selection by one keyed field and gives its keys to the caller, who
// must dispose of them in application memory or in the cache as *inMemory says. The outputs are
// cleared at the start, so after false there is nothing to free.
bool IndexSortKeys(DataFileContext& data, int16_t table, int16_t field, Handle* keys,
                   bool* inMemory, int32_t* keySize) {
    *keys = nullptr;
    *inMemory = true;
    *keySize = 0;
    DataFileContext* db = &data;
    ProcessTableState* state = GetCurrentTableState(table);
    Handle d = db ? TableDescriptorOf(*db, table) : nullptr;
    if (!db || !state || !d || field < 1 || field > DescriptorFieldCount(d) ||
        !IsKeyedFieldType(GetFieldType(d, field)))
        return false;
    SortContext c;
    c.fDb = db;
    c.fTable = table;
    c.fDescriptor = d;
    c.fKeysWanted = true;
    c.fIndexKeys = true;
    c.fItemCount = 1;
    SortItemKeys& item = c.fItems[0];
    item.fTable = table;
    item.fField = field;
    item.fType = KeyTypeOf(GetFieldType(d, field));
    // The keys an index keeps: alpha keys at most 80 characters.
    item.fKeySize = item.fType == kKeyTypeAlpha
                        ? std::min<int32_t>(KeySizeOf(item.fType, FieldAlphaLength(d, field)),
                                            kIndexAlphaKeyMax + 2)
                        : KeySizeOf(item.fType, 0);
    gStopRequest = 0;
    gSortWords.fResult = 1;
    PrepareRelatedTables(c);
    SortSelection(c);
    // A stop by the user does not change the result word, so the missing key array is what shows
    // it.
    const bool stopped = gSortWords.fResult != 1 || !c.fKeysOut;
    ++state->fSelectionStamp;
    UnloadCurrentRecord(*db, table);
    RestoreMask(c);
    gStopRequest = 0;
    if (stopped) {
        if (c.fKeysOut) {
            if (c.fKeysOutInMemory)
                DisposeHandle(c.fKeysOut);
            else
                CacheDisposeHandle(c.fKeysOut);
        }
        return false;
    }
    *keys = c.fKeysOut;
    *inMemory = c.fKeysOutInMemory;
    *keySize = c.fKeySizeOut;
    return true;
}

// h is the size of the selection. The path is open to a single item that is an indexed field of
// the sorted table, and just when the selection is a large enough part of the table.
bool IndexPathApplies(const SortContext& c, const ProcessTableState* state, int32_t h) {
    if (c.fItemCount != 1 || !state || !c.fDb) return false;
    const SortItemKeys& item = c.fItems[0];
    Handle d = c.fDescriptor;
    if (!item.fIsField || item.fTable != c.fTable || !d || item.fField < 1 ||
        item.fField > DescriptorFieldCount(d) || !IsKeyedFieldType(GetFieldType(d, item.fField)))
        return false;
    const uint8_t flags = FieldAttributes(d, item.fField);
    // An index still being built does not hold all records yet, so a walk over it could miss some.
    if (!(flags & kFieldIndexed) || (flags & kFieldIndexBeingBuilt)) return false;
    const int32_t live = CountTableRecords(*c.fDb, c.fTable);
    if (live <= 0) return false;
    // The share is counted in thousandths of a percent: 500 of 10,000 records give 5000, which
    // must be above the table's threshold. From 21,475 records on, the product would not fit 32
    // bits.
    return int64_t{100000} * h / live > state->fTableValues[kIndexSortThresholdValue];
}

// Answers true when the result word is still 1 at the end. Each return after PrepareRelatedTables
// has to pass RestoreMask and the lowering of fNesting.
bool SortTableSelection(DataFileContext& data, int16_t table, uint8_t, bool renumber,
                        bool askOrder) {
    gSortWords.fResult = 1;
    gStopRequest = 0;
    DataFileContext* db = &data;
    ProcessTableState* state = GetCurrentTableState(table);
    Handle d = TableDescriptorOf(*db, table);
    if (!state || !d) {
        gSortWords.fResult = 0;
        return false;
    }
    // Criteria that have served one sort are dropped here when the next one starts, so they do not
    // mix with new ones; the flag is set at the end of this method.
    if (state->fSort.fReplaceOnNext) DisposeTableCachedItems(table);
    SortContext c;
    c.fDb = db;
    c.fTable = table;
    c.fDescriptor = d;
    // The editor runs before the criteria are read, so ItemsFromState sees what it has entered.
    if (state->fSort.fCount <= 0 || askOrder) {
        if (!SortEditorServices().EditSortItems(table)) {
            gStopRequest = 1;
            gSortWords.fResult = 0;
            return false;
        }
    }
    if (!ItemsFromState(c, state)) {
        gSortWords.fResult = 0;
        return false;
    }
    ++gSortWords.fNesting;
    // The renumbering refuses a selection short of the table's records
    if (renumber) (void)SelectAllRecords(c);
    PrepareRelatedTables(c);
    // Read after the possible selection of all records, since the choice of the path and the test
    // after the walk depend on this size.
    const int32_t h = state->fRecord.fSelectionSize;
    gSortWords.fLastSize = h;
    if (h > 1 && c.fItemCount > 0) {
        bool walked = false;
        if (IndexPathApplies(c, state, h)) {
            const SortItemKeys& item = c.fItems[0];
            walked = SortSelectionByIndex(*db, d, item.fField, table, item.fAscending);
            state = GetCurrentTableState(table);
            // A walk that stopped or met a bad page left an empty selection.
            if (!walked && state && state->fRecord.fSelectionSize != h) {
                gSortWords.fResult = 0;
                walked = true;
            }
        }
        if (!walked) {
            SortSelection(c);
            state = GetCurrentTableState(table);
            if (state) ++state->fSelectionStamp;
            UnloadCurrentRecord(*db, table);
        }
    }
    RestoreMask(c);
    const bool stopped = gSortWords.fResult != 1;
    // This also runs when no sorting was needed, as with a table of one record.
    if (!stopped && renumber) {
        if (RenumberRecordsBySelection(c) != noErr) gSortWords.fResult = 0;
    }
    --gSortWords.fNesting;
    state = GetCurrentTableState(table);
    if (state) state->fSort.fReplaceOnNext = 1;
    gStopRequest = 0;
    return gSortWords.fResult == 1;
}

// --- the renumbering ---

namespace {

// Record number of table t as the renumbering keeps it: its address entry and its header's
// order and date, read before anything changes.
OSErr ReadKeptEntry(DataFileContext& db, int16_t t, int32_t number, KeptEntry* e) {
    // The header is about to change in the file, so a cached image has to go, or it would keep the
    // old number. One with unwritten changes cannot be dropped, and it ends the renumbering.
    if (Handle cached = FindCachedRecordImage(db, number, t)) {
        // An image the flush has not written yet keeps its record as it is.
        if (uint8_t(**cached) & (kCachedImageModified | kCachedImageBeingSaved))
            return kErrDamagedRecord;
        UncacheRecordImage(db, number, t);
    }
    int32_t size = 0;
    // Cleared first, so that an error left by earlier work is not taken for a failure of this
    // lookup.
    gLastError = noErr;
    const DataAddress address = GetRecordAddress(db, number, t, &size);
    if (address <= 0 || size < kRecordBlockHeaderSize) {
        // A number whose entry names no record (a deleted record's entry may read as the
        // lookup's error value) stops the renumbering as surely as a failed lookup.
        if (address == kAddressError && gLastError != noErr) return gLastError;
        return kErrDamagedRecordAddress;
    }
    uint8_t header[kRecordBlockHeaderSize];
    const OSErr err = ReadDataAtAddress(db, header, sizeof header, address, 0, true);
    if (err != noErr) return err;
    const RecordBlockOrder order = DetectRecordBlockOrder(header, number, t, size, db.fNative);
    const RecordBlockHeader h = order == RecordBlockOrder::kNone
                                    ? RecordBlockHeader()
                                    : LoadRecordBlockHeader(header, order);
    // The header must name this very record and table. A wrong address entry would otherwise give
    // another record's block a new number.
    if (order == RecordBlockOrder::kNone || h.fKey != RecordBlockKey(number, t)) {
        StorageDamageServices().RegisterDamagedRecord(&db, t, number);
        return kErrDamagedRecord;
    }
    e->fAddress = address;
    e->fSize = size;
    e->fOrder = order == RecordBlockOrder::kHost ? 1 : 2;
    e->fDate = h.fDate;
    return noErr;
}

// The first pass keeps the entry of every record of the selection, in its order; nothing
// changes.
OSErr KeepSelectedEntries(DataFileContext& db, int16_t t, Handle selection, int32_t n,
                          KeptEntries& kept) {
    Str255 title;
    GetIndStringCached(title, kRenumberTextList, kRenumberFirstPass);
    IStorageProgressServices& progress = StorageProgressServices();
    progress.ProgressOpen(title);
    OSErr err = noErr;
    for (int32_t p = 0; p < n && err == noErr; ++p) {
        KeptEntry e;
        // One bad record ends the pass, and the caller returns before any new table has been made.
        err = ReadKeptEntry(db, t, SelectionNumbers(selection)[p], &e);
        if (err != noErr) break;
        err = kept.Put(p, e);
        if ((p & (kProgressGrain - 1)) == 0) progress.ProgressSetValue(p + 1, n, false);
    }
    progress.ProgressClose();
    return err;
}

// The table's entry names the new, empty address directory, written to the file.
OSErr StartNewAddressTable(DataFileContext& db, int16_t t, const TableDirectoryEntry& old,
                           DataAddress directory, TableDirectoryEntry* fresh) {
    // The cached pages belong to the old directory, so they go before the entry names the new one;
    // otherwise new addresses would be entered into old pages.
    ForgetCachedAddressTable(db, t);
    *fresh = old;
    fresh->fAddressDirectory = directory;
    fresh->fAddressPageCount = 0;
    fresh->fRecordSlots = 0;
    SetEntry(db, t, *fresh);
    // The space may hold bytes of earlier data, which would be read as page addresses if the
    // directory were not filled with zeros.
    std::vector<uint8_t> zeros(kAddressDirectorySize, 0);
    OSErr err = SeekDataAddress(db, directory, 0);
    if (err == noErr) err = DataFileWrite(db, zeros.data(), kAddressDirectorySize, db.fCurrentFile);
    return err;
}

// The second pass enters the kept entries as records 0 .. n - 1.
OSErr FillNewAddressTable(DataFileContext& db, int16_t t, KeptEntries& kept, int32_t n,
                          TableDirectoryEntry* fresh) {
    Str255 title;
    GetIndStringCached(title, kRenumberTextList, kRenumberSecondPass);
    IStorageProgressServices& progress = StorageProgressServices();
    progress.ProgressOpen(title);
    OSErr err = noErr;
    for (int32_t p = 0; p < n && err == noErr; ++p) {
        KeptEntry e;
        err = kept.Get(p, &e);
        if (err != noErr) break;
        // The number of slots grows before the address is entered, so that record p is already
        // within the table when SetRecordAddress gets it.
        fresh->fRecordSlots = p + 1;
        SetEntry(db, t, *fresh);
        SetRecordAddress(db, p, t, e.fAddress, e.fSize);
        if (gLastError != noErr) err = gLastError;
        // Reading the entry back keeps what SetRecordAddress changed in it; the next round's
        // SetEntry would otherwise overwrite that with older values.
        GetTableDirectoryEntry(db, t, fresh);
        if ((p & (kProgressGrain - 1)) == 0) progress.ProgressSetValue(p + 1, n, false);
    }
    progress.ProgressClose();
    return err;
}

// The headers of the first count records of the selection get their old date and number back.
void RestoreOldNumbers(DataFileContext& db, int16_t t, KeptEntries& kept, Handle selection,
                       int32_t count) {
    for (int32_t p = 0; p < count; ++p) {
        KeptEntry e;
        if (kept.Get(p, &e) == noErr)
            WriteHeaderTail(db, e, e.fDate, RecordBlockKey(SelectionNumbers(selection)[p], t));
    }
}

// Once the new table is complete, each record's header gets its new number, in its own order;
// after a failure the headers written so far get their old bytes back.
OSErr WriteNewNumbers(DataFileContext& db, int16_t t, KeptEntries& kept, Handle selection,
                      int32_t n) {
    const uint16_t today = TodayDateWord();
    OSErr err = noErr;
    int32_t written = 0;
    for (; written < n && err == noErr; ++written) {
        KeptEntry e;
        err = kept.Get(written, &e);
        if (err == noErr) err = WriteHeaderTail(db, e, today, RecordBlockKey(written, t));
        if (err != noErr) break;
    }
    if (err == noErr) return noErr;
    // The record that failed may have been written in part, so it is included: a failure at
    // position 41 of 100 puts 42 headers back.
    RestoreOldNumbers(db, t, kept, selection, std::min(written + 1, n));
    return err;
}

// The table's entry takes its final counts (no deleted records) and goes to the file.
OSErr CompleteNewTable(DataFileContext& db, int16_t t, int32_t n) {
    TableDirectoryEntry fresh;
    GetTableDirectoryEntry(db, t, &fresh);
    // The new table has no gaps, its numbers run from 0 to n - 1, so there is no free record for
    // the chain to name.
    fresh.fFreeChainHead = kFreeChainEnd;
    fresh.fRecordSlots = n;
    SetEntry(db, t, fresh);
    return WriteTableDirectory(db);
}

// The old address directory and its pages are free once the new table is in the file: while
// the disk refuses the flush that puts it there, the old table keeps its space. Answers the
// flushes' failure.
OSErr FreeOldAddressTable(DataFileContext& db, const TableDirectoryEntry& old) {
    const OSErr flushed = RequestCacheFlush(db);
    if (flushed != noErr) return flushed;
    std::vector<DataAddress> pages;
    // The pages are known through the directory alone, so they are read before its space is given
    // up. If that read fails, just the directory's space is freed and the pages stay taken.
    if (ReadDirectoryPages(db, old.fAddressDirectory, old.fAddressPageCount, &pages) == noErr)
        for (DataAddress page : pages)
            if (page > 0) FreeDataSpace(db, page, kRecordAddressPageSize);
    FreeDataSpace(db, old.fAddressDirectory, kAddressDirectorySize);
    // The second flush carries the freed space itself to the file.
    return RequestCacheFlush(db);
}

// A failure after the new directory was made: its pages and itself are freed, the old table is
// back.
void GiveOldTableBack(DataFileContext& db, int16_t t, const TableDirectoryEntry& old,
                      DataAddress directory) {
    TableDirectoryEntry now;
    GetTableDirectoryEntry(db, t, &now);
    const TableEntry* te = GetTableEntry(db.fTableList, t);
    std::vector<DataAddress> pages;
    // The cached directory is preferred because it may name pages that have not been written yet.
    // The addresses are collected before the cache is forgotten, since that disposes of this
    // handle.
    if (Handle cached = te ? Ref(te->fAddressDirectory) : nullptr) {
        const int32_t count = CacheGetHandleSize(cached) / 4;
        for (int32_t g = 0; g < count; ++g)
            pages.push_back(reinterpret_cast<int32_t*>(*cached)[g]);
    } else {
        ReadDirectoryPages(db, directory, now.fAddressPageCount, &pages);
    }
    ForgetCachedAddressTable(db, t);
    for (DataAddress page : pages)
        if (page > 0) FreeDataSpace(db, page, kRecordAddressPageSize);
    FreeDataSpace(db, directory, kAddressDirectorySize);
    // Placed after the cached new pages are gone, so that the next lookup loads the old table from
    // the file.
    SetEntry(db, t, old);
    db.fDataChanged = true;
    // The renumbering's own failure is its answer; what a refused flush leaves stays marked for
    // the next one.
    (void)RequestCacheFlush(db);
}

} // namespace

// Makes the position in the selection the record number: a selection of 7, 2, 5 turns these
// records into 0, 1 and 2. Nothing in the table is changed until all entries are kept; after that
// a failure goes through GiveOldTableBack, up to the point where the new directory entry is
// written.
OSErr RenumberRecordsBySelection(SortContext& c) {
    DataFileContext& db = *c.fDb;
    const int16_t t = c.fTable;
    ProcessTableState* state = GetCurrentTableState(t);
    TableDirectoryEntry old;
    if (!state || !GetTableDirectoryEntry(db, t, &old)) return SetEngineError(paramErr);
    // A record outside the selection would get no entry in the new table and be lost, so the
    // counts must be equal. The answer 1 is not an engine error, but SortTableSelection still
    // takes it as a failure.
    if (state->fRecord.fSelectionSize != old.fRecordCount) {
        Str255 text;
        GetIndStringCached(text, kSortTextList, kSortTextNotAllRecords);
        AlertMessage(text);
        return 1;
    }
    // The table is renumbered from a file that holds what the cache held.
    if (const OSErr flushed = RequestCacheFlush(db); flushed != noErr)
        return SetEngineError(flushed);
    UnloadCurrentRecord(db, t);
    // A selection made by SelectAllRecords may still be a bitmap when there was nothing to sort,
    // so the list form is made sure of here.
    if (!SelectionAsList(db, state, t)) return SetEngineError(memFullErr);
    const int32_t n = state->fRecord.fSelectionSize;
    Handle selection = Ref(state->fSelection);
    KeptEntries kept;
    OSErr err = kept.Open(n);
    if (err == noErr) err = KeepSelectedEntries(db, t, selection, n, kept);
    // The old table goes to the file as the cache holds it, so that it can be given back.
    if (err == noErr) err = WriteRecordAddressTables(db, t);
    if (err != noErr) return SetEngineError(err);

    const int32_t selector = int16_t(old.fSegmentSelector & 0xFFFF);
    // The old directory keeps its place until the end, so for a while both need room in the file.
    // Just the low 16 bits of the stored selector are passed on.
    const DataAddress directory = AllocateDataSpaceOrGrow(db, kAddressDirectorySize, 0, selector);
    if (directory < 0) return SetEngineError(gLastError != noErr ? gLastError : kErrNoDataSpace);
    TableDirectoryEntry fresh;
    err = StartNewAddressTable(db, t, old, directory, &fresh);
    if (err == noErr) err = FillNewAddressTable(db, t, kept, n, &fresh);
    if (err == noErr) err = WriteRecordAddressTables(db, t);
    // The headers follow when the new address pages are written, so a failure before this point
    // has no header to put back.
    if (err == noErr) err = WriteNewNumbers(db, t, kept, selection, n);
    if (err == noErr) {
        err = CompleteNewTable(db, t, n);
        // Every header already names its new number: the old table given back needs its own.
        if (err != noErr) RestoreOldNumbers(db, t, kept, selection, n);
    }
    if (err != noErr) {
        // By now the headers carry their old numbers again, where the writes allowed it, so the
        // old table fits them.
        GiveOldTableBack(db, t, old, directory);
        return SetEngineError(err);
    }
    // The records have their new numbers from here on, whatever the flushes answer.
    err = FreeOldAddressTable(db, old);
    // The selection now names the records by their new numbers.
    for (int32_t p = 0; p < n; ++p)
        SelectionNumbers(selection)[p] = p;
    IndexRebuildFlags rebuild;
    // Index entries name records by number, so the indexes of this table and its subtables are out
    // of date as soon as the numbers have changed.
    FlagTableIndexes(db, t, rebuild);
    OSErr flushed = noErr;
    RebuildFlaggedIndexes(db, rebuild, &flushed);
    if (err == noErr) err = flushed;
    return SetEngineError(err);
}

// Goes through the table's fields level by level, with the subtables of one level forming the
// next. The flags are added to those already set, so a caller can collect several tables.
void FlagTableIndexes(DataFileContext& db, int16_t table, IndexRebuildFlags& flags) {
    const int32_t indexes = IndexDescriptorCount(db.fIndexDescriptors);
    std::vector<Handle> pending{TableDescriptorOf(db, table)};
    // The depth limit makes the loop end even when descriptors refer to each other in a circle.
    for (int depth = 0; !pending.empty() && depth <= kMaxSubtableDepth; ++depth) {
        std::vector<Handle> next;
        for (Handle d : pending) {
            if (!d) continue;
            const int32_t fields = DescriptorFieldCount(d);
            for (int32_t f = 1; f <= fields; ++f) {
                if (GetFieldType(d, f) == FieldType::kSubtable) {
                    next.push_back(SubtableDescriptor(d, f));
                    continue;
                }
                // The number is tested against the list of index descriptors, so a field that is
                // marked as indexed but has no usable number sets no flag.
                const int16_t index = FieldIndexNumber(d, f);
                if ((FieldAttributes(d, f) & kFieldIndexed) && index >= 1 && index <= indexes)
                    flags.Set(index);
            }
        }
        pending.swap(next);
    }
}
