#include "forms/execution/FormValidation.h"

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

#include <cstring>
#include <vector>

#include "access/AccessServices.h"
#include "access/Selections.h"
#include "access/TableContexts.h"
#include "access/TableRights.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/execution/EntryValues.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/VFormObjectIterator.h"
#include "language/FieldValues.h"
#include "language/ValueCells.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/Indexes.h"
#include "storage/Transactions.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include <kzmac/Script.h>

namespace {

constexpr int32_t kLastTable = 255;

// The descriptor of table t of the database, or null (also without one).
Handle DescriptorOf(const DataFileContext* db, int32_t t) {
    return db && db->fTableList ? TableDescriptorOf(*db, t) : nullptr;
}

bool RelatedTableBit(const saisierec* context, int32_t table) {
    return (context->relatedTables[31 - table / 8] >> (table % 8) & 1) != 0;
}

void ClearCurrentRecordMarks(const DataFileContext* db, int32_t table) {
    const ProcessTableState* state = GetCurrentTableState(int16_t(table));
    if (!state) return;
    const Handle buffer = HandleFromRef(state->fRecord.fBuffer);
    if (buffer) ClearRecordChangeBits(DescriptorOf(db, table), buffer);
}

constexpr int16_t kMandatoryList = 146;
constexpr int16_t kMandatoryFieldItem = 1;
constexpr int16_t kMandatoryAfterFieldItem = 2;
constexpr int16_t kMandatorySubtableItem = 3;
constexpr int16_t kMandatoryTableItem = 4;
constexpr int16_t kMandatoryEndItem = 5;
constexpr int16_t kOpenBracketItem = 2;
constexpr int16_t kCloseBracketItem = 3;
constexpr uint8_t kFieldMandatory = 0x20;
// Sub-records below sub-records, at most: a longer path is a damaged chain.
constexpr int32_t kMaxChainDepth = 16;
// Sub-records of one chain, at most: a chain that loops is not walked for ever.
constexpr int32_t kMaxChainLength = 1000000;

// Appends the string to out, cut at 255 characters.
void Append(Str255 out, ConstStr255Param text) {
    if (!text) return;
    const int32_t room = 255 - out[0];
    const int32_t n = text[0] < room ? text[0] : room;
    std::memcpy(out + 1 + out[0], text + 1, size_t(n));
    out[0] = uint8_t(out[0] + n);
}

void AppendItem(Str255 out, int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    Append(out, text);
}

bool CheckFields(Handle table, Handle record, ConstStr255Param tableName, saisierec* context,
                 int32_t depth);

// The sub-records of subtable field n, in the order of its all-records chain.
bool CheckSubrecords(Handle table, Handle record, int32_t n, saisierec* context, int32_t depth) {
    Handle subtable = SubtableDescriptor(table, n);
    if (!subtable) return false;
    uint8_t name[32] = {0};
    GetFieldName(table, n, name);
    uint32_t head = 0;
    GetFieldValue(table, record, n, &head);
    int32_t walked = 0;
    for (Handle sub = HandleFromRef(head); sub && *sub && walked < kMaxChainLength; ++walked) {
        if (CheckFields(subtable, sub, name, context, depth + 1)) return true;
        sub = HandleFromRef(BufferHeader(sub)->fAllLink);
    }
    return false;
}

bool CheckFields(Handle table, Handle record, ConstStr255Param tableName, saisierec* context,
                 int32_t depth) {
    if (!record || !table || depth > kMaxChainDepth) return false;
    const int32_t count = DescriptorFieldCount(table);
    for (int32_t n = 1; n <= count; ++n) {
        if (GetFieldType(table, n) == FieldType::kSubtable) {
            if (CheckSubrecords(table, record, n, context, depth)) return true;
            continue;
        }
        if ((FieldAttributes(table, n) & kFieldMandatory) == 0) continue;
        if (!IsFieldValueEmpty(table, record, n)) continue;
        uint8_t field[32] = {0};
        GetFieldName(table, n, field);
        Str255 message = {0};
        MandatoryMessage(message, tableName, field, context && context->GetTable() == table);
        AlertMessage(message);
        return true;
    }
    return false;
}

} // namespace

