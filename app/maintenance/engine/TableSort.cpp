/*
 * Sorts a table's records by one field on behalf of index building, which reaches it through the
 * installed sort services. One pass over the record slots loads each record and takes its key; the
 * keys are sorted in memory and the order is then handed out twice, as the table's selection and
 * as a block of key records. The selection is touched only after the sort, so a stop or a missing
 * key leaves it as it was.
 */
#include "maintenance/engine/TableSort.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/AddressTables.h"
#include "storage/DataFile.h"
#include "storage/DataFileContext.h"
#include "storage/IndexBuilder.h"
#include "storage/IndexEntries.h"
#include "storage/RecordLoading.h"
#include "storage/RecordServices.h"
#include "storage/SelectionServices.h"
#include "storage/StorageServices.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

namespace {

class TableSort final : public IIndexSortServices {
public:
    bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys,
                          bool* heapBlock, int32_t* elementSize) override {
        // The leading :: picks the free function; without it the method would call itself.
        return ::SortTableByField(db, t, field, keys, heapBlock, elementSize);
    }
};

TableSort gTableSort;

} // namespace

// On success the caller receives the block in keys; on failure keys stays null.
bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys, bool* heapBlock,
                      int32_t* elementSize) {
    *keys = nullptr;
    *heapBlock = true;
    *elementSize = int32_t(sizeof(IndexKeyRecord));
    const TableEntry* entry = GetTableEntry(db.fTableList, t);
    Handle descriptor = entry ? FromRef32As<char*>(entry->fDescriptor) : nullptr;
    TableDirectoryEntry directory;
    if (!descriptor || !GetTableDirectoryEntry(db, t, &directory)) return false;
    IStorageProgressServices& progress = StorageProgressServices();
    IStorageProcessServices& process = StorageProcessServices();
    std::vector<IndexKeyRecord> records;
    uint8_t keyType = 0;
    for (int32_t n = 0; n < directory.fRecordSlots; ++n) {
        process.YieldIfSliceUsed();
        // The stop request is looked at for slots 0, 1024, 2048 and so on, to keep its cost low.
        if ((n & 1023) == 0 && progress.ProgressIsStopped()) return false;
        int32_t size = 0;
        // Slots without a record address are skipped, so the result can hold fewer entries than
        // the table has slots.
        if (GetRecordAddress(db, n, t, &size) <= 0) continue;
        Handle buffer = nullptr;
        LoadRecord(db, descriptor, &buffer, n, t, false);
        if (!buffer) continue;
        IndexKeyValue key;
        const bool hasKey = RecordFieldKey(descriptor, buffer, field, &key);
        StorageAccessServices().DisposeRecordBuffer(descriptor, buffer);
        // A single record without a key ends the whole sort, after its buffer has been given back.
        if (!hasKey) return false;
        keyType = key.fType;
        IndexKeyRecord r;
        MakeIndexKeyRecord(key, n, -1, &r);
        records.push_back(r);
    }
    if (records.empty()) return false;
    // The index's order: the key by the exact comparison, then the record number.
    std::stable_sort(records.begin(), records.end(),
                     [keyType](const IndexKeyRecord& a, const IndexKeyRecord& b) {
                         // The key of a is unpacked and compared with entry b; a goes first only
                         // when it is strictly smaller, as a sort comparison requires.
                         IndexKeyValue value;
                         IndexKeyValueOfRecord(a, keyType, &value);
                         return CompareKeyWithEntry(value, b, a.fRecord, true) == kKeySmaller;
                     });
    IStorageSelectionServices& selections = StorageSelectionServices();
    const int32_t count = int32_t(records.size());
    selections.ResizeTableSelection(t, 0);
    if (!selections.ResizeTableSelection(t, count)) return false;
    for (int32_t p = 0; p < count; ++p)
        selections.SetSelectedRecordNumber(p, t, records[size_t(p)].fRecord);
    Handle block = NewHandle(Size(count) * Size(sizeof(IndexKeyRecord)));
    if (!block) {
        // Without the key block the order is of no use to the caller, so the selection just filled
        // is emptied again.
        selections.ResizeTableSelection(t, 0);
        return false;
    }
    std::memcpy(*block, records.data(), size_t(count) * sizeof(IndexKeyRecord));
    *keys = block;
    return true;
}

void InstallTableSortServices() {
    SetIndexSortServices(&gTableSort);
}

void RemoveTableSortServices() {
    // Clears the services only while this sorter is the installed one, so another one installed
    // since then stays.
    if (&IndexSortServices() == &gTableSort) SetIndexSortServices(nullptr);
}
