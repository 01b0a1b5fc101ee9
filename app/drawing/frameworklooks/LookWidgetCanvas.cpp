/*
 * Draws widgets out of fills, frames, edges, text and icons on a painter, asking the look handler
 * for the colour behind each code. DrawShared chooses the drawing by widget kind, and its answer
 * tells the look whether it still has to draw the kind itself. The steps share the painter's
 * state: Begin sets solid patterns, line width and copy mode, and the later steps count on finding
 * them so. Within a widget the ground is painted first, then the edges, then the text, because
 * each covers what lies under it.
 */
#include "drawing/frameworklooks/LookWidgetCanvas.h"

#include <algorithm>
#include <initializer_list>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VString.h"

namespace {

// Colour codes of the two looks' drawing (the look's GetColor answers them).
enum : int32_t {
    // These codes index the look's own colour table, so one code can give different colours in the
    // two looks.
    kWhite = 0,
    kBlack = 10,
    kFace = 17,
    kLight = 19,
    kHighlight = 20,
    kShadow = 21,
    kDarkShadow = 22,
    kTrack = 23,
    kText = 25,
    kItem = 27,
    kSelectedText = 28,
    kDisabledText = 29,
    kSelection = 30,
    kMenuText = 31,
    kSelectedMenuTextWindows = 32,
    kMenuBack = 33,
    kSelectedMenuBack = 34,
};

// Font kinds of the widgets' texts.
constexpr int32_t kFontMenu = 0;
constexpr int32_t kFontSmallMenu = 1;
constexpr int32_t kFontButton = 2;

// Whether the state is one of those listed; the state numbers have gaps and negative values, so a
// range test would not do.
bool OneOf(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state) return true;
    return false;
}

} // namespace

LookBox LookBox::Of(int32_t left, int32_t top, int32_t width, int32_t height) {
    // Negative values stay negative and are only bounded. With each value at most 2^29 in size, x
    // + w + h reaches at most 3 * 2^29 = 1610612736, which still fits in 32 bits.
    auto bound = [](int32_t v) { return std::clamp(v, -kLookBoxLimit, kLookBoxLimit); };
    return {bound(left), bound(top), bound(width), bound(height)};
}

bool HasLookText(const VString* text) {
    return text && text->GetLength() > 0;
}

// Keeps references only, so the painter and the look must outlive the canvas.
LookWidgetCanvas::LookWidgetCanvas(VPainter& painter, VLookHandler& look, ClassicLookFamily family)
    : fPainter(painter), fLook(look), fFamily(family) {}

void LookWidgetCanvas::Begin() {
    fPainter.SetFillPattern(kPatternBlack);
    fPainter.SetLinePattern(kPatternBlack);
    fPainter.SetLineWidth(1.0);
    fPainter.SetPenMode(kModeCopy);
}

// Sets the colour but not the pattern, so the fill is solid only while the painter's fill pattern
// is.
void LookWidgetCanvas::Fill(int32_t code, const LookBox& box) {
    fPainter.SetFillColor(fLook.GetColor(code));
    fPainter.PaintRect(box.x, box.y, box.w, box.h);
}

void LookWidgetCanvas::FillHalf(int32_t backCode, int32_t foreCode, const LookBox& box) {
    fPainter.SetBackColor(fLook.GetColor(backCode));
    fPainter.SetFillColor(fLook.GetColor(foreCode));
    fPainter.SetFillPattern(kLookPatternHalf);
    fPainter.PaintRect(box.x, box.y, box.w, box.h);
    // Without this the next Fill would come out in the half pattern too. The back colour is left
    // changed.
    fPainter.SetFillPattern(kPatternBlack);
}

void LookWidgetCanvas::Frame(int32_t code, const LookBox& box) {
    fPainter.SetLineColor(fLook.GetColor(code));
    fPainter.FrameRect(box.x, box.y, box.w, box.h);
}

void LookWidgetCanvas::FillAndFrame(int32_t fillCode, int32_t lineCode, const LookBox& box) {
    fPainter.SetFillColor(fLook.GetColor(fillCode));
    fPainter.SetLineColor(fLook.GetColor(lineCode));
    fPainter.PaintFrameRect(box.x, box.y, box.w, box.h);
}

