// The records of the running process as plug-ins work on them: moving through a table's current
// selection, creating, saving, loading and deleting records, reading and writing fields of the
// current record, counting and reading subrecords, and named sets. Table, record and field
// numbers and handles come from plug-ins: each is checked against the open structure, the table's
// selection and slots or the live handles before use.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "access/CurrentRecords.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/RelatedRecords.h"
#include "access/Selections.h"
#include "access/VUserSet.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

// The position that lies before the first record of a selection.
constexpr int32_t kBeforeSelection = 17000000;
// The value block of a field read or written (the buffers' exchange form).
constexpr int32_t kOffsetValueHandle = 2;
constexpr int16_t kTextSizeUnknown = -1;
// The first long of an image of the other byte order.
constexpr int32_t kOtherOrderMark = 256;

// While a record-lock wait runs in process 1 the record selectors do nothing.
bool LockWaitHolds() {
    return gLockWaitCount != 0 && gCurrentProcessRecord &&
           gCurrentProcessRecord->processNumber == 1;
}

// The open data file and the running process's state of table fTable; 4001 for a table that
// names nothing.
struct TableAccess {
    DataFileContext* db = nullptr;
    ProcessTableState* state = nullptr;
    int16_t table = 0;
    // The relations a record gone to is loaded with (fManyToOne, fOneToMany).
    bool manyToOne = false;
    bool oneToMany = false;
};
bool OpenTable(EngineBlock& block, TableAccess* out) {
    out->db = GetOpenDataFile();
    out->table = block.fTable;
    out->manyToOne = block.fManyToOne != 0;
    out->oneToMany = block.fOneToMany != 0;
    out->state = out->db && block.fTable >= 1 && TableDescriptorOf(*out->db, block.fTable)
                     ? GetCurrentTableState(block.fTable)
                     : nullptr;
    if (!out->state) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    return true;
}

// Unloads the current record and loads the one the selection holds at the position (none past
// either end).
void GoToPosition(const TableAccess& a) {
    const int32_t n = GetSelectedRecordNumber(a.state->fRecord.fPosition, a.table);
    LoadRecordAndSelect(*a.db, n >= 0 ? n : kNoCurrentRecord, a.table, false);
    if (n >= 0 && (a.manyToOne || a.oneToMany))
        RelateCurrentRecord(*a.db, a.table, a.manyToOne, a.oneToMany);
}

// Follows the relations of the loaded record in one direction; the record itself stays as it
// is, unsaved changes and all.
void RelateLoadedRecord(const TableAccess& a, bool manyToOne) {
    if (!a.state->fRecord.fLoaded) return;
    RelateCurrentRecord(*a.db, a.table, manyToOne, !manyToOne);
}

// Every record of the selection deleted in order, then an empty selection at position 0.
void DeleteSelection(const TableAccess& a) {
    if (auto* highlighted = FromRef32As<VUserSet>(a.state->fUserSet))
        highlighted->ClearRecordBitmaps();
    std::vector<int32_t> records;
    for (int32_t i = 0; i < a.state->fRecord.fSelectionSize; ++i) {
        const int32_t n = GetSelectedRecordNumber(i, a.table);
        if (n >= 0) records.push_back(n);
    }
    UnloadCurrentRecord(*a.db, a.table);
    for (int32_t n : records)
        (void)DeleteTableRecord(*a.db, a.table, n, true, false);
    a.state->fRecord.fPosition = 0;
    ResizeTableSelection(*a.db, a.table, 0);
}

// The selection becomes record fRecord when it exists, and the record at position 0 is loaded.
void GoToRecord(EngineBlock& block, const TableAccess& a) {
    TableDirectoryEntry entry;
    const int32_t slots =
        GetTableDirectoryEntry(*a.db, a.table, &entry) ? std::max(0, entry.fRecordSlots) : 0;
    a.state->fRecord.fPosition = 0;
    if (block.fRecord < 0 || block.fRecord >= slots) {
        block.fError = eER_InvalidRecordNumber;
        return;
    }
    LoadRecordAndSelect(*a.db, block.fRecord, a.table, false);
    // A free number loads as an empty new record: no such record.
    if (a.state->fRecord.fLoaded && !a.state->fRecord.fNewRecord)
        SelectSingleRecord(*a.db, a.table, block.fRecord);
    a.state->fRecord.fPosition = 0;
    GoToPosition(a);
}

