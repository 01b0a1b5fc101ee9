// The owners of subtables: the field list whose subtable field links to a given one, and the
// table that owns a field list directly or through subtables. Field lists come from the table
// list (dbfiles/TableList.h) and are not trusted: a count that passes its handle or a link back
// to an ancestor ends the search with none.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The list whose subtable field links to `subtable`, searched depth first below `fieldList`;
// null when absent.
Handle FindSubtableParent(Handle fieldList, Handle subtable);
// The same search over the field lists of all tables in order.
Handle FindSubtableParentInTables(Handle subtable);
// The number (1-based) of the table that owns the field list; 0 when none.
int16_t GetTableOfSubtable(Handle fieldList);
