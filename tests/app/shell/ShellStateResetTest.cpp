#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/GrowZoneState.h"
#include "shell/helpers/TextSortTables.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

using kztest::ShellTest;

struct Change {
    const char* what;
    void (*apply)();
};

// What jobs leave behind in the values of the scheduler, the event layer, the window table and
// the application windows, one at a time.
const Change kChanges[] = {
    {"exclusive slot", [] { Scheduler().exclusiveSlot = 2; }},
    {"nested event waits", [] { Scheduler().nestedEventWaits = 1; }},
    {"scheduler sleep", [] { Scheduler().schedulerSleep = 64; }},
    {"default process", [] { EventGlobals().defaultProcess = 3; }},
    {"typed keys", [] { EventGlobals().typedKeys[0] = 1; }},
    {"main window moved", [] { EventGlobals().mainWindowMoved = true; }},
    {"update inhibit", [] { WindowGlobals().updateInhibitCount = 2; }},
    {"next window kind", [] { SetNextWindowKind(4); }},
    {"armed proxy icon", [] { SetNextWindowProxyIcon(kFirstProxyIcon + 1); }},
    {"application in background", [] { gApplicationInBackground = true; }},
    {"low memory mark", [] { GrowZone().lowMemoryMark = true; }},
};

} // namespace

// The shell's entry of the state table answers that it is off its start after each change, and
// back at it after the tests' reset.
TEST_F(ShellTest, TheResetBringsEveryValueOfTheShellEntryBackToItsStart) {
    const ProcessWideEntry* entry = GetProcessWideEntry(ProcessWidePlace::kShell);
    ASSERT_TRUE(entry && entry->atStart);
    ResetProcessWideStateForTest();
    ASSERT_TRUE(entry->atStart());
    for (const Change& change : kChanges) {
        change.apply();
        EXPECT_FALSE(entry->atStart()) << change.what;
        ResetProcessWideStateForTest();
        EXPECT_TRUE(entry->atStart()) << change.what;
    }
}

namespace {

// What a job leaves behind in the text globals and the sort tables.
const Change kTextChanges[] = {
    {"real comparison level", [] { gRealEpsilon = 0; }},
    {"decimal separator", [] { gDecimalSeparator = ','; }},
    {"digit set", [] { gDigitSetZeros[1] = 0x0660; }},
    {"wildcard", [] { gScriptWildcard = '*'; }},
    {"format character", [] { FormatCharacters[0] ^= 1; }},
    {"two-byte sort tables", [] { InstallTwoByteSortTables(TwoByteSortTables{}); }},
};

} // namespace

// The application text entry answers that it is off its start after each change, and back at it
// after the tests' reset.
TEST_F(ShellTest, TheResetBringsTheTextGlobalsAndSortTablesBackToTheirStart) {
    const ProcessWideEntry* entry = GetProcessWideEntry(ProcessWidePlace::kApplicationText);
    ASSERT_TRUE(entry && entry->atStart);
    ResetProcessWideStateForTest();
    ASSERT_TRUE(entry->atStart());
    for (const Change& change : kTextChanges) {
        change.apply();
        EXPECT_FALSE(entry->atStart()) << change.what;
        ResetProcessWideStateForTest();
        EXPECT_TRUE(entry->atStart()) << change.what;
    }
}
