#include "commands/TableFieldInfo.h"

#include <kzmac/MacMemory.h>

#include <KzPluginTypes.h>

#include <algorithm>
#include <cstring>

#include "access/CurrentRecords.h"
#include "access/NamedSets.h"
#include "access/ProcessTableState.h"
#include "access/Selections.h"
#include "access/TableRights.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "commands/VariableParameters.h"
#include "commands/VariablePointers.h"
#include "language/Integer64.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// The message of the error alert shown when the names cannot be filled in.
constexpr int16_t kNamesMemoryMessage = 62;
// The prefix of a local variable's name.
constexpr uint8_t kLocalPrefix = '$';
// The size of a table name in the structure's table names.
constexpr int32_t kTableNameSize = 32;

int32_t TableCount(const DataFileContext* db) {
    return db ? TableListCount(db->fTableList) : 0;
}

// The result cell's value is released and the cell takes the kind, its value cleared.
void MakeResultOfKind(ValueCell& result, K kind) {
    DisposeValue(result);
    result = ValueCell{};
    result.fType = kind;
}

bool IsNumberCell(const ValueCell* cell) {
    return cell && (cell->fType == K::kReal || cell->fType == K::kLongint);
}

// What a pointer parameter holds: nothing usable (a nil pointer, a record too short to be one),
// a variable, or a table or field.
enum class PointerForm { kNone, kVariable, kTableField };

PointerForm ReadPointer(const ValueCell* cell, PointerBlock* block) {
    *block = PointerBlock{};
    if (!cell || cell->fType != K::kPointer) return PointerForm::kNone;
    Handle record = cell->uValue.fPointer.get();
    if (!record || !*record || GetHandleSize(record) < kPointerBlockSize) return PointerForm::kNone;
    std::memcpy(block, *record, sizeof *block);
    return block->fClass == kPointerClassTableOrField ? PointerForm::kTableField
                                                      : PointerForm::kVariable;
}

// The table of a table or field pointer, checked against the open structure (17 outside it).
bool PointerTable(const PointerBlock& block, int16_t* table) {
    const int16_t t = block.uValue.fTableField.fTable;
    if (t < 1 || t > TableCount(GetOpenDataFile())) {
        RaiseRuntimeErrorAtLine(kErrorPointerTableOutOfRange);
        return false;
    }
    *table = t;
    return true;
}

// The result becomes a pointer to a new record of the table or field.
void StoreTableFieldPointer(const CommandCall* call, int16_t table, int16_t field,
                            int16_t subfield) {
    PointerBlock block{};
    block.fClass = kPointerClassTableOrField;
    block.uValue.fTableField.fTable = table;
    block.uValue.fTableField.fField = field;
    if (subfield > 0) {
        block.uValue.fTableField.fNbSubTables = 1;
        block.uValue.fTableField.fSubTables[0] = subfield;
    }
    StorePointerResult(call, block);
}

// The name (a length-byte string) as the text result: at most 80 characters, and into an
// inline string no more than its capacity, a two-byte character never cut in two.
void StoreNameResult(const CommandCall* call, const uint8_t* name) {
    if (!call->result) return;
    uint8_t copy[256];
    std::memcpy(copy, name, name[0] + 1u);
    TruncatePStringSafely(copy, kStructureNameMax);
    if (call->result->fType == K::kString)
        TruncatePStringSafely(copy, static_cast<int16_t>(InlineCapacity(*call->result)));
    StoreTextResult(*call->result, copy + 1, copy[0]);
}

void StoreEmptyName(const CommandCall* call) {
    const uint8_t empty[1] = {0};
    StoreNameResult(call, empty);
}

void TableName(const DataFileContext& db, int16_t t, uint8_t* name) {
    name[0] = 0;
    if (!db.fTableNames || GetHandleSize(db.fTableNames) < kTableNameSize * t) return;
    std::memcpy(name, *db.fTableNames + kTableNameSize * (t - 1), kTableNameSize);
    name[0] = std::min<uint8_t>(name[0], kTableNameSize - 1);
}

