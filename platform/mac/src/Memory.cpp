// Memory Manager over the low arena. A Handle points at a master cell whose first field is the
// master pointer; unlocked blocks move when they cannot grow in place, locked ones never move.
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>

#include "../os/posix/Arena.h"

namespace {

using kzplat::arena::MasterCell;

// Result of the last call that reports one; MemError reads it without clearing it.
OSErr gMemErr = noErr;
// Asked to release memory when the arena refuses a request; null when none is installed.
GrowZoneUPP gGrowZone = nullptr;
// Makes ResizeCell move every unlocked block it resizes, even one that could stay in place, so a
// pointer kept across a resize goes stale at once.
bool gScramble = false;
// Makes each AllocateBlock call first purge every purgeable, unlocked block.
bool gPurgeAll = false;
// What FreeMem answers when no budget is set: 64 MB.
constexpr long kDefaultFreeMem = 64L << 20;
// The handle state bits of a master cell, as HGetState answers them.
constexpr uint8_t kLocked = static_cast<uint8_t>(kHandleLockedMask);
constexpr uint8_t kPurgeable = static_cast<uint8_t>(kHandlePurgeableMask);
constexpr uint8_t kResource = static_cast<uint8_t>(kHandleIsResourceMask);
// The bits HSetState accepts; it drops all others.
constexpr uint8_t kStateBits = kLocked | kPurgeable | kResource;

inline void SetErr(OSErr e) {
    gMemErr = e;
}

// Null when the handle is not a live master cell. The calls below go through this before they
// touch a cell, and turn null into an error code.
MasterCell* CellOf(Handle h) {
    return kzplat::arena::FindMasterCell(h);
}

// Frees the block but keeps the cell, so the handle itself stays valid with a null master pointer
// and size 0. ResizeCell can later give it a new block.
void PurgeIfAllowed(MasterCell* cell) {
    if ((cell->state & kPurgeable) && !(cell->state & kLocked) && cell->ptr) {
        kzplat::arena::Free(cell->ptr);
        cell->ptr = nullptr;
        cell->size = 0;
    }
}

// Allocates from the arena, asking the grow zone for the shortfall until it declines.
void* AllocateBlock(size_t bytes) {
    if (gPurgeAll) kzplat::arena::ForEachMasterCell(PurgeIfAllowed);
    // At most eight tries, so a grow zone that keeps claiming progress cannot loop forever. A
    // result of 0 or less ends the tries early.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (void* p = kzplat::arena::Allocate(bytes)) return p;
        if (!gGrowZone) break;
        size_t budget = kzplat::arena::Budget();
        size_t used = kzplat::arena::BytesInUse();
        // With a budget of 1000, 900 in use and 300 requested, the grow zone is asked for 200.
        // With no budget, or one already used up, it is asked for the full request.
        size_t missing = budget && budget > used ? bytes - (budget - used) : bytes;
        if (gGrowZone(static_cast<Size>(missing)) <= 0) break;
    }
    return nullptr;
}

Handle MakeHandle(Size byteCount, bool clear) {
    if (byteCount < 0) {
        SetErr(paramErr);
        return nullptr;
    }
    // The cell is taken first; if the block then cannot be had, only the cell has to go back.
    MasterCell* cell = kzplat::arena::NewMasterCell();
    if (!cell) {
        SetErr(memFullErr);
        return nullptr;
    }
    void* data = AllocateBlock(static_cast<size_t>(byteCount));
    if (!data) {
        kzplat::arena::FreeMasterCell(cell);
        SetErr(memFullErr);
        return nullptr;
    }
    if (clear) std::memset(data, 0, static_cast<size_t>(byteCount));
    cell->ptr = static_cast<char*>(data);
    cell->size = static_cast<uint32_t>(byteCount);
    SetErr(noErr);
    // The handle is the cell's own address, so a later move changes the master pointer and leaves
    // the handle good.
    return reinterpret_cast<Handle>(cell);
}

