// The generated class-0 and case tables: their layout, and conversions of every code checked
// against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include "CharsetTestSupport.h"
#include "toolbox/system/CharsetLanguages.h"
#include "toolbox/system/VIntlConverterData.h"

using namespace kzcharset;

namespace {

// Converts a whole buffer and answers an empty vector both when iconv lacks the charset and when
// the input cannot be converted. Callers therefore read empty as "no mapping" and must guard
// against an unknown charset themselves.
std::vector<uint8_t> Iconv(const char* to, const char* from, const std::vector<uint8_t>& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::vector<char> input(in.begin(), in.end());
    std::vector<char> output(in.size() * 4 + 8);
    char* inp = input.data();
    char* outp = output.data();
    size_t inLeft = input.size(), outLeft = output.size();
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return {};
    // iconv has moved outp past the last byte it wrote, so it marks the end of the result.
    return std::vector<uint8_t>(output.data(), outp);
}

UniChar IconvUnit(const char* charset, uint8_t byte, bool* defined) {
    // Naming the byte order keeps iconv from putting a byte order mark in front, so one mapped
    // byte yields exactly two bytes.
    const std::vector<uint8_t> be = Iconv("UTF-16BE", charset, {byte});
    *defined = be.size() == 2;
    return *defined ? static_cast<UniChar>((be[0] << 8) | be[1]) : 0;
}

TEST(GeneratedTables, Layouts) {
    // 'macu': width 1, then the unit of each byte; Mac 0x80 is U+00C4, 0xDB the euro.
    const std::vector<uint8_t> macu = GeneratedTable("macu-0.bin");
    // Two bytes of width and 256 units of two bytes make 514. The unit of byte b starts at 2 + 2 *
    // b, which puts 0x80 at offset 258.
    ASSERT_EQ(514u, macu.size());
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x00, 0x01}),
              std::vector<uint8_t>(macu.begin(), macu.begin() + 6));
    EXPECT_EQ(0x00, macu[2 + 2 * 0x80]);
    EXPECT_EQ(0xC4, macu[2 + 2 * 0x80 + 1]);
    EXPECT_EQ(0x20, macu[2 + 2 * 0xDB]);
    EXPECT_EQ(0xAC, macu[2 + 2 * 0xDB + 1]);

    // 'umac': width 1, ranges of two-byte slots; the first range starts at U+00A0 or above
    // (below 0x80 units are their own bytes) and no unit is in two ranges.
    const std::vector<uint8_t> umac = GeneratedTable("umac-0.bin");
    ASSERT_GE(umac.size(), 4u);
    EXPECT_EQ(0x00, umac[0]);
    EXPECT_EQ(0x01, umac[1]);
    EXPECT_TRUE(IsValidUnicodeToBytesTable(umac.data(), static_cast<int32_t>(umac.size())));
    EXPECT_GE((umac[4] << 8) | umac[5], 0x80);

    for (const char* name : {"lwrn.bin", "lwra.bin", "uprn.bin", "upra.bin"}) {
        const std::vector<uint8_t> table = GeneratedTable(name);
        ASSERT_GE(table.size(), 2u) << name;
        // A count, then ranges of first, last and the replacement units.
        size_t offset = 2;
        // Starting at -1 lets the first range begin at 0. Each later range must begin above the
        // end of the one before, so the ranges are sorted and never overlap.
        int32_t previous = -1;
        for (int r = 0; r < ((table[0] << 8) | table[1]); ++r) {
            // Fatal, so that a wrong count stops the test before the four bytes of the range
            // header are read past the end.
            ASSERT_LE(offset + 4, table.size());
            const int first = (table[offset] << 8) | table[offset + 1];
            const int last = (table[offset + 2] << 8) | table[offset + 3];
            ASSERT_GT(first, previous);
            ASSERT_GE(last, first);
            // A range holds one unit per code: 0x41 to 0x5A would take 4 + 2 * 26 = 56 bytes.
            offset += 4 + 2 * (last - first + 1);
            previous = last;
        }
        // The last range must end exactly where the table does, with no bytes left over.
        EXPECT_EQ(table.size(), offset) << name;
    }
}

class GeneratedTablesTest : public CharsetTest {};

