// The toolbox's names for the one conversion between an arena address and its 32-bit form
// (kept in the platform layer, which lays out records of its own with such fields). Handles, fixed
// blocks and objects of the root class all live below 4 GiB, so their addresses fit the
// 4-byte fields of the in-memory records.
#pragma once

#include <cstdint>

// The 32-bit form of an arena address; 0 for null and for any address outside the arena.
uint32_t ToRef32(const void* address);
// The address of a 32-bit reference (null for 0).
void* FromRef32(uint32_t ref);

template <typename T> T* FromRef32As(uint32_t ref) {
    return static_cast<T*>(FromRef32(ref));
}
