// The plug-ins' access groups: none until a structure opens, then the group each plug-in's
// access resource names in the structure, and the refusal of a command to a user outside it.
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/AppState.h"

namespace {

using namespace kzaccesstest;

int gRuns = 0;

void CountingEntry(int32_t selector, void*, intptr_t*, intptr_t*) {
    if (selector > 0) ++gRuns;
}

class PluginAccess : public AccessTest {
protected:
    void SetUp() override {
        // The graphics world a call saves is made on its first use: not a leak of the test.
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        // The calls are not logged (the logger would outlive the test).
        ResetDebugLogger();
        SetDebugLogLevel(0);
        AccessTest::SetUp();
        ClearPluginTables();
        gRuns = 0;
        // Member (3) is in the first list's group 15001, Remote (-11) in the second's -15001.
        PutTables(Table({{"Designer", "des", ""}, {"Admin", "adm", ""}, {"Member", "mem", ""}},
                        {{"Writers", {3}}}),
                  Table({{"Remote", "rem", ""}}, {{"Far", {-11}}}));
        ASSERT_EQ(noErr, gSecurityManager->OpenProvider());
    }
    void TearDown() override {
        ClearPluginTables();
        AccessTest::TearDown();
    }
    int16_t AddCounting(int16_t pluginId) {
        const uint8_t name[] = "\x05Guard";
        PluginEntry entry = MakePluginEntry(name, pluginId);
        entry.fBundle = 1;
        entry.fEntryPoint = CountingEntry;
        return AddPlugin(entry);
    }
    void Act(int16_t id, const char* password) {
        VSecurityToken* token = gSecurityManager->GetUserToken(id, kztest::PStr(password), false);
        ASSERT_NE(nullptr, token) << id;
        FakeProcesses::Put(&processes.current, token);
        token->Release();
    }
    bool Runs(int16_t plugin) {
        const int before = gRuns;
        intptr_t result = 0;
        CallPluginRoutine(plugin, 1, nullptr, &GetPluginEntry(plugin)->fDataSlot, &result, true);
        return gRuns > before;
    }
};

Bytes Long(int32_t value) {
    return Bytes{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// One test: the access tests' leak check counts every block the run still holds.
TEST_F(PluginAccess, EachPluginTakesItsGroupAndACommandIsRefusedWithoutAToken) {
    {
        struct Row {
            int16_t pluginId;
            Bytes stored; // empty: no resource
            int32_t group;
        };
        const std::vector<Row> rows = {
            {15001, Long(1), 15001},
            {15002, Long(-1), -15001},
            {15003, Long(0), 0},
            {15004, {}, 0},
            {15005, Bytes{0, 0, 1}, 0},
            {15006, Long(17767), 32767},
            {15007, Long(0x7FFFFFFF), 0x7FFFFFFF},
            {15008, Long(int32_t(0x80000000)), int32_t(0x80000000)},
        };
        for (const Row& row : rows) {
            AddCounting(row.pluginId);
            if (!row.stored.empty()) Put(kzpseudotest::Code("grac"), row.pluginId, row.stored);
        }
        // Until the structure opens nothing restricts a plug-in.
        for (int16_t i = 1; i <= CountPluginEntries(); ++i)
            EXPECT_EQ(GetPluginEntry(i)->fAccessGroup, 0);
        ReadPluginAccessGroups();
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(GetPluginEntry(int16_t(i + 1))->fAccessGroup, rows[i].group)
                << rows[i].pluginId;
        ClearPluginAccessGroups();
        for (int16_t i = 1; i <= CountPluginEntries(); ++i)
            EXPECT_EQ(GetPluginEntry(i)->fAccessGroup, 0);
    }
    ClearPluginTables();
    // A command under a password system: refused without a token, run for the group's members.
    {
        const int16_t first = AddCounting(15001);
        const int16_t second = AddCounting(15002);
        const int16_t open = AddCounting(15003);
        Put(kzpseudotest::Code("grac"), 15001, Long(1));
        Put(kzpseudotest::Code("grac"), 15002, Long(-1));
        ReadPluginAccessGroups();
        // No token: only the plug-in without a group runs.
        EXPECT_FALSE(Runs(first));
        EXPECT_FALSE(Runs(second));
        EXPECT_TRUE(Runs(open));
        Act(3, "mem");
        EXPECT_TRUE(Runs(first));
        EXPECT_FALSE(Runs(second));
        Act(-11, "rem");
        EXPECT_FALSE(Runs(first));
        EXPECT_TRUE(Runs(second));
        EXPECT_TRUE(Runs(open));
    }
}

} // namespace
