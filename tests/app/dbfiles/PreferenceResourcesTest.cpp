// Preference resources: the file chosen by the id's sign, the read codes, nesting, writing, the
// preferences file's permissions, the file-name utilities and the volume's free space.
#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <filesystem>

#include "Bytes.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dbfiles/StructurePreferences.h"

namespace {

namespace fs = std::filesystem;
using kztest::Bytes;
using namespace kzpseudotest;

constexpr ResType kTest = Code("test");

// Each test gets its own user and local domain roots under the test folder. The remembered
// locations are reset before and after, so neither a preferences file nor a folder found by one
// test carries over into the next.
class PreferenceResourcesTest : public PseudoTest {
protected:
    void SetUp() override {
        PseudoTest::SetUp();
        ResetPreferenceResources();
        ResetSpecialFolders();
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        fAppData = Path("home/.local/share/Kz");
        fs::create_directories(fAppData + "/Preferences");
        kzplat::SetDomainRoot(kUserDomain, Path("home").c_str());
        // The local domain gets a root but no application data folder, so the file is expected
        // under the user domain, where PrefsPath looks.
        fs::create_directories(Path("local"));
        kzplat::SetDomainRoot(kLocalDomain, Path("local").c_str());
        // The mask applies to the whole process. With a common mask such as 022 the system would
        // strip the group and other write bits itself, and the permissions test could not tell
        // what the code had asked for.
        fOldMask = ::umask(0);
    }
    void TearDown() override {
        ::umask(fOldMask);
        ResetPreferenceResources();
        ResetSpecialFolders();
        // The permissions test registers a service object that is local to its loop. The pointer
        // is cleared here too, so that it cannot outlive that object when an assertion leaves the
        // test early.
        SetDbFilesServices(nullptr);
        PseudoTest::TearDown();
    }
    // The file lies directly in the application data folder, beside the Preferences folder that
    // SetUp makes, not inside it.
    std::string PrefsPath() const { return fAppData + "/KzMender Preferences"; }
    // A structure file made the structure, holding (type, id) with bytes.
    void
    OpenStructure(const std::vector<std::pair<std::pair<ResType, int16_t>, Bytes>>& resources) {
        CPseudoResFile* f = CreateFile("Structure");
        // A failing ASSERT returns from this helper only; the calling test goes on without its
        // structure.
        ASSERT_NE(f, nullptr);
        for (const auto& [key, bytes] : resources)
            ASSERT_TRUE(f->AddResource(kztest::NewHandleWith(bytes), key.first, key.second, true));
        PseudoSetStructureFile(f);
    }

