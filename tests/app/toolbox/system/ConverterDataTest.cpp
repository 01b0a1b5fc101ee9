// The 'UCVT' table files and the table resources.
#include <gtest/gtest.h>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

using namespace kzcharset;

namespace {

class ConverterDataTest : public CharsetTest {};

// Takes the image by value, so the caller's copy stays intact and one good file can serve many
// damaged variants. An offset too near the end throws from at() instead of writing outside the
// image.
std::vector<uint8_t> WithBE32(std::vector<uint8_t> image, std::size_t offset, uint32_t value) {
    image.at(offset) = static_cast<uint8_t>(value >> 24);
    image.at(offset + 1) = static_cast<uint8_t>(value >> 16);
    image.at(offset + 2) = static_cast<uint8_t>(value >> 8);
    image.at(offset + 3) = static_cast<uint8_t>(value);
    return image;
}

TEST_F(ConverterDataTest, SingleByteFileConverts) {
    VIntlMgr* mgr = Manager(ConverterFromImage(0, LoadHexFixture("ucvt-kind1.hex")));
    VIntlConverterData* data = mgr->GetConverterData();
    ASSERT_TRUE(data->IsMapped());
    EXPECT_FALSE(data->IsFromResources());
    EXPECT_EQ(kTableKindSingleByte, data->GetKind());
    const uint8_t lead = 0x8E;
    EXPECT_FALSE(data->IsLeadByte(&lead, false));

    const uint8_t mac[] = {0x41, 0x8E};
    const uint8_t* src = mac;
    UniChar units[4] = {};
    UniChar* dst = units;
    // Source and destination pointers are passed by reference and advanced, so dst - units is the
    // number of units written. The third argument is the end of the output, the fourth the length
    // of the input.
    EXPECT_TRUE(mgr->MacTextToUnicode(src, dst, units + 4, 2));
    EXPECT_EQ(2, dst - units);
    EXPECT_EQ(0x0041, units[0]);
    EXPECT_EQ(0x00E9, units[1]);
    EXPECT_EQ(0x00E9, mgr->MacCharToUnicode(0x8E));

    const UniChar back[] = {0x00E9, 0x0041, 0x4E00, 0x0000};
    const UniChar* usrc = back;
    // The first four bytes start as 0xFF so that the zero written for U+0000 can be told from a
    // byte that was never touched.
    uint8_t bytes[8] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t* bdst = bytes;
    EXPECT_TRUE(mgr->UnicodeToMacText(usrc, bdst, bytes + 8, 4));
    ASSERT_EQ(4, bdst - bytes);
    EXPECT_EQ(0x8E, bytes[0]);
    EXPECT_EQ(0x41, bytes[1]);
    EXPECT_EQ('?', bytes[2]);  // unmapped
    EXPECT_EQ(0x00, bytes[3]); // U+0000 is byte 0

    // The ANSI direction has tables of its own: U+00E9 is byte 0xE9 here but 0x8E in Mac text.
    const uint8_t ansi[] = {0x80, 0xE9};
    src = ansi;
    dst = units;
    EXPECT_TRUE(mgr->AnsiTextToUnicode(src, dst, units + 4, 2));
    EXPECT_EQ(0x20AC, units[0]);
    EXPECT_EQ(0x00E9, units[1]);
    const UniChar euro[] = {0x20AC, 0x00E9};
    usrc = euro;
    bdst = bytes;
    EXPECT_TRUE(mgr->UnicodeToAnsiText(usrc, bdst, bytes + 8, 2));
    EXPECT_EQ(0x80, bytes[0]);
    EXPECT_EQ(0xE9, bytes[1]);
}

// Covers characters of one and two bytes in the same text, in both directions, and what happens
// when input or output ends in the middle of a pair.
TEST_F(ConverterDataTest, DoubleByteFileConverts) {
    VIntlMgr* mgr = Manager(ConverterFromImage(1, LoadHexFixture("ucvt-kind2.hex")), 1041);
    VIntlConverterData* data = mgr->GetConverterData();
    ASSERT_TRUE(data->IsMapped());
    EXPECT_EQ(kTableKindDoubleByte, data->GetKind());
    const uint8_t lead = 0x88, plain = 0xB1;
    EXPECT_TRUE(data->IsLeadByte(&lead, false));
    EXPECT_TRUE(data->IsLeadByte(&lead, true));
    EXPECT_FALSE(data->IsLeadByte(&plain, false));

    // A lead byte with its second byte is one unit; at the very end it stands alone.
    const uint8_t mac[] = {0x88, 0x9F, 0x41, 0xB1, 0x88};
    const uint8_t* src = mac;
    UniChar units[8] = {};
    UniChar* dst = units;
    // Five bytes give four units: 88 9F is one character, 41 and B1 stand for themselves, and the
    // final 88 has no second byte left, so it is converted alone to U+FF61.
    EXPECT_TRUE(mgr->MacTextToUnicode(src, dst, units + 8, 5));
    ASSERT_EQ(4, dst - units);
    EXPECT_EQ(0x4E9C, units[0]);
    EXPECT_EQ(0x0041, units[1]);
    EXPECT_EQ(0xFF71, units[2]);
    EXPECT_EQ(0xFF61, units[3]);
    // The source pointer must reach the very end, which shows that the lone lead byte was consumed
    // and not left for a later call.
    EXPECT_EQ(mac + 5, src);

    const uint8_t ansi[] = {0x88, 0x9F};
    src = ansi;
    dst = units;
    EXPECT_TRUE(mgr->AnsiTextToUnicode(src, dst, units + 8, 2));
    EXPECT_EQ(1, dst - units);
    EXPECT_EQ(0x4E9C, units[0]);

    const UniChar text[] = {0x4E9C, 0xFF71, 0x4E00, 0x0041};
    const UniChar* usrc = text;
    uint8_t bytes[8] = {};
    uint8_t* bdst = bytes;
    // Four units become five bytes, because U+4E9C takes two. U+4E00 has no mapping in this table
    // and becomes '?'.
    EXPECT_TRUE(mgr->UnicodeToMacText(usrc, bdst, bytes + 8, 4));
    const uint8_t expected[] = {0x88, 0x9F, 0xB1, '?', 0x41};
    ASSERT_EQ(5, bdst - bytes);
    EXPECT_EQ(0, memcmp(expected, bytes, 5));

    // A two-byte character is written only whole.
    usrc = text;
    bdst = bytes;
    // There is room for one byte but the character needs two. The call fails and moves neither
    // pointer, so a caller can go on from the same place with a larger buffer.
    EXPECT_FALSE(mgr->UnicodeToMacText(usrc, bdst, bytes + 1, 1));
    EXPECT_EQ(text, usrc);
    EXPECT_EQ(bytes, bdst);

    usrc = text;
    bdst = bytes;
    EXPECT_TRUE(mgr->UnicodeToAnsiText(usrc, bdst, bytes + 8, 1));
    EXPECT_EQ(0x88, bytes[0]);
    EXPECT_EQ(0x9F, bytes[1]);
}

// Files whose header or offsets do not fit the file are refused before any table is read;
// the heap-held image is exactly the file's size, so a read past it would be caught.
TEST_F(ConverterDataTest, ShortOrCraftedFilesAreRefused) {
    const std::vector<uint8_t> good = LoadHexFixture("ucvt-kind1.hex");
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    // Each entry breaks one rule. The header is 44 bytes, so 43 is one too few, and 44 leaves no
    // tables behind it. The offset 0xFFFFFFFF is for 32-bit sums: adding a table's length to it
    // wraps round to a small number that would seem to fit. An offset of size - 4 starts inside
    // the file but leaves only four bytes.
    std::vector<Case> cases = {
        {"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 44)},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 43)},
        {"empty", {}},
        {"offset past the end", WithBE32(good, 24, 0xFFFFFF00)},
        {"offset wraps", WithBE32(good, 12, 0xFFFFFFFF)},
        {"kind header past the end", WithBE32(good, 16, static_cast<uint32_t>(good.size() - 4))},
        {"wrong magic", WithBE32(good, 0, FourCharCodeOf("UCVX"))},
        {"other class", WithBE32(good, 8, 3)},
    };
    // The kind is not in the 44-byte header; it is read from further inside the file, so this
    // image gets through the header checks and has to be refused later.
    std::vector<uint8_t> badKind = good;
    badKind[0x241] = 3;
    cases.push_back({"unknown kind", badKind});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VIntlConverterData* data = ConverterFromImage(0, c.image);
        EXPECT_FALSE(data->IsMapped());
        // The class's resources serve instead.
        EXPECT_TRUE(data->IsFromResources());
        EXPECT_TRUE(data->HasAllTables());
    }
    // Without resources for the class, nothing is there to read through.
    VIntlConverterData* none = ConverterFromImage(5, cases[0].image);
    EXPECT_FALSE(none->IsMapped());
    EXPECT_FALSE(none->HasAllTables());
    VIntlMgr* mgr = new VIntlMgr;
    fOwned.push_back(mgr);
    FakeLanguageSource source(none);
    // Init succeeds even with such a converter, so the missing tables show up only when text is
    // converted: the call returns false and the destination pointer stays where it was.
    EXPECT_EQ(0, mgr->Init(1025, source));
    const uint8_t byte = 0xC1;
    const uint8_t* src = &byte;
    UniChar unit = 0;
    UniChar* dst = &unit;
    EXPECT_FALSE(mgr->MacTextToUnicode(src, dst, dst + 1, 1));
    EXPECT_EQ(&unit, dst);
}

TEST_F(ConverterDataTest, MappedFileFromFolder) {
    TempFolder tables;
    kztest::WriteFileBytes(tables.Path("western.ucvt"), LoadHexFixture("ucvt-kind1.hex"));
    auto* data = new VIntlConverterData(0, tables.Path().c_str());
    fOwned.push_back(data);
    EXPECT_TRUE(data->IsMapped());
    EXPECT_EQ(kTableKindSingleByte, data->GetKind());
    // Reads the raw table: past its header there is one byte per unit, so entry 0xE9 holds the Mac
    // byte 0x8E.
    EXPECT_EQ(0x8E, data->GetTable(ConverterTable::UniToMac)[kTableHeaderSize + 0xE9]);

    // A truncated file of the right class is found but refused after mapping.
    std::vector<uint8_t> image = LoadHexFixture("ucvt-kind1.hex");
    // Half the file still contains the whole header, so the folder search accepts it, and only the
    // check against the real size turns it down.
    image.resize(image.size() / 2);
    TempFolder truncated;
    kztest::WriteFileBytes(truncated.Path("western.ucvt"), image);
    auto* fallback = new VIntlConverterData(0, truncated.Path().c_str());
    fOwned.push_back(fallback);
    EXPECT_FALSE(fallback->IsMapped());
    EXPECT_TRUE(fallback->IsFromResources());
    EXPECT_TRUE(fallback->HasAllTables());
}

// A longer name starting with "mac_" in upper or lower case is preferred, so "Mac_tables" beats
// "a.ucvt". Otherwise the first in name order wins, whatever order the files were written in:
// "a.ucvt" is chosen although "b.ucvt" was created earlier.
TEST_F(ConverterDataTest, TableFileSearch) {
    // A bare header is enough here, because the search looks at magic and class and not at the
    // tables. The class stays 0 from the zero fill, which is the class asked for below.
    std::vector<uint8_t> header(44, 0);
    header = WithBE32(header, 0, kTableFileMagic);
    const std::vector<uint8_t> otherClass = WithBE32(header, 8, 2);
    struct Case {
        std::vector<std::string> names;
        std::string expected; // "" for none
    };
    const Case cases[] = {
        {{"a.ucvt", "Mac_tables"}, "Mac_tables"},
        {{"MAC_x", "z.ucvt"}, "MAC_x"},
        {{"b.ucvt", "a.ucvt"}, "a.ucvt"},
        {{"mac_", "x.ucvt"}, "mac_"}, // exactly four characters does not count
        {{}, ""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        for (const std::string& name : c.names)
            kztest::WriteFileBytes(folder.Path(name), header);
        // These two lie in every folder and must never be chosen: one has another class, the other
        // is a byte short of a header. In the case without names they are the only files, so the
        // search has to find nothing.
        kztest::WriteFileBytes(folder.Path("aaa-other-class"), otherClass);
        kztest::WriteFileBytes(folder.Path("aab-short"),
                               std::vector<uint8_t>(header.begin(), header.begin() + 43));
        std::string path;
        const bool found = VIntlConverterData::FindTableFile(0, folder.Path().c_str(), path);
        EXPECT_EQ(!c.expected.empty(), found);
        if (found) {
            EXPECT_EQ(folder.Path() + "/" + c.expected, path);
        }
    }
    std::string path;
    EXPECT_FALSE(VIntlConverterData::FindTableFile(0, "/nonexistent-kz-folder", path));
    EXPECT_FALSE(VIntlConverterData::FindTableFile(0, nullptr, path));
}

// 'macu' of width 2: N entries of a unit and a two-byte sequence, sorted by sequence.
std::vector<uint8_t>
WideBytesToUnicode(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& entries) {
    // The count is written into one byte, so at most 255 entries fit. The entries are written in
    // the order given; the caller must pass them sorted.
    std::vector<uint8_t> out = {0x00, 0x02, 0x00, static_cast<uint8_t>(entries.size())};
    for (const auto& [unit, sequence] : entries) {
        out.push_back(static_cast<uint8_t>(unit >> 8));
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(sequence.at(0));
        // A one-byte sequence is padded with zero: U+3001 with {0x81} becomes 30 01 81 00.
        out.push_back(sequence.size() > 1 ? sequence[1] : 0);
    }
    return out;
}

TEST_F(ConverterDataTest, WideResourceTablesStayInsideTheirEntries) {
    // One resource file per test: these take the class-7 ids.
    TempFolder folder;
    const auto macu = WideBytesToUnicode({{0x3001, {0x81}},
                                          {0x3002, {0x82, 0x40}},
                                          {0x3003, {0x82, 0x41}},
                                          {0x3004, {0x90, 0x01}},
                                          {0x3005, {0xFE, 0xFE}}});
    // 'umac' of width 2: one range U+3001..U+3005.
    const std::vector<uint8_t> umac = {0x00, 0x02, 0x00, 0x01, 0x30, 0x01, 0x30, 0x05, 0x81,
                                       0x00, 0x82, 0x40, 0x82, 0x41, 0x90, 0x01, 0xFE, 0xFE};
    ASSERT_TRUE(InstallResources(folder, {{kMacToUniResType, 7, macu},
                                          {kUniToMacResType, 7, umac},
                                          {kAnsiToUniResType, 7, macu},
                                          {kUniToAnsiResType, 7, umac}}));
    VIntlConverterData* data = ConverterFromResources(7);
    ASSERT_TRUE(data->HasAllTables());
    EXPECT_EQ(2, data->GetKind());
    const uint8_t lead = 0x82;
    // 0x82 starts two of the sequences above, yet it is not reported as a lead byte. With these
    // tables a two-byte character is recognised by its entry, not by its first byte.
    EXPECT_FALSE(data->IsLeadByte(&lead, false));
    VIntlMgr* mgr = Manager(data, 1032);

    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<UniChar> units;
    };
    const Case cases[] = {
        {{0x81}, {0x3001}},
        {{0x82, 0x40}, {0x3002}},
        {{0x82, 0x41, 0x41}, {0x3003, 0x41}},
        {{0x90, 0x01}, {0x3004}},
        {{0xFE, 0xFE}, {0x3005}},           // the last entry
        {{0xFF, 0xFF}, {}},                 // above every entry: dropped
        {{0x80}, {}},                       // below every entry
        {{0x82}, {}},                       // a sequence cut short
        {{0x82, 0x42, 0x41}, {0x42, 0x41}}, // no entry: the first byte is dropped
    };
    // Dropped bytes are not an error: the call returns true for every case. For 82 42 41 there is
    // no entry 82 42, so 82 is skipped and 42 and 41 pass through as plain ASCII.
    for (const Case& c : cases) {
        const uint8_t* src = c.bytes.data();
        UniChar units[8] = {};
        UniChar* dst = units;
        EXPECT_TRUE(
            mgr->MacTextToUnicode(src, dst, units + 8, static_cast<int32_t>(c.bytes.size())));
        EXPECT_EQ(c.units, std::vector<UniChar>(units, dst));
    }

    const UniChar text[] = {0x3003, 0x3001, 0x3006, 0x0041};
    const UniChar* usrc = text;
    uint8_t bytes[8] = {};
    uint8_t* bdst = bytes;
    // U+3006 lies just past the range and is left out, without the '?' that the file tables write.
    // U+3001 is stored as 81 00 but gives the single byte 81, so the padding is not written.
    EXPECT_TRUE(mgr->UnicodeToMacText(usrc, bdst, bytes + 8, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x82, 0x41, 0x81, 0x41}), std::vector<uint8_t>(bytes, bdst));
}

