// The volume, folder and path commands run from method lines on a temporary tree with two more
// volumes ("Alpha" and "Beta") and a default folder (the folder of a structure file the test
// names): what a path names, folder and document listings by volume name, full and relative
// paths, long names and names beyond ASCII listed whole, folders created owner-write, a volume's
// space into long and real variables; a relative path whose joined form passes 255 bytes is
// refused rather than cut to another folder. The folder paths of the host's selectors, the
// platform's special folders and the structure, and an empty text for a path past 255 bytes.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/Test.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "RecordedFileDialogs.h"
#include "TempFolder.h"
#include "commands/CommandDialogs.h"
#include "commands/FoldersPaths.h"
#include "commands/VolumesFolders.h"
#include "dbfiles/SpecialFolders.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/StartupValues.h"

namespace {

namespace fs = std::filesystem;
using kztest::LongCell;
using kztest::PStr;
using kztest::RealCell;
using kztest::TextCell;
using Alert = kztest::FileAlert;

// "R\x8Esum\x8E" is "Résumé" in the Mac character set.
constexpr char kMacName[] = "My R\x8Esum\x8E notes.txt";
// kMacName as the disk holds it, in UTF-8: each accented letter is the two bytes C3 A9 here and
// the single byte 8E there. Files are made under this name, and the commands are expected to give
// back the other.
constexpr char kDiskName[] = "My R\xC3\xA9sum\xC3\xA9 notes.txt";
// A name longer than the classic 31 characters.
const std::string kLongName = std::string(36, 'L') + ".txt";

// The structure file the default folder comes from.
class TreeDatabaseFiles final : public IOpenDatabaseFiles {
public:
    bool GetStructureFileSpec(FSSpec* spec) override {
        *spec = structure;
        // An empty name means no structure is open, which is the state until UseStructure has
        // filled the spec.
        return structure.name[0] > 0;
    }
    // No test here has a data file; the empty results expected of the Segment commands rest on
    // this.
    bool GetDataFileSpec(FSSpec*) override { return false; }
    FSSpec structure{};
};

class FolderCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        fBefore = SetCommandDialogs(&fDialogs);
        // create_directory makes one level at a time and returns false for a folder that already
        // exists, so a parent has to stand before its children in this list.
        for (const char* d : {"vols", "vols/Alpha", "vols/Alpha/f1", "vols/Alpha/f2", "vols/Beta",
                              "base", "base/sub", "base/sub/Deep Folder"})
            ASSERT_TRUE(fs::create_directory(fTemp.Path(d))) << d;
        for (const std::string& f : {std::string("vols/Alpha/doc.txt"),
                                     std::string("base/Base.kzs"), std::string("base/sub/a.txt"),
                                     "base/sub/" + kLongName, std::string("base/sub/") + kDiskName})
            std::ofstream(fTemp.Path(f)) << "k";
        kzplat::SetVolumesFolder(fTemp.Path("vols").c_str());
        // Base.kzs was written by the loop above, so there is a real file to turn into a spec. Its
        // folder, base, becomes the default folder that relative paths start from.
        UseStructure(fTemp.Path("base/Base.kzs"));
        SetOpenDatabaseFiles(&fFiles);
        // The kinds matter: vFree is a long while vSize and vUsed are reals, so one Volume Space
        // call is seen storing into both. aNames starts as a long too, and Names() then expects a
        // listing to have made it a text array.
        for (const char* name : {"OK", "aNames", "vFree"})
            PutVariable(name, LongCell(0));
        PutVariable("vSize", RealCell(0));
        PutVariable("vUsed", RealCell(0));
    }
    void TearDown() override {
        // fFiles and fDialogs are members of the fixture and go away with it, so the global
        // pointers to them must be dropped here, before the next test runs.
        SetOpenDatabaseFiles(nullptr);
        kzplat::SetVolumesFolder(nullptr);
        SetCommandDialogs(fBefore);
        CommandLineTest::TearDown();
    }
    void UseStructure(const std::string& posix) {
        fFiles.structure = FSSpec{};
        ASSERT_EQ(noErr, FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(posix.c_str()),
                                          &fFiles.structure))
            << posix;
    }
    // Checks only the error of running the line. A command that fails on a file still passes here
    // with error 0; such failures show in the OK variable and in fDialogs.alerts, which the tests
    // check themselves.
    void Line(const std::string& line) { EXPECT_EQ(0, Run(line, LongCell(0)).error) << line; }
    int32_t Number(const std::string& line) {
        const kztest::LineOutcome out = Run(line, LongCell(0));
        EXPECT_EQ(0, out.error) << line;
        return ValueToLong(out.result);
    }
    ValueCell Variable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
    int32_t OK() { return ValueToLong(Variable("OK")); }
    // The elements of the array, sorted.
    std::vector<std::string> Names() {
        const ValueCell names = Variable("aNames");
        std::vector<std::string> out;
        EXPECT_EQ(ValueKind::kArrayText, names.fType);
        // Elements count from 1. The buffer takes a length byte and up to 255 characters, and the
        // string is built from that length rather than up to a zero byte.
        for (int32_t i = 1; i <= GetArraySize(names); ++i) {
            uint8_t text[256] = {0};
            GetTextArrayElement(names, i, text, 255);
            out.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        // Sorted so that no test depends on the order in which the disk lists names. The order is
        // by byte value, capitals before small letters.
        std::sort(out.begin(), out.end());
        return out;
    }
    // A text constant of the line.
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
    // The name of a folder in the default folder whose colon path, with a ":" after it, is 255
    // bytes long.
    std::string FolderFilling255() {
        // With a base path of 40 bytes, its final colon included, the name gets 255 - 40 - 1 = 214
        // letters, and 40 + 214 + 1 is 255 again. The base path has to stay under 254 bytes, or no
        // letter is left for the name.
        const std::string base = fTemp.Colon("base:");
        const std::string name(255 - base.size() - 1, 'n');
        EXPECT_TRUE(fs::create_directory(fTemp.Path("base/" + name)));
        EXPECT_TRUE(fs::create_directory(fTemp.Path("base/" + name + "/inner")));
        return name;
    }

    kztest::TempFolder fTemp{"kzfolders"};
    kztest::RecordedFileDialogs fDialogs;
    ICommandDialogs* fBefore = nullptr;
    TreeDatabaseFiles fFiles;
};

