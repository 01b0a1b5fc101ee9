// Paths of the database files: companion names, path texts made into FSSpecs (the short
// and the long route, the create flag), default data names, stored segment paths, the
// companion resource files and the identity of two files.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "storage/StorageErrors.h"

namespace {

namespace fs = std::filesystem;

class DatabasePathsTest : public ::testing::Test {
protected:
    void SetUp() override { kzplat::ResetForTest(); }
    void TearDown() override { kzplat::ResetForTest(); }
    FSSpec Spec(const std::string& name) const {
        FSSpec spec;
        const OSErr err = MakeFSSpecFromPath(folder.Colon(name), &spec, false);
        EXPECT_TRUE(err == noErr || err == fnfErr) << name << ": " << err;
        return spec;
    }
    void Touch(const std::string& name) const {
        ASSERT_TRUE(kztest::WriteFileBytes(folder.Path(name), kztest::Bytes{1, 2, 3}));
    }

    kztest::TempFolder folder{"paths"};
};

struct CompanionCase {
    const char* name;
    const char* extension;
    const char* companion;
};

// The scan looks at the last four characters only, and a folder separator stops it.
constexpr CompanionCase kCompanions[] = {
    {"Base.KzB", "KzD", "Base.KzD"},   {"Base.KzB", "RSR", "Base.RSR"},
    {"Base", "RSR", "Base.RSR"},       {"Base", "KzD", "Base.KzD"},
    {"My.Base", "KzD", "My.Base.KzD"}, {"Base.Old.12345", "KzR", "Base.Old.12345.KzR"},
    {"ab", "KzR", "ab.KzR"},           {"x.y", "KzR", "x.KzR"},
    {"Data.KzD", "KzR", "Data.KzR"},   {"Data.", "KzR", "Data.KzR"},
};

TEST_F(DatabasePathsTest, CompanionNames) {
    for (const CompanionCase& c : kCompanions) {
        SCOPED_TRACE(c.name);
        // On the path text.
        EXPECT_EQ(CompanionPath("Disk:Folder:" + std::string(c.name), c.extension),
                  "Disk:Folder:" + std::string(c.companion));
        // On a file of that name, which need not exist, as its companion need not.
        const FSSpec spec = Spec(c.name);
        FSSpec companion;
        BuildCompanionFileSpec(spec, c.extension, &companion);
        EXPECT_EQ(TextOfPString(companion.name), c.companion);
        EXPECT_EQ(kztest::ByValue(companion.vRefNum), kztest::ByValue(spec.vRefNum));
        EXPECT_EQ(kztest::ByValue(companion.parID), kztest::ByValue(spec.parID));
    }
    // The scan stops at the separator of a two-character last component.
    EXPECT_EQ(CompanionPath("Disk:a.b:ab", "KzR"), "Disk:a.b:ab.KzR");
}

TEST_F(DatabasePathsTest, ThePathRoutesMeetAt255Characters) {
    // Folders deep enough that a file's full colon path has exactly 254 and 255 characters.
    std::string posix = folder.Path();
    std::string colon = folder.Colon();
    while (colon.size() < 200) {
        const std::string part(40, char('a' + colon.size() % 26));
        posix += "/" + part;
        colon += part + ":";
        fs::create_directory(posix);
    }
    for (size_t length : {size_t(254), size_t(255), size_t(256)}) {
        SCOPED_TRACE(length);
        const std::string name(length - colon.size(), 'n');
        ASSERT_LE(name.size(), 63u);
        const std::string path = colon + name;
        ASSERT_EQ(path.size(), length);
        ASSERT_TRUE(kztest::WriteFileBytes(posix + "/" + name, kztest::Bytes{7}));
        FSSpec spec;
        ASSERT_EQ(MakeFSSpecFromPath(path, &spec, false), noErr);
        EXPECT_EQ(TextOfPString(spec.name), name);
        EXPECT_EQ(FullPathOfSpec(spec), path);
    }
}

TEST_F(DatabasePathsTest, CodesAndTheCreateFlag) {
    FSSpec spec;
    spec.name[0] = 9;
    // A missing file: -43 and a filled FSSpec; nothing made without the flag.
    EXPECT_EQ(MakeFSSpecFromPath(folder.Colon("New"), &spec, false), fnfErr);
    EXPECT_EQ(TextOfPString(spec.name), "New");
    EXPECT_FALSE(fs::exists(folder.Path("New")));
    // With the flag the file is made, kind 'TEXT' and creator four blanks; the code stays -43.
    EXPECT_EQ(MakeFSSpecFromPath(folder.Colon("New"), &spec, true), fnfErr);
    ASSERT_TRUE(fs::exists(folder.Path("New")));
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kPlainTextKind);
    EXPECT_EQ(info.fdCreator, kNoCreator);
    // A name longer than an FSSpec holds is made with its whole name; one longer than
    // any file's name, a missing folder, an empty path are not.
    EXPECT_EQ(MakeFSSpecFromPath(folder.Colon(std::string(64, 'x')), &spec, true), fnfErr);
    EXPECT_TRUE(fs::exists(folder.Path(std::string(64, 'x'))));
    EXPECT_EQ(MakeFSSpecFromPath(folder.Colon(std::string(256, 'x')), &spec, true), bdNamErr);
    EXPECT_EQ(spec.name[0], 0);
    EXPECT_EQ(MakeFSSpecFromPath(folder.Colon("Missing:File"), &spec, true), fnfErr);
    EXPECT_FALSE(fs::exists(folder.Path("Missing")));
    EXPECT_EQ(MakeFSSpecFromPath(std::string(), &spec, false), bdNamErr);
    EXPECT_EQ(MakeFSSpecFromPath(static_cast<const char*>(nullptr), &spec, false), bdNamErr);
}

