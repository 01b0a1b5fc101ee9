// Click records from events and from the live state, and their counting by the system object.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"

namespace {

EventRecord Event(EventKind what, uint32_t when, int16_t h, int16_t v, uint16_t modifiers = 0,
                  uint32_t message = 0) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.when = when;
    e.where = Point{v, h};
    e.modifiers = modifiers;
    return e;
}

class ClickCounting : public ::testing::Test {
protected:
    void SetUp() override { gSystem = &fSystem; }
    void TearDown() override { gSystem = nullptr; }
    int16_t Count(const EventRecord& e) {
        VClic click(e, nullptr);
        click.CountClicks();
        return click.GetClickCount();
    }
    VSystem fSystem;
};

TEST_F(ClickCounting, TwoPixelsApartIsADoubleClickThreeIsNot) {
    const uint32_t t = TickCount() + 100;
    EXPECT_EQ(Count(Event(mouseDown, t, 50, 50)), 1);
    EXPECT_EQ(Count(Event(mouseDown, t + 3, 52, 52)), 2);
    EXPECT_EQ(Count(Event(mouseDown, t + 3, 52, 52)), 2); // the same click again
    EXPECT_EQ(Count(Event(mouseUp, t + 4, 52, 52)), 0);
    EXPECT_EQ(Count(Event(mouseDown, t + 20, 55, 52)), 1); // three pixels away
    EXPECT_EQ(Count(Event(mouseDown, t + 22, 300, 300)), 1);
    VClic click(Event(mouseDown, t + 24, 301, 300), nullptr);
    click.CountClicks();
    EXPECT_TRUE(click.IsMultiClick());
}

// Two windows side by side: the same local point of each is far apart on the screen, and one
// global point is the same click whichever window it is taken in.
TEST_F(ClickCounting, ClicksInWindowsCompareTheirGlobalPoints) {
    WindowRef left = kzplat::NewTestWindow(Rect{50, 0, 250, 200});
    WindowRef right = kzplat::NewTestWindow(Rect{50, 300, 250, 500});
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const uint32_t t = TickCount() + 100;
    auto count = [](const EventRecord& e, WindowRef w) {
        VClic click(e, w);
        click.CountClicks();
        return click.GetClickCount();
    };
    EXPECT_EQ(count(Event(mouseDown, t, 10, 60), left), 1);       // local 10,10
    EXPECT_EQ(count(Event(mouseDown, t + 2, 311, 60), right), 1); // local 11,10, far away
    EXPECT_EQ(count(Event(mouseDown, t + 4, 312, 61), nullptr), 2);
    // The point of the right window's click, taken in the left window's coordinates.
    EXPECT_EQ(count(Event(mouseDown, t + 4, 312, 61), left), 2);
}

TEST_F(ClickCounting, WithoutTheSystemObjectNothingIsCounted) {
    gSystem = nullptr;
    EXPECT_EQ(Count(Event(mouseDown, 5, 1, 1)), 0);
}

TEST(ClickRecord, FromEventsOfEachKind) {
    const EventRecord down =
        Event(mouseDown, 77, 10, 20, controlKey | cmdKey | optionKey | shiftKey);
    VClic click(down, nullptr);
    int32_t x = 0, y = 0;
    click.GetPos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(click.GetStartH(), 10);
    EXPECT_EQ(click.GetStartV(), 20);
    EXPECT_EQ(click.GetTick(), 77);
    EXPECT_FALSE(click.IsMouseUp());
    EXPECT_TRUE(click.IsControlKey() && click.IsCommandKey() && click.IsOptionKey() &&
                click.IsShiftKey());
    EXPECT_TRUE(click.IsFromEvent());
    EXPECT_EQ(click.GetClickCount(), 0);
    EXPECT_EQ(click.GetWheelDelta(), 0);

    VClic up(Event(mouseUp, 78, 10, 20, cmdKey), nullptr);
    EXPECT_TRUE(up.IsMouseUp());
    EXPECT_FALSE(up.IsControlKey());
    EXPECT_TRUE(up.IsCommandKey());

    // A wheel event carries its delta; its button state is the live one (up here).
    VClic wheel(Event(kEventKindMouseWheel, 79, 1, 2, 0, 0x0001FFFD), nullptr);
    EXPECT_EQ(wheel.GetWheelDelta(), -3);
    EXPECT_TRUE(wheel.IsMouseUp());

    VClic copy(click);
    EXPECT_EQ(copy.GetTick(), 77);
    EXPECT_EQ(copy.GetX(), 10);
    copy = up;
    EXPECT_TRUE(copy.IsMouseUp());
    copy.SetMouseDown(true);
    EXPECT_FALSE(copy.IsMouseUp());
    copy.SetControlKeyUp(false);
    EXPECT_TRUE(copy.IsControlKey());
}

