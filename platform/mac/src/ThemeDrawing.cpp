// The theme's drawing: buttons, frames, groups, tabs, tracks and arrows painted as plain
// renditions from the theme table below, the drawing state, pens, backgrounds and text colours,
// and the callback descriptors. Every call is recorded (ThemeRecorder.h).
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "QuickDrawState.h"
#include "ThemePaint.h"
#include "ThemeRecorder.h"
#include "WindowPorts.h"

namespace kzplat::appearance {
// Raised by the New...UPP calls for a routine that is not null and lowered by the matching Dispose
// calls, so balanced use brings it back to where it began.
extern long gLiveCallbacks;
// Raised when GetThemeDrawingState hands out a state and lowered when one is freed, by
// SetThemeDrawingState with its dispose flag or by DisposeThemeDrawingState.
extern long gLiveDrawingStates;
} // namespace kzplat::appearance

using kzplat::appearance::Answer;
using kzplat::appearance::Record;
using kzplat::appearance::RectText;
using Paint = kzplat::appearance::ThemePaint;

namespace {

// --- the theme table ---

enum class Shape { Push, Check, Radio, Bevel, Arrow, Popup, Disclosure, IncDec, Header, Round };

// The order is left, top, right, bottom, unlike QuickDraw's Rect, which starts with top. The brace
// lists in the button table rely on this order.
struct Inset {
    int16_t left, top, right, bottom;
};

struct ButtonLook {
    Shape shape;
    // The label's part of the bounds: the bounds moved in by these.
    Inset content;
    // The bounds the button covers beyond its own: moved out by these.
    Inset outset;
    // Check boxes and radio buttons: the side of the mark, and the height of the band the
    // button covers, centred on the bounds.
    int16_t mark;
    // Also the sign of a check box or radio button: where it is not 0, Background uses the band
    // instead of the outset, and the focus ring goes round the mark instead of the whole bounds.
    int16_t band;
    // Corner oval of a rounded body (0: square corners).
    int16_t corner;
};

constexpr Inset kNone{0, 0, 0, 0};
// The second pixel at the bottom makes room for the shadow line, which PaintButton draws on the
// row just below the bounds.
constexpr Inset kShadow{1, 1, 1, 2};

// Indexed directly by the button kind, so the order of the rows is the kinds' numbering, and
// callers must refuse a kind above kThemeLastButtonKind first. A row left out at the end would not
// fail to compile: it would be zeroed and act as a push button without insets.
constexpr ButtonLook kButtons[kThemeLastButtonKind + 1] = {
    {Shape::Push, {10, 2, 10, 3}, kShadow, 0, 0, 8}, // 0 push button
    {Shape::Check, {18, 0, 0, 0}, kNone, 14, 16, 0}, // 1 check box
    {Shape::Radio, {18, 0, 0, 0}, kNone, 14, 16, 0}, // 2 radio button
    {Shape::Bevel, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 3 bevel button
    {Shape::Arrow, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 4 arrow button
    {Shape::Popup, {8, 2, 24, 3}, kShadow, 0, 0, 8}, // 5 pop-up button
    {Shape::Disclosure, kNone, kNone, 0, 0, 0},      // 6 disclosure button
    {Shape::IncDec, kNone, kNone, 0, 0, 0},          // 7 little arrows
    {Shape::Bevel, {2, 2, 2, 2}, kNone, 0, 0, 0},    // 8 small bevel button
    {Shape::Bevel, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 9 medium bevel button
    {Shape::Header, {4, 1, 4, 1}, kNone, 0, 0, 0},   // 10 list header button
    {Shape::Round, {4, 4, 4, 4}, kNone, 0, 0, 0},    // 11 round button
    {Shape::Round, {5, 5, 5, 5}, kNone, 0, 0, 0},    // 12 large round button
    {Shape::Check, {16, 0, 0, 0}, kNone, 12, 14, 0}, // 13 small check box
    {Shape::Radio, {16, 0, 0, 0}, kNone, 12, 14, 0}, // 14 small radio button
    {Shape::Bevel, {4, 3, 4, 3}, kNone, 0, 0, 6},    // 15 rounded bevel button
    {Shape::Popup, {4, 2, 22, 3}, kShadow, 0, 0, 4}, // 16 combo box
    {Shape::Popup, {6, 1, 20, 2}, kShadow, 0, 0, 6}, // 17 small combo box
    {Shape::Popup, {5, 1, 16, 1}, kShadow, 0, 0, 4}, // 18 mini combo box
    {Shape::Check, {14, 0, 0, 0}, kNone, 10, 11, 0}, // 19 mini check box
    {Shape::Radio, {14, 0, 0, 0}, kNone, 10, 11, 0}, // 20 mini radio button
    {Shape::Bevel, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 21
    {Shape::Popup, {6, 1, 20, 2}, kShadow, 0, 0, 6}, // 22 small pop-up button
    {Shape::Popup, {5, 1, 16, 1}, kShadow, 0, 0, 4}, // 23 mini pop-up button
    {Shape::Bevel, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 24
    {Shape::Bevel, {3, 3, 3, 3}, kNone, 0, 0, 0},    // 25
    {Shape::Push, {8, 2, 8, 2}, kShadow, 0, 0, 6},   // 26 small push button
    {Shape::Push, {6, 1, 6, 1}, kShadow, 0, 0, 4},   // 27 mini push button
};

// The width of a pop-up button's arrow part.
constexpr int16_t kPopupArrowPart = 20;
// The focus ring: 2 pixels wide, its outer edge 3 pixels outside what it rings.
constexpr int16_t kFocusOutset = 3;
// With the outset of 3 this leaves one free pixel between the ring and what it rings, which is
// where DrawThemeEditTextFrame puts its frame.
constexpr int16_t kFocusWidth = 2;

constexpr RGBColor Grey(uint16_t g) {
    return RGBColor{g, g, g};
}

// The colours of a drawing state: the body, its frame and its marks (check marks, dots,
// arrows).
struct StateInk {
    RGBColor fill, frame, mark;
};

StateInk InkOf(ThemeDrawState state) {
    switch (state) {
    case kThemeStatePressed:
        return {{0x9C9C, 0xC6C6, 0xEFEF}, {0x3939, 0x5A5A, 0x9494}, Grey(0)};
    case kThemeStateInactive:
        return {Grey(0xEEEE), Grey(0xA5A5), Grey(0x7F7F)};
    case kThemeStateUnavailable:
        return {Grey(0xF4F4), Grey(0xBDBD), Grey(0xA5A5)};
    case kThemeStateUnavailableInactive:
        return {Grey(0xF0F0), Grey(0xC6C6), Grey(0xB5B5)};
    default: // active, and any other state
        return {Grey(0xF8F8), Grey(0x6E6E), Grey(0)};
    }
}

constexpr RGBColor kOnFill = Grey(0xD6D6); // a sticky bevel or header that is on
constexpr RGBColor kHeaderOnFill{0xBBBB, 0xD4D4, 0xF0F0};
constexpr RGBColor kDefaultRing{0x3838, 0x7575, 0xD7D7};
constexpr RGBColor kFocusRing{0x6B6B, 0x9F9F, 0xE8E8};
constexpr RGBColor kShadowLine = Grey(0xC6C6);
constexpr RGBColor kLight = Grey(0xFFFF);
constexpr RGBColor kBevelDark = Grey(0xA5A5);
constexpr RGBColor kTrackFill{0x3838, 0x7575, 0xD7D7};
constexpr RGBColor kTrackFillInactive = Grey(0xB5B5);
constexpr RGBColor kTrackGroove = Grey(0xE0E0);
constexpr RGBColor kGroupFrame = Grey(0x9C9C);
constexpr RGBColor kGroupFrameInactive = Grey(0xC6C6);
constexpr RGBColor kListFrame = Grey(0x8C8C);

// Pressed counts as active, so a default button keeps its blue ring while it is held down.
bool Active(ThemeDrawState state) {
    return state == kThemeStateActive || state == kThemeStatePressed;
}

// --- painting ---

// The current port's depth and whether it is a colour device, for the callbacks.
int16_t CurrentDepth() {
    GrafPtr port = nullptr;
    GetPort(&port);
    // Callers work out the colour flag themselves as depth > 7, so 8 bits a pixel and up count as
    // colour.
    return kzplat::ports::PortDepth(port);
}

// Negative amounts move the edges inward, as for the inner default ring and the radio dot. Unlike
// Inside, this does not stop a small rectangle from turning inside out, so the size has to be
// known to suffice beforehand.
Rect Outset(const Rect& r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    return Paint::Box(int32_t{r.left} - l, int32_t{r.top} - t, int32_t{r.right} + rr,
                      int32_t{r.bottom} + b);
}

// The rectangle moved in by the inset, never turned inside out.
Rect Inside(const Rect& r, const Inset& in) {
    // A push button from 0 to 12 across has side insets of 10, which gives l = 10 and rr = 2. rr
    // is then raised to 10, so the label gets an empty rectangle and not one of negative width.
    int32_t l = int32_t{r.left} + in.left, t = int32_t{r.top} + in.top;
    int32_t rr = int32_t{r.right} - in.right, b = int32_t{r.bottom} - in.bottom;
    if (rr < l) rr = l;
    if (b < t) b = t;
    return Paint::Box(l, t, rr, b);
}

std::string Hex(uint32_t v) {
    // Large enough for any value: the prefix, eight digits and the terminator take 11 characters.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Shared by the button calls and the label callback, so their records describe a button in the
// same words. The adornment is in hexadecimal because it is a set of flags.
std::string InfoText(ThemeButtonKind kind, const ThemeButtonDrawInfo& info) {
    return "kind " + std::to_string(kind) + " state " + std::to_string(info.state) + " value " +
           std::to_string(info.value) + " adornment " + Hex(info.adornment);
}

// The band a check box or radio button covers: its mark's height, centred on the bounds.
Rect Band(const Rect& r, const ButtonLook& look) {
    // Bounds from 0 to 20 down with a band of 16 give mid 10 and a band from 2 to 18. Bounds
    // shorter than the band are exceeded on both sides: 0 to 10 gives -3 to 13. Across, the band
    // keeps the full width, since the label is part of the button.
    const int32_t mid = (int32_t{r.top} + r.bottom) / 2;
    const int32_t top = mid - look.band / 2;
    return Paint::Box(r.left, top, r.right, top + look.band);
}

// The area handed to the erase callback, which has to cover whatever PaintButton may touch. A push
// button at 0,0 to 80,20 (across, down) gives -1,-1 to 81,22, and -4,-4 to 84,25 with focus. The
// kind must have been checked, as it indexes the table.
Rect Background(const Rect& r, ThemeButtonKind kind, const ThemeButtonDrawInfo& info) {
    const ButtonLook& look = kButtons[kind];
    Rect out = look.band ? Band(r, look)
                         : Outset(r, look.outset.left, look.outset.top, look.outset.right,
                                  look.outset.bottom);
    if (info.adornment & kThemeAdornmentFocus)
        out = Outset(out, kFocusOutset, kFocusOutset, kFocusOutset, kFocusOutset);
    return out;
}

// Depends on the kind alone, so a label does not shift when the state, value or adornment changes.
// A push button at 0,0 to 80,20 leaves 10,2 to 70,17.
Rect Content(const Rect& r, ThemeButtonKind kind) {
    return Inside(r, kButtons[kind].content);
}

// The mark of a check box or radio button: its side, at the left, centred vertically.
Rect MarkBox(const Rect& r, const ButtonLook& look) {
    // For a full-size check box in bounds from 0 to 20 down, mid is 10 and the 14-pixel mark runs
    // from 3 to 17. Across it runs from 2 to 16, two pixels short of the content, which starts at
    // 18.
    const int32_t mid = (int32_t{r.top} + r.bottom) / 2;
    const int32_t top = mid - look.mark / 2;
    return Paint::Box(int32_t{r.left} + 2, top, int32_t{r.left} + 2 + look.mark, top + look.mark);
}

// Fills, then draws the raised edges, then frames, so the outline ends up on top. The fill for
// `on` wins over the state's: a bevel that is both on and pressed shows kOnFill, not the pressed
// blue.
void PaintBevelBody(Paint& p, const Rect& r, const StateInk& ink, bool on, int16_t corner) {
    p.FillRound(r, corner, on ? kOnFill : ink.fill);
    // The edges are straight lines one pixel inside the frame, so a rounded body goes without
    // them. In a body 2 pixels wide or high they would run backwards, from left + 1 to right - 2.
    if (corner == 0 && r.right - r.left > 2 && r.bottom - r.top > 2) {
        p.Line(r.left + 1, r.top + 1, r.right - 2, r.top + 1, kLight);
        p.Line(r.left + 1, r.top + 1, r.left + 1, r.bottom - 2, kLight);
        // Starts one pixel further in than the light lines, which leaves them the bottom left
        // corner; the dark right-hand line likewise leaves them the top right one.
        p.Line(r.left + 2, r.bottom - 2, r.right - 2, r.bottom - 2, kBevelDark);
        p.Line(r.right - 2, r.top + 2, r.right - 2, r.bottom - 2, kBevelDark);
    }
    p.FrameRound(r, corner, ink.frame);
}

// Paints everything but the label, which DrawThemeButton leaves to the callback afterwards. The
// shape from the table picks the drawing, the state picks the colours, and the focus ring comes
// last for all shapes. A value other than on or mixed is drawn as off. The caller must have
// checked the kind.
void PaintButton(const Rect& r, ThemeButtonKind kind, const ThemeButtonDrawInfo& info) {
    const ButtonLook& look = kButtons[kind];
    const StateInk ink = InkOf(info.state);
    const bool on = info.value == kThemeButtonOn;
    const bool mixed = info.value == kThemeButtonMixed;
    Paint p;
    switch (look.shape) {
    case Shape::Push:
    case Shape::Popup: {
        // The flag matters for pop-up shapes only: the arrow then takes the whole width and loses
        // its dividing line.
        const bool arrowOnly =
            look.shape == Shape::Popup && (info.adornment & kThemeAdornmentArrowDownArrow);
        // The row r.bottom is already outside the bounds, because a rectangle's bottom edge is
        // exclusive. It is covered by kShadow's outset, so an erase with the background bounds
        // removes it. Buttons 4 pixels high or less go without.
        if (r.bottom - r.top > 4) p.Line(r.left + 2, r.bottom, r.right - 3, r.bottom, kShadowLine);
        p.FillRound(r, look.corner, ink.fill);
        p.FrameRound(r, look.corner, ink.frame);
        // The default ring is two nested frames of one pixel, the outer one over the plain frame
        // just drawn. The size test leaves the inner one at least a pixel: 3 wide becomes 1.
        if ((info.adornment & kThemeAdornmentDefault) && r.right - r.left > 2 &&
            r.bottom - r.top > 2) {
            const Rect inner = Outset(r, -1, -1, -1, -1);
            p.FrameRound(r, look.corner, Active(info.state) ? kDefaultRing : ink.frame);
            // The inner corner oval is 2 smaller, because the rectangle lost a pixel on each side;
            // it stops at 0, a square corner.
            p.FrameRound(inner, std::max(0, look.corner - 2),
                         Active(info.state) ? kDefaultRing : ink.frame);
        }
        if (look.shape == Shape::Popup) {
            // A pop-up button 80 wide has its arrow from 60 to 80, and its label ends at 56 by the
            // content inset of 24. A button narrower than 20 gives its whole width to the arrow,
            // so the part does not stick out at the left.
            const int32_t part =
                arrowOnly ? r.right - r.left : std::min<int32_t>(kPopupArrowPart, r.right - r.left);
            const Rect arrow = Paint::Box(int32_t{r.right} - part, r.top, r.right, r.bottom);
            if (!arrowOnly) p.Line(arrow.left, r.top + 1, arrow.left, r.bottom - 2, ink.frame);
            p.Triangle(arrow, 7, kThemeArrowDown, ink.mark);
        }
        break;
    }
    case Shape::Check:
    case Shape::Radio: {
        const Rect box = MarkBox(r, look);
        // Integer division cuts toward zero: a mark of 14 moves each side in by 4 and leaves a dot
        // of 6, a mark of 10 moves in by 3 and leaves 4. Only radio buttons paint it.
        const Rect dot =
            Outset(box, -look.mark / 3, -look.mark / 3, -look.mark / 3, -look.mark / 3);
        if (look.shape == Shape::Check) {
            p.Fill(box, ink.fill);
            p.Frame(box, ink.frame);
            if (on) {
                // The mark is two crossing diagonals. In a 14-pixel box they run between 3 and 10
                // both ways, which leaves the same margin on all four sides.
                p.Line(box.left + 3, box.top + 3, box.right - 4, box.bottom - 4, ink.mark);
                p.Line(box.left + 3, box.bottom - 4, box.right - 4, box.top + 3, ink.mark);
            }
        } else {
            p.FillOval(box, ink.fill);
            p.FrameOval(box, ink.frame);
            if (on) p.FillOval(dot, ink.mark);
        }
        // Check boxes and radio buttons share the mixed mark, a bar 2 pixels high across the
        // middle. It cannot meet the on mark, since one value is compared with both.
        if (mixed) {
            const int32_t mid = (int32_t{box.top} + box.bottom) / 2;
            p.Fill(Paint::Box(box.left + 3, mid - 1, box.right - 3, mid + 1), ink.mark);
        }
        break;
    }
    case Shape::Bevel:
        PaintBevelBody(p, r, ink, on, look.corner);
        break;
    // The value is ignored: the body follows the state only, and the arrow points down unless the
    // sort-up flag turns it.
    case Shape::Arrow:
        PaintBevelBody(p, r, ink, false, 0);
        p.Triangle(r, 7,
                   (info.adornment & kThemeAdornmentHeaderButtonSortUp) ? kThemeArrowUp
                                                                        : kThemeArrowDown,
                   ink.mark);
        break;
    // Only a triangle is painted, without a body beneath. When the button opens or closes, the
    // earlier arrow stays visible unless the erase callback or the caller clears it first.
    case Shape::Disclosure: {
        ThemeArrowOrientation way = kThemeArrowRight;
        if (on)
            way = (info.adornment & kThemeAdornmentRightToLeft) ? kThemeArrowUp : kThemeArrowDown;
        else if (info.adornment & kThemeAdornmentRightToLeft)
            way = kThemeArrowLeft;
        p.Triangle(r, 9, way, ink.mark);
        break;
    }
    case Shape::IncDec: {
        // One state covers both halves, so a pressed control darkens as a whole and does not show
        // which arrow is held.
        PaintBevelBody(p, r, ink, false, 0);
        const int32_t mid = (int32_t{r.top} + r.bottom) / 2;
        p.Triangle(Paint::Box(r.left, r.top, r.right, mid), 5, kThemeArrowUp, ink.mark);
        p.Triangle(Paint::Box(r.left, mid, r.right, r.bottom), 5, kThemeArrowDown, ink.mark);
        break;
    }
    case Shape::Header: {
        p.Fill(r, on ? kHeaderOnFill : ink.fill);
        // Only the bottom and right edges are framed, so headers placed side by side have a single
        // line between them.
        p.Line(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, ink.frame);
        p.Line(r.right - 1, r.top, r.right - 1, r.bottom - 1, ink.frame);
        // The edge toward a selected neighbour takes the selected column's colour.
        if (info.adornment & kThemeAdornmentHeaderButtonLeftNeighborSelected)
            p.Line(r.left, r.top, r.left, r.bottom - 2, kHeaderOnFill);
        else if (info.adornment & kThemeAdornmentHeaderButtonRightNeighborSelected)
            p.Line(r.right - 2, r.top, r.right - 2, r.bottom - 2, kHeaderOnFill);
        // A slot 10 wide that ends 4 pixels from the right edge: a header from 0 to 100 has its
        // sort arrow between 86 and 96.
        const Rect sort = Paint::Box(int32_t{r.right} - 14, r.top, int32_t{r.right} - 4, r.bottom);
        // The up arrow follows its flag even on a header that is off. The down arrow has no flag
        // here and appears only when the header is on.
        if (info.adornment & kThemeAdornmentHeaderButtonSortUp)
            p.Triangle(sort, 7, kThemeArrowUp, ink.mark);
        else if (on)
            p.Triangle(sort, 7, kThemeArrowDown, ink.mark);
        break;
    }
    // The value makes no difference to a round button; only the state's colours change.
    case Shape::Round:
        p.FillOval(r, ink.fill);
        p.FrameOval(r, ink.frame);
        break;
    }
    // Check boxes and radio buttons are ringed at the mark, not round the label. That stays within
    // the erased area: a 14-pixel mark gives a ring 20 high, and the 16-pixel band grows to 22 in
    // Background.
    if (info.adornment & kThemeAdornmentFocus) {
        const Rect ring = Outset(look.band ? MarkBox(r, look) : r, kFocusOutset, kFocusOutset,
                                 kFocusOutset, kFocusOutset);
        p.Frame(ring, kFocusRing, kFocusWidth);
    }
}

// Refuses null only; an empty rectangle passes and goes on to the painting.
bool ValidRect(const Rect* r) {
    return r != nullptr;
}

} // namespace

// --- the drawing state ---

struct OpaqueThemeDrawingState {
    // A saved copy of a port's drawing state, whose address is the reference callers hold. The
    // caller owns it until it is disposed of by one of the two calls that free it.
    kzplat::ports::DrawingState state;
};

namespace {
// The references handed out and not yet freed. The set owns nothing: a reference is looked up here
// by its address before it is read, so a null, freed or foreign one is refused.
std::set<ThemeDrawingState>& LiveStates() {
    static std::set<ThemeDrawingState> states;
    return states;
}
} // namespace

OSStatus GetThemeDrawingState(ThemeDrawingState* outState) {
    if (!outState) {
        Record("GetThemeDrawingState", Answer(paramErr, 0));
        return paramErr;
    }
    *outState = nullptr;
    GrafPtr port = nullptr;
    GetPort(&port);
    try {
        // The pointer is held by a unique_ptr until it is listed. If the insertion throws, the
        // state is freed on the way out and the caller keeps the null stored above.
        auto s = std::make_unique<OpaqueThemeDrawingState>(
            OpaqueThemeDrawingState{kzplat::ports::SaveDrawingState(port)});
        LiveStates().insert(s.get());
        *outState = s.release();
    } catch (...) {
        Record("GetThemeDrawingState", Answer(memFullErr, 0));
        return memFullErr;
    }
    // Reached only once the state is listed and handed out, so a failed call leaves the count
    // alone.
    ++kzplat::appearance::gLiveDrawingStates;
    Record("GetThemeDrawingState", "");
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow) {
    // Tested before anything is read through the reference, and recorded either way.
    const bool live = LiveStates().count(inState) != 0;
    Record("SetThemeDrawingState",
           std::string(inDisposeNow ? "dispose" : "keep") + (live ? "" : " -> error -50"));
    if (!live) return paramErr;
    GrafPtr port = nullptr;
    GetPort(&port);
    // Restores into the port that is current now, which need not be the one the state was saved
    // from. A caller that switched ports has to switch back first.
    kzplat::ports::RestoreDrawingState(port, inState->state);
    // Without the flag the state stays listed and can be restored again; the caller then still has
    // to dispose of it.
    if (inDisposeNow) {
        LiveStates().erase(inState);
        delete inState;
        --kzplat::appearance::gLiveDrawingStates;
    }
    return noErr;
}

// Frees the state without restoring it, so whatever was changed in the port since the save stays
// changed.
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState) {
    const bool live = LiveStates().count(inState) != 0;
    Record("DisposeThemeDrawingState", live ? "" : "-> error -50");
    if (!live) return paramErr;
    // Taken out of the set before the delete, so disposing of the same reference again is refused
    // and does not free it twice.
    LiveStates().erase(inState);
    delete inState;
    --kzplat::appearance::gLiveDrawingStates;
    return noErr;
}

// --- pens, backgrounds and text colours ---

namespace {
// Describes one colour call for the record, for example "brush 3 depth 32 color 1". The error part
// is added only when the lookup failed.
std::string ColourArgs(const char* what, int16_t id, int16_t depth, Boolean color, OSStatus err) {
    return std::string(what) + " " + std::to_string(id) + " depth " + std::to_string(depth) +
           " color " + (color ? "1" : "0") +
           (err == noErr ? "" : " -> error " + std::to_string(err));
}
} // namespace

OSStatus SetThemePen(ThemeBrush inBrush, int16_t inDepth, Boolean inIsColorDevice) {
    RGBColor c{};
    const OSStatus err = kzplat::appearance::BrushColor(inBrush, &c);
    // Recorded before the result is looked at, so failed calls show up as well. The depth and the
    // device flag go no further than this record; the colour comes from the brush alone.
    Record("SetThemePen", ColourArgs("brush", inBrush, inDepth, inIsColorDevice, err));
    // An unknown brush leaves the port's foreground colour as it was.
    if (err == noErr) RGBForeColor(&c);
    return err;
}

OSStatus SetThemeBackground(ThemeBrush inBrush, int16_t inDepth, Boolean inIsColorDevice) {
    RGBColor c{};
    const OSStatus err = kzplat::appearance::BrushColor(inBrush, &c);
    Record("SetThemeBackground", ColourArgs("brush", inBrush, inDepth, inIsColorDevice, err));
    // Leaves before the port is touched, so a failed call changes neither the pattern nor the
    // colour.
    if (err != noErr) return err;
    Pattern white;
    GetQDGlobalsWhite(&white);
    // A pattern left from earlier would show through in later erasing. The white pattern has no
    // set bits, so erasing lays down the background colour alone.
    BackPat(&white);
    RGBBackColor(&c);
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, int16_t inDepth, Boolean inIsColorDevice) {
    RGBColor c{};
    const OSStatus err = kzplat::appearance::TextColor(inColor, &c);
    Record("SetThemeTextColor", ColourArgs("color", inColor, inDepth, inIsColorDevice, err));
    // Text and pen share the port's foreground colour, so a later SetThemePen replaces the text
    // colour, and the other way round.
    if (err == noErr) RGBForeColor(&c);
    return err;
}

// --- callback descriptors ---

ThemeButtonDrawUPP NewThemeButtonDrawUPP(ThemeButtonDrawProcPtr userRoutine) {
    Record("NewThemeButtonDrawUPP", userRoutine ? "" : "null");
    // The descriptor is the routine's own address and nothing is allocated; the count is the only
    // trace of it. Null is not counted, which matches the Dispose calls, where null returns early.
    if (userRoutine) ++kzplat::appearance::gLiveCallbacks;
    return userRoutine;
}

ThemeEraseUPP NewThemeEraseUPP(ThemeEraseProcPtr userRoutine) {
    Record("NewThemeEraseUPP", userRoutine ? "" : "null");
    if (userRoutine) ++kzplat::appearance::gLiveCallbacks;
    return userRoutine;
}

ThemeTabTitleDrawUPP NewThemeTabTitleDrawUPP(ThemeTabTitleDrawProcPtr userRoutine) {
    Record("NewThemeTabTitleDrawUPP", userRoutine ? "" : "null");
    if (userRoutine) ++kzplat::appearance::gLiveCallbacks;
    return userRoutine;
}

void DisposeThemeButtonDrawUPP(ThemeButtonDrawUPP userUPP) {
    // Null returns before the record and the count, so disposing of a descriptor made from null
    // does not bring the count below its true value.
    if (!userUPP) return;
    Record("DisposeThemeButtonDrawUPP", "");
    --kzplat::appearance::gLiveCallbacks;
}

void DisposeThemeEraseUPP(ThemeEraseUPP userUPP) {
    if (!userUPP) return;
    Record("DisposeThemeEraseUPP", "");
    --kzplat::appearance::gLiveCallbacks;
}

void DisposeThemeTabTitleDrawUPP(ThemeTabTitleDrawUPP userUPP) {
    if (!userUPP) return;
    Record("DisposeThemeTabTitleDrawUPP", "");
    --kzplat::appearance::gLiveCallbacks;
}

void InvokeThemeButtonDrawUPP(const Rect* bounds, ThemeButtonKind kind,
                              const ThemeButtonDrawInfo* info, URefCon userData, int16_t depth,
                              Boolean isColorDev, ThemeButtonDrawUPP userUPP) {
    if (!userUPP) return;
    // A null info is recorded as zeros, but the routine still gets the caller's pointer as it
    // came, null included.
    const ThemeButtonDrawInfo shown = info ? *info : ThemeButtonDrawInfo{0, 0, 0};
    // Recorded before the routine runs, so calls the routine makes itself appear after this entry.
    Record("InvokeThemeButtonDrawUPP",
           (bounds ? RectText(*bounds) + " " : std::string()) + InfoText(kind, shown) + " depth " +
               std::to_string(depth) + " color " + (isColorDev ? "1" : "0"),
           bounds, userData);
    userUPP(bounds, kind, info, userData, depth, isColorDev);
}

void InvokeThemeEraseUPP(const Rect* bounds, URefCon eraseData, int16_t depth, Boolean isColorDev,
                         ThemeEraseUPP userUPP) {
    if (!userUPP) return;
    Record("InvokeThemeEraseUPP",
           (bounds ? RectText(*bounds) + " " : std::string()) + "depth " + std::to_string(depth) +
               " color " + (isColorDev ? "1" : "0"),
           bounds, eraseData);
    // The erase routine learns neither kind nor state; the rectangle and its user data are all it
    // has to tell what it is clearing.
    userUPP(bounds, eraseData, depth, isColorDev);
}

void InvokeThemeTabTitleDrawUPP(const Rect* bounds, ThemeTabStyle style,
                                ThemeTabDirection direction, int16_t depth, Boolean isColorDev,
                                URefCon userData, ThemeTabTitleDrawUPP userUPP) {
    if (!userUPP) return;
    Record("InvokeThemeTabTitleDrawUPP",
           (bounds ? RectText(*bounds) + " " : std::string()) + "style " + std::to_string(style) +
               " direction " + std::to_string(direction) + " depth " + std::to_string(depth) +
               " color " + (isColorDev ? "1" : "0"),
           bounds, userData);
    // The user data comes last here, while the button routine takes it before the depth.
    userUPP(bounds, style, direction, depth, isColorDev, userData);
}

// --- buttons ---

OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind,
                         const ThemeButtonDrawInfo* inNewInfo,
                         const ThemeButtonDrawInfo* inPrevInfo, ThemeEraseUPP inEraseProc,
                         ThemeButtonDrawUPP inLabelProc, URefCon inUserData) {
    (void)inPrevInfo;
    // Everything is checked before the kind reaches the button table, which has no rows beyond
    // kThemeLastButtonKind. The failure is recorded with whatever bounds there are.
    if (!ValidRect(inBounds) || !inNewInfo || inKind > kThemeLastButtonKind) {
        Record("DrawThemeButton",
               (inBounds ? RectText(*inBounds) : std::string("null")) + " kind " +
                   std::to_string(inKind) + " -> error -50",
               inBounds, inUserData, true);
        return paramErr;
    }
    // Copied because the erase and label routines are the caller's code and may change the
    // originals while the button is being drawn.
    const Rect bounds = *inBounds;
    const ThemeButtonDrawInfo info = *inNewInfo;
    Record("DrawThemeButton",
           RectText(bounds) + " " + InfoText(inKind, info) + (inEraseProc ? " erase" : "") +
               (inLabelProc ? " label" : ""),
           &bounds, inUserData, true);
    const int16_t depth = CurrentDepth();
    const Boolean color = depth > 7;
    // The order matters: the erase covers the background bounds, which reach beyond the button, so
    // it would wipe out the body if it came later. The label goes last to lie on top of the body.
    if (inEraseProc) {
        const Rect back = Background(bounds, inKind, info);
        InvokeThemeEraseUPP(&back, inUserData, depth, color, inEraseProc);
    }
    PaintButton(bounds, inKind, info);
    if (inLabelProc) {
        const Rect content = Content(bounds, inKind);
        InvokeThemeButtonDrawUPP(&content, inKind, &info, inUserData, depth, color, inLabelProc);
    }
    return noErr;
}

OSStatus GetThemeButtonBackgroundBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                        const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds) {
    // On failure outBounds is left untouched.
    if (!inBounds || !inDrawInfo || !outBounds || inKind > kThemeLastButtonKind) {
        Record("GetThemeButtonBackgroundBounds", "-> error -50", inBounds);
        return paramErr;
    }
    *outBounds = Background(*inBounds, inKind, *inDrawInfo);
    Record("GetThemeButtonBackgroundBounds",
           RectText(*inBounds) + " " + InfoText(inKind, *inDrawInfo) + " -> " +
               RectText(*outBounds),
           inBounds);
    return noErr;
}

// The draw info must be given although it goes only into the record: the content bounds depend on
// the kind.
OSStatus GetThemeButtonContentBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                     const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds) {
    if (!inBounds || !inDrawInfo || !outBounds || inKind > kThemeLastButtonKind) {
        Record("GetThemeButtonContentBounds", "-> error -50", inBounds);
        return paramErr;
    }
    *outBounds = Content(*inBounds, inKind);
    Record("GetThemeButtonContentBounds",
           RectText(*inBounds) + " " + InfoText(inKind, *inDrawInfo) + " -> " +
               RectText(*outBounds),
           inBounds);
    return noErr;
}

// --- frames and groups ---

namespace {
// The common start of the frame, group and pane calls. It records the call and refuses a null
// rectangle, so its callers may use the rectangle once it has returned noErr.
OSStatus RecordRectState(const char* name, const Rect* r, ThemeDrawState state) {
    if (!r) {
        Record(name, "null -> error -50", nullptr, 0, true);
        return paramErr;
    }
    Record(name, RectText(*r) + " state " + std::to_string(state), r, 0, true);
    return noErr;
}
} // namespace

OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState) {
    if (RecordRectState("DrawThemeEditTextFrame", inRect, inState) != noErr) return paramErr;
    Paint p;
    // The frame lies one pixel outside the given rectangle, so the text area itself is not painted
    // over: 10,10 to 110,30 is framed at 9,9 to 111,31.
    p.Frame(Outset(*inRect, 1, 1, 1, 1), InkOf(inState).frame);
    return noErr;
}

OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState) {
    if (RecordRectState("DrawThemeListBoxFrame", inRect, inState) != noErr) return paramErr;
    Paint p;
    // An active or pressed list box has a grey of its own, lighter than the buttons' frame; the
    // other states share the frame colour in InkOf.
    p.Frame(Outset(*inRect, 1, 1, 1, 1), Active(inState) ? kListFrame : InkOf(inState).frame);
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus) {
    if (!inRect) {
        Record("DrawThemeFocusRect", "null -> error -50", nullptr, 0, true);
        return paramErr;
    }
    Record("DrawThemeFocusRect", RectText(*inRect) + " focus " + (inHasFocus ? "1" : "0"), inRect,
           0, true);
    // Without focus nothing is painted or erased. A ring drawn earlier stays until the caller
    // repaints what lies there.
    if (!inHasFocus) return noErr;
    Paint p;
    // For 10,10 to 110,30 the ring's outer edge is 7,7 to 113,33. Being 2 wide it leaves the pixel
    // next to the rectangle free, so the edit text frame stays visible inside the ring.
    p.Frame(Outset(*inRect, kFocusOutset, kFocusOutset, kFocusOutset, kFocusOutset), kFocusRing,
            kFocusWidth);
    return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState) {
    if (RecordRectState("DrawThemePrimaryGroup", inRect, inState) != noErr) return paramErr;
    Paint p;
    const Rect& r = *inRect;
    const bool active = Active(inState);
    // The light lines run one pixel inside the top and left of the frame, which needs more than 2
    // pixels each way. The inside of the group is not filled, so what was drawn there stays.
    if (r.right - r.left > 2 && r.bottom - r.top > 2) {
        p.Line(r.left + 1, r.top + 1, r.right - 2, r.top + 1, kLight);
        p.Line(r.left + 1, r.top + 1, r.left + 1, r.bottom - 2, kLight);
    }
    p.Frame(r, active ? kGroupFrame : kGroupFrameInactive);
    return noErr;
}

