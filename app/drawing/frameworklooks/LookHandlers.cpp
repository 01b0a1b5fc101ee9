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

// Table marker: the user's text highlight colour, read at each call.
constexpr int32_t kHighlight = -2;
constexpr int32_t kNo = kNoLookColor;
constexpr int32_t kColorCodeCount = 66;

using ColorTable = std::array<int32_t, kColorCodeCount>;

// Codes 0 to 16: the grey ramp and the pure colours, the same in every look.
#define KZ_LOOK_RAMP                                                                               \
    0xFFFFFF, 0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080, 0x686868, 0x4D4D4D, 0x343434,      \
        0x1A1A1A, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00

constexpr ColorTable kMacColors = {KZ_LOOK_RAMP,
                                   // 17 to 36
                                   0xDDDDDD, 0xDDDDDD, 0xEEEEEE, 0xEEEEEE, 0x666666, 0x666666,
                                   0x999999, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x000000,
                                   0x888888, kHighlight, 0x000000, 0xFFFFFF, 0xDDDDDD, 0x666666,
                                   0xFFFFFF, 0xAAFFFF,
                                   // 37 to 58
                                   kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                                   kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                                   // 59 to 65
                                   kNo, kNo, 0x000000, kHighlight, kNo, kNo, 0x888888};

constexpr ColorTable kWinColors = {
    KZ_LOOK_RAMP, 0xC0C0C0, 0xC0C0C0, 0xE0E0E0, 0xE0E0E0, 0x7F7F7F, 0x7F7F7F, 0x999999, 0x000000,
    0x000000,     0x000000, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x800000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0x800000,     0xFFFFFF, 0xAAFFFF, kNo,      kNo,      kNo,      kNo,      kNo,      kNo,
    kNo,          kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      kNo,
    kNo,          kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      0xE0E0E0, 0x505050,
    0xFFFFFF,     0x800000, kNo,      kNo,      0xAAAAAA};

#undef KZ_LOOK_RAMP

PackedColor Lookup(const ColorTable& table, int32_t code) {
    if (code < 0 || code >= kColorCodeCount) return PackedColor::kNone;
    const int32_t v = table[static_cast<size_t>(code)];
    return v == kHighlight ? SystemHighlightColor() : MakePackedColor(v);
}

// The fixed fonts of the Windows look.
constexpr const char* kWindowsFont = "Geneva";
constexpr const char* kWindowsApplicationFont = "New York";
constexpr int16_t kSmallFontSize = 9;
constexpr int16_t kApplicationFontSize = 10;

constexpr int32_t kClassicThumbLength = 16;
constexpr int32_t kWindowsThumbLength = 10;
constexpr int32_t kMetric10 = 18;
constexpr int32_t kDisclosureWidth = 12;
constexpr int32_t kWindowsListHeaderHeight = 17;

// Entries by look number; entry 0 is never used.
using LookHandlerTable = std::array<VLookHandler*, kLastLook + 1>;
// The handlers, made and disposed of by the process-wide table, and the source of the platform's
// look that the framework installs.
struct LookHandlerState {
    LookHandlerTable handlers{};
    PlatformLookSource platformSource = nullptr;
};
LookHandlerState gLooks;

void SetPlainFont(VString* name, int16_t* size, uint8_t* bold, uint8_t* italic, const char* family,
                  int16_t points) {
    name->FromCString(family, kCharSetMac);
    *size = points;
    *bold = 0;
    *italic = 0;
}

} // namespace

PackedColor VMacLookHandler::GetColor(int32_t code) {
    return Lookup(kMacColors, code);
}

bool VMacLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                              uint8_t* italic) {
    if (kind < 0 || kind > kLastLookFont || !name || !size || !bold || !italic) return false;
    *bold = 0;
    *italic = 0;
    if (kind == 0 || kind == 2) {
        GetSystemFontFamilyName(name);
        *size = GetSystemFontSizeNow();
    } else {
        GetApplicationFontFamilyName(name);
        *size = kind == kLookFontApplication ? kApplicationFontSize : kSmallFontSize;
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
        return kMetric10;
    case kLookMetricDisclosureWidth:
        return kDisclosureWidth;
    default:
        return 0;
    }
}

PackedColor VWinLookHandler::GetColor(int32_t code) {
    return Lookup(kWinColors, code);
}

bool VWinLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                              uint8_t* italic) {
    if (!name || !size || !bold || !italic) return false;
    if (kind == kLookFontApplication)
        SetPlainFont(name, size, bold, italic, kWindowsApplicationFont, kApplicationFontSize);
    else
        SetPlainFont(name, size, bold, italic, kWindowsFont, kSmallFontSize);
    return true;
}

int32_t VWinLookHandler::GetMetric(int32_t code) {
    switch (code) {
    case kLookMetricProportionalThumb:
        return 1;
    case kLookMetricScrollBarWidth:
    case kLookMetricScrollBarLayoutWidth:
    case kLookMetricSmallScrollBarWidth:
        return kClassicScrollBarWidth;
    case kLookMetricThumbLength:
        return kWindowsThumbLength;
    case kLookMetric7:
    case kLookMetricDropDownButtonWidth:
    case kLookMetric9:
        return GetMetric(kLookMetricScrollBarLayoutWidth);
    case kLookMetric10:
        return kMetric10;
    case kLookMetricDisclosureWidth:
        return kDisclosureWidth;
    case kLookMetricListHeaderHeight:
        return kWindowsListHeaderHeight;
    default:
        return 0;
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
