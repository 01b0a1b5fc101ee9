/*
 * Checks the streams that read and write typed values over a handle or a fixed block, and the
 * objects that save themselves through them. A stream must be opened before use and closed with
 * the call that matches its mode. An error sticks: later transfers answer the same code and do
 * nothing until a successful SetPos or a new open. Two byte-order codes choose how numbers are
 * stored, and the tests compare against bytes written by hand. The rest covers short reads,
 * extreme counts, lock states, failed growth, progress checks and object loading.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "toolbox/core/VStream.h"

namespace {

using kztest::Bytes;

// Writes through a fresh handle stream with the given codes and answers the cut block's bytes.
template <typename Write> Bytes Written(int16_t first, int16_t second, Write write) {
    // The variable starts out null, so the stream makes the handle itself. The inner block ends
    // the stream's life before the handle is read and disposed of.
    Handle h = nullptr;
    Bytes out;
    {
        VHandleStream stream(&h);
        EXPECT_EQ(stream.OpenWriting(), 0);
        stream.SetByteOrders(first, second);
        EXPECT_EQ(write(stream), 0);
        // Closing with true cuts off the spare room that writing added, so the result holds
        // exactly the bytes written.
        EXPECT_EQ(stream.CloseWriting(true), 0);
    }
    if (h) {
        out = kztest::HandleBytes(h);
        DisposeHandle(h);
    }
    return out;
}

struct OrderCase {
    int16_t first, second;
    Bytes longBytes;
    Bytes wordBytes;
};

// Bytes written by hand: big-endian unless exactly one code is 2.
const OrderCase kOrderCases[] = {
    {1, 1, {0x01, 0x02, 0x03, 0x04}, {0x81, 0x02}}, {2, 2, {0x01, 0x02, 0x03, 0x04}, {0x81, 0x02}},
    {2, 1, {0x04, 0x03, 0x02, 0x01}, {0x02, 0x81}}, {1, 2, {0x04, 0x03, 0x02, 0x01}, {0x02, 0x81}},
    {0, 1, {0x01, 0x02, 0x03, 0x04}, {0x81, 0x02}}, {0, 2, {0x04, 0x03, 0x02, 0x01}, {0x02, 0x81}},
};

class ByteOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ByteOrders, LongsAndWordsGiveTheGoldenBytesAndReadBack) {
    const OrderCase& c = GetParam();
    Bytes longBytes = Written(c.first, c.second, [](VStream& s) { return s.PutLong(0x01020304); });
    EXPECT_EQ(longBytes, c.longBytes);
    // The high bit is set so that a sign extension would show when the word is read back as
    // unsigned.
    auto word = static_cast<int16_t>(0x8102);
    Bytes wordBytes = Written(c.first, c.second, [&](VStream& s) { return s.PutWord(word); });
    EXPECT_EQ(wordBytes, c.wordBytes);

    // Reading starts from the expected bytes and not from the output above, so matching mistakes
    // in writing and reading cannot cancel out.
    VPtrStream in(c.longBytes.data(), 4);
    ASSERT_EQ(in.OpenReading(), 0);
    in.SetByteOrders(c.first, c.second);
    int32_t value = 0;
    EXPECT_EQ(in.GetLong(&value), 0);
    EXPECT_EQ(value, 0x01020304);
    VPtrStream inWord(c.wordBytes.data(), 2);
    ASSERT_EQ(inWord.OpenReading(), 0);
    inWord.SetByteOrders(c.first, c.second);
    uint16_t unsignedWord = 0;
    EXPECT_EQ(inWord.GetUnsignedWord(&unsignedWord), 0);
    EXPECT_EQ(unsignedWord, 0x8102);
}

INSTANTIATE_TEST_SUITE_P(VStream, ByteOrders, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return "Codes" + std::to_string(info.param.first) +
                                    std::to_string(info.param.second);
                         });

struct RealCase {
    int16_t first, second;
    double value;
    Bytes bytes;
};

// Worked out for -2.5, which is -1.25 times 2: the 8-byte exponent is 1023 + 1 = 0x400, and with
// the sign and the fraction .25 the bytes begin C0 04. In the 10-byte form the exponent is 16383 +
// 1 = 0x4000, giving C0 00 with the sign, and 1.25 with its integer bit begins with A0.
const RealCase kRealCases[] = {
    {1, 1, 1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    {2, 2, 1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    {1, 2, 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    {2, 1, -2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
    {1, 1, -2.5, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
    // The 10-byte form: sign and 15-bit exponent, then the significand with its integer bit.
    {1, 0, 1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {1, 0, -2.5, {0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 0, 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

class RealOrders : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealOrders, RealsGiveTheGoldenBytesAndReadBackWithSwappedCodes) {
    const RealCase& c = GetParam();
    Bytes one = Written(c.first, c.second, [&](VStream& s) { return s.PutReal(c.value); });
    EXPECT_EQ(one, c.bytes);
    double pair[2] = {c.value, c.value};
    Bytes two = Written(c.first, c.second, [&](VStream& s) { return s.PutReals(pair, 2); });
    Bytes doubled = c.bytes;
    doubled.insert(doubled.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(two, doubled);
    EXPECT_EQ(pair[0], c.value); // the caller's array is never changed

    // What was written with (a, b) reads back with (b, a).
    VPtrStream in(doubled.data(), static_cast<int32_t>(doubled.size()));
    ASSERT_EQ(in.OpenReading(), 0);
    // The codes swap roles between directions. A second code of 0 selects the 10-byte form for
    // writing, so the read needs 0 as its first code.
    in.SetByteOrders(c.second, c.first);
    EXPECT_EQ(in.GetRealValue(), c.value);
    double rest[1] = {99.0};
    int32_t count = 1;
    // The single read above took the first number, so this one takes the second and shows that the
    // position moved by one whole number.
    EXPECT_EQ(in.GetReals(rest, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rest[0], c.value);
}

INSTANTIATE_TEST_SUITE_P(VStream, RealOrders, ::testing::ValuesIn(kRealCases),
                         [](const ::testing::TestParamInfo<RealCase>& info) {
                             return "Codes" + std::to_string(info.param.first) +
                                    std::to_string(info.param.second) + "_" +
                                    std::to_string(info.index);
                         });

TEST(VStream, ArraysOfWordsAndLongsRoundTripInBothOrders) {
    const int16_t words[] = {1, -2, 0x7FFF, static_cast<int16_t>(0x8000)};
    const int32_t longs[] = {0x01020304, -1, INT32_MIN};
    for (int16_t order : {kByteOrderBigEndian, kByteOrderLittleEndian}) {
        Bytes data = Written(order, 1, [&](VStream& s) {
            // This result can be dropped because an error sticks: PutLongs would return it too.
            s.PutWords(words, 4);
            return s.PutLongs(longs, 3);
        });
        ASSERT_EQ(data.size(), 8u + 12u);
        // First element by hand: 00 01 big-endian, 01 00 little-endian.
        EXPECT_EQ(data[0], order == kByteOrderBigEndian ? 0x00 : 0x01);
        // Index 8 is the first byte of the longs, after four words of two bytes.
        EXPECT_EQ(data[8], order == kByteOrderBigEndian ? 0x01 : 0x04);

        VPtrStream in(data.data(), static_cast<int32_t>(data.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        in.SetByteOrders(order, 1);
        int16_t w[4] = {};
        int32_t l[3] = {};
        // The counts go both ways: elements wanted on the way in, elements delivered on the way
        // out.
        int32_t wc = 4, lc = 3;
        EXPECT_EQ(in.GetWords(w, &wc), 0);
        EXPECT_EQ(in.GetLongs(l, &lc), 0);
        EXPECT_EQ(wc, 4);
        EXPECT_EQ(lc, 3);
        EXPECT_EQ(std::memcmp(w, words, sizeof w), 0);
        EXPECT_EQ(std::memcmp(l, longs, sizeof l), 0);
    }
}

TEST(VStream, UnsignedArraysReadInBothOrdersAndKeepWholeElementsOfAShortRead) {
    // Two words then one long and a stray byte, by hand in each order.
    const struct {
        int16_t order;
        Bytes data;
    } cases[] = {
        {kByteOrderBigEndian, {0x80, 0x01, 0xFF, 0xFE, 0xF0, 0x00, 0x00, 0x0F, 0xAA}},
        {kByteOrderLittleEndian, {0x01, 0x80, 0xFE, 0xFF, 0x0F, 0x00, 0x00, 0xF0, 0xAA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        VPtrStream in(c.data.data(), static_cast<int32_t>(c.data.size()));
        ASSERT_EQ(in.OpenReading(), 0);
        in.SetByteOrders(c.order, 1);
        uint16_t w[2] = {};
        int32_t wc = 2;
        EXPECT_EQ(in.GetUnsignedWords(w, &wc), 0);
        EXPECT_EQ(wc, 2);
        EXPECT_EQ(w[0], 0x8001);
        EXPECT_EQ(w[1], 0xFFFE);
        // Preset so that a long which was not delivered can be told from one that was.
        uint32_t l[2] = {7, 7};
        int32_t lc = 2;
        // Five bytes are left: one whole long arrives, swapped like the rest.
        EXPECT_EQ(in.GetUnsignedLongs(l, &lc), 200);
        EXPECT_EQ(lc, 1);
        EXPECT_EQ(l[0], 0xF000000Fu);
    }
}

TEST(VStream, PutHexWritesUpperCaseDigitsHighFirst) {
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x5c};
    Bytes data = Written(1, 1, [&](VStream& s) { return s.PutHex(bytes, 4); });
    EXPECT_EQ(std::string(data.begin(), data.end()), "0AFF005C");
}

TEST(VStream, FreshStreamOverNullVariableMakesAHandleOfExactlyTheWrittenLength) {
    Handle h = nullptr;
    VHandleStream stream(&h);
    // The handle exists as soon as the stream is constructed, before it is opened.
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutByte(7), 0);
    // The first byte makes the block grow by the byte needed plus kHandleStreamGrowth, so until
    // the cut the handle is longer than the data.
    EXPECT_EQ(GetHandleSize(h), 1 + kHandleStreamGrowth);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    EXPECT_EQ(GetHandleSize(h), 1);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    DisposeHandle(h);
}

TEST(VStream, ShortReadDeliversWhatRemainsAndSticksUntilSetPos) {
    const uint8_t block[4] = {1, 2, 3, 4};
    VPtrStream stream(block, 4);
    ASSERT_EQ(stream.OpenReading(), 0);
    uint8_t out[6] = {};
    int32_t count = 6;
    // Six bytes are asked for and four exist: those four are delivered, the count is corrected to
    // 4, and the end of file is still reported.
    EXPECT_EQ(stream.ReadData(out, &count), kErrEndOfFile);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(out, block, 4), 0);
    int32_t value = 55;
    EXPECT_EQ(stream.GetLong(&value), kErrEndOfFile);
    EXPECT_EQ(value, 55);
    // The earlier error wins: the answer is the stuck code, not the one for a stream that cannot
    // be written.
    EXPECT_EQ(stream.PutLong(1), kErrEndOfFile);
    EXPECT_EQ(stream.SetPos(0), 0);
    EXPECT_EQ(stream.GetLong(&value), 0);
    EXPECT_EQ(value, 0x01020304);
    // The position is now at the end. This form returns the value itself, so a failed read looks
    // like a real 0 and only GetError tells them apart.
    EXPECT_EQ(stream.GetLongValue(), 0);
    EXPECT_EQ(stream.GetError(), kErrEndOfFile);
    EXPECT_EQ(stream.CloseReading(), 0); // a pointer stream's close answers 0 after a 200
}

TEST(VStream, OpenAndCloseAnswerTheirCodes) {
    const uint8_t block[2] = {};
    VPtrStream ptr(block, 2);
    EXPECT_EQ(ptr.OpenWriting(), kErrStreamNotSupported);
    EXPECT_EQ(ptr.PutData(block, 1), kErrStreamNotSupported);
    EXPECT_EQ(ptr.SetSize(1), kErrStreamNotSupported);
    // Opening clears the refusals above, so a failed write does not prevent reading.
    EXPECT_EQ(ptr.OpenReading(), 0);
    EXPECT_EQ(ptr.OpenReading(), kErrBusy);

    Handle h = NewHandle(8);
    VHandleStream stream(&h);
    // A position of -1 means that the stream is not open.
    EXPECT_EQ(stream.GetPos(), -1);
    EXPECT_EQ(stream.PutByte(1), kErrNotOpen);
    ASSERT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(stream.OpenReading(), kErrBusy);
    // Closing with the wrong call is refused without closing anything, and the refusal does not
    // stick, as the write below shows.
    EXPECT_EQ(stream.CloseReading(), kErrOpenForWriting);
    EXPECT_EQ(stream.PutByte(9), 0); // still open
    EXPECT_EQ(stream.CloseWriting(false), 0);
    EXPECT_EQ(GetHandleSize(h), 8); // no cut: the bytes beyond stay
    EXPECT_EQ(stream.CloseWriting(false), kErrNotOpen);
    ASSERT_EQ(stream.OpenReading(), 0);
    // The refused close must not cut the block either; reading goes on and finds the 9 written
    // earlier.
    EXPECT_EQ(stream.CloseWriting(true), kErrNotOpenForWriting);
    EXPECT_EQ(stream.GetByteValue(), 9);
    EXPECT_EQ(stream.CloseReading(), 0);
    HLock(h);
    // A handle locked by its owner cannot be opened for writing.
    EXPECT_EQ(stream.OpenWriting(), kErrLockedOrDenied);
    HUnlock(h);
    DisposeHandle(h);
}

TEST(VStream, FindsAnswerPositionsFromTheStartOfTheData) {
    const uint8_t block[] = {0x10, 0xFF, 0x12, 0x34, 0x56, 0x78, 0xFF};
    VPtrStream stream(block, sizeof block);
    ASSERT_EQ(stream.OpenReading(), 0);
    // A match is answered as its offset plus one, which leaves 0 free for "not found". FF at
    // offset 1 gives 2, and the word 3456 at offset 3 gives 4, so matches need no alignment.
    EXPECT_EQ(stream.FindByte(-1), 2);
    EXPECT_EQ(stream.FindWord(0x3456), 4);
    EXPECT_EQ(stream.FindLong(0x12345678), 3);
    EXPECT_EQ(stream.FindWord(0x5678), 5);
    ASSERT_EQ(stream.SetPos(2), 0);
    // The search starts at the current position, so the FF at offset 1 is skipped and the one at
    // offset 6 gives 7. Searching does not move the position, as the final check shows.
    EXPECT_EQ(stream.FindByte(-1), 7);
    EXPECT_EQ(stream.FindByte(0x10), 0); // only before the position
    EXPECT_EQ(stream.FindLong(0x345678FF), 4);
    EXPECT_EQ(stream.FindLong(0x5678FF00), 0); // would run past the end
    EXPECT_EQ(stream.GetPos(), 2);
}

// A negative position never moves the stream; every stream answers 200 for it.
TEST(VStream, NegativePositionsAreRefusedAndMoveNothing) {
    const uint8_t block[4] = {1, 2, 3, 4};
    Handle h = NewHandle(4);
    std::memcpy(*h, block, 4);
    VHandleStream handleStream(&h);
    VPtrStream ptrStream(block, 4);
    // Both kinds are used through the base class, so the same rule is checked for each.
    VStream* streams[] = {&handleStream, &ptrStream};
    for (VStream* s : streams) {
        ASSERT_EQ(s->OpenReading(), 0);
        ASSERT_EQ(s->SetPos(2), 0);
        EXPECT_EQ(s->SetPos(-1), kErrEndOfFile);
        EXPECT_EQ(s->GetPos(), 2);
        EXPECT_EQ(s->SetPosBy(-3), kErrEndOfFile);
        EXPECT_EQ(s->GetPos(), 2);
        // From position 2 this sum does not fit in 32 bits; it must be refused and not wrap to a
        // negative position.
        EXPECT_EQ(s->SetPosBy(INT32_MAX), kErrEndOfFile);
        EXPECT_EQ(s->GetPos(), 2);
        // A valid move clears the stuck error, so the read that follows works from the start.
        EXPECT_EQ(s->SetPosBy(-2), 0);
        EXPECT_EQ(s->GetLongValue(), 0x01020304);
    }
    // Writing can never land before the block either.
    ASSERT_EQ(handleStream.CloseReading(), 0);
    ASSERT_EQ(handleStream.OpenWriting(), 0);
    EXPECT_EQ(handleStream.SetPos(INT32_MIN), kErrEndOfFile);
    // The refused position sticks as an error, so this byte is not stored anywhere, and the close
    // reports the same code while the block keeps its four bytes.
    EXPECT_EQ(handleStream.PutByte(0xEE), kErrEndOfFile);
    EXPECT_EQ(handleStream.CloseWriting(true), kErrEndOfFile);
    EXPECT_EQ(kztest::HandleBytes(h), Bytes(block, block + 4));
    DisposeHandle(h);
}

// Crafted requests: counts larger than the data, too large to multiply, or negative. Each
// answers 200, delivers at most what the block holds and writes nothing past the caller's
// buffer (the sanitizer build watches both).
TEST(VStream, CraftedCountsAreRefusedWithinTheBlock) {
    const uint8_t block[6] = {0, 1, 0, 2, 0, 3};
    struct {
        int32_t count;
        int32_t delivered;
    } const wordCases[] = {{INT32_MAX, 3}, {0x40000001, 3}, {4, 3}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : wordCases) {
        VPtrStream stream(block, 6);
        ASSERT_EQ(stream.OpenReading(), 0);
        int16_t out[3] = {};
        int32_t count = c.count;
        EXPECT_EQ(stream.GetWords(out, &count), kErrEndOfFile) << c.count;
        EXPECT_EQ(count, c.delivered);
        if (c.delivered == 3) {
            EXPECT_EQ(out[2], 3);
        }
    }
    for (int16_t first : {kByteOrderBigEndian, kByteOrderOldExtended}) {
        // At eight bytes each, 0x20000000 reals come to 2 to the power 32, which wraps to 0 in 32
        // bits. The six bytes present do not hold even one real, so the count comes back as 0.
        for (int32_t huge : {INT32_MAX, 0x20000000, -5}) {
            VPtrStream stream(block, 6);
            ASSERT_EQ(stream.OpenReading(), 0);
            stream.SetByteOrders(first, 1);
            double out[1] = {42.0};
            int32_t count = huge;
            EXPECT_EQ(stream.GetReals(out, &count), kErrEndOfFile);
            EXPECT_EQ(count, 0);
            // Only a complete read is converted; the 10-byte form never reaches the caller.
            if (first == kByteOrderOldExtended) {
                EXPECT_EQ(out[0], 42.0);
            }
        }
    }
    VPtrStream stream(block, 6);
    ASSERT_EQ(stream.OpenReading(), 0);
    uint8_t byte = 0;
    int32_t count = -4;
    EXPECT_EQ(stream.ReadData(&byte, &count), kErrEndOfFile);
    EXPECT_EQ(count, 0);
    count = 2;
    // Besides moving to the last byte, this clears the error left by the negative count.
    EXPECT_EQ(stream.SetPos(5), 0);
    uint8_t two[2] = {9, 9};
    EXPECT_EQ(stream.ReadBytes(two, &count), kErrEndOfFile);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(two[0], 3);
    // Only one byte was left, so the second element of the buffer must stay as it was.
    EXPECT_EQ(two[1], 9);
    // Past the end: nothing is read at all.
    EXPECT_EQ(stream.SetPos(100), kErrEndOfFile);
    int32_t value = 7;
    EXPECT_EQ(stream.GetLong(&value), kErrEndOfFile);
    EXPECT_EQ(value, 7);
}

TEST(VStream, TruncatedRealsAndLongsGiveNothingButTheCode) {
    const uint8_t block[9] = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0};
    for (int16_t first : {kByteOrderOldExtended, kByteOrderBigEndian}) {
        // One byte less than a whole number in both forms: nine of ten, and seven of eight.
        VPtrStream stream(block, first == kByteOrderOldExtended ? 9 : 7);
        ASSERT_EQ(stream.OpenReading(), 0);
        stream.SetByteOrders(first, 1);
        EXPECT_EQ(stream.GetRealValue(), 0.0);
        EXPECT_EQ(stream.GetError(), kErrEndOfFile);
    }
    VPtrStream stream(block, 3);
    ASSERT_EQ(stream.OpenReading(), 0);
    int32_t longs[2] = {5, 5};
    int32_t count = 2;
    // Three bytes do not make a long, so the count is 0 although the stream was not empty.
    EXPECT_EQ(stream.GetLongs(longs, &count), kErrEndOfFile);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(longs[1], 5);
}

TEST(VStream, AStreamWithoutAVariableFreesItsBlock) {
    size_t before = kzplat::ArenaBytesInUse();
    Handle made = nullptr;
    {
        // With no variable to hand the handle to, the stream owns its block. It is destroyed here
        // while still open for writing, and the block must be freed all the same.
        VHandleStream stream;
        made = stream.GetHandle();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(stream.OpenWriting(), 0);
        ASSERT_EQ(stream.PutLong(1), 0);
    }
    EXPECT_FALSE(kzplat::IsLiveHandle(made));
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

TEST(VStream, AFailedStreamStillGivesBackItsLock) {
    Handle h = nullptr;
    VHandleStream stream(&h);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutLong(0x01020304), 0);
    int32_t value = 0;
    // Reading from a stream opened for writing is an error that sticks, so the close returns it,
    // but the close must still unlock the handle and end the writing.
    EXPECT_EQ(stream.GetLong(&value), kErrOpenForWriting); // sticks
    EXPECT_EQ(stream.CloseWriting(true), kErrOpenForWriting);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    // Resizing works again, which shows that the handle is usable by its owner after the failure.
    SetHandleSize(h, 10);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(h);
}

TEST(VStream, ReadingKeepsALockTheOwnerHeld) {
    Handle h = NewHandle(4);
    HLock(h);
    {
        VHandleStream stream(&h);
        ASSERT_EQ(stream.OpenReading(), 0);
        EXPECT_EQ(stream.CloseReading(), 0);
    }
    // Closing restores the lock state found at opening; unlocking regardless would take away a
    // lock that the owner still relies on.
    EXPECT_NE(HGetState(h) & kHandleLockedMask, 0);
    HUnlock(h);
    DisposeHandle(h);
}

TEST(VStream, AGrowthThatFailsStoresNothingAndSticks) {
    Handle h = nullptr;
    VHandleStream stream(&h);
    ASSERT_EQ(stream.OpenWriting(), 0);
    ASSERT_EQ(stream.PutLong(0x0A0B0C0D), 0);
    // A position far past the end is accepted while writing, since storage is only needed once
    // something is written. Four more bytes would pass INT32_MAX, so the write is what fails.
    ASSERT_EQ(stream.SetPos(INT32_MAX - 2), 0);
    EXPECT_EQ(stream.PutLong(1), kErrDiskFull); // position + count cannot be sized
    EXPECT_EQ(stream.PutByte(1), kErrDiskFull);
    EXPECT_EQ(stream.CloseWriting(true), kErrDiskFull);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    DisposeHandle(h);

    Handle g = nullptr;
    VHandleStream small(&g);
    ASSERT_EQ(small.OpenWriting(), 0);
    // Sixteen spare bytes are far too few for the 4096 written below, so this time the allocation
    // fails and not the arithmetic.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 16);
    std::vector<uint8_t> big(4096, 0xAB);
    EXPECT_EQ(small.WriteData(big.data(), 4096), kErrDiskFull);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(small.CloseWriting(true), kErrDiskFull);
    DisposeHandle(g);
}

class Refuser : public VStreamProgress {
public:
    bool CancelTransfer(int32_t byteCount) override {
        // The request is recorded before the answer, so refused transfers are listed too.
        asked.push_back(byteCount);
        return refuse;
    }
    bool refuse = true;
    std::vector<int32_t> asked;
};

TEST(VStream, ARefusedProgressCheckCancels) {
    Handle h = nullptr;
    VHandleStream stream(&h);
    Refuser progress;
    stream.SetProgress(&progress);
    ASSERT_EQ(stream.OpenWriting(), 0);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(stream.PutHex(bytes, 3), kErrCancelled);
    // Three bytes become six hex digits, and the check is asked once, with the output size. It
    // comes before anything is stored, so the cut block is empty.
    EXPECT_EQ(progress.asked, std::vector<int32_t>{6});
    EXPECT_EQ(stream.CloseWriting(true), kErrCancelled);
    EXPECT_EQ(GetHandleSize(h), 0);
    progress.refuse = false;
    // Opening again clears the cancellation, and the same progress object now lets the real
    // through.
    ASSERT_EQ(stream.OpenWriting(), 0);
    EXPECT_EQ(stream.PutReal(1.0), 0);
    EXPECT_EQ(progress.asked.back(), 8);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    DisposeHandle(h);
}

TEST(VStream, SetByteOrdersMapsItsArguments) {
    VHandleStream stream;
    EXPECT_EQ(stream.GetFirstByteOrder(), 1);
    EXPECT_EQ(stream.GetSecondByteOrder(), 1);
    // A stream that has not been opened already carries this error, which is why a transfer before
    // opening fails.
    EXPECT_EQ(stream.GetError(), kErrNotOpen);
    EXPECT_EQ(stream.GetFileErrors().GetCount(), 0);
    // The arguments are not all stored as given: the keep value leaves that code unchanged, while
    // 0 is stored as it is.
    stream.SetByteOrders(kByteOrderArgLittle, kByteOrderArgKeep);
    EXPECT_EQ(stream.GetFirstByteOrder(), 2);
    EXPECT_EQ(stream.GetSecondByteOrder(), 1);
    stream.SetByteOrders(kByteOrderArgBig, 0);
    EXPECT_EQ(stream.GetFirstByteOrder(), 1);
    EXPECT_EQ(stream.GetSecondByteOrder(), 0);
}

// Saves a long and a word, loads them back.
struct Pair : VObject {
    int32_t a = 0;
    int16_t b = 0;
    int32_t SaveToStream(VStream* s, uint32_t tag) override {
        // With this tag the data begins with an extra word, which LoadFromStream does not read.
        // Whoever loads such data must skip two bytes first.
        if (tag == kStreamTagValue) s->PutWord(3);
        s->PutLong(a);
        // Returning only the last code is enough, because an error in an earlier call sticks and
        // comes back here.
        return s->PutWord(b);
    }
    int32_t LoadFromStream(VStream* s, uint32_t) override {
        s->GetLong(&a);
        return s->GetWord(&b);
    }
};

TEST(VObjectStreams, SaveToHandleAndLoadBackFromHandleAndBlock) {
    Pair out;
    out.a = 0x11223344;
    out.b = -2;
    Handle h = nullptr;
    ASSERT_EQ(out.SaveToHandle(&h, 0), 0);
    ASSERT_NE(h, nullptr);
    // The long comes first and the word second, high byte first: -2 is stored as FF FE.
    EXPECT_EQ(kztest::HandleBytes(h), (Bytes{0x11, 0x22, 0x33, 0x44, 0xFF, 0xFE}));
    Pair in;
    EXPECT_EQ(in.LoadFromHandle(h, 0), 0);
    EXPECT_EQ(in.a, out.a);
    EXPECT_EQ(in.b, out.b);
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    Pair fromBlock;
    EXPECT_EQ(fromBlock.LoadFromBlock(*h, GetHandleSize(h), 0), 0);
    EXPECT_EQ(fromBlock.a, out.a);
    // A block one byte short: the load answers 200.
    Pair shortBlock;
    // Of the five bytes, four fill the long and one is left for the word, so the second read is
    // the one that fails.
    EXPECT_EQ(shortBlock.LoadFromBlock(*h, 5, 0), kErrEndOfFile);
    DisposeHandle(h);

    Handle tagged = nullptr;
    ASSERT_EQ(out.SaveToHandle(&tagged, kStreamTagValue), 0);
    // Two bytes for the leading word, four for the long and two for the word.
    EXPECT_EQ(GetHandleSize(tagged), 8);
    DisposeHandle(tagged);
}

TEST(VObjectStreams, StreamObjectOperations) {
    Pair out;
    out.a = 5;
    out.b = 6;
    Handle h = nullptr;
    VHandleStream stream(&h);
    ASSERT_EQ(stream.OpenWriting(), 0);
    // The true argument makes the object write its leading word, visible as the 0, 3 at the start
    // of the bytes below.
    EXPECT_EQ(stream.PutObject(&out, true), 0);
    EXPECT_EQ(stream.CloseWriting(true), 0);
    EXPECT_EQ(kztest::HandleBytes(h), (Bytes{0, 3, 0, 0, 0, 5, 0, 6}));
    ASSERT_EQ(stream.OpenReading(), 0);
    // Steps over the two bytes of the leading word, since GetObject goes straight to the long.
    ASSERT_EQ(stream.SetPos(2), 0);
    Pair in;
    EXPECT_EQ(stream.GetObject(&in), 0);
    EXPECT_EQ(in.a, 5);
    EXPECT_EQ(in.b, 6);
    EXPECT_EQ(stream.CloseReading(), 0);
    DisposeHandle(h);
}

TEST(VObjectStreams, DefaultsAnswerNotSupported) {
    VObject plain;
    const uint8_t block[4] = {};
    Handle h = NewHandle(4);
    EXPECT_EQ(plain.LoadFromHandle(h, 0), kErrNotSupported);
    EXPECT_EQ(plain.LoadFromBlock(block, 4, 0), kErrNotSupported);
    EXPECT_EQ(plain.LoadFromHandle(nullptr, 0), kErrNotSupported);
    Handle none = nullptr;
    EXPECT_EQ(plain.SaveToHandle(&none, 0), kErrNotSupported);
    // Even though the object saves nothing, the variable receives an empty handle, which the
    // caller must dispose of.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetHandleSize(none), 0);
    // Without a variable to receive the handle the call stops earlier, with a different code.
    EXPECT_EQ(plain.SaveToHandle(nullptr, 0), kErrNotFound);
    DisposeHandle(none);
    DisposeHandle(h);
}

} // namespace
