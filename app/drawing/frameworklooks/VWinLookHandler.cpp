/*
 * Supplies the colours, fonts, metrics and icons that the Windows look's widget drawing asks for.
 * Colours and metrics come straight from constants, while icons are made on demand through
 * LoadLookIcon and kept in the handler's own arrays until the destructor deletes them. DrawWidget
 * calls GetArrowIcon and GetButtonIcon each time it draws such a widget, so callers borrow the
 * pointers and must not delete them. Codes or kinds the look does not know get a neutral answer,
 * such as null or 0, rather than an error.
 */
#include "drawing/frameworklooks/VWinLookHandler.h"

#include "drawing/frameworklooks/ClassicLookTables.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"

namespace {

constexpr int32_t kNo = kNoLookColor;

// The values are positional: code 17 is the first entry, so code 21 is the fifth, 0x7F7F7F. Adding
// or dropping a value shifts every code after it, and codes without a colour need their kNo to
// hold the place.
constexpr LookColorTable kWinColors =
    MakeLookColorTable({// 17 to 36
                        0xC0C0C0, 0xC0C0C0, 0xE0E0E0, 0xE0E0E0, 0x7F7F7F, 0x7F7F7F, 0x999999,
                        0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x800000,
                        0x000000, 0xFFFFFF, 0xC0C0C0, 0x800000, 0xFFFFFF, 0xAAFFFF,
                        // 37 to 58
                        kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                        kNo, kNo, kNo, kNo, kNo, kNo, kNo,
                        // 59 to 65
                        0xE0E0E0, 0x505050, 0xFFFFFF, 0x800000, kNo, kNo, 0xAAAAAA});

// The fixed fonts of the Windows look.
constexpr const char* kWindowsFont = "Geneva";
constexpr const char* kWindowsApplicationFont = "New York";

constexpr int32_t kWindowsThumbLength = 10;
constexpr int32_t kWindowsListHeaderHeight = 17;

// Kinds 26, 27, 28, then 29 and 30 with one icon.
constexpr const char* kArrowNames[] = {"ArrowLeft", "ArrowRight", "ArrowTop", "ArrowBottom"};

// The icon names by slot: normal, on, mixed, pressed normal, on and mixed, disabled normal, on
// and mixed.
constexpr const char* kCheckNames[kWinButtonIconCount] = {
    "WinCheckNormal",         "WinCheckChecked",         "WinCheckMixed",
    "WinCheckPushedNormal",   "WinCheckPushedChecked",   "WinCheckPushedMixed",
    "WinCheckDisabledNormal", "WinCheckDisabledChecked", "WinCheckDisabledMixed"};
constexpr const char* kRadioNames[kWinButtonIconCount] = {
    "WinRadioNormal",         "WinRadioChecked",         "WinRadioMixed",
    "WinRadioPushedNormal",   "WinRadioPushedChecked",   "WinRadioPushedMixed",
    "WinRadioDisabledNormal", "WinRadioDisabledChecked", "WinRadioDisabledMixed"};

void SetPlainFont(VString* name, int16_t* size, uint8_t* bold, uint8_t* italic, const char* family,
                  int16_t points) {
    name->FromCString(family, kCharSetMac);
    *size = points;
    *bold = 0;
    *italic = 0;
}

} // namespace

// Slots that were never filled are still null, which delete accepts.
VWinLookHandler::~VWinLookHandler() {
    for (VIcon* icon : fArrowIcons)
        delete icon;
    for (VIcon* icon : fCheckIcons)
        delete icon;
    for (VIcon* icon : fRadioIcons)
        delete icon;
}

VIcon* VWinLookHandler::GetArrowIcon(int32_t kind) {
    if (kind < 26 || kind > 30) return nullptr;
    // Kind 29 already gives slot 3; kind 30 would give 4, one past the array, so it is folded onto
    // the same slot.
    const size_t slot = kind == 30 ? 3 : static_cast<size_t>(kind - 26);
    return LoadLookIcon(fArrowIcons[slot], kArrowNames[slot]);
}

VIcon* VWinLookHandler::GetButtonIcon(int32_t kind, int32_t state) {
    // The slot indexes the icon and name arrays without a check here, so the mapping has to stay
    // within 0 to 8.
    const size_t slot = static_cast<size_t>(LookIconSlotOfState(state));
    if (kind == 13) return LoadLookIcon(fCheckIcons[slot], kCheckNames[slot]);
    if (kind == 12) return LoadLookIcon(fRadioIcons[slot], kRadioNames[slot]);
    return nullptr;
}

PackedColor VWinLookHandler::GetColor(int32_t code) {
    return LookColorFromTable(kWinColors, code);
}

bool VWinLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                              uint8_t* italic) {
    // All four outputs are required; if one is null, none is written.
    if (!name || !size || !bold || !italic) return false;
    if (kind == kLookFontApplication)
        SetPlainFont(name, size, bold, italic, kWindowsApplicationFont, kLookApplicationFontSize);
    else
        SetPlainFont(name, size, bold, italic, kWindowsFont, kLookSmallFontSize);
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
        // Asked through the virtual method, so these three follow the layout width, even where a
        // subclass overrides it.
        return GetMetric(kLookMetricScrollBarLayoutWidth);
    case kLookMetric10:
        return kLookMetric10Value;
    case kLookMetricDisclosureWidth:
        return kLookDisclosureWidth;
    case kLookMetricListHeaderHeight:
        return kWindowsListHeaderHeight;
    default:
        return 0;
    }
}
