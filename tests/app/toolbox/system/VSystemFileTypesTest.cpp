// The file-type map: extension codes, their normal form, maps loaded from 'FMAP' resources
// written byte by byte, and the look-ups and changes of the map.
#include <gtest/gtest.h>

#include <cstdint>

#include "SystemTestSupport.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"

namespace {

using kzsystest::Bytes;

constexpr OSType Code(const char (&s)[5]) {
    return static_cast<OSType>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<OSType>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<OSType>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

VStr<255> Name(const char* text) {
    VStr<255> s;
    for (; *text; ++text)
        s.AppendUniChar(static_cast<uint8_t>(*text));
    return s;
}

TEST(ExtensionCode, OfFileNames) {
    const struct {
        const char* name;
        OSType code;
    } cases[] = {
        {"report.txt", 0x54585400},     // T X T NUL
        {"archive.tar.gz", 0x475A0000}, // G Z NUL NUL
        {"noextension", 0},
        {"a.b", 0x42000000},
        {"x.jpeg", 0x4A504547},
        {"name.toolong", 0}, // the dot lies six characters before the end
        {"dot.", 0},         // the last character is not examined
        {"ab.c", 0x43000000},
        {".hidden", 0},
        {"", 0},
        {".", 0},
        {"x.a1", 0x41310000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VSystem::GetExtensionCode(Name(c.name)), c.code) << c.name;
}

TEST(ExtensionCode, Normalization) {
    const struct {
        OSType in;
        OSType out;
    } cases[] = {
        {Code(".htm"), Code("HTM\0")},
        {Code("JPG "), Code("JPG\0")},
        {Code("txt "), Code("TXT\0")},
        {Code("A1  "), Code("A1\0\0")},
        {Code("GIF8"), Code("GIF8")},
        {0, 0},
        {Code("    "), 0},
        {Code(".a  "), Code("A\0\0\0")},
    };
    for (const auto& c : cases) {
        OSType code = c.in;
        VSystem::NormalizeExtensionCode(code);
        EXPECT_EQ(code, c.out) << std::hex << c.in;
    }
}

// Three mappings: a text type, a stationery text type on another extension, a picture type.
const Bytes kFileTypeMap = {
    0x00, 0x03,                                 // count
    'D',  'O',  'C', '1', 'T',  'E',  'X', 'T', // document type, Mac type
    '.',  't',  'x', 't', 0x00, 0x00,           // extension (not yet normal), flags, unused
    'D',  'O',  'C', '2', 'T',  'E',  'X', 'T', //
    'h',  't',  'm', ' ', 0x80, 0x00,           // stationery
    'I',  'M',  'G', '1', 'P',  'N',  'G', 'f', //
    'P',  'N',  'G', ' ', 0x7F, 0xFF,           // every other flag bit set: not stationery
};

class FileTypeMap : public ::testing::Test {
protected:
    kzsystest::ResourceFolder fFolder;
};

TEST_F(FileTypeMap, LoadsEveryEntryThenTheCatchAll) {
    fFolder.UseAsApplicationFile({{kResTypeFileTypeMap, 128, kFileTypeMap}});
    VSystem system;
    system.LoadFileTypeMap();
    ASSERT_EQ(system.CountTypeMappings(), 4);
    EXPECT_TRUE(system.IsKnownType(Code("DOC1")));
    EXPECT_TRUE(system.IsKnownType(kAnyFileType));
    EXPECT_FALSE(system.IsKnownType(Code("NONE")));
    EXPECT_EQ(system.GetMacTypeOfType(Code("IMG1")), Code("PNGf"));
    EXPECT_EQ(system.GetExtensionOfType(Code("DOC1")), Code("TXT\0"));
    EXPECT_EQ(system.GetExtensionOfType(Code("DOC2")), Code("HTM\0"));
    EXPECT_EQ(system.GetTypeOfExtension(Code("PNG\0")), Code("IMG1"));
    EXPECT_TRUE(system.IsStationeryType(Code("DOC2")));
    EXPECT_FALSE(system.IsStationeryType(Code("DOC1")));
    EXPECT_FALSE(system.IsStationeryType(Code("IMG1")));
    // The catch-all answers itself; unknown types answer 0.
    EXPECT_EQ(system.GetMacTypeOfType(kAnyFileType), kAnyFileType);
    EXPECT_EQ(system.GetExtensionOfType(kAnyFileType), kAnyFileType);
    EXPECT_EQ(system.GetTypeOfExtension(kAnyFileType), kAnyFileType);
    EXPECT_FALSE(system.IsStationeryType(kAnyFileType));
    EXPECT_EQ(system.GetMacTypeOfType(Code("NONE")), 0u);
    EXPECT_EQ(system.GetExtensionOfType(Code("NONE")), 0u);
    EXPECT_EQ(system.GetTypeOfExtension(Code("NONE")), 0u);
}

TEST_F(FileTypeMap, MapsOfEveryIdAreReadAndShortOnesOnlyAsFarAsTheyGo) {
    // Claims five entries and holds one and a half.
    Bytes truncated = {0x00, 0x05, 'D', 'O', 'C',  '9',  'B', 'I', 'N', 'A',
                       'B',  'I',  'N', ' ', 0x00, 0x00, 'X', 'X', 'X', 'X'};
    const Bytes negative = {0xFF, 0xFF, 'D', 'O', 'C', '8', 'B',  'I',
                            'N',  'A',  'B', 'I', 'N', ' ', 0x00, 0x00};
    fFolder.UseAsApplicationFile({{kResTypeFileTypeMap, 128, kFileTypeMap},
                                  {kResTypeFileTypeMap, 129, truncated},
                                  {kResTypeFileTypeMap, 130, negative},
                                  {kResTypeFileTypeMap, 131, Bytes{0x00}}});
    VSystem system;
    system.LoadFileTypeMap();
    EXPECT_EQ(system.CountTypeMappings(), 5);
    EXPECT_TRUE(system.IsKnownType(Code("DOC9")));
    EXPECT_FALSE(system.IsKnownType(Code("DOC8")));
    EXPECT_FALSE(system.IsKnownType(Code("XXXX")));
}

TEST_F(FileTypeMap, WithoutResourcesOnlyTheCatchAll) {
    VSystem system;
    system.LoadFileTypeMap();
    EXPECT_EQ(system.CountTypeMappings(), 1);
    EXPECT_TRUE(system.IsKnownType(kAnyFileType));
}

TEST_F(FileTypeMap, TypeOfMacFile) {
    fFolder.UseAsApplicationFile({{kResTypeFileTypeMap, 128, kFileTypeMap}});
    VSystem system;
    system.LoadFileTypeMap();
    const VStr<255> txt = Name("notes.txt"), htm = Name("page.htm"), odd = Name("data.zzz");
    const struct {
        OSType macType;
        bool stationery;
        const VString* name;
        OSType expected;
    } cases[] = {
        {kAnyFileType, false, &txt, kAnyFileType},
        {kMacTypeText, false, &txt, Code("DOC1")},
        {kMacTypeText, false, &odd, kMacTypeText}, // unmapped extension
        {kMacTypeText, false, &htm, kMacTypeText}, // mapped, but to stationery
        {kMacTypeText, true, &htm, Code("DOC2")},
        {kMacTypeText, true, &txt, kMacTypeText},
        // Without a name, the Mac type: the first match, or when its flag differs the next.
        {kMacTypeText, false, nullptr, Code("DOC1")},
        {kMacTypeText, true, nullptr, Code("DOC2")},
        {Code("PNGf"), false, &odd, Code("IMG1")},
        {Code("PNGf"), true, nullptr, 0}, // no next match
        {Code("NONE"), false, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(system.GetTypeOfMacFile(c.macType, c.stationery, c.name), c.expected)
            << std::hex << c.macType << " " << c.stationery;
}

TEST_F(FileTypeMap, AddingAndRemovingMappings) {
    VSystem system;
    system.LoadFileTypeMap();
    // Count + 1 after the catch-all: the character 8 and "2".
    const OSType forMac = system.AddTypeForMacType(Code("BINA"));
    EXPECT_EQ(forMac, Code("\x08"
                           "2\0\0"));
    EXPECT_EQ(system.GetMacTypeOfType(forMac), Code("BINA"));
    EXPECT_EQ(system.GetExtensionOfType(forMac), forMac);
    const OSType forExtension = system.AddTypeForExtension(Code(".dat"));
    EXPECT_EQ(forExtension, Code("\x08"
                                 "3\0\0"));
    EXPECT_EQ(system.GetTypeOfExtension(Code("DAT\0")), forExtension);
    EXPECT_EQ(system.GetMacTypeOfType(forExtension), forExtension);
    EXPECT_FALSE(system.IsStationeryType(forExtension));

    EXPECT_EQ(system.AddTypeMapping(Code("MINE"), Code("mine"), Code("MiNe")), 4);
    EXPECT_EQ(system.GetExtensionOfType(Code("MINE")), Code("MINE"));
    // Already mapped: its index, nothing changes.
    EXPECT_EQ(system.AddTypeMapping(Code("MINE"), Code("othr"), Code("OTHR")), 4);
    EXPECT_EQ(system.GetMacTypeOfType(Code("MINE")), Code("MiNe"));
    EXPECT_EQ(system.CountTypeMappings(), 4);

    system.RemoveTypeMapping(forMac);
    EXPECT_FALSE(system.IsKnownType(forMac));
    EXPECT_EQ(system.CountTypeMappings(), 3);
    // The arrays stay in step: the entries after the removed one keep their values.
    EXPECT_EQ(system.GetTypeOfExtension(Code("DAT\0")), forExtension);
    EXPECT_EQ(system.GetMacTypeOfType(Code("MINE")), Code("MiNe"));
    system.RemoveTypeMapping(Code("NONE"));
    EXPECT_EQ(system.CountTypeMappings(), 3);
}

} // namespace