// The table of parameter 1 for 252, 255 and 256: a number (53 outside the tables) or a table
// or field pointer (17 outside them); false when the command does nothing.
bool TableOfParameter(const CommandCall* call, int16_t* table, bool* byPointer) {
    const ValueCell* cell = ValueParameter(call, 1);
    *byPointer = false;
    if (IsNumberCell(cell)) {
        const int16_t t = ParameterShort(*cell);
        if (t < 1 || t > TableCount(GetOpenDataFile())) {
            RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
            return false;
        }
        *table = t;
        return true;
    }
    PointerBlock block;
    if (ReadPointer(cell, &block) != PointerForm::kTableField) return false;
    *byPointer = true;
    return PointerTable(block, table);
}

// A field given by numbers: table t, field f and, with a third parameter, subfield s of the
// subtable field f; 53 for any number outside its place.
struct NumberedField {
    int16_t table = 0;
    int16_t field = 0;
    int16_t subfield = 0;
    Handle holder = nullptr; // the descriptor whose field the name is read from
    int16_t named = 0;       // that field's number
};

bool ReadNumberedField(const CommandCall* call, NumberedField* out) {
    const DataFileContext* db = GetOpenDataFile();
    NumberedField f;
    f.table = ParameterShort(*ValueParameter(call, 1));
    const ValueCell* field = ValueParameter(call, 2);
    const ValueCell* subfield = call->parameterCount >= 3 ? ValueParameter(call, 3) : nullptr;
    bool valid = field && f.table >= 1 && f.table <= TableCount(db);
    Handle d = valid ? TableDescriptorOf(*db, f.table) : nullptr;
    const int32_t fieldNumber = field ? ParameterLong(*field) : 0;
    valid = valid && d && fieldNumber >= 1 && fieldNumber <= DescriptorFieldCount(d);
    f.field = static_cast<int16_t>(valid ? fieldNumber : 0);
    f.holder = d;
    f.named = f.field;
    if (valid && subfield) {
        Handle sub = GetFieldType(d, f.field) == FieldType::kSubtable
                         ? SubtableDescriptor(d, f.field)
                         : nullptr;
        const int32_t s = ParameterLong(*subfield);
        valid = sub && s >= 1 && s <= DescriptorFieldCount(sub);
        f.subfield = static_cast<int16_t>(valid ? s : 0);
        f.holder = sub;
        f.named = f.subfield;
    }
    if (!valid) {
        RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
        return false;
    }
    *out = f;
    return true;
}

// 253 and 257 over a pointer: the field number of the record, or the name of that field of
// that table, read only within the table's descriptor.
void FieldInfoOfPointer(const CommandCall* call, const ValueCell* cell) {
    const bool name = call->commandNumber == kCommandFieldName;
    PointerBlock block;
    if (ReadPointer(cell, &block) != PointerForm::kTableField) {
        if (name)
            StoreEmptyName(call);
        else if (call->result)
            StoreNumberResult(*call->result, 0);
        return;
    }
    int16_t table = 0;
    if (!PointerTable(block, &table)) return;
    const int16_t field = block.uValue.fTableField.fField;
    if (!name) {
        if (call->result) StoreNumberResult(*call->result, field);
        return;
    }
    Handle d = TableDescriptorOf(*GetOpenDataFile(), table);
    if (!d || field < 1 || field > DescriptorFieldCount(d)) {
        StoreEmptyName(call);
        return;
    }
    uint8_t fieldName[kMaxFieldNameLength + 1];
    GetFieldName(d, field, fieldName);
    StoreNameResult(call, fieldName);
}

// The variable of parameter n receives the number: a long variable a long, an 8-byte one the
// number as 8 bytes, any other a real.
void StoreNumberInVariable(const CommandCall* call, int16_t n, int32_t value) {
    VariableRef ref;
    if (!VariableParameterAt(call, n, &ref)) return;
    ValueCell current{};
    GetVariableThroughRef(ref, &current);
    const bool wide = current.fType == K::kInteger64;
    ReleaseRefValue(ref, &current);
    if (!wide) {
        SetLongThroughRef(ref, value);
        return;
    }
    ValueCell cell{};
    cell.fType = K::kInteger64;
    cell.uValue.fInteger64 = Int64Halves(value);
    SetVariableThroughRef(ref, cell);
}