// --- tabs ---

namespace {

// Front tabs are lighter than the non-front ones of the same state, and a pressed tab is the
// darkest.
RGBColor TabFill(ThemeTabStyle style) {
    switch (style) {
    case kThemeTabNonFrontPressed:
        return Grey(0xB5B5);
    case kThemeTabNonFrontInactive:
        return Grey(0xE6E6);
    case kThemeTabFront:
        return Grey(0xF8F8);
    case kThemeTabFrontInactive:
        return Grey(0xF0F0);
    case kThemeTabNonFrontUnavailable:
        return Grey(0xEAEA);
    case kThemeTabFrontUnavailable:
        return Grey(0xF4F4);
    default:
        return Grey(0xDEDE); // non-front
    }
}

// Picks between two edge colours only, so unavailable tabs are outlined like inactive ones and
// differ from them by their fill.
bool TabActive(ThemeTabStyle style) {
    return style == kThemeTabNonFront || style == kThemeTabNonFrontPressed ||
           style == kThemeTabFront;
}

// A tab's title part: inset by 2 along the strip and 3 across it.
Rect TabContent(const Rect& r, ThemeTabDirection direction) {
    // Direction turns the insets with the strip: a north tab at 0,0 to 80,20 has its title in 2,3
    // to 78,17, while an east or west tab is inset by 3 at the sides and 2 at the top and bottom.
    const bool across = direction == kThemeTabNorth || direction == kThemeTabSouth;
    return across ? Inside(r, Inset{2, 3, 2, 3}) : Inside(r, Inset{3, 2, 3, 2});
}

std::string TabText(const Rect& r, ThemeTabStyle style, ThemeTabDirection direction) {
    return RectText(r) + " style " + std::to_string(style) + " direction " +
           std::to_string(direction);
}

} // namespace

