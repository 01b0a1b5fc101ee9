// The run-time allocator of the low arena: plain blocks below 4 GiB for objects whose address
// must fit a 32-bit field. Unlike NewPtr it leaves MemError alone.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// A block of at least `bytes` bytes, or null when the arena is exhausted.
void* KzLowAlloc(size_t bytes);
// Gives a block of KzLowAlloc back; null and foreign addresses are ignored.
void KzLowFree(void* block);
// True when the address lies in the low arena.
bool KzIsLowAddress(const void* p);

// The one conversion between an arena address and its 32-bit form: 0 for null and for any
// address outside the arena (never a truncated pointer).
uint32_t KzToRef32(const void* address);
void* KzFromRef32(uint32_t ref);

} // extern "C"
