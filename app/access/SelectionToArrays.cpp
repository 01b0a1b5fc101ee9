#include "access/SelectionToArrays.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "access/CurrentRecords.h"
#include "access/EditedRecordSaver.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/RecordScanning.h"
#include "access/Selections.h"
#include "access/TableRights.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/ByteCharBoundary.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

// The short cell of a target as a value cell for the language's operations, and back: an
// array cell lies wholly in the short cell's payload.
ValueCell WideCell(const ShortValueCell& cell) {
    ValueCell wide{};
    wide.fType = K::kUndefined;
    std::memcpy(&wide, &cell, sizeof cell);
    return wide;
}

void NarrowCell(const ValueCell& wide, ShortValueCell* cell) {
    std::memcpy(cell, &wide, sizeof *cell);
}

bool HasVariable(const TargetItem& item) {
    return item.fVariable.fName[0] != 0;
}

int32_t* Longs(Handle h) {
    return reinterpret_cast<int32_t*>(*h);
}

bool CommandErrorPending() {
    return *AccessProcessServices().CommandError() != 0;
}

// The type of the target's values: the field's, a long integer for the record number.
FieldType TargetFieldType(const DataFileContext& db, const TargetItem& item) {
    if (item.fField == 0) return FieldType::kLongInteger;
    return GetFieldType(TableDescriptorOf(db, item.fTable), item.fField);
}

// --- storing one element ---

// Where element e of the target's array lies, and the array's kind; null when e is outside
// the array or its handle.
uint8_t* ElementAt(ShortValueCell& cell, int32_t e, int32_t* width) {
    const CellArray& array = cell.uValue.fArray;
    Handle h = array.fData;
    if (!h || e < 0 || e > array.fNbElements) return nullptr;
    const int32_t bytes = GetHandleSize(h);
    int64_t offset = 0;
    int32_t size = 0;
    switch (cell.fType) {
    case K::kArrayString: {
        int16_t w = 0;
        if (bytes >= 2) std::memcpy(&w, *h, 2);
        *width = w;
    }
        if (*width < 2) return nullptr;
        offset = 2 + int64_t(e) * *width;
        size = *width;
        break;
    case K::kArrayText:
        offset = int64_t(e) * 6, size = 6;
        break;
    case K::kArrayPicture:
    case K::kArrayBlob:
    case K::kArrayLongint:
    case K::kArrayTime:
        offset = int64_t(e) * 4, size = 4;
        break;
    case K::kArrayReal:
    case K::kArrayInteger64:
        offset = int64_t(e) * 8, size = 8;
        break;
    case K::kArrayDate:
        offset = int64_t(e) * 6, size = 6;
        break;
    case K::kArrayInteger:
        offset = int64_t(e) * 2, size = 2;
        break;
    case K::kArrayBoolean:
        offset = e / 8, size = 1;
        break;
    default:
        return nullptr;
    }
    if (offset + size > bytes) return nullptr;
    return reinterpret_cast<uint8_t*>(*h) + offset;
}

// A new Memory Manager handle holding the bytes; null when memory fails.
Handle HandleOfBytes(const void* bytes, int32_t length) {
    Handle h = NewHandle(std::max<int32_t>(length, 0));
    if (h && length > 0) std::memcpy(*h, bytes, static_cast<size_t>(length));
    return h;
}

void ReportElementMemory(bool quiet) {
    if (!quiet) StorageAlertServices().ErrorAlertOS(kAlertContextValueMemory, memFullErr);
}

// Characters into a fixed-width string element (cut to the width less 1 without splitting a
// two-byte character) or into a new handle of a text element (the old one freed). False when
// the handle could not be made (the element then stays empty).
bool StoreCharacters(ShortValueCell& cell, int32_t e, const uint8_t* text, int32_t length,
                     bool quiet) {
    int32_t width = 0;
    uint8_t* at = ElementAt(cell, e, &width);
    if (!at) return true;
    if (cell.fType == K::kArrayString) {
        const int32_t n =
            ClipByteTextToCharBoundary(nullptr, text, std::min(length, 255), width - 1);
        at[0] = static_cast<uint8_t>(n);
        if (n > 0) std::memcpy(at + 1, text, static_cast<size_t>(n));
        return true;
    }
    uint32_t old = 0;
    std::memcpy(&old, at + 2, 4);
    if (Handle previous = FromRef32As<char*>(old)) DisposeHandle(previous);
    std::memset(at, 0, 6);
    Handle h = HandleOfBytes(text, length);
    if (!h) {
        ReportElementMemory(quiet);
        return false;
    }
    at = ElementAt(cell, e, &width);
    const int16_t stored = static_cast<int16_t>(length);
    const uint32_t ref = ToRef32(h);
    std::memcpy(at, &stored, 2);
    std::memcpy(at + 2, &ref, 4);
    return true;
}

