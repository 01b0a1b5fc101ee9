/*
 * Answers colour codes for the looks and keeps the handler object of each look number. A handler
 * finds a code in its look's table or asks the system theme, and markers in a table are worked out
 * from the user's highlight colour at that moment. CreateLookHandlers fills the handler table and
 * then registers CurrentLookColor, through which the toolbox gets the current look's colours. The
 * current look comes from the platform look source, or is the default without one.
 */
#include "drawing/LookHandlers.h"

#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <array>

#include "toolbox/system/Colors.h"

bool VLookHandler::DrawWidget(VPainter*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              const VString*, void*) {
    return false;
}

// The output parameters stay untouched, so a caller must test the result before reading them.
bool VLookHandler::GetFont(CGrafPtr, int32_t, VString*, int16_t*, uint8_t*, uint8_t*) {
    return false;
}

namespace {

// Table marker: the user's text highlight colour, read at each call.
constexpr int32_t kHighlight = -2;
constexpr int32_t kNo = kNoLookColor;
// Codes run from 0 to 65: 17 from the ramp, then 20, 22 and 7. A table with too few entries still
// compiles, and its missing last codes become 0, which is black.
constexpr int32_t kColorCodeCount = 66;
// The theme's colours are asked as a 32-bit colour device would show them.
constexpr int16_t kThemeColorDepth = 32;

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

// Colour values hold blue in the high byte, so 0x800000 is a dark blue. It is fixed at codes 30
// and 62, where the Mac table follows the user's highlight.
constexpr ColorTable kWinColors = {
    KZ_LOOK_RAMP, 0xC0C0C0, 0xC0C0C0, 0xE0E0E0, 0xE0E0E0, 0x7F7F7F, 0x7F7F7F, 0x999999, 0x000000,
    0x000000,     0x000000, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x800000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0x800000,     0xFFFFFF, 0xAAFFFF, kNo,      kNo,      kNo,      kNo,      kNo,      kNo,
    kNo,          kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      kNo,
    kNo,          kNo,      kNo,      kNo,      kNo,      kNo,      kNo,      0xE0E0E0, 0x505050,
    0xFFFFFF,     0x800000, kNo,      kNo,      0xAAAAAA};

// The framework's own look. Markers: the selection (the highlight, black for a white one),
// and the text on it (black unless the highlight is black or white, then white).
constexpr int32_t kCopSelection = -3;
// The markers are negative, so they cannot be mistaken for a colour, which lies between 0 and
// 0xFFFFFF.
constexpr int32_t kCopTextOnSelection = -4;
// Codes 49 to 58 and 34 are the theme's accent colours; these stand in while the system gives
// no accent table.
constexpr ColorTable kCopColors = {
    KZ_LOOK_RAMP,
    // 17 to 36
    0xDDDDDD, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF, 0x888888, 0x666666, 0x999999, 0xFFFFFF, 0x000000,
    0x000000, 0xFFFFFF, kCopTextOnSelection, 0x888888, kCopSelection, 0x000000, 0xFFFFFF, 0xDDDDDD,
    0x993333, 0xFFFFFF, 0xAAFFFF,
    // 37 to 48
    0xEEEEEE, 0xDDDDDD, 0xCCCCCC, 0xBBBBBB, 0xAAAAAA, 0x999999, 0x888888, 0x777777, 0x666666, kNo,
    0x444444, 0x222222,
    // 49 to 58
    0xEEEEEE, 0xFFCCCC, 0xFF9999, 0xCC6666, 0x993333, 0x880000, 0x550000, 0x000000, 0xCC6666,
    0x880000,
    // 59 to 65
    kNo, 0xBBBBBB, kCopTextOnSelection, 0xBBBBBB, kNo, kNo, 0x888888};

#undef KZ_LOOK_RAMP

constexpr int32_t kColorWhite = 0xFFFFFF;
constexpr int32_t kColorBlack = 0x000000;

// A 16-bit-per-channel colour as a colour value: the high byte of each channel.
int32_t ColorValueOf(const RGBColor& c) {
    // Red goes to the low byte and blue to the high one: red 0x1234, green 0x5678 and blue 0x9ABC
    // give 0x9A5612.
    return static_cast<int32_t>((c.red >> 8) | (c.green & 0xFF00) |
                                (static_cast<uint32_t>(c.blue >> 8) << 16));
}

int32_t HighlightColor() {
    RGBColor c{};
    LMGetHiliteRGB(&c);
    return ColorValueOf(c);
}

int32_t Lookup(const ColorTable& table, int32_t code) {
    // The range is tested before the cast, since a negative code would become a huge index.
    if (code < 0 || code >= kColorCodeCount) return kNoLookColor;
    const int32_t v = table[static_cast<size_t>(code)];
    switch (v) {
    case kHighlight:
        return HighlightColor();
    case kCopSelection: {
        const int32_t h = HighlightColor();
        // This case and the next must agree for the text to stay readable: a white highlight gives
        // a black selection with white text, a black one the same, and a yellow one (0x00FFFF)
        // stays yellow with black text.
        return h == kColorWhite ? kColorBlack : h;
    }
    case kCopTextOnSelection: {
        const int32_t h = HighlightColor();
        return h == kColorWhite || h == kColorBlack ? kColorWhite : kColorBlack;
    }
    default:
        // Plain colours and kNo pass through unchanged.
        return v;
    }
}

// The look number is the index, with no offset; CreateLookHandlers leaves slot 0 null.
std::array<VLookHandler*, kLastLook + 1> gLookHandlers{};
PlatformLookSource gPlatformLookSource = nullptr;

int32_t ClampLook(int32_t look) {
    // A number out of range becomes the default look, not the nearest valid one.
    return look < kFirstLook || look > kLastLook ? kDefaultLook : look;
}

} // namespace