void LookWidgetCanvas::Line(int32_t code, int32_t ha, int32_t va, int32_t hb, int32_t vb) {
    fPainter.SetLineColor(fLook.GetColor(code));
    fPainter.DrawLine(ha, va, hb, vb);
}

void LookWidgetCanvas::BentLine(int32_t code, int32_t h, int32_t v, int32_t dha, int32_t dva,
                                int32_t dhb, int32_t dvb) {
    fPainter.SetLineColor(fLook.GetColor(code));
    fPainter.DrawBentLine(h, v, dha, dva, dhb, dvb);
}

void LookWidgetCanvas::TopLeft(int32_t code, const LookBox& b) {
    Line(code, b.x, b.y + b.h - 1, b.x, b.y);
    Line(code, b.x, b.y, b.x + b.w - 1, b.y);
}

void LookWidgetCanvas::BottomRight(int32_t code, const LookBox& b) {
    Line(code, b.x, b.y + b.h - 1, b.x + b.w - 1, b.y + b.h - 1);
    Line(code, b.x + b.w - 1, b.y + b.h - 1, b.x + b.w - 1, b.y);
}

// The face goes first, since the edges lie on it. For a box (0, 0, 20, 20) the black edges run
// along row and column 19 and the shadow along 17, Inner() being (1, 1, 17, 17). The shadow comes
// last and so takes the two corners it shares with the highlight.
void LookWidgetCanvas::RaisedBevel(const LookBox& box) {
    Fill(kFace, box);
    BottomRight(kBlack, box);
    TopLeft(kHighlight, box.Inner());
    BottomRight(kShadow, box.Inner());
}

void LookWidgetCanvas::Font(int32_t kind) {
    fPainter.SetFontFromLook(fLook, kind);
}

void LookWidgetCanvas::Text(const VString& text, int32_t code, bool centred, const LookBox& box) {
    fPainter.SetTextColor(fLook.GetColor(code));
    fPainter.DrawTextBox(text, centred ? 1 : 0, 1, box.x, box.y, box.w, box.h, false);
}

void LookWidgetCanvas::Icon(VIcon* icon, int32_t h, int32_t v, bool dimmed) {
    if (!icon) return;
    // The position is kept in the icon, which the look reuses for other widgets, so it is set
    // before each drawing.
    icon->SetPosTo(h, v);
    if (dimmed)
        fPainter.DrawIconDisabled(icon);
    else
        fPainter.DrawIcon(icon, kIconPlain);
}

// Nothing is painted before a false answer, so the look can go on to its own drawing on an
// untouched ground.
bool LookWidgetCanvas::DrawShared(int32_t kind, int32_t state, const LookBox& box,
                                  const VString* text) {
    switch (kind) {
    case 0:
        Fill(kFace, box);
        return true;
    case 1:
        EtchedLine(box);
        return true;
    case 2:
        TitlePanel(state, box, text);
        return true;
    case 3:
        ListItem(state, box, text);
        return true;
    case 4:
        SunkenField(state, box, text);
        return true;
    case 5:
    case 6:
    case 8:
        MenuItem(kind, state, box, text);
        return true;
    case 7:
        Fill(kMenuBack, box);
        Line(kDisabledText, box.x, box.y, box.x + box.w, box.y + box.h);
        return true;
    case 9:
    case 10:
        HeaderCell(kind, state, box, text);
        return true;
    case 11:
        HeaderText(state, box, text);
        return true;
    case 15:
        SplitLine(box);
        return true;
    case 18:
        Frame(kHighlight, {box.x + 1, box.y + 1, box.w - 1, box.h - 1});
        Frame(kShadow, {box.x, box.y, box.w - 1, box.h - 1});
        return true;
    case 19:
    case 20:
        // The scroll track: the 50 % pattern, darker when pressed.
        FillHalf(IsWindows() ? kWhite : kItem, state == kWidgetPressed ? kDarkShadow : kTrack, box);
        return true;
    case 21:
    case 22:
    case 24:
    case 25:
        RaisedBevel(box);
        return true;
    // Draws nothing yet answers true, which keeps the caller from drawing the box of an unknown
    // kind.
    case 23:
        return true;
    default:
        return false;
    }
}