// A copy of a picture or BLOB handle into a picture element (the old one freed).
bool StoreHandleCopy(ShortValueCell& cell, int32_t e, Handle source, bool quiet) {
    int32_t width = 0;
    uint8_t* at = ElementAt(cell, e, &width);
    if (!at) return true;
    uint32_t old = 0;
    std::memcpy(&old, at, 4);
    if (Handle previous = FromRef32As<char*>(old)) DisposeHandle(previous);
    std::memset(at, 0, 4);
    if (!source) return true;
    HLock(source);
    Handle h = HandleOfBytes(*source, GetHandleSize(source));
    HUnlock(source);
    if (!h) {
        ReportElementMemory(quiet);
        return false;
    }
    const uint32_t ref = ToRef32(h);
    std::memcpy(ElementAt(cell, e, &width), &ref, 4);
    return true;
}

// Stores a value of the field type, in the value exchange layout of GetFieldValue
// (access/RecordBuffers.h), as element e. False when memory failed for a handle.
bool StoreElement(ShortValueCell& cell, int32_t e, FieldType type, const uint8_t* value,
                  bool quiet) {
    int32_t width = 0;
    switch (type) {
    case FieldType::kAlpha:
        return StoreCharacters(cell, e, value + 1, value[0], quiet);
    case FieldType::kText: {
        int16_t length = 0;
        uint32_t ref = 0;
        std::memcpy(&length, value, 2);
        std::memcpy(&ref, value + 2, 4);
        Handle text = FromRef32As<char*>(ref);
        int32_t n = text ? CacheGetHandleSize(text) : 0;
        if (length >= 0) n = std::min<int32_t>(n, length);
        if (!text || n <= 0) return StoreCharacters(cell, e, nullptr, 0, quiet);
        CacheHLock(text);
        const bool stored = StoreCharacters(cell, e, reinterpret_cast<uint8_t*>(*text), n, quiet);
        CacheHUnlock(text);
        return stored;
    }
    case FieldType::kPicture:
    case FieldType::kBlob: {
        uint32_t ref = 0;
        std::memcpy(&ref, value + 2, 4);
        return StoreHandleCopy(cell, e, FromRef32As<char*>(ref), quiet);
    }
    case FieldType::kBoolean: {
        uint8_t* at = ElementAt(cell, e, &width);
        int16_t b = 0;
        std::memcpy(&b, value, 2);
        if (at) *at = b ? uint8_t(*at | (1u << (e % 8))) : uint8_t(*at & ~(1u << (e % 8)));
        return true;
    }
    default:
        break;
    }
    uint8_t* at = ElementAt(cell, e, &width);
    if (!at) return true;
    switch (type) {
    case FieldType::kReal:
    case FieldType::kInteger64:
        std::memcpy(at, value, 8);
        break;
    case FieldType::kDate:
        std::memcpy(at, value, 6);
        break;
    case FieldType::kInteger:
        std::memcpy(at, value, 2);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(at, value, 4);
        break;
    default:
        break;
    }
    return true;
}

bool StoreRecordNumber(ShortValueCell& cell, int32_t e, int32_t r) {
    uint8_t block[4];
    std::memcpy(block, &r, 4);
    return StoreElement(cell, e, FieldType::kLongInteger, block, true);
}

// The exchange layout of a value read from a stored image.
void ExchangeOfStored(FieldType type, const StoredFieldValue& v, uint8_t* block) {
    switch (type) {
    case FieldType::kAlpha:
        std::memcpy(block, v.fAlpha, sizeof v.fAlpha);
        break;
    case FieldType::kReal:
        std::memcpy(block, &v.fReal, 8);
        break;
    case FieldType::kDate:
        std::memcpy(block, &v.fDate, 6);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        std::memcpy(block, &v.fShort, 2);
        break;
    default:
        std::memcpy(block, &v.fLong, 4);
        break;
    }
}

void SetElementCount(ShortValueCell& cell, int32_t count) {
    if (cell.uValue.fArray.fData) cell.uValue.fArray.fNbElements = std::max<int32_t>(count, 0);
}

} // namespace

// --- the target list ---

