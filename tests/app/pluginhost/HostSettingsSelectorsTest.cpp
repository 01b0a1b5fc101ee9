// The host-wide settings of plug-ins through the dispatcher: the grow-zone cell, the help tips'
// switch and new pointer blocks; and, through a bundle built on the plug-in API library and the
// real loader, the grow-zone procedure it installs and the quit it asks for.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "PluginFolderFixture.h"
#include "RecordTestSupport.h"
#include "TempFolder.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/GrowZone.h"
#include "shell/globals/ShellServices.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/VPointer.h"

namespace {

// A block's field by value: the packed fields may sit at any even address.
template <typename T> T Value(T v) {
    return v;
}

constexpr intptr_t kMach = 0x4D414348;

long gTestGrowZoneAsked = 0;
long TestGrowZone(long bytes) {
    gTestGrowZoneAsked = bytes;
    return 7;
}

TEST(GrowZoneCell, OnlyNativeCodeGetsTheCellAndTheCellIsAllItHandsOut) {
    struct Row {
        intptr_t tag;
        int16_t error;
        bool cell;
    };
    int unrelated = 0;
    for (const Row& row :
         {Row{kMach, 0, true}, Row{0x54564543 /* 'TVEC' */, -1, false}, Row{0, -1, false}}) {
        EngineBlock block{};
        block.fParam1 = row.tag;
        block.fHandle = reinterpret_cast<PA_Handle>(&unrelated);
        DispatchExternCall(-69, &block);
        EXPECT_EQ(+block.fError, row.error) << row.tag;
        EXPECT_EQ(reinterpret_cast<void*>(block.fHandle),
                  row.cell ? static_cast<void*>(&gPluginGrowZoneCell) : nullptr)
            << row.tag;
    }
    EXPECT_EQ(gPluginGrowZoneCell, nullptr);
}

TEST(GrowZoneCell, TheHostsGrowZoneCallsTheProcedureInTheCell) {
    InstallPluginHostShellServices();
    const uint32_t savedStamp = gAppGlobalsStamp;
    gAppGlobalsStamp = kAppGlobalsStamp;
    gTestGrowZoneAsked = 0;
    EXPECT_EQ(ShellGrowZone(100), 0);
    EXPECT_EQ(gTestGrowZoneAsked, 0);
    gPluginGrowZoneCell = reinterpret_cast<void*>(&TestGrowZone);
    EXPECT_EQ(ShellGrowZone(100000), 7);
    EXPECT_EQ(gTestGrowZoneAsked, 100000);
    gAppGlobalsStamp = savedStamp;
    RemovePluginHostShellServices();
    EXPECT_EQ(gPluginGrowZoneCell, nullptr);
}

TEST(TipsSwitch, ReadsBackWhatWasSetAsASignedByte) {
    EngineBlock get{};
    get.fParam1 = 5;
    DispatchExternCall(-256, &get);
    EXPECT_EQ(Value(get.fParam1), kTipsEnabledAtStart);
    struct Row {
        intptr_t set;
        intptr_t get;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{0x1FF, -1}, Row{0x100, 0}}) {
        EngineBlock set{};
        set.fParam1 = row.set;
        DispatchExternCall(-257, &set);
        EngineBlock answer{};
        DispatchExternCall(-256, &answer);
        EXPECT_EQ(Value(answer.fParam1), row.get) << row.set;
        EXPECT_EQ(+answer.fError, 0);
    }
    gTipsEnabled = kTipsEnabledAtStart;
}

// An open data file of one table of two fields.
class NewPointers : public ::testing::Test {
protected:
    void SetUp() override {
        Handle one = kzaccesstest::MakeDescriptor(
            {{FieldType::kLongInteger, 0, 0}, {FieldType::kLongInteger, 0, 4}}, 8, 1);
        kzstoragetest::GiveTables(fDb, {one});
        SetOpenDataFile(&fDb);
    }
    void TearDown() override {
        SetOpenDataFile(nullptr);
        kzstoragetest::DisposeTables(fDb);
    }
    DataFileContext fDb;
};

