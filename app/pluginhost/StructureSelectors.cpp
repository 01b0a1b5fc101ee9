// Structure editing, selection-to-array and array sort selectors: a table or a relation added to
// a structure file open in the pseudo resource manager, the values of a range of the current
// selection loaded into arrays, and several arrays sorted together. Numbers, handles and block
// addresses come from plug-ins: each is checked against the open structure, the live handles or
// the live blocks before use.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "access/SelectionToArrays.h"
#include "language/LanguageArrays.h"
#include "language/MultiArraySort.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/StructureEditing.h"
#include "storage/Tables.h"

namespace {

using K = ValueKind;

// A sort line's fField for an index array, its fComparison for a descending key, and the error of
// a line that names no array.
constexpr int16_t kIndexLine = -1;
constexpr uint8_t kDescendingKey = 5;
constexpr int16_t kErrNotAnArray = 52;
// The variable scopes a line may name: local, process, interprocess.
constexpr int16_t kLastScope = 2;

// The selection-to-array request at fHandle: first position, record count, main table, pair
// count, then the pairs of table and field (host order).
constexpr Size kRequestHeaderSize = 12;
constexpr Size kRequestPairSize = 4;
// The range of a request whose first position is 0.
constexpr int32_t kWholeSelectionLast = 2000000000;

// A number of the block as a 16-bit table or field number; 0 (which names nothing) when it does
// not fit, so that a large number is refused rather than cut.
int16_t Narrow(intptr_t value) {
    return value >= 1 && value <= INT16_MAX ? static_cast<int16_t>(value) : 0;
}

// The kinds a sort takes: the arrays 13 to 22.
bool IsSortableArray(K kind) {
    return kind >= K::kArrayOfArray && kind <= K::kArrayBoolean;
}

// The arrays of one sort: shallow copies of their cells (sharing the variables' elements) and the
// keys in order of precedence.
struct ArraySort {
    std::vector<ShortValueCell> arrays;
    std::vector<MultiSortKey> keys;
    int32_t firstArrayCount = 0;
    int32_t firstKeyCount = 0;
};

void AddSortArray(ArraySort& sort, const ValueCell& cell, uint8_t comparison) {
    ShortValueCell shallow{};
    std::memcpy(&shallow, &cell, sizeof shallow);
    const int32_t count = GetArraySize(cell);
    if (sort.arrays.empty()) sort.firstArrayCount = count;
    if (comparison != 0) {
        if (sort.keys.empty()) sort.firstKeyCount = count;
        sort.keys.push_back(MultiSortKey{static_cast<int16_t>(sort.arrays.size()),
                                         uint8_t(comparison == kDescendingKey ? 0 : 1), 0});
    }
    sort.arrays.push_back(shallow);
}

// An index line's live handle, after an array was taken, becomes a long array of the elements 0
// to n in order, n being the count of the first key (of the first array while there is none).
// Answers 52 when the line names no handle of the memory manager or comes first, -108 when the
// handle cannot grow.
OSErr TakeIndexLine(ArraySort& sort, const LineBlock& line, ValueCell* cell) {
    PA_Handle given = nullptr;
    std::memcpy(&given, line.uValue.fBytes, sizeof given);
    Handle h = LiveHandleOf(given);
    if (!h || sort.arrays.empty()) return kErrNotAnArray;
    const int32_t n = std::max(0, sort.keys.empty() ? sort.firstArrayCount : sort.firstKeyCount);
    SetHandleSize(h, static_cast<Size>((int64_t{n} + 1) * int64_t{sizeof(int32_t)}));
    if (MemError() != noErr) return memFullErr;
    auto* elements = reinterpret_cast<int32_t*>(*h);
    for (int32_t i = 0; i <= n; ++i)
        elements[i] = i;
    *cell = ValueCell{};
    cell->fType = K::kArrayLongint;
    cell->uValue.fArray.fNbElements = n;
    cell->uValue.fArray.fData = h;
    cell->uValue.fArray.fCurrent = 0;
    return noErr;
}

// A variable line's array: the variable named by the line, in the line's scope, whole or the
// element fTable. 52 for anything that is no array.
OSErr TakeVariableLine(const LineBlock& line, ValueCell* cell) {
    if (line.fField < 0 || line.fField > kLastScope) return kErrNotAnArray;
    VariableRef ref =
        MakeVariableRef(line.uValue.fString, line.fTable, static_cast<uint8_t>(line.fField));
    *cell = ValueCell{};
    GetVariableThroughRef(ref, cell);
    if (!IsSortableArray(cell->fType)) {
        ReleaseRefValue(ref, cell);
        return kErrNotAnArray;
    }
    SetVariableThroughRef(ref, *cell);
    return noErr;
}

// Permutes the gathered arrays together into the order of the keys; the sort's own memory
// errors are not reported.
void RunSort(const ArraySort& sort) {
    const auto bytes = static_cast<Size>(sort.arrays.size() * sizeof(ShortValueCell));
    Handle cells = NewHandle(bytes);
    if (!cells) return;
    std::memcpy(*cells, sort.arrays.data(), static_cast<size_t>(bytes));
    MultiSortRequest request;
    request.arrayCount = static_cast<int16_t>(sort.arrays.size());
    request.arrays = cells;
    request.keyCount = static_cast<int16_t>(sort.keys.size());
    request.keys = sort.keys.data();
    (void)SortArraysByIndex(request);
    DisposeHandle(cells);
}

// The lines that follow the block, one LineBlock each, read in order until an error.
void SortArrayLines(EngineBlock& block) {
    const int16_t lineCount = block.fNbSearchLines;
    if (lineCount <= 0) return;
    const auto* lines = reinterpret_cast<const uint8_t*>(&block) + sizeof(EngineBlock);
    ArraySort sort;
    sort.arrays.reserve(static_cast<size_t>(lineCount));
    for (int16_t k = 0; k < lineCount; ++k) {
        LineBlock line;
        std::memcpy(&line, lines + size_t(k) * sizeof(LineBlock), sizeof line);
        ValueCell cell{};
        const OSErr err = line.fField == kIndexLine ? TakeIndexLine(sort, line, &cell)
                                                    : TakeVariableLine(line, &cell);
        if (err != noErr) {
            block.fError = err;
            return;
        }
        AddSortArray(sort, cell, line.fComparison);
    }
    RunSort(sort);
}

// The request block of 504, when fHandle is a live fixed block that holds its header and pairs.
struct SelectionRequest {
    int32_t first = 0;
    int32_t count = 0;
    int16_t mainTable = 0;
    std::vector<int16_t> pairs; // table, field, table, field…
};

bool ReadSelectionRequest(PA_Handle address, SelectionRequest* out) {
    const auto* p = reinterpret_cast<const uint8_t*>(LiveBlockOf(address, kRequestHeaderSize));
    if (!p) return false;
    int16_t pairCount = 0;
    std::memcpy(&out->first, p, 4);
    std::memcpy(&out->count, p + 4, 4);
    std::memcpy(&out->mainTable, p + 8, 2);
    std::memcpy(&pairCount, p + 10, 2);
    if (pairCount < 0) pairCount = 0;
    const Size size = kRequestHeaderSize + kRequestPairSize * pairCount;
    if (!LiveBlockOf(address, size)) return false;
    out->pairs.resize(size_t(pairCount) * 2);
    std::memcpy(out->pairs.data(), p + kRequestHeaderSize, out->pairs.size() * sizeof(int16_t));
    return true;
}

// Adds the request's pairs as targets over empty cells; the first refusal is the answer.
OSErr AddSelectionTargets(DataFileContext& db, ACVCritArray& list, const SelectionRequest& r) {
    for (size_t i = 0; i + 1 < r.pairs.size(); i += 2) {
        const int16_t table = r.pairs[i], field = r.pairs[i + 1];
        Handle descriptor = table >= 1 ? TableDescriptorOf(db, table) : nullptr;
        if (!descriptor) return kErrBadTableNumber;
        if (field < 0 || field > DescriptorFieldCount(descriptor)) return kErrBadFieldNumber;
        ShortValueCell cell{};
        cell.fType = K::kUndefined;
        if (!AddFieldTarget(list, cell, table, field)) return memFullErr;
    }
    return noErr;
}

// The arrays the targets were given, released when no answer hands them over.
void ReleaseTargetArrays(ACVCritArray& list) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        TargetItem item = list.GetTarget(i);
        DisposeValue(item.fCell);
        item.fCell.fType = K::kUndefined;
        list.SetTarget(i, item);
    }
}

} // namespace

