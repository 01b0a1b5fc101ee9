#include <gtest/gtest.h>
#include <kzmac/DriverServices.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <cstdint>

namespace {

uint64_t Now() {
    return UnsignedWideToUInt64(UpTime());
}

TEST(UpTime, TheVirtualClockCountsWholeTicksInNanoseconds) {
    // Ticks -> uptime: 1/60 s each, truncated to whole nanoseconds.
    struct Case {
        uint32_t advance;
        uint64_t nanoseconds;
    };
    const Case cases[] = {{0, 0},        {1, 16666666},    {1, 33333333},
                          {1, 50000000}, {57, 1000000000}, {3540, 60000000000ull}};
    for (const Case& c : cases) {
        kzplat::AdvanceTicks(c.advance);
        EXPECT_EQ(Now(), c.nanoseconds) << TickCount();
    }
}

TEST(UpTime, DoesNotWrapWithTheTicks) {
    kzplat::AdvanceTicks(0xFFFFFFFFu);
    kzplat::AdvanceTicks(2);
    EXPECT_EQ(TickCount(), 1u);
    EXPECT_EQ(Now(), (0x100000001ull * 1000000000ull) / 60);
}

TEST(TickCount, TheVirtualClockMovesOnAfterAThousandIdleReads) {
    kzplat::AdvanceTicks(50);
    // Reads 1 to 1000 find it standing still; the next one finds it a tick on.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(TickCount(), 50u) << "read " << i + 1;
    EXPECT_EQ(TickCount(), 51u);
    // A move of the clock starts the count again.
    for (int i = 0; i < 500; ++i)
        TickCount();
    kzplat::AdvanceTicks(1);
    for (int i = 0; i < 999; ++i)
        ASSERT_EQ(TickCount(), 52u) << "read " << i + 1;
    EXPECT_EQ(TickCount(), 52u);
    EXPECT_EQ(TickCount(), 53u);
    // A loop that waits for ten ticks ends, ten thousand reads later (the two reads at 53
    // above count).
    const uint32_t start = TickCount();
    int reads = 0;
    while (TickCount() - start < 10)
        ++reads;
    EXPECT_EQ(TickCount() - start, 10u);
    EXPECT_EQ(reads, 9998);
}

TEST(UpTime, TheRealClockMovesForward) {
    kzplat::UseVirtualClock(false);
    const uint64_t a = Now();
    uint64_t b = a;
    for (int i = 0; i < 1000000 && b == a; ++i)
        b = Now();
    EXPECT_GT(b, a);
    kzplat::UseVirtualClock(true);
    const uint64_t c = Now();
    EXPECT_GE(c + 16666667, b); // the virtual clock goes on from where the real one stood
    kzplat::AdvanceTicks(1);
    EXPECT_GE(Now(), c + 16666666);
}

TEST(UpTime, NanosecondsAreAbsoluteTimeUnits) {
    const AbsoluteTime t = UInt64ToUnsignedWide(0x123456789ABCull);
    EXPECT_EQ(t.lo, 0x56789ABCu);
    EXPECT_EQ(t.hi, 0x1234u);
    EXPECT_EQ(UnsignedWideToUInt64(AbsoluteToNanoseconds(t)), 0x123456789ABCull);
    EXPECT_EQ(UnsignedWideToUInt64(NanosecondsToAbsolute(t)), 0x123456789ABCull);
}

TEST(UpTime, AbsoluteToDurationPrefersMicroseconds) {
    struct Case {
        uint64_t nanoseconds;
        Duration duration;
    };
    const Case cases[] = {
        {0, 0},
        {999, 0},
        {1000, -1},
        {1999, -1},
        {16666666, -16666},
        {2147483647000ull, -2147483647},
        {2147483648000ull, 2147483},       // too many microseconds: milliseconds
        {2147483646999999ull, 2147483646}, // the largest millisecond count
        {2147483647000000ull, durationForever},
        {UINT64_MAX, durationForever},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteToDuration(UInt64ToUnsignedWide(c.nanoseconds)), c.duration)
            << c.nanoseconds;
}

TEST(UpTime, DurationToAbsoluteReadsBothUnits) {
    struct Case {
        Duration duration;
        uint64_t nanoseconds;
    };
    const Case cases[] = {{0, 0},
                          {1, 1000000},
                          {durationSecond, 1000000000},
                          {-1, 1000},
                          {-1000, 1000000},
                          {INT32_MIN, 2147483648000ull},
                          {durationForever, 2147483647000000ull}};
    for (const Case& c : cases)
        EXPECT_EQ(UnsignedWideToUInt64(DurationToAbsolute(c.duration)), c.nanoseconds)
            << c.duration;
}

TEST(UpTime, ASliceDeadlineIsReachedAfterItsTicks) {
    // A 6-tick slice is 100 ms: reached after the sixth tick, not before.
    kzplat::AdvanceTicks(1000);
    const uint64_t deadline = UnsignedWideToUInt64(AddDurationToAbsolute(6 * 1000 / 60, UpTime()));
    EXPECT_EQ(deadline, Now() + 100000000);
    for (int i = 0; i < 5; ++i) {
        kzplat::AdvanceTicks(1);
        EXPECT_LT(Now(), deadline) << i;
    }
    kzplat::AdvanceTicks(1);
    EXPECT_GE(Now(), deadline);
    EXPECT_EQ(UnsignedWideToUInt64(AddDurationToAbsolute(-5, UInt64ToUnsignedWide(10))), 5010u);
}

} // namespace
