// The trackers: each follows one click on a drawn form object until the button goes up. The
// handler's tracking sequence (VI_Handler::TrackObject) makes the tracker of the object's drawing
// kind (VI_Handler::CreateTracker), feeds it the press (Begin), every entry into the object's
// rectangle (Enter), every move inside it (Move), every exit (Leave) and the release (End), and
// deletes it before it returns. Trackers change the descriptor's state and value and redraw it
// through the look after each change; the caller reads the outcome from the descriptor
// (fValue, fPressed, fReleasedInside, fTrackResult).
//
//   kinds 4, 11, 14, 19   VI_Tracker_PushButton     kinds 5, 6   VI_Tracker_RadioCheck
//   kind 7                VI_Tracker_BoolObj        kind 16      VI_Tracker_ButtonGrid
//   kind 18               VI_Tracker_TabControl
//   kind 15: VI_Tracker_3DFrame for an invalid description or the plain style,
//            VI_Tracker_Bevel for object type 18, VI_Tracker_StickyBevel for 19 and 20;
//            none for a style that cannot be clicked.
//
// A tracker lives inside one TrackObject call; the handler and the descriptor outlive it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VI_Handler;
class VIObj;

// The form events that change tracking: 38 lets a press on a bevel button's menu part open the
// menu, 39 ends a push held still for longer than the double-click time as a long press.
constexpr int32_t kMenuClickFormEvent = 38;
constexpr int32_t kLongPressFormEvent = 39;
// A press moved further than this (horizontally or vertically) is no longer held still.
constexpr int16_t kHoldStillSlop = 2;
// fTrackResult.
constexpr int16_t kTrackResultClick = 1;
constexpr int16_t kTrackResultLongPress = 2;
// fReleasedInside of a press on a bevel button's menu part.
constexpr int16_t kReleasedOnMenuPart = 2;

class VI_Tracker : public VObject {
public:
    // Stores the handler and the descriptor; with a form object, its event mask says whether
    // long presses and menu-part clicks count.
    VI_Tracker(VI_Handler* handler, VIObj* object);
    ~VI_Tracker() override = default;
    VI_Tracker(const VI_Tracker&) = delete;
    VI_Tracker& operator=(const VI_Tracker&) = delete;

    virtual void Begin(Point point, bool first);
    virtual void Enter(Point point);
    virtual void Move(Point point);
    virtual void Leave(Point point);
    virtual void End(Point point);

    // Only while fLongPressAware: a point more than 2 pixels from the press clears it for the
    // rest of the click; otherwise a press held for longer than the double-click time ends the
    // tracking as a long press (fDone, fLongPress) and the answer is true.
    bool DetectLongPress(Point point);

    VI_Handler* fHandler;
    VIObj* fObject;
    uint8_t fDone = 0;
    Point fPressPoint{};
    uint32_t fPressTick = 0;
    uint8_t fLongPressAware = 0;
    uint8_t fMenuClickAware = 0;
    uint8_t fLongPress = 0;

protected:
    // The object drawn through the look with the erase flag (redraw) or without (plain draw).
    void Redraw();
    void PlainDraw();
    bool Inside(Point point) const;
};

// Push buttons, thermometers, pop-up menus and combo boxes: pressed while the mouse is inside.
class VI_Tracker_PushButton : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void Enter(Point point) override;
    void Leave(Point point) override;
    // State 1 after a long press, else 3 inside, else 0; fPressed and fReleasedInside say
    // whether the release was inside.
    void End(Point point) override;
};

// Radio buttons and check boxes: a release inside toggles the value, or cycles 0, 1, 2 for a
// three-state box; a release outside puts the value back.
class VI_Tracker_RadioCheck : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void Begin(Point point, bool first) override;
    void Enter(Point point) override;
    void Leave(Point point) override;
    void End(Point point) override;

    int16_t fSavedValue = 0;
};

// A boolean field, tracked as the one item that was hit: the whole field as one check box, or
// one of its two radio buttons.
class VI_Tracker_BoolObj : public VI_Tracker_RadioCheck {
public:
    using VI_Tracker_RadioCheck::VI_Tracker_RadioCheck;
    void Begin(Point point, bool first) override;
    // The radio end, then the field's rectangle, title and kind come back and it is drawn
    // whole.
    void End(Point point) override;

    int32_t fValueAtPress = 0;
    Rect fSavedBounds{};
    const uint8_t* fSavedTitle = nullptr;
    uint8_t fTwoItems = 0;
    Str63 fFirstLabel{};
    Str63 fSecondLabel{};

private:
    // One item drawn into the background copy, so that the redraws keep it.
    void DrawItemIntoBackground(const Rect& bounds, const uint8_t* label, int32_t value);
};

// A bevel button of object type 18: a press, or a click on its menu part when the object asks
// for menu clicks.
class VI_Tracker_Bevel : public VI_Tracker_PushButton {
public:
    using VI_Tracker_PushButton::VI_Tracker_PushButton;
    void Begin(Point point, bool first) override;
};

// Bevel buttons of types 19 and 20, which keep a value: tracked as a radio button.
class VI_Tracker_StickyBevel : public VI_Tracker_RadioCheck {
public:
    using VI_Tracker_RadioCheck::VI_Tracker_RadioCheck;
    void Begin(Point point, bool first) override;
};

// A three-dimensional frame (a bevel without a usable description or of the plain style): on
// while the mouse is inside, and at once on the press or after a still hold when its caller
// asks for it.
class VI_Tracker_3DFrame : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void Begin(Point point, bool first) override;
    void Enter(Point point) override;
    void Move(Point point) override;
    void Leave(Point point) override;
    void End(Point point) override;

    int16_t fSavedValue = 0;
    uint8_t fHoldAware = 0;
};

// A button grid: the cell under the mouse is drawn pressed.
class VI_Tracker_ButtonGrid : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void Begin(Point point, bool first) override;
    void Enter(Point point) override;
    void Move(Point point) override;
    void Leave(Point point) override;
    void End(Point point) override;

    int16_t fColumns = 0;
    int16_t fRows = 0;
    int16_t fCurrentCell = 0;
    int16_t fInitialCell = 0;

private:
    void FollowTo(Point point);
};

// A tab control: the look answers the whole click at the press.
class VI_Tracker_TabControl : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void Begin(Point point, bool first) override;
};
