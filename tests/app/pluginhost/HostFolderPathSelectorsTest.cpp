// The folder path a plug-in asks for through the dispatcher, by the plug-in API's folder
// selector: the structure's folder as a colon path and as a POSIX path, the selectors no folder
// answers leaving the name as it was, the active folder without a selector; and the
// application's path; the preferences resource file opened, nested and ended.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <string>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "pluginhost/DispatchExternCall.h"

namespace {

constexpr intptr_t kBySelector = 0x474B7A46; // 'GKzF'
constexpr int32_t kHostFolderPathSelector = 427;
constexpr int32_t kApplicationPathSelector = 335;

class OneStructure final : public IOpenDatabaseFiles {
public:
    bool GetStructureFileSpec(FSSpec* out) override {
        *out = spec;
        return spec.name[0] > 0;
    }
    bool GetDataFileSpec(FSSpec*) override { return false; }
    FSSpec spec{};
};

class HostFolderPathSelectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string posix = fTemp.Path("Base.KzB");
        std::FILE* file = std::fopen(posix.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fclose(file);
        ASSERT_EQ(noErr, FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(posix.c_str()),
                                          &fStructure.spec));
        SetOpenDatabaseFiles(&fStructure);
    }
    void TearDown() override { SetOpenDatabaseFiles(nullptr); }
    // What fName holds after the call, "old" before it.
    static std::string Call(int32_t selector, intptr_t param1, intptr_t param2, intptr_t param3) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, "old");
        block.fParam1 = param1;
        block.fParam2 = param2;
        block.fParam3 = param3;
        DispatchExternCall(selector, &block);
        EXPECT_EQ(0, block.fError) << selector << " " << param1;
        return kztest::PascalText(block.fName);
    }

    kztest::TempFolder fTemp{"kzhostfolder"};
    OneStructure fStructure;
};

TEST_F(HostFolderPathSelectorsTest, FolderSelectorsAsRows) {
    const struct {
        intptr_t selector;
        std::string name;
    } rows[] = {
        {4, fTemp.Colon()}, {5, fTemp.Path() + "/"},    {3, "old"}, {-1, "old"},
        {6, "old"},         {intptr_t(1) << 40, "old"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.name, Call(kHostFolderPathSelector, row.selector, 0, kBySelector))
            << row.selector;
}

TEST_F(HostFolderPathSelectorsTest, WithoutTheSelectorMarkTheActiveFolderOrNothing) {
    // Kind 4 without the mark is no structure folder: the active folder's path, or empty.
    const std::string active = Call(kHostFolderPathSelector, 4, 0, 0);
    EXPECT_NE("old", active);
    EXPECT_NE(fTemp.Colon(), active);
    if (!active.empty()) {
        EXPECT_EQ(':', active.back());
    }
}

TEST_F(HostFolderPathSelectorsTest, TheApplicationPathEndsInAColonOrIsEmpty) {
    const std::string path = Call(kApplicationPathSelector, 0, 0, 0);
    EXPECT_NE("old", path);
    if (!path.empty()) {
        EXPECT_EQ(':', path.back());
    }
}

} // namespace

namespace {

// The application data folder of the test's home, where the preferences file is made.
class PrefsResFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPreferenceResources();
        ResetSpecialFolders();
        ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
        std::filesystem::create_directories(Path("home/.local/share/Kz/Preferences"));
        kzplat::SetDomainRoot(kUserDomain, Path("home").c_str());
        std::filesystem::create_directories(Path("local"));
        kzplat::SetDomainRoot(kLocalDomain, Path("local").c_str());
    }
    void TearDown() override {
        while (PrefsResFileRef() != -1)
            EndPrefsResFile();
        ResetPreferenceResources();
        ResetSpecialFolders();
    }
    std::string Path(const std::string& name) const { return fTemp.Path(name); }
    static EngineBlock Prefs(uint8_t open) {
        EngineBlock block{};
        block.fManyToOne = open;
        block.fParam1 = 99;
        DispatchExternCall(-334, &block);
        return block;
    }
    kztest::TempFolder fTemp{"kzprefsres"};
};

TEST_F(PrefsResFile, OpeningsNestAndTheLastEndMakesThePreviousFileCurrent) {
    const int16_t before = CurResFile();
    const EngineBlock first = Prefs(1);
    EXPECT_EQ(+first.fError, 0);
    ASSERT_GT(+first.fParam1, 0);
    EXPECT_NE(+first.fParam1, before);
    EXPECT_EQ(CurResFile(), +first.fParam1);
    // A nested opening gives the same file and makes it current again.
    UseResFile(before);
    const EngineBlock second = Prefs(1);
    EXPECT_EQ(+second.fParam1, +first.fParam1);
    EXPECT_EQ(CurResFile(), +first.fParam1);
    Prefs(0);
    EXPECT_EQ(PrefsResFileRef(), +first.fParam1) << "one opening is still held";
    Prefs(0);
    EXPECT_EQ(PrefsResFileRef(), -1);
    EXPECT_EQ(CurResFile(), before);
    // An end without an opening changes nothing.
    Prefs(0);
    EXPECT_EQ(CurResFile(), before);
}

TEST_F(PrefsResFile, WithoutTheApplicationDataFolderTheReferenceIsZero) {
    // Neither domain can hold one: their roots are plain files.
    std::filesystem::remove_all(Path("home"));
    std::filesystem::remove_all(Path("local"));
    ASSERT_TRUE(kztest::WriteFileText(Path("home"), "not a folder"));
    ASSERT_TRUE(kztest::WriteFileText(Path("local"), "not a folder"));
    ResetSpecialFolders();
    const int16_t before = CurResFile();
    const EngineBlock block = Prefs(1);
    EXPECT_EQ(+block.fParam1, 0);
    EXPECT_EQ(CurResFile(), before);
}

} // namespace
