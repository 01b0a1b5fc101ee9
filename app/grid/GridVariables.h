// The variables the grid's data sources and headers are bound to, by their 32-byte reference
// (a length-byte name) and scope, read and written through the language's variable tables.
#pragma once

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// The size of a variable reference: a length byte and at most 31 characters.
constexpr int32_t kGridVariableReferenceSize = 32;

// What a read found: the variable's cell (undefined when there is none) and its stamp.
struct GridVariableRead {
    ValueCell cell{};
    bool found = false;
    int32_t stamp = 0;
};

// A reference whose length byte passes 31 would be read past its 32 bytes: it is none.
bool HasGridVariableReference(const uint8_t* reference);
// Nothing is read for no reference or a scope other than local, process or interprocess.
GridVariableRead ReadGridVariable(const uint8_t* reference, int32_t scope);
// False, writing nothing, for no reference or such a scope.
bool WriteGridVariable(const uint8_t* reference, int32_t scope, const ValueCell& cell);
