/*
 * Calls the global memory manager and then reads back the sizes, bytes and last error it leaves.
 * Out-of-memory cases are forced by lowering the arena budget, which outlives the calls, so the
 * test that lowers it sets it back to 0 for those that follow. The last error carries over between
 * calls as well, and ClearLastError resets it through an allocation that succeeds.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

namespace {

TEST(VMemoryMgr, SetHandleSizeClearKeepsOldBytesAndZeroFillsOnlyTheAdded) {
    Handle h = gMemoryMgr->NewHandle(4, 0);
    std::memcpy(*h, "\x11\x22\x33\x44", 4);
    ASSERT_TRUE(gMemoryMgr->SetHandleSizeClear(h, 2));
    EXPECT_EQ(gMemoryMgr->GetHandleSize(h), 2);
    // Shrinking to 2 gave up 0x33 and 0x44, so growing to 9 must put zeros at bytes 2 and 3 too,
    // not bring the old values back.
    ASSERT_TRUE(gMemoryMgr->SetHandleSizeClear(h, 9));
    const unsigned char want[9] = {0x11, 0x22, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(*h, want, 9), 0);
    gMemoryMgr->DisposeHandle(h);
}

// A successful allocation clears the last error, so that the next check sees only its own.
void ClearLastError() {
    Handle h = gMemoryMgr->NewHandle(0, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(gMemoryMgr->GetLastError(), 0);
    gMemoryMgr->DisposeHandle(h);
}

TEST(VMemoryMgr, FailedAllocationLeavesANonzeroLastError) {
    // With 64 spare bytes the 8-byte handle below still fits, while a request for 1 << 20 bytes
    // (1048576) fails.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 64);
    EXPECT_EQ(gMemoryMgr->NewHandle(1 << 20, 0), nullptr);
    EXPECT_EQ(gMemoryMgr->GetLastError(), memFullErr);
    EXPECT_EQ(gMemoryMgr->NewPtrClear(1 << 20), nullptr);
    EXPECT_EQ(gMemoryMgr->GetLastError(), memFullErr);
    Handle h = gMemoryMgr->NewHandle(8, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(gMemoryMgr->GetLastError(), 0);
    EXPECT_FALSE(gMemoryMgr->SetHandleSize(h, 1 << 20));
    EXPECT_EQ(gMemoryMgr->GetLastError(), memFullErr);
    EXPECT_EQ(gMemoryMgr->GetHandleSize(h), 8);
    // The failed resize left memFullErr behind, which would satisfy the nonzero check below even
    // if the next call set no error.
    ClearLastError();
    EXPECT_EQ(gMemoryMgr->NewHandleFromData("x", 1 << 20), nullptr);
    EXPECT_NE(gMemoryMgr->GetLastError(), 0);
    kzplat::SetMemoryBudget(0);
    ClearLastError();
    EXPECT_EQ(gMemoryMgr->DuplicateHandle(nullptr), nullptr);
    EXPECT_NE(gMemoryMgr->GetLastError(), 0);
    gMemoryMgr->DisposeHandle(h);
}

TEST(VMemoryMgr, LockingAndCopies) {
    Handle h = gMemoryMgr->NewHandleFromData("abcdef", 6);
    ASSERT_NE(h, nullptr);
    char* p = gMemoryMgr->LockHandle(h);
    EXPECT_EQ(p, *h);
    EXPECT_TRUE(gMemoryMgr->IsHandleLocked(h));
    EXPECT_EQ(gMemoryMgr->UnlockHandleReturn(h, 0), h);
    EXPECT_FALSE(gMemoryMgr->IsHandleLocked(h));
    Handle c = gMemoryMgr->CloneHandle(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(*c, "abcdef", 6), 0);
    char* fixed = gMemoryMgr->NewPtrFromHandle(c);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(std::memcmp(fixed, "abcdef", 6), 0);
    EXPECT_EQ(GetPtrSize(fixed), 6);
    gMemoryMgr->DisposePtr(fixed);
    gMemoryMgr->ReleaseHandle(c);
    gMemoryMgr->DisposeHandle(h);
    EXPECT_FALSE(gMemoryMgr->IsValid(nullptr));
    // This is the address of the local variable, not a handle from the manager, and it still
    // counts as valid.
    EXPECT_TRUE(gMemoryMgr->IsValid(&h));
    EXPECT_EQ(gMemoryMgr->ReservedAnswerZero(), 0);
}

TEST(VMemoryMgr, FillCoversEveryAlignmentAndLength) {
    // The furthest fill ends at index 85 (start 7, length 79), so marker bytes remain behind every
    // range to show an overrun.
    unsigned char buf[128];
    for (int start = 0; start < 8; ++start) {
        for (int len = 0; len < 80; ++len) {
            std::memset(buf, 0xEE, sizeof buf);
            gMemoryMgr->Fill(buf + start, len, 0x5A);
            for (int i = 0; i < 128; ++i) {
                bool inside = i >= start && i < start + len;
                ASSERT_EQ(buf[i], inside ? 0x5A : 0xEE) << start << " " << len << " " << i;
            }
        }
    }
}

TEST(VMemoryMgr, MoveBlockOverlapsInBothDirections) {
    char buf[] = "abcdefgh";
    // The source comes first. Moving abcd up by one needs a copy from the end, since an ascending
    // one would repeat the a.
    VMemoryMgr::MoveBlock(buf, buf + 1, 4);
    EXPECT_STREQ(buf, "aabcdfgh");
    VMemoryMgr::MoveBlock(buf + 2, buf, 4);
    EXPECT_STREQ(buf, "bcdfdfgh");
}

} // namespace
