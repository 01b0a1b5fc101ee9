/*
 * Checks how 32-bit integers travel through a record stream: their byte layout for each order
 * code, the way back, and the codes answered for short data, missing arguments and a failing
 * stream. The golden test writes through one memory stream and reads through another built over
 * the expected bytes, so a mistake made alike in both directions still shows. A stub whose raw
 * calls fail shows that the 32-bit calls hand on the stream's own code. The last test drives the
 * memory stream's raw calls directly, rewinding between writing and reading.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <vector>

#include "Bytes.h"
#include "toolbox/core/RecordStream.h"
#include "toolbox/core/SwappedLong.h"

namespace {

using kztest::Bytes;

// The second value has the top bit of its highest and of its lowest byte set, where a swap built
// on signed shifts could smear ones into the result. The third shows that swapping twice gives the
// value back.
TEST(SwapLong, ReversesTheFourBytes) {
    EXPECT_EQ(SwapLong(0x01020304u), 0x04030201u);
    EXPECT_EQ(SwapLong(0xFF000080u), 0x800000FFu);
    EXPECT_EQ(SwapLong(SwapLong(0xDEADBEEFu)), 0xDEADBEEFu);
}

struct OrderCase {
    int16_t order;
    int32_t value;
    Bytes stored;
};

// Order 1 stores big-endian; any other order stores the bytes reversed.
const OrderCase kOrderCases[] = {
    {kRecordStreamBigEndian, 0x01020304, {0x01, 0x02, 0x03, 0x04}},
    {kRecordStreamLittleEndian, 0x01020304, {0x04, 0x03, 0x02, 0x01}},
    {kRecordStreamBigEndian, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
    {kRecordStreamLittleEndian, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
    {kRecordStreamBigEndian, INT32_MIN, {0x80, 0x00, 0x00, 0x00}},
    {0, 0x0A0B0C0D, {0x0D, 0x0C, 0x0B, 0x0A}},
};

TEST(SwappedLong, WritesTheGoldenBytesAndReadsThemBack) {
    for (const auto& c : kOrderCases) {
        MemoryRecordStream out;
        out.SetByteOrder(c.order);
        EXPECT_EQ(WriteSwappedLong(&out, &c.value), 0);
        EXPECT_EQ(out.GetBytes(), c.stored) << "order " << c.order;

        MemoryRecordStream in(c.stored.data(), static_cast<int32_t>(c.stored.size()));
        in.SetByteOrder(c.order);
        int32_t back = 0;
        EXPECT_EQ(ReadSwappedLong(&in, &back), 0);
        EXPECT_EQ(back, c.value) << "order " << c.order;
        // The read takes exactly four bytes.
        EXPECT_EQ(in.GetRemainingBytes(), 0);
    }
}

// The swap is made on a copy: the caller's value is the same after the write.
TEST(SwappedLong, AWriteLeavesTheCallersValueAsItWas) {
    for (int16_t order : {kRecordStreamBigEndian, kRecordStreamLittleEndian}) {
        MemoryRecordStream out;
        out.SetByteOrder(order);
        int32_t value = 0x11223344;
        EXPECT_EQ(WriteSwappedLong(&out, &value), 0);
        EXPECT_EQ(value, 0x11223344) << "order " << order;
        // Had the first write swapped the caller's value in place, this one would store its four
        // bytes the other way round in one of the two orders.
        EXPECT_EQ(WriteSwappedLong(&out, &value), 0);
        EXPECT_EQ(out.GetBytes().size(), 8u);
        EXPECT_TRUE(std::equal(out.GetBytes().begin(), out.GetBytes().begin() + 4,
                               out.GetBytes().begin() + 4));
    }
}

// No order is set here, so the test also pins the order a new stream starts with: 04 03 02 01 is
// read as 0x04030201, as under order 1.
TEST(SwappedLong, BytesOfOrderTwoReadWithOrderOneStayReversed) {
    const Bytes stored = {0x04, 0x03, 0x02, 0x01};
    MemoryRecordStream in(stored.data(), 4);
    int32_t value = 0;
    EXPECT_EQ(ReadSwappedLong(&in, &value), 0);
    EXPECT_EQ(value, 0x04030201);
}

TEST(SwappedLong, ShortReadAnswersEndAndLeavesTheValue) {
    const Bytes stored = {0x01, 0x02, 0x03};
    MemoryRecordStream in(stored.data(), 3);
    int32_t value = 77;
    EXPECT_EQ(ReadSwappedLong(&in, &value), kErrRecordStreamEnd);
    EXPECT_EQ(value, 77);
    // The three bytes are used up although none of them reached the value, so a second try finds
    // nothing and fails in the same way.
    EXPECT_EQ(in.GetRemainingBytes(), 0);
    EXPECT_EQ(ReadSwappedLong(&in, &value), kErrRecordStreamEnd);
}

TEST(SwappedLong, MissingStreamOrValueIsAParameterError) {
    MemoryRecordStream s;
    int32_t value = 1;
    EXPECT_EQ(WriteSwappedLong(nullptr, &value), kErrRecordStreamParam);
    EXPECT_EQ(WriteSwappedLong(&s, nullptr), kErrRecordStreamParam);
    EXPECT_EQ(ReadSwappedLong(nullptr, &value), kErrRecordStreamParam);
    EXPECT_EQ(ReadSwappedLong(&s, nullptr), kErrRecordStreamParam);
    // The refused writes left nothing in the stream.
    EXPECT_TRUE(s.GetBytes().empty());
}

// A stream whose raw operations fail: the 32-bit calls answer the stream's own code.
class FailingStream : public RecordStream {
public:
    RecordStreamResult ReadRaw(void*, int32_t) override { return RecordStreamResult{203}; }
    RecordStreamResult WriteRaw(const void*, int32_t) override { return RecordStreamResult{203}; }
    // Claims plenty of data, so a failure can come only from the raw call and not from a check of
    // the length beforehand.
    int32_t GetRemainingBytes() const override { return 100; }
};

TEST(SwappedLong, AnswersTheStreamsResult) {
    FailingStream s;
    int32_t value = 5;
    EXPECT_EQ(WriteSwappedLong(&s, &value), 203);
    EXPECT_EQ(ReadSwappedLong(&s, &value), 203);
    EXPECT_EQ(value, 5);
}

TEST(MemoryRecordStream, RawTransfersAndBadCounts) {
    MemoryRecordStream s;
    const uint8_t data[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(s.WriteRaw(data, 5), 0);
    EXPECT_EQ(s.WriteRaw(data, -1), kErrRecordStreamParam);
    EXPECT_EQ(s.WriteRaw(nullptr, 2), kErrRecordStreamParam);
    // A missing buffer is accepted when there is nothing to copy.
    EXPECT_EQ(s.WriteRaw(nullptr, 0), 0);
    EXPECT_EQ(s.GetBytes().size(), 5u);
    s.Rewind();
    EXPECT_EQ(s.GetRemainingBytes(), 5);
    uint8_t got[8] = {};
    EXPECT_EQ(s.ReadRaw(got, -4), kErrRecordStreamParam);
    EXPECT_EQ(s.ReadRaw(got, 2), 0);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(s.ReadRaw(got, 8), kErrRecordStreamEnd); // delivers the three that remain
    // The short read started at the third byte, so 3, 4 and 5 land in the first three places.
    // Unlike the 32-bit read, the raw one hands over what it has along with the end code.
    EXPECT_EQ(got[2], 5);
    EXPECT_EQ(s.GetRemainingBytes(), 0);
    // Rewriting from the start overwrites in place.
    s.Rewind();
    const uint8_t nine = 9;
    EXPECT_EQ(s.WriteRaw(&nine, 1), 0);
    // Writing one byte at the start does not cut off the four behind it.
    EXPECT_EQ(s.GetBytes(), (Bytes{9, 2, 3, 4, 5}));
}

} // namespace