// Gives the cell's block the new size, moving it when allowed; keeps size and bytes on failure.
bool ResizeCell(MasterCell* cell, size_t newSize) {
    bool locked = (cell->state & kLocked) != 0;
    if (!cell->ptr) { // purged or emptied: a fresh block
        void* data = AllocateBlock(newSize);
        if (!data) return false;
        cell->ptr = static_cast<char*>(data);
        cell->size = static_cast<uint32_t>(newSize);
        return true;
    }
    bool moveAnyway = gScramble && !locked;
    if (!moveAnyway && kzplat::arena::ResizeInPlace(cell->ptr, newSize)) {
        cell->size = static_cast<uint32_t>(newSize);
        return true;
    }
    // Code may hold the address of a locked block, so failing is the only choice once it cannot
    // grow in place.
    if (locked) return false;
    void* data = AllocateBlock(newSize);
    if (!data) return false;
    // Copies the smaller of the two sizes: growing from 10 to 20 bytes copies 10 and leaves the
    // last 10 unset, shrinking from 20 to 10 also copies 10.
    std::memcpy(data, cell->ptr, cell->size < newSize ? cell->size : newSize);
    // The old block is freed only after the copy, so a move needs room for both blocks at once.
    kzplat::arena::Free(cell->ptr);
    cell->ptr = static_cast<char*>(data);
    cell->size = static_cast<uint32_t>(newSize);
    return true;
}

} // namespace

extern "C" {

OSErr MemError(void) {
    return gMemErr;
}

Handle NewHandle(Size byteCount) {
    return MakeHandle(byteCount, false);
}
Handle NewHandleClear(Size byteCount) {
    return MakeHandle(byteCount, true);
}

// The handle has a cell but no block; SetHandleSize or ReallocateHandle gives it one.
Handle NewEmptyHandle(void) {
    MasterCell* cell = kzplat::arena::NewMasterCell();
    SetErr(cell ? noErr : memFullErr);
    return reinterpret_cast<Handle>(cell);
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode) {
    Handle h = NewHandle(byteCount);
    // The code is also left for MemError, so resultCode may be null.
    if (resultCode) *resultCode = gMemErr;
    return h;
}

void DisposeHandle(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(h ? memWZErr : nilHandleErr);
        return;
    }
    // The state bits are not consulted: a locked handle is disposed like any other.
    if (cell->ptr) kzplat::arena::Free(cell->ptr);
    kzplat::arena::FreeMasterCell(cell);
    SetErr(noErr);
}

Size GetHandleSize(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(h ? memWZErr : nilHandleErr);
        return 0;
    }
    // An emptied or purged handle answers 0 with nilHandleErr, while a real block of zero bytes
    // answers 0 with noErr; MemError tells them apart.
    SetErr(cell->ptr ? noErr : nilHandleErr);
    return static_cast<Size>(cell->size);
}

void SetHandleSize(Handle h, Size newSize) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(h ? memWZErr : nilHandleErr);
        return;
    }
    if (newSize < 0) {
        SetErr(paramErr);
        return;
    }
    // memFullErr also covers a locked block that could not grow in place, even when the arena has
    // room elsewhere.
    SetErr(ResizeCell(cell, static_cast<size_t>(newSize)) ? noErr : memFullErr);
}

void ReallocateHandle(Handle h, Size byteCount) {
    MasterCell* cell = CellOf(h);
    if (!cell || byteCount < 0) {
        SetErr(cell ? paramErr : nilHandleErr);
        return;
    }
    // The old contents are dropped first, so ResizeCell takes its fresh-block path and copies
    // nothing. If that fails, the handle stays valid but empty.
    if (cell->ptr) {
        kzplat::arena::Free(cell->ptr);
        cell->ptr = nullptr;
        cell->size = 0;
    }
    SetErr(ResizeCell(cell, static_cast<size_t>(byteCount)) ? noErr : memFullErr);
}