bool IsFieldValueEmpty(Handle table, Handle record, int32_t n) {
    uint8_t value[kFieldValueBlockSize] = {0};
    const FieldType type = GetFieldType(table, n);
    switch (type) {
    case FieldType::kAlpha:
    case FieldType::kReal:
    case FieldType::kText:
    case FieldType::kPicture:
    case FieldType::kDate:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kInteger64:
        GetFieldValue(table, record, n, value);
        break;
    default:
        return false;
    }
    int16_t word = 0;
    int32_t word32 = 0;
    double real = 0;
    switch (type) {
    case FieldType::kAlpha:
        return value[0] == 0;
    case FieldType::kReal:
        std::memcpy(&real, value, sizeof real);
        return real == 0.0;
    case FieldType::kText:
    case FieldType::kPicture:
        std::memcpy(&word, value, sizeof word);
        return word == 0;
    case FieldType::kDate: {
        int16_t date[3] = {0, 0, 0};
        std::memcpy(date, value, sizeof date);
        return date[0] == 0 && date[1] == 0 && date[2] == 0;
    }
    case FieldType::kInteger:
        std::memcpy(&word, value, sizeof word);
        return word == 0;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(&word32, value, sizeof word32);
        return word32 == 0;
    case FieldType::kInteger64: {
        uint32_t halves[2] = {0, 0};
        std::memcpy(halves, value, sizeof halves);
        return halves[0] == 0 && halves[1] == 0;
    }
    default:
        return false;
    }
}

void MandatoryMessage(Str255 out, ConstStr255Param tableName, ConstStr255Param fieldName,
                      bool ownTable) {
    Str255 place = {0};
    if (ownTable) {
        AppendItem(place, kMandatoryList, kMandatoryTableItem);
        AppendItem(place, kSpecialCharList, kOpenBracketItem);
        Append(place, tableName);
        AppendItem(place, kSpecialCharList, kCloseBracketItem);
    } else {
        AppendItem(place, kMandatoryList, kMandatorySubtableItem);
        Append(place, tableName);
    }
    out[0] = 0;
    AppendItem(out, kMandatoryList, kMandatoryFieldItem);
    Append(out, fieldName);
    AppendItem(out, kMandatoryList, kMandatoryAfterFieldItem);
    Append(out, place);
    AppendItem(out, kMandatoryList, kMandatoryEndItem);
}

bool CheckMandatoryFields(Handle table, Handle record, ConstStr255Param tableName,
                          saisierec* context) {
    Str255 name = {0};
    if (tableName) {
        name[0] = tableName[0] > 31 ? 31 : tableName[0];
        std::memcpy(name + 1, tableName + 1, name[0]);
    }
    return CheckFields(table, record, name, context, 0);
}

void ClearFormChangeMarks(Handle table, Handle record, saisierec* context) {
    if (!gCurrentTableStates) return;
    if (record) ClearRecordChangeBits(table, record);
    if (!context) return;
    const DataFileContext* db = context->GetDatabase();
    ClearCurrentRecordMarks(db, context->tableNumber);
    for (int32_t t = 1; t <= kLastTable; ++t) {
        if (!RelatedTableBit(context, t)) continue;
        const ProcessTableState* state = GetCurrentTableState(int16_t(t));
        if (state && state->fRecord.fLoaded) ClearCurrentRecordMarks(db, t);
    }
}

// ---- the entry of one object ----