struct DefaultNameCase {
    const char* structure;
    bool compaction;
    const char* data;
};

constexpr DefaultNameCase kDefaultNames[] = {
    {"Base.KzB", false, "Base.KzD"},   {"Base", false, "Base.KzD"},
    {"My.Base", false, "My.Base.KzD"}, {"Base.KzB", true, "Base_2.KzD"},
    {"Base.kzb", true, "Base_2.KzD"},  {"Base.kzc", true, "Base.d1"},
    {"Base.KZC", true, "Base.KZC.d1"}, {"Base", true, "Base.d1"},
    {".kzc", true, ".kzc.d1"},
};

TEST_F(DatabasePathsTest, DefaultDataFileNames) {
    for (const DefaultNameCase& c : kDefaultNames) {
        SCOPED_TRACE(c.structure);
        Str255 out;
        DefaultDataFileName(kztest::PStr(c.structure), c.compaction, out);
        EXPECT_EQ(TextOfPString(out), c.data);
    }
    // Long compaction names: below 248 characters without the extension the suffix is added,
    // from 248 on it overwrites the last two characters.
    Str255 out;
    const std::string short247(247, 's');
    DefaultDataFileName(kztest::PStr(short247 + ".KzB"), true, out);
    EXPECT_EQ(TextOfPString(out), short247 + "_2.KzD");
    const std::string long248(248, 'l');
    DefaultDataFileName(kztest::PStr(long248 + ".KzB"), true, out);
    EXPECT_EQ(TextOfPString(out), std::string(246, 'l') + "_2.KzD");
    // A plain name that fills the string keeps room for its suffix.
    DefaultDataFileName(kztest::PStr(std::string(255, 'p')), true, out);
    EXPECT_EQ(TextOfPString(out), std::string(252, 'p') + ".d1");
}

