/*
 * Builds a click record either from the live mouse and keyboard or from an event, and lets the
 * system object count multiple clicks from it. Flags are kept as 0 or 1 bytes. A record made from
 * an event takes a window-local position where it can but keeps the event itself, whose global
 * point the counting uses. A new record's click count is 0 until CountClicks is called.
 */
#include "ui/VClic.h"

#include "toolbox/system/VSystem.h"

VClic::VClic() {
    int32_t h = 0, v = 0;
    GetGlobalMousePosition(h, v);
    fX = h;
    fY = v;
    fStartH = h;
    fStartV = v;
    fTick = static_cast<int32_t>(TickCount());
    const bool button = Button();
    fMouseUp = button ? 0 : 1;
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    // The key map is a bit array indexed by key code, low bit first: code 59 is bit 3 of byte 7.
    auto held = [bytes](uint8_t code) { return ((bytes[code / 8] >> (code % 8)) & 1) != 0; };
    // Control counts only while the button is down; the other modifiers count on their own.
    fControlKey = held(kVK_Control) && button ? 1 : 0;
    fCommandKey = held(kVK_Command) ? 1 : 0;
    fOptionKey = held(kVK_Option) ? 1 : 0;
    fShiftKey = held(kVK_Shift) ? 1 : 0;
}

VClic::VClic(const EventRecord& event, WindowRef window) : fEvent(event), fFromEvent(1) {
    if (!window) FindWindow(event.where, &window);
    Point where = event.where;
    // Without a port the point stays global. GlobalToLocal works in the current port, so the
    // window's port is set for the conversion and the caller's is put back.
    if (CGrafPtr port = GetWindowPort(window)) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(port);
        GlobalToLocal(&where);
        SetPort(saved);
    }
    fX = where.h;
    fY = where.v;
    fStartH = fX;
    fStartV = fY;
    fTick = static_cast<int32_t>(event.when);
    if (event.what == mouseUp) {
        fMouseUp = 1;
    } else if (event.what == mouseDown) {
        fMouseUp = 0;
    } else {
        // The low 16 bits of a wheel message are a signed delta: 0xFFFF reads as -1.
        if (event.what == kEventKindMouseWheel)
            fWheelDelta = static_cast<int16_t>(event.message & 0xFFFF);
        fMouseUp = Button() ? 0 : 1;
    }
    fControlKey = (event.modifiers & controlKey) ? 1 : 0;
    fCommandKey = (event.modifiers & cmdKey) ? 1 : 0;
    fOptionKey = (event.modifiers & optionKey) ? 1 : 0;
    fShiftKey = (event.modifiers & shiftKey) ? 1 : 0;
}

VClic::VClic(const VClic& other) : VPoint(other) {
    *this = other;
}

VClic& VClic::operator=(const VClic& other) {
    if (this == &other) return *this;
    VPoint::operator=(other);
    fEvent = other.fEvent;
    fFromEvent = other.fFromEvent;
    fTick = other.fTick;
    fStartH = other.fStartH;
    fStartV = other.fStartV;
    fClickCount = other.fClickCount;
    fMouseUp = other.fMouseUp;
    fControlKey = other.fControlKey;
    fCommandKey = other.fCommandKey;
    fOptionKey = other.fOptionKey;
    fShiftKey = other.fShiftKey;
    fWheelDelta = other.fWheelDelta;
    return *this;
}

void VClic::SetTick(int32_t tick) {
    fTick = tick;
}

void VClic::SetMouseUp(bool up) {
    fMouseUp = up ? 1 : 0;
}

void VClic::SetMouseDown(bool down) {
    fMouseUp = down ? 0 : 1;
}

// Takes the opposite sense of SetControlKey: true clears the flag.
void VClic::SetControlKeyUp(bool up) {
    fControlKey = up ? 0 : 1;
}

void VClic::SetControlKey(bool down) {
    fControlKey = down ? 1 : 0;
}

void VClic::SetCommandKey(bool down) {
    fCommandKey = down ? 1 : 0;
}

void VClic::SetOptionKey(bool down) {
    fOptionKey = down ? 1 : 0;
}

void VClic::SetShiftKey(bool down) {
    fShiftKey = down ? 1 : 0;
}

void VClic::CountClicks() {
    fClickCount = gSystem ? gSystem->CountClicks(*this) : 0;
}

int16_t VSystem::CountClicks(const VClic& click) {
    // Clicks compare in global coordinates: a click from an event holds a window's local point,
    // and the same local point of two windows lies far apart.
    int32_t x = 0, y = 0;
    if (click.IsFromEvent()) {
        x = click.GetEvent().where.h;
        y = click.GetEvent().where.v;
    } else {
        click.GetPos(x, y);
    }
    return CountClickAt(x, y, static_cast<uint32_t>(click.GetTick()), click.IsMouseUp());
}
