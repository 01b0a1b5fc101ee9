// The memory and resource helpers: the last-error word, the reserve flag during no-reserve
// calls, handle lists, copies, and the 71-byte extras block against a hand-written golden.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "ShellTestSupport.h"
#include "shell/windows/LayoutExtras.h"
#include "shell/globals/MemoryHelpers.h"

namespace {

using kztest::Hex;

class MemoryHelpersTest : public kztest::ShellTest {};

// Each helper returns its result and also leaves it in gLastError, where a success overwrites an
// older error with noErr.
TEST_F(MemoryHelpersTest, ResultsGoToTheLastErrorWord) {
    // 12 is none of the codes expected below, so a helper that leaves the word alone is noticed.
    gLastError = 12;
    EXPECT_EQ(nullptr, NewHandleChecked(-1));
    EXPECT_EQ(paramErr, gLastError); // as the system reports it
    Handle h = NewHandleChecked(10);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(noErr, gLastError);
    // The budget leaves 100 bytes above what is in use, so growing from 10 to 100000 bytes must
    // fail and the handle must keep its 10 bytes. A budget of 0, set further down, lifts the
    // limit.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 100);
    EXPECT_EQ(memFullErr, SetHandleSizeChecked(h, 100000));
    EXPECT_EQ(memFullErr, gLastError);
    EXPECT_EQ(10, GetHandleSize(h));
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(noErr, SetHandleSizeNoReserve(h, 20));
    EXPECT_EQ(noErr, DisposeHandleAndClear(&h));
    EXPECT_EQ(nullptr, h);
}

bool gSeenAllowed = true;
// The memory manager calls this grow zone function when an allocation does not fit, which is the
// one moment the flag can be seen from inside the call. Returning 0 says that nothing was freed,
// so the allocation fails.
long WatchReserveFlag(Size) {
    gSeenAllowed = gReserveAllowed;
    return 0;
}

TEST_F(MemoryHelpersTest, NoReserveCallsForbidTheReserveForTheirDuration) {
    gReserveAllowed = true;
    SetGrowZone(WatchReserveFlag);
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 100);
    // The flag is preset to the opposite of what is expected, here and before the later calls, so
    // a grow zone function that never ran fails the test too.
    gSeenAllowed = true;
    EXPECT_EQ(nullptr, NewHandleNoReserve(5000));
    EXPECT_FALSE(gSeenAllowed);
    EXPECT_TRUE(gReserveAllowed);
    gSeenAllowed = false;
    EXPECT_EQ(nullptr, NewHandleChecked(5000));
    EXPECT_TRUE(gSeenAllowed);
    Handle h = NewHandleClear(10);
    // A value other than null shows that the failed copy clears its output.
    Handle copy = reinterpret_cast<Handle>(1);
    gSeenAllowed = true;
    // Eight spare bytes are too few for a copy of the 10-byte handle, so the copy has to ask the
    // grow zone function.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 8);
    EXPECT_FALSE(CopyHandleNoReserveOk(h, &copy));
    EXPECT_EQ(nullptr, copy);
    EXPECT_FALSE(gSeenAllowed);
    kzplat::SetMemoryBudget(0);
    SetGrowZone(nullptr);
    DisposeHandle(h);
}

TEST_F(MemoryHelpersTest, HandleListsAreDisposedEntryByEntry) {
    // The list holds three entries each time. The counts -3 and 7 do not match it, yet the call
    // must still succeed, clear the list and set the count to 0.
    for (int32_t count : {3, -3, 7}) {
        SCOPED_TRACE(count);
        Handle list = NewHandleClear(3 * 4);
        auto* entries = reinterpret_cast<KzRef32<Handle>*>(*list);
        for (int i = 0; i < 3; ++i)
            entries[i].set(NewHandle(8));
        const size_t blocks = kzplat::ArenaBlocksInUse();
        int32_t n = count;
        EXPECT_EQ(noErr, DisposeHandleList(&list, &n));
        EXPECT_EQ(nullptr, list);
        EXPECT_EQ(0, n);
        EXPECT_GT(blocks, kzplat::ArenaBlocksInUse());
    }
}

