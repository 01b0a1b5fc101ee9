// A file's kind goes through gSystem's file-type map: reading the kind of an existing file,
// creating a file of a kind, the stationery flag, and the kinds a folder listing gives.
#include <gtest/gtest.h>

#include <kzmac/Files.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Bytes.h"
#include "SystemTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileFilter.h"
#include "toolbox/system/VFileIterator.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VSystem.h"

namespace {

using kzsystest::Bytes;
using kztest::Ascii;
using kztest::Text;

// DOC1: text files ending in .txt; DOC2: stationery text files ending in .htm; IMG1: 'PNGf'
// files, not stationery.
const Bytes kFileTypeMap = {
    0x00, 0x03,                                 // count
    'D',  'O',  'C', '1', 'T',  'E',  'X', 'T', // document type, Mac type
    't',  'x',  't', ' ', 0x00, 0x00,           // extension, flags, unused
    'D',  'O',  'C', '2', 'T',  'E',  'X', 'T', //
    'H',  'T',  'M', 0,   0x80, 0x00,           // stationery
    'I',  'M',  'G', '1', 'P',  'N',  'G', 'f', //
    'P',  'N',  'G', 0,   0x00, 0x00,
};

constexpr OSType kCreator = 0x4B7A4D64; // 'KzMd'

// Files in a fresh folder.
class FileFolder : public ::testing::Test {
protected:
    VText Colon(const std::string& name) const { return Text(fFolder.Colon(name)); }
    std::string Posix(const std::string& name) const { return fFolder.Path(name); }
    void WriteBytes(const std::string& name, const std::string& text) {
        ASSERT_TRUE(kztest::WriteFileText(Posix(name), text));
    }

    kztest::TempFolder fFolder{"kzkinds"};
};

class FileKinds : public FileFolder {
protected:
    void SetUp() override {
        fResources.UseAsApplicationFile({{kResTypeFileTypeMap, 128, kFileTypeMap}});
        gSystem = new VSystem;
        gSystem->LoadFileTypeMap();
    }
    void TearDown() override {
        delete gSystem;
        gSystem = nullptr;
    }

    // The Finder information as the catalog holds it, read without the file classes.
    FInfo FinderInfoOf(const std::string& name) const {
        FInfo finder{};
        FSRef ref;
        FSCatalogInfo info;
        const std::string path = Posix(name);
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
                  noErr);
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        return finder;
    }
    void SetFinderInfo(const std::string& name, OSType type, uint16_t flags) {
        FSRef ref;
        FSCatalogInfo info{};
        const std::string path = Posix(name);
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        FInfo finder{};
        finder.fdType = type;
        finder.fdCreator = kCreator;
        finder.fdFlags = flags;
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }

    kzsystest::ResourceFolder fResources;
};

TEST_F(FileKinds, CreateWritesTheMappedFileTypeAndTheStationeryFlag) {
    const struct {
        const char* name;
        OSType kind;
        OSType type;
        uint16_t flags;
    } cases[] = {
        {"plain", FourCharCodeOf("DOC1"), FourCharCodeOf("TEXT"), 0},
        {"template", FourCharCodeOf("DOC2"), FourCharCodeOf("TEXT"), kStationeryFlag},
        {"picture", FourCharCodeOf("IMG1"), FourCharCodeOf("PNGf"), 0},
        // A kind the map does not hold is the file type itself.
        {"unmapped", FourCharCodeOf("ABCD"), FourCharCodeOf("ABCD"), 0},
        {"any", kAnyFileKind, kAnyFileKind, 0},
    };
    for (const auto& c : cases) {
        VFile file(Colon(c.name), c.kind, kCreator, 0);
        ASSERT_EQ(file.Create(false), 0) << c.name;
        EXPECT_EQ(file.Close(true), 0);
        const FInfo finder = FinderInfoOf(c.name);
        EXPECT_EQ(finder.fdType, c.type) << c.name;
        EXPECT_EQ(finder.fdCreator, kCreator) << c.name;
        EXPECT_EQ(finder.fdFlags, c.flags) << c.name;
    }
}

TEST_F(FileKinds, ReplacingAFileWritesTheMappedTypeToo) {
    WriteBytes("old", "old bytes");
    SetFinderInfo("old", FourCharCodeOf("BINA"), 0);
    VFile file(Colon("old"), FourCharCodeOf("DOC2"), kCreator, 0);
    ASSERT_EQ(file.Create(true), 0);
    file.Close(true);
    const FInfo finder = FinderInfoOf("old");
    EXPECT_EQ(finder.fdType, FourCharCodeOf("TEXT"));
    EXPECT_EQ(finder.fdFlags, kStationeryFlag);
}

