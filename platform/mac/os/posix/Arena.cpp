// The low arena. Blocks carry a 16-byte boundary-tag header; free blocks up to 4 KiB sit in
// exact-size bins (segregated fit), larger ones in a size-ordered map (best fit). Neighbouring
// free blocks merge, and a free block at the end of the used range goes back to the untouched
// tail. Under the sanitizers headers, slack and freed payloads are poisoned.
#include "Arena.h"

#include "FaultSteps.h"

#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <map>

#if defined(KZ_SANITIZE) || defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KZ_ASAN 1
// The allocator reads and writes headers and free links that it keeps poisoned itself, so the
// functions touching them must not be instrumented; otherwise the sanitizer would report the
// allocator's own work.
#define KZ_NO_ASAN __attribute__((no_sanitize("address")))
#define KZ_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KZ_ASAN 0
#define KZ_NO_ASAN
#define KZ_POISON(p, n) ((void)(p), (void)(n))
#define KZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kzplat::arena {
namespace {

constexpr uint32_t kHeader = 16;
// Under the sanitizer each block ends in at least 16 poisoned bytes, so a write just past the
// payload is caught before it reaches the next header.
constexpr uint32_t kRedZone = KZ_ASAN ? 16 : 0;
constexpr uint32_t kMinPayload = 16;
// A header plus the smallest payload. A free block keeps its FreeLinks in that payload, so nothing
// smaller can be filed.
constexpr uint32_t kMinBlock = 32;
constexpr uint32_t kSmallMax = 4096; // largest block size kept in an exact-size bin
// The bin index is the block size divided by 16: 32 goes to bin 2 and 4096 to bin 256. Bins 0 and
// 1 stay empty because no block is that small.
constexpr uint32_t kBinCount = kSmallMax / 16 + 1;
constexpr size_t kMasterBytes = 64u << 20; // room for 4 Mi master cells
constexpr uint16_t kMagic = 0xA7E5;
constexpr uint16_t kUsed = 1;

// Adding size to a block's offset gives the next block, and subtracting prevSize gives the one
// before. Whoever changes a size must therefore also update the following block's prevSize, or
// topPrevSize for the last block.
struct BlockHeader {
    uint32_t size;      // whole block, header included; multiple of 16
    uint32_t prevSize;  // size of the block physically before, 0 for the first
    uint32_t requested; // bytes asked for (used blocks)
    uint16_t flags;
    uint16_t magic;
};
static_assert(sizeof(BlockHeader) == kHeader);

// Written into the payload of a free small block. The links are offsets from the arena's base, and
// 0 ends a list, which works because the blocks start after the master cells and never at offset
// 0.
struct FreeLinks {
    uint32_t next;
    uint32_t prev;
};

// The range is laid out as master cells, then blocks from heapStart to top, then the untouched
// tail up to reserved. Nothing here locks this state, so calls from several threads must not
// overlap.
struct State {
    char* base = nullptr;
    size_t reserved = 0;
    // master cells
    size_t masterTop = 0;            // bytes of the master range handed out so far
    MasterCell* freeCells = nullptr; // linked through ptr
    // blocks
    uint32_t heapStart = 0; // offset of the first block
    uint32_t top = 0;       // offset of the untouched tail
    // Size of the last block before top, 0 when there is none; it becomes the prevSize of the next
    // block cut from the tail.
    uint32_t topPrevSize = 0;
    // Bit i is set exactly while bins[i] holds a block, so that a search can skip empty bins a
    // word at a time.
    uint64_t binBits[(kBinCount + 63) / 64] = {};
    uint32_t bins[kBinCount] = {};
    std::multimap<uint32_t, uint32_t>* large = nullptr; // size -> offset
    // Sums the bytes asked for, without headers, rounding or master cells; the budget is measured
    // against this.
    size_t inUse = 0;
    size_t liveBlocks = 0; // blocks and master cells handed out
    size_t budget = 0;
    bool tried = false;
};

State g;

// The result is checked because a kernel that does not know MAP_FIXED_NOREPLACE takes the address
// as a mere hint and may map elsewhere. A range ending above the limit is unmapped and counts as a
// failure. MAP_NORESERVE lets a range of nearly 2 GiB be claimed without setting swap aside for
// it.
void* TryMap(uintptr_t hint, size_t size, int extra) {
    void* p = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | extra, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a + size > (KZ_ASAN ? 0x7FFF0000ull : 0x100000000ull)) {
        munmap(p, size);
        return nullptr;
    }
    return p;
}