ACVCritArray::ACVCritArray(DataFileContext& db, int16_t defaultTable)
    : VArray(kTargetItemSize, kTargetListGrowth, 0), fDatabase(db), fDefaultTable(defaultTable) {}

ACVCritArray::~ACVCritArray() {
    // A list given up before its walk puts its parked records back, and frees the copies of
    // variables it made.
    RestoreParkedRecords();
    for (int32_t i = 0; i < GetCount(); ++i) {
        TargetItem item = GetTarget(i);
        if (!HasVariable(item) || !item.fPrepared) continue;
        if (item.fVariable.fKind == kTargetVariableOwned) {
            ValueCell wide = WideCell(item.fCell);
            AccessLanguageServices().DisposeValue(wide);
        }
    }
}

TargetItem ACVCritArray::GetTarget(int32_t index) const {
    TargetItem item{};
    GetItem(index, &item);
    return item;
}

void ACVCritArray::SetTarget(int32_t index, const TargetItem& item) {
    if (index >= 0 && index < GetCount()) std::memcpy(ElementAt(index), &item, sizeof item);
}

void ACVCritArray::ParkTable(int16_t table) {
    if (!fKeepCurrentRecords || GetCurrentRecordNumber(table) == kNoCurrentRecord) return;
    for (int32_t i = 1; i <= fSavers.GetCount(); ++i)
        if (static_cast<EditedRecordSaver*>(fSavers.GetItem(i))->Table() == table) return;
    auto* saver = new EditedRecordSaver(fDatabase, table);
    if (saver) fSavers.AddTail(saver);
}

void ACVCritArray::RestoreParkedRecords() {
    for (int32_t i = 1; i <= fSavers.GetCount(); ++i)
        static_cast<EditedRecordSaver*>(fSavers.GetItem(i))->RestoreEditedRecord(fDatabase);
    fSavers.DeleteAll(false);
}

bool AddFieldTarget(ACVCritArray& list, const ShortValueCell& cell, int16_t table, int16_t field) {
    TargetItem item{};
    item.fVariable.fName[0] = 0;
    item.fCell = cell;
    item.fTable = table ? table : list.DefaultTable();
    item.fField = field;
    item.fPrepared = 1;
    if (list.Append(&item) < 0) return false;
    list.ParkTable(item.fTable);
    return true;
}

int16_t AddVariableTarget(ACVCritArray& list, const AccessTargetVariable& variable,
                          const FieldReference& field) {
    DataFileContext& db = list.Database();
    Handle descriptor = nullptr;
    const int16_t n =
        ResolveFieldDescriptor(&db, field, &descriptor, TableDescriptorOf(db, list.DefaultTable()));
    const int16_t table = descriptor ? DescriptorTableNumber(descriptor) : 0;
    if (n <= 0 || table <= 0 || field.fDepth != 0 ||
        GetFieldType(descriptor, n) == FieldType::kSubtable)
        return -1;
    TargetItem item{};
    item.fVariable = variable;
    item.fCell.fType = K::kUndefined;
    item.fTable = table;
    item.fField = n;
    item.fPrepared = 0;
    if (list.Append(&item) < 0) return -1;
    list.ParkTable(table);
    return 0;
}

int16_t TargetWalkTable(const ACVCritArray& list) {
    if (list.TableOverride() != 0) return list.TableOverride();
    if (list.GetCount() > 0) return list.GetTarget(0).fTable;
    return list.DefaultTable();
}

bool TargetTableMask(const ACVCritArray& list, int16_t t, uint8_t mask[kTableMaskBytes]) {
    std::memset(mask, 0xFF, kTableMaskBytes);
    bool others = false;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const int16_t table = list.GetTarget(i).fTable;
        if (table > 0 && table < 256) ClearBitInMask(mask, table, kTableMaskBytes);
        if (table != t) others = true;
    }
    DataFileContext& db = list.Database();
    uint8_t visited[kTableMaskBytes] = {0};
    if (Handle d = TableDescriptorOf(db, t))
        MarkTablesOnRelationPaths(db.fTableList, mask, visited, d);
    return others;
}

namespace {

// Reads each variable that is not read yet into its target's cell (a deep copy for an owned
// variable); an undefined array value becomes its empty typed array.
void PrepareTargets(ACVCritArray& list) {
    IAccessLanguageServices& language = AccessLanguageServices();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (item.fPrepared || !HasVariable(item)) continue;
        ValueCell value{};
        language.GetVariableThroughRef(item.fVariable, &value);
        ValueCell cell{};
        cell.fType = K::kUndefined;
        if (item.fVariable.fKind == kTargetVariableOwned)
            language.DuplicateValue(value, cell);
        else
            cell = value;
        language.InitTypedArrayFromUndefined(cell);
        NarrowCell(cell, &item.fCell);
        item.fPrepared = 1;
        list.SetTarget(i, item);
    }
}

