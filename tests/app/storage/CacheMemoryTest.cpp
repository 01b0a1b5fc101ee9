/*
 * Drives the cache's handle allocator inside a 64 KB region and compares what it does with exact
 * byte counts, block places and error codes. The fixed tests build a small layout of blocks,
 * change one thing, and then read the zone through a census and a rule check that walks the whole
 * zone. Block contents carry a pattern made from a seed, so a block that moved without its data
 * shows up. After them a random workload runs the same operations against a model kept in a map,
 * with the rule check after each step. In address sanitizer builds, two death tests also touch
 * bytes that no live block owns.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CacheRegion.h"
#include "storage/StorageErrors.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"

using kzstoragetest::CacheRegion;

namespace {

constexpr int32_t kRegion = 64 * 1024;

::testing::AssertionResult ZoneHolds() {
    // The rule that broke and the place where it broke go into the assertion's message, so a
    // failing EXPECT_TRUE(ZoneHolds()) tells which rule to look at.
    CacheZoneRuleBreak found;
    if (CheckCacheZone(&found)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
}

// Uses the rule check only for its counts: the verdict is dropped, so a test that also cares about
// a sound zone has to call ZoneHolds() as well.
CacheZoneCensus Census() {
    CacheZoneCensus census;
    CheckCacheZone(nullptr, &census);
    return census;
}

// Where the lowest block's data begins: the zone header of 104 bytes plus one block header of 16
// gives offset 120. Tests compare against it to prove that a block took the lowest place.
char* FirstData(const CacheRegion& region) {
    return region.Base() + kCacheZoneHeaderSize + kCacheBlockHeaderSize;
}

// Byte i is seed + 7 * i, cut to eight bits: seed 1 gives 1, 8, 15 and so on. As 7 is odd the
// pattern repeats only after 256 bytes, so data shifted by a smaller distance does not pass
// Holds().
void Fill(Handle h, uint8_t seed) {
    const int32_t n = CacheGetHandleSize(h);
    for (int32_t i = 0; i < n; ++i)
        (*h)[i] = static_cast<char>(seed + i * 7);
}

// The count is passed in rather than read from the handle, because after growing only the old
// bytes carry the pattern; the new ones have no defined content.
bool Holds(Handle h, uint8_t seed, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if ((*h)[i] != static_cast<char>(seed + i * 7)) return false;
    return true;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// region. A failed ASSERT in SetUp() keeps the test body from running.
class CacheMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ASSERT_TRUE(region.Ok());
    }
    CacheRegion region{kRegion};
};

// --- the zone's own edge cases ---

TEST_F(CacheMemoryTest, ANewRegionHoldsOneFreeBlock) {
    // The master pointers of this build are pointer-sized, so the zone header is 104 bytes and
    // the first free block region - 140 (region - 108 with 4-byte master pointers).
    const CacheZoneCensus census = Census();
    EXPECT_EQ(census.fBlocks, 1);
    EXPECT_EQ(census.fFreeBlocks, 1);
    EXPECT_EQ(census.fLargestFree, kRegion - 140);
    // Free bytes include the free block's 16-byte header while the largest free size does not, so
    // with a single free block the two differ by 16: region - 124 against region - 140.
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124);
    EXPECT_EQ(census.fFreeMasterPointers, 8);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, OneByteTakesAFourByteBlockAndSplitsTheRestOff) {
    Handle h = CacheNewHandle(1, kCacheKindRecordImage);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsCacheHandle(h));
    EXPECT_EQ(*h, FirstData(region));
    EXPECT_EQ(CacheGetHandleSize(h), 1);
    EXPECT_EQ(CacheBlockFootprint(h), 20); // size 1 + slop 3 + header 16
    EXPECT_EQ(CacheGetBlockKind(h), kCacheKindRecordImage);
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124 - 20);
    // Still one free block: the remainder was split off and no second hole appeared. Disposing
    // merges the two again, which is why one block is left at the end.
    EXPECT_EQ(Census().fFreeBlocks, 1);
    EXPECT_TRUE(ZoneHolds());
    CacheDisposeHandle(h);
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124);
    EXPECT_EQ(Census().fBlocks, 1);
    EXPECT_TRUE(ZoneHolds());
}

// A remainder is split off only if it can hold at least a 16-byte header. With a hole of 64, a
// request for 49 rounds to 52 and 52 + 16 = 68 does not fit, so the footprint is 64 + 16 = 80; a
// request for 48 needs exactly 64 and leaves a bare header.
TEST_F(CacheMemoryTest, AFreeBlockUpToFifteenBytesTooLargeIsTakenWhole) {
    struct Case {
        int32_t hole, request, footprint;
        bool whole;
    };
    // Holes of 40 bytes: 28 (rounded 28, 40 < 44) is taken whole with slop 12; 24 (40 >= 40)
    // splits off an empty free block of 0 bytes; 37 rounds to 40 and is whole with slop 3.
    const Case cases[] = {
        {40, 28, 56, true}, {40, 37, 56, true},  {40, 24, 40, false},
        {64, 49, 80, true}, {64, 48, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Starts the zone afresh for each row, which drops the blocks of the row before without
        // disposing of them; handles from an earlier row must not be used after this.
        ASSERT_EQ(CacheInitZone(kRegion), noErr);
        Handle hole = CacheNewHandle(c.hole, kCacheKindWork);
        const int32_t rest = Census().fLargestFree;
        // With the rest taken, the hole is the only free space, so the request below has to land
        // in it.
        Handle filler = CacheNewHandle(rest, kCacheKindWork); // takes the rest whole
        ASSERT_NE(filler, nullptr);
        ASSERT_EQ(CacheFreeBytes(), 0);
        CacheDisposeHandle(hole);
        ASSERT_EQ(CacheFreeBytes(), c.hole + 16);
        Handle h = CacheNewHandle(c.request, kCacheKindWork);
        ASSERT_TRUE(IsCacheHandle(h));
        EXPECT_EQ(*h, FirstData(region));
        EXPECT_EQ(CacheBlockFootprint(h), c.footprint);
        // Either 0, when the hole was taken whole, or 16, the header of the empty free block: 40 +
        // 16 - 40 for the request of 24.
        EXPECT_EQ(CacheFreeBytes(), c.hole + 16 - c.footprint);
        EXPECT_EQ(Census().fFreeBlocks, c.whole ? 0 : 1);
        EXPECT_TRUE(ZoneHolds());
    }
}

TEST_F(CacheMemoryTest, TheNinthHandleMakesAMasterPointerBlockAsLowAsPossible) {
    std::vector<Handle> handles;
    for (int i = 0; i < 8; ++i) {
        handles.push_back(CacheNewHandle(100 + i, kCacheKindWork));
        Fill(handles.back(), static_cast<uint8_t>(i));
    }
    // The first eight handles use the master pointers in the zone header, so no block had to be
    // made for them yet.
    EXPECT_EQ(Census().fMasterPointerBlocks, 0);
    EXPECT_EQ(Census().fFreeMasterPointers, 0);
    Handle ninth = CacheNewHandle(10, kCacheKindWork);
    ASSERT_TRUE(IsCacheHandle(ninth));
    const CacheZoneCensus census = Census();
    EXPECT_EQ(census.fMasterPointerBlocks, 1);
    // One slot less than a full block, because the ninth handle uses the first one.
    EXPECT_EQ(census.fFreeMasterPointers, kCacheMasterPointersPerBlock - 1);
    // The block of master pointers took the region's first place; its first slot is the
    // ninth handle; the eight blocks that stood there moved with their data.
    EXPECT_EQ(reinterpret_cast<char*>(ninth), FirstData(region));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Holds(handles[size_t(i)], static_cast<uint8_t>(i), 100 + i)) << i;
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, FreeingBetweenTwoFreeBlocksLeavesOneBlockWithBothHeaders) {
    Handle a = CacheNewHandle(64, kCacheKindWork);
    Handle b = CacheNewHandle(64, kCacheKindWork);
    Handle c = CacheNewHandle(64, kCacheKindWork);
    // Takes the rest of the region, so that c has no free neighbour above it and the counts below
    // concern a, b and c alone.
    Handle d = CacheNewHandle(Census().fLargestFree, kCacheKindWork);
    ASSERT_EQ(CacheFreeBytes(), 0);
    CacheDisposeHandle(a);
    CacheDisposeHandle(c);
    EXPECT_EQ(Census().fFreeBlocks, 2);
    CacheDisposeHandle(b);
    const CacheZoneCensus census = Census();
    EXPECT_EQ(census.fFreeBlocks, 1);
    // The merged block keeps one header; the other two become usable space: 192 + 32 = 224 bytes.
    EXPECT_EQ(census.fLargestFree, 3 * 64 + 2 * 16);
    EXPECT_TRUE(ZoneHolds());
    CacheDisposeHandle(d);
}

TEST_F(CacheMemoryTest, GrowingIntoAFreeNeighbourKeepsTheDataInPlace) {
    Handle a = CacheNewHandle(100, kCacheKindWork);
    Handle b = CacheNewHandle(200, kCacheKindWork);
    Handle c = CacheNewHandle(50, kCacheKindWork);
    Fill(a, 1);
    CacheDisposeHandle(b);
    char* place = *a;
    // The block's own 100 bytes, the freed neighbour's 16-byte header and its 200 bytes make 316,
    // enough for 300 without a move. The block c behind them ends the room there.
    EXPECT_EQ(CacheSetHandleSize(a, 300), noErr);
    EXPECT_EQ(*a, place);
    EXPECT_EQ(CacheGetHandleSize(a), 300);
    EXPECT_TRUE(Holds(a, 1, 100));
    EXPECT_TRUE(ZoneHolds());
    // Locked: -117 and nothing changes.
    CacheHLock(a);
    EXPECT_EQ(CacheSetHandleSize(a, 2000), memLockedErr);
    EXPECT_EQ(gLastError, memLockedErr);
    EXPECT_EQ(CacheGetHandleSize(a), 300);
    EXPECT_EQ(*a, place);
    CacheHUnlock(a);
    // Shrinking splits the rest off in place.
    EXPECT_EQ(CacheSetHandleSize(a, 10), noErr);
    EXPECT_EQ(*a, place);
    // 10 bytes round up to 12, and the header adds 16.
    EXPECT_EQ(CacheBlockFootprint(a), 28);
    EXPECT_TRUE(ZoneHolds());
    // Growing past every neighbour moves the block, data and all.
    EXPECT_EQ(CacheSetHandleSize(a, 4000), noErr);
    EXPECT_NE(*a, place);
    EXPECT_TRUE(Holds(a, 1, 10));
    EXPECT_TRUE(ZoneHolds());
    CacheDisposeHandle(c);
    CacheDisposeHandle(a);
    // Equal to the empty zone's value: moving and splitting left no bytes behind, and three
    // handles needed no block of master pointers, which would have stayed.
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124);
}

// Purging costs cached data that has to be read again, so a request that even an empty zone could
// not hold must fail before any purge. The purge generation tells the two kinds of failure apart:
// it stays the same if no purge ran.
TEST_F(CacheMemoryTest, ARequestLargerThanTheLargestBlockFailsWithoutPurging) {
    const uint32_t generation = PurgeGeneration();
    SetCacheHeapFallback(false);
    EXPECT_EQ(CacheNewHandleMaybeHeap(kRegion - 140 + 1, kCacheKindWork), nullptr);
    EXPECT_EQ(gLastError, memFullErr);
    EXPECT_EQ(PurgeGeneration(), generation);
    // One that would fit the region but not what is free purges first.
    Handle big = CacheNewHandle(kRegion / 2, kCacheKindWork);
    // After the first half, 65536 - 124 - 32768 - 16 = 32628 bytes are free, less than the 32768
    // asked for, so this request gets as far as the purge and still fails.
    EXPECT_EQ(CacheNewHandleMaybeHeap(kRegion / 2, kCacheKindWork), nullptr);
    EXPECT_NE(PurgeGeneration(), generation);
    // The largest block itself fits an empty zone.
    CacheDisposeHandle(big);
    Handle all = CacheNewHandleMaybeHeap(kRegion - 140, kCacheKindWork);
    EXPECT_TRUE(IsCacheHandle(all));
    EXPECT_EQ(CacheFreeBytes(), 0);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, CompactionLeavesALockedBlockAndFillsTheHoleBelowIt) {
    Handle a = CacheNewHandle(200, kCacheKindWork);
    Handle locked = CacheNewHandle(100, kCacheKindWork);
    Handle b = CacheNewHandle(300, kCacheKindWork);
    Handle c = CacheNewHandle(150, kCacheKindWork);
    Handle d = CacheNewHandle(400, kCacheKindWork);
    Fill(c, 3);
    Fill(d, 4);
    Fill(locked, 9);
    CacheHLock(locked);
    char* lockedPlace = *locked;
    char* firstPlace = *a;
    CacheDisposeHandle(a);
    CacheDisposeHandle(b);
    // Before this call the order is a hole of 200, the locked block, a hole of 300, then c and d.
    // Data pointers taken earlier hold afterwards only for the locked block; the others must be
    // read again through their handles.
    CacheCompact();
    EXPECT_TRUE(ZoneHolds());
    EXPECT_EQ(*locked, lockedPlace);
    EXPECT_TRUE(Holds(locked, 9, 100));
    // c (150) fits the 200-byte hole below the locked block; d (400) does not and slides down
    // behind the locked block.
    EXPECT_EQ(*c, firstPlace);
    EXPECT_TRUE(Holds(c, 3, 150));
    // The locked block's 100 bytes need no rounding, so the next header follows at once and d's
    // data starts 16 bytes further on.
    EXPECT_EQ(*d, lockedPlace + 100 + 16);
    EXPECT_TRUE(Holds(d, 4, 400));
    // The hole keeps its last 48 bytes (216 - 168) as a free block of 32.
    EXPECT_EQ(Census().fFreeBlocks, 2);
}

// --- faults mended ---

TEST_F(CacheMemoryTest, ANegativeSizeMakesAnEmptyBlock) {
    for (int32_t size : {-1, -5, INT32_MIN}) {
        Handle h = CacheNewHandle(size, kCacheKindWork);
        ASSERT_TRUE(IsCacheHandle(h)) << size;
        EXPECT_EQ(CacheGetHandleSize(h), 0);
        EXPECT_EQ(CacheBlockFootprint(h), 16);
        EXPECT_EQ(CacheSetHandleSize(h, size), noErr);
        EXPECT_EQ(CacheGetHandleSize(h), 0);
        EXPECT_TRUE(ZoneHolds());
        CacheDisposeHandle(h);
    }
    // A size whose rounding would overflow is refused, not wrapped.
    EXPECT_EQ(CacheNewHandleMaybeHeap(INT32_MAX, kCacheKindWork), nullptr);
    Handle h = CacheNewHandle(8, kCacheKindWork);
    // A refused resize leaves the block as it was, so the size is still 8 afterwards.
    EXPECT_EQ(CacheSetHandleSize(h, INT32_MAX), memFullErr);
    EXPECT_EQ(CacheGetHandleSize(h), 8);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, ReplacingPutsTheNewDataInTheOldPlace) {
    Handle old = CacheNewHandle(120, kCacheKindRecordImage);
    // Lies between the two blocks, so the replacement gets to the old place only by a real move
    // and not by merging with a neighbour.
    Handle keep = CacheNewHandle(10, kCacheKindWork);
    Handle replacement = CacheNewHandle(100, kCacheKindFieldValue);
    Fill(replacement, 5);
    char* oldPlace = *old;
    CacheReplaceHandle(old, replacement);
    EXPECT_EQ(*replacement, oldPlace);
    EXPECT_TRUE(Holds(replacement, 5, 100));
    EXPECT_EQ(CacheGetBlockKind(replacement), kCacheKindFieldValue);
    EXPECT_TRUE(ZoneHolds());
    CacheDisposeHandle(keep);
    CacheDisposeHandle(replacement);
    // The old handle was used up by the replacement, so only two handles are disposed of here and
    // yet the whole region is free again.
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124);
}

TEST_F(CacheMemoryTest, ReplacingNeverMovesAHeapHandleOrALockedBlockIntoTheRegion) {
    Handle old = CacheNewHandle(120, kCacheKindRecordImage);
    Handle heap = NewHandle(50);
    std::memset(*heap, 0x5A, 50);
    // The old block is freed although the replacement stays on the heap: the free count below is
    // that of an empty zone.
    CacheReplaceHandle(old, heap);
    EXPECT_FALSE(IsCacheHandle(heap));
    EXPECT_TRUE(kzplat::IsLiveHandle(heap));
    EXPECT_EQ(GetHandleSize(heap), 50);
    EXPECT_EQ((*heap)[49], 0x5A);
    EXPECT_EQ(CacheFreeBytes(), kRegion - 124);
    DisposeHandle(heap);

    Handle second = CacheNewHandle(120, kCacheKindRecordImage);
    Handle locked = CacheNewHandle(40, kCacheKindWork);
    CacheHLock(locked);
    char* place = *locked;
    CacheReplaceHandle(second, locked);
    EXPECT_EQ(*locked, place);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, AFullRegionFallsBackToTheHeap) {
    Handle all = CacheNewHandle(kRegion - 140, kCacheKindWork);
    ASSERT_TRUE(IsCacheHandle(all));
    SetCacheHeapFallback(false);
    // The fallback switch governs only the MaybeHeap call; the plain call a few lines below still
    // gets a heap handle with the switch off.
    EXPECT_EQ(CacheNewHandleMaybeHeap(10, kCacheKindWork), nullptr);
    EXPECT_EQ(gLastError, memFullErr);
    Handle heap = CacheNewHandle(10, kCacheKindWork);
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(IsCacheHandle(heap));
    EXPECT_TRUE(kzplat::IsLiveHandle(heap));
    // Every operation serves the heap handle through the Memory Manager.
    EXPECT_EQ(CacheSetHandleSize(heap, 30), noErr);
    EXPECT_EQ(CacheGetHandleSize(heap), 30);
    CacheHLock(heap);
    EXPECT_TRUE(CacheIsLocked(heap));
    EXPECT_EQ(CacheHGetState(heap) & kHandleLockedMask, kHandleLockedMask);
    CacheHUnlock(heap);
    EXPECT_FALSE(CacheIsLocked(heap));
    // The footprint counts bytes in the region, so a heap handle has none.
    EXPECT_EQ(CacheBlockFootprint(heap), 0);
    CacheDisposeHandle(heap);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, AHandleThatIsNotLiveIsRefused) {
    Handle h = CacheNewHandle(32, kCacheKindWork);
    CacheDisposeHandle(h);
    const int32_t free = CacheFreeBytes();
    CacheDisposeHandle(h); // a second time: the slot is on the free list
    EXPECT_EQ(gLastError, memWZErr);
    EXPECT_EQ(CacheFreeBytes(), free);
    EXPECT_EQ(CacheSetHandleSize(h, 64), memWZErr);
    EXPECT_TRUE(ZoneHolds());
}

TEST_F(CacheMemoryTest, StateBitsFollowTheMemoryManagersForm) {
    Handle h = CacheNewHandle(16, kCacheKindWork);
    EXPECT_EQ(CacheHGetState(h), 0);
    CacheHSetState(h, static_cast<SignedByte>(0x80 | 0x40 | 0x20));
    EXPECT_TRUE(CacheIsLocked(h));
    // The cast is needed because a SignedByte with its top bit set is negative and would not
    // compare equal to 0xE0.
    EXPECT_EQ(static_cast<uint8_t>(CacheHGetState(h)), 0xE0);
    CacheHSetState(h, 0x40);
    EXPECT_FALSE(CacheIsLocked(h));
    // Setting the state replaces the bits instead of adding to them: 0x40 alone clears the lock
    // bit 0x80.
    EXPECT_EQ(CacheHGetState(h), 0x40);
    EXPECT_TRUE(ZoneHolds());
}

// The small sizes give a quarter of the region, the larger ones one megabyte times the natural
// logarithm of the size in megabytes: about 1.1 MB for 3 MB and 2.77 MB for 16 MB, a share that
// shrinks as the region grows.
TEST_F(CacheMemoryTest, PurgeQuantumFollowsTheRegionSize) {
    constexpr int32_t kMB = 1024 * 1024;
    EXPECT_EQ(ComputePurgeQuantum(kMB), kMB / 4);
    EXPECT_EQ(ComputePurgeQuantum(2 * kMB), kMB / 2);
    EXPECT_EQ(ComputePurgeQuantum(3 * kMB), static_cast<int32_t>(kMB * std::log(3.0)));
    EXPECT_EQ(ComputePurgeQuantum(16 * kMB), static_cast<int32_t>(kMB * std::log(16.0)));
}

// --- a seeded workload, checked after every step ---

struct Tracked {
    uint8_t seed;
    int32_t size;
    bool locked;
    // Meaningful only while locked is set; it is taken at the moment of locking.
    char* place;
};

// Compares the model with the allocator. An ASSERT here leaves only this function, so the caller
// has to ask HasFatalFailure() before it goes on.
void CheckTracked(const std::map<Handle, Tracked>& live, int32_t regionBytes, int step) {
    int32_t cacheHandles = 0;
    for (const auto& [h, t] : live) {
        ASSERT_EQ(CacheGetHandleSize(h), t.size) << "step " << step;
        ASSERT_TRUE(Holds(h, t.seed, t.size)) << "step " << step;
        if (t.locked) {
            ASSERT_EQ(*h, t.place) << "a locked block moved at step " << step;
        }
        // Handles that fell back to the heap are left out, since the zone's census cannot know
        // them.
        if (IsCacheHandle(h)) ++cacheHandles;
    }
    const CacheZoneCensus census = Census();
    ASSERT_EQ(census.fHandles, cacheHandles) << "step " << step;
    ASSERT_EQ(census.fBytesInUse + CacheFreeBytes(), regionBytes - 124) << "step " << step;
}

class CacheWorkload : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CacheWorkload, EveryStepKeepsTheRules) {
    kzplat::ResetForTest();
    CacheRegion region(16 * 4096);
    ASSERT_TRUE(region.Ok());
    std::mt19937 random(GetParam());
    std::map<Handle, Tracked> live;
    // Must not be called on an empty map: live.size() - 1 would wrap round. The workload allocates
    // whenever the map is empty.
    auto pick = [&]() {
        auto it = live.begin();
        std::advance(it, std::uniform_int_distribution<size_t>(0, live.size() - 1)(random));
        return it;
    };
    // Four size classes with equal chances mix many small blocks with some of up to 11999 bytes,
    // so holes of very different sizes arise and the region also fills up.
    auto sizeOf = [&]() {
        switch (random() % 4) {
        case 0:
            return int32_t(random() % 16);
        case 1:
            return int32_t(random() % 600);
        case 2:
            return int32_t(random() % 3000);
        default:
            return int32_t(random() % 12000);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        // Of ten draws four allocate, two dispose, two resize, one toggles a lock and one replaces
        // or compacts. Allocations outnumber disposals, which pushes the workload towards a full
        // region and the heap.
        const unsigned op = random() % 10;
        if (op < 4 || live.empty()) {
            const int32_t size = sizeOf();
            Handle h = CacheNewHandle(size, kCacheKindWork);
            ASSERT_NE(h, nullptr);
            const auto seed = static_cast<uint8_t>(random());
            for (int32_t i = 0; i < size; ++i)
                (*h)[i] = static_cast<char>(seed + i * 7);
            live[h] = Tracked{seed, size, false, nullptr};
        } else if (op < 6) {
            auto it = pick();
            if (it->second.locked) CacheHUnlock(it->first);
            CacheDisposeHandle(it->first);
            live.erase(it);
        } else if (op < 8) {
            auto it = pick();
            Tracked& t = it->second;
            const int32_t size = sizeOf();
            const OSErr err = CacheSetHandleSize(it->first, size);
            // A locked block in the region refuses any new size, a smaller one included.
            if (t.locked && IsCacheHandle(it->first)) {
                ASSERT_EQ(err, memLockedErr);
            } else if (err == noErr) {
                // Carries the pattern on into the new bytes, so that the next check can cover the
                // whole block; when shrinking the loop does not run.
                for (int32_t i = t.size; i < size; ++i)
                    (*it->first)[i] = static_cast<char>(t.seed + i * 7);
                t.size = size;
            } else {
                // The model keeps its old size here, so the following check proves that a failed
                // resize changed neither size nor data.
                ASSERT_EQ(err, memFullErr);
            }
        } else if (op == 8) {
            auto it = pick();
            Tracked& t = it->second;
            if (t.locked) {
                CacheHUnlock(it->first);
                t.locked = false;
            } else if (IsCacheHandle(it->first)) {
                CacheHLock(it->first);
                t.locked = true;
                t.place = *it->first;
            }
        } else if (live.size() >= 2) {
            auto a = pick();
            auto b = pick();
            if (a != b && !a->second.locked) {
                if (!(b->second.locked)) {
                    const Tracked t = b->second;
                    Handle replacement = b->first;
                    CacheReplaceHandle(a->first, replacement);
                    // The replaced handle is gone after the call and must leave the model. Erasing
                    // a map entry does not disturb the other iterator.
                    live.erase(a);
                    live[replacement] = t;
                }
            } else {
                // Reached when both draws hit the same entry or the first one is locked, so
                // compaction runs at random moments, with locked blocks in the region.
                CacheCompact();
            }
        }
        CacheZoneRuleBreak found;
        ASSERT_TRUE(CheckCacheZone(&found))
            << "step " << step << ": " << found.fRule << " " << found.fWhere;
        CheckTracked(live, region.Bytes(), step);
        if (HasFatalFailure()) return;
    }
    for (auto& [h, t] : live) {
        if (t.locked) CacheHUnlock(h);
        CacheDisposeHandle(h);
    }
    const CacheZoneCensus census = Census();
    EXPECT_EQ(census.fHandles, 0);
    // With no handles left, the blocks still in use are exactly those of master pointers, which
    // stay in the zone once made.
    EXPECT_EQ(census.fBlocks - census.fFreeBlocks, census.fMasterPointerBlocks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CacheWorkload, ::testing::Values(1u, 2u, 3u, 17u, 1234u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// --- the sanitizer tree catches a write past a block ---

#if defined(__SANITIZE_ADDRESS__)
TEST(CacheMemoryDeathTest, AWritePastABlockIsCaught) {
    // This style starts the test binary again for the child process instead of going on in a
    // forked copy, which is the sturdier way if other threads run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 64 bytes need no slop, so data[64] is the first byte behind the block and belongs to the
    // next block's header. The pointer is volatile so that the write is really made.
    EXPECT_DEATH(
        {
            kzplat::ResetForTest();
            CacheRegion region(kRegion);
            Handle h = CacheNewHandle(64, kCacheKindWork);
            Handle after = CacheNewHandle(64, kCacheKindWork);
            (void)after;
            volatile char* data = *h;
            data[64] = 1;
        },
        "use-after-poison");
}

TEST(CacheMemoryDeathTest, AReadOfFreedSpaceIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The data pointer is fetched before the handle is disposed of; reading through the handle
    // afterwards would go through a freed slot instead.
    EXPECT_DEATH(
        {
            kzplat::ResetForTest();
            CacheRegion region(kRegion);
            Handle h = CacheNewHandle(64, kCacheKindWork);
            volatile char* data = *h;
            CacheDisposeHandle(h);
            (void)data[8];
        },
        "use-after-poison");
}
#endif

} // namespace
