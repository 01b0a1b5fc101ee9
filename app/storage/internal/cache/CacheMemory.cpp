/*
 * Runs a handle allocator inside one fixed region: blocks lie end to end between a zone header and
 * an end sentinel, each linked to the block below. A handle is the address of a master-pointer
 * slot in the region; the slot points at the data and the block's header names the slot, so blocks
 * can move under a lasting handle. An allocation takes a slot, searches from a rover and, if that
 * fails, purges, compacts and searches again. CacheSetRegion must come before CacheInitZone.
 * Handles outside the region go to the Memory Manager.
 */
#include "storage/internal/cache/CacheMemory.h"

#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KZ_CACHE_POISONING 1
// The allocator reads and writes the headers and free space it keeps poisoned.
#define KZ_CACHE_RAW __attribute__((no_sanitize_address))
#else
#define KZ_CACHE_POISONING 0
#define KZ_CACHE_RAW
#endif

namespace {

struct CacheState {
    char* fBase = nullptr;
    int32_t fRegionBytes = 0;
    // The zone over the region, once laid out.
    CacheZone* fZone = nullptr;
    // Lower bound for what a failed search asks the purge to free.
    int32_t fPurgeQuantum = 0;
    // While set, a failed search gives up instead of purging and compacting. Code that holds raw
    // block pointers across a search sets it, since a compaction would move blocks under those
    // pointers.
    bool fNoPurge = false;
    Handle fBeingResized = nullptr;
    // Read by CacheNewHandleMaybeHeap; CacheNewHandle falls back to the heap whatever it says.
    bool fHeapFallback = false;
};

CacheState gCache;

// --- poisoning ---

void Poison(const void* p, size_t n) {
#if KZ_CACHE_POISONING
    if (n > 0) __asan_poison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void Unpoison(const void* p, size_t n) {
#if KZ_CACHE_POISONING
    if (n > 0) __asan_unpoison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

// --- blocks ---

KZ_CACHE_RAW CacheBlock* BlockAt(uint32_t ref) {
    return FromRef32As<CacheBlock>(ref);
}
KZ_CACHE_RAW uint32_t RefOf(const void* p) {
    return ToRef32(p);
}
KZ_CACHE_RAW char* DataOf(CacheBlock* b) {
    return reinterpret_cast<char*>(b) + kCacheBlockHeaderSize;
}
KZ_CACHE_RAW CacheBlock* HeaderOf(char* data) {
    return reinterpret_cast<CacheBlock*>(data - kCacheBlockHeaderSize);
}
// Free space is counted in footprints: data, slop and header. A block of size 41 with slop 3
// counts 60 bytes, and the zone's fFreeBytes is the sum over the free blocks, headers included.
KZ_CACHE_RAW int32_t Footprint(const CacheBlock* b) {
    return b->fSize + b->fSlop + kCacheBlockHeaderSize;
}
// There is no forward link: the next header starts where this footprint ends, so a change of size
// or slop that alters their sum needs a valid header at the new end.
KZ_CACHE_RAW CacheBlock* Next(CacheBlock* b) {
    return reinterpret_cast<CacheBlock*>(reinterpret_cast<char*>(b) + Footprint(b));
}
KZ_CACHE_RAW CacheBlock* Sentinel() {
    return BlockAt(gCache.fZone->fEndSentinel);
}
KZ_CACHE_RAW CacheBlock* First() {
    return BlockAt(gCache.fZone->fFirstBlock);
}
// The end sentinel has flags 0 too and would pass for free, so a caller that can meet it compares
// with Sentinel() first.
KZ_CACHE_RAW bool IsFree(const CacheBlock* b) {
    return b->fFlags == 0;
}
// A block without a master pointer has no slot to correct after a move, so it stays put like a
// locked one.
KZ_CACHE_RAW bool IsMovable(const CacheBlock* b) {
    return (b->fFlags & kCacheFlagInUse) && !(b->fFlags & kCacheFlagLocked) && b->fMasterPointer;
}
KZ_CACHE_RAW void SetPrevious(CacheBlock* b, CacheBlock* previous) {
    b->fPrevious = previous ? RefOf(previous) : 0;
}
// Writes the header alone: the caller links the block above to it and keeps fFreeBytes and the
// poisoning right.
KZ_CACHE_RAW void WriteFreeHeader(CacheBlock* b, int32_t size, CacheBlock* previous) {
    b->fMasterPointer = 0;
    SetPrevious(b, previous);
    b->fSize = size;
    b->fSlop = 0;
    b->fFlags = 0;
    b->fKind = 0;
}
// The rover is where the next search begins. It must name a block header, the sentinel or nothing,
// so code that removes a header by merging has to move it.
KZ_CACHE_RAW void SetRover(CacheBlock* b) {
    gCache.fZone->fRover = b ? RefOf(b) : 0;
}
KZ_CACHE_RAW CacheBlock* Rover() {
    return gCache.fZone->fRover ? BlockAt(gCache.fZone->fRover) : nullptr;
}

// The shadow of a block as its state wants it: all of a free block poisoned; the header and
// slop of a block in use poisoned, its data not.
KZ_CACHE_RAW void HideFree(CacheBlock* b) {
    Poison(b, static_cast<size_t>(Footprint(b)));
}
KZ_CACHE_RAW void ShowInUse(CacheBlock* b) {
    Poison(b, kCacheBlockHeaderSize);
    Unpoison(DataOf(b), static_cast<size_t>(b->fSize));
    Poison(DataOf(b) + b->fSize, b->fSlop);
}

// n rounded up to a multiple of 4; a negative size counts as 0. In 64 bits, so that no size
// overflows.
int64_t Rounded(int32_t n) {
    // 41 becomes 44 and 44 stays. The largest 32-bit size gives 2147483648, which is why the
    // result is compared with a block size before it is narrowed.
    return n < 0 ? 0 : (int64_t(n) + 3) & ~int64_t(3);
}

// The live cache block of a handle, or null when the handle is not one.
KZ_CACHE_RAW CacheBlock* LiveBlock(Handle h) {
    if (!gCache.fZone || !h) return nullptr;
    char* data = *h;
    char* base = gCache.fBase;
    // The upper bound includes the sentinel's own address: a block of size 0 just below the
    // sentinel has its data pointer there.
    if (data < base + kCacheZoneHeaderSize + kCacheBlockHeaderSize ||
        data > reinterpret_cast<char*>(Sentinel()))
        return nullptr;
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0) return nullptr;
    CacheBlock* b = HeaderOf(data);
    // A freed slot holds a link to another slot rather than a data address. The block counts as
    // the handle's only when it is in use and its header names this very slot.
    if (b->fMasterPointer != RefOf(h) || !(b->fFlags & kCacheFlagInUse)) return nullptr;
    return b;
}

// --- taking and freeing ---

// Takes free block b (size s >= r) for logical size n, rounded size r: whole when the rest
// could not hold a header, else split. The block comes out in use, kind 21, no master pointer.
KZ_CACHE_RAW void TakeBlock(CacheBlock* b, int32_t n, int32_t r) {
    const int32_t s = b->fSize;
    // With s = 56, n = 41 and r = 44 the 12 bytes left cannot hold a 16-byte header, so the slop
    // becomes 15 and the footprint stays 72. With s = 100 the block is split: slop 3, and a free
    // block of 100 - 44 - 16 = 40 bytes follows.
    if (s < r + kCacheBlockHeaderSize) {
        b->fSlop = static_cast<uint8_t>(s - n);
        b->fSize = n;
        SetRover(Next(b));
    } else {
        auto* rest = reinterpret_cast<CacheBlock*>(DataOf(b) + r);
        WriteFreeHeader(rest, s - r - kCacheBlockHeaderSize, b);
        // Next(rest) is the block that followed b before the split. Its link must name rest now,
        // even when it is the sentinel, whose link leads to the last block.
        SetPrevious(Next(rest), rest);
        SetRover(rest);
        b->fSize = n;
        b->fSlop = static_cast<uint8_t>(r - n);
        HideFree(rest);
    }
    // Must come after the sizes are final: in a split only b's part goes. Of a free footprint of
    // 116, 60 bytes are taken off and the 56 of rest stay counted.
    gCache.fZone->fFreeBytes -= Footprint(b);
    b->fFlags = kCacheFlagInUse;
    b->fMasterPointer = 0;
    b->fKind = kCacheKindWork;
    ShowInUse(b);
}

// Frees block b and merges it with free neighbours; answers the resulting free block.
KZ_CACHE_RAW CacheBlock* FreeBlock(CacheBlock* b) {
    CacheZone* z = gCache.fZone;
    // Only b's own footprint is added. Free neighbours are already counted with their headers, so
    // merging leaves the total as it is.
    z->fFreeBytes += Footprint(b);
    b->fSize += b->fSlop;
    b->fSlop = 0;
    b->fFlags = 0;
    b->fKind = 0;
    b->fMasterPointer = 0;
    CacheBlock* sentinel = Sentinel();
    CacheBlock* next = Next(b);
    if (next != sentinel && IsFree(next)) {
        b->fSize += next->fSize + kCacheBlockHeaderSize;
        SetPrevious(Next(b), b);
        // The header of next is no longer a block, so a rover there has to go to the survivor; the
        // same holds for b when it merges downwards.
        if (Rover() == next) SetRover(b);
    }
    if (b->fPrevious) {
        CacheBlock* previous = BlockAt(b->fPrevious);
        if (IsFree(previous)) {
            previous->fSize += b->fSize + kCacheBlockHeaderSize;
            SetPrevious(Next(previous), previous);
            if (Rover() == b) SetRover(previous);
            b = previous;
        }
    }
    CacheBlock* rover = Rover();
    // A rover at a smaller block, free or not, gives way to the freed one. The sentinel with its
    // size of -1 always does.
    if (!rover || rover->fSize < b->fSize) SetRover(b);
    HideFree(b);
    return b;
}

// Moves the data of block from (in use) to block to (just taken): flags, master pointer and
// kind go with it and the master pointer follows. The old block is left as it was.
KZ_CACHE_RAW void MoveBlockData(CacheBlock* from, CacheBlock* to, int32_t bytes) {
    Unpoison(DataOf(to), static_cast<size_t>(bytes));
    std::memmove(DataOf(to), DataOf(from), static_cast<size_t>(bytes));
    // The new block keeps the size and slop it was taken with. The caller must free the old block
    // or clear its master pointer, else two headers name one slot.
    to->fFlags = from->fFlags;
    to->fMasterPointer = from->fMasterPointer;
    to->fKind = from->fKind;
    if (to->fMasterPointer) *FromRef32As<char*>(to->fMasterPointer) = DataOf(to);
}

// --- the free-block search ---

KZ_CACHE_RAW CacheBlock* SearchFreeBlock(int32_t r) {
    // Walks the blocks as a ring, once around at most. Null does not prove that nothing fits: the
    // walk also gives up after too many small free blocks or too many blocks in all.
    CacheBlock* sentinel = Sentinel();
    CacheBlock* start = Rover();
    // Without a rover, as after a compaction, the search starts at the last block, because a
    // compaction gathers free space towards the end.
    if (!start) start = sentinel->fPrevious ? BlockAt(sentinel->fPrevious) : First();
    // The loop steps over the sentinel, so from there it would never come back to start and see
    // that the round is complete.
    if (start == sentinel) start = First();
    CacheBlock* b = start;
    int32_t smallFree = 0;
    int32_t walked = 0;
    for (;;) {
        if (IsFree(b)) {
            if (b->fSize >= r) return b;
            if (++smallFree > kCacheSearchSmallFreeLimit) return nullptr;
        }
        if (++walked > kCacheSearchBlockLimit) return nullptr;
        b = Next(b);
        if (b == sentinel) b = First();
        if (b == start) return nullptr;
    }
}

int32_t Purge(int32_t bytes) {
    return bytes > 0 ? PurgeCache(bytes) : 0;
}

// First fit from the rover; on failure (unless purging is held off) purges, compacts and
// tries again, then purges once more.
KZ_CACHE_RAW CacheBlock* FindFreeBlock(int64_t r) {
    CacheZone* z = gCache.fZone;
    // r is still 64 bits wide here. Once it is at most fLargestBlock, narrowing it and adding a
    // header stay within 32 bits.
    if (r > z->fLargestBlock) return nullptr;
    const auto rounded = static_cast<int32_t>(r);
    CacheBlock* b = SearchFreeBlock(rounded);
    if (b || gCache.fNoPurge) return b;
    // With a quantum of 4096, r = 100 and 1000 bytes free, wanted is 4096 and 3096 bytes are
    // purged. When enough is free in total, the purge is left out and compaction alone has to join
    // the pieces.
    const int32_t wanted = std::max(rounded + kCacheBlockHeaderSize, gCache.fPurgeQuantum);
    if (wanted > z->fFreeBytes) Purge(wanted - z->fFreeBytes);
    // Keeps an allocation made during the compaction or the second purge from starting the same
    // work again. Blocks may move from here on, so callers must fetch their block pointers anew.
    gCache.fNoPurge = true;
    CacheCompact();
    b = SearchFreeBlock(rounded);
    if (!b && Purge(std::max(gCache.fPurgeQuantum, rounded + kCacheBlockHeaderSize)) > 0)
        b = SearchFreeBlock(rounded);
    gCache.fNoPurge = false;
    return b;
}

// --- non-relocatable blocks ---

// Blocks first to last (contiguous, none immovable) have all been taken out of the free
// space: they become one block in use without a master pointer.
KZ_CACHE_RAW CacheBlock* JoinTakenRun(CacheBlock* first, CacheBlock* last) {
    // Found before first grows. The joined size also spans the headers in between, and fFreeBytes
    // stays as it is, because the run's free blocks were taken off it before.
    CacheBlock* after = Next(last);
    first->fSize = static_cast<int32_t>(reinterpret_cast<char*>(after) - DataOf(first));
    first->fSlop = 0;
    first->fFlags = kCacheFlagInUse;
    first->fMasterPointer = 0;
    first->fKind = kCacheKindWork;
    SetPrevious(after, first);
    return first;
}

// Moves the used blocks of the run [first, last] elsewhere and answers the run as one block in
// use; null when a block could not be moved (the run's free space is then given back). Every
// free block of the run is taken first, so that no search lands inside the run.
KZ_CACHE_RAW CacheBlock* EvacuateRun(CacheBlock* first, CacheBlock* last) {
    CacheZone* z = gCache.fZone;
    CacheBlock* savedRover = Rover();
    const bool savedNoPurge = gCache.fNoPurge;
    // A purge or compaction inside the searches below would move or merge the very blocks that
    // first, b and stop point to.
    gCache.fNoPurge = true;
    CacheBlock* stop = Next(last);
    // Taken blocks have no master pointer, and the loops below go by that: null means the place
    // belongs to the run, set means a block still lives there.
    for (CacheBlock* b = first; b != stop; b = Next(b)) {
        if (!IsFree(b)) continue;
        z->fFreeBytes -= Footprint(b);
        b->fFlags = kCacheFlagInUse;
        b->fKind = kCacheKindWork;
    }
    bool failed = false;
    for (CacheBlock* b = first; b != stop && !failed; b = Next(b)) {
        if (!b->fMasterPointer) continue;
        const int64_t r = Rounded(b->fSize);
        CacheBlock* to = FindFreeBlock(r);
        if (!to) {
            failed = true;
            break;
        }
        TakeBlock(to, b->fSize, static_cast<int32_t>(r));
        MoveBlockData(b, to, b->fSize);
        // The old place stays taken, without an owner, until the run is joined.
        b->fMasterPointer = 0;
    }
    gCache.fNoPurge = savedNoPurge;
    // A rover inside the run would name a header that is about to go.
    auto inRun = [&](CacheBlock* p) {
        return p && reinterpret_cast<char*>(p) > reinterpret_cast<char*>(first) &&
               reinterpret_cast<char*>(p) < reinterpret_cast<char*>(stop);
    };
    if (failed) {
        // Gives back every place taken for the run; the blocks that stayed keep theirs.
        for (CacheBlock* b = first; b != stop;) {
            // Read first, because FreeBlock can merge b into the free block below it and b's
            // header is then gone.
            CacheBlock* next = Next(b);
            if (!b->fMasterPointer) FreeBlock(b);
            b = next;
        }
        return nullptr;
    }
    CacheBlock* joined = JoinTakenRun(first, last);
    // first is still a header after the join, so a rover there may stay. One strictly inside the
    // run is dropped.
    SetRover(inRun(savedRover) ? nullptr : savedRover);
    if (inRun(Rover())) SetRover(nullptr);
    return joined;
}

// Shrinks block b in use (capacity size + slop) to logical size n, rounded r, splitting off a
// free block when the rest holds a header. Keeps flags, master pointer and kind.
KZ_CACHE_RAW void ResizeInPlace(CacheBlock* b, int32_t n, int32_t r) {
    // The caller ensures capacity >= r. With n = 30 and r = 32, a capacity of 100 leaves slop 2
    // and cuts off a free block of 100 - 32 - 16 = 52 bytes, while a capacity of 44 leaves 12
    // spare bytes, too few for a header, and the slop becomes 14.
    const int32_t capacity = b->fSize + b->fSlop;
    if (capacity < r + kCacheBlockHeaderSize) {
        b->fSize = n;
        b->fSlop = static_cast<uint8_t>(capacity - n);
        ShowInUse(b);
        return;
    }
    auto* rest = reinterpret_cast<CacheBlock*>(DataOf(b) + r);
    WriteFreeHeader(rest, capacity - r - kCacheBlockHeaderSize, b);
    b->fSize = n;
    b->fSlop = static_cast<uint8_t>(r - n);
    CacheBlock* after = Next(rest);
    SetPrevious(after, rest);
    ShowInUse(b);
    // Two free blocks must not stand side by side, so rest joins a free block above it. Since b is
    // in use, nothing merges downwards.
    if (after != Sentinel() && IsFree(after)) {
        // FreeBlock adds the footprint and merges.
        rest->fFlags = kCacheFlagInUse;
        FreeBlock(rest);
    } else {
        gCache.fZone->fFreeBytes += Footprint(rest);
        HideFree(rest);
    }
}

// The lowest run of free and movable blocks that covers r + 16 bytes, emptied and answered
// as one block in use of size >= r; null when none can be had.
KZ_CACHE_RAW CacheBlock* FindLowRun(int32_t r) {
    CacheBlock* sentinel = Sentinel();
    CacheBlock* runStart = nullptr;
    int64_t runBytes = 0;
    for (CacheBlock* b = First(); b != sentinel; b = Next(b)) {
        if (IsFree(b) || IsMovable(b)) {
            if (!runStart) {
                runStart = b;
                runBytes = 0;
            }
            runBytes += Footprint(b);
            // The joined block keeps one header, so r bytes of data need footprints of r + 16.
            const int64_t excess = runBytes - (int64_t(r) + kCacheBlockHeaderSize);
            if (excess >= 0) {
                // A free last block keeps what the run does not need free, so that the blocks
                // that move out can go there.
                const auto spare = static_cast<int32_t>(excess & ~int64_t(3));
                // For r = 100 the run needs 116 bytes. A free 40, a movable 60 and a free 200 make
                // 300, so spare is 184: the last block keeps 16, just its header, and a free block
                // with a footprint of 184 stays outside the run, where the movable one can go.
                // Both parts must hold a header, and the free total does not change.
                if (IsFree(b) && spare >= kCacheBlockHeaderSize &&
                    Footprint(b) - spare >= kCacheBlockHeaderSize) {
                    auto* rest = reinterpret_cast<CacheBlock*>(reinterpret_cast<char*>(b) +
                                                               Footprint(b) - spare);
                    WriteFreeHeader(rest, spare - kCacheBlockHeaderSize, b);
                    SetPrevious(Next(rest), rest);
                    b->fSize -= spare;
                    HideFree(rest);
                }
                // The first run that is long enough decides: if it cannot be emptied the answer is
                // null, and higher runs are not tried.
                return EvacuateRun(runStart, b);
            }
        } else {
            runStart = nullptr;
        }
    }
    return nullptr;
}

// A block that never moves, as low in the region as a run of free or movable blocks allows.
// Answered in use, without a master pointer, of logical size r.
KZ_CACHE_RAW CacheBlock* NewFixedBlock(int32_t r) {
    if (r > gCache.fZone->fLargestBlock) return nullptr;
    CacheBlock* b = FindLowRun(r);
    if (!b) {
        // With purging held off a plain search is all that is left, and the block may land
        // anywhere in the region.
        if (gCache.fNoPurge) {
            b = FindFreeBlock(r);
            if (b) TakeBlock(b, r, r);
            return b;
        }
        // After the purge and the compaction a low run is tried again before the plain search,
        // since a fixed block in the middle of the region splits the space that later compactions
        // can gather.
        Purge(std::max(gCache.fPurgeQuantum, r + kCacheBlockHeaderSize));
        gCache.fNoPurge = true;
        CacheCompact();
        b = FindLowRun(r);
        if (!b) {
            b = FindFreeBlock(r);
            if (b) TakeBlock(b, r, r);
        }
        gCache.fNoPurge = false;
        return b;
    }
    // The run joined into one block: cut it to r.
    ResizeInPlace(b, r, r);
    b->fMasterPointer = 0;
    b->fKind = kCacheKindWork;
    return b;
}

// --- master pointers ---

// The slots of a master-pointer block: its data from the first pointer-aligned address.
KZ_CACHE_RAW char** MasterSlotsOf(CacheBlock* b) {
    // Blocks are aligned to 4 bytes, but a pointer may need 8: data at address 1004 then gives
    // slots from 1008.
    const auto data = reinterpret_cast<uintptr_t>(DataOf(b));
    return reinterpret_cast<char**>((data + sizeof(char*) - 1) & ~uintptr_t(sizeof(char*) - 1));
}

// Links the slots through their own contents and puts them before the present list: three slots
// and an old head X give 0, 1, 2, X. count must be at least 1.
KZ_CACHE_RAW void ChainSlots(char** slots, int32_t count) {
    CacheZone* z = gCache.fZone;
    for (int32_t i = 0; i + 1 < count; ++i)
        slots[i] = reinterpret_cast<char*>(&slots[i + 1]);
    slots[count - 1] = z->fFreeMasterList ? FromRef32As<char>(z->fFreeMasterList) : nullptr;
    z->fFreeMasterList = RefOf(&slots[0]);
}

KZ_CACHE_RAW char** TakeMasterPointer() {
    CacheZone* z = gCache.fZone;
    // The new slots go into a fixed block, because a handle is the address of its slot and must
    // stay valid. Slots return to the list one by one; their block stays.
    if (!z->fFreeMasterList) {
        constexpr int32_t bytes = kCacheMasterBlockSize;
        CacheBlock* b = NewFixedBlock(bytes);
        if (!b) return nullptr;
        b->fKind = kCacheKindMasterPointers;
        b->fMasterPointer = 0;
        ChainSlots(MasterSlotsOf(b), kCacheMasterPointersPerBlock);
    }
    auto** slot = FromRef32As<char*>(z->fFreeMasterList);
    z->fFreeMasterList = RefOf(*slot);
    *slot = nullptr;
    return slot;
}

// The slot goes to the front and is the next one handed out, so a handle must not be used after it
// was disposed of: it may soon name another block.
KZ_CACHE_RAW void ReturnMasterPointer(char** slot) {
    CacheZone* z = gCache.fZone;
    *slot = z->fFreeMasterList ? FromRef32As<char>(z->fFreeMasterList) : nullptr;
    z->fFreeMasterList = RefOf(slot);
}

// The handle lies outside the region, by which the other calls recognize it. A null handle without
// a MemError is reported as memFullErr.
Handle HeapFallback(int32_t n) {
    Handle h = StorageProcessServices().NewHandleNoReserve(n < 0 ? 0 : n);
    const OSErr err = MemError();
    SetEngineError(h ? OSErr(noErr) : err != noErr ? err : OSErr(memFullErr));
    return h;
}

KZ_CACHE_RAW Handle CacheAllocate(int32_t n, bool fallback, int16_t kind) {
    if (n < 0) n = 0;
    if (!gCache.fZone) {
        SetEngineError(memFullErr);
        return fallback ? HeapFallback(n) : nullptr;
    }
    // The slot comes before the block: getting one may need a new fixed block, and the purge and
    // compaction that this can cause would disturb a block already found.
    char** slot = TakeMasterPointer();
    if (slot) {
        const int64_t r = Rounded(n);
        CacheBlock* b = FindFreeBlock(r);
        if (b) {
            TakeBlock(b, n, static_cast<int32_t>(r));
            b->fMasterPointer = RefOf(slot);
            b->fKind = static_cast<uint16_t>(kind);
            *slot = DataOf(b);
            SetEngineError(noErr);
            return reinterpret_cast<Handle>(slot);
        }
        // Otherwise the slot would be neither free nor owned, which breaks rule Z6 of
        // CheckCacheZone.
        ReturnMasterPointer(slot);
    }
    SetEngineError(memFullErr);
    return fallback ? HeapFallback(n) : nullptr;
}

// --- compaction ---

struct Hole {
    // A gap below a fixed block that a compaction can still fill. Its start moves up and its
    // length shrinks as blocks go in, and fPrevious is the block that ends at its start.
    char* fStart;
    int32_t fLength;
    CacheBlock* fPrevious;
};

// Moves a block (header and data) to dest, cutting its slop to the rounding; answers the
// header at dest. The previous link is set by the caller.
KZ_CACHE_RAW CacheBlock* SlideBlock(CacheBlock* b, char* dest) {
    // The header fields are saved first: dest lies below b and the two places may overlap, so the
    // moved data can run over the old header. The block must have a master pointer.
    const int32_t size = b->fSize;
    const uint32_t master = b->fMasterPointer;
    const uint8_t flags = b->fFlags;
    const uint16_t kind = b->fKind;
    const uint8_t slop = b->fSlop;
    Unpoison(dest + kCacheBlockHeaderSize, static_cast<size_t>(size));
    std::memmove(dest + kCacheBlockHeaderSize, DataOf(b), static_cast<size_t>(size));
    auto* to = reinterpret_cast<CacheBlock*>(dest);
    to->fMasterPointer = master;
    to->fSize = size;
    // A size of 41 with slop 15 arrives with slop 3, just the rounding to 44. The 12 bytes cut off
    // are added to the free total below, and the caller must leave them in a gap.
    to->fSlop = static_cast<uint8_t>(slop & 3);
    to->fFlags = flags;
    to->fKind = kind;
    gCache.fZone->fFreeBytes += slop - (slop & 3);
    *FromRef32As<char*>(master) = DataOf(to);
    return to;
}

// Puts the shadow of the whole zone back as the blocks' states want it.
KZ_CACHE_RAW void ReshadeZone() {
#if KZ_CACHE_POISONING
    CacheBlock* sentinel = Sentinel();
    for (CacheBlock* b = First(); b != sentinel; b = Next(b)) {
        if (IsFree(b))
            HideFree(b);
        else
            ShowInUse(b);
    }
    Poison(sentinel, kCacheEndSentinelSize);
#endif
}

} // namespace

// --- the region ---

void CacheSetRegion(void* base, int32_t bytes) {
    // The old memory may serve something else afterwards, so no poisoned bytes may stay behind in
    // it.
    if (gCache.fBase) Unpoison(gCache.fBase, static_cast<size_t>(gCache.fRegionBytes));
    // Drops the zone, the purge quantum and the heap fallback too, so these have to be set again
    // for the new region. A null base or a size of 0 or less leaves no region.
    gCache = CacheState{};
    if (!base || bytes <= 0) return;
    KZ_ASSERT(ToRef32(base) != 0 && ToRef32(static_cast<char*>(base) + bytes - 1) != 0,
              "the cache region lies in the low arena");
    gCache.fBase = static_cast<char*>(base);
    gCache.fRegionBytes = bytes;
}

char* CacheRegionBase() {
    return gCache.fBase;
}

int32_t CacheRegionBytes() {
    return gCache.fRegionBytes;
}

KZ_CACHE_RAW OSErr CacheInitZone(int32_t size) {
    size &= ~3;
    if (!gCache.fBase || size > gCache.fRegionBytes || size < kCacheMinimumRegion) {
        // A refused size leaves no zone, also when there was one before; allocations then fail or
        // go to the heap.
        gCache.fZone = nullptr;
        return paramErr;
    }
    gCache.fNoPurge = false;
    gCache.fBeingResized = nullptr;
    Unpoison(gCache.fBase, static_cast<size_t>(gCache.fRegionBytes));
    auto* z = reinterpret_cast<CacheZone*>(gCache.fBase);
    gCache.fZone = z;
    auto* first = reinterpret_cast<CacheBlock*>(gCache.fBase + kCacheZoneHeaderSize);
    auto* sentinel = reinterpret_cast<CacheBlock*>(gCache.fBase + size - kCacheEndSentinelSize);
    // ChainSlots, called below, ends its chain with the old list head, so the head must be 0
    // first. It finds the zone through gCache.fZone, which is therefore set already.
    z->fFreeMasterList = 0;
    z->fRover = RefOf(first);
    z->fReserved[0] = z->fReserved[1] = 0;
    z->fMasterPointersPerBlock = kCacheMasterPointersPerBlock;
    z->fLargestBlock = size - kCacheZoneOverhead;
    // The free total counts the first block's header; fLargestBlock is the data size alone.
    z->fFreeBytes = size - kCacheZoneHeaderSize - kCacheEndSentinelSize;
    z->fFirstBlock = RefOf(first);
    z->fZero = 0;
    z->fEndSentinel = RefOf(sentinel);
    WriteFreeHeader(first, size - kCacheZoneOverhead, nullptr);
    WriteFreeHeader(sentinel, -1, first);
    *reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(sentinel) + kCacheBlockHeaderSize) = 0;
    ChainSlots(z->fMasterSlots, kCacheMasterSlotsInZone);
    // The slots stay visible: every *h of a cache handle reads one.
    Poison(reinterpret_cast<char*>(z) + sizeof z->fMasterSlots,
           kCacheZoneHeaderSize - sizeof z->fMasterSlots);
    HideFree(first);
    Poison(sentinel, kCacheEndSentinelSize);
    if (size < gCache.fRegionBytes)
        Poison(gCache.fBase + size, static_cast<size_t>(gCache.fRegionBytes - size));
    return noErr;
}

