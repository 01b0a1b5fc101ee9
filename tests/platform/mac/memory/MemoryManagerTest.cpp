/*
 * Exercises the Memory Manager calls on handles and pointers that live in an arena below 4 GiB. A
 * handle points to a master cell that holds the block's address, so the tests keep the handle and
 * read the cell again after a call that may move the block. Calls report failure through MemError,
 * which is read straight after the call it belongs to. The budget, scramble and purge switches act
 * on the whole arena, and the tests that set a budget lift it before they end. A sanitizer build
 * adds death tests for stale and overrunning accesses.
 */
#include <gtest/gtest.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

bool Below4G(const void* p) {
    return reinterpret_cast<uintptr_t>(p) < 0x100000000ull;
}

// Byte i holds seed + 7 × i, cut to eight bits. The pattern repeats only after 256 bytes, so bytes
// moved to a slightly wrong offset are noticed.
void FillPattern(Handle h, uint8_t seed) {
    Size n = GetHandleSize(h);
    for (Size i = 0; i < n; ++i)
        (*h)[i] = static_cast<char>(seed + i * 7);
}

// The length is passed in so that just the part that must survive a resize is checked. Both sides
// are cut to uint8_t because plain char may be signed and the sum can pass 255.
bool HasPattern(Handle h, uint8_t seed, Size n) {
    for (Size i = 0; i < n; ++i)
        if (static_cast<uint8_t>((*h)[i]) != static_cast<uint8_t>(seed + i * 7)) return false;
    return true;
}

TEST(MemoryManager, HandlesAndPointersLiveBelow4GiB) {
    Handle h = NewHandle(100);
    Ptr p = NewPtr(100);
    ASSERT_TRUE(h && p);
    EXPECT_TRUE(Below4G(h));
    EXPECT_TRUE(Below4G(*h));
    EXPECT_TRUE(Below4G(p));
    EXPECT_TRUE(kzplat::IsArenaAddress(*h));
    void* big = KzLowAlloc(1 << 20);
    EXPECT_TRUE(Below4G(big) && Below4G(static_cast<char*>(big) + (1 << 20)));
    KzLowFree(big);
    DisposeHandle(h);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
}

// The 32-bit form of an address: the address itself inside the low arena, 0 for null and for
// any address outside it (never a truncated pointer).
TEST(MemoryManager, OnlyArenaAddressesHaveA32BitForm) {
    char* block = static_cast<char*>(KzLowAlloc(64));
    ASSERT_NE(nullptr, block);
    int onStack = 0;
    std::vector<char> onHeap(64);
    struct Case {
        const void* address;
        bool low;
    } const cases[] = {
        {nullptr, false},  {block, true},          {block + 63, true},
        {&onStack, false}, {onHeap.data(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.low, KzIsLowAddress(c.address));
        const uint32_t ref = KzToRef32(c.address);
        EXPECT_EQ(c.low ? uint32_t(reinterpret_cast<uintptr_t>(c.address)) : 0u, ref);
        if (c.low) {
            EXPECT_EQ(c.address, KzFromRef32(ref));
        }
    }
    EXPECT_EQ(nullptr, KzFromRef32(0));
    KzLowFree(block);
}

TEST(MemoryManager, UnlockedHandleMovesWhenItCannotGrowInPlace) {
    Handle h = NewHandle(64);
    Handle blocker = NewHandle(64); // right behind h, so h cannot grow where it lies
    ASSERT_TRUE(h && blocker);
    FillPattern(h, 3);
    char* before = *h;
    SetHandleSize(h, 4096);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_NE(*h, before);
    EXPECT_EQ(GetHandleSize(h), 4096);
    EXPECT_TRUE(HasPattern(h, 3, 64));
    DisposeHandle(h);
    DisposeHandle(blocker);
}

TEST(MemoryManager, LockedHandleNeverMoves) {
    Handle h = NewHandle(64);
    Handle blocker = NewHandle(64);
    // The lock forbids the move that growing would need here, so the call must fail and leave
    // address and size as they were.
    HLock(h);
    char* before = *h;
    SetHandleSize(h, 4096);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(*h, before);
    EXPECT_EQ(GetHandleSize(h), 64);
    SetHandleSize(h, 16); // shrinking in place is always possible
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, before);
    // Scrambling makes every resize of an unlocked handle move, even one that fits in place; the
    // lock has to win over it.
    kzplat::SetHeapScramble(true);
    SetHandleSize(h, 8);
    EXPECT_EQ(*h, before);
    DisposeHandle(h);
    DisposeHandle(blocker);
}

TEST(MemoryManager, ScrambleMovesEveryUnlockedResizeAndKeepsData) {
    kzplat::SetHeapScramble(true);
    std::vector<Handle> hs;
    for (int i = 0; i < 20; ++i) {
        hs.push_back(NewHandle(10 + i));
        FillPattern(hs.back(), static_cast<uint8_t>(i));
    }
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 20; ++i) {
            Size old = GetHandleSize(hs[i]);
            char* before = *hs[i];
            SetHandleSize(hs[i], old + 13);
            ASSERT_EQ(MemError(), noErr);
            EXPECT_NE(*hs[i], before);
            ASSERT_TRUE(HasPattern(hs[i], static_cast<uint8_t>(i), old));
            // The 13 new bytes are filled as well, so the next round can check the block over its
            // whole new length. After five rounds handle i holds 75 + i bytes.
            FillPattern(hs[i], static_cast<uint8_t>(i));
        }
    }
    for (Handle h : hs)
        DisposeHandle(h);
}

