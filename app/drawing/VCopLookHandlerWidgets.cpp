// The grey look's drawing of the widget kinds, through the painter: apart from
// VCopLookHandler.cpp, so that the handler's face stays below the painter that asks it for
// colours and fonts.
#include <algorithm>
#include <cstdint>

#include "drawing/VCopLookHandler.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// The Appearance Manager version above which the accent colours are asked for.
constexpr int32_t kAccentAppearanceVersion = 0x0100;

// The slot number picks the name, three to a row: plain, pushed, then disabled, each as normal,
// checked, mixed. Slot 4, for instance, is the pushed checked icon. The radio table has to keep
// the same order, because both are indexed with the slot from LookIconSlotOfState.
constexpr const char* kCheckIconNames[VCopLookHandler::kIconSlots] = {
    "CopCheckNormal",         "CopCheckChecked",         "CopCheckMixed",
    "CopCheckPushedNormal",   "CopCheckPushedChecked",   "CopCheckPushedMixed",
    "CopCheckDisabledNormal", "CopCheckDisabledChecked", "CopCheckDisabledMixed",
};
constexpr const char* kRadioIconNames[VCopLookHandler::kIconSlots] = {
    "CopRadioNormal",         "CopRadioChecked",         "CopRadioMixed",
    "CopRadioPushedNormal",   "CopRadioPushedChecked",   "CopRadioPushedMixed",
    "CopRadioDisabledNormal", "CopRadioDisabledChecked", "CopRadioDisabledMixed",
};
constexpr const char* kArrowIconName = "ArrowBottom";

// Widget kinds of the grey look.
enum : int32_t {
    // These numbers are what callers pass to DrawWidget as the kind, so they cannot be renumbered
    // freely. IsGreyKind relies on 0 to 35 having no gap; 36 is not a grey kind, and 37 is
    // accepted separately.
    kKindPanel = 0,
    kKindSeparator = 1,
    kKindTitlePanel = 2,
    kKindListRow = 3,
    kKindField = 4,
    kKindLabel = 5,
    kKindSmallLabel = 6,
    kKindDiagonal = 7,
    kKindCentredLabel = 8,
    kKindBevelRing = 9,
    kKindBevel = 10,
    kKindCaption = 11,
    kKindRadio = 12,
    kKindCheck = 13,
    kKindGrip = 14,
    kKindMiddleSeparator = 15,
    kKindRaisedEdge = 16,
    kKindSunkenEdge = 17,
    kKindEtchedFrame = 18,
    kKindTrackHorizontal = 19,
    kKindTrackVertical = 20,
    kKindThumbHorizontal = 21,
    kKindThumbVertical = 22,
    kKindCorner = 23,
    kKindSplitVertical = 24,
    kKindSplitHorizontal = 25,
    kKindArrowLeft = 26,
    kKindArrowRight = 27,
    kKindArrowUp = 28,
    kKindArrowDown = 29,
    kKindArrowBox = 30,
    kKindDarkFill = 31,
    kKindPopUpBox = 32,
    kKindItemArea = 33,
    kKindCombo = 34,
    kKindListRowToo = 35,
    kKindPanelEdge = 37,
};

// Coordinates are kept within this much of 0, so that sums of a few of them cannot overflow;
// the port clamps to 16 bits long before.
constexpr int64_t kCoordLimit = int64_t{1} << 24;

// Takes 64 bits so that a caller can add two 32-bit values first and have the sum clamped, not
// wrapped.
int32_t ClampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// A rectangle as origin and size. r() and b() lie one past the last column and row, so the last
// pixel drawn inside is at r() - 1 or b() - 1. Inset does not stop at empty: a width of 3 inset by
// 2 becomes -1, which is why the edge helpers test for sizes of 0 or less.
struct Box {
    int32_t x, y, w, h;
    int32_t r() const { return x + w; }
    int32_t b() const { return y + h; }
    Box Inset(int32_t by) const { return {x + by, y + by, w - 2 * by, h - 2 * by}; }
    Box Moved(int32_t dx, int32_t dy) const { return {x + dx, y + dy, w, h}; }
};

// Clamps the edges and derives the size from them, so that r() and b() stay within the limit too.
// With x = 16777210 and w = 100 the right edge is cut to 16777216 and the width becomes 6. A
// negative width stays negative.
Box MakeBox(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t left = ClampCoord(x), top = ClampCoord(y);
    const int32_t right = ClampCoord(int64_t{x} + w), bottom = ClampCoord(int64_t{y} + h);
    return {left, top, right - left, bottom - top};
}

