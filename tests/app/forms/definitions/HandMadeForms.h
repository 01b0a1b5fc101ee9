// The forms of a structure made by hand for the tests: a table's forms list as its bytes, and
// the tables of a database whose descriptors name their forms lists.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"

struct DataFileContext;

namespace kztest {

// The access group's place in a form entry.
constexpr int32_t kFormEntryAccessGroupAt = 46;

struct FormListEntry {
    std::string name;
    int16_t id = 0;
    int16_t group = 0;
};

// A forms list: the count (the entries' unless one is given), 4 bytes, then per entry 270 bytes
// holding its name, its form id and its access group.
Bytes FormsList(const std::vector<FormListEntry>& forms, int32_t count = -1);

// The database's table list of `count` tables, table t's descriptor naming forms list t (the
// forms list resource of that id); Dispose frees the descriptors and the list.
struct HandMadeTables {
    void Make(DataFileContext& db, int16_t count);
    void Dispose(DataFileContext& db);
    std::vector<Handle> descriptors;
};

} // namespace kztest
