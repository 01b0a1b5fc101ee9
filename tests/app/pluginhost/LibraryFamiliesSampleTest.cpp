// The plug-in API library's set and named-selection functions on the records of the sample
// database: the families module is loaded by the real loader and its rows run in the process that
// holds the sample open, so every call goes through the library to the real dispatcher.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <KzPluginTypes.h>

#include "ApiFamiliesPlugin.h"
#include "FamiliesRowRun.h"
#include "PluginFolderFixture.h"
#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/Selections.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginProcessMessages.h"

namespace {

using kzfamilies::Row;
using kzfamilies::RowCall;
using kzsampletest::SampleOpen;

constexpr int16_t kCustomers = 1;

class LibraryFamiliesSample : public SampleOpen {
protected:
    void SetUp() override {
        SampleOpen::SetUp();
        fPlugins = std::make_unique<kztest::PluginFolderFixture>(
            "kzfamiliessample", KZ_API_FAMILIES_PLUGIN_BUNDLE, "ApiFamiliesPlugin");
        ASSERT_EQ(1, fPlugins->Loaded());
        InstallPluginHostShellServices();
    }
    void TearDown() override {
        RemovePluginHostShellServices();
        fPlugins.reset();
        SampleOpen::TearDown();
    }
    static RowCall Run(Row row, std::initializer_list<int32_t> args, const char* text) {
        return kztest::RunFamiliesRow(row, args, text);
    }
    // The size of the Customers selection (6) and its current record (73), from the host.
    static int32_t Selected() {
        EngineBlock block{};
        block.fTable = kCustomers;
        DispatchExternCall(-6, &block);
        return static_cast<int32_t>(block.fParam1);
    }
    static int32_t Current() {
        EngineBlock block{};
        block.fTable = kCustomers;
        DispatchExternCall(-73, &block);
        return block.fRecord;
    }
    static void GoTo(int32_t position) {
        EngineBlock block{};
        block.fTable = kCustomers;
        block.fRecord = position;
        DispatchExternCall(-5, &block);
    }
    std::unique_ptr<kztest::PluginFolderFixture> fPlugins;
};

TEST_F(LibraryFamiliesSample, SetsKeepTheRecordsTheyWereMadeOf) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        const int32_t all = Selected();
        ASSERT_GT(all, 3);
        EXPECT_EQ(Run(kzfamilies::kCreateSet, {kCustomers}, "Gold").lastError, 0);
        SelectSingleRecord(state.fData, kCustomers, GetSelectedRecordNumber(1, kCustomers));
        ASSERT_EQ(Selected(), 1);
        EXPECT_EQ(Run(kzfamilies::kUseSet, {}, "Gold").lastError, 0);
        EXPECT_EQ(Selected(), all);

        // An empty set gains the current record.
        EXPECT_EQ(Run(kzfamilies::kCreateEmptySet, {kCustomers}, "Picked").lastError, 0);
        GoTo(3);
        const int32_t third = Current();
        ASSERT_GT(third, 0);
        EXPECT_EQ(Run(kzfamilies::kAddToSet, {kCustomers}, "Picked").lastError, 0);
        EXPECT_EQ(Run(kzfamilies::kUseSet, {}, "Picked").lastError, 0);
        EXPECT_EQ(Selected(), 1);
        EXPECT_EQ(GetSelectedRecordNumber(0, kCustomers), third);

        // A deleted set is gone, and using it leaves the selection alone.
        EXPECT_EQ(Run(kzfamilies::kDeleteSet, {}, "Gold").lastError, 0);
        EXPECT_NE(Run(kzfamilies::kUseSet, {}, "Gold").lastError, 0);
        EXPECT_EQ(Selected(), 1);
        // A set of a table that does not exist is refused.
        EXPECT_EQ(Run(kzfamilies::kCreateSet, {99}, "Bad").lastError, 4001);
    });
}

TEST_F(LibraryFamiliesSample, NamedSelectionsAreCopiedCutUsedAndCleared) {
    Make();
    Opened([](DatabaseOpenState& state) {
        SelectAllRecords(state.fData, kCustomers);
        const int32_t all = Selected();
        EXPECT_EQ(Run(kzfamilies::kCopyNamedSelection, {kCustomers}, "Kept").lastError, 0);
        EXPECT_EQ(Selected(), all);
        SelectSingleRecord(state.fData, kCustomers, GetSelectedRecordNumber(1, kCustomers));
        EXPECT_EQ(Run(kzfamilies::kUseNamedSelection, {}, "Kept").lastError, 0);
        EXPECT_EQ(Selected(), all);

        // A cut takes the selection away from the table.
        EXPECT_EQ(Run(kzfamilies::kCutNamedSelection, {kCustomers}, "Moved").lastError, 0);
        EXPECT_EQ(Selected(), 0);
        EXPECT_EQ(Run(kzfamilies::kUseNamedSelection, {}, "Moved").lastError, 0);
        EXPECT_EQ(Selected(), all);

        // Cleared, the name is no selection any more.
        EXPECT_EQ(Run(kzfamilies::kClearNamedSelection, {}, "Kept").lastError, 0);
        SelectSingleRecord(state.fData, kCustomers, GetSelectedRecordNumber(1, kCustomers));
        EXPECT_NE(Run(kzfamilies::kUseNamedSelection, {}, "Kept").lastError, 0);
        EXPECT_EQ(Selected(), 1);
    });
}

} // namespace
