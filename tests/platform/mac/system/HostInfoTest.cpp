/*
 * Checks what host_info reports as the machine's memory and which calls it refuses. Most queries
 * go through Ask, while the refusals that need another flavour, another host or no buffer call
 * host_info directly. The memory amount comes from kzplat::SetPhysicalMemory, a setting shared by
 * the tests, and the last test does the same kind of check on Gestalt with one selector made to
 * fail. The caller has to set the count before a query, since the call takes it as the buffer's
 * capacity.
 */
#include <gtest/gtest.h>
#include <kzmac/Gestalt.h>
#include <kzmac/MachHost.h>
#include <kzmac/Test.h>

#include <cstdint>

namespace {

struct MemoryCase {
    uint64_t bytes;
    natural_t expected;
};

kern_return_t Ask(host_basic_info& info, mach_msg_type_number_t& count) {
    return host_info(mach_host_self(), HOST_BASIC_INFO, reinterpret_cast<host_info_t>(&info),
                     &count);
}

TEST(HostInfo, MemoryBeyondThirtyTwoBitsSaturates) {
    // The middle rows sit on either side of the 32-bit limit. Cut to 32 bits, 0x100000000 would
    // read as 0 and 6 GiB as 0x80000000, so both must come out as 0xFFFFFFFF.
    const MemoryCase cases[] = {
        {1ull << 30, 0x40000000u},
        {0xFFFFFFFFull, 0xFFFFFFFFu},
        {0x100000000ull, 0xFFFFFFFFu},
        {6ull << 30, 0xFFFFFFFFu},
    };
    for (const MemoryCase& c : cases) {
        kzplat::SetPhysicalMemory(c.bytes);
        host_basic_info info{};
        mach_msg_type_number_t count = kHostBasicInfoOldCount;
        ASSERT_EQ(Ask(info, count), KERN_SUCCESS);
        EXPECT_EQ(count, kHostBasicInfoOldCount);
        EXPECT_EQ(info.memory_size, c.expected) << c.bytes;
    }
}

TEST(HostInfo, TestsStartWithOneGibibyte) {
    host_basic_info info{};
    mach_msg_type_number_t count = kHostBasicInfoOldCount;
    ASSERT_EQ(Ask(info, count), KERN_SUCCESS);
    EXPECT_EQ(info.memory_size, 1u << 30);
}

TEST(HostInfo, RefusesShortBuffersOtherFlavoursAndOtherHosts) {
    host_basic_info info{};
    mach_msg_type_number_t count = kHostBasicInfoOldCount - 1;
    EXPECT_NE(Ask(info, count), KERN_SUCCESS);
    // Set afresh, so that the refusals below can't be put down to the short count.
    count = kHostBasicInfoOldCount;
    EXPECT_NE(host_info(mach_host_self(), 99, reinterpret_cast<host_info_t>(&info), &count),
              KERN_SUCCESS);
    EXPECT_NE(host_info(0, HOST_BASIC_INFO, reinterpret_cast<host_info_t>(&info), &count),
              KERN_SUCCESS);
    EXPECT_NE(host_info(mach_host_self(), HOST_BASIC_INFO, nullptr, &count), KERN_SUCCESS);
}

TEST(HostInfo, TheHostsOwnMemoryIsReportedWhenAsked) {
    // Zero selects the real machine's amount, which differs between machines, so the test asks
    // only for a nonzero size.
    kzplat::SetPhysicalMemory(0);
    host_basic_info info{};
    mach_msg_type_number_t count = kHostBasicInfoOldCount;
    ASSERT_EQ(Ask(info, count), KERN_SUCCESS);
    EXPECT_GT(info.memory_size, 0u);
}

TEST(GestaltMissing, OneSelectorFailsUntilReset) {
    // Starts at -1 so that the 0 written by the failing call shows.
    int32_t value = -1;
    kzplat::SetGestaltMissing(0x73797331); // 'sys1'
    EXPECT_EQ(Gestalt(0x73797331, &value), gestaltUndefSelectorErr);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Gestalt(0x73797376, &value), noErr); // 'sysv'
    EXPECT_EQ(value, kKzSystemVersionBCD);
    kzplat::ResetForTest();
    EXPECT_EQ(Gestalt(0x73797331, &value), noErr);
    EXPECT_EQ(value, 10);
}

} // namespace