struct WindowCase {
    const char* name;
    int16_t h, v; // global point of the event
    int window;   // 0 null, 1 the window, 2 a window that is gone
    int32_t x, y; // expected position
};

// The window's content starts at global (100, 50); its port's origin is (10, 0).
const WindowCase kWindowCases[] = {
    {"given window", 130, 70, 1, 40, 20},
    {"window found under the point", 130, 70, 0, 40, 20},
    {"found through its title bar", 130, 40, 0, 40, -10},
    {"no window under the point", 30, 20, 0, 30, 20},
    {"a window that is gone", 130, 70, 2, 130, 70},
};

TEST(ClickRecord, PositionIsLocalToTheWindowAndTheCurrentPortStays) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.name);
        kzplat::ResetForTest();
        WindowRef window = kzplat::NewTestWindow(Rect{50, 100, 250, 400});
        ASSERT_NE(window, nullptr);
        SetPort(GetWindowPort(window));
        SetOrigin(10, 0);
        CGrafPtr other = CreateNewPort();
        SetPort(other);
        WindowRef given = nullptr;
        if (c.window == 1) given = window;
        if (c.window == 2) {
            WindowRef gone = kzplat::NewTestWindow(Rect{0, 0, 20, 20});
            kzplat::DisposeTestWindow(gone);
            given = gone;
        }
        VClic click(Event(mouseDown, 5, c.h, c.v), given);
        EXPECT_EQ(click.GetX(), c.x);
        EXPECT_EQ(click.GetY(), c.y);
        EXPECT_EQ(click.GetStartH(), c.x);
        EXPECT_EQ(click.GetStartV(), c.y);
        EXPECT_EQ(click.GetEvent().where.h, c.h); // the event keeps its global point
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(now, other);
    }
}

// A wheel event's button state is the one at the moment the record is made, whatever the
// event says.
TEST(ClickRecord, AWheelEventTakesTheLiveButton) {
    kzplat::PostEvent(Event(mouseDown, 0, 5, 5));
    ASSERT_TRUE(Button());
    VClic held(Event(kEventKindMouseWheel, 9, 5, 5, 0, 0x00000004), nullptr);
    EXPECT_EQ(held.GetWheelDelta(), 4);
    EXPECT_FALSE(held.IsMouseUp());
    kzplat::ResetForTest();
    VClic released(Event(kEventKindMouseWheel, 9, 5, 5, btnState, 0x0000FFFF), nullptr);
    EXPECT_EQ(released.GetWheelDelta(), -1);
    EXPECT_TRUE(released.IsMouseUp());
    // Other kinds than the mouse's own follow the live button too, and carry no delta.
    VClic other(Event(nullEvent, 9, 5, 5, 0, 0x00000004), nullptr);
    EXPECT_EQ(other.GetWheelDelta(), 0);
    EXPECT_TRUE(other.IsMouseUp());
}

TEST(ClickRecord, OfTheLiveStateFollowsTheButtonAndKeys) {
    EventRecord press = Event(mouseDown, 0, 30, 40, controlKey);
    kzplat::PostEvent(press);
    EXPECT_TRUE(Button());
    VClic click;
    EXPECT_EQ(click.GetX(), 30);
    EXPECT_EQ(click.GetY(), 40);
    EXPECT_FALSE(click.IsMouseUp());
    EXPECT_FALSE(click.IsFromEvent());
    kzplat::ResetForTest();
    VClic released;
    EXPECT_TRUE(released.IsMouseUp());
    EXPECT_FALSE(released.IsControlKey());
}

} // namespace
