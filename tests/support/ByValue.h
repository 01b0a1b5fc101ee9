// Reads a field by value. The stored-layout records are packed, so a multi-byte field may lie
// at an odd address; the test macros take their arguments by reference, which must not bind
// to such a field.
#pragma once

namespace kztest {

template <class T> constexpr T ByValue(T value) {
    return value;
}

} // namespace kztest
