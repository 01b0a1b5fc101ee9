// The low arena: one address range below 4 GiB (below 2 GiB under the sanitizers) from which
// handles, master pointers and fixed blocks are served. Internal to the stand-in layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzplat::arena {

// Reserves the range on first use; false when no low range could be mapped.
bool Ready();

// Blocks of payload bytes. Allocate answers null when the arena or the budget is exhausted.
void* Allocate(size_t bytes);
void Free(void* payload);
// Grows or shrinks a block where it lies; false (block unchanged) when it cannot.
bool ResizeInPlace(void* payload, size_t bytes);
// The size last asked for the block.
size_t RequestedSize(const void* payload);
// True when payload is the start of a live block of this arena.
bool IsLiveBlock(const void* payload);
// The live block whose payload holds p (its start and the bytes from p to its end); false when
// p lies in no live block. It walks the blocks up to p.
bool FindBlockHolding(const void* p, const void** start, size_t* bytesFromP);
bool Contains(const void* p);
// Ready() && Contains(p) in one call, false for null: the test of every 32-bit reference made.
bool IsLowAddress(const void* p);

// Master-pointer cells live in their own sub-range so that a handle is checked in O(1).
struct MasterCell {
    char* ptr;     // the master pointer: *h
    uint32_t size; // logical size of the block
    uint8_t state; // the handle state bits of MacMemory.h (locked, purgeable, resource)
    uint8_t live;  // kLiveMark while in use
    uint16_t reserved;
};
static_assert(sizeof(MasterCell) == 16, "a master cell is 16 bytes");
constexpr uint8_t kLiveMark = 0xC5;

MasterCell* NewMasterCell();
void FreeMasterCell(MasterCell* cell);
// The live cell whose master pointer is at address h, or null.
MasterCell* FindMasterCell(const void* h);
// Calls fn on every live cell (used by the purge-all test mode).
void ForEachMasterCell(void (*fn)(MasterCell*));

size_t BytesInUse();

// Pages inside blocks (virtual-memory regions). PageSize is the host's page size; the others
// take page-aligned ranges inside the arena. Protect answers false when the host refuses.
size_t PageSize();
bool ProtectPages(void* start, size_t bytes, bool read, bool write, bool execute);
// Gives the pages' memory back to the host; they read as zero afterwards.
void DiscardPages(void* start, size_t bytes);

// Live blocks and master cells.
size_t BlocksInUse();
void SetBudget(size_t bytes);
size_t Budget();

} // namespace kzplat::arena