bool Reserve() {
    // The mapping is attempted once; after a failure every later call answers false without trying
    // again.
    if (g.tried) return g.base != nullptr;
    g.tried = true;
    struct Try {
        uintptr_t hint;
        size_t size;
        int flags;
    };
#if KZ_ASAN
    // Below the sanitizer's shadow memory, which starts just under 2 GiB.
    const Try tries[] = {{0x10000000, 0x60000000, MAP_FIXED_NOREPLACE},
                         {0, 0x30000000, MAP_32BIT},
                         {0, 0x10000000, MAP_32BIT}};
#else
    // Largest first: the upper half up to 0xFFFFF000, then 1 MiB to 2 GiB, then smaller ranges
    // wherever the kernel finds room in the low 2 GiB.
    const Try tries[] = {{0x80000000, 0x7FFFF000, MAP_FIXED_NOREPLACE},
                         {0x100000, 0x7FF00000, MAP_FIXED_NOREPLACE},
                         {0, 0x38000000, MAP_32BIT},
                         {0, 0x10000000, MAP_32BIT}};
#endif
    for (const Try& t : tries) {
        if (void* p = TryMap(t.hint, t.size, t.flags)) {
            g.base = static_cast<char*>(p);
            g.reserved = t.size;
            break;
        }
    }
    if (!g.base) {
        std::fprintf(stderr, "kzmac: no address range below 4 GiB could be reserved\n");
        return false;
    }
    g.large = new std::multimap<uint32_t, uint32_t>();
    g.heapStart = static_cast<uint32_t>(kMasterBytes);
    g.top = g.heapStart;
    return true;
}

inline BlockHeader* At(uint32_t off) {
    return reinterpret_cast<BlockHeader*>(g.base + off);
}
inline uint32_t OffsetOf(const void* p) {
    return static_cast<uint32_t>(static_cast<const char*>(p) - g.base);
}
inline char* PayloadOf(uint32_t off) {
    return g.base + off + kHeader;
}

// For 100 bytes without a red zone, 16 + 100 rounds up to a block of 128; for 0 bytes the minimum
// payload gives 32. The first limit keeps the sum within 32 bits.
bool BlockSizeFor(size_t bytes, uint32_t* out) {
    if (bytes > 0x7FFFFFF0u) return false;
    size_t payload = bytes < kMinPayload ? kMinPayload : bytes;
    size_t total = (kHeader + payload + kRedZone + 15) & ~size_t(15);
    if (total > 0xFFFFFFF0u) return false;
    *out = static_cast<uint32_t>(total);
    return true;
}

KZ_NO_ASAN FreeLinks* LinksOf(uint32_t off) {
    return reinterpret_cast<FreeLinks*>(PayloadOf(off));
}

KZ_NO_ASAN void BinInsert(uint32_t off) {
    BlockHeader* b = At(off);
    b->flags = 0;
    b->magic = kMagic;
    if (b->size <= kSmallMax) {
        uint32_t i = b->size / 16;
        FreeLinks* l = LinksOf(off);
        l->prev = 0;
        l->next = g.bins[i];
        if (g.bins[i]) LinksOf(g.bins[i])->prev = off;
        g.bins[i] = off;
        g.binBits[i / 64] |= uint64_t(1) << (i % 64);
    } else {
        uint32_t size = b->size; // by value: the map's inline code is instrumented
        g.large->emplace(size, off);
    }
}

// The bin or map key is worked out from the block's present size, so this must run before the size
// is changed by a merge.
KZ_NO_ASAN void BinRemove(uint32_t off) {
    BlockHeader* b = At(off);
    if (b->size <= kSmallMax) {
        uint32_t i = b->size / 16;
        FreeLinks* l = LinksOf(off);
        if (l->prev)
            LinksOf(l->prev)->next = l->next;
        else
            g.bins[i] = l->next;
        if (l->next) LinksOf(l->next)->prev = l->prev;
        if (!g.bins[i]) g.binBits[i / 64] &= ~(uint64_t(1) << (i % 64));
    } else {
        uint32_t size = b->size;
        // Several blocks can have the same size, so the entry is picked out by its offset.
        auto range = g.large->equal_range(size);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == off) {
                g.large->erase(it);
                break;
            }
        }
    }
}