TEST(MemoryManager, FailedGrowKeepsSizeAndBytes) {
    Handle h = NewHandle(32);
    FillPattern(h, 9);
    // Only 100 more bytes may be used, so each request for 1 MiB below fails, whatever room the
    // arena has.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 100);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 32);
    EXPECT_TRUE(HasPattern(h, 9, 32));
    EXPECT_EQ(NewHandle(1 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(NewPtr(1 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    kzplat::SetMemoryBudget(0);
    DisposeHandle(h);
}

long gShortfall = 0;
// Answering 0 tells the Memory Manager that nothing was freed, so the allocation that called it
// fails. The callback receives only the size, hence the global to carry it out to the test.
long RecordShortfall(Size needed) {
    gShortfall = needed;
    return 0;
}

// With 1000 bytes left, a request for 1500 is short by exactly 500. FreeMem then still answers
// 1000, so the failed request used up none of the budget.
TEST(MemoryManager, GrowZoneGetsTheExactShortfall) {
    size_t used = kzplat::ArenaBytesInUse();
    kzplat::SetMemoryBudget(used + 1000);
    SetGrowZone(RecordShortfall);
    gShortfall = 0;
    EXPECT_EQ(NewPtr(1500), nullptr);
    EXPECT_EQ(gShortfall, 500);
    EXPECT_EQ(FreeMem(), 1000);
    SetGrowZone(nullptr);
    kzplat::SetMemoryBudget(0);
}

TEST(MemoryManager, ForgedAndFreedHandlesAreRefused) {
    Handle h = NewHandle(8);
    EXPECT_TRUE(kzplat::IsLiveHandle(h));
    DisposeHandle(h);
    EXPECT_FALSE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_NE(MemError(), noErr);
    // Nothing is allocated between the two calls, so the cell cannot belong to a newer handle by
    // now.
    DisposeHandle(h); // a second dispose is refused, not a double free
    EXPECT_NE(MemError(), noErr);

    char local[16] = {};
    Handle forged = reinterpret_cast<Handle>(local);
    EXPECT_FALSE(kzplat::IsLiveHandle(forged));
    SetHandleSize(forged, 10);
    EXPECT_NE(MemError(), noErr);
    HLock(forged);
    EXPECT_NE(MemError(), noErr);

    Handle inner = NewHandle(8);
    // This address lies in the arena but four bytes into a master cell, so a mere range check
    // would accept it. The pointer one byte into a block, below, tests the same for plain
    // pointers.
    Handle misaligned = reinterpret_cast<Handle>(reinterpret_cast<char*>(inner) + 4);
    EXPECT_FALSE(kzplat::IsLiveHandle(misaligned));
    Ptr p = NewPtr(8);
    EXPECT_FALSE(kzplat::IsLivePtr(p + 1));
    EXPECT_EQ(GetPtrSize(p + 1), 0);
    DisposeHandle(inner);
    DisposePtr(p);
    EXPECT_FALSE(kzplat::IsLivePtr(p));
}

TEST(MemoryManager, StateBitsLockPurgeAndResource) {
    Handle h = NewHandle(4);
    EXPECT_EQ(HGetState(h), 0);
    HLock(h);
    EXPECT_EQ(static_cast<uint8_t>(HGetState(h)), 0x80);
    HPurge(h);
    HSetRBit(h);
    // Lock is 0x80, purgeable 0x40 and resource 0x20, which add up to 0xE0. The casts are needed
    // because SignedByte is signed and holds 0x80 as -128.
    EXPECT_EQ(static_cast<uint8_t>(HGetState(h)), 0xE0);
    HUnlock(h);
    HNoPurge(h);
    HClrRBit(h);
    EXPECT_EQ(HGetState(h), 0);
    HSetState(h, static_cast<SignedByte>(0x80));
    EXPECT_EQ(static_cast<uint8_t>(HGetState(h)), 0x80);
    DisposeHandle(h);
}

TEST(MemoryManager, ZeroSizeEmptyAndPurgedHandles) {
    Handle z = NewHandle(0);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(GetHandleSize(z), 0);
    SetHandleSize(z, 10);
    EXPECT_EQ(GetHandleSize(z), 10);

    // An empty handle has a master cell but no block, unlike the handle of size 0 above, and the
    // first SetHandleSize gives it one.
    Handle e = NewEmptyHandle();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, nullptr);
    SetHandleSize(e, 5);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_NE(*e, nullptr);

    Handle p = NewHandle(10);
    HPurge(p);
    // The next allocation now throws out the purgeable blocks, so NewPtr serves only to set this
    // off. The handle itself outlives its block: it stays live with a null master pointer, and
    // asking for its size gives 0 and nilHandleErr.
    kzplat::SetPurgeAll(true);
    Ptr trigger = NewPtr(1);
    kzplat::SetPurgeAll(false);
    EXPECT_TRUE(kzplat::IsLiveHandle(p));
    EXPECT_EQ(*p, nullptr);
    EXPECT_EQ(GetHandleSize(p), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    for (Handle h : {z, e, p})
        DisposeHandle(h);
    DisposePtr(trigger);
}

TEST(MemoryManager, CopiesAndNegativeSizes) {
    const char text[] = "handle bytes";
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(text, &h, sizeof text), noErr);
    // HandToHand overwrites the handle it is given with that of the copy, so it works on a second
    // variable and h keeps the original.
    Handle copy = h;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(std::memcmp(*copy, text, sizeof text), 0);
    EXPECT_EQ(PtrAndHand("!", copy, 1), noErr);
    // sizeof text counts the closing zero, so the copy grows from 13 to 14 bytes, with the added
    // character after that zero.
    EXPECT_EQ(GetHandleSize(copy), static_cast<Size>(sizeof text + 1));

    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(NewPtr(-5), nullptr);
    SetHandleSize(h, -3);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(GetHandleSize(h), static_cast<Size>(sizeof text));
    DisposeHandle(h);
    DisposeHandle(copy);
}

TEST(MemoryManager, BlockMoveIsOverlapSafe) {
    char buf[16];
    std::memcpy(buf, "0123456789abcdef", 16);
    // Source and target share six bytes. A plain forward copy would read bytes it had already
    // overwritten and repeat 01 throughout; the second move overlaps in the other direction.
    BlockMoveData(buf, buf + 2, 8);
    EXPECT_EQ(std::memcmp(buf, "0101234567abcdef", 16), 0);
    BlockMoveData(buf + 4, buf, 8);
    EXPECT_EQ(std::memcmp(buf, "234567ab67abcdef", 16), 0);
}

// Random allocations, resizes and frees checked against a model of the expected bytes.
TEST(MemoryManager, RandomWorkloadMatchesModel) {
    // The fixed seed lets a failing run be repeated.
    std::mt19937 rng(12345);
    struct Live {
        Handle h;
        uint8_t seed;
    };
    std::vector<Live> live;
    std::vector<Ptr> ptrs;
    for (int step = 0; step < 4000; ++step) {
        int op = static_cast<int>(rng() % 5);
        // Two of the five operations create a handle, and an empty list forces it, so the modulo
        // by live.size() below never divides by zero.
        if (op <= 1 || live.empty()) {
            // About one block in eight may reach 19999 bytes while the rest stay below 300, and
            // size 0 occurs too.
            Size n = static_cast<Size>(rng() % (rng() % 8 == 0 ? 20000 : 300));
            Handle h = NewHandle(n);
            ASSERT_NE(h, nullptr);
            uint8_t seed = static_cast<uint8_t>(rng());
            FillPattern(h, seed);
            live.push_back({h, seed});
        } else if (op == 2) {
            Live& l = live[rng() % live.size()];
            Size old = GetHandleSize(l.h);
            Size n = static_cast<Size>(rng() % 6000);
            SetHandleSize(l.h, n);
            ASSERT_EQ(MemError(), noErr);
            // Only the shorter of the old and new lengths has defined contents after a resize. The
            // refill below then sets the whole block for later checks.
            ASSERT_TRUE(HasPattern(l.h, l.seed, old < n ? old : n));
            FillPattern(l.h, l.seed);
        } else if (op == 3) {
            size_t i = rng() % live.size();
            ASSERT_TRUE(HasPattern(live[i].h, live[i].seed, GetHandleSize(live[i].h)));
            DisposeHandle(live[i].h);
            live.erase(live.begin() + static_cast<long>(i));
        } else {
            if (!ptrs.empty() && rng() % 2) {
                DisposePtr(ptrs.back());
                ptrs.pop_back();
            } else {
                ptrs.push_back(NewPtrClear(static_cast<Size>(rng() % 3000)));
            }
        }
    }
    for (Live& l : live) {
        ASSERT_TRUE(HasPattern(l.h, l.seed, GetHandleSize(l.h)));
        DisposeHandle(l.h);
    }
    for (Ptr p : ptrs)
        DisposePtr(p);
}

} // namespace

#if defined(KZ_SANITIZE)
namespace {

// The arena's red zones: a write one byte past a block, into a freed block or through a
// disposed handle is reported by the sanitizer.
TEST(MemoryManagerDeathTest, OverrunsAndStaleAccessesAreCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Handle h = NewHandle(10);
            volatile char* p = *h;
            p[10] = 1;
        },
        "poison");
    EXPECT_DEATH(
        {
            Ptr p = NewPtr(40);
            DisposePtr(p);
            volatile char* q = p;
            q[0] = 1;
        },
        "poison");
    // The faulting access is the read of *h itself: disposing the handle poisons its master cell,
    // not just the block.
    EXPECT_DEATH(
        {
            Handle h = NewHandle(10);
            DisposeHandle(h);
            volatile char* p = *h;
            (void)p;
        },
        "poison");
}

} // namespace
#endif
