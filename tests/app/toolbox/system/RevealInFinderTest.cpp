/*
 * Checks that revealing a file or folder sends one event to the desktop process and brings that
 * process to the front. Each test makes real items in a temporary folder, calls RevealInFinder and
 * then reads the launches recorded by kzplat. That record is shared state, so a test that reveals
 * several items must reset it between them. The process lookup that the front-process check relies
 * on is tested on its own as well.
 */
#include <gtest/gtest.h>
#include <kzmac/Processes.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ToolboxFiles.h"
#include "toolbox/system/RevealInFinder.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"

namespace {

using kztest::Ascii;
using kztest::FileTestFolder;
using kztest::Text;

namespace fs = std::filesystem;

constexpr OSType kCurrentSignature = 0x4B7A3036; // 'Kz06'
constexpr OSType kNobody = 0x7A7A7A7A;           // 'zzzz'

class RevealTest : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        // A value inherited from the environment would make the outcome depend on where the tests
        // run.
        unsetenv("KZ_ALLOW_LAUNCH");
    }
    void MakeFile(const std::string& name) { std::ofstream(Posix(name)) << "x"; }
    // Builds the path object from a colon path. The item need not exist, which the test for
    // missing items uses.
    std::unique_ptr<VPath> Item(const std::string& name, bool folder) {
        if (folder) return std::unique_ptr<VPath>(new VFolder(Colon(name)));
        return std::unique_ptr<VPath>(new VFile(Colon(name), 0, 0, 0));
    }
    // The one event recorded, for the item at the POSIX path.
    void ExpectOneShowItems(const std::string& posix, const VPath& shown) {
        const auto& launches = kzplat::Launches();
        ASSERT_EQ(launches.size(), 1u);
        const auto& entry = launches[0];
        EXPECT_EQ(entry.eventClass, static_cast<OSType>(0x6D697363)); // 'misc'
        EXPECT_EQ(entry.eventID, static_cast<OSType>(0x6D766973));    // 'mvis'
        ASSERT_EQ(entry.items.size(), 1u);
        FSSpec spec;
        shown.GetFSSpec(&spec);
        EXPECT_EQ(std::memcmp(&entry.items[0], &spec, sizeof spec), 0);
        ASSERT_EQ(entry.paths.size(), 1u);
        EXPECT_EQ(entry.paths[0], posix);
        EXPECT_TRUE(entry.pids.empty());
        // Process serial numbers are compared through SameProcess, and the desktop's own number is
        // looked up by signature.
        ProcessSerialNumber front, desktop;
        ASSERT_EQ(GetFrontProcess(&front), noErr);
        ASSERT_EQ(FindProcessBySignature(kKzDesktopSignature, &desktop), noErr);
        Boolean same = false;
        ASSERT_EQ(SameProcess(&front, &desktop, &same), noErr);
        EXPECT_TRUE(same);
    }
};

TEST_F(RevealTest, FindProcessBySignatureWalksToTheMatch) {
    const struct {
        OSType signature;
        OSErr expected;
    } cases[] = {
        {kKzDesktopSignature, noErr},
        {kCurrentSignature, noErr},
        {kNobody, procNotFound},
    };
    for (const auto& c : cases) {
        // Starting from kNoProcess means that a number naming a real process can only have come
        // from the call.
        ProcessSerialNumber psn = {0, kNoProcess};
        ASSERT_EQ(FindProcessBySignature(c.signature, &psn), c.expected);
        // Without a match there is no process to ask about, so the check of the signature is
        // skipped.
        if (c.expected != noErr) continue;
        ProcessInfoRec info{};
        // GetProcessInformation needs the record's length set beforehand. The other fields are
        // zeroed, so no name or file spec is asked for.
        info.processInfoLength = sizeof info;
        ASSERT_EQ(GetProcessInformation(&psn, &info), noErr);
        EXPECT_EQ(info.processSignature, c.signature);
    }
    EXPECT_EQ(FindProcessBySignature(kKzDesktopSignature, nullptr), paramErr);
}

// The flag matters only for a folder with something in it: "full" then shows "full:only". A file
// ignores it, and "empty" has no first item, so the folder itself is shown.
TEST_F(RevealTest, ShowsTheItemOrTheFolderFirstItemWithOneEvent) {
    const struct {
        const char* item;
        bool folder;
        bool showFirst;
        const char* shown; // what the event names
        bool shownIsFolder;
    } cases[] = {
        {"doc", false, false, "doc", false},  {"doc", false, true, "doc", false},
        {"full", true, false, "full", true},  {"full", true, true, "full:only", false},
        {"empty", true, true, "empty", true},
    };
    fs::create_directory(Posix("full"));
    fs::create_directory(Posix("empty"));
    MakeFile("doc");
    MakeFile("full/only");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.showFirst ? " first" : ""));
        // Clears the launches of the previous case; otherwise the check for exactly one would fail
        // from the second case on.
        kzplat::ResetForTest();
        auto item = Item(c.item, c.folder);
        EXPECT_TRUE(RevealInFinder(*item, c.showFirst));
        std::string posix = c.shown;
        // The table uses colon paths, but the record holds POSIX ones, so "full:only" becomes
        // "full/only".
        std::replace(posix.begin(), posix.end(), ':', '/');
        auto shown = Item(c.shown, c.shownIsFolder);
        ExpectOneShowItems(Posix(posix), *shown);
    }
}

TEST_F(RevealTest, MissingItemShowsNothing) {
    for (bool folder : {false, true}) {
        auto item = Item("gone", folder);
        EXPECT_FALSE(RevealInFinder(*item, true));
    }
    EXPECT_TRUE(kzplat::Launches().empty());
}

TEST_F(RevealTest, NameWithSpacesQuotesAndSemicolonReachesTheRecordUnchanged) {
    // If the name were ever run as part of a shell command, the words after the semicolon would
    // create a file called "pwned". The last check shows that none appeared.
    const std::string name = "a b'\";c && touch pwned";
    MakeFile(name);
    auto item = Item(name, false);
    ASSERT_TRUE(RevealInFinder(*item, false));
    ExpectOneShowItems(Posix(name), *item);
    // The target is the folder that holds the item, not the item itself.
    EXPECT_EQ(kzplat::Launches()[0].targets.at(0), "file://" + fDir);
    EXPECT_FALSE(Present("pwned"));
}

} // namespace