    std::string fAppData;
    mode_t fOldMask = 0;
};

TEST_F(PreferenceResourcesTest, TheSignOfTheIdChoosesTheFile) {
    // Without a structure a negative id reads the default.
    EXPECT_EQ(0, GetPrefLong(Code("dusr"), -1, 0));
    // The nines are a marker: a read that fails for want of a file must leave the caller's buffer
    // alone.
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(kPrefNoFile, ReadPrefValue(Code("dusr"), -1, buffer, 4, true));
    EXPECT_EQ(9, buffer[0]);
    OpenStructure(
        {{{Code("dusr"), -1}, kztest::Hex("00000007")}, {{kTest, -2}, kztest::Hex("0102")}});
    EXPECT_EQ(7, GetPrefLong(Code("dusr"), -1, 0));
    // A two-byte resource is too short for a long: the default.
    EXPECT_EQ(-5, GetPrefLong(kTest, -2, -5));
    // The getter hides why it fell back to -5; the read code tells a short resource from a missing
    // one.
    EXPECT_EQ(kPrefTooShort, ReadPrefValue(kTest, -2, buffer, 4, true));
    // The same two bytes are enough for a short: 01 02 reads high byte first as 0x0102, or 258.
    EXPECT_EQ(0x0102, GetPrefShort(kTest, -2, 0));
    EXPECT_EQ(kPrefMissing, ReadPrefValue(kTest, -3, buffer, 1, true));
    // Written to the structure, a negative id stays there.
    EXPECT_EQ(noErr, SetPrefShort(kTest, -3, 0x0A0B));
    EXPECT_EQ(0x0A0B, GetPrefShort(kTest, -3, 0));
    // Fetched from the structure directly, without the preference calls, to show where the value
    // went and that its high byte comes first.
    EXPECT_EQ("0A 0B", kztest::ToHex(kztest::HandleBytes(PseudoGetResource(kTest, -3, false))));
    // This check has to come before the first write with an id from 0 up, which creates the file.
    EXPECT_FALSE(fs::exists(PrefsPath()));
    // Ids from 0 up are the preferences file's.
    EXPECT_EQ(-1, GetPrefLong(kTest, 5, -1));
    EXPECT_EQ(noErr, SetPrefLong(kTest, 5, 42));
    EXPECT_TRUE(fs::exists(PrefsPath()));
    EXPECT_EQ(42, GetPrefLong(kTest, 5, -1));
    // Ids 5 and -5 are separate resources in separate files, so the 42 just written must not show
    // up here.
    EXPECT_EQ(-1, GetPrefLong(kTest, -5, -1));
    // Zero is the boundary: it belongs with the positive ids.
    EXPECT_EQ(noErr, SetPrefByte(kTest, 0, 0xAB));
    EXPECT_EQ(0xAB, GetPrefByte(kTest, 0, 0));
    EXPECT_EQ(kPrefMissing, ReadPrefValue(kTest, 6, buffer, 1, false));
    Handle copy = nullptr;
    // The handle is the caller's own copy and is disposed of below. 42 is 0x2A, stored as four
    // bytes.
    EXPECT_EQ(kPrefRead, ReadPrefHandle(kTest, 5, &copy, false));
    EXPECT_EQ("00 00 00 2A", kztest::ToHex(kztest::HandleBytes(copy)));
    DisposeHandle(copy);
    // copy still holds the disposed handle's address at this point, so the failing read itself
    // must set it to null.
    EXPECT_EQ(kPrefMissing, ReadPrefHandle(kTest, 6, &copy, false));
    EXPECT_EQ(nullptr, copy);
}

TEST_F(PreferenceResourcesTest, TheWildcardPreferenceIsTheLowByteOfTheStructuresLong) {
    // Starting from a value other than 0 shows that the call clears the setting rather than
    // leaving it alone.
    gRestrictWildcard = 7;
    ReadStructurePreferences(); // no structure
    EXPECT_EQ(gRestrictWildcard, 0);
    // Only the last byte counts: 01 00 00 00 gives 0 although the long is not zero, and a resource
    // of a single byte 01 still gives 1.
    const struct {
        const char* hex;
        uint8_t restricted;
    } cases[] = {{"00 00 00 01", 1}, {"01 00 00 00", 0}, {"00 00 00 00", 0}, {"01", 1}};
    int n = 0;
    for (const auto& c : cases) {
        CPseudoResFile* f = CreateFile("Structure " + std::to_string(++n));
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->AddResource(kztest::NewHandleWith(kztest::Hex(c.hex)),
                                   kComparisonPreferenceType, kComparisonPreferenceId, true));
        PseudoSetStructureFile(f);
        ReadStructurePreferences();
        EXPECT_EQ(gRestrictWildcard, c.restricted) << c.hex;
    }
    PseudoSetStructureFile(CreateFile("Without"));
    gRestrictWildcard = 1;
    ReadStructurePreferences(); // no preference
    EXPECT_EQ(gRestrictWildcard, 0);
    ResetStructurePreferences();
}