TEST_F(ConverterDataTest, MalformedResourceTablesAreNotUsed) {
    TempFolder folder;
    const std::vector<uint8_t> shortMacu = {0x00, 0x01, 0x00, 0x41}; // 256 units promised
    // Promises the range U+0080 to U+00FF, which is 128 units, but only two bytes of data follow.
    const std::vector<uint8_t> longRange = {0x00, 0x01, 0x00, 0x01, 0x00,
                                            0x80, 0x00, 0xFF, 0x41, 0x00};
    // Announces nine entries of four bytes, 36 in all, and holds one.
    const std::vector<uint8_t> tooManyEntries = {0x00, 0x02, 0x00, 0x09, 0x30, 0x00, 0x81, 0x40};
    ASSERT_TRUE(InstallResources(folder, {{kMacToUniResType, 9, shortMacu},
                                          {kUniToMacResType, 9, longRange},
                                          {kAnsiToUniResType, 9, tooManyEntries},
                                          {kUniToAnsiResType, 9, {0x00}}}));
    // Each of the four resources is malformed in its own way; the last is a single byte, too short
    // even for the width. A table that does not fit its resource is answered as null, so no
    // conversion can read through it.
    VIntlConverterData* data = ConverterFromResources(9);
    for (ConverterTable t : {ConverterTable::MacToUni, ConverterTable::UniToMac,
                             ConverterTable::AnsiToUni, ConverterTable::UniToAnsi})
        EXPECT_EQ(nullptr, data->GetTable(t));
}

} // namespace
