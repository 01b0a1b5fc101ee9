#include <kzmac/Test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApiStatePlugin.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/AppState.h"

namespace fs = std::filesystem;

namespace {

// An application in a fresh folder: App.app/Contents/MacOS/KzMender, with the test plug-in in
// Contents/Plugins when asked for.
class PluginLoader : public ::testing::Test {
protected:
    void SetUp() override {
        fRoot = fs::canonical(fTemp.Path());
        fContents = fRoot / "App.app" / "Contents";
        fs::create_directories(fContents / "MacOS");
        fs::create_directories(fContents / "Plugins");
        std::ofstream(fContents / "MacOS" / "KzMender") << "x";
        kzplat::SetApplicationFile((fContents / "MacOS" / "KzMender").c_str());
        InstallFolderServices();
        InstallPluginTables();
    }
    void TearDown() override {
        UnloadPlugins();
        RemovePluginTables();
        RemoveFolderServices();
    }
    void CopyPluginTo(const fs::path& folder) {
        fs::create_directories(folder);
        fs::copy(KZ_TEST_PLUGIN_BUNDLE, folder / "TestPlugin.bundle", fs::copy_options::recursive);
    }
    kztest::TempFolder fTemp{"kzloader"};
    fs::path fRoot;
    fs::path fContents;
};

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST_F(PluginLoader, ThePluginGetsTheHandShakeAndItsRoutinesAreItsDescriptions) {
    CopyPluginTo(fContents / "Plugins");
    std::vector<std::string> problems;
    ASSERT_EQ(LoadPluginsFromFolder((fContents / "Plugins").string(), &problems), 1);
    EXPECT_TRUE(problems.empty());
    const PluginEntry* entry = GetPluginEntry(1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(Text(entry->fName), "TestPlugin");
    EXPECT_EQ(+entry->fPluginId, 15001);
    EXPECT_EQ(+entry->fCommandResourceId, 15001);
    EXPECT_EQ(+entry->fSignature, 0x4B7A5450); // 'KzTP'
    EXPECT_FALSE(entry->fAlternateRefusal);
    EXPECT_EQ(+entry->fAccessGroup, 0);
    EXPECT_TRUE(entry->fBundle);
    EXPECT_NE(+entry->fResourceFile, -1);
    // -1 reached it: it kept the callback found at 12 and wrote 0x660 after it.
    EXPECT_TRUE(entry->fInitialised);
    EXPECT_EQ(+entry->fDataSlot, reinterpret_cast<intptr_t>(&DispatchExternCall));
    EXPECT_TRUE(entry->fLevel660);
    EXPECT_TRUE(entry->fUsable);

    struct Routine {
        std::string name;
        uint8_t result;
        std::vector<uint8_t> parameters;
    };
    const std::vector<Routine> expected = {{"TP_Echo", 9, {9, 2}}, {"TP_Nothing", 0, {}}};
    ASSERT_EQ(CountExternalRoutines(), 2);
    for (int16_t k = 1; k <= 2; ++k) {
        Str255 name;
        int16_t plugin = 0;
        ASSERT_TRUE(LanguagePluginTables().GetRoutine(k, name, &plugin));
        EXPECT_EQ(Text(name), expected[k - 1].name);
        EXPECT_EQ(plugin, 1);
        uint8_t result = 0xFF;
        std::vector<uint8_t> parameters;
        ASSERT_TRUE(GetExternalRoutineSignature(k, &result, &parameters));
        EXPECT_EQ(result, expected[k - 1].result);
        EXPECT_EQ(parameters, expected[k - 1].parameters);
    }
}

TEST_F(PluginLoader, ACommandRunsThePluginsRoutine) {
    CopyPluginTo(fContents / "Plugins");
    ASSERT_EQ(LoadPluginsFromFolder((fContents / "Plugins").string(), nullptr), 1);
    int32_t number = 40;
    char characters[] = "abcd";
    char* master = characters;
    PA_Text text{4, &master};
    void* parameters[] = {&number, &text};
    intptr_t result = 0;
    // The plug-in adds the long and the text's size to the dispatcher's answer to 56, the
    // application's resource file.
    const int16_t applicationFile = AppState().applicationResFileRef;
    AppState().applicationResFileRef = 7;
    CallPluginCommand(1, parameters, 2, &result, false);
    AppState().applicationResFileRef = applicationFile;
    EXPECT_EQ(result, 40 + 4 + 7);
}

TEST_F(PluginLoader, APluginBuiltOnTheLibraryHandShakesAndCallsTheHostBack) {
    fs::copy(KZ_API_STATE_PLUGIN_BUNDLE, fContents / "Plugins" / "ApiStatePlugin.bundle",
             fs::copy_options::recursive);
    ASSERT_EQ(LoadPluginsFromFolder((fContents / "Plugins").string(), nullptr), 1);
    EXPECT_EQ(+GetPluginEntry(1)->fLevel660, 1);
    kzstateplugin::Report report;
    std::memset(&report, 0xAB, sizeof report);
    void* parameters[] = {&report, nullptr};
    CallPluginCommand(1, parameters, 0, nullptr, false);
    // The library asked the real dispatcher for the version at the hand-shake and again now.
    EXPECT_EQ(report.hostVersion, kHostVersionStamp);
    EXPECT_EQ(report.pointerBlockSize, 42);
    EXPECT_EQ(report.lastError, eER_NoErr);
    EXPECT_EQ(report.initMessages, 1);
}

TEST_F(PluginLoader, ANewerModuleLoadsByItsOwnEntryPointAndGetsTheUnicodeCallback) {
    const fs::path folder = fContents / "Plugins";
    CopyPluginTo(folder);
    fs::copy(KZ_TEST_PLUGIN_EX_BUNDLE, folder / "TestPluginEx.bundle", fs::copy_options::recursive);
    std::vector<std::string> problems;
    ASSERT_EQ(LoadPluginsFromFolder(folder.string(), &problems), 2);
    EXPECT_TRUE(problems.empty());
    const PluginEntry* older = GetPluginEntry(1);
    const PluginEntry* newer = GetPluginEntry(2);
    ASSERT_TRUE(older && newer);
    EXPECT_FALSE(older->fNewerGeneration);
    EXPECT_TRUE(newer->fNewerGeneration);
    EXPECT_EQ(Text(newer->fName), "TestPluginEx");
    EXPECT_EQ(+newer->fPluginId, 15002);
    EXPECT_EQ(+newer->fSignature, 0x4B7A5458); // 'KzTX'
    EXPECT_TRUE(newer->fLevel660);
    // It kept the Unicode callback found after the API level.
    EXPECT_EQ(+newer->fDataSlot, reinterpret_cast<intptr_t>(&DispatchUnicodeExternCall));
    ASSERT_EQ(CountExternalRoutines(), 3);
    Str255 name;
    int16_t plugin = 0;
    ASSERT_TRUE(LanguagePluginTables().GetRoutine(3, name, &plugin));
    EXPECT_EQ(Text(name), "TPX_Echo");
    EXPECT_EQ(plugin, 2);
    // Its routine adds the long, the text's size and the answer's error: the current process
    // number is served to the newer block as to the older one, without an error.
    int32_t number = 40;
    char characters[] = "abcd";
    char* master = characters;
    PA_Text text{4, &master};
    void* parameters[] = {&number, &text};
    intptr_t result = 0;
    CallPluginCommand(3, parameters, 2, &result, false);
    EXPECT_EQ(result, 40 + 4 + 0);
}

TEST_F(PluginLoader, ACopyInTheDatabasesFolderIsNotLoaded) {
    CopyPluginTo(fRoot / "Base" / "Plugins");
    CopyPluginTo(fRoot / "Base" / "MacKZX");
    PluginStartupHook();
    EXPECT_EQ(CountPluginEntries(), 0);
    CopyPluginTo(fContents / "Plugins");
    PluginStartupHook();
    EXPECT_EQ(CountPluginEntries(), 1);
}

TEST_F(PluginLoader, BundlesThatDoNotReadAreLeftOutWithTheirCause) {
    const fs::path folder = fContents / "Plugins";
    fs::create_directories(folder / "Empty.bundle");
    CopyPluginTo(folder);
    fs::copy(folder / "TestPlugin.bundle", folder / "NoRsrc.bundle", fs::copy_options::recursive);
    fs::remove(folder / "NoRsrc.bundle" / "Contents" / "Resources" / "TestPlugin.rsrc");
    std::ofstream(folder / "NotABundle.txt") << "x";
    std::vector<std::string> problems;
    EXPECT_EQ(LoadPluginsFromFolder(folder.string(), &problems), 1);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("Empty.bundle"), std::string::npos);
    EXPECT_NE(problems[1].find("NoRsrc.rsrc is missing"), std::string::npos);
}

TEST(PluginDescription, ReadsItsRoutinesAndRefusesWhatDoesNotFit) {
    const uint8_t good[] = {0x3A, 0x99, 0x00, 0x05, 'K', 'z', 'T', 'P', 1,
                            0,    0,    2,    2,    9,   9,   2,   0,   0};
    PluginDescription d;
    std::string cause;
    ASSERT_TRUE(ReadPluginDescription(good, sizeof good, &d, &cause)) << cause;
    EXPECT_EQ(d.pluginId, 15001);
    EXPECT_EQ(d.commandResourceId, 5);
    EXPECT_TRUE(d.alternateRefusal);
    ASSERT_EQ(d.routines.size(), 2u);
    EXPECT_EQ(d.routines[0].parameterTypes, (std::vector<uint8_t>{9, 2}));
    struct Row {
        size_t size;
        const char* cause;
    };
    for (const Row& row : {Row{0, "shorter"}, Row{11, "shorter"}, Row{12, "routine 1"},
                           Row{15, "parameters of routine 1"}, Row{17, "routine 2"}}) {
        cause.clear();
        EXPECT_FALSE(ReadPluginDescription(good, row.size, &d, &cause)) << row.size;
        EXPECT_NE(cause.find(row.cause), std::string::npos) << row.size << ": " << cause;
    }
    uint8_t negative[12] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    EXPECT_FALSE(ReadPluginDescription(negative, sizeof negative, &d, &cause));
}

} // namespace
