// The area call: the kind makes the event, and an area no routine serves answers 4444, whether
// the form objects call it or the shell's plug-in windows do.
#include <gtest/gtest.h>

#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginProcessMessages.h"
#include "shell/globals/ShellServices.h"

namespace {

TEST(PluginAreaCallsTest, TheKindMakesTheEventAndNoRoutineAnswers) {
    struct Row {
        int16_t kind;
        uint16_t what;
    };
    const Row rows[] = {
        {kPluginAreaCallInit, kPluginAreaEventInit},
        {kPluginAreaCallEvent, 42},
        {kPluginAreaCallDeinit, kPluginAreaEventDeinit},
        {kPluginAreaCallCursor, kPluginAreaEventCursor},
        {7, 42},
    };
    for (const Row& row : rows) {
        EventRecord event{};
        event.what = 42;
        event.message = 1;
        event.when = 99;
        CallPluginAreaEvent(nullptr, &event, row.kind);
        EXPECT_EQ(row.what, event.what) << row.kind;
        EXPECT_EQ(uint32_t(kPluginAreaNotServed), event.message) << row.kind;
        EXPECT_EQ(99u, event.when) << row.kind;
    }
    CallPluginAreaEvent(nullptr, nullptr, kPluginAreaCallEvent);
}

TEST(PluginAreaCallsTest, TheShellReachesTheSameCall) {
    EventRecord event{};
    event.what = 42;
    ShellPluginHost().CallPluginAreaEvent(nullptr, &event, kPluginAreaCallEvent);
    EXPECT_EQ(0u, event.message) << "without the host nothing answers";
    InstallPluginHostShellServices();
    ShellPluginHost().CallPluginAreaEvent(nullptr, &event, kPluginAreaCallInit);
    EXPECT_EQ(kPluginAreaEventInit, event.what);
    EXPECT_EQ(uint32_t(kPluginAreaNotServed), event.message);
    RemovePluginHostShellServices();
}

} // namespace