// Every prepared target's cell becomes an array of the field's element type with n elements
// after element 0; the first failure stops (the arrays before it resized, the rest as they were).
bool ResizeTargetArrays(ACVCritArray& list, int32_t n, bool quiet) {
    const DataFileContext& db = list.Database();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (!item.fPrepared) continue;
        const FieldType type = TargetFieldType(db, item);
        const int32_t width =
            type == FieldType::kAlpha
                ? FieldAlphaLength(TableDescriptorOf(db, item.fTable), item.fField)
                : 0;
        ValueCell cell = WideCell(item.fCell);
        if (!AccessLanguageServices().ResizeArrayValue(cell, static_cast<uint8_t>(type), n, quiet,
                                                       width))
            return false;
        NarrowCell(cell, &item.fCell);
        list.SetTarget(i, item);
    }
    return true;
}

bool FastPathAllowed(const ACVCritArray& list, int16_t t) {
    const DataFileContext& db = list.Database();
    const ProcessTableState* state = GetCurrentTableState(t);
    Handle d = TableDescriptorOf(db, t);
    if (!state || !state->fReadAheadAllowed || !d || DescriptorRefusesImageTests(d)) return false;
    if (StorageProcessServices().TransactionOpen()) return false;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const TargetItem item = list.GetTarget(i);
        if (item.fTable != t) return false;
        // The image walk reads the fields whose values lie in the fixed-size stored form.
        if (item.fField != 0 && !IsComparableFieldType(GetFieldType(d, item.fField))) return false;
    }
    return true;
}

// The record numbers at positions f to f + k - 1 of the selection, in selection order, in a new
// handle; null for a paged selection or when memory fails. *own is set when the flat selection's
// own block is answered (f = 0 and no room for a copy).
Handle RangeRecords(const ProcessTableState& state, int32_t f, int32_t k, bool* own) {
    *own = false;
    if (state.fPaged) return nullptr;
    Handle selection = FromRef32As<char*>(state.fSelection);
    if (!selection) return nullptr;
    Handle list = NewHandle(int64_t(k) * 4);
    if (state.fBitmap) {
        // Exactly the k records of the range, in increasing order: below the leading run the
        // record number is the position.
        if (!list) return nullptr;
        const int32_t run = std::max(state.fLeadingRun, 0);
        const int32_t limit =
            int32_t(std::min<int64_t>(int64_t{CacheGetHandleSize(selection)} * 8, INT32_MAX));
        int32_t r = -1;
        for (int32_t p = 0; p < f + k; ++p) {
            r = p < run ? p : FindNextSetBit(*selection, std::max(r + 1, run), limit);
            if (r < 0) {
                DisposeHandle(list);
                return nullptr;
            }
            if (p >= f) Longs(list)[p - f] = r;
        }
        return list;
    }
    if (CacheGetHandleSize(selection) / 4 < f + k) {
        if (list) DisposeHandle(list);
        return nullptr;
    }
    if (!list) {
        if (f != 0) return nullptr;
        *own = true;
        return selection;
    }
    std::memcpy(*list, *selection + int64_t(f) * 4, size_t(k) * 4);
    return list;
}

// Stores every target's value of record r read from its image as element e; false when a value
// cannot be read from the image or stored (the record is then copied by loading it).
bool StoreImageValues(ACVCritArray& list, Handle image, int32_t r, int32_t e, bool quiet) {
    const DataFileContext& db = list.Database();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (!item.fPrepared) continue;
        bool stored = true;
        if (item.fField == 0) {
            stored = StoreRecordNumber(item.fCell, e, r);
        } else {
            const FieldType type = TargetFieldType(db, item);
            StoredFieldValue value;
            if (!GetStoredFieldValue(image, item.fField, static_cast<uint8_t>(type), &value))
                return false;
            uint8_t block[kFieldValueBlockSize] = {0};
            ExchangeOfStored(type, value, block);
            stored = StoreElement(item.fCell, e, type, block, quiet);
        }
        list.SetTarget(i, item);
        if (!stored) return false;
    }
    return true;
}