void EmptyHandle(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return;
    }
    if (cell->state & kLocked) {
        SetErr(memLockedErr);
        return;
    }
    if (cell->ptr) kzplat::arena::Free(cell->ptr);
    cell->ptr = nullptr;
    cell->size = 0;
    SetErr(noErr);
}

// Replaces the caller's handle with a copy of its contents. The original stays allocated, so the
// caller must keep another reference to dispose of it; its state bits are not carried over.
OSErr HandToHand(Handle* theHndl) {
    MasterCell* cell = theHndl ? CellOf(*theHndl) : nullptr;
    if (!cell || !cell->ptr) {
        SetErr(nilHandleErr);
        return nilHandleErr;
    }
    Size size = static_cast<Size>(cell->size);
    Handle copy = NewHandle(size);
    if (!copy) return gMemErr;
    std::memcpy(*copy, cell->ptr, static_cast<size_t>(size));
    *theHndl = copy;
    return noErr;
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size) {
    // The upper limit keeps the size within the cell's 32-bit size field. A null source is
    // accepted only for size 0.
    if (!dstHndl || size < 0 || size > 0x7FFFFFFF || (size > 0 && !srcPtr)) {
        SetErr(paramErr);
        return paramErr;
    }
    Handle h = NewHandle(static_cast<Size>(size));
    if (!h) {
        *dstHndl = nullptr;
        return gMemErr;
    }
    if (size) std::memcpy(*h, srcPtr, static_cast<size_t>(size));
    *dstHndl = h;
    return noErr;
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, long size) {
    MasterCell* cell = CellOf(hand2);
    // The sum is taken in 64 bits so that it cannot wrap before it is compared; negative sizes are
    // refused earlier in the condition.
    if (!cell || size < 0 || (size > 0 && !ptr1) ||
        static_cast<uint64_t>(cell->size) + static_cast<uint64_t>(size) > 0x7FFFFFFF) {
        SetErr(cell ? paramErr : nilHandleErr);
        return gMemErr;
    }
    // The old size is read now because ResizeCell overwrites it, while cell->ptr is read after the
    // call because the block may have moved.
    size_t old = cell->size;
    if (!ResizeCell(cell, old + static_cast<size_t>(size))) {
        SetErr(memFullErr);
        return memFullErr;
    }
    if (size) std::memmove(cell->ptr + old, ptr1, static_cast<size_t>(size));
    SetErr(noErr);
    return noErr;
}

void HLock(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return;
    }
    // The lock is a single bit and not a count: one HUnlock undoes any number of HLock calls.
    cell->state |= kLocked;
    SetErr(noErr);
}

void HLockHi(Handle h) {
    HLock(h);
}

void HUnlock(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return;
    }
    cell->state &= static_cast<uint8_t>(~kLocked);
    SetErr(noErr);
}

SignedByte HGetState(Handle h) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return 0;
    }
    SetErr(noErr);
    // A caller can save this value, lock the handle and later pass it to HSetState, which restores
    // an earlier lock where HUnlock would drop it.
    return static_cast<SignedByte>(cell->state);
}

void HSetState(Handle h, SignedByte flags) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return;
    }
    cell->state = static_cast<uint8_t>(flags) & kStateBits;
    SetErr(noErr);
}

// Bits are set before others are cleared, so a bit in both masks ends up clear. With both masks 0
// it just checks the handle and sets the error.
static void ChangeState(Handle h, uint8_t set, uint8_t clear) {
    MasterCell* cell = CellOf(h);
    if (!cell) {
        SetErr(nilHandleErr);
        return;
    }
    cell->state = static_cast<uint8_t>((cell->state | set) & ~clear);
    SetErr(noErr);
}

void HPurge(Handle h) {
    ChangeState(h, kPurgeable, 0);
}
void HNoPurge(Handle h) {
    ChangeState(h, 0, kPurgeable);
}
void HSetRBit(Handle h) {
    ChangeState(h, kResource, 0);
}
void HClrRBit(Handle h) {
    ChangeState(h, 0, kResource);
}
// Moves nothing: it only reports whether the handle is valid.
void MoveHHi(Handle h) {
    ChangeState(h, 0, 0);
}

