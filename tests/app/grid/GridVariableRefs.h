// A variable reference as the grid keeps it: a length byte and the name, 32 bytes in all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "grid/GridVariables.h"

namespace gridtest {

struct Ref {
    uint8_t bytes[kGridVariableReferenceSize] = {};
    explicit Ref(const char* name) {
        bytes[0] = uint8_t(std::min<size_t>(std::strlen(name), kGridVariableReferenceSize - 1));
        std::memcpy(bytes + 1, name, bytes[0]);
    }
};

} // namespace gridtest