OSStatus DrawThemeTab(const Rect* inRect, ThemeTabStyle inStyle, ThemeTabDirection inDirection,
                      ThemeTabTitleDrawUPP inLabelProc, URefCon inUserData) {
    if (!inRect || inStyle > kThemeTabFrontUnavailable || inDirection > kThemeTabWest) {
        Record("DrawThemeTab", "-> error -50", inRect, inUserData, true);
        return paramErr;
    }
    const Rect r = *inRect;
    Record("DrawThemeTab", TabText(r, inStyle, inDirection) + (inLabelProc ? " label" : ""), &r,
           inUserData, true);
    {
        // The block ends the painter's life before the title routine runs. Buttons have the same
        // order, because PaintButton returns before the label routine is called.
        Paint p;
        const RGBColor edge =
            TabActive(inStyle) ? InkOf(kThemeStateActive).frame : InkOf(kThemeStateInactive).frame;
        p.Fill(r, TabFill(inStyle));
        // The right and bottom edges of a rectangle are exclusive, so the last column and row
        // inside it are one less.
        const int32_t l = r.left, t = r.top, rr = int32_t{r.right} - 1, b = int32_t{r.bottom} - 1;
        // An empty rectangle has no such column or row. The direction says which side stays open:
        // a north tab sits above its pane and has no bottom line, a west tab has no line at its
        // right.
        if (r.right > r.left && r.bottom > r.top) {
            // Three sides: the one toward the pane stays open.
            if (inDirection != kThemeTabEast) p.Line(l, t, l, b, edge);
            if (inDirection != kThemeTabWest) p.Line(rr, t, rr, b, edge);
            if (inDirection != kThemeTabSouth) p.Line(l, t, rr, t, edge);
            if (inDirection != kThemeTabNorth) p.Line(l, b, rr, b, edge);
        }
    }
    if (inLabelProc) {
        // Depth is read only when a title routine is there to receive it.
        const int16_t depth = CurrentDepth();
        const Rect content = TabContent(r, inDirection);
        InvokeThemeTabTitleDrawUPP(&content, inStyle, inDirection, depth, depth > 7, inUserData,
                                   inLabelProc);
    }
    return noErr;
}