// Text alignment of DrawTextBox.
constexpr int32_t kAlignLeft = 0;
// Also passed as the vertical alignment in every text call here.
constexpr int32_t kAlignCentre = 1;

// The patterns of the grip stripe, for a stripe at an odd and an even top.
constexpr uint8_t kGripOdd[8] = {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55};
constexpr uint8_t kGripEven[8] = {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00};
constexpr int32_t kGripThickness = 6;

// The grey look's widths: the arrow box beside a field, the item area's, the pop-up button's.
constexpr int32_t kArrowBoxWidth = 22;
// Two more than the arrow box's width, which leaves a gap between the parts of a combo. At a width
// of 100 the field takes columns 0 to 75 and the arrow box 78 to 99.
constexpr int32_t kComboFieldCut = 24;
constexpr int32_t kPopUpButtonPart = 20;
// The 22 pixel box that a combo draws is below this, so it counts as a bare button without a text
// part.
constexpr int32_t kPopUpWideEnough = 25;
// A field this tall gets an inner inset of 3, a smaller one 2.
constexpr int32_t kTallFieldHeight = 17;
// Check box and radio captions start this far right of the rectangle; the icon 4.
constexpr int32_t kCaptionIndent = 20;
// Together with the caption's indent this leaves 16 pixels for the icon before the text begins.
constexpr int32_t kIconIndent = 4;
// A thumb wider than this shows its grip.
constexpr int32_t kThumbGripWidth = 9;

// True for the plain pressed state alone; the pressed-on and pressed-mixed states are told apart
// in Bevel.
bool IsPushed(int32_t state) {
    return state == kWidgetPressed;
}
bool IsDisabled(int32_t state) {
    return state == kWidgetDisabled;
}

// One drawing of the grey look on a painter, with the handler's own colours and fonts.
class CopDrawing {
public:
    // Keeps references and the text pointer without copying, so an object must not outlive the
    // DrawWidget call that made it. The text may be null.
    CopDrawing(VCopLookHandler& look, VPainter& painter, const VString* text)
        : fLook(look), fPainter(painter), fText(text) {}

    void Fill(int32_t code, const Box& b) {
        fPainter.SetFillColor(fLook.GetColor(code));
        fPainter.PaintRect(b.x, b.y, b.w, b.h);
    }
    // Both end points are painted: a line from ch - 1 to ch is two pixels long, and equal ends
    // give a single dot. The line colour stays set on the painter afterwards, which matters to
    // code that calls FrameRect directly.
    void Line(int32_t code, int32_t ha, int32_t va, int32_t hb, int32_t vb) {
        fPainter.SetLineColor(fLook.GetColor(code));
        fPainter.DrawLine(ha, va, hb, vb);
    }
    void Frame(int32_t code, const Box& b) {
        fPainter.SetLineColor(fLook.GetColor(code));
        fPainter.FrameRect(b.x, b.y, b.w, b.h);
    }
    // Light along the top and left, dark along the bottom and right, inside the box.
    void Edges(const Box& b, int32_t light, int32_t dark) {
        // In an empty box r() - 1 would lie left of x, and the lines would run backwards outside
        // the box.
        if (b.w <= 0 || b.h <= 0) return;
        Line(light, b.x, b.y, b.r() - 1, b.y);
        Line(light, b.x, b.y, b.x, b.b() - 1);
        // The dark pair goes last and so takes the two corners it shares with the light pair, top
        // right and bottom left.
        Line(dark, b.x, b.b() - 1, b.r() - 1, b.b() - 1);
        Line(dark, b.r() - 1, b.y, b.r() - 1, b.b() - 1);
    }
    void Font(int32_t kind) {
        VStr<80> name;
        int16_t size = 0;
        uint8_t bold = 0, italic = 0;
        // When the look has no font for this kind, the painter keeps the font it already has.
        if (!fLook.GetFont(fPainter.GetDrawingPort(), kind, &name, &size, &bold, &italic)) return;
        fPainter.SetFontName(name);
        fPainter.SetFontSize(size);
        fPainter.SetBold(bold != 0);
        fPainter.SetItalic(italic != 0);
    }
    // The text, vertically centred in the box.
    void Text(int32_t code, const Box& b, int32_t align, bool themed = false) {
        // Widgets without text still get their fills and edges; just this step is skipped.
        if (!fText) return;
        fPainter.SetTextColor(fLook.GetColor(code));
        fPainter.DrawTextBox(*fText, align, kAlignCentre, b.x, b.y, b.w, b.h, themed);
    }
    // Disabled text: first in colour 20 one pixel right and down, then in colour 29.
    void EngravedText(const Box& b, int32_t align) {
        // The shifted copy has to come first, so that the text proper covers it where the two
        // overlap.
        Text(20, b.Moved(1, 1), align);
        Text(29, b, align);
    }
    void Icon(VIcon* icon, int32_t h, int32_t v, int32_t variant) {
        // An icon whose resource was missing exists but is empty, so the pointer alone does not
        // tell whether there is something to draw.
        if (!icon || icon->GetWidth() <= 0) return;
        CGrafPtr port = fPainter.GetDrawingPort();
        if (!port || !IsValidPort(port)) return;
        // The icon objects are kept by the handler and shared between widgets, so the position is
        // set anew before each drawing. The current port is then switched to the painter's and is
        // not put back here.
        icon->SetPosTo(h, v);
        SetCurrentGWorld(port);
        fPainter.DrawIcon(icon, variant);
    }