int32_t ComputePurgeQuantum(int32_t regionBytes) {
    constexpr int32_t kMB = 1024 * 1024;
    if (regionBytes > 2 * kMB) {
        // The natural logarithm makes the quantum grow ever more slowly: 8 MB give about 2.08 MB
        // and 64 MB about 4.16 MB. Regions up to 2 MB use a quarter, so 1 MB gives 256 KB.
        const double byLog = kMB * std::log(double(regionBytes) / kMB);
        return std::max<int32_t>(512 * 1024, static_cast<int32_t>(byLog));
    }
    return regionBytes / 4;
}

void SetPurgeQuantum(int32_t bytes) {
    gCache.fPurgeQuantum = bytes < 0 ? 0 : bytes;
}

int32_t GetPurgeQuantum() {
    return gCache.fPurgeQuantum;
}

void SetCacheHeapFallback(bool on) {
    gCache.fHeapFallback = on;
}

// --- handles ---

KZ_CACHE_RAW bool IsCacheHandle(Handle h) {
    // Tells where the slot lies, not whether it owns a block; LiveBlock decides that.
    if (!gCache.fZone || !h) return false;
    const auto* p = reinterpret_cast<const char*>(h);
    return p >= gCache.fBase && p <= reinterpret_cast<const char*>(Sentinel());
}

