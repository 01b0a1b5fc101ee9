#include "drawing/frameworklooks/LookHandlers.h"

#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <array>

#include "drawing/painters/TextBoxProcs.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/Colors.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The theme's colours are asked as a 32-bit colour device would show them.
constexpr int16_t kThemeColorDepth = 32;

// The theme look's menu-title and push-button fonts made smaller for kinds 1 and 3.
constexpr int16_t kSmallerBy = 2;

// The theme's answers when the Appearance Manager reports an error.
constexpr int32_t kThemeDisclosureWidthDefault = 13;
constexpr int32_t kThemeListHeaderHeightDefault = 17;

// Entries by look number; entry 0 is never used.
using LookHandlerTable = std::array<VLookHandler*, kLastLook + 1>;
// The handlers, made and disposed of by the process-wide table, and the source of the platform's
// look that the framework installs.
struct LookHandlerState {
    LookHandlerTable handlers{};
    PlatformLookSource platformSource = nullptr;
};
LookHandlerState gLooks;

bool ThemeProportionalThumb() {
    ThemeScrollBarThumbStyle style = kThemeScrollBarThumbNormal;
    return HasAppearance11() && GetThemeScrollBarThumbStyle(&style) == noErr &&
           style == kThemeScrollBarThumbProportional;
}

bool ThemeArrowsTogether() {
    ThemeScrollBarArrowStyle style = kThemeScrollBarArrowsSingle;
    return HasAppearance11() && GetThemeScrollBarArrowStyle(&style, nullptr) == noErr &&
           style == kThemeScrollBarArrowsLowerRight;
}

int32_t ThemeMetricOr(ThemeMetric metric, int32_t otherwise) {
    int32_t value = 0;
    return GetThemeMetric(metric, &value) == noErr ? value : otherwise;
}

} // namespace

PackedColor VMacThemeLookHandler::GetColor(int32_t code) {
    RGBColor c{};
    OSStatus err = kThemeUnknownColorErr;
    switch (code) {
    case kLookColorSecondaryHighlight:
        err = GetThemeBrushAsColor(kThemeBrushSecondaryHighlightColor, kThemeColorDepth, true, &c);
        break;
    case kLookColorTextOnSelection:
        err = GetThemeBrushAsColor(kThemeBrushBlack, kThemeColorDepth, true, &c);
        break;
    case kLookColorAltSelection:
        err = GetThemeBrushAsColor(kThemeBrushAlternatePrimaryHighlightColor, kThemeColorDepth,
                                   true, &c);
        break;
    case kLookColorDialogTextActive:
        err = GetThemeTextColor(kThemeTextColorDialogActive, kThemeColorDepth, true, &c);
        break;
    case kLookColorDialogTextInactive:
        err = GetThemeTextColor(kThemeTextColorDialogInactive, kThemeColorDepth, true, &c);
        break;
    default:
        break;
    }
    // A colour the theme cannot give is the fallback's.
    return err == noErr ? PackedColorOf(c) : fFallback.GetColor(code);
}

bool VMacThemeLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size,
                                   uint8_t* bold, uint8_t* italic) {
    if (!name || !size || !bold || !italic) return false;
    // The theme font of each kind, and how much smaller it is drawn.
    struct KindFont {
        ThemeFontID font;
        int16_t smaller;
    };
    static constexpr KindFont kFonts[kLastLookFont + 1] = {
        {kThemeMenuTitleFont, 0},   {kThemeMenuTitleFont, kSmallerBy},
        {kThemePushButtonFont, 0},  {kThemePushButtonFont, kSmallerBy},
        {kThemeLabelFont, 0},       {kThemeSmallSystemFont, 0},
        {kThemeApplicationFont, 0}, {kThemeSystemFont, 0},
    };
    if (kind < 0 || kind > kLastLookFont) return false;
    const int16_t script = gDefaultIntlMgr ? static_cast<int16_t>(gDefaultIntlMgr->GetScript()) : 0;
    Str255 family{};
    int16_t points = 0;
    Style style = 0;
    const KindFont& f = kFonts[static_cast<size_t>(kind)];
    if (GetThemeFont(f.font, script, family, &points, &style) != noErr) return false;
    name->FromMacPString(family);
    *size = static_cast<int16_t>(points - f.smaller);
    *bold = (style & 1) ? 1 : 0;
    *italic = (style & 2) ? 1 : 0;
    return true;
}

int32_t VMacThemeLookHandler::GetMetric(int32_t code) {
    switch (code) {
    case kLookMetricProportionalThumb:
        return ThemeProportionalThumb() ? 1 : 0;
    case kLookMetricScrollBarWidth:
    case kLookMetricScrollBarLayoutWidth:
    case kLookMetricThumbLength:
        return ThemeMetricOr(kThemeMetricScrollBarWidth, kClassicScrollBarWidth);
    case kLookMetricArrowsTogether:
        return ThemeArrowsTogether() ? 1 : 0;
    case kLookMetricWholeScrollBar:
        return 1;
    case kLookMetricDisclosureWidth:
        return ThemeMetricOr(kThemeMetricDisclosureTriangleWidth, kThemeDisclosureWidthDefault);
    case kLookMetricListHeaderHeight:
        return ThemeMetricOr(kThemeMetricListHeaderHeight, kThemeListHeaderHeightDefault);
    default:
        return fFallback.GetMetric(code);
    }
}

namespace {

// The toolbox's look colours ask the platform look's handler first.
bool PlatformLookColor(int32_t index, int32_t* color) {
    VLookHandler* handler = GetPlatformLookHandler();
    if (!handler) return false;
    *color = PackedColorValue(handler->GetColor(index));
    return true;
}

template <typename Handler> bool Make(size_t entry) {
    gLooks.handlers[entry] = new Handler;
    return gLooks.handlers[entry] != nullptr;
}

} // namespace

bool CreateLookHandlers() {
    DisposeLookHandlers();
    // Every entry is tried, so that one failure leaves no other entry unmade.
    bool all = Make<VMacLookHandler>(1);
    all = Make<VWinLookHandler>(2) && all;
    all = Make<VWinLookHandler>(3) && all;
    all = Make<VMacThemeLookHandler>(4) && all;
    all = Make<VMacThemeLookHandler>(5) && all;
    all = Make<VMacThemeLookHandler>(6) && all;
    all = Make<VMacLookHandler>(7) && all;
    SetLookColorSource(PlatformLookColor);
    ClearTextBoxProcs();
    return all;
}

void DisposeLookHandlers() {
    SetLookColorSource(nullptr);
    DisposeTextBoxProcs();
    for (VLookHandler*& handler : gLooks.handlers) {
        delete handler;
        handler = nullptr;
    }
}

VLookHandler* GetPainterLookHandler(FrameworkLook look) {
    return gLooks.handlers[static_cast<size_t>(FrameworkLookNumber(ClampFrameworkLook(look)))];
}

VLookHandler* GetPlatformLookHandler() {
    return GetPainterLookHandler(
        MakeFrameworkLook(gLooks.platformSource ? gLooks.platformSource() : kDefaultLook));
}

void SetPlatformLookSource(PlatformLookSource source) {
    gLooks.platformSource = source;
}

PlatformLookSource GetPlatformLookSource() {
    return gLooks.platformSource;
}

bool AreLookHandlersAsMade() {
    for (size_t look = 1; look < gLooks.handlers.size(); ++look)
        if (!gLooks.handlers[look]) return false;
    return !AreTextBoxProcsSetUp();
}
