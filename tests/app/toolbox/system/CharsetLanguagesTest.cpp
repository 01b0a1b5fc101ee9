// Language ids to character-set classes and Windows character sets; the direct Mac/ANSI
// conversion.
#include <gtest/gtest.h>

#include "CharsetTestSupport.h"
#include "toolbox/system/CharsetClasses.h"
#include "toolbox/system/CharsetLanguages.h"
#include "toolbox/system/VIntlConverterData.h"

using namespace kzcharset;

namespace {

TEST(CharsetLanguages, ClassForLanguage) {
    // Pairs of language id and expected class, with -1 for no class. The low ten bits alone do not
    // decide: 1050, 2074 and 3098 share the value 26 there, yet give 10, 9 and 8.
    const std::pair<int32_t, int32_t> cases[] = {
        {1033, 0},  {1046, 0},  {20490, 0}, {6153, 0},  {1041, 1},      {1028, 2},
        {4100, 2},  {2052, 3},  {1042, 4},  {2066, 4},  {1025, 5},      {16385, 5},
        {1037, 6},  {1032, 7},  {3098, 8},  {1049, 8},  {2074, 9},      {1050, 10},
        {1060, 10}, {1039, 11}, {1080, 11}, {1048, 13}, {1054, 14},     {1066, 15},
        {1055, 16}, {1079, -1}, {0, -1},    {-2, -1},   {7178 + 1, -1},
    };
    for (const auto& [language, charsetClass] : cases)
        EXPECT_EQ(charsetClass, CharsetClassForLanguage(language)) << language;
}

TEST(CharsetLanguages, WindowsCharset) {
    // The ids here are bare primary languages. Unlisted ones such as 500 give 1, the Windows
    // default charset, while 0 and -1 resolve to 1033, whose low ten bits are 9, and so give 0 as
    // 9 does.
    const std::pair<int32_t, int32_t> cases[] = {
        {9, 0},    {3, 0},    {70, 0},   {101, 0},  {17, 128}, {18, 129}, {4, 136},
        {8, 161},  {31, 163}, {42, 163}, {13, 177}, {1, 178},  {41, 178}, {25, 204},
        {80, 204}, {30, 222}, {5, 238},  {38, 238}, {67, 238}, {102, 1},  {500, 1},
        {23, 1},   {0, 0},    {-1, 0}, // the default language (none: 1033, English)
    };
    for (const auto& [language, charset] : cases)
        EXPECT_EQ(charset, WindowsCharsetForLanguage(language)) << language;
}

// Adds nothing to the fixture but a suite name; SetUp still installs the class-0 tables.
class ByteSetTest : public CharsetTest {};

TEST_F(ByteSetTest, WesternTables) {
    const uint8_t ansi[] = {0x80, 0xA4, 0xE9, 'A', 0x81};
    const uint8_t* src = ansi;
    uint8_t mac[8] = {};
    uint8_t* dst = mac;
    // Both pointers are taken by reference and advanced, so the range from mac to dst below is
    // exactly what was written. 0x80 and 0xA4 both become 0xDB, which converts back to 0x80, so
    // 0xA4 does not survive a round trip.
    EXPECT_TRUE(ConvertAnsiTextToMac(src, dst, mac + 8, 5));
    EXPECT_EQ((std::vector<uint8_t>{0xDB, 0xDB, 0x8E, 'A', 0xB0}), std::vector<uint8_t>(mac, dst));

    // The destination end stops the copy.
    src = ansi;
    dst = mac;
    EXPECT_FALSE(ConvertAnsiTextToMac(src, dst, mac + 2, 5));
    EXPECT_EQ(2, dst - mac);
    EXPECT_EQ(2, src - ansi);

    // Characters the other set lacks take the listed places.
    const std::pair<uint8_t, uint8_t> macToAnsi[] = {{0xAD, 0x80}, {0xB0, 0x81}, {0xDE, 0x8A},
                                                     {0xF0, 0xAD}, {0xFF, 0xFD}, {0xDB, 0x80}};
    for (const auto& [from, to] : macToAnsi) {
        const uint8_t* s = &from;
        uint8_t out = 0;
        uint8_t* d = &out;
        // One byte of room for one byte of input: filling the destination exactly still counts as
        // success.
        EXPECT_TRUE(ConvertMacTextToAnsi(s, d, &out + 1, 1));
        EXPECT_EQ(to, out) << int(from);
    }
}

TEST_F(ByteSetTest, OtherLanguagesGoThroughUnicode) {
    VIntlMgr* greek = Manager(ConverterFromResources(0), 1032);
    // The conversion functions take no manager and follow this global, so it must be set before
    // the call; TearDown puts the earlier one back.
    gDefaultIntlMgr = greek;
    const uint8_t ansi[] = {0xE9, 0x80, 'z'};
    const uint8_t* src = ansi;
    uint8_t mac[4] = {};
    uint8_t* dst = mac;
    EXPECT_TRUE(ConvertAnsiTextToMac(src, dst, mac + 4, 3));
    EXPECT_EQ((std::vector<uint8_t>{0x8E, 0xDB, 'z'}), std::vector<uint8_t>(mac, dst));
    // Japanese copies bytes unchanged.
    VIntlMgr* japanese = Manager(ConverterFromResources(0), 1041);
    gDefaultIntlMgr = japanese;
    src = ansi;
    dst = mac;
    EXPECT_TRUE(ConvertMacTextToAnsi(src, dst, mac + 4, 3));
    EXPECT_EQ((std::vector<uint8_t>{0xE9, 0x80, 'z'}), std::vector<uint8_t>(mac, dst));
}

} // namespace
