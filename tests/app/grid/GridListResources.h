// 'List' resources written by hand for the grid's tests: first-level items only, each with its
// text inline and a reference counted from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"
#include "dialogs/HierLists.h"

namespace kzgridtest {

// An item of a 'List' resource: its text and reference.
inline void PutListItem(kztest::Bytes& b, const std::string& text, int32_t reference) {
    b.push_back(0);
    b.push_back(1);
    const size_t at = b.size();
    b.resize(at + kListResourceItemSize, 0);
    uint8_t* r = b.data() + at;
    for (int i = 0; i < 4; ++i)
        r[4 + i] = uint8_t(uint32_t(reference) >> (24 - 8 * i));
    r[10] = uint8_t(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        r[11 + i] = uint8_t(text[i]);
}

inline kztest::Bytes ListOf(const std::vector<std::string>& texts) {
    kztest::Bytes b(kListResourceHeaderSize, 0);
    b[36] = 255;
    int32_t reference = 1;
    for (const std::string& t : texts)
        PutListItem(b, t, reference++);
    b.push_back(0);
    b.push_back(0);
    return b;
}

} // namespace kzgridtest