Handle CacheNewHandle(int32_t size, int16_t kind) {
    return CacheAllocate(size, true, kind);
}

Handle CacheNewHandleMaybeHeap(int32_t size, int16_t kind) {
    return CacheAllocate(size, gCache.fHeapFallback, kind);
}

KZ_CACHE_RAW void CacheDisposeHandle(Handle h) {
    if (!h) return;
    if (!IsCacheHandle(h)) {
        DisposeHandle(h);
        SetEngineError(MemError());
        return;
    }
    CacheBlock* b = LiveBlock(h);
    // A slot that owns no live block is reported and nothing changes. The lock flag is not looked
    // at: a locked block is freed as well.
    if (!b) {
        SetEngineError(memWZErr);
        return;
    }
    FreeBlock(b);
    ReturnMasterPointer(reinterpret_cast<char**>(h));
    SetEngineError(noErr);
}

KZ_CACHE_RAW int32_t CacheGetHandleSize(Handle h) {
    if (!h) return 0;
    if (!IsCacheHandle(h)) {
        const Size size = GetHandleSize(h);
        SetEngineError(noErr);
        return size;
    }
    CacheBlock* b = LiveBlock(h);
    SetEngineError(b ? noErr : memWZErr);
    // The logical size without slop: a block asked for with 41 bytes answers 41, though it holds
    // at least 44.
    return b ? b->fSize : 0;
}