// A free block of at least `total` bytes, taken out of its bin; 0 when none.
KZ_NO_ASAN uint32_t TakeFree(uint32_t total) {
    if (total <= kSmallMax) {
        for (uint32_t i = total / 16; i < kBinCount;) {
            // The shift drops the bins that are too small. For a total of 48 the search starts at
            // bin 3; if only bin 5 is filled, the lowest set bit is 2, and 3 + 2 leads to an
            // 80-byte block.
            uint64_t word = g.binBits[i / 64] >> (i % 64);
            if (word == 0) {
                i = (i / 64 + 1) * 64;
                continue;
            }
            i += static_cast<uint32_t>(std::countr_zero(word));
            if (i >= kBinCount) break;
            uint32_t off = g.bins[i];
            BinRemove(off);
            return off;
        }
    }
    // Small requests come here too when no bin can serve them. The first entry not below total is
    // the smallest block that fits.
    auto it = g.large->lower_bound(total);
    if (it == g.large->end()) return 0;
    uint32_t off = it->second;
    g.large->erase(it);
    return off;
}

KZ_NO_ASAN void SetNextPrevSize(uint32_t off) {
    uint32_t next = off + At(off)->size;
    if (next == g.top)
        g.topPrevSize = At(off)->size;
    else
        At(next)->prevSize = At(off)->size;
}

// Marks the block free, merges it with free neighbours and files it (or gives it back to the
// untouched tail).
KZ_NO_ASAN void Release(uint32_t off) {
    BlockHeader* b = At(off);
    b->flags = 0;
    uint32_t next = off + b->size;
    // Free neighbours are merged at every release, so two free blocks never lie side by side and
    // one look in each direction is enough.
    if (next != g.top && !(At(next)->flags & kUsed)) {
        BinRemove(next);
        b->size += At(next)->size;
    }
    // A prevSize of 0 marks the first block, which has nothing before it to merge with.
    if (b->prevSize) {
        uint32_t prev = off - b->prevSize;
        if (!(At(prev)->flags & kUsed)) {
            BinRemove(prev);
            At(prev)->size += b->size;
            off = prev;
            b = At(off);
        }
    }
    KZ_POISON(reinterpret_cast<char*>(b), b->size);
    // The block now before top is in use or does not exist, since a free one was merged above, so
    // top need not move back any further.
    if (off + b->size == g.top) {
        g.top = off;
        g.topPrevSize = b->prevSize;
        return;
    }
    SetNextPrevSize(off);
    BinInsert(off);
}

// Cuts the used block at off down to `total` bytes when the rest can form a block.
KZ_NO_ASAN void SplitTail(uint32_t off, uint32_t total) {
    BlockHeader* b = At(off);
    if (b->size - total < kMinBlock) return;
    uint32_t rest = off + total;
    BlockHeader* r = At(rest);
    r->size = b->size - total;
    r->prevSize = total;
    r->requested = 0;
    r->flags = kUsed;
    r->magic = kMagic;
    b->size = total;
    SetNextPrevSize(rest);
    Release(rest);
}

KZ_NO_ASAN void MarkUsed(uint32_t off, size_t bytes) {
    BlockHeader* b = At(off);
    b->flags = kUsed;
    b->magic = kMagic;
    b->requested = static_cast<uint32_t>(bytes);
    // Everything is poisoned first and then exactly the requested bytes are opened, so the slack
    // after them is guarded too: for 100 bytes under the sanitizer, the last 28 bytes of a
    // 144-byte block.
    KZ_POISON(reinterpret_cast<char*>(b), b->size);
    KZ_UNPOISON(PayloadOf(off), bytes);
}

// Range, alignment and offset are tested before the header is read, so a null or foreign pointer
// is turned away without being followed. Free, ResizeInPlace and RequestedSize all rely on the
// null answer.
KZ_NO_ASAN BlockHeader* UsedHeader(const void* payload) {
    if (!payload || !Contains(payload)) return nullptr;
    uintptr_t p = reinterpret_cast<uintptr_t>(payload);
    if ((p & 15) != 0) return nullptr;
    uint32_t off = OffsetOf(payload);
    if (off < g.heapStart + kHeader || off - kHeader >= g.top) return nullptr;
    BlockHeader* b = At(off - kHeader);
    if (b->magic != kMagic || !(b->flags & kUsed)) return nullptr;
    return b;
}