TEST_F(FolderCommandsTest, PathKindTellsFoldersDocumentsAndErrors) {
    // 0 is a folder, 1 a document, and a negative number the error. A path with a leading colon or
    // with no colon at all is looked up in the default folder; the others start with a volume's
    // name.
    const struct {
        std::string path;
        int32_t kind;
    } rows[] = {
        {"Alpha:", 0},
        {"Alpha:f1", 0},
        {"Alpha:f1:", 0},
        {"Alpha:doc.txt", 1},
        {"Alpha:missing", -43},
        {"Nowhere:x", -43},
        {"sub", 0},
        {":sub", 0},
        {":sub:a.txt", 1},
        {"Base.kzs", 1},
        {fTemp.Colon("base:sub:" + kLongName), 1},
        {fTemp.Colon(std::string("base:sub:") + kMacName), 1},
        {fTemp.Colon("base:sub:Deep Folder"), 0},
    };
    for (const auto& row : rows) {
        PutVariable("vPath", TextCell(row.path));
        EXPECT_EQ(row.kind, Number("Path Kind(vPath)")) << row.path;
    }
    // Path Kind hands its errors back as the result, so even the missing paths raise no alert.
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(FolderCommandsTest, FolderNamesOfAVolumeWithAndWithoutItsColon) {
    for (const char* volume : {"Alpha", "Alpha:"}) {
        Line(std::string("Folder Names(\"") + volume + "\";aNames)");
        EXPECT_EQ((std::vector<std::string>{"f1", "f2"}), Names()) << volume;
        EXPECT_EQ(1, OK()) << volume;
    }
    Line("Document Names(\"Alpha:\";aNames)");
    EXPECT_EQ(std::vector<std::string>{"doc.txt"}, Names());
    // aNames still holds doc.txt from the line before, so an empty list here also shows that a
    // listing replaces the old elements.
    Line("Folder Names(\"Beta\";aNames)");
    EXPECT_EQ(std::vector<std::string>{}, Names());
    EXPECT_EQ(1, OK());
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(FolderCommandsTest, DocumentNamesListWholeNamesOfARelativeFolder) {
    Line("Document Names(\":sub\";aNames)");
    // In byte order: L (4C), M (4D), then a (61). The accented name comes back in Mac characters
    // though the disk has it in UTF-8.
    EXPECT_EQ((std::vector<std::string>{kLongName, kMacName, "a.txt"}), Names());
    EXPECT_EQ(1, OK());
    // Without a leading colon this looks like a volume's name, but no volume is called sub; the
    // expected Deep Folder lies in the default folder's sub.
    Line("Folder Names(\"sub:\";aNames)");
    EXPECT_EQ(std::vector<std::string>{"Deep Folder"}, Names());
    Line("Document Names(" + Quoted(fTemp.Colon("base:sub:")) + ";aNames)");
    EXPECT_EQ(3u, Names().size());
    EXPECT_TRUE(fDialogs.alerts.empty());
}

TEST_F(FolderCommandsTest, NamesPastWhatAnFSSpecHoldsAreListedAndGivenWhole) {
    // 70 letters and 7 more characters make 77 bytes in Mac characters and 79 in UTF-8, where the
    // two accented letters take two bytes each. Either is more than the 63 bytes of an FSSpec's
    // name.
    const std::string name = std::string(70, 'w') + " R\xC3\xA9sum\xC3\xA9";
    const std::string mac = std::string(70, 'w') + " R\x8Esum\x8E";
    ASSERT_TRUE(fs::create_directory(fTemp.Path("base/long")));
    std::ofstream(fTemp.Path("base/long/" + name)) << "k";
    Line("Document Names(\":long:\";aNames)");
    EXPECT_EQ(std::vector<std::string>{mac}, Names());
    FSSpec spec{};
    const std::string posix = fTemp.Path("base/long/" + name);
    ASSERT_EQ(noErr, FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(posix.c_str()), &spec));
    // The full name is written over the short one in place, so it needs a Str255; the spec's own
    // name field could not take 77 bytes. The copy is one byte longer than the name, for the
    // length byte.
    Str255 given;
    std::memcpy(given, spec.name, spec.name[0] + 1u);
    EXPECT_EQ(noErr, LongNameInSystemScript(spec.vRefNum, spec.parID, given));
    EXPECT_EQ(mac, std::string(reinterpret_cast<char*>(given + 1), given[0]));
    // A name the folder does not hold stays as it was.
    Str255 missing = {4, 'n', 'o', 'p', 'e'};
    EXPECT_EQ(fnfErr, LongNameInSystemScript(spec.vRefNum, spec.parID, missing));
    EXPECT_EQ("nope", std::string(reinterpret_cast<char*>(missing + 1), missing[0]));
}

TEST_F(FolderCommandsTest, DocumentNamesOfADocumentAreEmptyAndMissingFoldersAlert) {
    // A path to a document is no failure for a listing: the array is empty, OK is 1 and no alert
    // appears. Only the missing folder below sets OK to 0 and alerts, with the path as the line
    // gave it.
    Line("Document Names(\":sub:a.txt\";aNames)");
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(1, OK());
    EXPECT_TRUE(fDialogs.alerts.empty());
    Line("Folder Names(\"Alpha:missing\";aNames)");
    EXPECT_EQ(0, OK());
    EXPECT_EQ((std::vector<Alert>{{104, -43, "Alpha:missing"}}), fDialogs.alerts);
}

TEST_F(FolderCommandsTest, AJoinedPathPast255BytesIsRefusedNotCut) {
    const std::string name = FolderFilling255();
    const std::string relative = ":" + name + ":inner";
    // Cut at 255 bytes the joined path would name the long folder itself, a folder that holds
    // "inner".
    PutVariable("vPath", TextCell(relative));
    // The default folder, the name and a colon fill 255 bytes, so "inner" brings the joined path
    // to 260.
    EXPECT_EQ(-37, Number("Path Kind(vPath)"));
    Line("Folder Names(vPath;aNames)");
    EXPECT_EQ(0, OK());
    EXPECT_EQ((std::vector<Alert>{{104, -37, relative}}), fDialogs.alerts);
    // Joined, this path is 254 bytes and still fits, which shows that the refusal above came from
    // the length of the whole path and not from the long folder name.
    PutVariable("vPath", TextCell(":" + name));
    EXPECT_EQ(0, Number("Path Kind(vPath)"));
}

TEST_F(FolderCommandsTest, VolumeNamesListEveryMountedVolume) {
    Line("Volume Names(aNames)");
    // Alpha and Beta are the folders under vols; Disk is listed besides them, although the fixture
    // makes no folder of that name.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Disk"}), Names());
}

TEST_F(FolderCommandsTest, VolumeSpaceGoesIntoRealsAndHeldLongs) {
    PutVariable("OK", LongCell(0));
    Line("Volume Space(\"Alpha\";vSize;vUsed;vFree)");
    EXPECT_EQ(1, OK());
    const double size = Variable("vSize").uValue.fReal;
    const double used = Variable("vUsed").uValue.fReal;
    EXPECT_GT(size, 0);
    EXPECT_GE(used, 0);
    const double free = size - used;
    const ValueCell held = Variable("vFree");
    ASSERT_EQ(ValueKind::kLongint, held.fType);
    const int32_t heldFree = held.uValue.fLongint;
    // A long cannot hold more than 2147483647, so larger amounts stop there: 4000000000 free bytes
    // are stored as 2147483647, while 1500000000 are stored as they are.
    EXPECT_EQ(free >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(free), heldFree);
    // The OK flag stays as it was: 0 after a listing that failed.
    Line("Folder Names(\"Alpha:missing\";aNames)");
    fDialogs.alerts.clear();
    Line("Volume Space(\"Nowhere\";vSize;vUsed;vFree)");
    EXPECT_EQ(0, OK());
    EXPECT_EQ(0, ValueToLong(Variable("vSize")));
    EXPECT_EQ(0, ValueToLong(Variable("vFree")));
    // The alert names the volume with a colon added, although the line gave it without one. The
    // list was cleared above, so the alert of the failed listing is not in it.
    EXPECT_EQ((std::vector<Alert>{{104, -35, "Nowhere:"}}), fDialogs.alerts);
}

TEST_F(FolderCommandsTest, CreatedFoldersAreOwnerWriteOnly) {
    Line("Create Folder(\":sub:New Folder\")");
    EXPECT_EQ(1, OK());
    // A bare name is made in the default folder, and its Mac bytes must reach the disk as UTF-8,
    // which the stat below checks by the UTF-8 path.
    Line("Create Folder(\"Bare R\x8Esum\x8E\")");
    EXPECT_EQ(1, OK());
    Line("Create Folder(\"Alpha:f1:" + std::string(50, 'q') + "\")");
    EXPECT_EQ(1, OK());
    for (const std::string& made :
         {std::string("base/sub/New Folder"), std::string("base/Bare R\xC3\xA9sum\xC3\xA9"),
          std::string("vols/Alpha/f1/") + std::string(50, 'q')}) {
        struct stat st {};
        ASSERT_EQ(0, stat(fTemp.Path(made).c_str(), &st)) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // Only the write bits of group and others are tested: a mode of 0755 passes and 0775 does
        // not.
        EXPECT_EQ(0u, st.st_mode & (S_IWGRP | S_IWOTH)) << made;
    }
    EXPECT_TRUE(fDialogs.alerts.empty());
    Line("Create Folder(\":sub:New Folder\")");
    EXPECT_EQ(0, OK());
    EXPECT_EQ((std::vector<Alert>{{103, -48, ":sub:New Folder"}}), fDialogs.alerts);
    // A volume's name names no new folder, in the default folder or elsewhere.
    Line("Create Folder(\"Alpha:\")");
    EXPECT_EQ(0, OK());
    EXPECT_FALSE(fs::exists(fTemp.Path("base/Alpha")));
}

// The folder paths of the host's selectors, the platform's special folders and the structure.
class FolderPathCommandsTest : public FolderCommandsTest {
protected:
    void SetUp() override {
        FolderCommandsTest::SetUp();
        // Only the local domain gets an amnu folder. The user domain's home stays empty, so a test
        // can tell whether a command made something in it.
        for (const char* d : {"local", "local/amnu", "home"})
            ASSERT_TRUE(fs::create_directory(fTemp.Path(d))) << d;
        kzplat::SetSystemVersion(0x1049);
        SetSystemVersionFlags();
        // Both domains are moved into the temporary tree, so that lookups in them do not depend on
        // the folders of the machine running the tests.
        kzplat::SetDomainRoot(kLocalDomain, fTemp.Path("local").c_str());
        kzplat::SetDomainRoot(kUserDomain, fTemp.Path("home").c_str());
    }
    void TearDown() override {
        kzplat::SetDomainRoot(kLocalDomain, nullptr);
        kzplat::SetDomainRoot(kUserDomain, nullptr);
        ResetStartupValues();
        FolderCommandsTest::TearDown();
    }
};

TEST_F(FolderPathCommandsTest, HostFolderSelectorsAsRows) {
    const std::string base = fTemp.Colon("base:");
    const std::string posix = fTemp.Path("base") + "/";
    const struct {
        const char* line;
        std::string path;
    } rows[] = {
        {"Host Folder Path(4)", base}, {"Host Folder Path(5)", posix}, {"Host Folder Path(3)", ""},
        {"Host Folder Path(6)", ""},   {"Host Folder Path(-1)", ""},
    };
    for (const auto& row : rows) {
        // 7 is neither result, so the 0 or 1 read afterwards must have been written by the command
        // in this row.
        PutVariable("OK", LongCell(7));
        EXPECT_EQ(row.path, Text(row.line)) << row.line;
        EXPECT_EQ(row.path.empty() ? 0 : 1, OK()) << row.line;
    }
}

TEST_F(FolderPathCommandsTest, HostSelectorTwoMakesTheExtrasFolderAndZeroMakesNothing) {
    ResetSpecialFolders();
    const std::string base = fTemp.Colon("base:");
    const std::string extras = Text("Host Folder Path(2)");
    EXPECT_EQ(1, OK());
    // At least one letter must stand between the base path and the last colon. The name is cut out
    // below on that ground: 47 bytes after a base of 40 leave 47 - 40 - 1 = 6 letters.
    ASSERT_GT(extras.size(), base.size() + 1) << extras;
    EXPECT_EQ(0u, extras.find(base)) << extras;
    EXPECT_EQ(':', extras.back());
    const std::string name = extras.substr(base.size(), extras.size() - base.size() - 1);
    EXPECT_TRUE(fs::is_directory(fTemp.Path("base/" + name))) << name;
    // The active folder is looked for in both domains and made in neither.
    (void)Text("Host Folder Path(0)");
    (void)Text("Host Folder Path");
    EXPECT_TRUE(fs::is_empty(fTemp.Path("home")));
    // The amnu made by SetUp must still be the only entry.
    EXPECT_EQ(std::vector<std::string>{"amnu"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fTemp.Path("local")))
            names.push_back(entry.path().filename().string());
        return names;
    }());
    ResetSpecialFolders();
}