KZ_CACHE_RAW OSErr CacheSetHandleSize(Handle h, int32_t size) {
    if (!h) return SetEngineError(nilHandleErr);
    if (!IsCacheHandle(h)) {
        SetHandleSize(h, size < 0 ? 0 : size);
        return SetEngineError(MemError());
    }
    CacheBlock* b = LiveBlock(h);
    if (!b) return SetEngineError(memWZErr);
    if (b->fFlags & kCacheFlagLocked) return SetEngineError(memLockedErr);
    // Answered by CacheHandleBeingResized while a search below may purge. Every way out from here
    // on has to clear it.
    gCache.fBeingResized = h;
    const int32_t n = size < 0 ? 0 : size;
    const int64_t r64 = Rounded(n);
    if (r64 > gCache.fZone->fLargestBlock) {
        gCache.fBeingResized = nullptr;
        return SetEngineError(memFullErr);
    }
    const auto r = static_cast<int32_t>(r64);
    const int32_t capacity = b->fSize + b->fSlop;
    CacheBlock* next = Next(b);
    // The cases go from cheap to costly: stay within the capacity, grow into the free block above
    // with the data left in place, or move, which needs room for both copies at once.
    if (capacity >= r) {
        ResizeInPlace(b, n, r);
    } else if (next != Sentinel() && IsFree(next) && capacity + Footprint(next) >= r) {
        const uint8_t flags = b->fFlags;
        const uint32_t master = b->fMasterPointer;
        const uint16_t kind = b->fKind;
        const int32_t oldSize = b->fSize;
        // b and next are treated as one free block and taken again. Growing size 40 to 80 with a
        // free 100 above: 56 is added to the free total, the size becomes 40 + 116 = 156, and
        // TakeBlock takes off 96 and leaves a free block of 60. The total falls from 116 to 76,
        // the footprint of that block.
        gCache.fZone->fFreeBytes += Footprint(b);
        b->fSize = capacity + Footprint(next);
        b->fSlop = 0;
        SetPrevious(Next(b), b);
        if (Rover() == next) SetRover(b);
        // The old data stays visible while the block is taken again.
        TakeBlock(b, n, r);
        // TakeBlock has cleared the owner and reset flags and kind; without these lines the handle
        // would no longer find its block.
        b->fFlags = flags;
        b->fMasterPointer = master;
        b->fKind = kind;
        (void)oldSize;
    } else {
        CacheBlock* to = FindFreeBlock(r);
        if (!to) {
            gCache.fBeingResized = nullptr;
            return SetEngineError(memFullErr);
        }
        // A compaction inside the search may have moved the block.
        b = HeaderOf(*h);
        TakeBlock(to, n, r);
        // The old size is below n here, so the whole content fits. The slot points at the new
        // place before the old one is freed.
        MoveBlockData(b, to, b->fSize);
        FreeBlock(b);
    }
    gCache.fBeingResized = nullptr;
    return SetEngineError(noErr);
}