TEST_F(NewPointers, AFieldPointerForRealNumbersElseTheirError) {
    struct Row {
        int16_t table, field, error;
    };
    for (const Row& row : {Row{1, 2, 0}, Row{1, 1, 0}, Row{2, 1, 4001}, Row{-1, 1, 4001},
                           Row{1, 0, 4003}, Row{1, 3, 4003}}) {
        EngineBlock block{};
        block.fTable = row.table;
        block.fField = row.field;
        block.fHandle = reinterpret_cast<PA_Handle>(&block);
        DispatchExternCall(-513, &block);
        EXPECT_EQ(+block.fError, row.error) << row.table << "/" << row.field;
        Handle h = reinterpret_cast<Handle>(block.fHandle);
        if (row.error != 0) {
            EXPECT_EQ(h, nullptr) << row.table << "/" << row.field;
            continue;
        }
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), 42);
        PointerBlock pointer;
        std::memcpy(&pointer, *h, sizeof pointer);
        EXPECT_EQ(+pointer.fClass, kPointerClassTableOrField);
        EXPECT_EQ(Value(pointer.uValue.fTableField.fTable), row.table);
        EXPECT_EQ(Value(pointer.uValue.fTableField.fField), row.field);
        EXPECT_EQ(Value(pointer.uValue.fTableField.fNbSubTables), 0);
        DisposeHandle(h);
    }
}

TEST_F(NewPointers, AVariablePointerAsThePointerCommandMakesIt) {
    struct Row {
        const char* name;
        const char* pointed;
        int32_t element;
    };
    for (const Row& row :
         {Row{"vCount", "vCount", -1}, Row{"arr{3}", "arr", 3}, Row{"arr{x", "arr{x", -1}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.name);
        DispatchExternCall(-513, &block);
        EXPECT_EQ(+block.fError, 0) << row.name;
        Handle h = reinterpret_cast<Handle>(block.fHandle);
        ASSERT_NE(h, nullptr) << row.name;
        PointerBlock pointer;
        std::memcpy(&pointer, *h, sizeof pointer);
        EXPECT_EQ(+pointer.fClass, kPointerClassVariable) << row.name;
        const uint8_t* name = pointer.uValue.fVariable.fName;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), row.pointed);
        EXPECT_EQ(Value(pointer.uValue.fVariable.fIndice), row.element) << row.name;
        DisposeHandle(h);
    }
}

// The bundle in a plug-ins folder of its own, its phase messages logged to a file.
class EnvApiPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KZ_ENV_API_PLUGIN_LOG", fLogFolder.Path("messages").c_str(), 1);
        InstallPluginHostShellServices();
        fFolder = std::make_unique<kztest::PluginFolderFixture>(
            "kz-envapi", KZ_ENV_API_PLUGIN_BUNDLE, "EnvApiPlugin");
        ASSERT_EQ(fFolder->Loaded(), 1);
    }
    void TearDown() override {
        fFolder.reset();
        RemovePluginHostShellServices();
        unsetenv("KZ_ENV_API_PLUGIN_LOG");
        AppState().quitRequested = false;
        AppState().finalQuit = false;
    }
    intptr_t Call(int32_t routine) {
        intptr_t result = 0;
        CallPluginRoutine(1, routine, nullptr, &GetPluginEntry(1)->fDataSlot, &result, true);
        return result;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> lines;
        std::ifstream in(fLogFolder.Path("messages"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    kztest::TempFolder fLogFolder{"kz-envapi-log"};
    std::unique_ptr<kztest::PluginFolderFixture> fFolder;
};

TEST_F(EnvApiPluginTest, TheProcedureGoesIntoTheCellAndTheGrowZoneCallsIt) {
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&ShellGrowZone),
                                      reinterpret_cast<const uint8_t*>(&ShellGrowZone) + 16);
    EXPECT_EQ(Call(1), 0); // the cell held nothing
    ASSERT_NE(gPluginGrowZoneCell, nullptr);
    const intptr_t installed = reinterpret_cast<intptr_t>(gPluginGrowZoneCell);
    EXPECT_EQ(Call(1), installed);
    // The host's own code is left as it was: only the cell was written.
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&ShellGrowZone),
                                   reinterpret_cast<const uint8_t*>(&ShellGrowZone) + 16),
              before);
    const uint32_t savedStamp = gAppGlobalsStamp;
    gAppGlobalsStamp = kAppGlobalsStamp;
    EXPECT_EQ(ShellGrowZone(200000), 123);
    gAppGlobalsStamp = savedStamp;
    EXPECT_EQ(Call(3), 1);
    // The modules' unload clears the cell before they go.
    UnloadPlugins();
    EXPECT_EQ(gPluginGrowZoneCell, nullptr);
}

TEST_F(EnvApiPluginTest, TheQuitRunsAfterTheCallReturnedAndTheModuleHearsMinusTwoOnce) {
    AppState().quitRequested = false;
    EXPECT_EQ(Call(2), 1);
    EXPECT_TRUE(AppState().quitRequested);
    EXPECT_TRUE(AppState().finalQuit);
    EXPECT_FALSE(AppState().quitInProgress);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"-1"}));
    // The quit's end unloads the plug-ins: the module hears -2, once, and goes.
    PluginQuitHook();
    UnloadPlugins();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"-1", "-2"}));
}

} // namespace
