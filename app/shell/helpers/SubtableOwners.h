// The owners of subtables: the field list whose subtable field links to a given one, and the
// table that owns a field list directly or through subtables. A field list is a table descriptor
// (storage/Tables.h); the tables' lists are the descriptors of the open database's
// table list (storage/Tables.h), passed explicitly. Field lists are not trusted: a count that
// passes its handle or a link back to an ancestor ends the search with none.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The list whose subtable field links to `subtable`, searched depth first below `fieldList`;
// null when absent.
Handle FindSubtableParent(Handle fieldList, Handle subtable);
// The same search over the field lists of all tables of the table list, in order.
Handle FindSubtableParentInTables(Handle tableList, Handle subtable);
// The number (1-based) of the table that owns the field list; 0 when none.
int16_t GetTableOfSubtable(Handle tableList, Handle fieldList);
