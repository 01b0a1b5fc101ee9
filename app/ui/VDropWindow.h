// The drop-down's pop-up window: a borderless help-class window (type 7) whose messages nobody
// handles go to the drop-down that opened it. It takes no tab stop and no click focus check,
// shares the opener's focus manager while it lives, and turns Carbon wheel events over it into
// the framework's wheel kind for the frame under the mouse.
//
// Rules:
//  - Its focus changes only light or dim the window: the focus manager it shares stays the
//    opener's, and going away never deactivates it.
//  - The wheel handler finds the window through its WindowRef among the live wrappers; a
//    window that is gone takes no wheel event.
#pragma once

#include <kzmac/CarbonEvents.h>

#include "ui/VWindow.h"

// The wheel's notch modifiers: none for the vertical axis, Shift for the horizontal one.
constexpr uint16_t kWheelHorizontalModifiers = 512;

class VDropWindow : public VWindow {
public:
    // Hidden at (-500, -500) until the drop-down places it.
    explicit VDropWindow(VFrame* owner);
    ~VDropWindow() override;

    void LoseFocus(VFrame* newFocus) override;
    void GainFocus() override;
    void PrepareToDie() override;

    // The Carbon wheel handler: answers only the mouse class's wheel-moved kind.
    static OSStatus HandleWheelEvent(EventHandlerCallRef call, EventRef event, void* window);
};
