/*
 * Checks vm_allocate, vm_deallocate and vm_protect on regions taken from the low arena. A region
 * is a run of zeroed whole pages that is given back only as a whole, by its start address and its
 * size rounded to pages. The kzplat queries for region count, region bytes and the protection at
 * an address are compared before and after calls, above all to show that a refused call changed
 * nothing. RegionGuard returns a region when its test ends, and tests that give regions back
 * themselves hold plain addresses or clear the guard.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MachVM.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr vm_size_t kPage = 4096;

// Address 0 means that nothing is held. A guard must not be copied, as both copies would give back
// the same region, and its address must be cleared once the region has been returned by hand.
struct RegionGuard {
    vm_address_t address = 0;
    vm_size_t size = 0;
    ~RegionGuard() {
        if (address) vm_deallocate(mach_task_self(), address, size);
    }
};

// The size is kept as requested, since vm_deallocate rounds it the same way. A refused allocation
// leaves the address at 0, so the guard then has nothing to return.
kern_return_t Allocate(RegionGuard& r, vm_size_t size, int flags = VM_FLAGS_ANYWHERE) {
    r.size = size;
    return vm_allocate(mach_task_self(), &r.address, size, flags);
}

TEST(VirtualMemory, PageSizeIsTheHostPage) {
    EXPECT_EQ(vm_page_size, kPage);
}

// Requested size -> bytes the region holds.
struct SizeCase {
    vm_size_t requested;
    // Counted in pages, rounded up: 4097 bytes take 2 pages, and 524288 + 131072 = 655360 bytes
    // take 160.
    vm_size_t pages;
};

TEST(VirtualMemory, RegionsArePageRoundedZeroedWritableAndLow) {
    const SizeCase cases[] = {{1, 1},
                              {4095, 1},
                              {4096, 1},
                              {4097, 2},
                              {3 * 4096, 3},
                              {524288 + 131072, 160},
                              {917504 + 4096, 225}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.requested);
        const size_t countBefore = kzplat::VmRegionCount();
        const size_t bytesBefore = kzplat::VmRegionBytes();
        RegionGuard r;
        // The tag shares the flags word with the placement flag and must not disturb the
        // allocation.
        ASSERT_EQ(Allocate(r, c.requested, VM_FLAGS_ANYWHERE | VM_MAKE_TAG(30)), KERN_SUCCESS);
        EXPECT_EQ(r.address % kPage, 0u);
        EXPECT_LT(r.address + c.pages * kPage, 0x100000000ull);
        EXPECT_TRUE(kzplat::IsArenaAddress(reinterpret_cast<void*>(r.address)));
        EXPECT_EQ(kzplat::VmRegionCount(), countBefore + 1);
        EXPECT_EQ(kzplat::VmRegionBytes(), bytesBefore + c.pages * kPage);
        auto* bytes = reinterpret_cast<unsigned char*>(r.address);
        // The step is shorter than a page, so every page is sampled, and it does not divide the
        // page size, so the offsets differ from page to page. The last byte is checked separately
        // because the steps may miss it.
        for (vm_size_t i = 0; i < c.pages * kPage; i += 509)
            EXPECT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(bytes[c.pages * kPage - 1], 0);
        std::memset(bytes, 0xA5, c.pages * kPage); // every page writable
        EXPECT_EQ(kzplat::VmProtectionAt(bytes), VM_PROT_DEFAULT);
        EXPECT_EQ(kzplat::VmProtectionAt(bytes + c.pages * kPage - 1), VM_PROT_DEFAULT);
        // The first byte past the last page lies in no region, which the query reports as -1.
        EXPECT_EQ(kzplat::VmProtectionAt(bytes + c.pages * kPage), -1);
    }
}

TEST(VirtualMemory, AGivenBackRegionComesBackZeroed) {
    for (int round = 0; round < 3; ++round) {
        vm_address_t a = 0;
        ASSERT_EQ(vm_allocate(mach_task_self(), &a, 8 * kPage, VM_FLAGS_ANYWHERE), KERN_SUCCESS);
        auto* bytes = reinterpret_cast<unsigned char*>(a);
        for (vm_size_t i = 0; i < 8 * kPage; ++i)
            ASSERT_EQ(bytes[i], 0) << round << " " << i;
        // The pages go back dirty, so if the next round receives the same ones, the zeros it finds
        // must have been written anew.
        std::memset(bytes, 0x5A, 8 * kPage);
        ASSERT_EQ(vm_deallocate(mach_task_self(), a, 8 * kPage), KERN_SUCCESS);
    }
}

TEST(VirtualMemory, GivingBackRestoresTheCountsAndTheArena) {
    const size_t arenaBefore = kzplat::ArenaBytesInUse();
    const size_t countBefore = kzplat::VmRegionCount();
    vm_address_t a = 0, b = 0;
    // 20000 bytes round up to 5 pages, or 20480 bytes, and the same unrounded size is accepted
    // when the region goes back.
    ASSERT_EQ(vm_allocate(mach_task_self(), &a, 20000, VM_FLAGS_ANYWHERE), KERN_SUCCESS);
    ASSERT_EQ(vm_allocate(mach_task_self(), &b, 5 * kPage, VM_FLAGS_ANYWHERE), KERN_SUCCESS);
    EXPECT_NE(a, b);
    EXPECT_GT(kzplat::ArenaBytesInUse(), arenaBefore);
    // Region a ends up with mixed protections, its first page closed and the other four open,
    // while b is read-only throughout. Giving either back must reopen its pages before the arena
    // reuses them.
    ASSERT_EQ(vm_protect(mach_task_self(), a, kPage, false, VM_PROT_NONE), KERN_SUCCESS);
    ASSERT_EQ(vm_protect(mach_task_self(), b, 5 * kPage, false, VM_PROT_READ), KERN_SUCCESS);
    // Protected regions go back whole; the size is rounded as at allocation.
    EXPECT_EQ(vm_deallocate(mach_task_self(), a, 20000), KERN_SUCCESS);
    EXPECT_EQ(vm_deallocate(mach_task_self(), b, 5 * kPage), KERN_SUCCESS);
    EXPECT_EQ(kzplat::VmRegionCount(), countBefore);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), arenaBefore);
    // The arena's blocks around the old regions are usable (no page stayed protected).
    Ptr p = NewPtr(64 * 1024);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 64 * 1024);
    DisposePtr(p);
}

// The two error codes differ: a range that touches a region without matching it is an invalid
// argument, while an address in no region is an invalid address. A Memory Manager block counts as
// no region and stays live.
TEST(VirtualMemory, DeallocateRefusesWhatIsNoRegion) {
    RegionGuard r;
    ASSERT_EQ(Allocate(r, 4 * kPage), KERN_SUCCESS);
    const vm_map_t task = mach_task_self();
    EXPECT_EQ(vm_deallocate(task, r.address, 0), KERN_SUCCESS); // size 0: nothing
    EXPECT_EQ(vm_deallocate(task, r.address + kPage, kPage), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_deallocate(task, r.address, 2 * kPage), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_deallocate(task, r.address, 5 * kPage), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_deallocate(task + 1, r.address, 4 * kPage), KERN_INVALID_ARGUMENT);
    Ptr p = NewPtr(100);
    EXPECT_EQ(vm_deallocate(task, reinterpret_cast<vm_address_t>(p), 100), KERN_INVALID_ADDRESS);
    EXPECT_TRUE(kzplat::IsLivePtr(p));
    DisposePtr(p);
    EXPECT_EQ(vm_deallocate(task, 0x12345000, kPage), KERN_INVALID_ADDRESS);
    // The region is still whole after the refusals.
    std::memset(reinterpret_cast<void*>(r.address), 3, 4 * kPage);
    ASSERT_EQ(vm_deallocate(task, r.address, 4 * kPage), KERN_SUCCESS);
    EXPECT_EQ(vm_deallocate(task, r.address, 4 * kPage), KERN_INVALID_ADDRESS); // twice
    // The region is already gone, so the guard must not give it back again.
    r.address = 0;
}

TEST(VirtualMemory, ARegionIsNoMemoryManagerBlock) {
    // Whatever block the arena gave last, the region's start never reads as one.
    for (int i = 0; i < 4; ++i) {
        // The sizes run 4048, 4064, 4080 and 4096, so the block in front of the region ends at a
        // different distance from a page boundary each time.
        Ptr before = NewPtr(kPage - 48 + i * 16);
        RegionGuard r;
        ASSERT_EQ(Allocate(r, kPage), KERN_SUCCESS);
        EXPECT_FALSE(kzplat::IsLivePtr(reinterpret_cast<void*>(r.address)));
        DisposePtr(reinterpret_cast<Ptr>(r.address)); // refused: the region stays
        EXPECT_EQ(kzplat::VmProtectionAt(reinterpret_cast<void*>(r.address)), VM_PROT_DEFAULT);
        DisposePtr(before);
    }
}

// flags, size, null address -> result
TEST(VirtualMemory, AllocateRefusesBadRequests) {
    const vm_map_t task = mach_task_self();
    const size_t countBefore = kzplat::VmRegionCount();
    // A recognisable value that every refused call must leave in place.
    vm_address_t a = 0x1111;
    EXPECT_EQ(vm_allocate(task, &a, 0, VM_FLAGS_ANYWHERE), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_allocate(task, nullptr, kPage, VM_FLAGS_ANYWHERE), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_allocate(task + 7, &a, kPage, VM_FLAGS_ANYWHERE), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_allocate(task, &a, kPage, VM_FLAGS_FIXED), KERN_NO_SPACE);
    // 2^40 bytes can never fit below 4 GiB.
    EXPECT_EQ(vm_allocate(task, &a, vm_size_t{1} << 40, VM_FLAGS_ANYWHERE), KERN_NO_SPACE);
    EXPECT_EQ(a, 0x1111u);
    EXPECT_EQ(kzplat::VmRegionCount(), countBefore);
}

TEST(VirtualMemory, TheMemoryBudgetBoundsRegions) {
    const size_t countBefore = kzplat::VmRegionCount();
    // Regions draw on the same budget as handles and pointers. With 64 KiB to spare, 1 MiB is
    // refused and 8 pages, 32 KiB, still fit.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 64 * 1024);
    vm_address_t a = 0;
    EXPECT_EQ(vm_allocate(mach_task_self(), &a, 1 << 20, VM_FLAGS_ANYWHERE), KERN_NO_SPACE);
    EXPECT_EQ(kzplat::VmRegionCount(), countBefore);
    RegionGuard r;
    EXPECT_EQ(Allocate(r, 8 * kPage), KERN_SUCCESS);
}

TEST(VirtualMemory, TheFailHookFailsTheNextCallOnly) {
    const size_t arenaBefore = kzplat::ArenaBytesInUse();
    // Without an argument the hook answers KERN_NO_SPACE; a given code is passed through as it is.
    // It fires once, takes no arena bytes and leaves the caller's address alone.
    kzplat::FailNextVmAllocate();
    vm_address_t a = 0x2222;
    EXPECT_EQ(vm_allocate(mach_task_self(), &a, kPage, VM_FLAGS_ANYWHERE), KERN_NO_SPACE);
    EXPECT_EQ(a, 0x2222u);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), arenaBefore);
    kzplat::FailNextVmAllocate(KERN_RESOURCE_SHORTAGE);
    EXPECT_EQ(vm_allocate(mach_task_self(), &a, kPage, VM_FLAGS_ANYWHERE), KERN_RESOURCE_SHORTAGE);
    RegionGuard r;
    EXPECT_EQ(Allocate(r, kPage), KERN_SUCCESS);
    // The reset between tests clears a hook left armed.
    kzplat::FailNextVmAllocate();
    kzplat::ResetForTest();
    RegionGuard s;
    EXPECT_EQ(Allocate(s, kPage), KERN_SUCCESS);
}

TEST(VirtualMemory, ProtectSetsWholePagesInsideOneRegion) {
    RegionGuard r;
    ASSERT_EQ(Allocate(r, 6 * kPage), KERN_SUCCESS);
    const vm_map_t task = mach_task_self();
    auto* base = reinterpret_cast<unsigned char*>(r.address);
    // An unaligned range covers every page it touches: pages 1 and 2.
    EXPECT_EQ(vm_protect(task, r.address + kPage + 10, kPage, false, VM_PROT_READ), KERN_SUCCESS);
    // The range covers bytes 4106 to 8201 of the region. Its start is rounded down to 4096 and its
    // end up to 12288, which gives pages 1 and 2.
    const int expected[] = {VM_PROT_DEFAULT, VM_PROT_READ,    VM_PROT_READ,
                            VM_PROT_DEFAULT, VM_PROT_DEFAULT, VM_PROT_DEFAULT};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kzplat::VmProtectionAt(base + i * kPage), expected[i]);
    EXPECT_EQ(base[kPage], 0);                                                    // readable
    EXPECT_EQ(vm_protect(task, r.address, 0, false, VM_PROT_NONE), KERN_SUCCESS); // nothing
    EXPECT_EQ(kzplat::VmProtectionAt(base), VM_PROT_DEFAULT);
    // Outside or across the end of the region.
    EXPECT_EQ(vm_protect(task, r.address + 5 * kPage, 2 * kPage, false, VM_PROT_NONE),
              KERN_INVALID_ADDRESS);
    // The page just below the region is refused as well, so a range must lie within one region
    // from its first page to its last.
    EXPECT_EQ(vm_protect(task, r.address - kPage, kPage, false, VM_PROT_NONE),
              KERN_INVALID_ADDRESS);
    EXPECT_EQ(vm_protect(task, 0x1000, kPage, false, VM_PROT_NONE), KERN_INVALID_ADDRESS);
    // The value 0x10 is outside the read, write and execute bits.
    EXPECT_EQ(vm_protect(task, r.address, kPage, false, 0x10), KERN_INVALID_ARGUMENT);
    EXPECT_EQ(vm_protect(task + 1, r.address, kPage, false, VM_PROT_NONE), KERN_INVALID_ARGUMENT);
    // Page 5 was the valid half of the range that ran past the end, and it keeps its protection:
    // the range is refused before any page changes.
    EXPECT_EQ(kzplat::VmProtectionAt(base + 5 * kPage), VM_PROT_DEFAULT);
    // Back to read and write.
    EXPECT_EQ(vm_protect(task, r.address, 6 * kPage, false, VM_PROT_DEFAULT), KERN_SUCCESS);
    std::memset(base, 7, 6 * kPage);
}

TEST(VirtualMemory, TheMaximumProtectionBoundsLaterChanges) {
    RegionGuard r;
    ASSERT_EQ(Allocate(r, 3 * kPage), KERN_SUCCESS);
    const vm_map_t task = mach_task_self();
    auto* base = reinterpret_cast<unsigned char*>(r.address);
    // Setting the maximum to read lowers the current protection with it.
    ASSERT_EQ(vm_protect(task, r.address + kPage, kPage, true, VM_PROT_READ), KERN_SUCCESS);
    EXPECT_EQ(kzplat::VmProtectionAt(base + kPage), VM_PROT_READ);
    // Page 1 may no longer become writable, and the range includes it, so the whole call fails
    // even though pages 0 and 2 would allow it.
    EXPECT_EQ(vm_protect(task, r.address, 3 * kPage, false, VM_PROT_DEFAULT),
              KERN_PROTECTION_FAILURE);
    EXPECT_EQ(kzplat::VmProtectionAt(base), VM_PROT_DEFAULT); // refused as a whole
    // The current protection may drop below the maximum and come back up to it, so lowering it
    // does not lower the maximum.
    EXPECT_EQ(vm_protect(task, r.address + kPage, kPage, false, VM_PROT_NONE), KERN_SUCCESS);
    EXPECT_EQ(vm_protect(task, r.address + kPage, kPage, false, VM_PROT_READ), KERN_SUCCESS);
    EXPECT_EQ(base[kPage], 0);
}

TEST(VirtualMemoryDeathTest, AGuardPageStopsTheProcess) {
    RegionGuard r;
    ASSERT_EQ(Allocate(r, 4 * kPage), KERN_SUCCESS);
    ASSERT_EQ(vm_protect(mach_task_self(), r.address, kPage, false, VM_PROT_NONE), KERN_SUCCESS);
    // volatile keeps the compiler from removing the accesses, whose only purpose is to fault.
    volatile unsigned char* base = reinterpret_cast<unsigned char*>(r.address);
    base[kPage] = 1; // just above the guard
    EXPECT_EQ(kzplat::VmProtectionAt(const_cast<unsigned char*>(base)), VM_PROT_NONE);
    // The write hits the last byte of the guard page and the read below its first, so the page is
    // closed from end to end. Each faulting access runs in a child process, so the test itself
    // goes on and the guard can still return the region.
    EXPECT_DEATH(base[kPage - 1] = 1, "");
    EXPECT_DEATH((void)base[0], "");
}

} // namespace
