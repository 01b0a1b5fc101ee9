// What the hierarchical list tests share: an item's text, the rows a list shows (each indented
// by its level), and appending an item with its reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "dialogs/HierLists.h"

namespace kztest {

inline std::string TextOf(HListItemHandle item) {
    return item ? std::string(reinterpret_cast<const char*>((*item)->text + 1), (*item)->text[0])
                : std::string("-");
}

inline std::vector<std::string> Rows(HListRef list) {
    HListUpdateRows(list);
    std::vector<std::string> out;
    for (int32_t row = 1; row <= list->rowCount; ++row) {
        HListItemHandle item = HListGetItem(list, row);
        out.push_back(std::string(size_t(HListGetLevel(item, list)), ' ') + TextOf(item));
    }
    return out;
}

inline HListItemHandle Append(HListRef list, const char* text, int32_t reference,
                              HListItemHandle* first, HListItemHandle* last, int32_t table = 0) {
    HListItemHandle item =
        HListAppendItem(list, PStr(text), reference, 0, table, nullptr, 1, 0, 0, first, last);
    if (item) (*item)->reference = reference;
    return item;
}

} // namespace kztest
