/*
 * Runs the block routines for bytes, 16-bit words and 32-bit longs on small buffers and compares
 * the result with hand-computed values or with std::memmove. Bytes next to a range keep a known
 * value, so a write outside it shows. The copies take source, destination and count in that order,
 * and a count below zero is treated as an empty range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolbox/core/MemoryUtils.h"

namespace {

TEST(MemoryBlocks, CopiesAndTheirDirections) {
    unsigned char a[24];
    for (int i = 0; i < 24; ++i)
        a[i] = static_cast<unsigned char>(i);
    // Backward copy upward within one buffer keeps the source intact.
    CopyBytesBackward(a, a + 2, 6);
    // An ascending copy would read bytes it had already overwritten and give 0, 1, 0, 1, 0, 1, 0,
    // 1 instead.
    const unsigned char back[] = {0, 1, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(a, back, 8), 0);
    unsigned char b[8] = {};
    // The answer is the source position after the last byte read, 10 + 4 = 14, not the
    // destination.
    EXPECT_EQ(CopyBytesForward(a + 10, b, 4), a + 14);
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[3], 13);
    unsigned char c[8] = {};
    CopyBytesFromEnd(a + 10, c, 3);
    CopyBytes(a + 20, c + 3, 2);
    const unsigned char wantC[] = {10, 11, 12, 20, 21, 0, 0, 0};
    EXPECT_EQ(std::memcmp(c, wantC, 8), 0);
}

TEST(MemoryBlocks, MoveBytesIsOverlapSafeBothWaysAndSizes) {
    for (int32_t count : {5, 16, 17, 40}) {
        // The shift of 3 is smaller than the smallest count, 5, so source and destination overlap
        // in each case. The bytes touched stay between index 7 and 52 of the 64.
        for (int shift : {-3, 3}) {
            std::vector<unsigned char> buf(64), model(64);
            for (int i = 0; i < 64; ++i)
                buf[i] = model[i] = static_cast<unsigned char>(i * 7);
            std::memmove(model.data() + 10 + shift, model.data() + 10, static_cast<size_t>(count));
            MoveBytes(buf.data() + 10, buf.data() + 10 + shift, count);
            EXPECT_EQ(buf, model) << count << " " << shift;
        }
    }
}

TEST(MemoryBlocks, FillsAndCombinations) {
    unsigned char buf[20];
    std::memset(buf, 0x5A, sizeof buf);
    ZeroBytes(buf + 1, 11);
    EXPECT_EQ(buf[0], 0x5A);
    EXPECT_TRUE(IsZeroBytes(buf + 1, 11));
    EXPECT_EQ(buf[12], 0x5A);
    FillBytesFF(buf, 3);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(buf[3], 0);
    alignas(4) unsigned char aligned[70];
    std::memset(aligned, 1, sizeof aligned);
    // 67 is no multiple of 4, so the last three bytes must be cleared too and byte 67 left alone.
    ZeroBytesAligned(aligned, 67);
    EXPECT_TRUE(IsZeroBytes(aligned, 67));
    EXPECT_EQ(aligned[67], 1);
    unsigned char o[3] = {0x01, 0x10, 0x00};
    const unsigned char src[3] = {0x02, 0x10, 0x80};
    OrBytes(o, src, 3);
    EXPECT_EQ(o[0], 0x03);
    EXPECT_EQ(o[2], 0x80);

    uint16_t w[4] = {0x1234, 0xFFFF, 0x0F0F, 0xAAAA};
    const uint16_t s[4] = {0x00FF, 0x0F0F, 0xFFFF, 0x0000};
    uint16_t x[4];
    // The operations work in place on x, so it is loaded again from w before each one.
    std::memcpy(x, w, sizeof x);
    AndWords(x, s, 4);
    EXPECT_EQ(x[0], 0x0034);
    std::memcpy(x, w, sizeof x);
    OrWords(x, s, 3);
    EXPECT_EQ(x[0], 0x12FF);
    EXPECT_EQ(x[3], 0xAAAA);
    std::memcpy(x, w, sizeof x);
    AndNotWords(x, s, 4);
    EXPECT_EQ(x[1], 0xF0F0);
    // AndNotWords left x[0] = 0x1234 & 0xFF00 = 0x1200, and inverting that gives 0xEDFF.
    InvertWords(x, 1);
    EXPECT_EQ(x[0], 0xEDFF);
    FillWordsMinusOne(x, 2);
    EXPECT_EQ(x[1], 0xFFFF);
    ZeroWords(x, 3);
    EXPECT_EQ(x[2], 0);
    EXPECT_EQ(x[3], 0xAAAA);
    CopyWords(w, x, 2);
    EXPECT_EQ(x[1], 0xFFFF);
}

TEST(MemoryBlocks, NegativeCountsTouchNothing) {
    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char orig[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // All zeros, so a byte copied into buf by mistake would differ from its nonzero contents.
    const unsigned char other[8] = {};
    ZeroBytes(buf, -1);
    FillBytesFF(buf, -8);
    ZeroWords(buf, -2);
    FillWordsMinusOne(buf, -2);
    InvertWords(buf, -2);
    OrBytes(buf, other, -1);
    AndWords(buf, other, -1);
    MoveBytes(other, buf, -4);
    CopyBytes(other, buf, -4);
    CopyBytesBackward(other, buf, -4);
    CopyWords(other, buf, -4);
    ZeroBytesAligned(buf, -4);
    EXPECT_EQ(std::memcmp(buf, orig, 8), 0);
    // An empty range counts as zero although buf[0] is 1.
    EXPECT_TRUE(IsZeroBytes(buf, -1));
    EXPECT_TRUE(IsZeroLongs(buf, -1));
    // The byte 1 sits at index 0, before the end of 3, but a negative start is refused instead of
    // being raised to 0.
    EXPECT_EQ(FindByteFrom(1, buf, -5, 3), -1);
}

TEST(MemoryBlocks, IsZeroLongsTestsEveryWord) {
    // 65541 words: a count cut to 16 bits would test only 5.
    std::vector<uint32_t> words(65541, 0);
    EXPECT_TRUE(IsZeroLongs(words.data(), 65541));
    words[100] = 1;
    EXPECT_FALSE(IsZeroLongs(words.data(), 65541));
    // Word 100 is the nonzero one, so a count of 100, covering words 0 to 99, stops just short of
    // it.
    EXPECT_TRUE(IsZeroLongs(words.data(), 100));
    EXPECT_FALSE(IsZeroLongs(words.data(), 104)); // a multiple of 8
    EXPECT_TRUE(IsZeroLongs(words.data(), 0));
}

TEST(MemoryBlocks, FindByteFrom) {
    const unsigned char data[] = {5, 7, 9, 7, 5};
    // The end is exclusive and the answer counts from the start of the data, not from the start of
    // the search: 7 sought from index 2 is found at 3, but with an end of 3 only the 9 is looked
    // at.
    const struct {
        uint8_t byte;
        int32_t start, end, want;
    } cases[] = {{7, 0, 5, 1}, {7, 2, 5, 3},  {7, 2, 3, -1},
                 {5, 1, 5, 4}, {5, 0, 0, -1}, {1, 0, 5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindByteFrom(c.byte, data, c.start, c.end), c.want);
}

} // namespace
