/*
 * Finds who owns a subtable by following the links in field lists downwards, since a list holds no
 * link to its parent that this code could use. Below searches one tree depth first, ParentInTables
 * runs it over every table, and GetTableOfSubtable repeats that upwards until it reaches a table's
 * own list. Damaged data ends a search instead of being skipped.
 */
#include "shell/SubtableOwners.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <vector>

#include "dbfiles/TableList.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// kNotFound lets the search go on with the next field or table; kBroken stops it altogether, and
// the public calls then answer as if nothing was found.
enum class Search { kNotFound, kFound, kBroken };

// The fields of a list, or false when its count does not fit its handle.
bool FieldCount(Handle list, int32_t* count) {
    if (!list || !*list) return false;
    const int32_t size = GetHandleSize(list);
    if (size < 2) return false;
    const int32_t n = LoadS16Native(reinterpret_cast<const uint8_t*>(*list));
    // The sum is taken in 64 bits so that it cannot overflow; a list that fills its handle exactly
    // is accepted.
    if (n < 0 || int64_t{kFieldListHeaderSize} + int64_t{n} * kFieldDescriptorSize > size)
        return false;
    *count = n;
    return true;
}

Search Below(Handle list, Handle wanted, std::vector<Handle>& ancestors, Handle* parent) {
    // Only the path from the root is checked, so a list linked from two separate branches is
    // searched twice and is not taken for a loop.
    if (std::find(ancestors.begin(), ancestors.end(), list) != ancestors.end())
        return Search::kBroken; // a link back to an ancestor
    int32_t count = 0;
    if (!FieldCount(list, &count)) return Search::kBroken;
    ancestors.push_back(list);
    for (int32_t i = 0; i < count; ++i) {
        // The handle is dereferenced afresh for each field, so no pointer into the block is kept
        // across the recursion.
        const auto* field = reinterpret_cast<const uint8_t*>(*list) + kFieldListHeaderSize +
                            static_cast<size_t>(i) * kFieldDescriptorSize;
        if (field[kFieldTypeOffset] != kFieldTypeSubtable) continue;
        Handle link = static_cast<Handle>(FromRef32(LoadU32Native(field + kFieldSubtableOffset)));
        if (!link) continue;
        // The match is made on the link before descending, so the wanted list's own contents are
        // not read. The starting list itself is never compared.
        if (link == wanted) {
            *parent = list;
            return Search::kFound;
        }
        const Search deeper = Below(link, wanted, ancestors, parent);
        if (deeper != Search::kNotFound) return deeper;
    }
    // Leaving the list takes it off the path again; the early returns skip this because they end
    // the whole search.
    ancestors.pop_back();
    return Search::kNotFound;
}

Search ParentInTables(Handle subtable, Handle* parent) {
    const int16_t tables = CountTableFieldLists();
    for (int16_t t = 1; t <= tables; ++t) {
        Handle list = GetTableFieldList(t);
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

Handle FindSubtableParentInTables(Handle subtable) {
    if (!subtable) return nullptr;
    Handle parent = nullptr;
    return ParentInTables(subtable, &parent) == Search::kFound ? parent : nullptr;
}

int16_t GetTableOfSubtable(Handle fieldList) {
    std::vector<Handle> seen;
    // If table 3 links to A and A links to B, then starting from B the first round finds parent A,
    // the second finds table 3's list, and the third answers 3.
    for (Handle list = fieldList; list;) {
        const int16_t tables = CountTableFieldLists();
        for (int16_t t = 1; t <= tables; ++t)
            if (GetTableFieldList(t) == list) return t;
        // Parents that lead round in a circle would otherwise keep the climb going forever.
        if (std::find(seen.begin(), seen.end(), list) != seen.end()) return 0;
        seen.push_back(list);
        Handle parent = nullptr;
        if (ParentInTables(list, &parent) != Search::kFound) return 0;
        list = parent;
    }
    return 0;
}