    void Draw(int32_t kind, int32_t state, const Box& b, VIcon* icon);

private:
    void Panel(const Box& b);
    void Separator(const Box& b);
    void TitlePanel(int32_t state, const Box& b);
    void ListRow(int32_t state, const Box& b);
    void Field(int32_t state, const Box& b);
    void LabelBox(int32_t kind, int32_t state, const Box& b);
    void Diagonal(const Box& b);
    void Bevel(int32_t kind, int32_t state, const Box& b);
    void BevelText(int32_t state, const Box& b);
    void Toggle(int32_t state, const Box& b, VIcon* icon);
    void Grip(const Box& b);
    void MiddleSeparator(const Box& b);
    void BentEdges(const Box& b, int32_t light, int32_t dark);
    void EtchedFrame(const Box& b);
    void Track(int32_t kind, int32_t state, const Box& b);
    void Thumb(int32_t kind, int32_t state, const Box& b);
    void Split(int32_t kind, int32_t state, const Box& b);
    void ScrollArrow(int32_t kind, int32_t state, const Box& b);
    void Triangle(int32_t kind, int32_t code, const Box& b);
    void ArrowBox(int32_t state, const Box& b, VIcon* icon);
    void PopUpBox(int32_t state, const Box& b);

    VCopLookHandler& fLook;
    VPainter& fPainter;
    const VString* fText;
};

void CopDrawing::Panel(const Box& b) {
    // Without the newer Appearance Manager a panel paints nothing, and what was behind it stays.
    // Title panels and panel edges still draw their own lines and text on top.
    if (!fLook.HasNewAppearance()) return;
    Fill(38, b);
    Separator(b);
}

void CopDrawing::Separator(const Box& b) {
    // A width of exactly 0 asks for a vertical line; any other width gives a horizontal one,
    // whatever the height. The pair is two pixels thick, so it can reach beyond a box that is
    // thinner than that. Panel uses this with its full box to mark its top edge.
    if (b.w == 0) {
        Line(21, b.x, b.y, b.x, b.b());
        Line(20, b.x + 1, b.y, b.x + 1, b.b());
    } else {
        Line(21, b.x, b.y, b.r(), b.y);
        Line(20, b.x, b.y + 1, b.r(), b.y + 1);
    }
}

void CopDrawing::TitlePanel(int32_t state, const Box& b) {
    Panel(b);
    BentEdges(b, 21, 20);
    Font(1);
    // Not just the disabled state but every state other than normal gets the dimmed colour.
    Text(state != kWidgetNormal ? 29 : 25, b, kAlignCentre);
}

// Sets no font, as Field and BevelText also do not, so the text appears in whatever font the
// painter has at the time. Of all the text drawn here, this is the one call that passes the themed
// flag.
void CopDrawing::ListRow(int32_t state, const Box& b) {
    Fill(IsPushed(state) ? 30 : 0, b);
    Text(IsPushed(state) ? 28 : IsDisabled(state) ? 29 : 25, b, kAlignLeft, true);
}

void CopDrawing::Field(int32_t state, const Box& b) {
    Fill(38, b);
    if (IsDisabled(state)) {
        fPainter.SetLineColor(fLook.GetColor(46));
    } else {
        // These two stop one pixel short, at r() - 2 and b() - 2, and leave the top right and
        // bottom left corners to the lighter pair below.
        Line(41, b.x, b.y, b.r() - 2, b.y);
        Line(41, b.x, b.y, b.x, b.b() - 2);
        Line(0, b.r() - 1, b.y, b.r() - 1, b.b() - 1);
        Line(0, b.x, b.b() - 1, b.r() - 1, b.b() - 1);
        // Has to follow the four lines, since each of them changes the line colour and the
        // FrameRect below uses the last one set. The disabled branch sets its colour for the same
        // frame and draws no outer edges.
        fPainter.SetLineColor(fLook.GetColor(10));
    }
    const Box frame = b.Inset(1);
    fPainter.FrameRect(frame.x, frame.y, frame.w, frame.h);
    // A field 20 high leaves 14 rows for the text, one 17 high leaves 13, so the smaller inset
    // gives back room where it is scarce.
    const Box inner = b.Inset(b.h > kTallFieldHeight ? 3 : 2);
    Fill(IsPushed(state) ? 30 : 0, inner);
    Text(IsPushed(state) ? 28 : IsDisabled(state) ? 29 : 25, inner, kAlignLeft);
}