OSStatus DrawThemeTabPane(const Rect* inRect, ThemeDrawState inState) {
    if (RecordRectState("DrawThemeTabPane", inRect, inState) != noErr) return paramErr;
    Paint p;
    // Fills the whole pane, so it has to be drawn before the controls that lie on it.
    p.Fill(*inRect, Active(inState) ? Grey(0xF4F4) : Grey(0xF0F0));
    // The state is reduced to active or inactive here: a pressed pane is framed as active, an
    // unavailable one as inactive.
    p.Frame(*inRect, InkOf(Active(inState) ? kThemeStateActive : kThemeStateInactive).frame);
    return noErr;
}

OSStatus GetThemeTabRegion(const Rect* inRect, ThemeTabStyle inStyle, ThemeTabDirection inDirection,
                           RgnHandle ioRgn) {
    if (!inRect || !ioRgn || inStyle > kThemeTabFrontUnavailable || inDirection > kThemeTabWest) {
        Record("GetThemeTabRegion", "-> error -50", inRect);
        return paramErr;
    }
    Record("GetThemeTabRegion", TabText(*inRect, inStyle, inDirection), inRect);
    // Replaces whatever the caller's region held with the plain rectangle. Style and direction are
    // checked and recorded but do not change the shape, which matches DrawThemeTab filling the
    // full rectangle.
    RectRgn(ioRgn, inRect);
    return noErr;
}