TEST_F(PreferenceResourcesTest, WithoutTheApplicationDataFolderThereIsNoFile) {
    // Neither domain can hold one: their roots are plain files.
    fs::remove_all(Path("home"));
    fs::remove_all(Path("local"));
    // A plain file in the root's place keeps any folder from being created beneath it, so asking
    // for the file to be made cannot succeed.
    ASSERT_TRUE(kztest::WriteFileText(Path("home"), "not a folder"));
    ASSERT_TRUE(kztest::WriteFileText(Path("local"), "not a folder"));
    EXPECT_FALSE(LocatePrefsFile(true));
    EXPECT_EQ(kPrefNoFile, WritePrefValue(kTest, 1, "x", 1, false));
    uint8_t b = 0;
    EXPECT_EQ(kPrefNoFile, ReadPrefValue(kTest, 1, &b, 1, false));
    // Every call tries again: once the folder is there, the file is found.
    fs::remove(Path("home"));
    fs::create_directories(fAppData + "/Preferences");
    // Only the folder lookups are reset. ResetPreferenceResources is not called, so finding the
    // file now depends on LocatePrefsFile trying again by itself.
    ResetSpecialFolders();
    EXPECT_TRUE(LocatePrefsFile(true));
}

TEST_F(PreferenceResourcesTest, NestedPairsKeepTheFileOpenAndCurrent) {
    const short before = CurResFile();
    ASSERT_TRUE(BeginPrefsResFile(fsRdWrPerm));
    const short prefs = CurResFile();
    EXPECT_NE(before, prefs);
    // The inner pair must neither reopen the file nor, at its end, close it or switch away from
    // it; only the outer end brings back the earlier current file.
    ASSERT_TRUE(BeginPrefsResFile(0));
    EndPrefsResFile();
    EXPECT_EQ(prefs, CurResFile());
    // Inside the pair, a write uses the open file.
    EXPECT_EQ(noErr, SetPrefShort(kTest, 3, 33));
    EXPECT_EQ(prefs, CurResFile());
    EndPrefsResFile();
    EXPECT_EQ(before, CurResFile());
    EXPECT_EQ(33, GetPrefShort(kTest, 3, 0));
    EXPECT_EQ(before, CurResFile());
}

TEST_F(PreferenceResourcesTest, OnlyThePreferencesFilesOwnResourceIsRewritten) {
    // A file lower in the chain holds (test, 7); the write adds the preferences file's own.
    const std::string lower = Path("Lower.rsrc");
    ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(lower.c_str()));
    const short ref = kzplat::OpenResFileAtPath(lower.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = kztest::NewHandleWith(kztest::Hex("1111"));
    // AddResource puts the handle in the current resource file, which is the one just opened.
    AddResource(h, kTest, 7, reinterpret_cast<const unsigned char*>(""));
    UpdateResFile(ref);
    EXPECT_EQ(0x1111, GetPrefShort(kTest, 7, 0)); // read through the chain
    // A write that changed whichever resource the chain finds first would overwrite the lower
    // file's 0x1111.
    EXPECT_EQ(noErr, SetPrefShort(kTest, 7, 0x2222));
    EXPECT_EQ(0x2222, GetPrefShort(kTest, 7, 0));
    // Get1Resource searches the current file only, so the lower file is made current before its
    // own bytes are checked.
    UseResFile(ref);
    EXPECT_EQ("11 11", kztest::ToHex(kztest::HandleBytes(Get1Resource(kTest, 7))));
    CloseResFile(ref);
}

TEST_F(PreferenceResourcesTest, StringsAreReadWithTheirLengthFirst) {
    EXPECT_EQ(noErr, SetPrefPString(kTest, 9, kztest::PStr("a name")));
    Str255 out;
    EXPECT_EQ(kPrefRead, GetPrefPString(kTest, 9, out));
    EXPECT_EQ("a name", kztest::PascalText(out));
    EXPECT_EQ(kPrefMissing, GetPrefPString(kTest, 10, out));
    EXPECT_EQ(0, out[0]);
    // A stored length longer than the resource is too short.
    EXPECT_EQ(noErr, WritePrefValue(kTest, 11,
                                    "\x09"
                                    "abc",
                                    4, false));
    // A nonzero length beforehand shows that the failing read empties the string.
    out[0] = 5;
    EXPECT_EQ(kPrefTooShort, GetPrefPString(kTest, 11, out));
    EXPECT_EQ(0, out[0]);
}

