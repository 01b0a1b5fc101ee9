// The protocol of the framework look handlers: framework widgets ask the handler of their look,
// through the painter that draws them, to draw a widget of a kind and state in a rectangle, and
// ask the same handler for colours, fonts and sizes. The codes that cross the protocol are named
// here; the values each look answers stand in its own handler.
#pragma once

#include <kzmac/QDPorts.h>

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/core/VObject.h"

class VPainter;
class VString;

// The look numbers of the framework look table, a type of their own: 1 and 7 classic Mac, 2 and
// 3 Windows, 4 to 6 theme; any other number means 6.
enum class FrameworkLook : int32_t {
    kClassicMac = 1,
    kWindows311 = 2,
    kWindows2000 = 3,
    kPlatinum = 4,
    kTheme = 5,
    kThemeDefault = 6,
    kPrinting = 7,
};
constexpr FrameworkLook MakeFrameworkLook(int32_t number) {
    return static_cast<FrameworkLook>(number);
}
constexpr int32_t FrameworkLookNumber(FrameworkLook look) {
    return static_cast<int32_t>(look);
}
constexpr int32_t kFirstLook = 1;
constexpr int32_t kLastLook = 7;
// The look used for any number outside kFirstLook..kLastLook.
constexpr int32_t kDefaultLook = 6;
// Out-of-range numbers become kDefaultLook.
constexpr FrameworkLook ClampFrameworkLook(FrameworkLook look) {
    const int32_t n = FrameworkLookNumber(look);
    return n < kFirstLook || n > kLastLook ? FrameworkLook::kThemeDefault : look;
}

// A colour value of GetColor when the look has none for the code.
constexpr int32_t kNoLookColor = -1;

// Colour codes the handlers or their callers name.
constexpr int32_t kLookColorWhite = 0;
constexpr int32_t kLookColorBlack = 10;
constexpr int32_t kLookColorSelection = 30;
constexpr int32_t kLookColorSecondaryHighlight = 60;
constexpr int32_t kLookColorTextOnSelection = 61;
constexpr int32_t kLookColorAltSelection = 62;
constexpr int32_t kLookColorDialogTextActive = 63;
constexpr int32_t kLookColorDialogTextInactive = 64;

// Font kinds of GetFont: 0 to 7 (menu title, small menu title, button, small button, label,
// small system, application, system).
constexpr int32_t kLookFontMenuTitle = 0;
constexpr int32_t kLookFontApplication = 6;
constexpr int32_t kLastLookFont = 7;

// Metric codes of GetMetric.
enum : int32_t {
    kLookMetricProportionalThumb = 0,
    kLookMetricScrollBarWidth = 1,
    kLookMetricScrollBarLayoutWidth = 2,
    kLookMetricThumbLength = 3,
    kLookMetricArrowsTogether = 4,
    kLookMetricSmallScrollBarWidth = 5,
    kLookMetricWholeScrollBar = 6,
    kLookMetric7 = 7,
    kLookMetricDropDownButtonWidth = 8,
    kLookMetric9 = 9,
    kLookMetric10 = 10,
    kLookMetricDisclosureWidth = 11,
    kLookMetricListHeaderHeight = 12,
};

// Widget states shared by the framework looks and the form-object looks.
enum : int32_t {
    kWidgetNormal = 0,
    kWidgetOn = 1,
    kWidgetMixed = 2,
    kWidgetPressed = -100,
    kWidgetPressedOn = -99,
    kWidgetPressedMixed = -97,
    kWidgetDisabled = -96,
    kWidgetDisabledOn = -95,
    kWidgetDisabledMixed = -94,
    kWidgetInactive = -93,
};

// The icon of a state in a look's nine-icon set (normal, on, mixed, then pressed and disabled of
// each): 0 to 8; a state without an icon of its own takes the normal one, 0.
int LookIconSlotOfState(int32_t state);

// The kind field and pressed parts of the extra argument of the whole scroll bar (kind 36).
struct LookScrollBarInfo {
    int32_t kind; // always 0
    int32_t maximum;
    int32_t value;
    int32_t viewSize;
    int32_t pressedPart; // 1 decrement arrow, 2 increment arrow, 5 thumb, else none
};

// The 32-bit value the extra argument of the list header buttons (kinds 39 to 41) points to;
// the column is selected when it is sorted either way.
enum LookHeaderFlags : uint32_t {
    kHeaderSortedAscending = 1u << 0,
    kHeaderSortedDescending = 1u << 1,
    kHeaderLeftNeighbourSelected = 1u << 2,
    kHeaderRightNeighbourSelected = 1u << 3,
};

class VLookHandler : public VObject {
public:
    // Draws a widget of the kind in the state in the rectangle (left, top, width, height, in the
    // painter's coordinates before its offset), with its text (may be null) and the kind's extra
    // argument (may be null). False: nothing was drawn and the caller draws its default. Every
    // handler of this system answers true; a kind it does not draw is a white rectangle framed
    // in black (colour codes 0 and 10).
    virtual bool DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                            int32_t top, int32_t width, int32_t height, const VString* text,
                            void* extra);
    // The colour of a colour code, or kNone when the look has none for it.
    virtual PackedColor GetColor(int32_t code) = 0;
    // The font of the kind for text drawn in the port: its name, size in points and bold and
    // italic flags. False: the look has no font for the kind and the outputs are not set.
    virtual bool GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                         uint8_t* italic) = 0;
    // The number of a metric code (pixels, or 0/1 for the yes/no metrics).
    virtual int32_t GetMetric(int32_t code) = 0;

protected:
    // The white rectangle framed in black of a kind the look does not draw; answers true.
    bool DrawUnknownWidget(VPainter* painter, int32_t left, int32_t top, int32_t width,
                           int32_t height);
};

// The user's text highlight colour, read at each call.
PackedColor SystemHighlightColor();