void CopDrawing::LabelBox(int32_t kind, int32_t state, const Box& b) {
    Fill(IsPushed(state) ? 34 : 33, b);
    // The item area comes through here as a small label, so it shares that font and the left
    // alignment.
    Font(kind == kKindLabel ? 0 : 1);
    const int32_t align = kind == kKindCentredLabel ? kAlignCentre : kAlignLeft;
    if (IsDisabled(state))
        EngravedText(b, align);
    else
        Text(IsPushed(state) ? 32 : 31, b, align);
}

void CopDrawing::Diagonal(const Box& b) {
    Fill(33, b);
    Line(29, b.x, b.y, b.r(), b.b());
    Line(0, b.x, b.y + 1, b.r(), b.b() + 1);
}

// Fill, ring and edge of a bevel box (kind 9 with its outer ring, 10 without).
void CopDrawing::Bevel(int32_t kind, int32_t state, const Box& b) {
    switch (state) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case kWidgetPressed:
    case kWidgetPressedOn:
    case kWidgetDisabled:
        Fill(38, b);
        break;
    // These two states share the darker background but not the edges: 1 is drawn sunken below,
    // pressed mixed raised.
    case 1:
    case kWidgetPressedMixed:
        Fill(43, b);
        break;
    default:
        break;
    }
    const bool ring = kind == kKindBevelRing;
    Box inside = b;
    switch (state) {
    case 1:
    case 4:
    case kWidgetPressed:
    case kWidgetPressedOn:
        if (ring) {
            Edges(inside, 48, 47);
            inside = inside.Inset(1);
        }
        Edges(inside, 46, 41);
        inside = inside.Inset(1);
        break;
    case 0:
    case 2:
    case 3:
    case 5:
    case kWidgetPressedMixed:
        // In state 0 the kind without a ring stays flat: this break leaves the switch before any
        // edge is drawn, and the text gets the whole box.
        if (state == 0 && !ring) break;
        if (ring) {
            Edges(inside, 45, 10);
            inside = inside.Inset(1);
        }
        Edges(inside, 0, 42);
        inside = inside.Inset(1);
        break;
    case kWidgetDisabled:
        if (ring) {
            Edges(inside, 41, 42);
            inside = inside.Inset(1);
        }
        break;
    default:
        break;
    }
    BevelText(state, inside);
}

void CopDrawing::BevelText(int32_t state, const Box& b) {
    switch (state) {
    case 1:
    case kWidgetPressed:
        // The text moves with the surface, one pixel right and down, to look pushed in.
        Text(25, b.Moved(1, 1), kAlignCentre);
        break;
    case 2:
        Text(29, b, kAlignCentre);
        break;
    case kWidgetDisabled:
        EngravedText(b, kAlignCentre);
        break;
    default:
        Text(25, b, kAlignCentre);
        break;
    }
}

void CopDrawing::Toggle(int32_t state, const Box& b, VIcon* icon) {
    // The state is already in the choice of icon, so the plain variant serves for all. The shift
    // rounds down even below zero: a 16 high icon in a 13 high box starts at -2, where a division
    // would give -1.
    if (icon) Icon(icon, b.x + kIconIndent, b.y + ((b.h - icon->GetHeight()) >> 1), kIconPlain);
    Font(2);
    const Box caption{b.x + kCaptionIndent, b.y, b.w - kCaptionIndent, b.h};
    if (IsDisabled(state))
        EngravedText(caption, kAlignLeft);
    else
        Text(25, caption, kAlignLeft);
}