namespace {

constexpr uint8_t kHierarchicalListKind = 23;
constexpr int32_t kExtrasEnterableByte = 34;
constexpr int32_t kSlotsOfLongDate = 8;
constexpr int16_t kDateFormatLong = 7;
constexpr int16_t kDateFormatShort = 4;
constexpr uint8_t kLongDateCode = 7;
constexpr uint8_t kLongDateCodeAlternate = 15;
constexpr uint8_t kFirstPrintable = 32;
// The second attribute byte of a field (the first of its field flags): bit 0x80 looks the
// related record up with the wildcard appended.
constexpr uint8_t kLookUpWithWildcard = 0x80;
constexpr int32_t kAlphaValueMax = 80;

// The table number of a field object: its own, or the form's when it is 0.
int16_t TableOfField(FormRecordHandle record, const saisierec* context) {
    const int16_t own = RecordAs<FieldRecord>(record)->tableNumber;
    if (own > 0) return own;
    return context && context->tableNumber > 0 ? int16_t(context->tableNumber) : 1;
}

// The name of table t in the database's table names list (empty when none).
void TableNameOf(const DataFileContext* db, int32_t t, Str255 out) {
    out[0] = 0;
    if (!db || !db->fTableNames || t < 1 || GetHandleSize(db->fTableNames) < 32 * t) return;
    const auto* name = reinterpret_cast<const uint8_t*>(*db->fTableNames) + 32 * (t - 1);
    out[0] = name[0] > 31 ? 31 : name[0];
    std::memcpy(out + 1, name + 1, out[0]);
}

// The descriptor and current record buffer of table t as the form sees them: the form's own
// table through its table context, another one through its table state.
void TableAndRecord(saisierec* context, int32_t t, Handle* table, Handle* record) {
    *table = nullptr;
    *record = nullptr;
    if (context && t == context->tableNumber && context->GetTable()) {
        *table = context->GetTable();
        VDBTableContext* tables = context->GetTableContext();
        *record = tables ? tables->CurrentRecordBuffer() : nullptr;
        return;
    }
    *table = DescriptorOf(context ? context->GetDatabase() : nullptr, t);
    const ProcessTableState* state = GetCurrentTableState(int16_t(t));
    if (state) *record = HandleFromRef(state->fRecord.fBuffer);
}

// Whether the field object is marked mandatory and enterable in its extended properties.
bool IsMandatoryObject(FormRecordHandle record) {
    Handle extras = HandleFromRef(RecordAs<FieldRecord>(record)->extendedProperties);
    if (!extras || !*extras || GetHandleSize(extras) <= kExtrasMandatory) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*extras);
    return bytes[kExtrasMandatory] != 0 && bytes[kExtrasEnterableByte] != 0;
}

// The characters entered: the slots of a template, else the whole text.
VText EnteredCharacters(const VString& text, Handle filter) {
    VText entered;
    Handle bytes = text.NewHandleCopy(kCharSetMac, false);
    if (!bytes) return entered;
    std::vector<uint8_t> source(size_t(GetHandleSize(bytes)));
    if (!source.empty()) std::memcpy(source.data(), *bytes, source.size());
    DisposeHandle(bytes);
    std::vector<uint8_t> out(source.size());
    const int32_t n =
        EntryFilterEnteredText(source.data(), int32_t(source.size()), out.data(), filter);
    if (n > 0) entered.SetFromBlock(out.data(), 0, n, kCharSetMac, nullptr);
    return entered;
}

// Raises the record context's method depth for the scope.
class MethodDepthScope {
public:
    explicit MethodDepthScope(saisierec* context) : fContext(context) {
        if (fContext) ++fContext->methodDepth;
    }
    ~MethodDepthScope() {
        if (fContext) --fContext->methodDepth;
    }
    MethodDepthScope(const MethodDepthScope&) = delete;
    MethodDepthScope& operator=(const MethodDepthScope&) = delete;

private:
    saisierec* fContext;
};

saisierec* RecordContextOf(VFormObject* object) {
    VFormContext* context = object ? VFormContext::FromObject(object->GetFormContext()) : nullptr;
    return context ? AsRecordContext(context) : nullptr;
}

// Loads the record of the target table whose target field holds the value as the target's
// only selected and current record; with none, the target's selection becomes empty.
void LoadRelatedOne(DataFileContext& db, int16_t target, int16_t targetField,
                    const ValueCell& value) {
    Handle descriptor = DescriptorOf(&db, target);
    if (!descriptor) return;
    int32_t found = -1;
    const int16_t index = GetFieldIndexNumber(descriptor, targetField);
    if (index >= 0 && BeginIndexAccess(db, index)) {
        ValueCell key = value;
        found = FindRecordByIndex(db, &key, target, false);
        EndIndexAccess(db);
    }
    if (found >= 0) {
        SelectSingleRecord(db, target, found);
        LoadCurrentRecord(db, found, target, false, false);
        return;
    }
    ResizeTableSelection(db, target, 0);
    LoadCurrentRecord(db, -1, target, false, false);
}

// The field object an entry lookup works on: a field of a type that can be indexed, in the open
// database, with the table its form gives it and its relation's target table and field.
struct IndexableFieldSource {
    FormRecordHandle record = nullptr;
    Handle table = nullptr;
    Handle buffer = nullptr;
    int16_t n = 0;
    FieldType type = FieldType::kNone;
    DataFileContext* db = nullptr;
    saisierec* context = nullptr;
    int16_t own = 0;
    int16_t target = 0;
    int16_t targetField = 0;
};

