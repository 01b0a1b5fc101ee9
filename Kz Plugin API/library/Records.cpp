// Records, selections, sorting and queries: one host call per record function; sorts and
// queries are built in a handle, an engine block followed by its lines, sent in one call.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "LibraryState.h"

namespace {

enum RecordService : int32_t {
    kCreateRecordService = 1,
    kSaveRecordService = 2,
    kNextRecordService = 3,
    kPreviousRecordService = 4,
    kGotoSelectedRecordService = 5,
    kRecordsInSelectionService = 6,
    kDeleteSelectionService = 7,
    kFirstRecordService = 8,
    kOrderByService = 13,
    kQueryService = 14,
    kBeforeSelectionService = 15,
    kEndSelectionService = 16,
    kLockedService = 40,
    kReadOnlyStateService = 41,
    kLoadRecordService = 42,
    kRelateOneService = 43,
    kRelateManyService = 44,
    kSelectedRecordNumberService = 51,
    kRecordNumberService = 73,
    kGotoRecordService = 96,
    kRelateOneSelectionService = 412,
    kRelateManySelectionService = 413,
};

// Whether a record call loads related records as the library's flags say.
enum class Relations { kSent, kNotSent };

EngineBlock TableBlock(int16_t table, Relations relations = Relations::kNotSent) {
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    if (relations == Relations::kSent) {
        block.fManyToOne = sManyToOne;
        block.fOneToMany = sOneToMany;
    }
    return block;
}

EngineBlock RecordCall(int32_t service, int16_t table, Relations relations = Relations::kNotSent) {
    EngineBlock block = TableBlock(table, relations);
    kzpa::SendKeepError(service, block);
    return block;
}

uint8_t LowByte(intptr_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

void PA_CreateRecord(int16_t table) {
    RecordCall(kCreateRecordService, table, Relations::kSent);
}

void PA_SaveRecord(int16_t table) {
    RecordCall(kSaveRecordService, table);
}

void PA_NextRecord(int16_t table) {
    RecordCall(kNextRecordService, table, Relations::kSent);
}

void PA_PreviousRecord(int16_t table) {
    RecordCall(kPreviousRecordService, table, Relations::kSent);
}

void PA_GotoSelectedRecord(int16_t table, int32_t record) {
    EngineBlock block = TableBlock(table, Relations::kSent);
    // The host counts positions in the selection from 0.
    block.fRecord = record - 1;
    kzpa::SendKeepError(kGotoSelectedRecordService, block);
}

int32_t PA_RecordsInSelection(int16_t table) {
    return static_cast<int32_t>(RecordCall(kRecordsInSelectionService, table).fParam1);
}

void PA_DeleteSelection(int16_t table) {
    RecordCall(kDeleteSelectionService, table);
}

void PA_FirstRecord(int16_t table) {
    RecordCall(kFirstRecordService, table, Relations::kSent);
}

uint8_t PA_BeforeSelection(int16_t table) {
    return LowByte(RecordCall(kBeforeSelectionService, table).fParam1);
}

uint8_t PA_EndSelection(int16_t table) {
    return LowByte(RecordCall(kEndSelectionService, table).fParam1);
}

uint8_t PA_Locked(int16_t table) {
    return LowByte(RecordCall(kLockedService, table).fParam1);
}

namespace {

void SetReadOnlyState(int16_t table, intptr_t readOnly) {
    EngineBlock block = TableBlock(table);
    block.fParam1 = readOnly;
    kzpa::SendKeepError(kReadOnlyStateService, block);
}

} // namespace

void PA_ReadWrite(int16_t table) {
    SetReadOnlyState(table, 0);
}

void PA_ReadOnly(int16_t table) {
    SetReadOnlyState(table, 1);
}

void PA_LoadRecord(int16_t table) {
    RecordCall(kLoadRecordService, table);
}

void PA_RelateOne(int16_t table) {
    RecordCall(kRelateOneService, table);
}

void PA_RelateMany(int16_t table) {
    RecordCall(kRelateManyService, table);
}

int32_t PA_SelectedRecordNumber(int16_t table) {
    return static_cast<int32_t>(RecordCall(kSelectedRecordNumberService, table).fParam1);
}

int32_t PA_RecordNumber(int16_t table) {
    return RecordCall(kRecordNumberService, table).fRecord;
}

void PA_GotoRecord(int16_t table, int32_t record) {
    EngineBlock block = TableBlock(table);
    block.fRecord = record;
    kzpa::SendKeepError(kGotoRecordService, block);
}

void PA_RelateOneSelection(int16_t manyTable, int16_t oneTable) {
    EngineBlock block = TableBlock(manyTable);
    block.fField = oneTable;
    kzpa::Send(kRelateOneSelectionService, block);
    sErrorCode = eER_NoErr;
}

void PA_RelateManySelection(int16_t manyTable, int16_t manyField) {
    EngineBlock block = TableBlock(manyTable);
    block.fField = manyField;
    kzpa::SendKeepError(kRelateManySelectionService, block);
}

void PA_UseAutomaticRelations(uint8_t manyToOne, uint8_t oneToMany) {
    sManyToOne = manyToOne;
    sOneToMany = oneToMany;
}

namespace {

// A search handle: the engine block, then its lines.
constexpr int32_t kSearchHeaderSize = sizeof(EngineBlock);
constexpr int32_t kLineSize = sizeof(LineBlock);
constexpr int32_t kMaxSearchLines = 32000;
constexpr uint8_t kAscending = 3;
constexpr uint8_t kDescending = 5;
// The longest string a query line's value holds.
constexpr uint8_t kMaxQueryStringLength = sizeof(LineBlock{}.uValue.fString) - 1;

struct SearchCodes {
    int16_t invalidRef;
    int16_t tooManyLines;
};
constexpr SearchCodes kOrderByCodes{eER_InvalidOrderByRef, eER_TooManyOrderBy};
constexpr SearchCodes kQueryCodes{eER_InvalidQueryRef, eER_TooManyQueries};

constexpr int32_t SearchHandleSize(int32_t lines) {
    return kSearchHeaderSize + kLineSize * lines;
}

void SetLineCount(PA_Handle ref, int32_t lines) {
    const int16_t count = static_cast<int16_t>(lines);
    std::memcpy(*ref + offsetof(EngineBlock, fNbSearchLines), &count, sizeof count);
}

// The line count of a live search handle that holds all its lines; -1 for a null, forged or
// short handle, or a count that passes the handle's size.
int32_t LineCountOf(PA_Handle ref) {
    const int32_t size = kzpa::LiveHandleSize(ref);
    if (size < kSearchHeaderSize) return -1;
    int16_t count;
    std::memcpy(&count, *ref + offsetof(EngineBlock, fNbSearchLines), sizeof count);
    return count >= 0 && size >= SearchHandleSize(count) ? count : -1;
}

// The number of the line to append, after the handle grew to hold it; -1, with the last error
// set, when nothing may be appended.
int32_t GrowForLine(PA_Handle ref, SearchCodes codes) {
    const int32_t lines = LineCountOf(ref);
    if (lines < 0) {
        sErrorCode = codes.invalidRef;
        return -1;
    }
    if (lines >= kMaxSearchLines) {
        sErrorCode = codes.tooManyLines;
        return -1;
    }
    return PA_SetHandleSize(ref, SearchHandleSize(lines + 1)) ? lines : -1;
}

LineBlock NewLine(int16_t table, int16_t field, uint8_t comparison) {
    LineBlock line;
    std::memset(&line, 0, sizeof line);
    line.fTable = table;
    line.fField = field;
    line.fComparison = comparison;
    return line;
}

void PutLine(PA_Handle ref, int32_t index, const LineBlock& line) {
    std::memcpy(*ref + SearchHandleSize(index), &line, sizeof line);
    SetLineCount(ref, index + 1);
}

PA_Handle OpenSearch(int16_t table) {
    PA_Handle ref = PA_NewHandle(kSearchHeaderSize);
    if (!ref) return nullptr;
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    std::memcpy(*ref, &block, sizeof block);
    sErrorCode = eER_NoErr;
    return ref;
}

// Sends the handle's block and frees the handle, which is consumed in every case; a handle
// whose count passes its size is not sent.
void CloseSearch(PA_Handle ref, int32_t service, SearchCodes codes) {
    if (LineCountOf(ref) < 0) {
        if (kzpa::LiveHandleSize(ref) >= 0) PA_DisposeHandle(ref);
        sErrorCode = codes.invalidRef;
        return;
    }
    PA_LockHandle(ref);
    auto* block = reinterpret_cast<EngineBlock*>(*ref);
    kzpa::Send(service, *block);
    const int16_t error = block->fError;
    PA_UnlockHandle(ref);
    PA_DisposeHandle(ref);
    sErrorCode = error;
}

// Appends a query line whose value `writeValue` fills; the first line's operator is always 0.
template <typename WriteValue>
void AppendQueryLine(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, WriteValue writeValue) {
    const int32_t index = GrowForLine(ref, kQueryCodes);
    if (index < 0) return;
    LineBlock line = NewLine(table, field, qc);
    line.fOperator = index == 0 ? eQO_NoOperator : qo;
    writeValue(line.uValue);
    PA_LockHandle(ref);
    PutLine(ref, index, line);
    PA_UnlockHandle(ref);
}

} // namespace

void PA_OrderBy(int16_t table, int16_t field, uint8_t ascending) {
    PA_Handle ref = PA_NewHandle(SearchHandleSize(1));
    if (!ref) return;
    EngineBlock block = kzpa::NewBlock();
    block.fTable = table;
    block.fField = field;
    std::memcpy(*ref, &block, sizeof block);
    PutLine(ref, 0, NewLine(table, field, ascending ? kAscending : kDescending));
    CloseSearch(ref, kOrderByService, kOrderByCodes);
}

PA_OrderByRef PA_OpenOrderBy(int16_t table) {
    return OpenSearch(table);
}

void PA_AddFieldToOrderBy(PA_OrderByRef ref, int16_t table, int16_t field, uint8_t ascending) {
    const int32_t index = GrowForLine(ref, kOrderByCodes);
    if (index < 0) return;
    PutLine(ref, index, NewLine(table, field, ascending ? kAscending : kDescending));
    sErrorCode = eER_NoErr;
}

void PA_CloseOrderBy(PA_OrderByRef ref) {
    CloseSearch(ref, kOrderByService, kOrderByCodes);
}

PA_QueryRef PA_OpenQuery(int16_t table) {
    return OpenSearch(table);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_QueryString(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                    PA_QueryComparison qc, const char* string) {
    AppendQueryLine(ref, table, field, qo, qc, [string](auto& value) {
        uint8_t converted[256] = {0};
        if (string) FromUserString(string, converted);
        converted[0] = std::min(converted[0], kMaxQueryStringLength);
        std::memcpy(value.fString, converted, 1 + converted[0]);
    });
}
#else
void PA_QueryString(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                    PA_QueryComparison qc, const PA_Unichar* string) {
    AppendQueryLine(ref, table, field, qo, qc, [string](auto& value) {
        uint8_t converted[kMaxQueryStringLength + 1];
        kzpa::ToMacName(string, kMaxQueryStringLength, converted);
        std::memcpy(value.fString, converted, 1 + converted[0]);
    });
}
#endif

void PA_QueryReal(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, double value) {
    AppendQueryLine(ref, table, field, qo, qc, [value](auto& v) { v.fReal = value; });
}

void PA_QueryTime(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, int32_t value) {
    // A time is its seconds, as a long.
    PA_QueryLongint(ref, table, field, qo, qc, value);
}

void PA_QueryDate(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                  PA_QueryComparison qc, int16_t day, int16_t month, int16_t year) {
    AppendQueryLine(ref, table, field, qo, qc, [=](auto& v) {
        v.fDate = PA_Date{day, month, year};
    });
}

void PA_QueryLongint(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, int32_t value) {
    AppendQueryLine(ref, table, field, qo, qc, [value](auto& v) { v.fLongint = value; });
}

void PA_QueryInteger(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, int16_t value) {
    AppendQueryLine(ref, table, field, qo, qc, [value](auto& v) { v.fInteger = value; });
}

void PA_QueryBoolean(PA_QueryRef ref, int16_t table, int16_t field, PA_QueryOperator qo,
                     PA_QueryComparison qc, uint8_t value) {
    AppendQueryLine(ref, table, field, qo, qc, [value](auto& v) { v.fBoolean = value; });
}

void PA_CloseQuery(PA_QueryRef ref) {
    CloseSearch(ref, kQueryService, kQueryCodes);
}
