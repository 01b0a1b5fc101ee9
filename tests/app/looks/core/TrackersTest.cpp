// Clicks on drawn form objects, with a scripted mouse on the virtual clock: each case posts the
// press, the moves and the release in global coordinates at given ticks, tracks the click
// through the look and reads the outcome from the descriptor and the answer.
#include <gtest/gtest.h>

#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <utility>
#include <vector>

#include "PascalStrings.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Tracker.h"
#include "shell/globals/StartupValues.h"

namespace {

using kztest::PStr;

// The window's content starts at global (100, 100): local = global - 100.
constexpr int16_t kOrigin = 100;

// The base look, noting what each redraw shows.
struct RecordingHandler : VI_Handler {
    RecordingHandler() : VI_Handler(6) {}
    void DrawPushButton(VIObj* object) override { states.push_back(object->fState); }
    void DrawCheckOrRadio(VIObj* object) override { states.push_back(object->fState); }
    void DrawBevelControl(VIObj* object) override { states.push_back(object->fState); }
    OSStatus DrawPressedGridCell(const Rect*, int16_t cell, int16_t, int16_t,
                                 bool pressed) override {
        cells.emplace_back(cell, pressed);
        return noErr;
    }
    void ClickTab(VIObj* object, Point, int32_t* tab) override {
        ++tabClicks;
        *tab = 1;
        object->fPressed = 1;
    }
    std::vector<int32_t> states;
    std::vector<std::pair<int16_t, bool>> cells;
    int tabClicks = 0;
};

// A form object whose only answer is its event mask.
struct MaskedObjects : ILooksFormObjects {
    FormEventMask mask{{0, 0}};
    FormEventMask GetEventMask(VFormObject*) override { return mask; }
};

EventRecord MouseEvent(EventKind what, uint32_t when, int16_t h, int16_t v) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v + kOrigin), static_cast<int16_t>(h + kOrigin)};
    e.modifiers = what == mouseUp ? btnState : 0;
    if (what == osEvt) e.message = mouseMovedMessage << 24;
    return e;
}

class TrackersTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetStartupValues();
        gSeparatorStrings[0][0] = 1;
        gSeparatorStrings[0][1] = ';';
        fWindow = kzplat::NewTestWindow(Rect{kOrigin, kOrigin, 300, 400});
        ASSERT_NE(fWindow, nullptr);
        SetPort(GetWindowPort(fWindow));
        SetLooksFormObjects(&fObjects);
        fObject.fBounds = Rect{10, 10, 30, 90};
        fObject.fWidth = 80;
        fObject.fHeight = 20;
        fObject.fFlags = kVIFlagEnabled;
    }
    void TearDown() override {
        SetLooksFormObjects(nullptr);
        kzplat::DisposeTestWindow(fWindow);
        ResetStartupValues();
    }
    // A press at (h, v) now, then each step, in local coordinates; answers Track's answer.
    struct Step {
        EventKind what;
        uint32_t after; // ticks after the press
        int16_t h, v;
    };
    bool Click(int16_t h, int16_t v, const std::vector<Step>& steps) {
        Drain();
        const uint32_t now = TickCount();
        fPressTick = now;
        kzplat::PostEvent(MouseEvent(mouseDown, now, h, v));
        for (const Step& s : steps)
            kzplat::PostEvent(MouseEvent(s.what, now + s.after, s.h, s.v));
        EventRecord down;
        EXPECT_TRUE(GetNextEvent(mDownMask, &down));
        return fObject.Track(Point{v, h}, &fHandler);
    }
    // Lets every event still posted happen.
    static void Drain() {
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 1000, nullptr)) {
        }
    }
    // A click released where it was pressed, 5 ticks later.
    bool ClickAt(int16_t h, int16_t v) { return Click(h, v, {{mouseUp, 5, h, v}}); }
    void AskForEvent(int32_t event) {
        fObject.fFormObject = reinterpret_cast<VFormObject*>(&fFormObjectStandIn);
        fObjects.mask.Set(event, true);
    }

    WindowRef fWindow = nullptr;
    RecordingHandler fHandler;
    MaskedObjects fObjects;
    VIObj fObject;
    int fFormObjectStandIn = 0;
    uint32_t fPressTick = 0;
};

TEST_F(TrackersTest, APushButtonCountsWhenReleasedInside) {
    fObject.fKind = kVIKindPushButton;
    EXPECT_TRUE(ClickAt(50, 20));
    EXPECT_EQ(kVIStateClicked, fObject.fState);
    EXPECT_EQ(1, fObject.fPressed);
    EXPECT_EQ(1, fObject.fReleasedInside);
    EXPECT_EQ(kTrackResultClick, fObject.fTrackResult);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), fHandler.states);

    fHandler.states.clear();
    EXPECT_FALSE(Click(50, 20, {{osEvt, 4, 150, 20}, {mouseUp, 8, 150, 20}}));
    EXPECT_EQ(kVIStateNormal, fObject.fState);
    EXPECT_EQ(0, fObject.fPressed);
    EXPECT_EQ(0, fObject.fReleasedInside);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), fHandler.states);

    // Out and back in again before the release.
    fHandler.states.clear();
    EXPECT_TRUE(Click(50, 20, {{osEvt, 4, 150, 20}, {osEvt, 8, 60, 25}, {mouseUp, 12, 60, 25}}));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 3}), fHandler.states);
}

TEST_F(TrackersTest, AHeldPushButtonEndsAsALongPress) {
    fObject.fKind = kVIKindPushButton;
    AskForEvent(kLongPressFormEvent);
    // Held still (a wobble of 2 pixels is still) until well after the double-click time.
    EXPECT_TRUE(Click(50, 20, {{osEvt, 3, 52, 18}, {mouseUp, 600, 52, 18}}));
    EXPECT_EQ(kTrackResultLongPress, fObject.fTrackResult);
    EXPECT_EQ(kVIStatePressed, fObject.fState);
    EXPECT_EQ(1, fObject.fReleasedInside);
    EXPECT_TRUE(Button()); // the tracking ended with the button still down
    EXPECT_GT(TickCount() - fPressTick, GetDblTime());
    EXPECT_LT(TickCount() - fPressTick, 600u);
    // Moved by 3 pixels, the press is no longer held still: an ordinary click.
    EXPECT_TRUE(Click(50, 20, {{osEvt, 3, 53, 20}, {mouseUp, 100, 53, 20}}));
    EXPECT_EQ(kTrackResultClick, fObject.fTrackResult);
    EXPECT_EQ(kVIStateClicked, fObject.fState);
    EXPECT_FALSE(Button());
}

TEST_F(TrackersTest, WithoutTheEventAHeldPushIsAClick) {
    fObject.fKind = kVIKindPushButton;
    EXPECT_TRUE(Click(50, 20, {{mouseUp, 200, 50, 20}}));
    EXPECT_EQ(kTrackResultClick, fObject.fTrackResult);
    EXPECT_EQ(kVIStateClicked, fObject.fState);
}

TEST_F(TrackersTest, AThreeStateBoxCyclesThroughItsValues) {
    fObject.fKind = kVIKindCheckBox;
    fObject.fFlags |= kVIFlagThreeState;
    std::vector<int32_t> values{fObject.fValue};
    for (int click = 0; click < 3; ++click) {
        EXPECT_TRUE(ClickAt(20, 20));
        values.push_back(fObject.fValue);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0}), values);
    // A two-state box toggles; released outside it keeps its value.
    fObject.fFlags &= static_cast<uint8_t>(~kVIFlagThreeState);
    EXPECT_TRUE(ClickAt(20, 20));
    EXPECT_EQ(1, fObject.fValue);
    EXPECT_FALSE(Click(20, 20, {{osEvt, 2, 20, 80}, {mouseUp, 4, 20, 80}}));
    EXPECT_EQ(1, fObject.fValue);
    EXPECT_EQ(kVIStateNormal, fObject.fState);
}

TEST_F(TrackersTest, AButtonGridFollowsTheCellUnderTheMouse) {
    // 3 columns of 30 pixels, 2 rows of 20.
    fObject.fKind = kVIKindButtonGrid;
    fObject.fBounds = Rect{10, 10, 50, 100};
    PStr title("3;2");
    fObject.fTitle = title;
    fObject.fValue = 2;
    EXPECT_TRUE(Click(55, 15, {{osEvt, 3, 85, 45}, {mouseUp, 6, 85, 45}}));
    EXPECT_EQ(6, fObject.fValue);
    EXPECT_EQ(1, fObject.fPressed);
    EXPECT_EQ((std::vector<std::pair<int16_t, bool>>{{2, false}, {6, true}}), fHandler.cells);

    fHandler.cells.clear();
    fObject.fValue = 2;
    EXPECT_FALSE(Click(55, 15, {{osEvt, 3, 85, 45}, {osEvt, 6, 200, 45}, {mouseUp, 9, 200, 45}}));
    EXPECT_EQ(2, fObject.fValue);
    EXPECT_EQ(0, fObject.fPressed);
    EXPECT_EQ((std::vector<std::pair<int16_t, bool>>{{2, false}, {6, true}, {6, false}, {2, true}}),
              fHandler.cells);
}

TEST_F(TrackersTest, MalformedGridSizesTrackWithoutHarm) {
    fObject.fKind = kVIKindButtonGrid;
    fObject.fBounds = Rect{10, 10, 50, 100};
    for (const char* size : {"", "0;0", "-3;-2", "nan;1e400", "99999999999;2", "x"}) {
        SCOPED_TRACE(size);
        PStr title(size);
        fObject.fTitle = title;
        fObject.fValue = 1;
        Click(55, 15, {{osEvt, 3, 85, 45}, {mouseUp, 6, 85, 45}});
    }
}

TEST_F(TrackersTest, ATabControlNeverEntersTheMouseLoop) {
    fObject.fKind = kVIKindTabControl;
    EXPECT_TRUE(Click(20, 20, {{osEvt, 3, 30, 20}, {mouseUp, 6, 30, 20}}));
    EXPECT_EQ(1, fHandler.tabClicks);
    EXPECT_EQ(1, fObject.fReleasedInside);
    EXPECT_EQ(fPressTick, TickCount()); // no time spent waiting for the mouse
    EventRecord up;
    EXPECT_TRUE(WaitNextEvent(mUpMask, &up, 60, nullptr)); // the release is still to come
    EXPECT_EQ(mouseUp, up.what);
}

TEST_F(TrackersTest, ABevelMenuPartCountsOnlyWithTheMenuEvent) {
    fObject.fKind = kVIKindBevelButton;
    fObject.fObjectType = kVITypeBevelButton;
    // Style 8, menu mode 1 (the whole button opens the menu).
    PStr format("Menu;;;0;1;0;8;10;10;0;1");
    fObject.fTitle = format;
    fObject.fFormObject = reinterpret_cast<VFormObject*>(&fFormObjectStandIn);
    EXPECT_TRUE(ClickAt(50, 20));
    EXPECT_EQ(kVIStateClicked, fObject.fState);
    EXPECT_EQ(1, fObject.fReleasedInside);

    AskForEvent(kMenuClickFormEvent);
    EXPECT_TRUE(Click(50, 20, {{mouseUp, 5, 50, 20}}));
    EXPECT_EQ(kVIStateMenuPressed, fObject.fState);
    EXPECT_EQ(kReleasedOnMenuPart, fObject.fReleasedInside);
    EXPECT_EQ(fPressTick, TickCount());
}

TEST_F(TrackersTest, BevelStylesChooseTheirTracker) {
    struct Case {
        const char* format;
        uint8_t type;
        bool tracked;
        int32_t valueAfter;
    };
    const Case cases[] = {
        {"", 18, true, 0},                          // no description: a frame, off at the end
        {"A;;;0;1;0;1;10;10;0;0", 18, true, 0},     // the plain style: a frame as well
        {"A;;;0;1;0;8;10;10;0;0", 18, true, 1},     // a press: the value is left alone
        {"A;;;0;1;0;8;10;10;0;0", 19, true, 0},     // sticky: toggled from 1
        {"A;;;0;1;0;1966;10;10;0;0", 18, false, 1}, // cannot be clicked
        {"A;;;0;1;0;2011;10;10;0;0", 20, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " type " + std::to_string(c.type));
        fObject.fKind = kVIKindBevelButton;
        fObject.fObjectType = c.type;
        PStr format(c.format);
        fObject.fTitle = format;
        fObject.fValue = 1;
        EXPECT_EQ(c.tracked, ClickAt(50, 20));
        EXPECT_EQ(c.valueAfter, fObject.fValue);
    }
}

TEST_F(TrackersTest, KindsWithoutATrackerAreNotTracked) {
    for (int16_t kind : {0, 1, 2, 3, 8, 9, 10, 12, 13, 17, 20, 21, -1}) {
        SCOPED_TRACE(kind);
        fObject.fKind = kind;
        fHandler.states.clear();
        EXPECT_FALSE(ClickAt(50, 20));
        EXPECT_TRUE(fHandler.states.empty());
    }
}

} // namespace