// The panel framed sunken in the look's own way, its text centred.
void LookWidgetCanvas::TitlePanel(int32_t state, const LookBox& box, const VString* text) {
    // Goes back through the look's virtual DrawWidget: kind 0 returns here for the face, while 17
    // is not shared and gets the look's own sunken edge. The font and text colour are set only
    // after these calls.
    fLook.DrawWidget(&fPainter, 0, state, box.x, box.y, box.w, box.h, nullptr, nullptr);
    fLook.DrawWidget(&fPainter, 17, state, box.x, box.y, box.w, box.h, nullptr, nullptr);
    if (!HasLookText(text)) return;
    Font(kFontSmallMenu);
    Text(*text, state == kWidgetNormal ? kText : kDisabledText, true, box);
}

// A width of 0 asks for a vertical line, any other width for a horizontal one that ignores the
// height. The box (10, 20, 0, 50) gives shadow at column 10 and highlight at column 11, both from
// row 20 to 70.
void LookWidgetCanvas::EtchedLine(const LookBox& b) {
    if (b.w != 0) {
        Line(kShadow, b.x, b.y, b.x + b.w, b.y);
        Line(kHighlight, b.x, b.y + 1, b.x + b.w, b.y + 1);
    } else {
        Line(kShadow, b.x, b.y, b.x, b.y + b.h);
        Line(kHighlight, b.x + 1, b.y, b.x + 1, b.y + b.h);
    }
}

void LookWidgetCanvas::SplitLine(const LookBox& b) {
    // The longer side gives the direction, and a square box splits horizontally. A box (0, 0, 6,
    // 100) has mid 3: shadow at column 2, highlight at column 3.
    if (b.w < b.h) {
        const int32_t mid = b.x + b.w / 2;
        Line(kShadow, mid - 1, b.y, mid - 1, b.y + b.h);
        Line(kHighlight, mid, b.y, mid, b.y + b.h);
    } else {
        const int32_t mid = b.y + b.h / 2;
        Line(kShadow, b.x, mid - 1, b.x + b.w, mid - 1);
        Line(kHighlight, b.x, mid, b.x + b.w, mid);
    }
}

// Sets no font, so the text appears in the font the painter already has.
void LookWidgetCanvas::ListItem(int32_t state, const LookBox& box, const VString* text) {
    Fill(state == kWidgetPressed ? kSelection : kItem, box);
    if (!HasLookText(text)) return;
    const int32_t code = state == kWidgetPressed    ? kSelectedText
                         : state == kWidgetDisabled ? kDisabledText
                                                    : kText;
    Text(*text, code, false, box);
}

void LookWidgetCanvas::SunkenField(int32_t state, const LookBox& box, const VString* text) {
    Fill(kItem, box);
    TopLeft(kShadow, box);
    BottomRight(kHighlight, box);
    TopLeft(kBlack, box.Inner());
    BottomRight(kLight, box.Inner());
    // Leaves room for both edges: a box (0, 0, 30, 20) has the area (4, 4, 21, 11), which holds
    // the selection colour and the text.
    const LookBox area{box.x + 4, box.y + 4, box.w - 9, box.h - 9};
    const int32_t ground = IsWindows() ? kItem : kWhite;
    Fill(state == kWidgetPressed ? kSelection : ground, area);
    if (!HasLookText(text)) return;
    const int32_t code = state == kWidgetPressed    ? kSelectedText
                         : state == kWidgetDisabled ? kDisabledText
                                                    : kText;
    Text(*text, code, false, area);
}

void LookWidgetCanvas::MenuItem(int32_t kind, int32_t state, const LookBox& box,
                                const VString* text) {
    Fill(state == kWidgetPressed ? kSelectedMenuBack : kMenuBack, box);
    if (!HasLookText(text)) return;
    Font(kind == 5 ? kFontMenu : kFontSmallMenu);
    if (state == kWidgetDisabled) {
        // The light copy goes down first, towards the lower right, so that the grey text on top
        // keeps a bright rim. In the other order it would cover the grey.
        Text(*text, kHighlight, true, {box.x + 1, box.y + 1, box.w + 1, box.h + 1});
        Text(*text, kDisabledText, true, box);
        return;
    }
    const int32_t pressed = IsWindows() ? kSelectedMenuTextWindows : kSelectedText;
    Text(*text, state == kWidgetPressed ? pressed : kMenuText, true, box);
}