bool GetIndexableFieldSource(VFormObject* object, IndexableFieldSource* out) {
    IndexableFieldSource& f = *out;
    f.record = object ? object->GetRecord() : nullptr;
    if (!f.record || !*f.record || (*f.record)->type != kFieldRecordType) return false;
    if (!object->GetFieldSource(&f.table, &f.n, &f.buffer) || !f.table || f.n <= 0) return false;
    f.type = GetFieldType(f.table, f.n);
    if (!IsIndexableFieldType(f.type)) return false;
    const VFormContext* form = VFormContext::FromObject(object->GetFormContext());
    f.db = form ? form->GetDatabase() : nullptr;
    if (!f.db) return false;
    f.context = RecordContextOf(object);
    f.own = TableOfField(f.record, f.context);
    f.target = FieldRelatedTable(f.table, f.n);
    f.targetField = FieldRelatedField(f.table, f.n);
    return true;
}

bool SelectionIsEmpty(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return !state || state->fRecord.fSelectionSize <= 0;
}

} // namespace

int16_t DateDisplayFormat(Handle filter, ConstStr255Param format) {
    const int32_t slots = EntryFilterSlotCount(filter);
    if (slots > 0) return slots == kSlotsOfLongDate ? kDateFormatLong : kDateFormatShort;
    if (!format || format[0] == 0) return kDateFormatShort;
    uint8_t code = format[1];
    if (format[0] >= 2 && format[2] < kFirstPrintable) code = format[2];
    return code == kLongDateCode || code == kLongDateCodeAlternate ? kDateFormatLong
                                                                   : kDateFormatShort;
}

bool CheckMandatoryObjects(saisierec* context) {
    if (!context) return false;
    VFormObjectIterator records(context->GetFormHeader());
    for (FormRecordHandle r = records.Next(); r; r = records.Next()) {
        if (!*r || (*r)->type != kFieldRecordType || !IsMandatoryObject(r)) continue;
        const int16_t field = RecordAs<FieldRecord>(r)->fieldNumber;
        if (field <= 0) continue;
        const int16_t t = TableOfField(r, context);
        Handle table = nullptr;
        Handle record = nullptr;
        TableAndRecord(context, t, &table, &record);
        if (!table || !record || field > DescriptorFieldCount(table)) continue;
        if (!IsFieldValueEmpty(table, record, field)) continue;
        Str255 tableName = {0};
        TableNameOf(context->GetDatabase(), t, tableName);
        uint8_t fieldName[32] = {0};
        GetFieldName(table, field, fieldName);
        Str255 message = {0};
        MandatoryMessage(message, tableName, fieldName, true);
        AlertMessage(message);
        return true;
    }
    return false;
}

bool StoreEnteredText(VFormObject* object, bool quiet, int32_t flag, const VString& text) {
    if (!object) return true;
    FormRecordHandle record = object->GetRecord();
    if (!record || !*record) return true;
    const bool field = (*record)->type == kFieldRecordType;
    // A hierarchical list object holds its list in its value: the list stays the object's.
    if ((*record)->type == kActiveObjectRecordType &&
        RecordAs<ActiveObjectRecord>(record)->displayKind == kHierarchicalListKind)
        return true;
    ValueCell current{};
    current.fType = ValueKind::kUndefined;
    object->GetValue(&current, nullptr, false);
    ValueCell working{};
    DuplicateValue(current, working);
    saisierec* context = RecordContextOf(object);
    bool accepted = false;
    {
        MethodDepthScope depth(context);
        const bool typedAsIs =
            working.fType == ValueKind::kDate || working.fType == ValueKind::kTime;
        Handle constraints = object->GetExtendedProperties(false);
        if (typedAsIs)
            accepted = EntryTextToValue(text, &working, quiet, constraints);
        else
            accepted = EntryTextToValue(EnteredCharacters(text, object->GetEntryFilter()), &working,
                                        quiet, constraints);
        if (accepted && !quiet && field) accepted = CheckUniqueEntry(object, working, flag);
    }
    if (accepted) object->SetValue(working, false);
    DisposeValue(working);
    return accepted;
}