TEST_F(MemoryHelpersTest, CopiesHaveTheSameBytes) {
    Handle h = kztest::NewHandleWith(std::string("abcdef"));
    Handle out = nullptr;
    EXPECT_EQ(noErr, CopyHandleChecked(h, &out));
    EXPECT_EQ(kztest::HandleBytes(h), kztest::HandleBytes(out));
    DisposeHandle(out);
    EXPECT_TRUE(CopyHandleNoReserveOk(h, &out));
    DisposeHandle(out);
    Handle field = nullptr;
    CopyHandleIntoRecord(h, &field);
    EXPECT_EQ(kztest::HandleBytes(h), kztest::HandleBytes(field));
    DisposeHandle(field);
    EXPECT_EQ(noErr, CopyHandleToCache(h, &out, 5));
    EXPECT_EQ(kztest::HandleBytes(h), kztest::HandleBytes(out));
    DisposeHandle(out);
    // out still holds the handle disposed just above, so the null check proves that the failing
    // call writes it.
    EXPECT_EQ(nilHandleErr, CopyHandleChecked(nullptr, &out));
    EXPECT_EQ(nullptr, out);
    DisposeHandle(h);
    EXPECT_EQ(h, LockHandleNoOp(h));
    EXPECT_EQ(&out, IdentityPointer(&out));
}

TEST_F(MemoryHelpersTest, TheExtrasBlockHoldsItsDefaults) {
    Handle extras = NewLayoutObjectExtras();
    ASSERT_NE(nullptr, extras);
    // Written from the layout: -1, 0, 0, -1, 0, 0, -1, 5 and 11 bytes, 5 and 11 bytes, 1, 0,
    // an empty string in 32 bytes, 0, 0, a final length byte 0 (the unset bytes are zero).
    const kztest::Bytes golden = Hex(R"(
        FFFF 00 00 FFFF 00 00 FFFF
        05 0000000000000000000000
        05 0000000000000000000000
        01 00
        00 00000000000000000000000000000000000000000000000000000000000000
        00 00 00)");
    // The sizes add up as 10 + 12 + 12 + 2 + 32 + 3 = 71, which puts the two 5s at offsets 10 and
    // 22, the 1 at 34 and the string at 36. The cases of the next test use these offsets.
    ASSERT_EQ(71u, golden.size());
    EXPECT_EQ(kztest::ToHex(golden), kztest::ToHex(kztest::HandleBytes(extras)));
    EXPECT_EQ(noErr, DisposeExtrasIfDefault(&extras));
    EXPECT_EQ(nullptr, extras);
}

TEST_F(MemoryHelpersTest, AnExtrasBlockWithAnyValueSetIsKept) {
    // One byte of a fresh block is changed per case, and disposed tells whether the block still
    // counts as default. Offset 34 shows the rule for that byte: 7 passes like the default 1, but
    // 0 keeps the block. The 'x' at 37 lies behind a length byte of 0 and does not count.
    struct Case {
        int offset;
        uint8_t value;
        bool disposed;
    } cases[] = {
        {0, 0x00, false}, {2, 1, false}, {3, 1, true},   {4, 0x7F, false}, {6, 1, false},
        {7, 1, false},    {8, 0, false}, {10, 4, false}, {11, 9, true},    {22, 6, false},
        {34, 0, false},   {34, 7, true}, {35, 1, true},  {36, 3, false},   {37, 'x', true},
        {68, 1, false},   {69, 1, true}, {70, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Handle extras = NewLayoutObjectExtras();
        (*extras)[c.offset] = static_cast<char>(c.value);
        EXPECT_EQ(noErr, DisposeExtrasIfDefault(&extras));
        EXPECT_EQ(c.disposed, extras == nullptr);
        // For the disposed cases the handle is already null here, so this call has to accept null
        // as well.
        DisposeExtrasHandle(&extras);
        EXPECT_EQ(nullptr, extras);
    }
    // One byte short of the 71, the block must be left alone. The second variable keeps the handle
    // for the comparison and the disposal.
    Handle shorter = NewHandleClear(70);
    Handle kept = shorter;
    EXPECT_EQ(noErr, DisposeExtrasIfDefault(&kept));
    EXPECT_EQ(shorter, kept);
    DisposeHandle(shorter);
}

TEST_F(MemoryHelpersTest, PictureInfoDefaults) {
    PictureDisplayInfo info;
    // The filler makes a field that the initialisation skips show up as something other than its
    // default.
    std::memset(&info, 0xAB, sizeof info);
    InitPictureInfo(&info);
    const uint8_t options[6] = {1, 1, 0, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(options, info.options, 6));
    for (double v : info.values)
        EXPECT_EQ(0.0, v);
    EXPECT_EQ(0, info.closing);
}

} // namespace