KZ_CACHE_RAW void CacheHLock(Handle h) {
    if (!h) return;
    if (!IsCacheHandle(h)) {
        HLock(h);
        return;
    }
    // The lock is a flag, not a count: one unlock undoes any number of locks. While it is set,
    // compaction leaves the block in place and CacheSetHandleSize answers memLockedErr.
    if (CacheBlock* b = LiveBlock(h)) b->fFlags |= kCacheFlagLocked;
    SetEngineError(noErr);
}

KZ_CACHE_RAW void CacheHUnlock(Handle h) {
    if (!h) return;
    if (!IsCacheHandle(h)) {
        HUnlock(h);
        return;
    }
    if (CacheBlock* b = LiveBlock(h)) b->fFlags &= static_cast<uint8_t>(~kCacheFlagLocked);
    SetEngineError(noErr);
}

KZ_CACHE_RAW bool CacheIsLocked(Handle h) {
    if (!h) return false;
    if (!IsCacheHandle(h)) return (HGetState(h) & kHandleLockedMask) != 0;
    CacheBlock* b = LiveBlock(h);
    return b && (b->fFlags & kCacheFlagLocked);
}

KZ_CACHE_RAW SignedByte CacheHGetState(Handle h) {
    if (!h) return 0;
    if (!IsCacheHandle(h)) return HGetState(h);
    CacheBlock* b = LiveBlock(h);
    if (!b) return 0;
    int state = 0;
    if (b->fFlags & kCacheFlagLocked) state |= 0x80;
    if (b->fFlags & kCacheFlagPurgeable) state |= kCacheStatePurgeable;
    if (b->fFlags & kCacheFlagResource) state |= kCacheStateResource;
    return static_cast<SignedByte>(state);
}

