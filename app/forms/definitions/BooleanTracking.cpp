/*
 * Works out a boolean field's new value from a single event and returns it. TrackBooleanObject
 * first settles the title, the caller's or one built from the two state names, because key
 * matching and the look both read it. A mouse-down then goes to TrackMouse, where a look
 * descriptor follows the pointer, and a key goes to KeyValue, which compares characters and draws
 * nothing. Mixed is -1 for the callers and 2 inside the look, so TrackMouse converts it both on
 * the way in and on the way out.
 */
#include "forms/definitions/BooleanTracking.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>

#include "looks/core/VIObj.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowTable.h"

namespace {

constexpr uint8_t kSpace = 32;
constexpr uint8_t kFirstArrowKey = 28;
constexpr uint8_t kLastArrowKey = 31;
constexpr uint8_t kLabelSeparator = ';';
// The look's mixed value of a three-state box.
constexpr int32_t kLookMixedValue = 2;

// Both strings are Pascal strings, and the copy is cut to the room left: with 250 characters in
// out and 10 in text, 5 are added and the length stops at 255.
void Append(Str255 out, ConstStr255Param text) {
    const int32_t n = std::min<int32_t>(text[0], 255 - out[0]);
    std::memcpy(out + 1 + out[0], text + 1, static_cast<size_t>(n));
    out[0] = static_cast<uint8_t>(out[0] + n);
}

// UpperString works on Pascal strings, so the character travels as a string of length 1. Passing
// false also strips diacritical marks, so an accented letter matches its plain form.
uint8_t Upper(uint8_t c) {
    uint8_t one[2] = {1, c};
    UpperString(one, false);
    return one[1];
}

int32_t TrackMouse(const EventRecord& event, const Rect& r, int32_t value, const uint8_t* title,
                   FormRecordHandle record, bool threeState, bool* handled) {
    VIObj object;
    if (record) {
        object.FillFromObjectRecord(record);
    } else {
        object.fKind = kVIKindBooleanField;
        object.fBounds = r;
        object.fWidth = static_cast<int16_t>(r.right - r.left);
        object.fHeight = static_cast<int16_t>(r.bottom - r.top);
        object.fTitle = title;
    }
    // The descriptor gets the look's 2 for mixed only in three-state mode; otherwise the value
    // goes in unchanged.
    object.fValue = threeState && value == kBooleanMixed ? kLookMixedValue : value;
    object.fFlags |= kVIFlagEnabled | kVIFlagFocus;
    if (threeState)
        object.fFlags |= kVIFlagThreeState;
    else
        object.fFlags &= static_cast<uint8_t>(~kVIFlagThreeState);
    Point where = event.where;
    GlobalToLocal(&where);
    // Track takes local coordinates, so the current port must be the field's window when the event
    // is converted.
    const bool changed = object.Track(where, nullptr);
    int32_t result = changed ? object.fValue : value;
    if (handled) *handled = changed;
    if (threeState && result == kLookMixedValue) result = kBooleanMixed;
    return result;
}

int32_t KeyValue(uint8_t ch, int32_t value, const uint8_t* title) {
    if (ch == kSpace || (ch >= kFirstArrowKey && ch <= kLastArrowKey))
        return value == kBooleanMixed || value == 0 ? 1 : 0;
    // The state names are tested first and the title after them, each match overwriting the last.
    // With the title "Yes;No", N gives 0 whatever the state names begin with; a key that matches
    // nothing returns the old value.
    const uint8_t key = Upper(ch);
    int32_t result = value;
    Str255 name;
    GetIndStringCached(name, kBooleanStateNamesList, kBooleanTrueName);
    if (name[0] > 0 && Upper(name[1]) == key) result = 1;
    GetIndStringCached(name, kBooleanStateNamesList, kBooleanFalseName);
    if (name[0] > 0 && Upper(name[1]) == key) result = 0;
    const uint8_t* separator =
        static_cast<const uint8_t*>(std::memchr(title + 1, kLabelSeparator, title[0]));
    if (separator) {
        const uint8_t* end = title + 1 + title[0];
        if (Upper(title[1]) == key)
            result = 1;
        else if (separator + 1 < end && Upper(separator[1]) == key)
            result = 0;
    }
    return result;
}

} // namespace

int32_t TrackBooleanObject(const EventRecord* event, const Rect* r, int32_t value,
                           ConstStr255Param title, FormRecordHandle record, bool threeState,
                           bool* handled) {
    if (!event || !r) return value;
    Str255 text = {0};
    if (title && title[0] > 0) {
        std::memcpy(text, title, size_t{title[0]} + 1);
    } else {
        Str255 name;
        GetIndStringCached(name, kBooleanStateNamesList, kBooleanTrueName);
        Append(text, name);
        const uint8_t separator[2] = {1, kLabelSeparator};
        Append(text, separator);
        GetIndStringCached(name, kBooleanStateNamesList, kBooleanFalseName);
        Append(text, name);
    }
    switch (event->what) {
    case mouseDown:
        return TrackMouse(*event, *r, value, text, record, threeState, handled);
    case keyDown:
    case autoKey: {
        const int32_t result = KeyValue(static_cast<uint8_t>(event->message & 0xFF), value, text);
        if (result != value) {
            CGrafPtr port = nullptr;
            GetPort(&port);
            if (WindowRef window = port ? GetWindowFromPort(port) : nullptr)
                InvalidateWindowRect(window, r);
        }
        // A key counts as handled even when it leaves the value alone; a mouse press counts only
        // when tracking changed something.
        if (handled) *handled = true;
        return result;
    }
    default:
        return value;
    }
}