TEST_F(FileKinds, KindsOfExistingFilesComeFromTheMap) {
    const struct {
        const char* name;
        OSType type;
        uint16_t flags;
        OSType kind;
    } cases[] = {
        {"notes.txt", FourCharCodeOf("TEXT"), 0, FourCharCodeOf("DOC1")},
        // A text file's extension decides, and the mapping's stationery flag must agree.
        {"page.htm", FourCharCodeOf("TEXT"), kStationeryFlag, FourCharCodeOf("DOC2")},
        {"plain.htm", FourCharCodeOf("TEXT"), 0, FourCharCodeOf("TEXT")},
        {"form.txt", FourCharCodeOf("TEXT"), kStationeryFlag, FourCharCodeOf("TEXT")},
        {"data.zzz", FourCharCodeOf("TEXT"), 0, FourCharCodeOf("TEXT")},
        {"noext", FourCharCodeOf("TEXT"), 0, FourCharCodeOf("TEXT")},
        // Other types go by their type; the name does not count.
        {"image.txt", FourCharCodeOf("PNGf"), 0, FourCharCodeOf("IMG1")},
        // The first match has the other stationery flag and no later match exists.
        {"image2", FourCharCodeOf("PNGf"), kStationeryFlag, 0},
        {"other", FourCharCodeOf("ABCD"), 0, 0},
        {"anything", kAnyFileKind, 0, kAnyFileKind},
        // Other Finder flags do not count as stationery.
        {"flagged.txt", FourCharCodeOf("TEXT"), static_cast<uint16_t>(0xFFFF & ~kStationeryFlag),
         FourCharCodeOf("DOC1")},
    };
    for (const auto& c : cases) {
        WriteBytes(c.name, "x");
        SetFinderInfo(c.name, c.type, c.flags);
        VFile file(Colon(c.name), 0, 0, 0);
        EXPECT_EQ(file.GetKind(), c.kind) << c.name;
        EXPECT_EQ(file.GetCreator(), kCreator) << c.name;
    }
    // A missing file leaves both 0.
    VFile missing(Colon("missing.txt"), 0, 0, 0);
    EXPECT_EQ(missing.GetKind(), 0u);
    EXPECT_EQ(missing.GetCreator(), 0u);
}

TEST_F(FileKinds, StationeryFollowsTheKindsMapping) {
    const struct {
        OSType kind;
        bool stationery;
    } cases[] = {
        {FourCharCodeOf("DOC1"), false}, {FourCharCodeOf("DOC2"), true},
        {FourCharCodeOf("IMG1"), false}, {FourCharCodeOf("NONE"), false},
        {kAnyFileKind, false},
    };
    for (const auto& c : cases) {
        VFile file(Colon("f"), c.kind, 0, 0);
        EXPECT_EQ(file.IsStationery(), c.stationery) << std::hex << c.kind;
    }
    // A file read back as stationery.
    WriteBytes("page.htm", "x");
    SetFinderInfo("page.htm", FourCharCodeOf("TEXT"), kStationeryFlag);
    VFile read(Colon("page.htm"), 0, 0, 0);
    EXPECT_TRUE(read.IsStationery());
}

TEST_F(FileKinds, AFolderListingMapsKindsWithoutTheName) {
    WriteBytes("page.htm", "x");
    SetFinderInfo("page.htm", FourCharCodeOf("TEXT"), 0);
    WriteBytes("stat.txt", "x");
    SetFinderInfo("stat.txt", FourCharCodeOf("TEXT"), kStationeryFlag);
    WriteBytes("odd", "x");
    SetFinderInfo("odd", FourCharCodeOf("ABCD"), 0);
    VFolder folder(Text(fFolder.Colon()));
    VFileIterator it(folder, kIterateFiles, 0);
    int32_t seen = 0;
    for (VPath* item = it.Next(); item; item = it.Next(), ++seen) {
        VText name;
        item->GetName(name);
        const VFile* file = static_cast<VFile*>(item);
        // By type and stationery flag: the first text mapping, the stationery text mapping,
        // and no kind for the unmapped type.
        if (Ascii(name) == "page.htm")
            EXPECT_EQ(file->GetKind(), FourCharCodeOf("DOC1"));
        else if (Ascii(name) == "stat.txt")
            EXPECT_EQ(file->GetKind(), FourCharCodeOf("DOC2"));
        else
            EXPECT_EQ(file->GetKind(), 0u) << Ascii(name);
        EXPECT_EQ(file->GetCreator(), kCreator);
        delete item;
    }
    EXPECT_EQ(seen, 3);

    // A kind filter passes the files of the mapped kind only.
    VFileIterator stationery(folder, kIterateFiles, FourCharCodeOf("DOC2"));
    VPath* only = stationery.Next();
    ASSERT_NE(only, nullptr);
    VText name;
    only->GetName(name);
    EXPECT_EQ(Ascii(name), "stat.txt");
    delete only;
    EXPECT_EQ(stationery.Next(), nullptr);
}

// Without gSystem a kind is its file type and nothing is stationery.
using FileKindsWithoutSystem = FileFolder;

TEST_F(FileKindsWithoutSystem, AKindIsItsFileType) {
    ASSERT_EQ(gSystem, nullptr);
    VFile made(Colon("made.txt"), FourCharCodeOf("DOC2"), kCreator, 0);
    EXPECT_FALSE(made.IsStationery());
    ASSERT_EQ(made.Create(false), 0);
    made.Close(true);
    VFile read(Colon("made.txt"), 0, 0, 0);
    EXPECT_EQ(read.GetKind(), FourCharCodeOf("DOC2"));
}

} // namespace