bool LookUpRelatedRecord(VFormObject* object) {
    IndexableFieldSource source;
    if (!GetIndexableFieldSource(object, &source)) return true;
    const auto& [record, table, buffer, n, type, db, context, own, target, targetField] = source;
    const bool manyToOne = target > 0 && targetField > 0 && IsRelationAutoManyToOne(*db, table, n);
    if (!manyToOne && !HasAutoRelationTo(*db, own, n)) return true;

    // The wildcard goes at the end of a typed alpha value that does not end with it.
    bool wildcardAdded = false;
    uint8_t value[kFieldValueBlockSize] = {0};
    if (buffer) GetFieldValue(table, buffer, n, value);
    if (type == FieldType::kAlpha && manyToOne && buffer &&
        (uint8_t(FieldFlags(table, n) >> 8) & kLookUpWithWildcard) != 0 && value[0] > 0 &&
        value[value[0]] != kWildcard && value[0] < kAlphaValueMax) {
        value[0] = uint8_t(value[0] + 1);
        value[value[0]] = kWildcard;
        SetFieldValue(table, buffer, n, value);
        wildcardAdded = true;
    }

    int16_t* ok = AccessProcessServices().OKValue();
    if (ok) *ok = 1;
    const int32_t formTable = context ? context->tableNumber : own;
    uint8_t savedTables[32];
    std::memcpy(savedTables, gTablesInEntry, sizeof savedTables);
    const bool addedTable = !IsTableInEntry(formTable);
    if (addedTable) SetTableInEntry(formTable, true);

    if (manyToOne) {
        MethodDepthScope depth(context);
        ValueCell key{};
        if (FieldValueToCellOfItsKind(table, buffer, n, &key, true)) {
            LoadRelatedOne(*db, target, targetField, key);
            DisposeValue(key);
        }
    }
    const bool answer = !ok || *ok != 0;

    // Every exit gives back the set of tables in entry and, when nothing was found, the typed
    // value without the wildcard.
    if (addedTable) std::memcpy(gTablesInEntry, savedTables, sizeof savedTables);
    if (wildcardAdded && SelectionIsEmpty(target) && buffer) {
        GetFieldValue(table, buffer, n, value);
        if (value[0] > 0 && value[value[0]] == kWildcard) {
            value[0] = uint8_t(value[0] - 1);
            SetFieldValue(table, buffer, n, value);
        }
    }
    return answer;
}

bool ValidateRecordEntry(saisierec* context) {
    if (!context) return false;
    Handle table = nullptr;
    Handle record = nullptr;
    TableAndRecord(context, context->tableNumber, &table, &record);
    Str255 name = {0};
    TableNameOf(context->GetDatabase(), context->tableNumber, name);
    if (CheckMandatoryFields(table, record, name, context)) return true;
    return CheckMandatoryObjects(context);
}

namespace {

constexpr uint8_t kOfferToCreate = 0x40;
// The attribute bits of the target field that are cleared while the value is copied in.
constexpr uint8_t kCopyClearedBits = 0x04 | 0x08;
constexpr int16_t kRecordEntryList = 160;
constexpr int16_t kNoRightToCreateItem = 2;

// The record of table t whose field n holds the value, or -1 (also without an index).
int32_t FindRecordHolding(DataFileContext& db, int16_t t, int16_t n, const ValueCell& value) {
    Handle descriptor = DescriptorOf(&db, t);
    const int16_t index = descriptor ? GetFieldIndexNumber(descriptor, n) : -1;
    if (index < 0 || !BeginIndexAccess(db, index)) return -1;
    ValueCell key = value;
    const int32_t found = FindRecordByIndex(db, &key, t, false);
    EndIndexAccess(db);
    return found;
}

// Copies field n of the source record into field m of the target record (an alpha value cut
// to the target's length, never inside a two-byte character), with the target's bits 0x04 and
// 0x08 cleared meanwhile.
void CopyFieldValue(Handle source, Handle sourceBuffer, int16_t n, Handle target,
                    Handle targetBuffer, int16_t m) {
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(source, sourceBuffer, n, value);
    if (GetFieldType(target, m) == FieldType::kAlpha) {
        const int16_t room = FieldAlphaLength(target, m);
        if (room >= 0 && value[0] > room) {
            int32_t length = room;
            if (length > 0 &&
                CharacterByteType(reinterpret_cast<Ptr>(value + 1), int16_t(length - 1),
                                  smCurrentScript) == smFirstByte)
                --length;
            value[0] = uint8_t(length);
        }
    }
    const uint8_t kept = FieldAttributes(target, m);
    SetFieldAttributes(target, m, uint8_t(kept & ~kCopyClearedBits));
    SetFieldValue(target, targetBuffer, m, value);
    SetFieldAttributes(target, m, kept);
}

} // namespace

