/*
 * Answers the classic Mac look's colours, fonts, metrics and arrow icons, which its widget drawing
 * asks for as it goes. Colours come from a constant table and metrics from fixed numbers, while
 * icons are loaded on demand into slots the handler owns.
 */
#include "drawing/frameworklooks/VMacLookHandler.h"

#include "drawing/VCopLookHandler.h"
#include "drawing/frameworklooks/ClassicLookTables.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kNo = kNoLookColor;
constexpr int32_t kHighlight = kLookColorHighlightMarker;

// A value's place decides its code: the fifth, 0x666666, is code 21. Adding or dropping one shifts
// those after it. Codes 30 and 62 hold the highlight marker instead of a colour.
constexpr LookColorTable kMacColors =
    MakeLookColorTable({// 17 to 36
                        0xDDDDDD, 0xDDDDDD, 0xEEEEEE, 0xEEEEEE, 0x666666, 0x666666, 0x999999,
                        0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000, 0x888888, kHighlight,
                        0x000000, 0xFFFFFF, 0xDDDDDD, 0x666666, 0xFFFFFF, 0xAAFFFF,
                        // 37 to 58
                        kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                        kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                        // 59 to 65
                        kNo, kNo, 0x000000, kHighlight, kNo, kNo, 0x888888});

constexpr int32_t kClassicThumbLength = 16;

// Kinds 26, 27, 28, then 29 and 30 with one icon.
constexpr const char* kArrowNames[] = {"ArrowLeftMac", "ArrowRightMac", "ArrowTopMac",
                                       "ArrowBottomMac"};

} // namespace

VMacLookHandler::~VMacLookHandler() {
    // Slots never asked for are still null, which delete accepts.
    for (VIcon* icon : fArrowIcons)
        delete icon;
}

VIcon* VMacLookHandler::GetArrowIcon(int32_t kind) {
    if (kind < 26 || kind > 30) return nullptr;
    // Kind 30 would give slot 4, past the end of the array, so it takes slot 3 as kind 29 does.
    const size_t slot = kind == 30 ? 3 : static_cast<size_t>(kind - 26);
    return LoadLookIcon(fArrowIcons[slot], kArrowNames[slot]);
}

PackedColor VMacLookHandler::GetColor(int32_t code) {
    return LookColorFromTable(kMacColors, code);
}

bool VMacLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                              uint8_t* italic) {
    // Checked before the first write, so a refused call leaves the outputs untouched.
    if (kind < 0 || kind > kLastLookFont || !name || !size || !bold || !italic) return false;
    *bold = 0;
    *italic = 0;
    if (kind == 0 || kind == 2) {
        GetSystemFontFamilyName(name);
        *size = GetSystemFontSizeNow();
    } else {
        GetApplicationFontFamilyName(name);
        *size = kind == kLookFontApplication ? kLookApplicationFontSize : kLookSmallFontSize;
    }
    return true;
}

int32_t VMacLookHandler::GetMetric(int32_t code) {
    switch (code) {
    case kLookMetricScrollBarWidth:
    case kLookMetricScrollBarLayoutWidth:
    case kLookMetricSmallScrollBarWidth:
    case kLookMetric7:
    case kLookMetricDropDownButtonWidth:
    case kLookMetric9:
        return kClassicScrollBarWidth;
    case kLookMetricThumbLength:
        return kClassicThumbLength;
    case kLookMetric10:
        return kLookMetric10Value;
    case kLookMetricDisclosureWidth:
        return kLookDisclosureWidth;
    // The yes/no metrics, such as the proportional thumb, end here and so answer no.
    default:
        return 0;
    }
}
