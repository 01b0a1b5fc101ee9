// The two block compression methods: hand-derived blocks and bit streams, round trips over
// texts, repeats and random bytes, the destination's capacity respected both ways, and
// malformed blocks and streams refused without a read or write outside what was given.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CompressionTestBytes.h"
#include "commands/Lzrw3a.h"
#include "commands/LzssHuffman.h"

namespace {

using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

// Bits written most significant first ('0'/'1'; anything else ignored); a partial last byte is
// dropped when `whole` is true, else padded with zeros.
Bytes Bits(const std::string& text, bool whole = true) {
    Bytes out;
    int n = 0;
    uint8_t pending = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        pending = static_cast<uint8_t>((pending << 1) | (c == '1'));
        if (++n == 8) {
            out.push_back(pending);
            n = 0;
            pending = 0;
        }
    }
    if (n && !whole) out.push_back(static_cast<uint8_t>(pending << (8 - n)));
    return out;
}

Bytes Repeat(const std::string& text, size_t length) {
    return kztest::RepeatedText(text, length);
}

Bytes Random(size_t length, uint32_t seed) {
    return kztest::RandomBytes(length, seed);
}

Bytes SampleText(size_t length) {
    return Repeat("The quick brown fox jumps over the lazy dog; records of customers, "
                  "invoices 2026-12-31 and amounts 1234.50 follow one another.\r",
                  length);
}