int32_t VMacLookHandler::GetColor(int32_t code) {
    return Lookup(kMacColors, code);
}

int32_t VWinLookHandler::GetColor(int32_t code) {
    return Lookup(kWinColors, code);
}

int32_t VCopLookHandler::GetColor(int32_t code) {
    return Lookup(kCopColors, code);
}

int32_t VMacThemeLookHandler::GetColor(int32_t code) {
    RGBColor c{};
    // Starting from an error sends a code without a case below to the fallback, just like a theme
    // call that fails.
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
    return err == noErr ? ColorValueOf(c) : fFallback.GetColor(code);
}

namespace {

// The toolbox's look colours ask the current handler first.
bool CurrentLookColor(int32_t index, int32_t* color) {
    VLookHandler* handler = GetCurrentLookHandler();
    // Without a handler, color is left unset and false says so.
    if (!handler) return false;
    *color = handler->GetColor(index);
    // True means only that a handler answered; the colour may still be kNoLookColor.
    return true;
}

} // namespace

void CreateLookHandlers() {
    // Frees the handlers of an earlier call, which the assignments below would otherwise leak.
    DisposeLookHandlers();
    gLookHandlers[1] = new VMacLookHandler;
    // Looks of the same class still get an object each, because DisposeLookHandlers deletes slot
    // by slot and would delete a shared one twice.
    gLookHandlers[2] = new VWinLookHandler;
    gLookHandlers[3] = new VWinLookHandler;
    gLookHandlers[4] = new VMacThemeLookHandler;
    gLookHandlers[5] = new VMacThemeLookHandler;
    gLookHandlers[6] = new VMacThemeLookHandler;
    gLookHandlers[7] = new VMacLookHandler;
    // Registered last, when the handlers it reaches exist.
    SetLookColorSource(CurrentLookColor);
}

void DisposeLookHandlers() {
    // The source is withdrawn first, so no colour request through it can reach a deleted handler.
    SetLookColorSource(nullptr);
    for (VLookHandler*& handler : gLookHandlers) {
        delete handler;
        // The slot is nulled through the reference, which makes a second disposal harmless and
        // lets GetPainterLookHandler answer null.
        handler = nullptr;
    }
}

// The handler stays owned by the table: callers must not delete it or keep it past
// DisposeLookHandlers. Null before the handlers are created.
VLookHandler* GetPainterLookHandler(int32_t look) {
    return gLookHandlers[static_cast<size_t>(ClampLook(look))];
}

VLookHandler* GetCurrentLookHandler() {
    // The source's answer may be out of range, as GetPainterLookHandler clamps it.
    return GetPainterLookHandler(gPlatformLookSource ? gPlatformLookSource() : kDefaultLook);
}

void SetPlatformLookSource(PlatformLookSource source) {
    // Null brings back the default look. Disposing the handlers does not clear the source, so it
    // also serves the next set.
    gPlatformLookSource = source;
}

PlatformLookSource GetPlatformLookSource() {
    return gPlatformLookSource;
}
