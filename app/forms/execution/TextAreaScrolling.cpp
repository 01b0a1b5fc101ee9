#include "forms/execution/TextAreaScrolling.h"

void UpdateScrollBarFromText(TEHandle, ControlRef, FormRecordHandle, VFormContext*) {}

void ScrollTextByControl(FormRecordHandle, int32_t, ControlRef) {}

void TrackObjectScrollBar(FormRecordHandle, Point, ControlRef, int16_t) {}

int32_t CountTextLines(const uint8_t* text, int32_t length, const Rect&, int16_t, int16_t,
                       int16_t) {
    return text && length > 0 ? 1 : 0;
}

void ComputeTextScrollValues(const uint8_t*, int32_t, const Rect&, int16_t, int16_t, int16_t,
                             int32_t, int32_t* value, int32_t* maximum) {
    if (value) *value = 0;
    if (maximum) *maximum = 0;
}

ControlActionUPP GetLiveScrollActionProc() {
    return nullptr;
}

void DisposeObjectControlList(WindowRef) {}