void LookWidgetCanvas::HeaderCell(int32_t kind, int32_t state, const LookBox& box,
                                  const VString* text) {
    // A state in none of the three groups, such as kWidgetInactive, gets no fill and no bevel,
    // only its text.
    if (OneOf(state, {0, 3, 4, 5, kWidgetDisabled, kWidgetPressedOn, kWidgetPressed}))
        Fill(kFace, box);
    else if (state == kWidgetMixed)
        FillHalf(kWhite, kFace, {box.x + 1, box.y + 1, box.w - 2, box.h - 2});
    else if (state == kWidgetOn || state == kWidgetPressedMixed)
        FillHalf(kWhite, kFace, box);
    // The bevel is drawn over the fill just made, and the rectangle it answers keeps the text off
    // the edges.
    HeaderText(state, HeaderBevel(kind, state, box), text);
}

LookBox LookWidgetCanvas::HeaderBevel(int32_t kind, int32_t state, const LookBox& box) {
    // Header cells and grid header cells of the Windows look bevel one pixel wide.
    const bool flat = IsWindows() && kind != 9;
    const LookBox flatText{box.x, box.y, box.w - 1, box.h - 1};
    // The sunken states. For a box (0, 0, 40, 18) the text rectangle is (0, 0, 39, 17) when flat
    // and (1, 1, 37, 15) otherwise.
    if (OneOf(state, {kWidgetOn, 4, kWidgetPressedOn, kWidgetPressed})) {
        if (flat) {
            TopLeft(kShadow, box);
            BottomRight(kHighlight, box);
            return flatText;
        }
        TopLeft(kBlack, box);
        BottomRight(kHighlight, box);
        if (IsWindows())
            BottomRight(kHighlight, box.Inner());
        else
            TopLeft(kShadow, box.Inner());
        return box.Inner();
    }
    const bool raised = OneOf(state, {0, kWidgetMixed, 3, 5, kWidgetDisabled, kWidgetPressedMixed});
    // A cell of kind 10 stays without edges while normal or disabled, and the text then has the
    // whole box.
    if (!raised || (kind == 10 && (state == kWidgetNormal || state == kWidgetDisabled))) return box;
    TopLeft(kHighlight, box);
    if (flat) {
        BottomRight(kShadow, box);
        return flatText;
    }
    BottomRight(kBlack, box);
    BottomRight(kShadow, box.Inner());
    return box.Inner();
}

void LookWidgetCanvas::HeaderText(int32_t state, const LookBox& box, const VString* text) {
    if (!HasLookText(text)) return;
    Font(kFontButton);
    if (state == kWidgetDisabled) {
        Text(*text, kHighlight, true, box.Moved(1, 1));
        Text(*text, kDisabledText, true, box);
    } else if (state == kWidgetPressed || state == kWidgetOn) {
        // Moves the text one pixel right and down, so that it seems to sink with the button.
        Text(*text, kText, true, box.Moved(1, 1));
    } else {
        Text(*text, state == kWidgetMixed ? kDisabledText : kText, true, box);
    }
}

void LookWidgetCanvas::ArrowButton(int32_t state, const LookBox& box, VIcon* icon) {
    const bool pressed = state == kWidgetPressed;
    if (pressed) {
        Fill(kFace, box);
        Frame(kShadow, box);
    } else {
        RaisedBevel(box);
    }
    // The button face is already drawn here, so a null icon or another state leaves a button
    // without a picture.
    if (!icon || (state != kWidgetDisabled && state != kWidgetPressed && state != kWidgetNormal))
        return;
    int32_t h = box.x + 1, v = box.y + 1;
    if (IsWindows()) {
        // Centring in the full box when pressed moves the icon by a pixel. With a box 16 wide at x
        // = 0 and an icon 8 wide, the raised button puts it at 1 + 6 - 4 = 3 and the pressed one
        // at 8 - 4 = 4.
        const LookBox area = pressed ? box : box.Inner();
        h = area.x + (area.w / 2 - icon->GetWidth() / 2);
        v = area.y + (area.h / 2 - icon->GetHeight() / 2);
    }
    Icon(icon, h, v, state == kWidgetDisabled);
}