// The records of the range read from their stored images in data-address order. Answers
// whether every record was copied.
bool FastPath(ACVCritArray& list, int16_t t, int32_t f, int32_t k, bool quiet) {
    DataFileContext& db = list.Database();
    const ProcessTableState* state = GetCurrentTableState(t);
    bool own = false;
    Handle records = state ? RangeRecords(*state, f, k, &own) : nullptr;
    if (!records) return false;
    // The selection's own block, read in place, is kept from the cache purge meanwhile.
    ProcessTableState* held = own ? GetCurrentTableState(t) : nullptr;
    const uint8_t busy = held ? held->fSelectionBusy : 0;
    if (held) held->fSelectionBusy = 1;
    Handle permutation = nullptr;
    if (!own) SortRecordNumbersByAddress(db, t, records, k, &permutation);
    auto reader = std::make_unique<SequentialRecordReader>();
    const bool opened = OpenReaderOnList(reader.get(), t, records, k);
    bool all = opened;
    int32_t copied = 0;
    for (int32_t i = 1; all && i <= k; ++i) {
        Handle image = nullptr;
        const int32_t r = ReaderNext(db, reader.get(), &image);
        if (r < 0) {
            ReleaseReaderImage(&image);
            break;
        }
        const int32_t e = permutation ? Longs(permutation)[i - 1] + 1 : i;
        const bool fromImage = image && StoreImageValues(list, image, r, e, quiet);
        ReleaseReaderImage(&image);
        if (!fromImage && !CopyRecordValues(list, t, r, nullptr, e, quiet)) all = false;
        ++copied;
        if (i % kFastPathYieldEvery == 0) StorageProcessServices().YieldIfSliceUsed();
    }
    if (opened) CloseSequentialReader(reader.get());
    if (held) held->fSelectionBusy = busy;
    if (!own) DisposeHandle(records);
    if (permutation) DisposeHandle(permutation);
    UnloadCurrentRecord(db, t);
    return all && copied == k;
}

// Frees the elements that text and picture arrays own, then empties every prepared cell.
void DisposeTargetArrays(ACVCritArray& list) {
    IAccessLanguageServices& language = AccessLanguageServices();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (!item.fPrepared) continue;
        ValueCell cell = WideCell(item.fCell);
        language.DisposeValue(cell);
        NarrowCell(cell, &item.fCell);
        list.SetTarget(i, item);
    }
}

// Each record of the range loaded as the current record of t, in selection order.
void GeneralPath(ACVCritArray& list, int16_t t, int32_t f, int32_t l, bool others, bool quiet) {
    DataFileContext& db = list.Database();
    uint8_t* tables = others ? StorageProcessServices().RecordLoadTables() : nullptr;
    // The range's records listed once (a bitmap selection is not searched again at every
    // position); a paged selection, or one without room for the list, is read position by
    // position.
    bool own = false;
    const ProcessTableState* state = GetCurrentTableState(t);
    Handle records = state ? RangeRecords(*state, f, l - f + 1, &own) : nullptr;
    if (own) records = nullptr;
    for (int32_t p = f; p <= l; ++p) {
        const int32_t r = records ? Longs(records)[p - f] : GetSelectedRecordNumber(p, t);
        if (!CopyRecordValues(list, t, r, tables, p - f + 1, quiet)) break;
        if ((p - f + 1) % kGeneralPathYieldEvery == 0) StorageProcessServices().YieldIfSliceUsed();
    }
    if (records) DisposeHandle(records);
    if (CommandErrorPending()) DisposeTargetArrays(list);
    UnloadCurrentRecord(db, t);
    if (others) LoadCurrentRecord(db, -2, t, false, false);
}

// Every prepared target with a variable writes its cell back (an owned variable's old value
// released first); with discard, the copies are released and no variable changes.
void FinishVariables(ACVCritArray& list, bool discard) {
    IAccessLanguageServices& language = AccessLanguageServices();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (!item.fPrepared || !HasVariable(item)) continue;
        ValueCell cell = WideCell(item.fCell);
        const bool owned = item.fVariable.fKind == kTargetVariableOwned;
        if (discard) {
            if (owned) language.DisposeValue(cell);
        } else {
            if (owned) {
                ValueCell old{};
                language.GetVariableThroughRef(item.fVariable, &old);
                language.DisposeValue(old);
            }
            language.SetVariableThroughRef(item.fVariable, cell);
        }
        item.fPrepared = 0;
        item.fCell.fType = K::kUndefined;
        list.SetTarget(i, item);
    }
}

} // namespace

