// The maintenance sort of a table by one field for the sorted index build: every live record of
// the table selected (SelectAllRecords), the selection sorted by the field with its keys handed
// back (IndexSortKeys), in the order of the field's index: the index's exact key comparison,
// then the record number. The running process's selection of the table then holds the record
// numbers in that order, and the keys come back in the same order as index key records.
//
// The sorted index build reaches it through the engine's sort services (IIndexSortServices,
// storage/internal/btree/IndexBuilder.h), which InstallTableSortServices installs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

// Selects every record of table t and sorts the selection by field. On success *keys is a new
// block of IndexKeyRecord elements (record, child -1, key): a Memory Manager handle when
// *heapBlock, else a cache block; *elementSize the element's size. False, with nothing to
// free, for an empty table, a field of no key type, keys no typed sort takes (64-bit integers:
// the builder then builds record by record), a selection that cannot be sized, no memory, or a
// stop in the progress window.
[[nodiscard]] bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys,
                                    bool* heapBlock, int32_t* elementSize);

void InstallTableSortServices();
void RemoveTableSortServices();