// Draws a dotted stripe in two passes with complementary patterns. It runs along the longer side,
// at the box's top or left; a square box gets a vertical one.
void CopDrawing::Grip(const Box& b) {
    const Box stripe =
        b.w > b.h ? Box{b.x, b.y, b.w, kGripThickness} : Box{b.x, b.y, kGripThickness, b.h};
    // Toolbox patterns are aligned to the port, not to the rectangle, so the parity of the top
    // decides which pattern goes first. Without this the stripe would change its look as it moves
    // by one pixel.
    const bool odd = (b.y & 1) != 0;
    fPainter.SetBackColor(fLook.GetColor(40));
    fPainter.SetFillPatternBits(odd ? kGripOdd : kGripEven);
    Fill(0, stripe);
    fPainter.SetFillPatternBits(odd ? kGripEven : kGripOdd);
    // The first pass, in copy mode, also lays down the back colour. The second must add its dots
    // only, or it would wipe out those of the first.
    fPainter.SetPenMode(kModeOr);
    Fill(46, stripe);
    // Pattern and pen mode stay on the painter, so they are put back to solid and copy for
    // whatever is drawn next.
    fPainter.SetFillPattern(kPatternBlack);
    fPainter.SetLinePattern(kPatternBlack);
    fPainter.SetPenMode(kModeCopy);
}

void CopDrawing::MiddleSeparator(const Box& b) {
    // Here the direction comes from the proportions, not from a zero width as in Separator; a
    // square box gives a horizontal line. With a width of 10 the pair falls on columns 4 and 5.
    if (b.w < b.h) {
        const int32_t h = b.x + b.w / 2;
        Line(21, h - 1, b.y, h - 1, b.b());
        Line(20, h, b.y, h, b.b());
    } else {
        const int32_t v = b.y + b.h / 2;
        Line(21, b.x, v - 1, b.r(), v - 1);
        Line(20, b.x, v, b.r(), v);
    }
}

// Two bent lines from the bottom-left corner: up and right in the light colour, right and up in
// the dark one.
void CopDrawing::BentEdges(const Box& b, int32_t light, int32_t dark) {
    if (b.w <= 0 || b.h <= 0) return;
    fPainter.SetLineColor(fLook.GetColor(light));
    // The last four arguments are two steps relative to the point before. For a box 10 high, 1 -
    // b.h is -9, which leads from the bottom row to the top one. The dark line, drawn second,
    // takes the shared start and end corners.
    fPainter.DrawBentLine(b.x, b.b() - 1, 0, 1 - b.h, b.w - 1, 0);
    fPainter.SetLineColor(fLook.GetColor(dark));
    fPainter.DrawBentLine(b.x, b.b() - 1, b.w - 1, 0, 0, 1 - b.h);
}

void CopDrawing::EtchedFrame(const Box& b) {
    // Both frames are one pixel smaller than the box, so that the shifted one still ends inside
    // it. It goes first, and the other covers it where they cross.
    Frame(20, {b.x + 1, b.y + 1, b.w - 1, b.h - 1});
    Frame(21, {b.x, b.y, b.w - 1, b.h - 1});
}

// A scroll track: the highlight pair along the top and left, the shadow pair along the bottom
// (horizontal) or the right (vertical).
void CopDrawing::Track(int32_t kind, int32_t state, const Box& b) {
    // A track that cannot be used is a flat fill without any edges.
    if (state == kWidgetDisabled || state == kWidgetInactive) {
        Fill(37, b);
        return;
    }
    Fill(41, b);
    if (b.w <= 0 || b.h <= 0) return;
    Line(44, b.x, b.y, b.r() - 1, b.y);
    Line(44, b.x, b.y, b.x, b.b() - 1);
    Line(43, b.x + 1, b.y + 1, b.r() - 1, b.y + 1);
    Line(43, b.x + 1, b.y + 1, b.x + 1, b.b() - 1);
    if (kind == kKindTrackHorizontal) {
        // The shadow pair comes after the highlights and covers their ends at the bottom; in the
        // other branch it does so at the right.
        Line(39, b.x, b.b() - 1, b.r() - 1, b.b() - 1);
        Line(40, b.x + 1, b.b() - 2, b.r() - 1, b.b() - 2);
    } else {
        Line(39, b.r() - 1, b.y, b.r() - 1, b.b() - 1);
        Line(40, b.r() - 2, b.y + 1, b.r() - 2, b.b() - 1);
    }
}

void CopDrawing::Thumb(int32_t kind, int32_t state, const Box& b) {
    // Pressed, every colour is one step darker.
    const int32_t step = IsPushed(state) ? 1 : 0;
    // Codes 49 to 53 form a run from which each part takes its colour, so adding the step shifts
    // the whole thumb at once. The outer frame, 56, is left out and looks the same when pressed.
    Fill(51 + step, b);
    Frame(56, b);
    Edges(b.Inset(1), 50 + step, 52 + step);
    if (b.w <= kThumbGripWidth) return;
    const int32_t ch = b.x + b.w / 2, cv = b.y + b.h / 2;
    for (int32_t k = 0; k < 4; ++k) {
        // Gives -4, -2, 0 and 2. Each ridge is a light line with a dark one beside it, so the four
        // ridges fill the eight pixels from 4 before the middle to 3 after it.
        const int32_t at = 2 * k - 4;
        if (kind == kKindThumbHorizontal) {
            Line(50 + step, ch + at, cv - 3, ch + at, cv + 2);
            Line(53 + step, ch + at + 1, cv - 2, ch + at + 1, cv + 3);
            // A single pixel, drawn last to brighten the start of the light line.
            Line(49 + step, ch + at, cv - 3, ch + at, cv - 3);
        } else {
            Line(50 + step, ch - 3, cv + at, ch + 2, cv + at);
            Line(53 + step, ch - 2, cv + at + 1, ch + 3, cv + at + 1);
            Line(49 + step, ch - 3, cv + at, ch - 3, cv + at);
        }
    }
}