void StoreBooleanInVariable(const CommandCall* call, int16_t n, bool value) {
    if (!HasParameter(call, n) || !GetParamVariable(ParametersOf(call), n)) return;
    VariableRef ref;
    if (VariableParameterAt(call, n, &ref)) SetBooleanThroughRef(ref, value);
}

// Writes the scope's prefix in front of the variable's name (at most 255 characters).
void PrefixedName(const PointerBlock& block, uint8_t* out) {
    const uint8_t* name = block.uValue.fVariable.fName;
    const uint8_t length = std::min<uint8_t>(name[0], kPointerNameSize - 1);
    out[0] = 0;
    if (block.fScope == 0) {
        out[++out[0]] = kLocalPrefix;
    } else if (block.fScope == 2) {
        std::memcpy(out + 1, gInterprocessPrefix + 1, gInterprocessPrefix[0]);
        out[0] = gInterprocessPrefix[0];
    }
    const uint8_t room = static_cast<uint8_t>(std::min<int32_t>(length, 255 - out[0]));
    std::memcpy(out + 1 + out[0], name + 1, room);
    out[0] = static_cast<uint8_t>(out[0] + room);
}

// What 803 and 804 list: the descriptors' entries of the display names when they give them.
struct NameList {
    DataFileContext* db = nullptr;
    Handle descriptor = nullptr; // 804: the table or subtable
    Handle entry = nullptr;      // 804: its display-name entry (null: the fields' own names)
    int16_t mode = 0;
    bool byEntries = false; // 803: the tables of the display-name list
};

int32_t ItemCount(const NameList& list) {
    if (list.descriptor)
        return list.entry ? TitleEntryFieldCount(list.entry)
                          : DescriptorFieldCount(list.descriptor);
    return list.byEntries ? CountTitleEntries(*list.db, list.mode) : TableCount(list.db);
}

// Item i (1-based): its number, its name and whether it is visible; false for an item that
// names nothing.
bool ItemAt(const NameList& list, int32_t i, int16_t* number, uint8_t* name) {
    name[0] = 0;
    if (list.descriptor) {
        *number = list.entry ? GetTitleEntryField(list.entry, i, name) : static_cast<int16_t>(i);
        if (*number < 1 || *number > DescriptorFieldCount(list.descriptor)) return false;
        if (!list.entry) GetFieldName(list.descriptor, *number, name);
        return !FieldHidden(list.descriptor, *number);
    }
    Handle d = nullptr;
    if (list.byEntries) {
        d = TitleEntryDescriptor(GetTitleEntry(*list.db, list.mode, i));
        *number = d ? DescriptorTableNumber(d) : 0;
    } else {
        *number = static_cast<int16_t>(i);
    }
    if (*number < 1 || *number > TableCount(list.db)) return false;
    if (list.byEntries)
        GetTableTitle(*list.db, d, name, list.mode);
    else
        TableName(*list.db, *number, name);
    return !TableIsInvisible(*number);
}

// The list 804 reads for parameter 1: the table's or subtable's fields; false (6, OK 0) for a
// field that is not a subtable field or nothing to read.
bool FieldsOfParameter(const CommandCall* call, NameList* list) {
    const CommandParameters parameters = ParametersOf(call);
    const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
    Handle d = nullptr;
    int16_t field = 0;
    if (p.kind != kParameterField ||
        !ResolveFieldParam(parameters.database, p.field, &d, &field, parameters.tableContext))
        return false;
    if (field != 0) {
        if (GetFieldType(d, field) != FieldType::kSubtable) {
            RaiseRuntimeErrorAtLine(kErrorNotSubtable);
            return false;
        }
        d = SubtableDescriptor(d, field);
    }
    if (!d) return false;
    list->descriptor = d;
    list->entry = FindTableTitleEntry(*list->db, d, list->mode);
    if (list->entry && TitleEntryFieldCount(list->entry) < 0) list->entry = nullptr;
    return true;
}

