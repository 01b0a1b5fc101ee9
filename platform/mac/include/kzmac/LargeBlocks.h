// Large blocks of plain memory for passing work that fills tens of megabytes at once (the
// images and tables a maintenance scan keeps of a data file): taken from the system apart from
// the memory manager and the arena, in whole large pages where the system has them, so that
// filling a block costs a page fault per large page rather than one per 4 KB page. Addresses
// need not fit 32 bits. Blocks given back are kept, within a bound, for the next ones asked for,
// so that a pass that drops one table and makes the next fills pages it already has: what a
// block holds when handed out is unspecified (the caller writes before it reads). Pages never
// touched cost no memory.
#pragma once

#include <cstddef>

extern "C" {

// A block of at least `bytes` bytes, aligned to at least 64 bytes; null when bytes is 0 or the
// system has no room.
void* KzLargeBlockNew(size_t bytes);
// Gives back a block of KzLargeBlockNew with the size it was asked for; null does nothing.
void KzLargeBlockDispose(void* block, size_t bytes);

} // extern "C"