TEST_F(FolderPathCommandsTest, SpecialFoldersByDomainAsRows) {
    const std::string menuItems = fTemp.Colon("local:amnu:");
    EXPECT_EQ(menuItems, Text("Special Folder Path(8)"));
    EXPECT_EQ(menuItems, Text("Special Folder Path(9)"));
    EXPECT_EQ("", Text("Special Folder Path(10)"));
    EXPECT_EQ("", Text("Special Folder Path(12)"));
    EXPECT_EQ("", Text("Special Folder Path(-1)"));
    const std::string preferences = Text("Special Folder Path(3)");
    // Only the start of the path is checked: it must lie in the user domain, whatever the folder
    // is called.
    EXPECT_EQ(0u, preferences.find(fTemp.Colon("home:"))) << preferences;
    EXPECT_EQ(':', preferences.back());
    const std::string temporary = Text("Temporary Folder Path");
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(':', temporary.back());
    // One colon ends the path, not two.
    EXPECT_NE(':', temporary[temporary.size() - 2]);
}

TEST_F(FolderPathCommandsTest, StructurePathsAndSegmentsWithoutADataFile) {
    EXPECT_EQ(fTemp.Colon("base:Base.kzs"), Text("Structure Path"));
    Str255 folder;
    GetStructureFolderPath(folder);
    EXPECT_EQ(fTemp.Colon("base:"), std::string(reinterpret_cast<char*>(folder + 1), folder[0]));
    EXPECT_EQ("", Text("Segment Path(0)"));
    EXPECT_EQ("", Text("Segment Path"));
    Line("Segment Paths(aNames)");
    EXPECT_TRUE(Names().empty());
}

TEST_F(FolderPathCommandsTest, AStructurePathPast255BytesIsEmpty) {
    const std::string name = FolderFilling255();
    std::ofstream(fTemp.Path("base/" + name + "/inner/S.kzs")) << "s";
    // A spec keeps the parent folder's ID and the file's own name, so the long path does not
    // hinder it. The limit is met when the path is put together: 255 bytes up to the long folder's
    // colon, then "inner:S.kzs", make 266.
    UseStructure(fTemp.Path("base/" + name + "/inner/S.kzs"));
    EXPECT_EQ("", Text("Structure Path"));
    PutVariable("OK", LongCell(7));
    // The folder's path alone is too long as well: 255 bytes and "inner:" make 261. OK must go
    // from 7 to 0.
    EXPECT_EQ("", Text("Host Folder Path(4)"));
    EXPECT_EQ(0, OK());
    Str255 folder;
    GetStructureFolderPath(folder);
    EXPECT_EQ(0, folder[0]);
}

} // namespace