// Sends each byte through a chain, Mac to Unicode to UTF-8 and back again. Each step takes the
// previous step's output, and iconv checks the way out independently.
TEST_F(GeneratedTablesTest, MacRomanRoundTripsAgainstIconv) {
    VIntlMgr* mgr = Manager(ConverterFromResources(0));
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const uint8_t byte = static_cast<uint8_t>(b);
        bool defined = false;
        const UniChar expected = IconvUnit("MACINTOSH", byte, &defined);
        // All 256 Mac codes must have a mapping, unlike Windows-1252 below, where gaps are
        // expected.
        ASSERT_TRUE(defined);

        const uint8_t* src = &byte;
        UniChar unit = 0;
        UniChar* dst = &unit;
        ASSERT_TRUE(mgr->MacTextToUnicode(src, dst, &unit + 1, 1));
        EXPECT_EQ(expected, unit);

        uint8_t utf8[4];
        int32_t used = 0, written = 0;
        ASSERT_TRUE(VIntlMgr::UnicodeToUtf8(&unit, 1, &used, utf8, 4, &written));
        EXPECT_EQ(Iconv("UTF-8", "MACINTOSH", {byte}), std::vector<uint8_t>(utf8, utf8 + written));
        UniChar again = 0;
        int32_t unitsWritten = 0;
        ASSERT_TRUE(VIntlMgr::Utf8ToUnicode(utf8, written, &used, &again, 1, &unitsWritten));
        EXPECT_EQ(unit, again);

        // Starts from the unit decoded from UTF-8, so the final byte vouches for the whole chain.
        const UniChar* usrc = &again;
        uint8_t back = 0;
        uint8_t* bdst = &back;
        ASSERT_TRUE(mgr->UnicodeToMacText(usrc, bdst, &back + 1, 1));
        EXPECT_EQ(byte, back);
    }
}

TEST_F(GeneratedTablesTest, Windows1252RoundTripsAgainstIconv) {
    VIntlMgr* mgr = Manager(ConverterFromResources(0));
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const uint8_t byte = static_cast<uint8_t>(b);
        bool defined = false;
        UniChar expected = IconvUnit("CP1252", byte, &defined);
        // The five codes Windows-1252 leaves open keep their C1 controls.
        if (!defined) {
            // Counted because a fallback that accepts the byte itself could hide a broken
            // reference. If iconv did not know CP1252, all 256 bytes would land here and the count
            // of 5 would fail.
            ++undefined;
            expected = byte;
        }
        const uint8_t* src = &byte;
        UniChar unit = 0;
        UniChar* dst = &unit;
        ASSERT_TRUE(mgr->AnsiTextToUnicode(src, dst, &unit + 1, 1));
        EXPECT_EQ(expected, unit);
        const UniChar* usrc = &unit;
        uint8_t back = 0;
        uint8_t* bdst = &back;
        ASSERT_TRUE(mgr->UnicodeToAnsiText(usrc, bdst, &back + 1, 1));
        EXPECT_EQ(byte, back);
    }
    EXPECT_EQ(5, undefined);
}

TEST(GeneratedTables, WesternByteTablesFollowIconv) {
    // Outside the characters one set lacks, a byte maps to the same character in the other.
    const uint8_t noCounterpart[] = {0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E,
                                     0xA4, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0xBC, 0xBD, 0xBE,
                                     0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE};
    // The 25 listed bytes are skipped and the other 231 compared, in the direction from Windows to
    // Mac only.
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        if (std::find(std::begin(noCounterpart), std::end(noCounterpart), byte) !=
            std::end(noCounterpart))
            continue;
        const std::vector<uint8_t> expected = Iconv("MACINTOSH", "CP1252", {byte});
        // An empty result means iconv found no Mac character, so a byte without a counterpart has
        // to be in the list above.
        ASSERT_EQ(1u, expected.size()) << b;
        const uint8_t* src = &byte;
        uint8_t out = 0;
        uint8_t* dst = &out;
        ASSERT_TRUE(ConvertAnsiTextToMac(src, dst, &out + 1, 1));
        EXPECT_EQ(expected[0], out) << b;
    }
}

} // namespace