bool CopyRecordValues(ACVCritArray& list, int16_t t, int32_t r, uint8_t* loadTables, int32_t e,
                      bool quiet) {
    DataFileContext& db = list.Database();
    if (ProcessTableState* state = GetCurrentTableState(t)) {
        const uint8_t readOnly = state->fRecord.fReadOnly;
        state->fRecord.fReadOnly = 1;
        RecordLoadOptions options;
        options.fTables = loadTables;
        options.fReport = true;
        LoadCurrentRecordEx(db, r, t, false, options);
        if ((state = GetCurrentTableState(t))) state->fRecord.fReadOnly = readOnly;
    }
    int32_t done = 0;
    for (; done < list.GetCount() && !CommandErrorPending(); ++done) {
        TargetItem item = list.GetTarget(done);
        if (!item.fPrepared) continue;
        if (item.fField == 0) {
            StoreRecordNumber(item.fCell, e, r);
        } else {
            Handle d = TableDescriptorOf(db, item.fTable);
            uint8_t block[kFieldValueBlockSize] = {0};
            GetFieldValue(d, GetTableRecordBuffer(&db, d), item.fField, block);
            StoreElement(item.fCell, e, GetFieldType(d, item.fField), block, quiet);
        }
        list.SetTarget(done, item);
    }
    if (!CommandErrorPending()) return true;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        if (!item.fPrepared) continue;
        SetElementCount(item.fCell, i < done ? e : e - 1);
        list.SetTarget(i, item);
    }
    return false;
}

OSErr SelectionRangeToArrays(ACVCritArray& list, int32_t first, int32_t last, bool quiet) {
    if (list.GetCount() == 0) return noErr;
    PrepareTargets(list);
    const int16_t t = TargetWalkTable(list);
    const ProcessTableState* state = GetCurrentTableState(t);
    const int32_t size = state ? state->fRecord.fSelectionSize : 0;
    const int32_t f = std::max<int32_t>(first, 0);
    int32_t l = std::min<int32_t>(last, size - 1);
    if (l < f) l = f - 1;
    OSErr outcome = noErr;
    if (!CurrentUserHasTableRight(t, TableRight::kRead)) {
        gAccessErrorReported = 1;
        if (quiet)
            *AccessProcessServices().CommandError() = kErrNoAccessRight;
        else
            StorageAlertServices().ErrorAlertDatabase(kAlertContextSelectionRead, kErrNoAccessRight,
                                                      t, -1);
        outcome = kErrNoAccessRight;
    } else if (!ResizeTargetArrays(list, l - f + 1, quiet)) {
        if (quiet) *AccessProcessServices().CommandError() = memFullErr;
        outcome = memFullErr;
    } else if (l >= f && !(FastPathAllowed(list, t) && FastPath(list, t, f, l - f + 1, quiet))) {
        uint8_t walkMask[kTableMaskBytes];
        const bool others = TargetTableMask(list, t, walkMask);
        uint8_t* processMask = StorageProcessServices().RecordLoadTables();
        uint8_t saved[kTableMaskBytes];
        std::memcpy(saved, processMask, kTableMaskBytes);
        for (int32_t b = 0; b < kTableMaskBytes; ++b)
            processMask[b] = uint8_t(processMask[b] | walkMask[b]);
        GeneralPath(list, t, f, l, others, quiet);
        std::memcpy(StorageProcessServices().RecordLoadTables(), saved, kTableMaskBytes);
    }
    list.RestoreParkedRecords();
    FinishVariables(list, outcome != noErr);
    return outcome;
}

Handle ExportTargetArrays(const ACVCritArray& list) {
    const int32_t count = list.GetCount();
    Handle h = NewHandleClear(2 + int64_t(count) * 10);
    if (!h) return nullptr;
    uint8_t* p = reinterpret_cast<uint8_t*>(*h);
    const int16_t n = static_cast<int16_t>(count);
    std::memcpy(p, &n, 2);
    for (int32_t i = 0; i < count; ++i) {
        const TargetItem item = list.GetTarget(i);
        const int16_t kind = static_cast<int16_t>(item.fCell.fType);
        const int32_t elements = item.fCell.uValue.fArray.fNbElements;
        const uint32_t data = item.fCell.uValue.fArray.fData.bits();
        uint8_t* entry = p + 2 + i * 10;
        std::memcpy(entry, &kind, 2);
        std::memcpy(entry + 2, &elements, 4);
        std::memcpy(entry + 6, &data, 4);
    }
    return h;
}
