// A table descriptor for tests, written from its stored layout (big-endian): the field count at
// 0, the variable-data flag at 8, the fixed data size at 22, then 66 bytes per field from 30
// (the name "F" + its number, the type at 32, the alpha length at 34, the data offset at 36).
#pragma once

#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/Tables.h"

namespace kztest {

struct DescriptorField {
    FieldType type;
    int16_t alphaLength;
    int16_t offset;
};

inline Handle MakeTableDescriptor(const std::vector<DescriptorField>& fields, int16_t fixed) {
    std::vector<uint8_t> b(30 + 66 * fields.size(), 0);
    auto put16 = [&](size_t at, int32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    put16(0, int32_t(fields.size()));
    b[8] = 1;
    put16(22, fixed);
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t f = 30 + 66 * i;
        const std::string name = "F" + std::to_string(i + 1);
        b[f] = uint8_t(name.size());
        std::memcpy(&b[f + 1], name.data(), name.size());
        b[f + 32] = uint8_t(fields[i].type);
        put16(f + 34, fields[i].alphaLength);
        put16(f + 36, fields[i].offset);
    }
    Handle h = NewHandle(Size(b.size()));
    if (h) std::memcpy(*h, b.data(), b.size());
    return h;
}

} // namespace kztest
