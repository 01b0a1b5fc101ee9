// The maintenance sort of a table by one field, least form: every record of the table read in
// record-number order, its key taken from the field, and the records sorted by that key in the
// order of the field's index (the exact key comparison of storage/IndexEntries.h, then the
// record number). The running process's selection of the table then holds the record numbers
// in that order, and the keys come back in the same order as index key records.
//
// The sorted index build reaches it through the engine's sort services (IIndexSortServices,
// storage/IndexBuilder.h), which InstallTableSortServices installs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

// Selects every record of table t and sorts the selection by field. On success *keys is a new
// Memory Manager handle of IndexKeyRecord elements (record, child -1, key), *heapBlock true and
// *elementSize the element's size. False, with nothing to free, for an empty table, a field of
// no key type, a selection that cannot be sized, no memory, or a stop in the progress window.
bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys, bool* heapBlock,
                      int32_t* elementSize);

void InstallTableSortServices();
void RemoveTableSortServices();
