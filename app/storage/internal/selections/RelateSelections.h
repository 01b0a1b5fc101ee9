// Relating selections: the current selection of one table turned into a selection of a related
// table. A relation field names a target table and target field
// (storage/Tables.h). RelateManySelection selects the records of a table
// whose relation field matches the keys of the selection of the table it points to;
// RelateOneSelection selects the records of a target table reached from a table's selection along a
// chain of relation fields. Both work through the fields' indexes where they can and otherwise load
// the records one by one.
//
// Through the indexes (RelateThroughIndex, a step from table a's field i to table b's field j):
// the keys that the records of a's selection hold in field i's index are collected in the
// index's order (inside a transaction through the process's private trees as searches see
// them), and b's index of field j is walked for them as an array
// (storage/internal/btree/IndexSearches.h); the records found become b's selection. An empty
// selection of a gives an empty one of b. The result is the one a record-by-record relate gives:
// each selected record of a loaded, its field value searched for in b's index.
//
// The selections and the busy count belong to the database access layer, which installs its
// services (storage/Selections.h); the progress window is the dialogs'
// (storage/StorageServices.h), whose stop button ends the loops: a relate the user stopped
// leaves the selections as they were.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Selections.h"

// A relation field names no target table or target field.
constexpr OSErr kErrNoRelationTarget = -9951;

// The path of relations FindRelationPath finds: the tables off it (all set at the start; the
// path's tables are cleared), the tables met on the search, and for each step two (table,
// field) pairs, deepest step first: the reached table with its target field, then the table and
// the relation field that lead to it.
struct RelationPath {
    uint8_t fOffPath[32];
    uint8_t fOnPath[32];
    int16_t fTarget = 0;
    std::vector<std::pair<int16_t, int16_t>> fSteps;
};

// One step through the indexes (see the header's note); false, with nothing changed, unless
// field i of table a and field j of table b are indexed, the user has not asked to stop and the
// indexes can be taken.
[[nodiscard]] bool RelateThroughIndex(DataFileContext& db, int16_t a, int16_t i, int16_t b,
                                      int16_t j);
// Record by record: each record of table s's selection is loaded and its field k searched for
// in the index of table t's field f; the records found become t's selection unless the user
// stopped. Records that cannot be loaded, and those whose index cannot be taken, are left out.
[[nodiscard]] OSErr RelateByScanning(DataFileContext& db, int16_t t, int16_t f, int16_t s,
                                     int16_t k);
// Searches a path of relation fields from table a to path->fTarget (fields of key types whose
// target is a table not met before); true when found, with the steps appended.
bool FindRelationPath(DataFileContext& db, int16_t a, RelationPath* path);
// Loads each record of t's selection with the tables off the path as the tables record loads
// reach, and selects the target table's current records; false when the user stopped.
[[nodiscard]] bool RelateByRecordScan(DataFileContext& db, int16_t t, RelationPath* path);
