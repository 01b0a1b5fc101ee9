// Keys, mouse tracking and the cursor of the running process.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QDCursors.h>
#include <kzmac/Test.h>

#include <cmath>

#include "ShellTestSupport.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/WindowTable.h"

namespace {

class InputHelpersTest : public kztest::ShellTest {};

EventRecord Event(uint16_t what, uint32_t when, Point where, uint16_t modifiers = 0) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = where;
    e.modifiers = modifiers;
    return e;
}

TEST_F(InputHelpersTest, ModifierKeysFromTheKeyMap) {
    EXPECT_FALSE(IsShiftKeyHeld());
    kzplat::PostEvent(Event(nullEvent, 0, Point{0, 0}, shiftKey | cmdKey | btnState));
    EventRecord e;
    EventAvail(everyEvent, &e);
    EXPECT_TRUE(IsShiftKeyHeld());
    EXPECT_TRUE(IsCommandKeyHeld());
    EXPECT_FALSE(IsOptionKeyHeld());
    EXPECT_FALSE(IsControlKeyHeld());
    const double nan = std::nan("");
    const double one = 1;
    EXPECT_TRUE(IsNaN(&nan));
    EXPECT_FALSE(IsNaN(&one));
    EXPECT_FALSE(IsNaN(nullptr));
}

TEST_F(InputHelpersTest, TheButtonIsStillDownUntilItsRelease) {
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    kzplat::PostEvent(Event(mouseDown, 1, Point{150, 150}));
    kzplat::PostEvent(Event(mouseUp, 10, Point{160, 170}, btnState));
    Point at{0, 0};
    EventRecord down;
    GetNextEvent(mDownMask, &down);
    EXPECT_TRUE(TrackMouseStillDownTimed(window, &at)); // nothing within 0.03 s
    EXPECT_FALSE(TrackMouseStillDown(window, &at));     // waits for the release
    EXPECT_EQ(60, at.v);                                // in the window's coordinates
    EXPECT_EQ(70, at.h);
    kzplat::DisposeTestWindow(window);
}

TEST_F(InputHelpersTest, TheCursorIsSetOnlyForTheProcessThatMayOwnIt) {
    WindowRef other = kzplat::NewTestWindow(Rect{300, 300, 400, 400});
    Cursor cross{};
    cross.hotSpot = Point{7, 7};
    // No front document window: the running process may set it.
    SetCursorForProcess(&cross, nullptr);
    EXPECT_FALSE(kzplat::IsArrowCursor());
    SetCursorForProcess(nullptr, nullptr);
    EXPECT_TRUE(kzplat::IsArrowCursor());
    // A document window of another process (slot 5, not the running 0) in front.
    RegisterWindow(other, 1, 1, nullptr, 0);
    SetWindowOwner(other, 5);
    bool stop = false;
    ASSERT_GT(kztest::StartScriptedProcess("cursor",
                                           [&] {
                                               YieldNow();
                                               return !stop;
                                           }),
              0);
    SetWindowOwner(other, 1);             // slot 1 is alive now and owns the front window
    SetCursorForProcess(&cross, nullptr); // the scheduler (slot 0) does not own it
    EXPECT_TRUE(kzplat::IsArrowCursor());
    stop = true;
    kztest::EndAllScriptedProcesses();
    kzplat::DisposeTestWindow(other);
}

} // namespace