// Fills the two arrays with the visible items; answers the memory error that stopped it.
OSErr FillNames(const CommandCall* call, const NameList& list, int16_t textArray) {
    const CommandParameters parameters = ParametersOf(call);
    const int32_t items = ItemCount(list);
    int32_t visible = 0;
    int16_t number = 0;
    uint8_t name[256];
    for (int32_t i = 1; i <= items; ++i)
        if (ItemAt(list, i, &number, name)) ++visible;
    ResizeTextArrayResult(parameters, textArray, 0);
    ValueCell numbers{};
    if (gLanguageRuntimeError != 0) return noErr;
    const bool numbersFailed =
        ResizeNumberArrayParam(parameters, static_cast<int16_t>(textArray + 1), visible, &numbers);
    if (gLanguageRuntimeError != 0) return noErr;
    SetCommandOK(1);
    int32_t element = 0;
    for (int32_t i = 1; i <= items; ++i) {
        if (!ItemAt(list, i, &number, name)) continue;
        ++element;
        if (gLastError == noErr) AppendTextArrayResult(name);
        if (!numbersFailed) SetNumberArrayElement(numbers, element, number);
    }
    return gLastError == memFullErr ? OSErr(memFullErr) : OSErr(noErr);
}

} // namespace

void RecordsInTableCommand(CommandCall* call) {
    DataFileContext* db = GetOpenDataFile();
    int16_t t = 0;
    if (HasParameter(call, 1)) {
        const ParsedParameter p = ReadParameterRecord(call->parameters[0]);
        if (p.kind == kParameterField) t = p.field.fTable;
    }
    if (t == 0) {
        const Handle context = ParametersOf(call).tableContext;
        t = context ? DescriptorTableNumber(context) : 0;
    }
    if (!db || t < 1 || t > TableCount(db)) {
        RaiseRuntimeErrorAtLine(kErrorNoTable);
        if (call->result) StoreNumberResult(*call->result, 0);
        return;
    }
    int32_t count = CountTableRecords(*db, t);
    const ProcessTableState* state = GetCurrentTableState(t);
    if (state && gInTransaction) count += state->fTransactionNetCount;
    if (call->result) StoreNumberResult(*call->result, count);
}

void TableInfoCommand(CommandCall* call) {
    int16_t t = 0;
    bool byPointer = false;
    if (!TableOfParameter(call, &t, &byPointer) || !call->result) return;
    DataFileContext& db = *GetOpenDataFile();
    switch (call->commandNumber) {
    case kCommandTablePointer:
        if (byPointer)
            StoreNumberResult(*call->result, t);
        else
            StoreTableFieldPointer(call, t, 0, 0);
        break;
    case kCommandFieldCount:
        StoreNumberResult(*call->result, DescriptorFieldCount(TableDescriptorOf(db, t)));
        break;
    default: {
        uint8_t name[kTableNameSize];
        TableName(db, t, name);
        StoreNameResult(call, name);
        break;
    }
    }
}

void FieldInfoCommand(CommandCall* call) {
    const ValueCell* first = ValueParameter(call, 1);
    if (!IsNumberCell(first)) {
        FieldInfoOfPointer(call, first);
        return;
    }
    NumberedField f;
    if (!ReadNumberedField(call, &f) || !call->result) return;
    if (call->commandNumber == kCommandFieldPointer) {
        StoreTableFieldPointer(call, f.table, f.field, f.subfield);
        return;
    }
    uint8_t name[kMaxFieldNameLength + 1];
    GetFieldName(f.holder, f.named, name);
    StoreNameResult(call, name);
}

