/*
 * Answers the look's questions about colours, fonts and metrics by asking the theme at the time of
 * the call, and hands what it has no theme answer for to fFallback. Whether Appearance 1.1 is
 * there is settled once, in the constructor; GetMetric reads that flag for the scroll bar's thumb
 * and arrow questions. The label procedure is also made there and lives as long as the handler,
 * because check box and radio button drawing passes it to the theme.
 */
#include "drawing/frameworklooks/VMacThemeLookHandler.h"

#include <kzmac/Gestalt.h>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The theme's colours are asked as a 32-bit colour device would show them.
constexpr int16_t kThemeColorDepth = 32;
// The theme's menu-title and push-button fonts made smaller for font kinds 1 and 3.
constexpr int16_t kSmallerBy = 2;
// The theme's answers when the Appearance Manager reports an error.
constexpr int32_t kThemeDisclosureWidthDefault = 13;
constexpr int32_t kThemeListHeaderHeightDefault = 17;
constexpr OSType kGestaltAppearancePresent = 0x61707072; // 'appr'

// The call must succeed and bit 0 of its answer must be set: 1 or 3 counts as present, 2 does not.
bool AppearancePresent() {
    int32_t answer = 0;
    return Gestalt(kGestaltAppearancePresent, &answer) == noErr && (answer & 1) != 0;
}

int32_t ThemeMetricOr(ThemeMetric metric, int32_t otherwise) {
    int32_t value = 0;
    return GetThemeMetric(metric, &value) == noErr ? value : otherwise;
}

} // namespace

// The version is asked only once the presence test has passed, so a system without the Appearance
// Manager gets 0 without that call.
VMacThemeLookHandler::VMacThemeLookHandler()
    : fAppearance11(AppearancePresent() && AskAppearanceVersion() >= kAppearanceVersion11 ? 1 : 0),
      fLabelProc(NewThemeButtonDrawUPP(LabelRectProc)) {}

VMacThemeLookHandler::~VMacThemeLookHandler() {
    delete fArrowIcon;
    fArrowIcon = nullptr;
    DisposeThemeButtonDrawUPP(fLabelProc);
    fLabelProc = nullptr;
}

PackedColor VMacThemeLookHandler::GetColor(int32_t code) {
    RGBColor c{};
    // Starting from an error sends a code without a case down the same path as a theme call that
    // failed.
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

bool VMacThemeLookHandler::GetFont(CGrafPtr port, int32_t kind, VString* name, int16_t* size,
                                   uint8_t* bold, uint8_t* italic) {
    if (GetSystemVersion() < kMacOSXSystemVersion)
        return fFallback.GetFont(port, kind, name, size, bold, italic);
    // On this path the outputs are written only after GetThemeFont has succeeded, so a false
    // return leaves them as the caller set them.
    if (!name || !size || !bold || !italic) return false;
    // The theme font of each kind, and how much smaller it is drawn.
    struct KindFont {
        ThemeFontID font;
        int16_t smaller;
    };
    // Indexed by kind, so the order of the entries is the meaning of the kinds. A 14-point menu
    // title font gives size 14 for kind 0 and 12 for kind 1.
    static constexpr KindFont kFonts[kLastLookFont + 1] = {
        {kThemeMenuTitleFont, 0},   {kThemeMenuTitleFont, kSmallerBy},
        {kThemePushButtonFont, 0},  {kThemePushButtonFont, kSmallerBy},
        {kThemeLabelFont, 0},       {kThemeSmallSystemFont, 0},
        {kThemeApplicationFont, 0}, {kThemeSystemFont, 0},
    };
    if (kind < 0 || kind > kLastLookFont) return false;
    // Without an international manager the script is 0, which is Roman.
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
        return AppearanceThumbIsProportional(fAppearance11) ? 1 : 0;
    case kLookMetricScrollBarWidth:
    case kLookMetricScrollBarLayoutWidth:
    case kLookMetricThumbLength:
        // The layout width and the thumb length follow the bar's width, so all three codes give
        // one number.
        return ThemeMetricOr(kThemeMetricScrollBarWidth, kClassicScrollBarWidth);
    case kLookMetricArrowsTogether:
        return AppearanceArrowsAreTogether(fAppearance11) ? 1 : 0;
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