bool WithinBudget(size_t add) {
    // A budget of 0 means no limit.
    return g.budget == 0 || g.inUse + add <= g.budget;
}

} // namespace

bool Ready() {
    return Reserve();
}

bool Contains(const void* p) {
    const char* c = static_cast<const char*>(p);
    return g.base && c >= g.base && c < g.base + g.reserved;
}

bool IsLowAddress(const void* p) {
    if (!p || (!g.tried && !Reserve())) return false;
    const char* c = static_cast<const char*>(p);
    return g.base && c >= g.base && c < g.base + g.reserved;
}

KZ_NO_ASAN void* Allocate(size_t bytes) {
    // Asked before anything else, so the fault step is consulted on every call, even one that the
    // budget or the arena would refuse.
    if (steps::Fails(StepKind::Allocation)) return nullptr;
    uint32_t total;
    if (!Reserve() || !BlockSizeFor(bytes, &total) || !WithinBudget(bytes)) return nullptr;
    uint32_t off = TakeFree(total);
    if (off) {
        // Must come before SplitTail: releasing the rest looks at the block before it, and an
        // unmarked block would be taken for a free neighbour and merged back.
        At(off)->flags = kUsed;
        SplitTail(off, total);
    } else {
        // Added as size_t so that the sum cannot wrap. The tail is touched only when no free block
        // fits.
        if (size_t(g.top) + total > g.reserved) return nullptr;
        off = g.top;
        BlockHeader* b = At(off);
        b->size = total;
        b->prevSize = g.topPrevSize;
        g.top += total;
        g.topPrevSize = total;
    }
    MarkUsed(off, bytes);
    g.inUse += bytes;
    ++g.liveBlocks;
    return PayloadOf(off);
}

KZ_NO_ASAN void Free(void* payload) {
    BlockHeader* b = UsedHeader(payload);
    if (!b) return;
    g.inUse -= b->requested;
    --g.liveBlocks;
    Release(OffsetOf(b));
}

// The payload's address and contents stay as they are; only the block's end moves. Every refusal
// comes before the first change, which is what leaves the block intact on false.
KZ_NO_ASAN bool ResizeInPlace(void* payload, size_t bytes) {
    BlockHeader* b = UsedHeader(payload);
    uint32_t total;
    if (!b || !BlockSizeFor(bytes, &total)) return false;
    size_t old = b->requested;
    // Only growth can be refused by the fault step or the budget; shrinking skips both.
    if (bytes > old && (steps::Fails(StepKind::Allocation) || !WithinBudget(bytes - old)))
        return false;
    uint32_t off = OffsetOf(b);
    if (total > b->size) {
        uint32_t next = off + b->size;
        if (next == g.top) {
            if (size_t(off) + total > g.reserved) return false;
            g.top = off + total;
            g.topPrevSize = total;
            b->size = total;
        } else {
            BlockHeader* n = At(next);
            if ((n->flags & kUsed) || b->size + n->size < total) return false;
            // The neighbour leaves its bin while its size still matches. It is absorbed whole, and
            // SplitTail below gives back what is not needed.
            BinRemove(next);
            b->size += n->size;
            SetNextPrevSize(off);
        }
    }
    // Also does the shrinking: going from 100 to 40 bytes without a red zone cuts a 128-byte block
    // to 64 and frees the other 64.
    SplitTail(off, total);
    b->requested = static_cast<uint32_t>(bytes);
    KZ_POISON(reinterpret_cast<char*>(b), b->size);
    KZ_UNPOISON(PayloadOf(off), bytes);
    g.inUse = g.inUse - old + bytes;
    return true;
}

KZ_NO_ASAN size_t RequestedSize(const void* payload) {
    BlockHeader* b = UsedHeader(payload);
    // A live block of zero bytes also answers 0; IsLiveBlock tells the two cases apart.
    return b ? b->requested : 0;
}

bool IsLiveBlock(const void* payload) {
    return UsedHeader(payload) != nullptr;
}

