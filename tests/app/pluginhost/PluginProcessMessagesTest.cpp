// The host's side of process creation: the process it serves is the new one when the process
// init message goes out.
#include <gtest/gtest.h>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "pluginhost/PluginProcessMessages.h"

namespace {

class PluginProcessMessagesTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InstallPluginHostShellServices();
    }
    void TearDown() override {
        ShellTest::TearDown();
        RemovePluginHostShellServices();
    }
};

TEST_F(PluginProcessMessagesTest, TheHostServesTheProcessBeingCreated) {
    int16_t seen = -1;
    const int16_t n = kztest::StartScriptedProcess("served", [&] {
        seen = gPluginHostCurrentProcess;
        return false;
    });
    ASSERT_EQ(1, n);
    EXPECT_EQ(1, seen);
    EXPECT_EQ(1, gPluginHostCurrentProcess);
    BroadcastPackMessage(-3, 0); // no plug-in is loaded: nothing happens
    RemovePluginHostShellServices();
    EXPECT_EQ(0, gPluginHostCurrentProcess);
}

} // namespace