void MoveThroughSelection(EngineBlock& block, const TableAccess& a, int16_t variant) {
    TableRecordState& r = a.state->fRecord;
    switch (variant) {
    case kRecordFirst:
        r.fPosition = 0;
        break;
    case kRecordNext:
        if (r.fPosition < r.fSelectionSize) ++r.fPosition;
        break;
    case kRecordPrevious:
        // Before the first record it stays there.
        r.fPosition = r.fPosition <= 0 || r.fPosition == kBeforeSelection ? kBeforeSelection
                                                                          : r.fPosition - 1;
        break;
    case kRecordGotoSelected:
        if (block.fRecord < 0 || block.fRecord >= r.fSelectionSize) {
            block.fError = eER_InvalidRecordNumber;
            return;
        }
        r.fPosition = block.fRecord;
        break;
    default:
        return;
    }
    GoToPosition(a);
}

void AnswerSelectionState(EngineBlock& block, const TableAccess& a, int16_t variant) {
    const TableRecordState& r = a.state->fRecord;
    switch (variant) {
    case kRecordSelectionSize:
        block.fParam1 = r.fSelectionSize;
        break;
    case kRecordBeforeSelection:
        block.fParam1 = r.fPosition == kBeforeSelection || r.fSelectionSize == 0 ? 1 : 0;
        break;
    case kRecordEndSelection:
        block.fParam1 = r.fPosition < r.fSelectionSize || r.fPosition == kBeforeSelection ? 0 : 1;
        break;
    case kRecordLocked:
        block.fParam1 = r.fLocked ? 1 : 0;
        break;
    case kRecordSelectedNumber:
        block.fParam1 = r.fPosition;
        break;
    case kRecordNumber:
        block.fRecord = r.fCurrentRecord;
        break;
    default:
        break;
    }
}

void ChangeRecords(EngineBlock& block, const TableAccess& a, int16_t variant) {
    TableRecordState& r = a.state->fRecord;
    switch (variant) {
    case kRecordCreate:
        LoadRecordAndSelect(*a.db, kNewRecordNumber, a.table, false);
        break;
    case kRecordSave:
        SaveRecordAndSelect(*a.db, a.table);
        break;
    case kRecordDeleteSelection:
        DeleteSelection(a);
        break;
    case kRecordReadWrite:
        r.fReadOnly = block.fParam1 == 1 ? 0 : 1;
        break;
    case kRecordLoad:
        if (r.fPosition < r.fSelectionSize) GoToPosition(a);
        break;
    case kRecordRelateOne:
        RelateLoadedRecord(a, true);
        break;
    case kRecordRelateMany:
        RelateLoadedRecord(a, false);
        break;
    case kRecordAddToSet:
        if (r.fLoaded && r.fCurrentRecord >= 0)
            block.fError = ChangeNamedSetMembership(*a.db, block.fName, a.table, true);
        break;
    case kRecordGoto:
        GoToRecord(block, a);
        break;
    default:
        break;
    }
}

// The descriptor, current buffer and field of a field call, with its errors (4001, 4003, 4004).
struct FieldAccess {
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    int16_t field = 0;
    FieldType type = FieldType::kUndefined;
};
bool OpenField(EngineBlock& block, FieldAccess* out) {
    const DataFileContext* db = GetOpenDataFile();
    const ProcessTableState* state = nullptr;
    if (block.fTable == 0) {
        out->descriptor = HandedOutDescriptor(db, block.fHandle);
    } else if (db && block.fTable >= 1) {
        out->descriptor = TableDescriptorOf(*db, block.fTable);
        state = out->descriptor ? GetCurrentTableState(block.fTable) : nullptr;
        if (!state) out->descriptor = nullptr;
    }
    if (!out->descriptor) {
        block.fError = eER_InvalidFileNumber;
        return false;
    }
    if (block.fField < 1 || block.fField > DescriptorFieldCount(out->descriptor)) {
        block.fError = eER_InvalidFieldNumber;
        return false;
    }
    // A descriptor of the plug-in's own has no current record.
    if (state && state->fRecord.fLoaded) out->buffer = FromRef32As<char*>(state->fRecord.fBuffer);
    if (!out->buffer) {
        block.fError = eER_NoCurrentRecord;
        return false;
    }
    out->field = block.fField;
    out->type = GetFieldType(out->descriptor, out->field);
    block.fParam1 = static_cast<uint8_t>(out->type);
    return true;
}

} // namespace

