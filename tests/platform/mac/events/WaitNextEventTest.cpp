/*
 * Checks how WaitNextEvent moves the virtual clock, which mouse-downs count as contextual-menu
 * clicks, and that auto-view is kept for each text record. No real time passes: a wait jumps the
 * clock to the next matching event or to the end of the sleep, so the expected ticks in the first
 * test build on one another.
 */
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Menus.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

namespace {

EventRecord At(EventKind what, uint32_t when, EventModifiers mods = 0) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.modifiers = mods;
    return e;
}

// Posted events and the sleep -> what WaitNextEvent answers and where the clock ends.
TEST(WaitNextEvent, TheVirtualClockMovesOnByTheSleepOrToTheEvent) {
    kzplat::AdvanceTicks(100);
    EventRecord e{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 10, nullptr));
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(TickCount(), 110u);
    kzplat::PostEvent(At(keyDown, 115));
    // 115 lies within the sleep, which would end at 140, so the clock stops at the event.
    EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 30, nullptr));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_EQ(TickCount(), 115u);
    // An event beyond the sleep waits; one of another kind does not end the wait.
    kzplat::PostEvent(At(mouseDown, 200));
    EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 20, nullptr));
    EXPECT_EQ(TickCount(), 135u);
    // The clock runs from 135 past the mouse-down at 200, which the mask does not admit, to the
    // full 235. The event stays queued.
    EXPECT_FALSE(WaitNextEvent(keyDownMask, &e, 100, nullptr));
    EXPECT_EQ(TickCount(), 235u);
    EXPECT_TRUE(WaitNextEvent(everyEvent, &e, 0, nullptr)); // queued meanwhile
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(TickCount(), 235u);
    // A null record is accepted when the wait runs out.
    EXPECT_FALSE(WaitNextEvent(everyEvent, nullptr, 5, nullptr));
}

TEST(ContextualMenuClick, IsAMouseDownWithControl) {
    struct Case {
        EventKind what;
        EventModifiers mods;
        bool expected;
    } const cases[] = {{mouseDown, controlKey, true}, {mouseDown, controlKey | shiftKey, true},
                       {mouseDown, 0, false},         {mouseDown, cmdKey, false},
                       {mouseUp, controlKey, false},  {keyDown, controlKey, false}};
    for (const Case& c : cases) {
        const EventRecord e = At(c.what, 0, c.mods);
        EXPECT_EQ(IsShowContextualMenuClick(&e) != 0, c.expected) << c.what << " " << c.mods;
    }
    EXPECT_FALSE(IsShowContextualMenuClick(nullptr));
}

TEST(TextEditAutoView, IsKeptPerRecord) {
    const Rect r{0, 0, 100, 100};
    TEHandle a = TENew(&r, &r), b = TENew(&r, &r);
    EXPECT_FALSE(kzplat::TEAutoViewIsOn(a));
    TEAutoView(true, a);
    EXPECT_TRUE(kzplat::TEAutoViewIsOn(a));
    EXPECT_FALSE(kzplat::TEAutoViewIsOn(b));
    TEAutoView(false, a);
    EXPECT_FALSE(kzplat::TEAutoViewIsOn(a));
    TEAutoView(true, a);
    // The setting must go with the record: it was switched on again just before, so a leftover
    // would show.
    TEDispose(a);
    EXPECT_FALSE(kzplat::TEAutoViewIsOn(a));
    TEAutoView(true, reinterpret_cast<TEHandle>(0x1234)); // not a record: ignored
    EXPECT_FALSE(kzplat::TEAutoViewIsOn(reinterpret_cast<TEHandle>(0x1234)));
    TEDispose(b);
}

} // namespace
