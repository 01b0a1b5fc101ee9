// The folder path a plug-in asks for through the dispatcher, by the plug-in API's folder
// selector: the structure's folder as a colon path and as a POSIX path, the selectors no folder
// answers leaving the name as it was, the active folder without a selector; and the
// application's path.
#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <string>

#include "PascalStrings.h"
#include "TempFolder.h"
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