KZ_CACHE_RAW void CacheHSetState(Handle h, SignedByte state) {
    if (!h) return;
    if (!IsCacheHandle(h)) {
        HSetState(h, state);
        return;
    }
    CacheBlock* b = LiveBlock(h);
    if (!b) return;
    const auto bits = static_cast<uint8_t>(state);
    // The state replaces all flags, so the in-use flag has to be put back; without it the block
    // would count as free.
    uint8_t flags = kCacheFlagInUse;
    if (bits & 0x80) flags |= kCacheFlagLocked;
    if (bits & kCacheStatePurgeable) flags |= kCacheFlagPurgeable;
    if (bits & kCacheStateResource) flags |= kCacheFlagResource;
    b->fFlags = flags;
}

// What disposing of the block would add to CacheFreeBytes; 0 for a heap handle.
KZ_CACHE_RAW int32_t CacheBlockFootprint(Handle h) {
    CacheBlock* b = IsCacheHandle(h) ? LiveBlock(h) : nullptr;
    SetEngineError(noErr);
    return b ? Footprint(b) : 0;
}

KZ_CACHE_RAW int16_t CacheGetBlockKind(Handle h) {
    CacheBlock* b = IsCacheHandle(h) ? LiveBlock(h) : nullptr;
    return b ? static_cast<int16_t>(b->fKind) : 0;
}