TEST_F(DatabasePathsTest, StoredSegmentPaths) {
    fs::create_directory(folder.Path("Sub"));
    Touch("Sub/Seg2.KzS");
    Touch("Seg3.KzS");
    const std::string base = folder.Colon();
    struct Case {
        const char* stored;
        const char* file;
    } cases[] = {
        {"\\Sub\\Seg2.KzS", "Sub/Seg2.KzS"},
        {":Sub:Seg2.KzS", "Sub/Seg2.KzS"},
        {"\\Seg3.KzS", "Seg3.KzS"},
        {"Seg3.KzS", "Seg3.KzS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FSSpec spec;
        ASSERT_EQ(MakeSpecRelativeToFolder(c.stored, base, &spec), noErr);
        EXPECT_EQ(FullPathOfSpec(spec), kztest::ColonPathOf(folder.Path(c.file)));
    }
    // A full path stays a full path.
    FSSpec spec;
    ASSERT_EQ(MakeSpecRelativeToFolder(folder.Colon("Seg3.KzS"), "Disk:Elsewhere:", &spec), noErr);
    EXPECT_EQ(TextOfPString(spec.name), "Seg3.KzS");
    // A stored path may not climb out of the folder.
    EXPECT_NE(MakeSpecRelativeToFolder("::Seg3.KzS", base + "Sub:", &spec), noErr);
    // And back: below the folder ":" and the rest, elsewhere the full path.
    Str255 path;
    ASSERT_TRUE(RelativePathToFolder(Spec("Sub:Seg2.KzS"), base, path));
    EXPECT_EQ(TextOfPString(path), ":Sub:Seg2.KzS");
    ASSERT_TRUE(RelativePathToFolder(Spec("Seg3.KzS"), base + "Sub:", path));
    EXPECT_EQ(TextOfPString(path), folder.Colon("Seg3.KzS"));
}

TEST_F(DatabasePathsTest, TheCompanionResourceFiles) {
    Touch("Data.KzD");
    Touch("Base.KzB");
    const FSSpec data = Spec("Data.KzD");
    const FSSpec structure = Spec("Base.KzB");
    // Nothing to open yet: neither the companion nor the data file holds a map.
    EXPECT_EQ(OpenDataResourceFile(data, fsRdWrPerm), -1);
    EXPECT_NE(gLastError, noErr);
    EXPECT_EQ(OpenStructureResourceFile(structure, fsRdPerm), -1);

    ASSERT_EQ(CreateDataResourceFile(data), noErr);
    EXPECT_EQ(gLastError, noErr);
    FInfo info;
    const FSSpec companion = Spec("Data.KzR");
    ASSERT_EQ(FSpGetFInfo(&companion, &info), noErr);
    EXPECT_EQ(info.fdType, kDataFileKind);
    EXPECT_EQ(info.fdCreator, kDatabaseCreator);
    const int16_t ref = OpenDataResourceFile(data, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    EXPECT_EQ(gLastError, noErr);
    CloseResFile(ref);

    ASSERT_EQ(CreateStructureResourceFile(structure, 0x72737263 /* 'rsrc' */), noErr);
    const FSSpec rsr = Spec("Base.RSR");
    ASSERT_EQ(FSpGetFInfo(&rsr, &info), noErr);
    EXPECT_EQ(info.fdType, 0x72737263u);
    EXPECT_EQ(info.fdCreator, kDatabaseCreator);
    const int16_t sref = OpenStructureResourceFile(structure, fsRdPerm);
    ASSERT_NE(sref, -1);
    CloseResFile(sref);
    // Creating again replaces the companion.
    ASSERT_EQ(CreateDataResourceFile(data), noErr);
}

TEST_F(DatabasePathsTest, TheIdentityOfTwoFiles) {
    Touch("Data.KzD");
    fs::create_directory(folder.Path("Other"));
    // The same name in another case is the same file; another folder is another file.
    EXPECT_TRUE(SameFile(Spec("Data.KzD"), Spec("data.kzd")));
    EXPECT_TRUE(SameFile(Spec("Data.KzD"), Spec("Data.KzD")));
    EXPECT_FALSE(SameFile(Spec("Data.KzD"), Spec("Other:Data.KzD")));
    // A second name of one file (a hard link) is the same file.
    ASSERT_EQ(::link(folder.Path("Data.KzD").c_str(), folder.Path("Other/Alias.KzD").c_str()), 0);
    EXPECT_TRUE(SameFile(Spec("Data.KzD"), Spec("Other:Alias.KzD")));
    // Missing files compare by name only.
    EXPECT_FALSE(SameFile(Spec("Gone1"), Spec("Gone2")));
    EXPECT_TRUE(SameFile(Spec("Gone1"), Spec("GONE1")));
    // Files looked up once compare as the specs do, in either order.
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const Pair pairs[] = {
        {"Data.KzD", "data.kzd", true},
        {"Data.KzD", "Other:Data.KzD", false},
        {"Data.KzD", "Other:Alias.KzD", true},
        {"Data.KzD", "Gone1", false},
        {"Other:Alias.KzD", "Other:Gone", false},
        {"Gone1", "Gone2", false},
        {"Gone1", "GONE1", true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        const ResolvedFile a = ResolveFile(Spec(p.a)), b = ResolveFile(Spec(p.b));
        EXPECT_EQ(SameFile(Spec(p.a), Spec(p.b)), p.same);
        EXPECT_EQ(SameFile(a, b), p.same);
        EXPECT_EQ(SameFile(b, a), p.same);
    }
    const FSSpec none = {};
    EXPECT_FALSE(SameFile(ResolveFile(none), ResolveFile(none)));
}

// On-disk names of every kind, in a folder whose own name is one of them: the full path of the
// FSSpec leads back to the file, the companion keeps the name's exact bytes, and only a
// name that the Mac character set holds goes into a stored path.
struct DiskNameCase {
    const char* label;
    std::string name; // ending in ".KzD"
    bool macRoman;
};

std::vector<DiskNameCase> DiskNameCases() {
    return {
        {"ascii 63", std::string(59, 'a') + ".KzD", true},
        {"ascii 64", std::string(60, 'b') + ".KzD", true},
        {"ascii 200", std::string(196, 'c') + ".KzD", true},
        {"precomposed",
         "N\xC3\xB6uv\xC3\xA9"
         "au.KzD",
         true},
        {"decomposed",
         "Nouve\xCC\x81"
         "au.KzD",
         false},
        {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC.KzD", false},
        {"latin-1 byte", "N\xE9.KzD", false},
    };
}

std::string PosixPathOf(const FSSpec& spec) {
    uint8_t buffer[4200] = {0};
    if (FSpMakePath(&spec, buffer, sizeof buffer) != noErr) return std::string();
    return reinterpret_cast<const char*>(buffer);
}

TEST_F(DatabasePathsTest, NamesOfEveryKindReachTheDiskWhole) {
    for (const DiskNameCase& folderCase : DiskNameCases()) {
        const std::string dir = folder.Path(folderCase.name.substr(0, folderCase.name.size() - 4));
        ASSERT_TRUE(fs::create_directory(dir));
        for (const DiskNameCase& c : DiskNameCases()) {
            SCOPED_TRACE(std::string(folderCase.label) + " / " + c.label);
            const std::string file = dir + "/" + c.name;
            ASSERT_TRUE(kztest::WriteFileBytes(file, kztest::Bytes{5}));
            FSSpec spec;
            ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(file.c_str()), &spec),
                      noErr);
            const std::string colon = FullPathOfSpec(spec);
            ASSERT_FALSE(colon.empty());
            FSSpec again;
            ASSERT_EQ(MakeFSSpecFromPath(colon, &again, false), noErr);
            EXPECT_EQ(PosixPathOf(again), file);
            EXPECT_TRUE(SameFile(spec, again));
            // The companion: the same bytes with the extension replaced.
            FSSpec companion;
            BuildCompanionFileSpec(spec, kDataCompanionExtension, &companion);
            EXPECT_EQ(PosixPathOf(companion), file.substr(0, file.size() - 3) + "KzR");
            // Stored only when the Mac character set holds every name of the path.
            EXPECT_EQ(StorablePathOfSpec(spec).empty(), !(c.macRoman && folderCase.macRoman));
            // Relative to its own folder only its own name counts.
            Str255 stored;
            EXPECT_EQ(RelativePathToFolder(spec, FolderPathOfSpec(spec), stored), c.macRoman);
            if (c.macRoman) {
                FSSpec back;
                ASSERT_EQ(
                    MakeSpecRelativeToFolder(TextOfPString(stored), FolderPathOfSpec(spec), &back),
                    noErr);
                EXPECT_EQ(PosixPathOf(back), file);
            }
            // A name not yet made, derived from this one, is made with the exact bytes.
            FSSpec made;
            EXPECT_EQ(MakeFSSpecFromPath(CompanionPath(colon, "KzS"), &made, true), fnfErr);
            EXPECT_TRUE(fs::exists(file.substr(0, file.size() - 3) + "KzS"));
        }
    }
}

// A path of folders of 255 bytes, longer than the 2,048 units of a text path.
TEST_F(DatabasePathsTest, AVeryLongPathOfLongNamesLeadsToItsFile) {
    std::string posix = folder.Path();
    for (char c = 'A'; posix.size() < 3000; ++c) {
        posix += "/" + std::string(255, c);
        ASSERT_TRUE(fs::create_directory(posix));
    }
    const std::string file = posix + "/Data.KzD";
    ASSERT_TRUE(kztest::WriteFileBytes(file, kztest::Bytes{5}));
    FSSpec spec;
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(file.c_str()), &spec), noErr);
    const std::string colon = FullPathOfSpec(spec);
    EXPECT_EQ(colon, kztest::ColonPathOf(file));
    FSSpec again;
    ASSERT_EQ(MakeFSSpecFromPath(colon, &again, false), noErr);
    EXPECT_EQ(PosixPathOf(again), file);
    // Too long for a segment table's 255 characters.
    Str255 stored;
    EXPECT_FALSE(RelativePathToFolder(spec, "Disk:Elsewhere:", stored));
}

