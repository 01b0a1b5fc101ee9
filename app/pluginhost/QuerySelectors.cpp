// Queries and sorts that plug-ins run: the 50-byte lines that follow the caller's block become the
// query's criteria, each value converted by its field's type, and the query runs on the table's
// records; or they become the sort criteria of the table's selection, which is sorted. The lines
// are read only inside the live block the caller's block starts; any other block (one on the
// caller's stack) holds at most its one line, and a count past the lines held runs nothing.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "access/QueryExecution.h"
#include "access/QueryLines.h"
#include "maintenance/SelectionSort.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

// A line of the caller's block: operator 0, field 2, table 4, comparison 6, value 8.
constexpr int32_t kLineSize = 50;
constexpr int32_t kLineOperator = 0;
constexpr int32_t kLineField = 2;
constexpr int32_t kLineTable = 4;
constexpr int32_t kLineComparison = 6;
constexpr int32_t kLineValue = 8;
// The characters of a line's alpha or text value that its 42 bytes hold.
constexpr uint8_t kLineTextMax = 40;

// The lines the caller's block may hold: those inside the live block it starts, else one.
int32_t LinesHeld(const EngineBlock& block) {
    const Size size = GetPtrSize(reinterpret_cast<Ptr>(const_cast<EngineBlock*>(&block)));
    if (MemError() != noErr) return 1;
    const Size after = size - static_cast<Size>(sizeof(EngineBlock));
    return after > 0 ? static_cast<int32_t>(after / kLineSize) : 0;
}

int16_t Load16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The line's value in the form of its field's type: alpha and text as length-byte strings (at
// most 40 characters), booleans as 0 or 1. A field that names nothing leaves the line without a
// value, which matches nothing.
void ConvertLineValue(const DataFileContext& db, int16_t queryTable, const uint8_t* in,
                      QueryLine* line) {
    const int16_t t = line->fTable == 0 ? queryTable : line->fTable;
    Handle d = t >= 1 ? TableDescriptorOf(db, t) : nullptr;
    const bool named = d && line->fField >= 1 && line->fField <= DescriptorFieldCount(d);
    const FieldType type = named ? GetFieldType(d, line->fField) : FieldType::kUndefined;
    const uint8_t* v = in + kLineValue;
    line->fValueType = static_cast<uint8_t>(type);
    switch (type) {
    case FieldType::kAlpha:
    case FieldType::kText:
        line->fValue.fAlpha[0] = std::min(v[0], kLineTextMax);
        std::memcpy(line->fValue.fAlpha + 1, v + 1, line->fValue.fAlpha[0]);
        break;
    case FieldType::kReal:
        std::memcpy(&line->fValue.fReal, v, sizeof line->fValue.fReal);
        break;
    case FieldType::kDate:
        std::memcpy(&line->fValue.fDate, v, sizeof line->fValue.fDate);
        break;
    case FieldType::kBoolean:
        line->fValue.fShort = v[0] != 0 ? 1 : 0;
        break;
    case FieldType::kInteger:
        line->fValue.fShort = Load16(v);
        break;
    case FieldType::kLongInteger:
    case FieldType::kTime:
        std::memcpy(&line->fValue.fLong, v, sizeof line->fValue.fLong);
        break;
    case FieldType::kInteger64:
        std::memcpy(line->fValue.fLong64, v, sizeof line->fValue.fLong64);
        break;
    default:
        line->fValueType = kQueryNoValue;
        break;
    }
}

// An order-by line's comparison byte: 5 sorts that line's field descending.
constexpr uint8_t kDescending = 5;
// A sort criterion's direction and kind.
constexpr uint8_t kCriterionAscending = 1;
constexpr uint8_t kCriterionDescending = 0;
constexpr uint8_t kCriterionField = 1;

// The first process, while it waits for a record lock, takes no query or sort.
bool LockWaitBlocks() {
    return gLockWaitCount != 0 && gCurrentProcessRecord &&
           gCurrentProcessRecord->processNumber == 1;
}

// The open database when fTable names one of its tables with a state in the running process;
// else null and 4001.
DataFileContext* TableOfBlock(EngineBlock& block) {
    DataFileContext* db = GetOpenDataFile();
    if (!db || block.fTable < 1 || !TableDescriptorOf(*db, block.fTable) ||
        !GetCurrentTableState(block.fTable)) {
        block.fError = eER_InvalidFileNumber;
        return nullptr;
    }
    return db;
}

} // namespace

void OrderByOp(EngineBlock& block) {
    if (LockWaitBlocks()) return;
    DataFileContext* db = TableOfBlock(block);
    if (!db) return;
    // A negative count, or one past the lines the block holds, sorts nothing.
    if (block.fNbSearchLines < 0 || block.fNbSearchLines > LinesHeld(block)) return;
    const int16_t table = block.fTable;
    DisposeTableCachedItems(table);
    const auto* in = reinterpret_cast<const uint8_t*>(&block) + sizeof(EngineBlock);
    for (int32_t k = 0; k < block.fNbSearchLines; ++k, in += kLineSize) {
        const uint8_t direction =
            in[kLineComparison] == kDescending ? kCriterionDescending : kCriterionAscending;
        if (!AddSortCriterion(*db, table, direction, kCriterionField, Load16(in + kLineField),
                              Load16(in + kLineTable), nullptr)) {
            DisposeTableCachedItems(table);
            block.fError = eER_NotEnoughMemory;
            return;
        }
    }
    if (!SortTableSelection(*db, table, 0, false, false)) block.fError = gLastError;
}

void QueryOp(EngineBlock& block) {
    if (LockWaitBlocks()) return;
    DataFileContext* db = TableOfBlock(block);
    if (!db) return;
    // A negative count, or one past the lines the block holds, runs nothing.
    if (block.fNbSearchLines < 0 || block.fNbSearchLines > LinesHeld(block)) return;
    int16_t count = block.fNbSearchLines;
    Handle lines = NewHandleClear(static_cast<Size>(sizeof(QueryLine)) * count);
    Handle paths = NewHandleClear(static_cast<Size>(sizeof(QueryLinePath)) * count);
    if (!lines || !paths) {
        if (lines) DisposeHandle(lines);
        if (paths) DisposeHandle(paths);
        block.fError = eER_NotEnoughMemory;
        return;
    }
    const auto* in = reinterpret_cast<const uint8_t*>(&block) + sizeof(EngineBlock);
    auto* out = reinterpret_cast<QueryLine*>(*lines);
    for (int32_t k = 0; k < count; ++k, in += kLineSize) {
        out[k].fOperator = in[kLineOperator];
        out[k].fField = Load16(in + kLineField);
        out[k].fTable = Load16(in + kLineTable);
        out[k].fComparison = in[kLineComparison];
        ConvertLineValue(*db, block.fTable, in, &out[k]);
    }
    gLastError = noErr;
    RunQuery(*db, block.fTable, false, &lines, &paths, &count, true, false);
    if (lines) DisposeHandle(lines);
    if (paths) DisposeHandle(paths);
    block.fError = gLastError;
}

void ExportFilterOp(EngineBlock& block) {
    block.fHandle = gCurrentProcessRecord
                        ? reinterpret_cast<PA_Handle>(gCurrentProcessRecord->exportFilter)
                        : nullptr;
}

void ImportFilterOp(EngineBlock& block) {
    block.fHandle = gCurrentProcessRecord
                        ? reinterpret_cast<PA_Handle>(gCurrentProcessRecord->importFilter)
                        : nullptr;
}