// A sum over scattered blocks with their headers, so an allocation well below this figure can
// still need a compaction.
KZ_CACHE_RAW int32_t CacheFreeBytes() {
    return gCache.fZone ? gCache.fZone->fFreeBytes : 0;
}

KZ_CACHE_RAW void CacheReplaceHandle(Handle oldHandle, Handle newHandle) {
    if (!oldHandle || oldHandle == newHandle) return;
    if (!IsCacheHandle(oldHandle)) {
        DisposeHandle(oldHandle);
        return;
    }
    CacheBlock* oldBlock = LiveBlock(oldHandle);
    if (!oldBlock) return;
    // The freed block may have merged with its neighbours, so the place on offer can begin lower
    // and be larger than the old block.
    CacheBlock* freed = FreeBlock(oldBlock);
    ReturnMasterPointer(reinterpret_cast<char**>(oldHandle));
    // Only a movable cache block takes the freed place: a heap handle stays in the heap.
    CacheBlock* newBlock = IsCacheHandle(newHandle) ? LiveBlock(newHandle) : nullptr;
    if (!newBlock || (newBlock->fFlags & kCacheFlagLocked)) return;
    const int32_t n = newBlock->fSize;
    const int64_t r = Rounded(n);
    if (freed->fSize < r) return;
    TakeBlock(freed, n, static_cast<int32_t>(r));
    // The new handle stays the same and only its data address changes, so pointers read from it
    // earlier no longer hold.
    MoveBlockData(newBlock, freed, n);
    FreeBlock(newBlock);
}

// One pass upwards with an open gap, runStart and runLength. A movable block goes into the first
// recorded hole that takes it, else down to the start of the gap, which then moves up past it. A
// fixed block closes the gap and turns it into a hole. Headers are out of date during the pass, so
// nothing may allocate until it ends.
KZ_CACHE_RAW void CacheCompact() {
    CacheZone* z = gCache.fZone;
    if (!z) return;
    const bool savedNoPurge = gCache.fNoPurge;
    gCache.fNoPurge = true;
    Hole holes[kCacheCompactionHoles];
    int32_t holeCount = 0;
    char* runStart = nullptr;
    int32_t runLength = 0;
    // The header just below the current run, at its final place.
    CacheBlock* below = nullptr;
    CacheBlock* sentinel = Sentinel();
    CacheBlock* b = First();
    while (b != sentinel) {
        // Read before anything moves, because sliding b can overwrite its header.
        CacheBlock* next = Next(b);
        if (IsFree(b)) {
            if (!runStart) {
                runStart = reinterpret_cast<char*>(b);
                runLength = 0;
            }
            runLength += Footprint(b);
        } else if (!IsMovable(b)) {
            if (runStart) {
                auto* free = reinterpret_cast<CacheBlock*>(runStart);
                WriteFreeHeader(free, runLength - kCacheBlockHeaderSize, below);
                SetPrevious(b, free);
                // When the list is full the gap is still a proper free block; later blocks are
                // just not offered it.
                if (holeCount < kCacheCompactionHoles)
                    holes[holeCount++] = Hole{runStart, runLength, below};
                runStart = nullptr;
            }
            below = b;
        } else {
            const int32_t oldFootprint = Footprint(b);
            bool placed = false;
            for (int32_t i = 0; i < holeCount && !placed; ++i) {
                Hole& hole = holes[i];
                // The unrounded size is enough, since hole lengths are multiples of 4: 41 bytes
                // need 57, and the smallest hole that passes has 60, which holds 44 + 16.
                if (hole.fLength < b->fSize + kCacheBlockHeaderSize) continue;
                CacheBlock* to = SlideBlock(b, hole.fStart);
                SetPrevious(to, hole.fPrevious);
                const int32_t footprint = Footprint(to);
                hole.fStart += footprint;
                hole.fLength -= footprint;
                hole.fPrevious = to;
                // At most 12 bytes are left over, which with a slop of at most 3 after the slide
                // makes 15. The fixed block above must then link to this block, as no free block
                // stands between them.
                if (hole.fLength < kCacheBlockHeaderSize) {
                    // Too small for a header: the rest joins the block's slop.
                    to->fSlop = static_cast<uint8_t>(to->fSlop + hole.fLength);
                    z->fFreeBytes -= hole.fLength;
                    SetPrevious(Next(to), to);
                    for (int32_t j = i; j + 1 < holeCount; ++j)
                        holes[j] = holes[j + 1];
                    --holeCount;
                }
                placed = true;
            }
            if (placed) {
                // The place left behind joins the gap or opens one. below stays the same, because
                // the last block under the gap has not changed.
                if (!runStart) {
                    runStart = reinterpret_cast<char*>(b);
                    runLength = 0;
                }
                runLength += oldFootprint;
            } else if (runStart) {
                CacheBlock* to = SlideBlock(b, runStart);
                SetPrevious(to, below);
                const int32_t footprint = Footprint(to);
                // Moving up leaves the gap as long as before, except for slop the slide cut off:
                // from 15 to 3 it grows by 12.
                runLength += oldFootprint - footprint;
                runStart += footprint;
                below = to;
            } else {
                below = b;
            }
        }
        b = next;
    }
    if (runStart) {
        auto* free = reinterpret_cast<CacheBlock*>(runStart);
        WriteFreeHeader(free, runLength - kCacheBlockHeaderSize, below);
        SetPrevious(sentinel, free);
    }
    // What is left of each hole starts higher than when the hole was recorded, so its header is
    // written now and the fixed block above is linked to it.
    for (int32_t i = 0; i < holeCount; ++i) {
        auto* free = reinterpret_cast<CacheBlock*>(holes[i].fStart);
        WriteFreeHeader(free, holes[i].fLength - kCacheBlockHeaderSize, holes[i].fPrevious);
        SetPrevious(Next(free), free);
    }
    // Old headers may now lie in the middle of a block, so no earlier rover can be kept.
    SetRover(nullptr);
    gCache.fNoPurge = savedNoPurge;
    ReshadeZone();
}

Handle CacheHandleBeingResized() {
    return gCache.fBeingResized;
}

bool CacheNoPurge() {
    return gCache.fNoPurge;
}

// --- checks ---

namespace {

// Always answers false, so that a check can report and leave in one return.
bool Broken(CacheZoneRuleBreak* found, const char* rule, std::string where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = std::move(where);
    }
    return false;
}

std::string At(const void* p) {
    return "offset " + std::to_string(static_cast<const char*>(p) - gCache.fBase);
}

} // namespace

