/*
 * Finds which field list links to a subtable and which table a list belongs to, although the links
 * lead only from owner to subtable. Below walks one list and what lies beneath it, ParentInTables
 * runs it over the tables in number order, and GetTableOfSubtable repeats that upwards until it
 * meets a table's own list. The lists are only read, and the public functions answer null or 0
 * when a search meets a broken one.
 */
#include "shell/helpers/SubtableOwners.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <vector>

#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// kBroken is kept apart from kNotFound because it stops the whole search, while kNotFound lets it
// go on with the next field or table.
enum class Search { kNotFound, kFound, kBroken };

// The fields of a list, or false when its count does not fit its handle.
bool FieldCount(Handle list, int32_t* count) {
    if (!list || !*list) return false;
    const int32_t size = GetHandleSize(list);
    if (size < 2) return false;
    const int32_t n = LoadS16Native(reinterpret_cast<const uint8_t*>(*list));
    if (n < 0 || int64_t{kTableDescriptorHeaderSize} + int64_t{n} * kFieldDescriptorSize > size)
        return false;
    *count = n;
    return true;
}

// ancestors holds only the path from the top list down to the current one, so two fields may link
// to one subtable without being taken for a cycle. It is popped only on kNotFound, since the other
// results end the search.
Search Below(Handle list, Handle wanted, std::vector<Handle>& ancestors, Handle* parent) {
    if (std::find(ancestors.begin(), ancestors.end(), list) != ancestors.end())
        return Search::kBroken; // a link back to an ancestor
    int32_t count = 0;
    if (!FieldCount(list, &count)) return Search::kBroken;
    ancestors.push_back(list);
    for (int32_t i = 0; i < count; ++i) {
        const auto* field = reinterpret_cast<const uint8_t*>(*list) + kTableDescriptorHeaderSize +
                            static_cast<size_t>(i) * kFieldDescriptorSize;
        if (field[kFieldTypeOffset] != kFieldTypeSubtable) continue;
        Handle link = static_cast<Handle>(FromRef32(LoadU32Native(field + kFieldSubtableOffset)));
        if (!link) continue;
        if (link == wanted) {
            *parent = list;
            return Search::kFound;
        }
        const Search deeper = Below(link, wanted, ancestors, parent);
        if (deeper != Search::kNotFound) return deeper;
    }
    ancestors.pop_back();
    return Search::kNotFound;
}

// Table t's descriptor, null when the table list has none.
Handle TableDescriptor(Handle tableList, int32_t t) {
    const TableEntry* entry = GetTableEntry(tableList, t);
    return entry ? static_cast<Handle>(FromRef32(entry->fDescriptor)) : nullptr;
}

Search ParentInTables(Handle tableList, Handle subtable, Handle* parent) {
    const int32_t tables = tableList ? TableListCount(tableList) : 0;
    for (int32_t t = 1; t <= tables; ++t) {
        Handle list = TableDescriptor(tableList, t);
        if (!list) continue;
        std::vector<Handle> ancestors;
        const Search found = Below(list, subtable, ancestors, parent);
        if (found != Search::kNotFound) return found;
    }
    return Search::kNotFound;
}

} // namespace

Handle FindSubtableParent(Handle fieldList, Handle subtable) {
    if (!fieldList || !subtable) return nullptr;
    std::vector<Handle> ancestors;
    Handle parent = nullptr;
    return Below(fieldList, subtable, ancestors, &parent) == Search::kFound ? parent : nullptr;
}

Handle FindSubtableParentInTables(Handle tableList, Handle subtable) {
    if (!subtable) return nullptr;
    Handle parent = nullptr;
    return ParentInTables(tableList, subtable, &parent) == Search::kFound ? parent : nullptr;
}

// Climbs from parent to parent: if table 2's list links to B and B links to C, then C leads to B,
// B to the table's list, and the answer is 2.
int16_t GetTableOfSubtable(Handle tableList, Handle fieldList) {
    std::vector<Handle> seen;
    const int32_t tables = tableList ? TableListCount(tableList) : 0;
    for (Handle list = fieldList; list;) {
        for (int32_t t = 1; t <= tables; ++t)
            if (TableDescriptor(tableList, t) == list) return static_cast<int16_t>(t);
        // Ends a climb that comes back to a list it has already passed, which would otherwise go
        // round forever.
        if (std::find(seen.begin(), seen.end(), list) != seen.end()) return 0;
        seen.push_back(list);
        Handle parent = nullptr;
        if (ParentInTables(tableList, list, &parent) != Search::kFound) return 0;
        list = parent;
    }
    return 0;
}