Bytes Lzrw(const Bytes& in) {
    Bytes out(in.size() + kLzrw3aOverrun);
    const int32_t n = CompressLZRW3A(in, out);
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

Bytes Lzss(const Bytes& in) {
    Bytes out(in.size() * 2 + 64);
    const int32_t n = LzssCompress(in, out);
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// ---- the fast method --------------------------------------------------------------------

struct LzrwRow {
    const char* name;
    Bytes input;
    Bytes block;
};

TEST(Lzrw3a, BlocksDerivedByHand) {
    const Bytes thirtySixA(36, 'a');
    // The copy names slot 112, the first of the partition of "aaa".
    Bytes thirtySix = Hex("00 00 00 00  08 00  61 61 61 0F 70");
    thirtySix.insert(thirtySix.end(), 12, 'a');
    for (uint8_t b : Hex("F8 FF 61 61 61"))
        thirtySix.push_back(b);
    Bytes seventeen = Hex("01 00 00 00");
    const Bytes seventeenIn = kztest::BytesOf("abcdefghijklmnopq");
    seventeen.insert(seventeen.end(), seventeenIn.begin(), seventeenIn.end());
    const LzrwRow rows[] = {
        {"start string thrice", Repeat("123456789012345678", 54),
         Hex("00 00 00 00 FF FF 7F 80 7F 80 7F 80")},
        {"36 equal bytes", thirtySixA, thirtySix},
        {"empty", {}, Hex("01 00 00 00")},
        {"17 bytes are copied", seventeenIn, seventeen},
    };
    for (const LzrwRow& row : rows) {
        EXPECT_EQ(ToHex(Lzrw(row.input)), ToHex(row.block)) << row.name;
        Bytes back(row.input.size() + 1);
        EXPECT_EQ(ExpandLZRW3A(row.block, back), int32_t(row.input.size())) << row.name;
        back.resize(row.input.size());
        EXPECT_EQ(back, row.input) << row.name;
    }
}

TEST(Lzrw3a, CopyOfAnUnwrittenSlotCopiesTheStartString) {
    // One copy item: slot 5 (never written), length 10.
    const Bytes block = Hex("00 00 00 00 FF FF 07 05");
    Bytes out(10);
    ASSERT_EQ(ExpandLZRW3A(block, out), 10);
    EXPECT_EQ(kztest::StringOf(out), "1234567890");
}

TEST(Lzrw3a, RoundTripsAndRepeatsItself) {
    const Bytes inputs[] = {SampleText(32000), SampleText(289),    SampleText(287), Random(5000, 7),
                            Bytes(32000, 0),   Repeat("ab", 1000), Random(1, 3)};
    for (const Bytes& in : inputs) {
        const Bytes block = Lzrw(in);
        EXPECT_EQ(block, Lzrw(in));
        Bytes back(in.size());
        ASSERT_EQ(ExpandLZRW3A(block, back), int32_t(in.size()));
        EXPECT_EQ(back, in);
    }
    EXPECT_LT(Lzrw(SampleText(32000)).size(), 8000u);
    EXPECT_EQ(Lzrw(Random(5000, 7))[0], 1);
}

TEST(Lzrw3a, NeverWritesPastTheDestination) {
    const Bytes in = SampleText(2000);
    const size_t full = Lzrw(in).size();
    for (size_t capacity : {size_t(0), size_t(3), full - 1, full, in.size() + 3}) {
        Bytes out(capacity + 16, 0xEE);
        const int32_t n = CompressLZRW3A(in, std::span(out).first(capacity));
        EXPECT_EQ(n, capacity >= full ? int32_t(full) : kCodecFailed) << capacity;
        for (size_t i = capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << capacity;
    }
    const Bytes block = Lzrw(in);
    Bytes out(in.size() - 1 + 16, 0xEE);
    EXPECT_EQ(ExpandLZRW3A(block, std::span(out).first(in.size() - 1)), kCodecFailed);
    for (size_t i = in.size() - 1; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE);
}

TEST(Lzrw3a, MalformedBlocksAreRefused) {
    const Bytes rows[] = {
        Hex("00 00 00"),             // shorter than the flags
        Hex("00 00 00 00 FF"),       // half a control word
        Hex("00 00 00 00 FF FF 07"), // half a copy item
        Hex("00 00 00 00 00 00"),    // control word with no item
    };
    for (const Bytes& row : rows) {
        Bytes out(64);
        EXPECT_EQ(ExpandLZRW3A(row, out), kCodecFailed) << ToHex(row);
    }
    // A copy of 18 bytes into a destination of 10.
    Bytes out(10 + 16, 0xEE);
    EXPECT_EQ(ExpandLZRW3A(Hex("00 00 00 00 FF FF 0F 05"), std::span(out).first(10)), kCodecFailed);
    for (size_t i = 10; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE);
}

// ---- the compact method -----------------------------------------------------------------

TEST(LzssHuffman, OneByteIsTheSingleSymbolForms) {
    EXPECT_EQ(ToHex(Lzss(Bytes{0x41})), "00 01 00 00 04 10 00");
}

TEST(LzssHuffman, EqualBytesAreALiteralAndOneMatch) {
    // S = 2; code-length code of 4 (symbols 2 and 3 of length 1, none of 3..5 skipped); the
    // literal/length lengths: 97 zeros, 1 ('a'), 410 zeros, 1 (length 255); the distance code
    // is the single symbol 0; then 'a' and the match, 7 zero bits.
    const Bytes stream = Bits("0000000000000010 00100 000 000 001 00 001 111111101"
                              "0 001001101 1 0 110000110 1  0000 0000  0 1  0000000");
    EXPECT_EQ(ToHex(Lzss(Bytes(256, 'a'))), ToHex(stream));
    Bytes out(256);
    ASSERT_EQ(LzssExpand(stream, out, 256), 256);
    EXPECT_EQ(out, Bytes(256, 'a'));
}

TEST(LzssHuffman, SkippedCodeLengthsUseTheTwoBitCount) {
    // 16 distinct literals of length 4: the code-length code has symbols 2 and 6 only, so
    // the count after symbol 2 skips 3 to 5.
    std::string literalCodes;
    for (int i = 0; i < 16; ++i)
        for (int b = 3; b >= 0; --b)
            literalCodes += (i >> b) & 1 ? '1' : '0';
    const Bytes stream = Bits("0000000000010000 00111 000 000 001 11 001 001010001"
                              "0 000101101 1111111111111111 0000 0000" +
                              literalCodes + "0000000");
    const Bytes in = kztest::BytesOf("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ToHex(Lzss(in)), ToHex(stream));
    Bytes out(16);
    ASSERT_EQ(LzssExpand(stream, out, 16), 16);
    EXPECT_EQ(out, in);
}

TEST(LzssHuffman, RoundTripsAcrossTheSlidingWindow) {
    const Bytes inputs[] = {SampleText(32000),   Random(20000, 11), Bytes(32000, 0),
                            Repeat("xyz", 9000), Random(3, 5),      SampleText(8193)};
    for (const Bytes& in : inputs) {
        const Bytes stream = Lzss(in);
        EXPECT_EQ(stream, Lzss(in));
        Bytes back(in.size());
        ASSERT_EQ(LzssExpand(stream, back, int32_t(in.size())), int32_t(in.size()));
        EXPECT_EQ(back, in);
    }
    EXPECT_LT(Lzss(SampleText(32000)).size(), 2000u);
}

TEST(LzssHuffman, AnInputLimitShortOfTheStreamStillGivesTheLength) {
    const Bytes in = SampleText(5000);
    const Bytes stream = Lzss(in);
    // A copy of its own, so that a read past the limit is a read past the block.
    const Bytes half(stream.begin(), stream.begin() + long(stream.size() / 2));
    Bytes out(in.size());
    EXPECT_EQ(LzssExpand(half, out, int32_t(in.size())), int32_t(in.size()));
    EXPECT_EQ(LzssExpand(Bytes{}, out, 100), 100);
}

TEST(LzssHuffman, NeverWritesPastTheDestination) {
    const Bytes in = SampleText(3000);
    const size_t full = Lzss(in).size();
    for (size_t capacity : {size_t(0), size_t(5), full - 1, full}) {
        Bytes out(capacity + 16, 0xEE);
        const int32_t n = LzssCompress(in, std::span(out).first(capacity));
        EXPECT_EQ(n, capacity >= full ? int32_t(full) : kCodecFailed) << capacity;
        for (size_t i = capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << capacity;
    }
    Bytes out(10);
    EXPECT_EQ(LzssExpand(Lzss(in), out, 11), kCodecFailed);
}

struct StreamRow {
    const char* fault;
    std::string bits;
};

TEST(LzssHuffman, MalformedStreamsAreRefused) {
    const std::string s = "0000000000000001 "; // one symbol
    const std::string pt0 = "00000 00000 ";    // code-length code: the single symbol 0
    const std::string c65 = "000000000 001000001 ";
    const StreamRow rows[] = {
        {"code-length count over 19", s + "10100"},
        {"literal count over 510", s + pt0 + "111111111"},
        {"distance count over 14", s + pt0 + c65 + "1111"},
        // Counts one past the alphabet whose first lengths form a complete code.
        {"code-length count over 19, complete",
         s + "10100 001 001 000 11" + std::string(14 * 3, '0') + c65 + "0000 0000"},
        {"distance count over 14, complete",
         s + pt0 + c65 + "1111 001 001" + std::string(13 * 3, '0')},
        {"single code-length symbol outside", s + "00000 10011"},
        {"single literal outside", s + pt0 + "000000000 111111110"},
        {"single distance outside", s + pt0 + c65 + "0000 1110"},
        {"zero run past the count", s + "00000 00010 000000101 000000001"},
        // Lengths 1, 1 (a complete code), then 21 zeros where one symbol is left.
        {"zero run past a complete code",
         s + "00100 000 000 001 00 001  000000011 1 1 0 000000001  0000 0000  00000000"},
        {"code length over 16", s + "00001 111 1111111111"},
        {"incomplete code", s + "00001 001 00"},
        {"distance before the start", s + pt0 + "000000000 100000000 0000 0000"},
    };
    for (const StreamRow& row : rows) {
        const Bytes stream = Bits(row.bits, false);
        Bytes out(8);
        EXPECT_EQ(LzssExpand(stream, out, 8), kCodecFailed) << row.fault;
    }
}

TEST(LzssHuffman, HuffmanLengthsStayWithinSixteenBits) {
    // Fibonacci frequencies make a tree deeper than 16; the limited lengths form a complete
    // code of at most 16 bits.
    uint32_t freq[2 * 30 - 1] = {};
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 30; ++i) {
        freq[i] = a;
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    HuffmanCode code;
    ASSERT_GE(HuffBuildTree(30, freq, code), 30);
    uint64_t sum = 0;
    for (int i = 0; i < 30; ++i) {
        ASSERT_GE(code.lengths[i], 1);
        ASSERT_LE(code.lengths[i], 16);
        sum += uint64_t{1} << (16 - code.lengths[i]);
    }
    EXPECT_EQ(sum, uint64_t{1} << 16);
}

// The compressor shrinks its symbol buffer to what memory gives, down to 4096 bytes, and below
// that refuses to run.
TEST(LzssHuffman, ASymbolBufferBelow4096BytesIsRefused) {
    const Bytes in = Random(20000, 9); // literals enough to fill several small buffers
    Bytes out(40000);
    constexpr size_t kDictionary = (32768 + 8192) * 4;
    const size_t used = kzplat::ArenaBytesInUse();
    kzplat::SetMemoryBudget(used + kDictionary + 4000);
    EXPECT_EQ(LzssCompress(in, out), -108);
    kzplat::SetMemoryBudget(used + kDictionary + 6000);
    const int32_t n = LzssCompress(in, out);
    kzplat::SetMemoryBudget(0);
    ASSERT_GT(n, 0);
    EXPECT_NE(Bytes(out.begin(), out.begin() + n), Lzss(in)); // more, smaller blocks
    Bytes back(in.size());
    ASSERT_EQ(LzssExpand(std::span(out).first(size_t(n)), back, int32_t(in.size())),
              int32_t(in.size()));
    EXPECT_EQ(back, in);
}

TEST(BlockCodecs, MemoryRefusedIsAMemoryError) {
    const Bytes in = SampleText(1000);
    Bytes out(2000);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(CompressLZRW3A(in, out), -108);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(LzssCompress(in, out), -108);
    const Bytes stream = Lzss(in);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(LzssExpand(stream, out, 1000), -108);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
}

} // namespace