bool CreateLinkedRecord(VFormObject* object, VFormObject* textObject) {
    IndexableFieldSource source;
    if (!GetIndexableFieldSource(object, &source) || !source.buffer) return true;
    const auto& [record, table, buffer, n, type, db, context, own, target, targetField] = source;
    if (target <= 0 || targetField <= 0 || DescriptorTableNumber(table) == 0) return true;
    if ((uint8_t(FieldFlags(table, n) >> 8) & kOfferToCreate) == 0) return true;
    VText typed;
    if (textObject) textObject->GetText(&typed);
    const bool automatic = IsRelationAutoManyToOne(*db, table, n) && typed.GetLength() > 0;
    const bool mandatory = (FieldAttributes(table, n) & kFieldMandatory) != 0;
    if (!automatic && !mandatory) return true;

    if (!CurrentUserHasTableRight(target, TableRight::kCreate)) {
        Str255 message = {0};
        GetIndStringCached(message, kRecordEntryList, kNoRightToCreateItem);
        AlertMessage(message);
        if (textObject) {
            const VText empty;
            textObject->SetText(&empty);
            textObject->InvalidateIfVisible(false);
        }
        return true;
    }
    ValueCell value{};
    if (!FieldValueToCellOfItsKind(table, buffer, n, &value, true)) return true;
    int32_t holder = -1;
    {
        MethodDepthScope depth(context);
        holder = FindRecordHolding(*db, target, targetField, value);
    }
    DisposeValue(value);
    const int32_t formTable = context ? context->tableNumber : own;
    if (holder >= 0 || target == formTable) return true;

    Str255 targetName = {0};
    TableNameOf(db, target, targetName);
    bool wanted = false;
    {
        MethodDepthScope depth(context);
        const FormDialogText texts[] = {{kCreateLinkedRecordVariable, targetName}};
        wanted = ShellDialogs().RunFormDialogWithTexts(
            kCreateLinkedRecordFormName, context ? context->GetWindowRef() : nullptr, texts, 1);
    }
    if (!wanted || IsStopInProgress()) return false;

    if (context) FormDispatch().SuspendFormWindow(context);
    uint8_t savedTables[32];
    std::memcpy(savedTables, gTablesInEntry, sizeof savedTables);
    SetTableInEntry(own, true);
    SetTableInEntry(formTable, true);

    Handle targetTable = DescriptorOf(db, target);
    LoadCurrentRecord(*db, kNewRecordNumber, target, false, false);
    ProcessTableState* state = GetCurrentTableState(target);
    Handle created = state ? HandleFromRef(state->fRecord.fBuffer) : nullptr;
    if (targetTable && created && GetFieldType(targetTable, targetField) == type)
        CopyFieldValue(table, buffer, n, targetTable, created, targetField);
    if (state) state->fRecord.fChanged = 1;

    const bool ran = targetTable &&
                     FormDispatch().RunRecordForm(*db, targetTable, kNewRecordNumber, target, true,
                                                  false, context && context->showScrollBars);
    state = GetCurrentTableState(target);
    const bool accepted =
        ran && state && state->fRecord.fCurrentRecord >= 0 && state->fRecord.fChanged == 0;
    if (context) PopFormContextsTo(int16_t(context->formStackLevel + 1));
    if (accepted) {
        if (gFormModeSettings.entryTransactions && !gInTransaction) {
            StartTransaction(*db, true, false);
            if (gCurrentProcessRecord) gCurrentProcessRecord->entryTransaction = 1;
        }
        SelectSingleRecord(*db, target, state->fRecord.fCurrentRecord);
    } else {
        UnloadCurrentRecord(*db, target);
    }
    std::memcpy(gTablesInEntry, savedTables, sizeof savedTables);
    if (context) {
        FormDispatch().ResumeFormWindow(context);
        RefreshForm(context);
    }
    return accepted;
}
