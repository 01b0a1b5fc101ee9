// The file-type map: extension codes, their normal form, maps loaded from 'FMAP' resources
// written byte by byte, and the look-ups and changes of the map.
#include <gtest/gtest.h>

#include <cstdint>

#include "SystemTestSupport.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"

namespace {

using kzsystest::Bytes;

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
        {FourCharCodeOf(".htm"), FourCharCodeOf("HTM\0")},
        {FourCharCodeOf("JPG "), FourCharCodeOf("JPG\0")},
        {FourCharCodeOf("txt "), FourCharCodeOf("TXT\0")},
        {FourCharCodeOf("A1  "), FourCharCodeOf("A1\0\0")},
        {FourCharCodeOf("GIF8"), FourCharCodeOf("GIF8")},
        {0, 0},
        {FourCharCodeOf("    "), 0},
        {FourCharCodeOf(".a  "), FourCharCodeOf("A\0\0\0")},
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
    EXPECT_TRUE(system.IsKnownType(FourCharCodeOf("DOC1")));
    EXPECT_TRUE(system.IsKnownType(kAnyFileType));
    EXPECT_FALSE(system.IsKnownType(FourCharCodeOf("NONE")));
    EXPECT_EQ(system.GetMacTypeOfType(FourCharCodeOf("IMG1")), FourCharCodeOf("PNGf"));
    EXPECT_EQ(system.GetExtensionOfType(FourCharCodeOf("DOC1")), FourCharCodeOf("TXT\0"));
    EXPECT_EQ(system.GetExtensionOfType(FourCharCodeOf("DOC2")), FourCharCodeOf("HTM\0"));
    EXPECT_EQ(system.GetTypeOfExtension(FourCharCodeOf("PNG\0")), FourCharCodeOf("IMG1"));
    EXPECT_TRUE(system.IsStationeryType(FourCharCodeOf("DOC2")));
    EXPECT_FALSE(system.IsStationeryType(FourCharCodeOf("DOC1")));
    EXPECT_FALSE(system.IsStationeryType(FourCharCodeOf("IMG1")));
    // The catch-all answers itself; unknown types answer 0.
    EXPECT_EQ(system.GetMacTypeOfType(kAnyFileType), kAnyFileType);
    EXPECT_EQ(system.GetExtensionOfType(kAnyFileType), kAnyFileType);
    EXPECT_EQ(system.GetTypeOfExtension(kAnyFileType), kAnyFileType);
    EXPECT_FALSE(system.IsStationeryType(kAnyFileType));
    EXPECT_EQ(system.GetMacTypeOfType(FourCharCodeOf("NONE")), 0u);
    EXPECT_EQ(system.GetExtensionOfType(FourCharCodeOf("NONE")), 0u);
    EXPECT_EQ(system.GetTypeOfExtension(FourCharCodeOf("NONE")), 0u);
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
    EXPECT_TRUE(system.IsKnownType(FourCharCodeOf("DOC9")));
    EXPECT_FALSE(system.IsKnownType(FourCharCodeOf("DOC8")));
    EXPECT_FALSE(system.IsKnownType(FourCharCodeOf("XXXX")));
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
        {kMacTypeText, false, &txt, FourCharCodeOf("DOC1")},
        {kMacTypeText, false, &odd, kMacTypeText}, // unmapped extension
        {kMacTypeText, false, &htm, kMacTypeText}, // mapped, but to stationery
        {kMacTypeText, true, &htm, FourCharCodeOf("DOC2")},
        {kMacTypeText, true, &txt, kMacTypeText},
        // Without a name, the Mac type: the first match, or when its flag differs the next.
        {kMacTypeText, false, nullptr, FourCharCodeOf("DOC1")},
        {kMacTypeText, true, nullptr, FourCharCodeOf("DOC2")},
        {FourCharCodeOf("PNGf"), false, &odd, FourCharCodeOf("IMG1")},
        {FourCharCodeOf("PNGf"), true, nullptr, 0}, // no next match
        {FourCharCodeOf("NONE"), false, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(system.GetTypeOfMacFile(c.macType, c.stationery, c.name), c.expected)
            << std::hex << c.macType << " " << c.stationery;
}

TEST_F(FileTypeMap, AddingAndRemovingMappings) {
    VSystem system;
    system.LoadFileTypeMap();
    // Count + 1 after the catch-all: the character 8 and "2".
    const OSType forMac = system.AddTypeForMacType(FourCharCodeOf("BINA"));
    EXPECT_EQ(forMac, FourCharCodeOf("\x08"
                                     "2\0\0"));
    EXPECT_EQ(system.GetMacTypeOfType(forMac), FourCharCodeOf("BINA"));
    EXPECT_EQ(system.GetExtensionOfType(forMac), forMac);
    const OSType forExtension = system.AddTypeForExtension(FourCharCodeOf(".dat"));
    EXPECT_EQ(forExtension, FourCharCodeOf("\x08"
                                           "3\0\0"));
    EXPECT_EQ(system.GetTypeOfExtension(FourCharCodeOf("DAT\0")), forExtension);
    EXPECT_EQ(system.GetMacTypeOfType(forExtension), forExtension);
    EXPECT_FALSE(system.IsStationeryType(forExtension));

    EXPECT_EQ(system.AddTypeMapping(FourCharCodeOf("MINE"), FourCharCodeOf("mine"),
                                    FourCharCodeOf("MiNe")),
              4);
    EXPECT_EQ(system.GetExtensionOfType(FourCharCodeOf("MINE")), FourCharCodeOf("MINE"));
    // Already mapped: its index, nothing changes.
    EXPECT_EQ(system.AddTypeMapping(FourCharCodeOf("MINE"), FourCharCodeOf("othr"),
                                    FourCharCodeOf("OTHR")),
              4);
    EXPECT_EQ(system.GetMacTypeOfType(FourCharCodeOf("MINE")), FourCharCodeOf("MiNe"));
    EXPECT_EQ(system.CountTypeMappings(), 4);

    system.RemoveTypeMapping(forMac);
    EXPECT_FALSE(system.IsKnownType(forMac));
    EXPECT_EQ(system.CountTypeMappings(), 3);
    // The arrays stay in step: the entries after the removed one keep their values.
    EXPECT_EQ(system.GetTypeOfExtension(FourCharCodeOf("DAT\0")), forExtension);
    EXPECT_EQ(system.GetMacTypeOfType(FourCharCodeOf("MINE")), FourCharCodeOf("MiNe"));
    system.RemoveTypeMapping(FourCharCodeOf("NONE"));
    EXPECT_EQ(system.CountTypeMappings(), 3);
}

} // namespace