void CopDrawing::Split(int32_t kind, int32_t state, const Box& b) {
    Fill(state == kWidgetInactive ? 38 : 46, b);
    // Any state but normal shows the bare fill without border lines.
    if (state != kWidgetNormal) return;
    if (kind == kKindSplitVertical) {
        Line(10, b.x, b.y, b.x, b.b());
        Line(10, b.r(), b.y, b.r(), b.b());
    } else {
        Line(10, b.x, b.y, b.r(), b.y);
        Line(10, b.x, b.b(), b.r(), b.b());
    }
}

void CopDrawing::ScrollArrow(int32_t kind, int32_t state, const Box& b) {
    // Nothing is painted, not even the background, so what was there before remains visible.
    if (state == kWidgetInactive) return;
    Fill(IsPushed(state) ? 44 : 38, b);
    if (!IsDisabled(state)) {
        // The edges are inset by one to leave the outermost pixels for the end lines drawn next.
        // Pressed swaps in a darker pair.
        if (IsPushed(state))
            Edges(b.Inset(1), 46, 42);
        else
            Edges(b.Inset(1), 0, 41);
    }
    if (b.w > 0 && b.h > 0) {
        // The ends across the arrow's axis.
        if (kind == kKindArrowLeft || kind == kKindArrowRight) {
            Line(10, b.x, b.y, b.x, b.b() - 1);
            Line(10, b.r() - 1, b.y, b.r() - 1, b.b() - 1);
        } else {
            Line(10, b.x, b.y, b.r() - 1, b.y);
            Line(10, b.x, b.b() - 1, b.r() - 1, b.b() - 1);
        }
    }
    Triangle(kind, IsDisabled(state) ? 44 : 10, b);
}

// Four lines 8, 6, 4 and 2 pixels long centred on the box's middle, the shortest at the tip.
void CopDrawing::Triangle(int32_t kind, int32_t code, const Box& b) {
    const int32_t ch = b.x + b.w / 2, cv = b.y + b.h / 2;
    for (int32_t k = 0; k < 4; ++k) {
        // Line k from the tip is 2k + 2 long and lies k - 2 from the middle.
        const int32_t half = k + 1, at = k - 2;
        switch (kind) {
        case kKindArrowUp:
            Line(code, ch - half, cv + at, ch + half - 1, cv + at);
            break;
        case kKindArrowDown:
            // The extra -1 mirrors the up arrow onto the same rows: the tip is at cv + 1 and the
            // widest line at cv - 2. The right arrow mirrors the left one in the same way.
            Line(code, ch - half, cv - at - 1, ch + half - 1, cv - at - 1);
            break;
        case kKindArrowLeft:
            Line(code, ch + at, cv - half, ch + at, cv + half - 1);
            break;
        default:
            Line(code, ch - at - 1, cv - half, ch - at - 1, cv + half - 1);
            break;
        }
    }
}

void CopDrawing::ArrowBox(int32_t state, const Box& b, VIcon* icon) {
    // The bevel reaches one pixel beyond the box at the top, right and bottom. Since Bevel ends
    // with the text, any text passed along is drawn here too, below the icon.
    Bevel(kKindBevelRing, state, {b.x, b.y - 1, b.w + 1, b.h + 2});
    if (!icon) return;
    // Centred on the given box, not on the enlarged bevel.
    const int32_t h = b.x + ((b.w - icon->GetWidth()) >> 1);
    const int32_t v = b.y + ((b.h - icon->GetHeight()) >> 1);
    if (state == kWidgetNormal)
        Icon(icon, h, v, kIconPlain);
    else if (IsPushed(state))
        Icon(icon, h + 1, v + 1, kIconPlain);
    else if (IsDisabled(state))
        Icon(icon, h, v, kIconLightened);
}