// --- tracks ---

namespace {

// Says how a track is painted and hit, and also which member of trackInfo may be read for it.
enum class TrackFamily { ScrollBar, Slider, Progress, None };

TrackFamily FamilyOf(ThemeTrackKind kind) {
    switch (kind) {
    case kThemeMediumScrollBar:
    case kThemeSmallScrollBar:
        return TrackFamily::ScrollBar;
    case kThemeMediumSlider:
    case kThemeSmallSlider:
        return TrackFamily::Slider;
    case kThemeMediumProgressBar:
    case kThemeLargeProgressBar:
        return TrackFamily::Progress;
    // Other kinds end up here; DrawThemeTrack refuses them, and HitTestThemeTrack finds no part in
    // them.
    default:
        return TrackFamily::None;
    }
}

// The value's place along a length, 0 at the minimum and `length` at the maximum; the value is
// held to the range. The caller has made sure that max is above min.
int32_t Along(const ThemeTrackDrawInfo& d, int32_t length) {
    // In 64 bits, because a range from a large negative minimum to a large positive maximum does
    // not fit in 32. With 0 to 100 and a length of 80, the value 25 gives 20; a value of 250 is
    // held to 100 and gives 80.
    const int64_t v = std::clamp<int64_t>(d.value, d.min, d.max);
    const int64_t span = int64_t{d.max} - d.min;
    return static_cast<int32_t>((v - d.min) * length / span);
}

std::string TrackText(const ThemeTrackDrawInfo& d) {
    std::string out = RectText(d.bounds) + " kind " + std::to_string(d.kind) + " min " +
                      std::to_string(d.min) + " max " + std::to_string(d.max) + " value " +
                      std::to_string(d.value) + " attributes " + Hex(d.attributes) + " enable " +
                      std::to_string(d.enableState);
    // Each family fills in its own member of trackInfo, so only that one is read.
    switch (FamilyOf(d.kind)) {
    case TrackFamily::ScrollBar:
        out += " view " + std::to_string(d.trackInfo.scrollbar.viewsize) + " press " +
               std::to_string(d.trackInfo.scrollbar.pressState);
        break;
    case TrackFamily::Slider:
        out += " thumb " + std::to_string(d.trackInfo.slider.thumbDir) + " press " +
               std::to_string(d.trackInfo.slider.pressState);
        break;
    case TrackFamily::Progress:
        out += " phase " + std::to_string(d.trackInfo.progress.phase);
        break;
    case TrackFamily::None:
        break;
    }
    return out;
}

struct TrackInk {
    RGBColor frame, fill;
};

// Disabled and nothing-to-scroll look the same, and every state that is none of the three named is
// drawn as inactive. Only an active track has the blue fill.
TrackInk TrackInkOf(ThemeTrackEnableState enable) {
    if (enable == kThemeTrackActive) return {InkOf(kThemeStateActive).frame, kTrackFill};
    if (enable == kThemeTrackDisabled || enable == kThemeTrackNothingToScroll)
        return {InkOf(kThemeStateUnavailable).frame, kTrackFillInactive};
    return {InkOf(kThemeStateInactive).frame, kTrackFillInactive};
}

// Where a scroll bar's thumb lies: a proportional one for a view size, else as long as the
// track is thick. False when the track shows none (not active, no range, no thumb, no room).
bool ScrollThumb(const ThemeTrackDrawInfo& d, Rect* thumb) {
    const Rect& r = d.bounds;
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // The range is tested before Along, which divides by it.
    if (d.max <= d.min || !(d.attributes & kThemeTrackShowThumb) ||
        d.enableState != kThemeTrackActive)
        return false;
    const bool horizontal = (d.attributes & kThemeTrackHorizontal) != 0;
    const int32_t length = horizontal ? int32_t{r.right} - r.left : int32_t{r.bottom} - r.top;
    const int32_t thickness = horizontal ? int32_t{r.bottom} - r.top : int32_t{r.right} - r.left;
    int64_t side = thickness;
    const int32_t view = d.trackInfo.scrollbar.viewsize;
    if (view > 0) {
        // The range counts scroll positions, so the whole content is the range plus one view. A
        // track 200 long and 16 thick with range 0 to 300 and view 100 gives 200 * 100 / 400, a
        // thumb of 50. In a very long document the thumb stops shrinking at the track's thickness.
        const int64_t whole = int64_t{d.max} - d.min + view;
        side = std::max<int64_t>(thickness, int64_t{length} * view / whole);
    }
    // On a track shorter than it is thick the thumb fills the length, so the travel left for it is
    // 0 and not negative.
    side = std::min<int64_t>(side, length);
    // The thumb moves over what its own length leaves free. In the example above that is 150, so
    // the value 150 puts it from 75 to 125, and the maximum puts its end at the track's end.
    const int32_t at = Along(d, length - static_cast<int32_t>(side));
    const int32_t s = static_cast<int32_t>(side);
    *thumb = horizontal ? Paint::Box(r.left + at, r.top, r.left + at + s, r.bottom)
                        : Paint::Box(r.left, r.top + at, r.right, r.top + at + s);
    return true;
}

// A slider's square thumb, as thick as the track; false when it shows none.
bool SliderThumb(const ThemeTrackDrawInfo& d, Rect* thumb) {
    const Rect& r = d.bounds;
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // Unlike ScrollThumb this does not ask for an active track, so a disabled or inactive slider
    // still shows where its value stands.
    if (d.max <= d.min || !(d.attributes & kThemeTrackShowThumb)) return false;
    const bool horizontal = (d.attributes & kThemeTrackHorizontal) != 0;
    const int32_t length = horizontal ? int32_t{r.right} - r.left : int32_t{r.bottom} - r.top;
    const int32_t thickness = horizontal ? int32_t{r.bottom} - r.top : int32_t{r.right} - r.left;
    const int32_t side = std::min(thickness, length);
    // A vertical slider counts from the bottom, where a scroll bar counts from the top. With a
    // track 20 wide from 0 to 120 down and the value 25 of 0 to 100, the thumb lies from 75 to 95.
    const int32_t at = Along(d, length - side);
    *thumb = horizontal ? Paint::Box(r.left + at, r.top, r.left + at + side, r.top + side)
                        : Paint::Box(r.left, r.bottom - at - side, r.left + side, r.bottom - at);
    return true;
}

// Paints the track and its thumb from the same ScrollThumb and SliderThumb that HitTestThemeTrack
// asks, so a click finds the thumb where it was drawn. An empty rectangle paints nothing.
void PaintTrack(const ThemeTrackDrawInfo& d) {
    const Rect& r = d.bounds;
    if (r.right <= r.left || r.bottom <= r.top) return;
    const bool horizontal = (d.attributes & kThemeTrackHorizontal) != 0;
    const bool ranged = d.max > d.min; // never divide by an empty range
    const TrackInk ink = TrackInkOf(d.enableState);
    const int32_t length = horizontal ? int32_t{r.right} - r.left : int32_t{r.bottom} - r.top;
    Paint p;
    switch (FamilyOf(d.kind)) {
    case TrackFamily::Progress: {
        p.Fill(r, kLight);
        // Without a range there is no place to work out, and the bar stays empty. The 2 are the
        // frame's pixels at either end.
        if (ranged && length > 2) {
            // A bar 102 wide with the value 30 of 0 to 100 is filled from 1 to 31. A vertical bar
            // fills upward from its bottom. The phase is not used in the painting.
            const int32_t filled = Along(d, length - 2);
            const Rect part =
                horizontal
                    ? Paint::Box(r.left + 1, r.top + 1, r.left + 1 + filled, r.bottom - 1)
                    : Paint::Box(r.left + 1, r.bottom - 1 - filled, r.right - 1, r.bottom - 1);
            p.Fill(part, ink.fill);
        }
        p.Frame(r, ink.frame);
        break;
    }
    case TrackFamily::Slider: {
        // A groove 4 wide along the middle, and a square thumb as thick as the track.
        const int32_t mid =
            horizontal ? (int32_t{r.top} + r.bottom) / 2 : (int32_t{r.left} + r.right) / 2;
        // In a track 20 high the groove runs from 8 to 12. It goes down first, so the thumb covers
        // it.
        const Rect groove = horizontal ? Paint::Box(r.left, mid - 2, r.right, mid + 2)
                                       : Paint::Box(mid - 2, r.top, mid + 2, r.bottom);
        p.Fill(groove, kTrackGroove);
        p.Frame(groove, ink.frame);
        if (Rect thumb{}; SliderThumb(d, &thumb)) {
            // The thumb has two looks only: a pressed slider is recorded as such but is painted
            // like one at rest.
            p.Fill(thumb, InkOf(d.enableState == kThemeTrackActive ? kThemeStateActive
                                                                   : kThemeStateInactive)
                              .fill);
            p.Frame(thumb, ink.frame);
            // A thumb without a direction stays a plain square. On a vertical track the upward
            // thumb points left and the downward one right, that is, across the track in both
            // cases.
            const uint8_t dir = d.trackInfo.slider.thumbDir;
            if (dir == kThemeThumbUpward || dir == kThemeThumbDownward) {
                const ThemeArrowOrientation way =
                    horizontal ? (dir == kThemeThumbUpward ? kThemeArrowUp : kThemeArrowDown)
                               : (dir == kThemeThumbUpward ? kThemeArrowLeft : kThemeArrowRight);
                p.Triangle(thumb, 5, way, ink.frame);
            }
        }
        break;
    }
    case TrackFamily::ScrollBar: {
        p.Fill(r, kTrackGroove);
        p.Frame(r, ink.frame);
        Rect thumb{};
        // ScrollThumb shows a thumb on an active track only, so pressed and active are the only
        // looks needed. Presses on other parts of the bar leave the thumb unchanged.
        if (ScrollThumb(d, &thumb))
            PaintBevelBody(p, thumb,
                           InkOf((d.trackInfo.scrollbar.pressState & kThemeThumbPressed)
                                     ? kThemeStatePressed
                                     : kThemeStateActive),
                           false, 0);
        break;
    }
    case TrackFamily::None:
        break;
    }
}

} // namespace

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* inDrawInfo, RgnHandle inGhostRgn,
                        ThemeEraseUPP inEraseProc, URefCon inEraseData) {
    (void)inGhostRgn;
    // A kind without a family is refused before the erase routine is called, so a failed call
    // leaves the screen alone.
    if (!inDrawInfo || FamilyOf(inDrawInfo->kind) == TrackFamily::None) {
        Record("DrawThemeTrack",
               (inDrawInfo ? "kind " + std::to_string(inDrawInfo->kind) : std::string("null")) +
                   " -> error -50",
               inDrawInfo ? &inDrawInfo->bounds : nullptr, inEraseData, true);
        return paramErr;
    }
    // Copied because the erase routine runs before the painting and could change the caller's
    // record.
    const ThemeTrackDrawInfo d = *inDrawInfo;
    Record("DrawThemeTrack", TrackText(d) + (inEraseProc ? " erase" : ""), &d.bounds, inEraseData,
           true);
    if (inEraseProc) {
        const int16_t depth = CurrentDepth();
        // The erase routine gets the track's own bounds, without the extra margin buttons have.
        InvokeThemeEraseUPP(&d.bounds, inEraseData, depth, depth > 7, inEraseProc);
    }
    PaintTrack(d);
    return noErr;
}

