#include "forms/execution/FormValidation.h"

#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/descriptors/TableDescriptors.h"
#include "storage/file/DataFileContext.h"
#include "storage/records/RecordBuffer.h"
#include "storage/services/StorageProcessState.h"
#include "storage/tables/TableList.h"

#include <cstring>

namespace {

constexpr int32_t kLastTable = 255;

// The descriptor of table t of the open data file, or null.
Handle DescriptorOf(int32_t t) {
    const DataFileContext* db = GetOpenDataFile();
    return db && db->fTableList ? TableDescriptorOf(*db, t) : nullptr;
}

bool RelatedTableBit(const saisierec* context, int32_t table) {
    return (context->relatedTables[31 - table / 8] >> (table % 8) & 1) != 0;
}

void ClearCurrentRecordMarks(int32_t table) {
    const ProcessTableState* state = GetCurrentTableState(int16_t(table));
    if (!state) return;
    const Handle buffer = HandleFromRef(state->fRecord.fBuffer);
    if (buffer) ClearRecordChangeBits(DescriptorOf(table), buffer);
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

bool ValidateRecordEntry(saisierec*) {
    return false;
}

void ClearFormChangeMarks(Handle table, Handle record, saisierec* context) {
    if (!gCurrentTableStates) return;
    if (record) ClearRecordChangeBits(table, record);
    if (!context) return;
    ClearCurrentRecordMarks(context->tableNumber);
    for (int32_t t = 1; t <= kLastTable; ++t) {
        if (!RelatedTableBit(context, t)) continue;
        const ProcessTableState* state = GetCurrentTableState(int16_t(t));
        if (state && state->fRecord.fLoaded) ClearCurrentRecordMarks(t);
    }
}