void FieldPropertiesCommand(CommandCall* call) {
    const ValueCell* first = ValueParameter(call, 1);
    int16_t table = 0, field = 0, firstVariable = 3;
    if (IsNumberCell(first)) {
        const ValueCell* second = ValueParameter(call, 2);
        table = static_cast<int16_t>(ValueToLong(*first));
        field = second ? static_cast<int16_t>(ValueToLong(*second)) : 0;
    } else {
        PointerBlock block;
        if (ReadPointer(first, &block) != PointerForm::kTableField) return;
        table = block.uValue.fTableField.fTable;
        field = block.uValue.fTableField.fField;
        firstVariable = 2;
    }
    const DataFileContext* db = GetOpenDataFile();
    if (gLanguageRuntimeError != 0 || table < 1 || table > TableCount(db) ||
        !HasParameter(call, firstVariable))
        return;
    Handle d = TableDescriptorOf(*db, table);
    if (!d || field < 1 || field > DescriptorFieldCount(d)) return;
    const FieldType type = GetFieldType(d, field);
    StoreNumberInVariable(call, firstVariable, static_cast<int32_t>(type));
    if (HasParameter(call, firstVariable + 1))
        StoreNumberInVariable(call, static_cast<int16_t>(firstVariable + 1),
                              type == FieldType::kAlpha ? FieldAlphaLength(d, field) : 0);
    const bool subtable = type == FieldType::kSubtable;
    const uint8_t attributes = subtable ? 0 : FieldAttributes(d, field);
    StoreBooleanInVariable(call, static_cast<int16_t>(firstVariable + 2),
                           (attributes & kFieldIndexed) != 0);
    StoreBooleanInVariable(call, static_cast<int16_t>(firstVariable + 3),
                           (attributes & kFieldUnique) != 0);
    StoreBooleanInVariable(call, static_cast<int16_t>(firstVariable + 4),
                           subtable ? SubtableHidden(d, field) : (attributes & kFieldHidden) != 0);
}

void ResolvePointerCommand(CommandCall* call) {
    PointerBlock block;
    const PointerForm form = ReadPointer(ValueParameter(call, 1), &block);
    uint8_t name[256] = {0};
    int32_t first = 0, second = 0;
    if (form == PointerForm::kTableField) {
        first = block.uValue.fTableField.fTable;
        second = block.uValue.fTableField.fField;
    } else if (form == PointerForm::kVariable) {
        PrefixedName(block, name);
        first = block.uValue.fVariable.fIndice;
    }
    VariableRef ref;
    if (VariableParameterAt(call, 2, &ref)) SetTextThroughRef(ref, name);
    if (VariableParameterAt(call, 3, &ref)) SetLongThroughRef(ref, first);
    if (VariableParameterAt(call, 4, &ref)) SetLongThroughRef(ref, second);
}

void AlwaysFalseCommand(CommandCall* call) {
    if (!call->result) return;
    MakeResultOfKind(*call->result, K::kBoolean);
}

void DataFileLockedCommand(CommandCall* call) {
    bool locked = false;
    if (const DataFileContext* db = GetOpenDataFile())
        for (int32_t n = 1; n <= db->fHeader.fSegmentCount; ++n) {
            const DataSegment* segment = GetDataSegment(*db, n);
            if (segment && (segment->fReadOnly || !segment->fOpen)) locked = true;
        }
    AlwaysFalseCommand(call);
    if (call->result) call->result->uValue.fBoolean = locked ? 1 : 0;
}

void VisibleNamesCommand(CommandCall* call) {
    const bool fields = call->commandNumber == kCommandVisibleFields;
    NameList list;
    list.db = GetOpenDataFile();
    list.mode = HasParameter(call, fields ? 4 : 3) ? 1 : 0;
    SetCommandOK(0);
    bool listed = list.db != nullptr;
    if (listed && fields)
        listed = FieldsOfParameter(call, &list);
    else if (listed)
        list.byEntries = CountTitleEntries(*list.db, list.mode) > 0;
    if (listed) {
        const OSErr err = FillNames(call, list, fields ? 2 : 1);
        if (err != noErr) {
            MakeResultOfKind(ParameterCell(), K::kUndefined);
            CommandDialogs().ErrorAlertOS(kNamesMemoryMessage, err);
        }
    } else if (fields) {
        SetCommandOK(0);
    }
    StoreCommandOK();
}