PA_Handle CopyForPlugin(Handle h) {
    if (!h) return nullptr;
    const int32_t size = IsCacheHandle(h) ? CacheGetHandleSize(h) : GetHandleSize(h);
    Handle copy = NewHandle(std::max(0, size));
    if (!copy) return nullptr;
    if (size > 0) std::memcpy(*copy, *h, static_cast<size_t>(size));
    return reinterpret_cast<PA_Handle>(copy);
}

bool ReadRecordImage(PA_Handle given, int32_t limit, std::vector<uint8_t>* image) {
    Handle h = LiveHandleOf(given);
    if (!h) return false;
    image->resize(static_cast<size_t>(std::clamp<int32_t>(limit, 0, GetHandleSize(h))));
    if (!image->empty()) std::memcpy(image->data(), *h, image->size());
    const auto length = static_cast<int32_t>(image->size());
    int32_t first = 0;
    if (length >= 4) std::memcpy(&first, image->data(), sizeof first);
    return first != kOtherOrderMark || SwapRecordImageToNative(image->data(), length, false) >= 0;
}

void PlaceFieldValue(EngineBlock& block, Handle descriptor, Handle buffer, int32_t field) {
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(descriptor, buffer, field, value);
    switch (GetFieldType(descriptor, field)) {
    case FieldType::kAlpha:
        CopyPString(block.fString, sizeof block.fString, value);
        break;
    case FieldType::kReal:
        std::memcpy(&block.fReal, value, sizeof block.fReal);
        break;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob: {
        int16_t size;
        uint32_t ref;
        std::memcpy(&size, value, sizeof size);
        std::memcpy(&ref, value + kOffsetValueHandle, sizeof ref);
        block.fText.fHandle = CopyForPlugin(static_cast<Handle>(FromRef32(ref)));
        block.fText.fSize =
            GetFieldType(descriptor, field) == FieldType::kText && block.fText.fHandle
                ? size
                : kTextSizeUnknown;
        if (!block.fText.fHandle) block.fText.fSize = 0;
        break;
    }
    case FieldType::kDate:
        std::memcpy(&block.fDate, value, sizeof block.fDate);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        std::memcpy(&block.fShort, value, sizeof block.fShort);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(&block.fLongint, value, sizeof block.fLongint);
        break;
    case FieldType::kInteger64:
        std::memcpy(block.fName + sizeof block.fName - 8, value, 8);
        break;
    default:
        break;
    }
}

namespace {

// The value of a text, picture or BLOB the plug-in hands over: only a live handle, a text's size
// held to the handle; the text is copied into the database cache and the plug-in's handle
// disposed, a picture or BLOB handle passes to the record. A forged handle is an empty value.
void TakeLargeValue(const EngineBlock& block, FieldType type, uint8_t* value) {
    Handle h = LiveHandleOf(block.fText.fHandle);
    int16_t size = 0;
    Handle stored = nullptr;
    if (h && type == FieldType::kText) {
        const int32_t held = std::clamp<int32_t>(block.fText.fSize, 0, GetHandleSize(h));
        stored = held > 0 ? CacheNewHandle(held, kCacheKindFieldValue) : nullptr;
        if (stored) {
            std::memcpy(*stored, *h, static_cast<size_t>(held));
            size = static_cast<int16_t>(held);
        }
        DisposeHandle(h);
    } else if (h) {
        const Size held = GetHandleSize(h);
        stored = held > 0 ? h : nullptr;
        size = held > INT16_MAX ? kTextSizeUnknown : static_cast<int16_t>(held);
        if (!stored) DisposeHandle(h);
    }
    const uint32_t ref = stored ? ToRef32(stored) : 0;
    std::memcpy(value, &size, sizeof size);
    std::memcpy(value + kOffsetValueHandle, &ref, sizeof ref);
}

void StoreFieldValue(const EngineBlock& block, const FieldAccess& f) {
    uint8_t value[kFieldValueBlockSize] = {0};
    switch (f.type) {
    case FieldType::kAlpha:
        CopyPString(value, sizeof value, block.fString);
        value[0] = static_cast<uint8_t>(std::min<int32_t>(
            value[0], std::max<int16_t>(0, FieldAlphaLength(f.descriptor, f.field))));
        break;
    case FieldType::kReal:
        std::memcpy(value, &block.fReal, sizeof block.fReal);
        break;
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kBlob:
        TakeLargeValue(block, f.type, value);
        break;
    case FieldType::kDate:
        std::memcpy(value, &block.fDate, sizeof block.fDate);
        break;
    case FieldType::kBoolean:
    case FieldType::kInteger:
        std::memcpy(value, &block.fShort, sizeof block.fShort);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(value, &block.fLongint, sizeof block.fLongint);
        break;
    case FieldType::kInteger64:
        std::memcpy(value, block.fName + sizeof block.fName - 8, 8);
        break;
    default:
        return;
    }
    SetFieldValue(f.descriptor, f.buffer, f.field, value);
}

// The head of a subtable field's chain of every sub-record, and the sub-record after r in it.
Handle AllSubrecordsHead(Handle descriptor, Handle buffer, int32_t field) {
    uint32_t head = 0;
    GetFieldValue(descriptor, buffer, field, &head);
    return static_cast<Handle>(FromRef32(head));
}
Handle NextSubrecord(Handle r) {
    return static_cast<Handle>(FromRef32(BufferHeader(r)->fAllLink));
}

// The sub-record at 1-based index i of a chain, or null past its end.
Handle SubrecordAt(Handle head, intptr_t i) {
    Handle r = head;
    for (intptr_t k = 1; r && k < i; ++k)
        r = NextSubrecord(r);
    return i >= 1 ? r : nullptr;
}

} // namespace