void CreateTableOp(EngineBlock& block) {
    const int16_t file = block.fTable;
    block.fTable = 0;
    int16_t number = 0;
    block.fError = CreateTable(file, block.fName, block.fManyToOne != 0, block.fOneToMany,
                               static_cast<int16_t>(block.fParam1),
                               static_cast<int16_t>(block.fParam2), &number);
    if (block.fError == noErr) block.fTable = number;
}

void CreateFieldOp(EngineBlock& block) {
    block.fError = CreateField();
}

void SetRelationOp(EngineBlock& block) {
    block.fError = SetRelation(block.fTable, Narrow(block.fParam1), Narrow(block.fParam2),
                               Narrow(block.fParam3), Narrow(block.fParam4));
}

void SelectionToArraysOp(EngineBlock& block) {
    const PA_Handle address = block.fHandle;
    block.fHandle = nullptr;
    SelectionRequest request;
    DataFileContext* db = GetOpenDataFile();
    if (!db || !ReadSelectionRequest(address, &request) || request.mainTable < 1 ||
        !TableDescriptorOf(*db, request.mainTable)) {
        block.fError = kErrBadTableNumber;
        return;
    }
    ACVCritArray list(*db, request.mainTable);
    OSErr err = AddSelectionTargets(*db, list, request);
    if (err == noErr) {
        const bool whole = request.first == 0;
        const int32_t first = whole ? 0 : request.first - 1;
        const int64_t last =
            whole ? kWholeSelectionLast : int64_t{request.first} + request.count - 2;
        err = SelectionRangeToArrays(
            list, first, static_cast<int32_t>(std::min<int64_t>(last, INT32_MAX)), true);
    }
    Handle answer = err == noErr ? ExportTargetArrays(list) : nullptr;
    if (err == noErr && !answer) err = memFullErr;
    if (err == memFullErr) err = eER_NotEnoughMemory;
    if (!answer) {
        ReleaseTargetArrays(list);
        block.fError = err;
        return;
    }
    HUnlock(answer);
    block.fHandle = reinterpret_cast<PA_Handle>(answer);
}

void SortArraysOp(EngineBlock& block) {
    SortArrayLines(block);
}

void SortDialogArraysOp(EngineBlock& block) {
    IPluginDialogServices& dialogs = PluginDialogServices();
    if (!dialogs.Available()) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    // A dialog that is not live gives no save record: nothing is sorted.
    const PluginDialogRef save = dialogs.SaveVariables(block.fParam1);
    if (!save) return;
    SortArrayLines(block);
    dialogs.RestoreVariables(block.fParam1, save);
}