KZ_NO_ASAN bool FindBlockHolding(const void* p, const void** start, size_t* bytesFromP) {
    if (!p || !Contains(p)) return false;
    const uint32_t target = OffsetOf(p);
    if (target < g.heapStart || target >= g.top) return false;
    for (uint32_t off = g.heapStart; off < g.top;) {
        const BlockHeader* b = At(off);
        // A damaged header ends the walk. The minimum size also guarantees that each turn moves
        // forward.
        if (b->magic != kMagic || b->size < kMinBlock || b->size > g.top - off) return false;
        if (target < off + b->size) {
            const uint32_t payload = off + kHeader;
            // Header and slack do not count as held. With 100 bytes requested, an address 30 bytes
            // into the payload reports 70 remaining, while one at 100 reports no block.
            if (!(b->flags & kUsed) || target < payload || target - payload >= b->requested)
                return false;
            if (start) *start = g.base + payload;
            if (bytesFromP) *bytesFromP = b->requested - (target - payload);
            return true;
        }
        off += b->size;
    }
    return false;
}

KZ_NO_ASAN MasterCell* NewMasterCell() {
    if (steps::Fails(StepKind::Allocation) || !Reserve()) return nullptr;
    MasterCell* cell = g.freeCells;
    if (cell) {
        KZ_UNPOISON(cell, sizeof(MasterCell));
        // The next free cell is read out of ptr, so this has to happen before the fields are reset
        // below.
        g.freeCells = reinterpret_cast<MasterCell*>(cell->ptr);
    } else {
        if (g.masterTop + sizeof(MasterCell) > kMasterBytes) return nullptr;
        cell = reinterpret_cast<MasterCell*>(g.base + g.masterTop);
        g.masterTop += sizeof(MasterCell);
    }
    cell->ptr = nullptr;
    cell->size = 0;
    cell->state = 0;
    cell->live = kLiveMark;
    cell->reserved = 0;
    ++g.liveBlocks;
    return cell;
}

KZ_NO_ASAN void FreeMasterCell(MasterCell* cell) {
    // Null, foreign and already freed cells are ignored; without this test a second free would put
    // the cell on the list twice.
    if (!FindMasterCell(cell)) return;
    --g.liveBlocks;
    cell->live = 0;
    cell->ptr = reinterpret_cast<char*>(g.freeCells);
    g.freeCells = cell;
    // The freed cell stays poisoned so that a stale handle's *h is caught.
    KZ_POISON(cell, sizeof(MasterCell));
}

KZ_NO_ASAN MasterCell* FindMasterCell(const void* h) {
    if (!g.base || !h) return nullptr;
    const char* c = static_cast<const char*>(h);
    // Only cells handed out so far are considered, and the address must fall on a cell's start;
    // after that the live mark separates used cells from freed ones.
    if (c < g.base || c >= g.base + g.masterTop) return nullptr;
    if ((c - g.base) % sizeof(MasterCell) != 0) return nullptr;
    MasterCell* cell = reinterpret_cast<MasterCell*>(const_cast<char*>(c));
    return cell->live == kLiveMark ? cell : nullptr;
}

KZ_NO_ASAN void ForEachMasterCell(void (*fn)(MasterCell*)) {
    for (size_t off = 0; off < g.masterTop; off += sizeof(MasterCell)) {
        MasterCell* cell = reinterpret_cast<MasterCell*>(g.base + off);
        // The cell is not touched after fn returns and the bound is read anew each turn, so fn may
        // free the cell it is given.
        if (cell->live == kLiveMark) fn(cell);
    }
}

size_t BytesInUse() {
    return g.inUse;
}

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

bool ProtectPages(void* start, size_t bytes, bool read, bool write, bool execute) {
    // The last byte is tested, not the end, because a range that reaches the arena's end has its
    // end address outside. The range must not be empty.
    if (!Contains(start) || !Contains(static_cast<char*>(start) + bytes - 1)) return false;
    const int prot = (read ? PROT_READ : 0) | (write ? PROT_WRITE : 0) | (execute ? PROT_EXEC : 0);
    return mprotect(start, bytes, prot) == 0;
}

void DiscardPages(void* start, size_t bytes) {
    if (!Contains(start) || !Contains(static_cast<char*>(start) + bytes - 1)) return;
    madvise(start, bytes, MADV_DONTNEED);
}

size_t BlocksInUse() {
    return g.liveBlocks;
}
void SetBudget(size_t bytes) {
    // A budget below the present use frees nothing; it only makes later allocations and growth
    // fail.
    g.budget = bytes;
}
size_t Budget() {
    return g.budget;
}

} // namespace kzplat::arena