Ptr NewPtr(Size byteCount) {
    if (byteCount < 0) {
        SetErr(paramErr);
        return nullptr;
    }
    // No master cell stands behind a pointer block, so it can be neither moved nor purged.
    void* p = AllocateBlock(static_cast<size_t>(byteCount));
    SetErr(p ? noErr : memFullErr);
    return static_cast<Ptr>(p);
}

Ptr NewPtrClear(Size byteCount) {
    Ptr p = NewPtr(byteCount);
    if (p) std::memset(p, 0, static_cast<size_t>(byteCount));
    return p;
}

void DisposePtr(Ptr p) {
    if (!kzplat::arena::IsLiveBlock(p)) {
        // Disposing of null counts as success; any other address that is not a live block gives
        // memWZErr.
        SetErr(p ? memWZErr : noErr);
        return;
    }
    kzplat::arena::Free(p);
    SetErr(noErr);
}

Size GetPtrSize(Ptr p) {
    if (!kzplat::arena::IsLiveBlock(p)) {
        SetErr(memWZErr);
        return 0;
    }
    SetErr(noErr);
    return static_cast<Size>(kzplat::arena::RequestedSize(p));
}

void SetPtrSize(Ptr p, Size newSize) {
    if (!kzplat::arena::IsLiveBlock(p) || newSize < 0) {
        SetErr(newSize < 0 ? paramErr : memWZErr);
        return;
    }
    // The caller holds the address itself, so the block can only be resized where it is;
    // memFullErr may come back while the arena still has room elsewhere.
    SetErr(kzplat::arena::ResizeInPlace(p, static_cast<size_t>(newSize)) ? noErr : memFullErr);
}

long FreeMem(void) {
    size_t budget = kzplat::arena::Budget();
    if (!budget) return kDefaultFreeMem;
    size_t used = kzplat::arena::BytesInUse();
    // Use at or above the budget answers 0, because the unsigned subtraction would otherwise wrap
    // to a huge number.
    return used >= budget ? 0 : static_cast<long>(budget - used);
}

// Answers all the free bytes and not the longest free run, so a request of this size can still
// fail.
long MaxBlock(void) {
    return FreeMem();
}

// Moves no blocks and ignores the size requested.
Size CompactMem(Size) {
    return static_cast<Size>(FreeMem());
}

void SetGrowZone(GrowZoneUPP growZone) {
    gGrowZone = growZone;
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount) {
    // memmove allows the two ranges to overlap; zero and negative counts do nothing.
    if (byteCount > 0 && srcPtr != destPtr)
        std::memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
    BlockMove(srcPtr, destPtr, byteCount);
}

} // extern "C"

namespace kzplat {

// Zero removes the budget, and FreeMem then gives its fixed answer.
void SetMemoryBudget(size_t bytes) {
    arena::SetBudget(bytes);
}
void SetHeapScramble(bool on) {
    gScramble = on;
}
void SetPurgeAll(bool on) {
    gPurgeAll = on;
}
bool IsLiveHandle(Handle h) {
    return arena::FindMasterCell(h) != nullptr;
}
bool IsLivePtr(const void* p) {
    return arena::IsLiveBlock(p);
}
bool IsArenaAddress(const void* p) {
    // Ready is tested first, so Contains is not called on an arena that has not been set up.
    return arena::Ready() && arena::Contains(p);
}
size_t ArenaBytesInUse() {
    return arena::BytesInUse();
}
size_t ArenaBlocksInUse() {
    return arena::BlocksInUse();
}

// Resets the settings and the last error only; blocks and handles still in use stay allocated.
void ResetMemoryForTest() {
    arena::SetBudget(0);
    gScramble = false;
    gPurgeAll = false;
    gGrowZone = nullptr;
    gMemErr = noErr;
}

} // namespace kzplat