// Stops at the first broken rule; the census is zeroed at the start and filled only when all rules
// hold. Valid between operations only: during an allocation a slot can be neither free nor owned.
KZ_CACHE_RAW bool CheckCacheZone(CacheZoneRuleBreak* found, CacheZoneCensus* census) {
    CacheZoneCensus counts;
    if (census) *census = counts;
    CacheZone* z = gCache.fZone;
    if (!z) return true;
    char* base = gCache.fBase;
    auto* first = reinterpret_cast<CacheBlock*>(base + kCacheZoneHeaderSize);
    if (z->fFirstBlock != RefOf(first)) return Broken(found, "Z1", "first block");
    CacheBlock* sentinel = Sentinel();
    const int64_t size = reinterpret_cast<char*>(sentinel) + kCacheEndSentinelSize - base;
    if (size < kCacheMinimumRegion || size > gCache.fRegionBytes)
        return Broken(found, "Z1", "end sentinel at " + At(sentinel));
    if (sentinel->fSize != -1 || sentinel->fFlags != 0 || sentinel->fMasterPointer != 0)
        return Broken(found, "Z1", "end sentinel header");
    if (z->fLargestBlock != size - kCacheZoneOverhead ||
        z->fMasterPointersPerBlock != kCacheMasterPointersPerBlock)
        return Broken(found, "Z1", "zone header words");

    // Z2 to Z5: the walk. Master-pointer areas are gathered for Z5 and Z6.
    struct Area {
        char** fFirst;
        int32_t fCount;
    };
    std::vector<Area> areas;
    areas.push_back(Area{z->fMasterSlots, kCacheMasterSlotsInZone});
    int64_t freeBytes = 0;
    CacheBlock* previous = nullptr;
    bool rover = z->fRover == 0 || z->fRover == RefOf(sentinel);
    std::vector<CacheBlock*> owned;
    for (CacheBlock* b = first; b != sentinel;) {
        char* p = reinterpret_cast<char*>(b);
        // The address is tested before the size is read, so that no header is read across the
        // sentinel.
        if (p + kCacheBlockHeaderSize > reinterpret_cast<char*>(sentinel) || b->fSize < 0 ||
            (reinterpret_cast<uintptr_t>(p) & 3) != 0)
            return Broken(found, "Z2", "block at " + At(b) + " runs past the end sentinel");
        if (b->fPrevious != (previous ? RefOf(previous) : 0))
            return Broken(found, "Z2", "previous link of the block at " + At(b));
        if (z->fRover == RefOf(b)) rover = true;
        ++counts.fBlocks;
        if (IsFree(b)) {
            ++counts.fFreeBlocks;
            if (b->fMasterPointer || b->fSlop || b->fKind || (b->fSize & 3))
                return Broken(found, "Z4", "free block at " + At(b));
            // FreeBlock merges at once, so two free blocks in a row mean that a merge was left
            // out.
            if (previous && IsFree(previous))
                return Broken(found, "Z4", "free neighbours at " + At(previous) + ", " + At(b));
            freeBytes += Footprint(b);
            const int32_t size = b->fSize;
            if (size > counts.fLargestFree) counts.fLargestFree = size;
        } else {
            counts.fBytesInUse += Footprint(b);
            if (!(b->fFlags & kCacheFlagInUse) || b->fSlop >= 20 || ((b->fSize + b->fSlop) & 3))
                return Broken(found, "Z5",
                              "block in use at " + At(b) + " (size " + std::to_string(b->fSize) +
                                  ", slop " + std::to_string(b->fSlop) + ", flags " +
                                  std::to_string(b->fFlags) + ")");
            if (b->fMasterPointer) {
                owned.push_back(b);
            } else if (b->fKind == kCacheKindMasterPointers) {
                ++counts.fMasterPointerBlocks;
                areas.push_back(Area{MasterSlotsOf(b), kCacheMasterPointersPerBlock});
            }
        }
        previous = b;
        b = Next(b);
        // The loop ends only when b meets the sentinel exactly, so a size that leads past it has
        // to stop the walk here.
        if (reinterpret_cast<char*>(b) > reinterpret_cast<char*>(sentinel))
            return Broken(found, "Z2", "the block at " + At(previous) + " passes the sentinel");
    }
    if (sentinel->fPrevious != (previous ? RefOf(previous) : 0))
        return Broken(found, "Z2", "previous link of the end sentinel");
    if (freeBytes != z->fFreeBytes)
        return Broken(found, "Z3",
                      "free bytes " + std::to_string(z->fFreeBytes) + ", blocks " +
                          std::to_string(freeBytes));
    auto inArea = [&](const void* slot) {
        for (const Area& a : areas) {
            const auto* s = static_cast<char* const*>(slot);
            if (s >= a.fFirst && s < a.fFirst + a.fCount &&
                (reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(a.fFirst)) %
                        sizeof(char*) ==
                    0)
                return true;
        }
        return false;
    };
    for (CacheBlock* b : owned) {
        char** slot = FromRef32As<char*>(b->fMasterPointer);
        // The slot has to point back at the block, which also rules out two blocks sharing one
        // slot.
        if (!inArea(slot) || *slot != DataOf(b))
            return Broken(found, "Z5", "master pointer of the block at " + At(b));
    }
    // Z6: the free list, and every slot either free or owned by one block.
    int64_t total = 0;
    for (const Area& a : areas)
        total += a.fCount;
    std::unordered_set<const void*> ownedSlots;
    for (CacheBlock* b : owned)
        ownedSlots.insert(FromRef32(b->fMasterPointer));
    uint32_t ref = z->fFreeMasterList;
    while (ref) {
        char** slot = FromRef32As<char*>(ref);
        if (!inArea(slot)) return Broken(found, "Z6", "free master pointer outside the areas");
        if (ownedSlots.count(slot)) return Broken(found, "Z6", "a free slot belongs to a block");
        // A list with more entries than there are slots must have come back on itself.
        if (++counts.fFreeMasterPointers > total) return Broken(found, "Z6", "a cycle");
        ref = RefOf(*slot);
        if (*slot && !ref) return Broken(found, "Z6", "a link outside the arena");
    }
    if (counts.fFreeMasterPointers + static_cast<int64_t>(ownedSlots.size()) != total)
        return Broken(found, "Z6",
                      std::to_string(total - counts.fFreeMasterPointers -
                                     static_cast<int64_t>(ownedSlots.size())) +
                          " master pointers neither free nor owned");
    if (!rover) return Broken(found, "Z7", "rover");
    counts.fHandles = static_cast<int32_t>(owned.size());
    if (census) *census = counts;
    return true;
}