namespace {

// The two arrows together at the right or bottom end, each a square as thick as the bar, and
// the rest of the bounds where the track goes.
struct ArrowPlaces {
    // back is the arrow toward the minimum and forward the one toward the maximum; side is 0 when
    // there is no room for arrows.
    Rect back, forward, track;
    int32_t side;
};

ArrowPlaces PlaceArrows(const Rect& r, bool horizontal) {
    const int32_t thickness = horizontal ? int32_t{r.bottom} - r.top : int32_t{r.right} - r.left;
    const int32_t length = horizontal ? int32_t{r.right} - r.left : int32_t{r.bottom} - r.top;
    // Half the length at most, so that two arrows always fit, and 0 for bounds turned inside out.
    // A bar 16 wide and 200 high has arrows of 16, at 168 and 184, and a track from 0 to 168. At a
    // height of 20 the arrows shrink to 10 and the track is empty.
    ArrowPlaces a{{}, {}, r, std::max<int32_t>(0, std::min(thickness, length / 2))};
    if (horizontal) {
        a.forward = Paint::Box(int32_t{r.right} - a.side, r.top, r.right, r.bottom);
        a.back =
            Paint::Box(int32_t{r.right} - 2 * a.side, r.top, int32_t{r.right} - a.side, r.bottom);
        a.track.right = a.back.left;
    } else {
        a.forward = Paint::Box(r.left, int32_t{r.bottom} - a.side, r.right, r.bottom);
        a.back =
            Paint::Box(r.left, int32_t{r.bottom} - 2 * a.side, r.right, int32_t{r.bottom} - a.side);
        // The track ends where the first arrow begins, so the two neither overlap nor leave a gap.
        a.track.bottom = a.back.top;
    }
    return a;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the border between
// the two arrows is in one of them only.
bool Holds(const Rect& r, Point p) {
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

std::string PartText(ControlPartCode part) {
    return " -> part " + std::to_string(part);
}

} // namespace

OSStatus DrawThemeScrollBarArrows(const Rect* inBounds, ThemeTrackEnableState inEnableState,
                                  ThemeTrackPressState inPressState, Boolean inIsHoriz,
                                  Rect* outTrackBounds) {
    if (!inBounds) {
        Record("DrawThemeScrollBarArrows", "null -> error -50", nullptr, 0, true);
        return paramErr;
    }
    const Rect r = *inBounds;
    // HitTestThemeScrollBarArrows places the arrows with the same function, which keeps clicks and
    // drawing in step.
    const ArrowPlaces a = PlaceArrows(r, inIsHoriz);
    // Given even when no arrow fits or the bar is not active, since the caller needs it to place
    // the track.
    if (outTrackBounds) *outTrackBounds = a.track;
    Record("DrawThemeScrollBarArrows",
           RectText(r) + " enable " + std::to_string(inEnableState) + " press " +
               std::to_string(inPressState) + " horizontal " + (inIsHoriz ? "1" : "0") + " -> " +
               RectText(a.track),
           &r, 0, true);
    if (a.side <= 0) return noErr;
    Paint p;
    // Both disabled and nothing-to-scroll fall through to the unavailable look.
    const ThemeDrawState state = inEnableState == kThemeTrackActive     ? kThemeStateActive
                                 : inEnableState == kThemeTrackInactive ? kThemeStateInactive
                                                                        : kThemeStateUnavailable;
    const bool active = inEnableState == kThemeTrackActive;
    // The press flags count only on an active bar. Both arrows are at the right or bottom end, so
    // the back one answers to the inside flag and the forward one to the outside flag.
    const StateInk back = InkOf(
        active && (inPressState & kThemeRightInsideArrowPressed) ? kThemeStatePressed : state);
    const StateInk forward = InkOf(
        active && (inPressState & kThemeRightOutsideArrowPressed) ? kThemeStatePressed : state);
    PaintBevelBody(p, a.back, back, false, 0);
    PaintBevelBody(p, a.forward, forward, false, 0);
    p.Triangle(a.back, 5, inIsHoriz ? kThemeArrowLeft : kThemeArrowUp, back.mark);
    p.Triangle(a.forward, 5, inIsHoriz ? kThemeArrowRight : kThemeArrowDown, forward.mark);
    return noErr;
}

Boolean HitTestThemeScrollBarArrows(const Rect* inBounds, ThemeTrackEnableState inEnableState,
                                    ThemeTrackPressState inPressState, Boolean inIsHoriz,
                                    Point inPoint, Rect* outTrackBounds, ControlPartCode* outPart) {
    // On null neither output is written, so the track bounds are not given either.
    if (!inBounds || !outPart) {
        Record("HitTestThemeScrollBarArrows", "null -> false");
        return false;
    }
    const ArrowPlaces a = PlaceArrows(*inBounds, inIsHoriz);
    if (outTrackBounds) *outTrackBounds = a.track;
    ControlPartCode part = kControlNoPart;
    // Arrows take clicks only while the bar is active, although they are drawn in the other states
    // too. The press state goes into the record and does not affect the result.
    if (inEnableState == kThemeTrackActive && a.side > 0) {
        if (Holds(a.back, inPoint)) part = kControlUpButtonPart;
        if (Holds(a.forward, inPoint)) part = kControlDownButtonPart;
    }
    *outPart = part;
    Record("HitTestThemeScrollBarArrows",
           RectText(*inBounds) + " enable " + std::to_string(inEnableState) + " press " +
               std::to_string(inPressState) + " horizontal " + (inIsHoriz ? "1" : "0") + " point " +
               std::to_string(inPoint.h) + "," + std::to_string(inPoint.v) + PartText(part),
           inBounds);
    return part != kControlNoPart;
}

Boolean HitTestThemeTrack(const ThemeTrackDrawInfo* inDrawInfo, Point inPoint,
                          ControlPartCode* outPart) {
    if (!inDrawInfo || !outPart) {
        Record("HitTestThemeTrack", "null -> false");
        return false;
    }
    const ThemeTrackDrawInfo& d = *inDrawInfo;
    ControlPartCode part = kControlNoPart;
    Rect thumb{};
    const TrackFamily family = FamilyOf(d.kind);
    // Progress bars have no thumb here and so no parts: a hit test on one always answers false.
    const bool shown = family == TrackFamily::ScrollBar ? ScrollThumb(d, &thumb)
                       : family == TrackFamily::Slider  ? SliderThumb(d, &thumb)
                                                        : false;
    // The active test matters for sliders, whose thumb shows in other states as well. The point
    // must lie in the bounds, so only its place along the track is left to compare.
    if (shown && d.enableState == kThemeTrackActive && Holds(d.bounds, inPoint)) {
        const bool horizontal = (d.attributes & kThemeTrackHorizontal) != 0;
        const int32_t at = horizontal ? inPoint.h : inPoint.v;
        const int32_t start = horizontal ? thumb.left : thumb.top;
        const int32_t end = horizontal ? thumb.right : thumb.bottom;
        // With a thumb from 75 to 125, 74 pages up, 75 to 124 is the thumb and 125 pages down.
        // Across the track the point may lie anywhere within the bounds.
        part = at < start  ? kControlPageUpPart
               : at >= end ? kControlPageDownPart
                           : kControlIndicatorPart;
    }
    *outPart = part;
    Record("HitTestThemeTrack",
           TrackText(d) + " point " + std::to_string(inPoint.h) + "," + std::to_string(inPoint.v) +
               PartText(part),
           &d.bounds);
    return part != kControlNoPart;
}

// --- the pop-up arrow ---

OSStatus DrawThemePopupArrow(const Rect* inBounds, ThemeArrowOrientation inOrientation,
                             ThemePopupArrowSize inSize, ThemeDrawState inState,
                             ThemeEraseUPP inEraseProc, URefCon inEraseData) {
    // An orientation or size past the last known constant is refused, because the size goes
    // straight into the width worked out below.
    if (!inBounds || inOrientation > kThemeArrowUp || inSize > kThemeArrow9pt) {
        Record("DrawThemePopupArrow", "-> error -50", inBounds, inEraseData, true);
        return paramErr;
    }
    // Copied for the same reason as in DrawThemeTrack: the erase routine runs before the arrow is
    // painted.
    const Rect r = *inBounds;
    Record("DrawThemePopupArrow",
           RectText(r) + " orientation " + std::to_string(inOrientation) + " size " +
               std::to_string(inSize) + " state " + std::to_string(inState) +
               (inEraseProc ? " erase" : ""),
           &r, inEraseData, true);
    if (inEraseProc) {
        const int16_t depth = CurrentDepth();
        InvokeThemeEraseUPP(&r, inEraseData, depth, depth > 7, inEraseProc);
    }
    Paint p;
    // The sizes count up from 0, so the widths are 3, 5, 7 and 9, the points the size constants
    // name. Only the state's mark colour is used, as the arrow has no body.
    p.Triangle(r, 3 + 2 * int32_t{inSize}, inOrientation, InkOf(inState).mark);
    return noErr;
}