void CopDrawing::PopUpBox(int32_t state, const Box& b) {
    const bool disabled = IsDisabled(state);
    const int32_t outline = disabled ? 43 : 10;
    const int32_t r = b.r(), bottom = b.b();
    // Leaves the outer ring to the outline. The four corner pixels are painted by neither, so the
    // background shows through and the box looks rounded.
    Fill(38, b.Inset(1));
    // The outline with its corners cut.
    Line(outline, b.x + 1, b.y, r - 2, b.y);
    Line(outline, b.x + 1, bottom - 1, r - 2, bottom - 1);
    Line(outline, b.x, b.y + 1, b.x, bottom - 2);
    Line(outline, r - 1, b.y + 1, r - 1, bottom - 2);
    // In a box 100 wide from 0, the divider is column 78 and the button's highlight starts right
    // beside it, at 79.
    const int32_t divider = r - kArrowBoxWidth;
    if (disabled) {
        Line(41, divider, b.y + 1, divider, bottom - 2);
    } else {
        Line(42, b.x + 1, bottom - 2, r - 2, bottom - 2);
        Line(42, r - 2, b.y + 1, r - 2, bottom - 2);
        Line(41, b.x + 2, bottom - 3, r - 3, bottom - 3);
        Line(41, r - 3, b.y + 2, r - 3, bottom - 3);
        const int32_t button = r - 1 - kPopUpButtonPart;
        // Stops at r - 4, before the two shadow columns at r - 3 and r - 2.
        Line(0, button, b.y + 1, r - 4, b.y + 1);
        Line(0, button, b.y + 1, button, bottom - 4);
        // In the 22 pixel box of a combo the divider would fall on the left outline and there is
        // no text part to light, so all three lines are left out.
        if (b.w > kPopUpWideEnough) {
            Line(0, b.x + 1, b.y + 1, divider - 1, b.y + 1);
            Line(0, b.x + 1, b.y + 1, b.x + 1, bottom - 3);
            Line(41, divider, b.y + 1, divider, bottom - 2);
        }
    }
    // The double chevron between r - 15 and r - 9: up on rows y + 4 to y + 7, down on y + 10
    // to y + 13.
    const int32_t mid = r - 12;
    // The rows are counted from the top and ignore the height: a box 18 high has four free rows
    // above and below the pair. The upper half widens from 1 to 7 pixels while the lower one
    // narrows from 7 to 1.
    for (int32_t k = 0; k < 4; ++k) {
        Line(outline, mid - k, b.y + 4 + k, mid + k, b.y + 4 + k);
        Line(outline, mid - (3 - k), b.y + 10 + k, mid + (3 - k), b.y + 10 + k);
    }
}

// Chooses the drawing for the kind; some kinds are built from others with a changed box. The state
// is passed on only where the look depends on it, and the icon only to toggles and the arrow box.
void CopDrawing::Draw(int32_t kind, int32_t state, const Box& b, VIcon* icon) {
    switch (kind) {
    case kKindPanel:
        Panel(b);
        break;
    case kKindSeparator:
        Separator(b);
        break;
    case kKindTitlePanel:
        TitlePanel(state, b);
        break;
    case kKindListRow:
    case kKindListRowToo:
        ListRow(state, b);
        break;
    case kKindField:
        Field(state, b);
        break;
    case kKindLabel:
    case kKindSmallLabel:
    case kKindCentredLabel:
        LabelBox(kind, state, b);
        break;
    case kKindDiagonal:
        Diagonal(b);
        break;
    case kKindBevelRing:
    case kKindBevel:
        Bevel(kind, state, b);
        break;
    // The text of a bevel without its fill or edges, for a surface that is already drawn.
    case kKindCaption:
        BevelText(state, b);
        break;
    case kKindRadio:
    case kKindCheck:
        Toggle(state, b, icon);
        break;
    case kKindGrip:
        Grip(b);
        break;
    case kKindMiddleSeparator:
        MiddleSeparator(b);
        break;
    case kKindRaisedEdge:
        BentEdges(b, 0, 41);
        break;
    case kKindSunkenEdge:
        BentEdges(b, 21, 20);
        break;
    case kKindEtchedFrame:
        EtchedFrame(b);
        break;
    case kKindTrackHorizontal:
    case kKindTrackVertical:
        Track(kind, state, b);
        break;
    case kKindThumbHorizontal:
    case kKindThumbVertical:
        Thumb(kind, state, b);
        break;
    case kKindCorner:
        Frame(state == kWidgetDisabled || state == kWidgetInactive ? 46 : 10, b);
        break;
    case kKindSplitVertical:
    case kKindSplitHorizontal:
        Split(kind, state, b);
        break;
    case kKindArrowLeft:
    case kKindArrowRight:
    case kKindArrowUp:
    case kKindArrowDown:
        ScrollArrow(kind, state, b);
        break;
    case kKindArrowBox:
        ArrowBox(state, b, icon);
        break;
    case kKindDarkFill:
        Fill(47, b);
        break;
    case kKindPopUpBox:
        PopUpBox(state, b);
        break;
    case kKindItemArea:
        LabelBox(kKindSmallLabel, state, {b.x, b.y, b.w - kArrowBoxWidth, b.h});
        break;
    case kKindCombo:
        // The cut leaves two columns between field and button that neither part paints.
        Field(state, {b.x, b.y, b.w - kComboFieldCut, b.h});
        PopUpBox(state, {b.r() - kArrowBoxWidth, b.y, kArrowBoxWidth, b.h});
        break;
    case kKindPanelEdge:
        Panel(b);
        BentEdges(b, 0, 41);
        break;
    default:
        break;
    }
}

