#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "toolbox/core/BitUtils.h"

namespace {

TEST(BitMask, BitsCountFromTheLastByte) {
    const struct {
        int32_t bit;
        uint8_t first, second;
    } cases[] = {{0, 0, 0x01}, {7, 0, 0x80}, {8, 0x01, 0},   {15, 0x80, 0},
                 {16, 0, 0},   {-1, 0, 0},   {1000000, 0, 0}};
    for (const auto& c : cases) {
        uint8_t mask[2] = {};
        SetBitInMask(mask, c.bit, 2);
        EXPECT_EQ(mask[0], c.first) << c.bit;
        EXPECT_EQ(mask[1], c.second) << c.bit;
        const uint8_t want = static_cast<uint8_t>(c.first | c.second);
        EXPECT_EQ(TestBitInMask(mask, c.bit, 2), want) << c.bit;
        ClearBitInMask(mask, c.bit, 2);
        EXPECT_EQ(mask[0] | mask[1], 0);
    }
    uint8_t mask[2] = {0xFF, 0xFF};
    ClearBitInMask(mask, 16, 2);
    ClearBitInMask(mask, 3, -2);
    EXPECT_EQ(mask[0] & mask[1], 0xFF);
}

TEST(BitMask, SetBitRangeInMask) {
    const struct {
        int32_t first, last;
        uint8_t want[4];
    } cases[] = {
        {-5, 3, {0, 0, 0, 0x0F}},    {0, 100, {0xFF, 0xFF, 0xFF, 0xFF}},
        {4, 11, {0, 0, 0x0F, 0xF0}}, {5, -1, {0, 0, 0, 0}},
        {40, 50, {0, 0, 0, 0}},      {31, 31, {0x80, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        uint8_t mask[4] = {};
        SetBitRangeInMask(mask, c.first, c.last, 4);
        EXPECT_EQ(std::memcmp(mask, c.want, 4), 0) << c.first << ".." << c.last;
    }
}

TEST(BitTable, CountListAndFind) {
    const uint8_t t[] = {0xFF, 0x01};
    EXPECT_EQ(CountSetBits(t, 9), 9);
    EXPECT_EQ(CountSetBits(t, 8), 8);
    EXPECT_EQ(CountSetBits(t, 0), 0);
    EXPECT_EQ(CountSetBits(t, -3), 0);
    const uint8_t five[] = {0x05};
    int32_t out[8] = {};
    EXPECT_EQ(ListSetBits(five, out, 8), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(FindNextSetBit(t, 5, 5), -1);
    EXPECT_EQ(FindNextSetBit(t, 5, 6), 5);
    EXPECT_EQ(FindNextSetBit(t, 8, 16), 8);
    EXPECT_EQ(FindNextSetBit(t, 9, 16), -1);
    EXPECT_EQ(FindNextSetBit(t, -1, 16), -1);
}

TEST(BitTable, WordSkippingAgreesWithABitModel) {
    // Runs of zero words, all-one words and scattered bits; checked against a plain model.
    std::vector<uint8_t> t(64, 0);
    const int setBits[] = {3, 40, 64, 65, 66, 67, 68, 69, 70, 71, 200, 201, 255, 300, 511};
    for (int b : setBits)
        t[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
    std::memset(t.data() + 48, 0xFF, 8); // bits 384 to 447
    std::vector<int32_t> model;
    for (int b = 0; b < 512; ++b)
        if (t[b / 8] & (1u << (b % 8))) model.push_back(b);
    for (int32_t n : {1, 33, 64, 96, 200, 511, 512}) {
        int32_t count = 0;
        for (int32_t b : model)
            count += b < n;
        EXPECT_EQ(CountSetBits(t.data(), n), count) << n;
        std::vector<int32_t> listed(512);
        ASSERT_EQ(ListSetBits(t.data(), listed.data(), n), count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(listed[i], model[i]);
    }
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(FindNthSetBit(t.data(), static_cast<int32_t>(i)), model[i]);
    EXPECT_EQ(FindNextSetBit(t.data(), 72, 512), 200);
    EXPECT_EQ(FindNextSetBit(t.data(), 302, 384), -1);
}

TEST(BitTable, FindFirstNonFullLong) {
    std::vector<uint8_t> t(16, 0xFF);
    t[9] = 0xFE;
    EXPECT_EQ(FindFirstNonFullLong(t.data()), 2);
    t[0] = 0x7F;
    EXPECT_EQ(FindFirstNonFullLong(t.data()), 0);
}

TEST(BitTable, NextSetBitsContinuesWhereItStopped) {
    std::vector<uint8_t> t(16, 0);
    const int setBits[] = {1, 7, 8, 9, 15, 40, 127};
    for (int b : setBits)
        t[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
    SetBitCursor cursor{t.data(), 0, 0};
    int32_t out[7] = {};
    const int chunks[] = {2, 1, 3, 1};
    int written = 0;
    for (int chunk : chunks) {
        NextSetBits(&cursor, out + written, chunk);
        written += chunk;
        EXPECT_EQ(cursor.number, setBits[written - 1] + 1);
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], setBits[i]);
    // Nothing wanted leaves the cursor where it is.
    const uint8_t* before = cursor.byte;
    NextSetBits(&cursor, out, 0);
    EXPECT_EQ(cursor.byte, before);
}

Handle NewPage(uint8_t fill) {
    Handle h = NewHandle(kAllocationPageBytes);
    std::memset(*h, fill, kAllocationPageBytes);
    return h;
}

TEST(AllocationPage, LongestClearRun) {
    Handle clear = NewPage(0x00);
    EXPECT_EQ(LongestClearRun(clear), 4096);
    Handle full = NewPage(0xFF);
    EXPECT_EQ(LongestClearRun(full), 0);
    // Clear bits 100 to 170 in a full page, and bits 4000 to 4095 at the end.
    for (int b = 100; b <= 170; ++b)
        (*full)[b / 8] = static_cast<char>((*full)[b / 8] & ~(1 << (b % 8)));
    EXPECT_EQ(LongestClearRun(full), 71);
    std::memset(*full + 500, 0, 12);
    EXPECT_EQ(LongestClearRun(full), 96);
    // A run inside one 32-bit word, between used bits of that word: bits 101 to 120 of a page
    // otherwise used but for single free bits.
    std::memset(*full, 0xFF, kAllocationPageBytes);
    for (int b = 0; b < kAllocationPageBits; b += 7)
        (*full)[b / 8] = static_cast<char>((*full)[b / 8] & ~(1 << (b % 8)));
    for (int b = 101; b <= 120; ++b)
        (*full)[b / 8] = static_cast<char>((*full)[b / 8] & ~(1 << (b % 8)));
    EXPECT_EQ(LongestClearRun(full), 20);
    Handle small = NewHandle(100);
    EXPECT_EQ(LongestClearRun(small), 0);
    EXPECT_EQ(LongestClearRun(nullptr), 0);
    DisposeHandle(clear);
    DisposeHandle(full);
    DisposeHandle(small);
}

TEST(AllocationPage, LongestClearRunInPageBytes) {
    // A 514-byte block of the database cache: the page, then a flag byte and a spare byte that
    // are never counted.
    std::vector<uint8_t> block(kAllocationPageBytes + 2, 0xFF);
    EXPECT_EQ(LongestClearRunInPage(block.data()), 0);
    for (int b = 4000; b < 4096; ++b)
        block[b / 8] = static_cast<uint8_t>(block[b / 8] & ~(1 << (b % 8)));
    block[kAllocationPageBytes] = 0;
    block[kAllocationPageBytes + 1] = 0;
    EXPECT_EQ(LongestClearRunInPage(block.data()), 96);
    std::fill(block.begin(), block.begin() + 4, uint8_t{0});
    block[4] = 0xFE; // bits 0 to 32 clear
    EXPECT_EQ(LongestClearRunInPage(block.data()), 96);
    std::fill(block.begin(), block.begin() + 20, uint8_t{0});
    EXPECT_EQ(LongestClearRunInPage(block.data()), 160);
    EXPECT_EQ(LongestClearRunInPage(nullptr), 0);
}

TEST(AllocationPage, FindClearRun) {
    std::vector<uint8_t> page(kAllocationPageBytes, 0);
    int32_t run = 0;
    EXPECT_EQ(FindClearRun(page.data(), &run, 10), 0);
    EXPECT_EQ(run, 32);
    run = 5;
    EXPECT_EQ(FindClearRun(page.data(), &run, 10), -1);
    EXPECT_EQ(run, 37);

    // Used blocks at bits 0 to 2 and 20: the run of 10 starts at bit 3 and is found at bit 20.
    page[0] = 0x07;
    page[2] = 0x10;
    run = 0;
    EXPECT_EQ(FindClearRun(page.data(), &run, 10), 3);
    EXPECT_EQ(run, 17);
    // Wanting 20: the run restarts after bit 20 and is tested after each word (11, then 43).
    run = 0;
    EXPECT_EQ(FindClearRun(page.data(), &run, 20), 21);
    EXPECT_EQ(run, 43);

    // A full page ends with run 0; a carried run is ended by the first full word.
    std::vector<uint8_t> full(kAllocationPageBytes, 0xFF);
    run = 9;
    FindClearRun(full.data(), &run, 10);
    EXPECT_EQ(run, 0);
    // A page ending in 40 clear bits carries them to the next page.
    std::memset(full.data() + kAllocationPageBytes - 5, 0, 5);
    run = 0;
    EXPECT_EQ(FindClearRun(full.data(), &run, 100), 4096 - 40);
    EXPECT_EQ(run, 40);
}

// The page scans walk whole words; a bit at a time they must give the same answers.
bool ModelBit(const std::vector<uint8_t>& page, int32_t bit) {
    return (page[size_t(bit / 8)] >> (bit % 8)) & 1;
}

int32_t ModelLongestClearRun(const std::vector<uint8_t>& page) {
    int32_t longest = 0, run = 0;
    for (int32_t bit = 0; bit < kAllocationPageBits; ++bit) {
        run = ModelBit(page, bit) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// A run is tested at each used bit and at the end of each 32-bit word; a full word ends the
// run carried into it without a test.
int32_t ModelFindClearRun(const std::vector<uint8_t>& page, int32_t* run, int32_t wanted) {
    int32_t length = std::max(*run, 0);
    int32_t start = length > 0 ? -1 : 0;
    for (int32_t word = 0; word < kAllocationPageBits / 32; ++word) {
        bool full = true;
        for (int32_t k = 0; k < 32; ++k)
            full = full && ModelBit(page, word * 32 + k);
        if (full) {
            length = 0;
            start = (word + 1) * 32;
            continue;
        }
        for (int32_t k = 0; k < 32; ++k) {
            const int32_t bit = word * 32 + k;
            if (!ModelBit(page, bit)) {
                ++length;
                continue;
            }
            if (length >= wanted) {
                *run = length;
                return start;
            }
            length = 0;
            start = bit + 1;
        }
        if (length >= wanted) break;
    }
    *run = length;
    return start;
}

TEST(AllocationPage, WordScansAgreeWithABitByBitScan) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        // Pages of every density: runs of used and free blocks of random lengths, with whole
        // free and whole used bytes and words among them.
        std::vector<uint8_t> page(kAllocationPageBytes, 0);
        const int32_t meanRun = 1 + int32_t(random() % (round % 2 ? 6u : 300u));
        bool used = random() % 2;
        for (int32_t bit = 0; bit < kAllocationPageBits;) {
            const int32_t length = 1 + int32_t(random() % uint32_t(2 * meanRun));
            for (int32_t b = bit; b < std::min(bit + length, kAllocationPageBits); ++b)
                if (used) page[size_t(b / 8)] = uint8_t(page[size_t(b / 8)] | (1u << (b % 8)));
            bit += length;
            used = !used;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(LongestClearRunInPage(page.data()), ModelLongestClearRun(page));
        for (int k = 0; k < 6; ++k) {
            const int32_t wanted = k == 0   ? 1
                                   : k == 1 ? 4096
                                            : int32_t(random() % 600) - (k == 2 ? 300 : 0);
            const int32_t carried = random() % 3 == 0 ? int32_t(random() % 200) : 0;
            int32_t run = carried, modelRun = carried;
            const int32_t start = FindClearRun(page.data(), &run, wanted);
            ASSERT_EQ(start, ModelFindClearRun(page, &modelRun, wanted))
                << "wanted " << wanted << " carried " << carried;
            ASSERT_EQ(run, modelRun) << "wanted " << wanted << " carried " << carried;
        }
    }
}

} // namespace
