/*
 * Answers the grey look's colours, fonts and metrics. A colour code is looked up first in the
 * accent table shared by all instances, when one is held, and then in kCopColors, where two
 * markers are worked out from the system highlight at each call. Fonts and scroll bar measures are
 * asked of the system each time, so they follow a change of its settings. The icons belong to each
 * handler, but the accent table outlives them all until DisposeCopAccentTable.
 */
#include "drawing/VCopLookHandler.h"

#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"

namespace {

// Must match the entries of kCopColors: std::array refuses extra initialisers but fills missing
// ones with 0, which would read as black.
constexpr int32_t kColorCodeCount = 66;
constexpr int32_t kNo = kNoLookColor;
// Markers: the selection (the highlight, black for a white one) and the text on it (black
// unless the highlight is black or white, then white).
constexpr int32_t kSelection = -3;
// Both markers are negative, so neither can equal a colour of the table, and they differ from kNo
// (-1), which GetColor hands on as it stands.
constexpr int32_t kTextOnSelection = -4;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;

// Codes 49 to 58 and 34 are the theme's accent colours; these stand in while there is no accent
// table.
constexpr std::array<int32_t, kColorCodeCount> kCopColors = {
    // 0 to 16: the grey ramp and the pure colours
    0xFFFFFF, 0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080, 0x686868, 0x4D4D4D, 0x343434,
    0x1A1A1A, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00,
    // 17 to 36
    0xDDDDDD, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF, 0x888888, 0x666666, 0x999999, 0xFFFFFF, 0x000000,
    0x000000, 0xFFFFFF, kTextOnSelection, 0x888888, kSelection, 0x000000, 0xFFFFFF, 0xDDDDDD,
    0x993333, 0xFFFFFF, 0xAAFFFF,
    // 37 to 48
    0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB, 0xAAAAAA, 0x999999, 0x888888, 0x777777, 0x666666, kNo,
    0x444444, 0x222222,
    // 49 to 58
    0xEEEEEE, 0xFFCCCC, 0xFF9999, 0xCC6666, 0x993333, 0x880000, 0x550000, 0x000000, 0xCC6666,
    0x880000,
    // 59 to 65
    kNo, 0xBBBBBB, kTextOnSelection, 0xBBBBBB, kNo, kNo, 0x888888};

constexpr int16_t kSmallFontSize = 9;
constexpr int16_t kApplicationFontSize = 10;

// Metric answers of fixed value.
constexpr int32_t kMetric7 = 24;
constexpr int32_t kDropDownArrowBoxWidth = 22;
constexpr int32_t kMetric10 = 18;

// The accent table keeps entries 0 to 7 at least: codes 49 to 56 read them all.
constexpr int16_t kLeastAccentTableSize = 7;
constexpr int32_t kFirstAccentCode = 49;
constexpr int32_t kLastRampAccentCode = 56;
constexpr int32_t kAccentCode34 = 34;
constexpr int32_t kAccentCode57 = 57;
constexpr int32_t kAccentCode58 = 58;
// The theme's accent colours, shared by every grey look; null while none is kept.
struct CopAccentState {
    CTabHandle table = nullptr;
};
CopAccentState gCopAccents;

// The accent entry a colour code reads, or -1 for a code that is no accent.
int32_t AccentEntryOf(int32_t code) {
    if (code >= kFirstAccentCode && code <= kLastRampAccentCode) return code - kFirstAccentCode;
    // These three share entries with the ramp: 34 reads the entry of code 53, 57 that of 52 and 58
    // that of 54. kCopColors repeats its values in the same way.
    switch (code) {
    case kAccentCode34:
        return 4;
    case kAccentCode57:
        return 3;
    case kAccentCode58:
        return 5;
    default:
        return -1;
    }
}

// The entries a table handle really holds, by its size; -1 for none.
int32_t LastHeldEntry(CTabHandle table) {
    if (!table || !*table) return -1;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(table));
    if (bytes < kColorTableHeaderSize) return -1;
    // ctSize is the index of the last entry, not a count, hence the - 1. With an 8-byte header and
    // 8-byte entries, a handle of 72 bytes holds entries 0 to 7 and gives 7. The smaller of the
    // two answers wins, so a ctSize larger than the block cannot lead a read past its end.
    const int32_t held = (bytes - kColorTableHeaderSize) / kColorSpecSize - 1;
    return std::min<int32_t>(held, (*table)->ctSize);
}

// Entry i of the kept table with the low byte of each component, or kNone past its last entry.
PackedColor AccentColor(int32_t entry) {
    CTabHandle table = gCopAccents.table;
    // Also covers a null table, for which LastHeldEntry gives -1, before the handle is
    // dereferenced.
    if (entry < 0 || entry > LastHeldEntry(table)) return PackedColor::kNone;
    ColorSpec spec{};
    std::memcpy(&spec,
                reinterpret_cast<const uint8_t*>(*table) + kColorTableHeaderSize +
                    static_cast<size_t>(entry) * kColorSpecSize,
                sizeof spec);
    return PackedColorFromBytes(static_cast<uint8_t>(spec.rgb.red & 0xFF),
                                static_cast<uint8_t>(spec.rgb.green & 0xFF),
                                static_cast<uint8_t>(spec.rgb.blue & 0xFF));
}

int32_t ThemeScrollBarWidth() {
    int32_t width = kClassicScrollBarWidth;
    // Set again on failure, so that the answer does not depend on what the call left in width.
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr) width = kClassicScrollBarWidth;
    return width;
}

} // namespace

