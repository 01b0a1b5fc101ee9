// The database cache: one region of memory, reserved once, inside which a relocatable-block
// allocator serves handles of the same operations as the Memory Manager's. Every Cache…
// operation also accepts an ordinary heap handle and hands it to the Memory Manager: a handle
// belongs to the cache when its master pointer lies inside the region.
//
// Region layout (an in-memory format; host order; every address word is a 32-bit reference,
// since the region lies in the low arena):
//
//   CacheZone, 104 bytes at the region's start:
//     0    8 master-pointer slots, pointer-sized (a handle is the address of a pointer, so
//          every master pointer of this build holds a full pointer), chained at
//          initialisation into the free master-pointer list
//     64   free master-pointer list head (each free slot holds the address of the next one,
//          the last 0)
//     68   rover: the block header where the next free-block search starts (0 = none)
//     72   two reserved words, 0
//     80   master pointers per master-pointer block (1024; a master-pointer block holds them
//          from its first pointer-aligned byte on)
//     84   largest possible block: region size - 140
//     88   free bytes: the sum of the footprints of all free blocks
//     92   first block (right after the zone header)
//     96   0
//     100  end sentinel: the block header 20 bytes before the region's end
//   then the blocks, tiling the region without gaps, and the end sentinel.
//
//   CacheBlock header, 16 bytes, directly in front of the block's data (a handle's master
//   pointer points at the data):
//     0    address of the handle's master pointer (0: free, or a non-relocatable block)
//     4    previous block header (0 for the first block)
//     8    logical size (int32, the bytes the owner asked for; -1 in the end sentinel)
//     12   slop (uint8): bytes between the end of the data and the next header: the rounding
//          of the size to a multiple of 4 and any remainder too small to split off
//     13   flags: 0 free; 0x20 in use, with bit 0 locked, bit 1 resource, bit 2 purgeable
//     14   kind (uint16): what the block holds; kept when the block moves
//   The footprint of a block is size + slop + 16; the next header lies at header + footprint.
//   The end sentinel has size -1, flags 0, and a 4-byte 0 after its header.
//
// Rules (checked by CheckCacheZone):
//   Z1 the zone header: first block right after it, end sentinel 20 bytes before the region's
//      end with size -1 and flags 0, largest block = region size - 140, 1024 master pointers
//      per master-pointer block.
//   Z2 the blocks tile the region: walking footprints from the first block lands exactly on
//      the end sentinel, and each header's previous link names the header before it (the
//      first block's is 0).
//   Z3 free bytes = the sum of the footprints of the free blocks.
//   Z4 a free block has master pointer 0, slop 0, flags 0, kind 0 and a size that is a
//      multiple of 4; two free blocks are never neighbours.
//   Z5 a block in use has flag 0x20, size >= 0, slop < 20 and size + slop a multiple of 4; a
//      block with a master pointer has its master pointer inside a master-pointer area (the
//      zone header's slots or a master-pointer block) and that pointer holds its data address.
//   Z6 the free master-pointer list runs through master-pointer slots only, without a cycle,
//      and every slot is either on it or the master pointer of exactly one block.
//   Z7 the rover is 0 or the header of a block (the end sentinel included).
// Locked blocks and non-relocatable blocks never move; any other allocation may move every
// unlocked block.
//
// Errors go to the engine error (storage/StorageErrors.h): 0, -108 (no room), -117 (the
// block is locked).
//
// In the sanitizer tree the region is poisoned except the data of blocks in use and the
// master-pointer slots, so that a read or write past a block's data is caught.
#pragma once

#include <kzmac/MacTypes.h>

#include "storage/DataFile.h"
#include <cstdint>
#include <string>

// --- layout ---

constexpr int32_t kCacheMasterSlotsInZone = 8;
constexpr int32_t kCacheZoneHeaderSize = 104;
constexpr int32_t kCacheBlockHeaderSize = 16;
// The end sentinel's header and the 0 word after it.
constexpr int32_t kCacheEndSentinelSize = 20;
// Region size minus this is the first free block's size (and the largest possible block).
constexpr int32_t kCacheZoneOverhead =
    kCacheZoneHeaderSize + kCacheBlockHeaderSize + kCacheEndSentinelSize;
constexpr int32_t kCacheMasterPointersPerBlock = 1024;
// A master-pointer block: its slots start at the block's first pointer-aligned byte (block data
// is 4-aligned), so it holds 4 bytes beyond the slots.
constexpr int32_t kCacheMasterBlockSize = kCacheMasterPointersPerBlock * int32_t(sizeof(char*)) + 4;
// The least region a zone can be laid out in.
constexpr int32_t kCacheMinimumRegion = kCacheZoneOverhead + 4096;

// Block flags.
constexpr uint8_t kCacheFlagInUse = 0x20;
constexpr uint8_t kCacheFlagLocked = 0x01;
constexpr uint8_t kCacheFlagResource = 0x02;
constexpr uint8_t kCacheFlagPurgeable = 0x04;

// The state byte of CacheHGetState / CacheHSetState (the Memory Manager's bits).
constexpr SignedByte kCacheStateLocked = static_cast<SignedByte>(0x80);
constexpr SignedByte kCacheStatePurgeable = 0x40;
constexpr SignedByte kCacheStateResource = 0x20;

// Free-block search bounds: too-small free blocks passed, and blocks passed in all.
constexpr int32_t kCacheSearchSmallFreeLimit = 1200;
constexpr int32_t kCacheSearchBlockLimit = 1200000;
// Holes the compaction keeps track of.
constexpr int32_t kCacheCompactionHoles = 32;

// In memory, directly over the region: an in-memory record, not a stored one.
struct CacheZone {
    char* fMasterSlots[kCacheMasterSlotsInZone];
    uint32_t fFreeMasterList;
    uint32_t fRover;
    uint32_t fReserved[2];
    int32_t fMasterPointersPerBlock;
    int32_t fLargestBlock;
    int32_t fFreeBytes;
    uint32_t fFirstBlock;
    uint32_t fZero;
    uint32_t fEndSentinel;
};
static_assert(sizeof(CacheZone) == kCacheZoneHeaderSize, "the zone header's layout");

struct CacheBlock {
    uint32_t fMasterPointer;
    uint32_t fPrevious;
    int32_t fSize;
    uint8_t fSlop;
    uint8_t fFlags;
    uint16_t fKind;
};
static_assert(sizeof(CacheBlock) == kCacheBlockHeaderSize, "the block header's layout");

// --- the region ---

// --- handles ---

// --- checks ---

struct CacheZoneRuleBreak {
    std::string fRule; // "Z1" … "Z7"
    std::string fWhere;
};
// Checks the zone against rules Z1 to Z7; true when all hold (and when there is no zone),
// else the first broken rule and where. Counts of the walk go to the optional outputs.
struct CacheZoneCensus {
    int32_t fBlocks = 0;
    int32_t fFreeBlocks = 0;
    int32_t fMasterPointerBlocks = 0;
    int32_t fFreeMasterPointers = 0;
    int32_t fLargestFree = 0;
    // Blocks that belong to a handle.
    int32_t fHandles = 0;
    // Bytes of the footprints of the blocks in use (master-pointer blocks included).
    int64_t fBytesInUse = 0;
};
bool CheckCacheZone(CacheZoneRuleBreak* found, CacheZoneCensus* census = nullptr);
