// The click record: where and when a mouse event happened, whether the button went up, the
// modifier keys, the click count and the wheel delta.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Navigation.h>

#include <cstdint>

#include "toolbox/core/VPoint.h"

// The event kind of mouse-wheel events and the modifier bits the record reads.
constexpr EventKind kEventKindMouseWheel = 39;

class VClic : public VPoint {
public:
    // The state now: global mouse position, current tick, button and keys as they are held.
    VClic();
    // From an event. Without a window the one under the event's point is looked up; the
    // position is the point in that window's local coordinates, or the global point when there
    // is no live window.
    VClic(const EventRecord& event, WindowRef window);
    VClic(const VClic& other);
    VClic& operator=(const VClic& other);

    virtual void SetTick(int32_t tick);
    virtual void SetMouseUp(bool up);
    virtual void SetMouseDown(bool down);
    virtual void SetControlKeyUp(bool up);
    virtual void SetControlKey(bool down);
    virtual void SetCommandKey(bool down);
    virtual void SetOptionKey(bool down);
    virtual void SetShiftKey(bool down);

    // Asks the system object for this click's count (0 without one); clicks from events are
    // compared at their events' global points.
    void CountClicks();
    bool IsMultiClick() const { return fClickCount >= 2; }

    const EventRecord& GetEvent() const { return fEvent; }
    bool IsFromEvent() const { return fFromEvent != 0; }
    int32_t GetTick() const { return fTick; }
    int32_t GetStartH() const { return fStartH; }
    int32_t GetStartV() const { return fStartV; }
    int16_t GetClickCount() const { return fClickCount; }
    bool IsMouseUp() const { return fMouseUp != 0; }
    bool IsControlKey() const { return fControlKey != 0; }
    bool IsCommandKey() const { return fCommandKey != 0; }
    bool IsOptionKey() const { return fOptionKey != 0; }
    bool IsShiftKey() const { return fShiftKey != 0; }
    int16_t GetWheelDelta() const { return fWheelDelta; }

private:
    EventRecord fEvent{};
    uint8_t fFromEvent = 0;
    int32_t fTick = 0;
    int32_t fStartH = 0;
    int32_t fStartV = 0;
    int16_t fClickCount = 0;
    uint8_t fMouseUp = 0;
    uint8_t fControlKey = 0;
    uint8_t fCommandKey = 0;
    uint8_t fOptionKey = 0;
    uint8_t fShiftKey = 0;
    int16_t fWheelDelta = 0;
};
