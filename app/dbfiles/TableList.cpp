/*
 * Holds the open structure's field lists in one file-wide vector; replacing or resetting it drops
 * the handles without disposing of them.
 */
#include "dbfiles/TableList.h"

#include <utility>

namespace {

std::vector<Handle> gFieldLists;

} // namespace

void SetTableFieldLists(std::vector<Handle> lists) {
    gFieldLists = std::move(lists);
}

int16_t CountTableFieldLists() {
    return static_cast<int16_t>(gFieldLists.size());
}

Handle GetTableFieldList(int16_t table) {
    if (table < 1 || static_cast<size_t>(table) > gFieldLists.size()) return nullptr;
    return gFieldLists[static_cast<size_t>(table) - 1];
}

void ResetTableList() {
    gFieldLists.clear();
}