// Guards the way to Draw: a kind added to the switch there but not covered here would be drawn as
// an unknown widget.
bool IsGreyKind(int32_t kind) {
    return (kind >= kKindPanel && kind <= kKindListRowToo) || kind == kKindPanelEdge;
}

} // namespace

// The painters' one check says whether the Appearance Manager is there.
VCopLookHandler::VCopLookHandler() {
    // The check has to run before the question whether the manager is available.
    CheckAppearance();
    const bool present = IsAppearanceAvailable();
    // Without the manager its version is not asked for; 0 then fails both comparisons below.
    const int32_t version = present ? AskAppearanceVersion() : 0;
    fNewAppearance = present && version >= kAppearanceVersion11;
    // Strictly above, so version 0x0100 itself does not load the accent colours.
    if (present && version > kAccentAppearanceVersion) LoadCopAccentTable();
}

const char* VCopLookHandler::CheckIconName(int slot) {
    return slot >= 0 && slot < kIconSlots ? kCheckIconNames[slot] : nullptr;
}

const char* VCopLookHandler::RadioIconName(int slot) {
    return slot >= 0 && slot < kIconSlots ? kRadioIconNames[slot] : nullptr;
}

const char* VCopLookHandler::ArrowIconName() {
    return kArrowIconName;
}

VIcon* VCopLookHandler::CheckIcon(int slot) {
    if (slot < 0 || slot >= kIconSlots) return nullptr;
    // Made at the first request and kept in its slot, so later drawings of the same state reuse
    // it.
    if (!fCheckIcons[slot]) fCheckIcons[slot] = new VIcon(nullptr, nullptr, kCheckIconNames[slot]);
    return fCheckIcons[slot];
}

VIcon* VCopLookHandler::RadioIcon(int slot) {
    if (slot < 0 || slot >= kIconSlots) return nullptr;
    if (!fRadioIcons[slot]) fRadioIcons[slot] = new VIcon(nullptr, nullptr, kRadioIconNames[slot]);
    return fRadioIcons[slot];
}

VIcon* VCopLookHandler::ArrowIcon() {
    if (!fArrowIcon) fArrowIcon = new VIcon(nullptr, nullptr, kArrowIconName);
    return fArrowIcon;
}

// Reports true for the grey kinds, also when there is no painter and nothing was drawn. For other
// kinds the answer is that of DrawUnknownWidget.
bool VCopLookHandler::DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                                 int32_t top, int32_t width, int32_t height, const VString* text,
                                 void*) {
    if (!painter) return true;
    if (!IsGreyKind(kind)) {
        painter->SetBackColor(GetColor(kLookColorWhite));
        return DrawUnknownWidget(painter, left, top, width, height);
    }
    // The painter keeps its settings between calls, so the grey drawing starts from known ones:
    // solid patterns, lines of one pixel and copy mode. Grip and the plain fills depend on this.
    painter->SetFillPattern(kPatternBlack);
    painter->SetLinePattern(kPatternBlack);
    painter->SetLineWidth(1.0);
    painter->SetPenMode(kModeCopy);
    VIcon* icon = nullptr;
    if (kind == kKindCheck)
        icon = CheckIcon(LookIconSlotOfState(state));
    else if (kind == kKindRadio)
        icon = RadioIcon(LookIconSlotOfState(state));
    else if (kind == kKindArrowBox &&
             (state == kWidgetNormal || IsPushed(state) || IsDisabled(state)))
        icon = ArrowIcon();
    // Lives just for this call. MakeBox clamps the caller's numbers first, so the sums inside the
    // drawing methods cannot overflow.
    CopDrawing drawing(*this, *painter, text);
    drawing.Draw(kind, state, MakeBox(left, top, width, height), icon);
    return true;
}