// The path kept for the data file itself: never a stand-in or a path cut short.
TEST_F(DatabasePathsTest, TheDataFilesOwnRecordPath) {
    const std::string cjk = "\xE6\x97\xA5";
    ASSERT_TRUE(fs::create_directory(folder.Path(cjk)));
    struct Case {
        std::string file; // below the folder
        std::string kept; // "" none, ":" + name, or "full"
    } cases[] = {
        {"Data.KzD", "full"},
        {std::string(230, 'd') + ".KzD", ":" + std::string(230, 'd') + ".KzD"},
        {cjk + "/Data.KzD", ":Data.KzD"},
        {cjk + "/" + cjk + ".KzD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Touch(c.file);
        FSSpec spec;
        const std::string path = folder.Path(c.file);
        ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(path.c_str()), &spec), noErr);
        Str255 kept;
        DataFileRecordPath(spec, kept);
        EXPECT_EQ(TextOfPString(kept), c.kept == "full" ? kztest::ColonPathOf(path) : c.kept);
    }
}

TEST_F(DatabasePathsTest, ItemNames) {
    Touch("Data.KzD");
    char buffer[64];
    GetItemNameCString(Spec("Data.KzD"), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Data.KzD");
    GetItemNameCString(Spec("Data.KzD"), buffer, 5);
    EXPECT_STREQ(buffer, "Data");
    // The whole of a long name; the stand-in of one the Mac character set cannot hold.
    const std::string longName(200, 'L');
    Touch(longName);
    char whole[256];
    GetItemNameCString(Spec(longName), whole, sizeof whole);
    EXPECT_EQ(std::string(whole), longName);
    FSSpec none = {};
    GetItemNameCString(none, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(DatabaseCreator(), kDatabaseCreator);
}

} // namespace