void RecordSelectionOp(EngineBlock& block, int16_t variant) {
    if (LockWaitHolds()) return;
    TableAccess a;
    if (!OpenTable(block, &a)) return;
    gLastError = noErr;
    switch (variant) {
    case kRecordFirst:
    case kRecordNext:
    case kRecordPrevious:
    case kRecordGotoSelected:
        MoveThroughSelection(block, a, variant);
        break;
    case kRecordSelectionSize:
    case kRecordBeforeSelection:
    case kRecordEndSelection:
    case kRecordLocked:
    case kRecordSelectedNumber:
    case kRecordNumber:
        AnswerSelectionState(block, a, variant);
        return;
    default:
        ChangeRecords(block, a, variant);
        break;
    }
    if (block.fError == 0) block.fError = gLastError;
}

void FieldValueOp(EngineBlock& block, bool set) {
    if (LockWaitHolds()) return;
    FieldAccess f;
    if (!OpenField(block, &f)) return;
    if (set)
        StoreFieldValue(block, f);
    else
        PlaceFieldValue(block, f.descriptor, f.buffer, f.field);
}

void SubrecordOp(EngineBlock& block, bool readField) {
    if (LockWaitHolds()) return;
    const intptr_t subfield = block.fParam1;
    FieldAccess f;
    const bool open = OpenField(block, &f);
    block.fParam1 = readField ? eVK_Undefined : 0;
    if (!open) {
        // No current record answers no subrecord, without an error.
        if (block.fError == eER_NoCurrentRecord) block.fError = 0;
        return;
    }
    Handle subtable = SubtableDescriptor(f.descriptor, f.field);
    if (f.type != FieldType::kSubtable || !subtable) return;
    Handle head = AllSubrecordsHead(f.descriptor, f.buffer, f.field);
    if (!readField) {
        intptr_t count = 0;
        for (Handle r = head; r; r = NextSubrecord(r))
            ++count;
        block.fParam1 = count;
        return;
    }
    Handle record = SubrecordAt(head, block.fParam2);
    if (!record || subfield < 1 || subfield > DescriptorFieldCount(subtable)) return;
    PlaceFieldValue(block, subtable, record, static_cast<int32_t>(subfield));
    block.fParam1 = static_cast<uint8_t>(GetFieldType(subtable, static_cast<int32_t>(subfield)));
}

void NamedSetOp(EngineBlock& block, int16_t variant) {
    if (LockWaitHolds()) return;
    TableAccess a;
    if (variant != kSetDelete && variant != kSetUse && !OpenTable(block, &a)) return;
    DataFileContext* db = GetOpenDataFile();
    if (!db) return;
    gLastError = noErr;
    switch (variant) {
    case kSetCreate:
        block.fError = CreateNamedSet(*db, block.fName, a.table, a.state->fRecord.fPosition);
        break;
    case kSetCreateEmpty:
        block.fError = CreateEmptyNamedSet(*db, block.fName, a.table);
        break;
    case kSetDelete:
        ClearNamedSet(block.fName);
        break;
    case kSetUse: {
        int16_t table = 0;
        int32_t position = 0;
        const int16_t err = UseNamedSet(*db, block.fName, &table, &position);
        a.db = db;
        a.table = table;
        a.manyToOne = block.fManyToOne != 0;
        a.oneToMany = block.fOneToMany != 0;
        a.state = table >= 1 ? GetCurrentTableState(table) : nullptr;
        if (err != 0 || !a.state) {
            block.fError = err;
            return;
        }
        a.state->fRecord.fPosition = position;
        if (position < a.state->fRecord.fSelectionSize)
            GoToPosition(a);
        else
            LoadRecordAndSelect(*db, kNoCurrentRecord, table, false);
        break;
    }
    default:
        break;
    }
    if (block.fError == 0) block.fError = gLastError;
}