void LoadCopAccentTable() {
    // A table already held is kept, so repeated calls neither leak it nor ask the theme again.
    if (gCopAccents.table) return;
    CTabHandle table = nullptr;
    if (GetThemeAccentColors(&table) != noErr || !table) return;
    // A short table is disposed here because it was never stored; one that is stored belongs to
    // gCopAccents.
    if (LastHeldEntry(table) < kLeastAccentTableSize) {
        DisposeCTable(table);
        return;
    }
    gCopAccents.table = table;
}

// Writes through name without a check; GetFont tests it before calling.
void GetSystemFontFamilyName(VString* name) {
    Str255 family{};
    GetFontName(GetSysFont(), family);
    name->FromMacPString(family);
}

void GetApplicationFontFamilyName(VString* name) {
    Str255 family{};
    GetFontName(GetAppFont(), family);
    name->FromMacPString(family);
}

int16_t GetSystemFontSizeNow() {
    return GetDefFontSize();
}

bool HasCopAccentTable() {
    return gCopAccents.table != nullptr;
}

void DisposeCopAccentTable() {
    if (gCopAccents.table) DisposeCTable(gCopAccents.table);
    gCopAccents.table = nullptr;
}

// Slots whose icon was never loaded are null, and deleting null does nothing. The accent table is
// left alone because other handlers share it.
VCopLookHandler::~VCopLookHandler() {
    for (VIcon*& icon : fCheckIcons) {
        delete icon;
        icon = nullptr;
    }
    for (VIcon*& icon : fRadioIcons) {
        delete icon;
        icon = nullptr;
    }
    delete fArrowIcon;
    fArrowIcon = nullptr;
}

PackedColor VCopLookHandler::GetColor(int32_t code) {
    if (code < 0 || code >= kColorCodeCount) return PackedColor::kNone;
    if (gCopAccents.table) {
        const int32_t entry = AccentEntryOf(code);
        if (entry >= 0) {
            const PackedColor accent = AccentColor(entry);
            // An accent that cannot be read falls through to the built-in colour of the same code.
            if (accent != PackedColor::kNone) return accent;
        }
    }
    const int32_t v = kCopColors[static_cast<size_t>(code)];
    if (v == kSelection) {
        const PackedColor h = SystemHighlightColor();
        // Keeps the selection visible on white. With a highlight of 0xFFFFFF code 30 gives black
        // and code 28 gives white; with 0xFFCCCC they give 0xFFCCCC and black.
        return PackedColorValue(h) == kWhite ? MakePackedColor(kBlack) : h;
    }
    if (v == kTextOnSelection) {
        const int32_t h = PackedColorValue(SystemHighlightColor());
        return MakePackedColor(h == kWhite || h == kBlack ? kWhite : kBlack);
    }
    return MakePackedColor(v);
}

bool VCopLookHandler::GetFont(CGrafPtr, int32_t kind, VString* name, int16_t* size, uint8_t* bold,
                              uint8_t* italic) {
    // Checked before anything is written, so a false answer leaves the outputs untouched.
    if (kind < 0 || kind > kLastLookFont || !name || !size || !bold || !italic) return false;
    *italic = 0;
    *bold = 0;
    switch (kind) {
    case 0:
    case 2:
        GetSystemFontFamilyName(name);
        *size = GetSystemFontSizeNow();
        break;
    case 1:
    case 3:
        GetApplicationFontFamilyName(name);
        *size = kSmallFontSize;
        *bold = 1;
        break;
    case kLookFontApplication:
        GetApplicationFontFamilyName(name);
        *size = kApplicationFontSize;
        break;
    default:
        GetApplicationFontFamilyName(name);
        *size = kSmallFontSize;
        break;
    }
    return true;
}

bool AppearanceThumbIsProportional(bool newAppearance) {
    ThemeScrollBarThumbStyle style = kThemeScrollBarThumbNormal;
    // When newAppearance is false the && stops before the Appearance call; a failing call also
    // answers false.
    return newAppearance && GetThemeScrollBarThumbStyle(&style) == noErr &&
           style == kThemeScrollBarThumbProportional;
}

bool AppearanceArrowsAreTogether(bool newAppearance) {
    ThemeScrollBarArrowStyle style = kThemeScrollBarArrowsSingle;
    return newAppearance && GetThemeScrollBarArrowStyle(&style, nullptr) == noErr &&
           style == kThemeScrollBarArrowsLowerRight;
}

int32_t VCopLookHandler::GetMetric(int32_t code) {
    switch (code) {
    case kLookMetricProportionalThumb:
        return AppearanceThumbIsProportional(fNewAppearance) ? 1 : 0;
    case kLookMetricScrollBarWidth:
    case kLookMetricScrollBarLayoutWidth:
    // The thumb is as long as the bar is wide, so it shares the width's answer.
    case kLookMetricThumbLength:
    case kLookMetricSmallScrollBarWidth:
        return ThemeScrollBarWidth();
    case kLookMetricArrowsTogether:
        return AppearanceArrowsAreTogether(fNewAppearance) ? 1 : 0;
    case kLookMetric7:
        return kMetric7;
    case kLookMetricDropDownButtonWidth:
    case kLookMetric9:
        return kDropDownArrowBoxWidth;
    case kLookMetric10:
        return kMetric10;
    // An unknown code gives 0, which a caller cannot tell from the "no" of the two yes-or-no
    // metrics.
    default:
        return 0;
    }
}
