#include "maintenance/TableSort.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/AccessProcessState.h"
#include "access/Selections.h"
#include "maintenance/SelectionSort.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Tables.h"

namespace {

class TableSort final : public IIndexSortServices {
public:
    bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys,
                          bool* heapBlock, int32_t* elementSize) override {
        return ::SortTableByField(db, t, field, keys, heapBlock, elementSize);
    }
};

TableSort gTableSort;

void FreeBlock(Handle h, bool inMemory) {
    if (!h) return;
    if (inMemory)
        DisposeHandle(h);
    else
        CacheDisposeHandle(h);
}

} // namespace

bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys, bool* heapBlock,
                      int32_t* elementSize) {
    *keys = nullptr;
    *heapBlock = true;
    *elementSize = int32_t(sizeof(IndexKeyRecord));
    Handle d = TableDescriptorOf(db, t);
    if (!d || field < 1 || field > DescriptorFieldCount(d) ||
        !IsKeyedFieldType(GetFieldType(d, field)))
        return false;
    const uint8_t keyType = uint8_t(GetFieldType(d, field));
    SortContext c;
    c.fDb = &db;
    c.fTable = t;
    c.fDescriptor = d;
    if (!SelectAllRecords(c)) return false;
    const ProcessTableState* state = GetCurrentTableState(t);
    if (!state || state->fRecord.fSelectionSize <= 0) {
        ResizeTableSelection(db, t, 0);
        return false;
    }
    Handle sorted = nullptr;
    bool inMemory = true;
    int32_t keySize = 0;
    if (!IndexSortKeys(db, t, field, &sorted, &inMemory, &keySize)) return false;
    state = GetCurrentTableState(t);
    const int32_t n = state ? state->fRecord.fSelectionSize : 0;
    const int64_t bytes = int64_t(n) * int64_t(sizeof(IndexKeyRecord));
    const int64_t held = inMemory ? GetHandleSize(sorted) : CacheGetHandleSize(sorted);
    if (n <= 0 || keySize < 1 || keySize > int32_t(sizeof(IndexKey)) ||
        held < int64_t(n) * keySize || bytes > INT32_MAX) {
        FreeBlock(sorted, inMemory);
        ResizeTableSelection(db, t, 0);
        return false;
    }
    // The index key records: application memory, else a cache block.
    bool heap = true;
    Handle block = NewHandle(Size(bytes));
    if (!block) {
        heap = false;
        block = CacheNewHandle(int32_t(bytes), kCacheKindWork);
    }
    if (!block) {
        FreeBlock(sorted, inMemory);
        ResizeTableSelection(db, t, 0);
        return false;
    }
    const uint8_t* from = reinterpret_cast<const uint8_t*>(*sorted);
    auto* to = reinterpret_cast<IndexKeyRecord*>(*block);
    for (int32_t p = 0; p < n; ++p) {
        IndexKeyValue value;
        std::memset(&value, 0, sizeof value);
        value.fType = keyType;
        std::memcpy(&value.fKey, from + int64_t(p) * keySize, size_t(keySize));
        IndexKeyRecord r;
        MakeIndexKeyRecord(value, GetSelectedRecordNumber(p, t), -1, &r);
        std::memcpy(to + p, &r, sizeof r);
    }
    FreeBlock(sorted, inMemory);
    *keys = block;
    *heapBlock = heap;
    return true;
}

void InstallTableSortServices() {
    SetIndexSortServices(&gTableSort);
}

void RemoveTableSortServices() {
    if (&IndexSortServices() == &gTableSort) SetIndexSortServices(nullptr);
}