namespace {

// Clears the change and modified bits of every field of the buffer and, through its subtable
// fields, of every sub-record at any depth.
void ClearChangeBits(Handle descriptor, Handle buffer, int32_t depth) {
    if (!descriptor || !buffer || depth > kMaxSubtableDepth) return;
    for (int32_t n = 1; n <= DescriptorFieldCount(descriptor); ++n) {
        if (GetFieldType(descriptor, n) != FieldType::kSubtable) {
            ClearBufferBit(BufferHeader(buffer)->fChangeBits, n);
            ClearBufferBit(BufferHeader(buffer)->fModifiedBits, n);
            continue;
        }
        Handle subtable = SubtableDescriptor(descriptor, n);
        for (Handle r = AllSubrecordsHead(descriptor, buffer, n); r; r = NextSubrecord(r))
            ClearChangeBits(subtable, r, depth + 1);
    }
}

// The current record packed into a new handle of the plug-in's; null without a loaded record.
void GetPackedRecord(EngineBlock& block, const TableAccess& a, Handle descriptor) {
    Handle buffer = FromRef32As<char*>(a.state->fRecord.fBuffer);
    if (!a.state->fRecord.fLoaded || !buffer) return;
    RecordImageOutput out;
    out.fBlock = CacheNewHandle(std::max<int32_t>(BufferHeader(buffer)->fPackedSize, 0),
                                kCacheKindRecordImage);
    if (!out.fBlock) {
        block.fError = eER_NotEnoughMemory;
        return;
    }
    if (!WriteRecordImage(*a.db, descriptor, buffer, a.table, false, -1, out)) {
        block.fError = gLastError != 0 ? gLastError : int16_t{eER_NotEnoughMemory};
    } else if (Handle copy = NewHandle(out.fPosition)) {
        std::memcpy(*copy, *out.fBlock, static_cast<size_t>(out.fPosition));
        block.fHandle = reinterpret_cast<PA_Handle>(copy);
    } else {
        block.fError = eER_NotEnoughMemory;
    }
    CacheDisposeHandle(out.fBlock);
}

// The image in the plug-in's live handle becomes the table's current record. The image is read
// from a copy, only inside the handle; one the unpacker refuses changes nothing.
void SetPackedRecord(EngineBlock& block, const TableAccess& a, Handle descriptor) {
    if (!LiveHandleOf(block.fHandle)) return;
    std::vector<uint8_t> image;
    if (!ReadRecordImage(block.fHandle, INT32_MAX, &image)) {
        block.fError = kErrDamagedRecord;
        return;
    }
    const auto length = static_cast<int32_t>(image.size());
    // Unpacked as no stored record: a refused image registers no record as damaged.
    Handle unpacked =
        UnpackRecordImage(*a.db, descriptor, image.data(), length, kNoCurrentRecord, a.table);
    if (!unpacked) {
        block.fError = gLastError != 0 ? gLastError : kErrDamagedRecord;
        return;
    }
    if (!a.state->fRecord.fLoaded) LoadRecordAndSelect(*a.db, kNewRecordNumber, a.table, false);
    Handle old = FromRef32As<char*>(a.state->fRecord.fBuffer);
    if (old && BufferHeader(unpacked)->fSerial == 0)
        BufferHeader(unpacked)->fSerial = BufferHeader(old)->fSerial;
    ClearChangeBits(descriptor, unpacked, 0);
    a.state->fRecord.fBuffer = ToRef32(unpacked);
    if (old) DisposeRecordBuffer(descriptor, old);
}

} // namespace

void PackedRecordOp(EngineBlock& block, bool set) {
    if (LockWaitHolds()) return;
    if (!set) block.fHandle = nullptr;
    TableAccess a;
    if (!OpenTable(block, &a)) return;
    Handle descriptor = TableDescriptorOf(*a.db, a.table);
    gLastError = noErr;
    if (set)
        SetPackedRecord(block, a, descriptor);
    else
        GetPackedRecord(block, a, descriptor);
}