struct SharedSetting : IDbFilesServices {
    bool SharedPermissionsSetting() override { return true; }
};

TEST_F(PreferenceResourcesTest, ThePreferencesFileIsNeverWritableByOthers) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "private");
        SharedSetting services;
        SetDbFilesServices(shared ? &services : nullptr);
        ResetPreferenceResources();
        // The file is removed so that each pass creates it under its own setting; otherwise the
        // second pass would examine the permissions left by the first.
        fs::remove(PrefsPath());
        ASSERT_TRUE(LocatePrefsFile(true));
        struct stat st;
        ASSERT_EQ(0, ::stat(PrefsPath().c_str(), &st));
        EXPECT_EQ(0u, st.st_mode & S_IWOTH);
        EXPECT_NE(0u, st.st_mode & S_IWUSR);
        // Group write access is the only bit tested here that follows the shared setting.
        EXPECT_EQ(shared, (st.st_mode & S_IWGRP) != 0);
        EXPECT_EQ(noErr, SetPrefLong(kTest, 1, 1));
    }
}

struct NameCase {
    std::string name;
    std::string stripped;
    std::string replaced; // with "RSR"
};

TEST(FileNames, ExtensionsAreLookedForInTheLastFourCharacters) {
    // A Pascal string holds at most 255 characters. 251 plus the four of ".RSR" just fits; 252
    // would need 256, so that name stays unchanged. With ".x" the 253 characters are first cut to
    // 251, and the new extension fits again.
    const std::string long251(251, 'n');
    const std::string long252(252, 'n');
    const NameCase cases[] = {
        {"Base.KzB", "Base", "Base.RSR"},
        {"Base", "Base", "Base.RSR"},
        {"a.b.c.defgh", "a.b.c.defgh", "a.b.c.defgh.RSR"},
        {"ab.c", "ab", "ab.RSR"},
        {".x", "", ".RSR"},
        {"a.", "a", "a.RSR"},
        {"", "", ".RSR"},
        {"x.data", "x.data", "x.data.RSR"},
        {long251, long251, long251 + ".RSR"},
        {long252, long252, long252},
        {long251 + ".x", long251, long251 + ".RSR"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        // Both functions edit the name in place, so each works on a fresh copy.
        kztest::PStr strip(c.name);
        StripFileExtension(strip);
        EXPECT_EQ(c.stripped, kztest::PascalText(strip));
        kztest::PStr replace(c.name);
        ReplaceFileExtension(replace, "RSR");
        EXPECT_EQ(c.replaced, kztest::PascalText(replace));
    }
    // Only the first three characters of the extension are taken.
    kztest::PStr name("Base.KzB");
    ReplaceFileExtension(name, "KzDX");
    EXPECT_EQ("Base.KzD", kztest::PascalText(name));
}

TEST(VolumeSpace, TheStartupVolumesFreeBytesFit31Bits) {
    // -1 lies outside the accepted range, so a call that stored nothing would fail the check
    // below.
    int32_t bytes = -1;
    EXPECT_EQ(noErr, GetVolumeFreeBytes(-100, &bytes));
    EXPECT_GE(bytes, 0);
    EXPECT_LE(bytes, kMaxVolumeFreeBytes);
    // An unknown volume must give an error and also overwrite the earlier count with 0.
    EXPECT_NE(noErr, GetVolumeFreeBytes(12345, &bytes));
    EXPECT_EQ(0, bytes);
}

// The start-up's failure exits leave through it: a failure must not end as a success.
TEST(Shutdown, ShutdownAndExitEndsTheApplicationWithAFailure) {
    // The call ends the process, so EXPECT_EXIT runs it in a child process and checks that one's
    // exit status. Without an argument the status is a failure.
    EXPECT_EXIT(ShutdownAndExit(), ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(Shutdown, ShutdownAndExitEndsTheApplicationWithTheStatusAskedFor) {
    EXPECT_EXIT(ShutdownAndExit(EXIT_SUCCESS), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace
