/*
 * Checks how controls draw, answer clicks and keep their settings, using real windows made by the
 * kzplat helpers. The two push button tests hook CountDraws to a button's event target and read a
 * DrawLog to learn whether a call caused a draw. The scroll bar test works from geometry instead:
 * it sets a value, then asks which part lies under a point. Each test ends by disposing of its
 * control and then its window, and checks in between what the dead control reference answers.
 */
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>

#include <gtest/gtest.h>

#include <string>

#include "WindowState.h"

namespace {

// Handed to CountDraws as its user data, so it must outlive the installed handler. The test writes
// answer, and the handler writes the other two fields.
struct DrawLog {
    int calls = 0;
    ControlRef control = nullptr;
    OSStatus answer = noErr;
};

// Records the draw and returns log->answer, which lets a test switch between claiming the draw
// with noErr and passing it on with eventNotHandledErr without installing a second handler.
OSStatus CountDraws(EventHandlerCallRef, EventRef event, void* data) {
    auto* log = static_cast<DrawLog*>(data);
    ++log->calls;
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control,
                      nullptr, &control);
    log->control = control;
    return log->answer;
}

const EventTypeSpec kDrawEvent{kEventClassControl, kEventControlDraw};

TEST(ControlTargets, ADrawHandlerIsCalledWithTheControlAndReplacesOrLeavesTheDrawing) {
    WindowRef window = kzplat::windows::NewWindow(Rect{40, 40, 240, 340});
    ASSERT_NE(window, nullptr);
    const Rect box{10, 10, 30, 90};
    // A Pascal string: the first byte is the length, here 2, followed by the characters.
    const uint8_t title[] = "\x02OK";
    ControlRef button = NewControl(window, &box, title, true, 0, 0, 1, kControlPushButtonProc, 0);
    ASSERT_NE(button, nullptr);
    EventTargetRef target = GetControlEventTarget(button);
    ASSERT_NE(target, nullptr);
    // A second request must give the same target, otherwise handlers installed through one
    // reference would be missed through another.
    EXPECT_EQ(GetControlEventTarget(button), target);

    DrawLog log;
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallEventHandler(target, CountDraws, 1, &kDrawEvent, &log, &handler), noErr);
    Draw1Control(button);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.control, button);

    // A handler that passes leaves the control to draw itself; the handler still ran.
    log.answer = eventNotHandledErr;
    Draw1Control(button);
    EXPECT_EQ(log.calls, 2);

    // A hidden control is not drawn, so its handler is not asked.
    SetControlVisibility(button, false, false);
    Draw1Control(button);
    EXPECT_EQ(log.calls, 2);

    // The target and its handlers go with the control.
    DisposeControl(button);
    EXPECT_EQ(GetControlEventTarget(button), nullptr);
    // The handler reference is stale once its control is gone, so removing it is an error and not
    // a second release.
    EXPECT_EQ(RemoveEventHandler(handler), paramErr);
    kzplat::windows::DisposeWindow(window);
}

TEST(ControlTargets, LiveScrollBarsAnswerTheirPartsAndKeepTheirAction) {
    WindowRef window = kzplat::windows::NewWindow(Rect{40, 40, 240, 340});
    ASSERT_NE(window, nullptr);
    // A vertical bar 15 wide and 100 high: arrows 15 high at both ends, the track between them
    // is 70, the 15-pixel thumb moves over 55 of it.
    const Rect bar{0, 100, 100, 115};
    ControlRef scroll =
        NewControl(window, &bar, nullptr, true, 0, 0, 10, kControlScrollBarLiveProc, 7);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(GetControlProcID(scroll), kControlScrollBarLiveProc);
    EXPECT_EQ(GetControlReference(scroll), 7);
    struct Case {
        int16_t value;
        Point where; // v, h
        ControlPartCode part;
    };
    // The thumb top is 15 + 55 * value / 10, cut to a whole number. Value 0 puts it at 15 to 30,
    // value 10 at 70 to 85 and value 5 at 42 to 57. So v = 60 is page up at value 10, where it
    // lies above the thumb, but page down at value 5, where it lies below.
    const Case cases[] = {
        {0, {5, 105}, kControlUpButtonPart},    {0, {95, 105}, kControlDownButtonPart},
        {0, {20, 105}, kControlIndicatorPart},  {0, {40, 105}, kControlPageDownPart},
        {10, {80, 105}, kControlIndicatorPart}, {10, {60, 105}, kControlPageUpPart},
        {5, {16, 105}, kControlPageUpPart}, // thumb at 15 + 27 = 42
        {5, {45, 105}, kControlIndicatorPart},  {5, {60, 105}, kControlPageDownPart},
    };
    for (const Case& c : cases) {
        // The value comes first because it moves the thumb, and with it the part that the same
        // point hits.
        SetControl32BitValue(scroll, c.value);
        ControlPartCode part = -1;
        EXPECT_EQ(FindControlUnderMouse(c.where, window, &part), scroll);
        EXPECT_EQ(part, c.part) << c.value << " at " << c.where.v;
        EXPECT_EQ(HandleControlClick(scroll, c.where, 0, nullptr), c.part);
    }
    EXPECT_EQ(GetControlAction(scroll), nullptr);
    // The lambda captures nothing, so it converts to a plain function pointer that can be stored
    // and compared.
    auto action = [](ControlRef, ControlPartCode) {};
    SetControlAction(scroll, action);
    EXPECT_EQ(GetControlAction(scroll), static_cast<ControlActionUPP>(action));
    // Push buttons keep answering their one part.
    const Rect box{120, 10, 140, 90};
    ControlRef button = NewControl(window, &box, nullptr, true, 0, 0, 1, pushButProc, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(HandleControlClick(button, Point{130, 20}, 0, nullptr), kControlButtonPart);
    // Other procedures are refused.
    EXPECT_EQ(NewControl(window, &box, nullptr, true, 0, 0, 1, 9999, 0), nullptr);
    DisposeControl(scroll);
    // A disposed control answers -1 and a null action here, not the values it held before.
    EXPECT_EQ(GetControlProcID(scroll), -1);
    EXPECT_EQ(GetControlAction(scroll), nullptr);
    kzplat::windows::DisposeWindow(window);
}

} // namespace

namespace {

TEST(ControlTargets, ASetTitleIsKeptAndDrawsAVisibleControlAgain) {
    WindowRef window = kzplat::windows::NewWindow(Rect{40, 40, 240, 340});
    ASSERT_NE(window, nullptr);
    const Rect box{10, 10, 30, 90};
    const uint8_t title[] = "\x02OK";
    ControlRef button = NewControl(window, &box, title, true, 0, 0, 1, kControlPushButtonProc, 0);
    ASSERT_NE(button, nullptr);
    DrawLog log;
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(button), CountDraws, 1, &kDrawEvent, &log,
                                  &handler),
              noErr);
    // The literal is split because C and a are hex digits: written as one string, the escape would
    // run on into the title and no longer mean length 6.
    const uint8_t other[] = "\x06"
                            "Cancel";
    SetControlTitle(button, other);
    Str255 got;
    GetControlTitle(button, got);
    // got[0] holds the length and the text starts at got + 1, so the string is built from both
    // instead of relying on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got + 1), got[0]), "Cancel");
    // Draw1Control is not called in this test, so the single draw comes from SetControlTitle
    // itself.
    EXPECT_EQ(log.calls, 1);
    // Hidden: kept, not drawn.
    SetControlVisibility(button, false, false);
    // A null title is accepted and reads back as an empty one, with length byte 0.
    SetControlTitle(button, nullptr);
    GetControlTitle(button, got);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(log.calls, 1);

    ControlFontStyleRec style{};
    EXPECT_EQ(GetControlFontStyle(button, &style), noErr);
    EXPECT_EQ(style.flags, 0);
    // The flags say which fields of the record count, so they are set together with font, size and
    // style.
    style.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask;
    style.font = 3;
    style.size = 12;
    style.style = 1;
    EXPECT_EQ(SetControlFontStyle(button, &style), noErr);
    ControlFontStyleRec back{};
    EXPECT_EQ(GetControlFontStyle(button, &back), noErr);
    EXPECT_EQ(back.flags, style.flags);
    EXPECT_EQ(back.font, 3);
    EXPECT_EQ(back.size, 12);
    EXPECT_EQ(back.style, 1);
    EXPECT_EQ(SetControlFontStyle(button, nullptr), paramErr);
    DisposeControl(button);
    // A control that is gone.
    EXPECT_EQ(SetControlFontStyle(button, &style), errUnknownControl);
    EXPECT_EQ(GetControlFontStyle(button, &back), errUnknownControl);
    // There is no result to check here; the call on a disposed control just has to return.
    SetControlTitle(button, other);
    kzplat::windows::DisposeWindow(window);
}

} // namespace
