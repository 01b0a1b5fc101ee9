/*
 * Draws the plain form objects in the Platinum grays: frames, rectangles, ovals, lines, separators
 * and group boxes. DrawFrame settles the style and the distance from the object, then leaves the
 * bevel to DrawPlatinumFrame; DrawRectangle uses the same bevel or the colour well frame and
 * shrinks the object's bounds to what is left inside. DrawSeparator straightens its object and
 * passes it to DrawLine. Shapes a method does not handle are reported through the object's
 * fNotDrawn. Pen and colours belong to the current port and are put back only where a
 * PenAndColorSaver is in scope.
 */
#include "looks/platinum/VI_Handler_Platinum.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <utility>

#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/LineInRect.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/platinum/PlatinumColors.h"
#include "shell/windows/WindowHelpers.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::On;

// The framework colour codes the group box frame is drawn in.
constexpr int32_t kFrameworkLight = 20;
constexpr int32_t kFrameworkShadow = 21;

// The part of a pop-up menu or combo box right of its text.
constexpr int16_t kContentArrowWidth = 27;
// The group box title keeps this far from the box's sides; the frame's gap is 2 wider.
constexpr int16_t kGroupTitleMargin = 7;
constexpr int16_t kGroupGapMargin = 2;
// Wider titles than this leave the top line whole.
constexpr int32_t kGroupLongestGap = 32763;
// The accent index of the focus ring (A3).
constexpr int16_t kFocusAccent = 9;

// The group box title is drawn over the background without erasing it, and the text mode is then
// set to the opaque one.
constexpr int16_t kTransparentText = srcOr;
constexpr int16_t kOpaqueText = srcCopy;

// Changes the fore colour of the port and does not put it back; callers that must keep it hold a
// PenAndColorSaver.
void Gray(int16_t index) {
    RGBColor c;
    GetPlatinumGray(index, &c);
    RGBForeColor(&c);
}

void Accent(int16_t index) {
    RGBColor c;
    GetPlatinumAccent(index, &c);
    RGBForeColor(&c);
}

// The getter fills the local pattern and returns its address. PenPat copies it into the port, so
// the local may end with this call.
void PenPattern(Pattern* (*which)(Pattern*)) {
    Pattern p;
    PenPat(which(&p));
}

// The object types whose automatic frame is sunken.
bool TakesAutomaticFrame(int8_t type) {
    switch (type) {
    case -1:
    case 0:
    case 1:
    case 6:
    case 18:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

// The object types framed by a black ring inside their bevel.
bool TakesBlackRing(int8_t type) {
    // Types 1 and 18 take the automatic frame but no black ring; DrawFrame gives a sunken type 1 a
    // gray ring instead. Type 25 has the ring but no automatic frame.
    switch (type) {
    case -1:
    case 0:
    case 6:
    case 22:
    case 23:
    case 25:
        return true;
    default:
        return false;
    }
}

// These three types are also in the black ring list, and DrawFrame relies on that when it leaves
// out the bevel of a focused object.
bool TakesFocusRing(int8_t type) {
    return type == -1 || type == 0 || type == 23;
}

int8_t TypeOf(const VIObj* object) {
    // The signed byte makes a stored 0xFF compare equal to the -1 in the lists above.
    return static_cast<int8_t>(object->fObjectType);
}

// The pen and the fore and back colours, put back when the scope ends.
class PenAndColorSaver {
public:
    PenAndColorSaver() {
        GetPenState(&fPen);
        SaveColors(&fFore, &fBack);
    }
    ~PenAndColorSaver() {
        SetPenState(&fPen);
        RestoreColors(fFore, fBack);
    }
    // A copy would put the same state back a second time, at the end of its own scope.
    PenAndColorSaver(const PenAndColorSaver&) = delete;
    PenAndColorSaver& operator=(const PenAndColorSaver&) = delete;

private:
    PenState fPen;
    RGBColor fFore, fBack;
};

// Has to follow each change of fBounds so that the stored width and height stay in step with it.
void SetSize(VIObj* object) {
    object->fWidth = I16(object->fBounds.right - object->fBounds.left);
    object->fHeight = I16(object->fBounds.bottom - object->fBounds.top);
}

} // namespace

VI_Handler_Platinum::VI_Handler_Platinum() : VI_Handler(kPlatinumLook) {}

VI_Handler_Platinum::VI_Handler_Platinum(int16_t lookNumber) : VI_Handler(lookNumber) {}

void VI_Handler_Platinum::Setup(int16_t) {}

void VI_Handler_Platinum::Shutdown() {}

void VI_Handler_Platinum::GetContentRect(VIObj* object, Rect* content) {
    *content = object->fBounds;
    InsetRect(content, 2, 2);
    // Bounds from 10 to 110 give a content from 12 to 81. The width is not clamped, so an object
    // 31 pixels wide or less gets an empty rectangle.
    content->right = I16(content->right - kContentArrowWidth);
}

void VI_Handler_Platinum::FitToContent(VIObj*, int16_t, int16_t) {}

bool VI_Handler_Platinum::NeedsOffscreenTracking(VIObj* object) {
    switch (object->fKind) {
    case kVIKindRadioButton:
    case kVIKindCheckBox:
    case kVIKindBooleanField:
        return true;
    default:
        // The three kinds above are tracked offscreen in any case; the base look decides for the
        // rest.
        return VI_Handler::NeedsOffscreenTracking(object);
    }
}

void VI_Handler_Platinum::DrawBackground(VIObj* object) {
    RGBColor back;
    GetPlatinumGray(3, &back);
    // The back colour stays at this gray after the erase.
    RGBBackColor(&back);
    EraseRect(&object->fBounds);
}

// Draws on the given rectangle and, for the triple style, up to three pixels outside it. The plain
// styles use the pen and fore colour the caller has set; the saver puts back whatever the other
// styles change.
void VI_Handler_Platinum::DrawPlatinumFrame(const Rect& rect, int16_t style) {
    PenAndColorSaver saver;
    const Rect& r = rect;
    switch (style) {
    case kPlatinumStylePlain:
    case kPlatinumStylePlain2:
        FrameRect(&r);
        break;
    case kPlatinumStyleGray:
        PenPattern(GetQDGlobalsGray);
        FrameRect(&r);
        break;
    case kPlatinumStyleRaised:
    case kPlatinumStyleSunken: {
        const bool raised = style == kPlatinumStyleRaised;
        // Light falls from the top left, so a raised frame has gray 1 there and gray 6 at the
        // bottom right, and a sunken one has them swapped. The top right and bottom left pixels
        // belong to neither line and stay unpainted.
        Gray(raised ? 1 : 6);
        Seg(r.left, r.top, r.right - 2, r.top);
        Seg(r.left, r.top, r.left, r.bottom - 2);
        Gray(raised ? 6 : 1);
        Seg(r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
        On(r.right - 1, r.top + 1);
        break;
    }
    case kPlatinumStyleTriple: {
        Gray(7);
        FrameRect(&r);
        Rect outer = r;
        // The second ring lies two pixels out, which leaves a one-pixel gap around the first.
        // DrawFrame puts the focus ring of this style into that gap.
        InsetRect(&outer, -2, -2);
        Gray(2);
        FrameRect(&outer);
        InsetRect(&outer, -1, -1);
        Gray(1);
        FrameRect(&outer);
        break;
    }
    default:
        break;
    }
}

void VI_Handler_Platinum::DrawColorWellFrame(const Rect& rect, int32_t colorCode) {
    PenAndColorSaver saver;
    // S1..S5, darkest first by use: the grays 7, 3, 2, 6 and 1, or the colour at those levels
    // (8 for the darkest), so that S5 is always white.
    RGBColor shades[5];
    // These codes select fixed grays; any other code is unpacked as a colour and shaded, so the
    // well frame takes on the object's own tint.
    if (colorCode >= -4 && colorCode <= -1) {
        const int16_t grays[5] = {7, 3, 2, 6, 1};
        for (int i = 0; i < 5; ++i)
            GetPlatinumGray(grays[i], &shades[i]);
    } else {
        RGBColor base;
        LongToRGBColor(static_cast<uint32_t>(colorCode), &base);
        const int16_t levels[5] = {8, 3, 2, 6, 1};
        for (int i = 0; i < 5; ++i)
            ShadeToGrayLevel(levels[i], base, &shades[i]);
    }
    const Rect& r = rect;
    PenNormal();
    RGBForeColor(&shades[1]);
    // The 2-pixel pen covers the second and third of the four rings at once. The one-pixel lines
    // below then paint over it, and this shade stays visible only at the bottom and right of the
    // third ring.
    PenSize(2, 2);
    Rect inner = r;
    InsetRect(&inner, 1, 1);
    FrameRect(&inner);
    PenSize(1, 1);
    RGBForeColor(&shades[4]);
    Seg(r.right - 2, r.top, r.left, r.top);
    On(r.left, r.bottom - 1);
    Seg(r.left + 3, r.bottom - 4, r.right - 4, r.bottom - 4);
    On(r.right - 4, r.top + 3);
    RGBForeColor(&shades[2]);
    Seg(r.right - 3, r.top + 1, r.left + 1, r.top + 1);
    On(r.left + 1, r.bottom - 2);
    RGBForeColor(&shades[0]);
    Seg(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    On(r.right - 1, r.top);
    // The innermost ring is dark at the top left and white at the bottom right, the reverse of the
    // outermost one, so the inside looks sunken within a raised border.
    Seg(r.right - 5, r.top + 3, r.left + 3, r.top + 3);
    On(r.left + 3, r.bottom - 5);
    RGBForeColor(&shades[3]);
    Seg(r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2);
    On(r.right - 2, r.top + 1);
    Seg(r.right - 4, r.top + 2, r.left + 2, r.top + 2);
    On(r.left + 2, r.bottom - 4);
}

void VI_Handler_Platinum::DrawFrame(VIObj* object) {
    PenAndColorSaver saver;
    PenNormal();
    ForeColor(blackColor);
    const int16_t s = GetFrameStyle(object);
    const int8_t type = TypeOf(object);
    const bool focused = (object->fFlags & kVIFlagFocus) != 0;
    Rect r = object->fBounds;
    auto bevel = [&] { DrawPlatinumFrame(r, object->fStyle); };
    // Steps out one pixel for the ring and one more for what follows. Bounds with top and left 10
    // get the ring at 9 and leave r at 8 for the bevel, and the focus ring below starts from that
    // same r.
    auto ring = [&](const RGBColor& colour) {
        InsetRect(&r, -1, -1);
        RGBForeColor(&colour);
        FrameRect(&r);
        ForeColor(blackColor);
        InsetRect(&r, -1, -1);
    };
    const RGBColor black{0, 0, 0};
    switch (s) {
    case kPlatinumStylePlain:
    case kPlatinumStyleGray:
    case kPlatinumStyleTriple:
        InsetRect(&r, -1, -1);
        bevel();
        break;
    case kPlatinumStyleRaised:
    case kPlatinumStyleSunken:
        if (TakesBlackRing(type)) {
            ring(black);
            // For the types that take a focus ring, its two pixels cover the line where the bevel
            // would be, so the bevel is left out.
            if (!focused) bevel();
        } else if (s == kPlatinumStyleSunken && type == 1) {
            RGBColor gray11;
            GetPlatinumGray(11, &gray11);
            ring(gray11);
            bevel();
        } else {
            // Without a ring the bevel keeps a distance from the object and is one pixel larger on
            // two sides. Bounds of top 10, left 10, bottom 30 and right 110 become 7, 7, 32, 112
            // when raised and 8, 8, 33, 113 when sunken.
            InsetRect(&r, -2, -2);
            if (s == kPlatinumStyleRaised) {
                --r.top;
                --r.left;
            } else {
                ++r.bottom;
                ++r.right;
            }
            bevel();
        }
        break;
    default:
        break;
    }
    if (!focused || !TakesFocusRing(type)) return;
    Rect focus = r;
    if (s == kPlatinumStyleTriple) {
        // One step out from r is the gap between the first and second rings of the triple frame,
        // so a one-pixel pen fills it without touching either.
        InsetRect(&focus, -1, -1);
        PenSize(1, 1);
    } else if (s == kPlatinumStyleRaised || s == kPlatinumStyleSunken) {
        InsetRect(&focus, -1, -1);
        PenSize(2, 2);
    } else {
        // After a plain frame, which lies one pixel outside the bounds, this ring takes the second
        // and third pixels. Without a frame r is still the bounds, and the ring lies directly
        // around them.
        InsetRect(&focus, -2, -2);
        PenSize(2, 2);
    }
    Accent(kFocusAccent);
    FrameRoundRect(&focus, 4, 4);
}

void VI_Handler_Platinum::DrawRectangle(VIObj* object) {
    switch (object->fStyle) {
    case kPlatinumStyleRaised:
    case kPlatinumStyleSunken:
        DrawPlatinumFrame(object->fBounds, object->fStyle);
        // The object itself is changed so that later drawing stays inside the bevel. Drawing the
        // same object again without setting its bounds anew would put the bevel one pixel further
        // in.
        InsetRect(&object->fBounds, 1, 1);
        SetSize(object);
        break;
    case kPlatinumStyleTriple:
        DrawColorWellFrame(object->fBounds, FormColorValue(object->fForeColor));
        // Four pixels is the full width of the colour well frame.
        InsetRect(&object->fBounds, 4, 4);
        SetSize(object);
        break;
    default:
        FrameRect(&object->fBounds);
        break;
    }
}

void VI_Handler_Platinum::DrawRoundRect(VIObj* object) {
    if (object->fStyle != kPlatinumStyleTriple) {
        // Tells the caller that this look has drawn nothing for the style.
        object->fNotDrawn = 1;
        return;
    }
    PenNormal();
    Rect r = object->fBounds;
    RGBForeColor(&GetStandardColor(StandardColor::kHighlightWhite));
    FrameRoundRect(&r, 10, 10);
    InsetRect(&r, 1, 1);
    // The 2-pixel pen fills the second and third pixels from the edge, which is why the last ring
    // is inset by two more and lands on the fourth.
    PenSize(2, 2);
    RGBForeColor(&GetStandardColor(StandardColor::kFaceGray));
    FrameRoundRect(&r, 10, 10);
    InsetRect(&r, 2, 2);
    PenSize(1, 1);
    RGBForeColor(&GetStandardColor(StandardColor::kShadowGray));
    FrameRoundRect(&r, 10, 10);
}

void VI_Handler_Platinum::DrawOval(VIObj* object) {
    const Rect& r = object->fBounds;
    switch (object->fStyle) {
    case kPlatinumStylePlain:
    case kPlatinumStyleGray:
        FrameOval(&r);
        return;
    case kPlatinumStyleRaised:
    case kPlatinumStyleSunken: {
        PenAndColorSaver saver;
        PenNormal();
        const bool raised = object->fStyle == kPlatinumStyleRaised;
        // Only an automatic fore colour gets the look's grays. With a colour of its own the object
        // is drawn through pen patterns: black paints in the fore colour and white in the back
        // colour.
        const bool automatic = object->fForeColor == FormColor::kAutomaticFore;
        if (automatic)
            Gray(raised ? 1 : 10);
        else if (raised)
            PenPattern(GetQDGlobalsWhite);
        // Arc angles run clockwise from the top, so -135 with a sweep of 180 is the upper left
        // half and 45 with the same sweep the lower right.
        FrameArc(&r, -135, 180);
        if (automatic)
            Gray(raised ? 10 : 1);
        else
            PenPattern(raised ? GetQDGlobalsBlack : GetQDGlobalsWhite);
        FrameArc(&r, 45, 180);
        return;
    }
    case kPlatinumStyleTriple: {
        PenAndColorSaver saver;
        PenNormal();
        Rect ring = r;
        InsetRect(&ring, 1, 1);
        Gray(3);
        PenSize(2, 2);
        FrameOval(&ring);
        Gray(1);
        // The pen is still 2 by 2, so this oval paints over the outer part of the one before;
        // drawn in the other order, the gray 3 would cover it.
        FrameOval(&r);
        ring = r;
        InsetRect(&ring, 3, 3);
        PenSize(1, 1);
        Gray(0);
        FrameOval(&ring);
        return;
    }
    default:
        object->fNotDrawn = 1;
        return;
    }
}

void VI_Handler_Platinum::DrawLine(VIObj* object) {
    const Rect bounds = object->fBounds;
    Rect r = bounds;
    // For the bevelled and triple styles a line with a direction runs from the bottom left to the
    // top right, so top may be greater than bottom from here on. The plain styles use the
    // unswapped bounds.
    if (object->fLineDirection) std::swap(r.top, r.bottom);
    const bool horizontal = r.top == r.bottom;
    const bool vertical = r.left == r.right;
    switch (object->fStyle) {
    case kPlatinumStylePlain:
    case kPlatinumStyleGray: {
        if (object->fStyle == kPlatinumStyleGray) PenPattern(GetQDGlobalsGray);
        PenState pen;
        GetPenState(&pen);
        // The stroke's own rule draws the rising diagonal from the direction flag, so it gets
        // the rectangle as it is; a straight line is made one pen thick across.
        Rect across = bounds;
        // A horizontal line at row 50 with a pen 2 high gets a rectangle from 50 to 52; without
        // this it would have no height.
        if (horizontal)
            across.bottom = I16(across.bottom + pen.pnSize.v);
        else if (vertical)
            across.right = I16(across.right + pen.pnSize.h);
        DrawLineInRect(across, pen.pnSize.h, pen.pnSize.v, object->fLineDirection & kLineRising);
        return;
    }
    case kPlatinumStyleRaised:
    case kPlatinumStyleSunken: {
        PenNormal();
        const bool raised = object->fStyle == kPlatinumStyleRaised;
        // The second line lies one pixel below or to the right of the first. A raised horizontal
        // line at row 50 from 10 to 110 is light on row 50, columns 10 to 109, and dark on row 51,
        // columns 11 to 110.
        const int16_t x = raised ? 1 : 7, y = raised ? 7 : 1;
        if (vertical) {
            Gray(x);
            Seg(r.left, r.top, r.right, r.bottom - 1);
            Gray(y);
            Seg(r.left + 1, r.top + 1, r.right + 1, r.bottom);
        } else if (horizontal) {
            Gray(x);
            Seg(r.left, r.top, r.right - 1, r.bottom);
            Gray(y);
            Seg(r.left + 1, r.top + 1, r.right, r.bottom + 1);
        } else {
            // A slanted line has no bevel and is drawn once in the fore colour already set.
            Seg(r.left, r.top, r.right, r.bottom);
        }
        return;
    }
    case kPlatinumStyleTriple:
        PenNormal();
        // A straight line is three pixels thick here: gray 1 first, gray 3 in the middle and gray
        // 7 last, going right or down from the object's own position.
        if (vertical) {
            Gray(1);
            Seg(r.left + 1, r.top, r.left, r.top);
            On(r.left, r.bottom - 1);
            Gray(3);
            Seg(r.left + 1, r.top + 1, r.left + 1, r.bottom - 1);
            Gray(7);
            Seg(r.left + 1, r.bottom, r.left + 2, r.bottom);
            Seg(r.left + 2, r.top + 1, r.left + 2, r.bottom);
        } else if (horizontal) {
            Gray(1);
            Seg(r.left, r.top + 1, r.left, r.top);
            On(r.right - 1, r.top);
            Gray(3);
            Seg(r.left + 1, r.top + 1, r.right - 1, r.top + 1);
            Gray(7);
            Seg(r.left + 1, r.top + 2, r.right, r.top + 2);
            Seg(r.right, r.top + 1, r.right, r.top + 1);
        } else {
            Gray(7);
            Seg(r.left + 2, r.top + 1, r.right, r.bottom);
            Gray(1);
            Seg(r.left + 4, r.top, r.right + 4, r.bottom);
        }
        return;
    default:
        return;
    }
}

void VI_Handler_Platinum::DrawSeparator(VIObj* object) {
    if (object->fStyle == kPlatinumStyleNone) return;
    StraightenToLine(object);
    // Changes the object for good. A direction left set would make DrawLine swap top and bottom,
    // and the one-pixel offsets of a vertical separator would then fall at the wrong ends.
    object->fLineDirection = 0;
    DrawLine(object);
}

void VI_Handler_Platinum::DrawScrollBar(VIObj*) {}

void VI_Handler_Platinum::DrawGroupBox(VIObj* object) {
    const Rect b = object->fBounds;
    FontInfo info;
    GetFontInfo(&info);
    int32_t x = b.left + kGroupTitleMargin, end = b.right - kGroupTitleMargin;
    int32_t w;
    Handle text = static_cast<Handle>(object->fData);
    if (text) {
        const Size size = GetHandleSize(text);
        // TextWidth and DrawText take a 16-bit length, so longer text is cut at 32767 bytes.
        const int16_t length = I16(size > 32767 ? 32767 : size);
        const SignedByte state = HGetState(text);
        // The dereferenced handle is passed to calls that may move memory, so it stays locked
        // until the title is drawn; HSetState then brings back the caller's lock state instead of
        // simply unlocking.
        HLock(text);
        w = length > 0 ? TextWidth(*text, 0, length) : 0;
        RgnHandle savedClip = nullptr;
        // A title wider than its room starts at the left and is clipped to the room, and the gap
        // in the frame then spans all of it. If no region can be made the title is drawn
        // unclipped.
        if (w > end - x) {
            savedClip = NewRgn();
            if (savedClip) {
                GetClip(savedClip);
                const Rect narrow{b.top, I16(x), b.bottom, I16(end)};
                RgnHandle narrowed = NewRgn();
                if (narrowed) {
                    RectRgn(narrowed, &narrow);
                    // Intersecting with the old clip keeps the title out of areas the caller had
                    // already excluded. SetClip copies the region, so it can be disposed of at
                    // once.
                    SectRgn(narrowed, savedClip, narrowed);
                    SetClip(narrowed);
                    DisposeRgn(narrowed);
                }
            }
        } else {
            // Narrows x and end to the title, since the gap is taken from them. For a box from 10
            // to 210 and a title 60 wide the room is 17 to 203: right gives 143 to 203, centre 80
            // to 140 and left 17 to 77. An unknown value leaves end at 203, so the gap runs on
            // past the title.
            switch (object->fJustification) {
            case kTitleRightJustification:
                x = end - w;
                break;
            case kTitleCentreJustification:
                x = x + ((end - x - w) >> 1);
                end = x + w;
                break;
            case 0:
            case 8:
            case 10:
                end = x + w;
                break;
            default:
                break;
            }
        }
        if (length > 0) {
            TextMode(kTransparentText);
            MoveTo(I16(x), I16(b.top + info.ascent + info.leading));
            DrawText(*text, 0, length);
            TextMode(kOpaqueText);
        }
        HSetState(text, state);
        if (savedClip) {
            SetClip(savedClip);
            DisposeRgn(savedClip);
        }
    } else {
        w = b.right - b.left - 2 * kGroupTitleMargin;
    }

    // The top line runs through the middle of the title's line height: with an ascent of 9, a
    // descent of 3 and no leading it is 6 below the top of the box.
    const int32_t y = b.top + (info.ascent + info.descent + info.leading) / 2;
    // The left title above, 17 to 77, opens the line from 15 to 79. An empty title has a width of
    // 0; both gap ends then fall on the left edge, and the outline closes into a full rectangle.
    const bool gap = w > 0 && w <= kGroupLongestGap;
    const int32_t gapLeft = gap ? x - kGroupGapMargin : b.left;
    const int32_t gapRight = gap ? end + kGroupGapMargin : b.left;
    SetForeFromFramework(kFrameworkShadow);
    // One continuous path from the left of the gap, down, along the bottom, up and back to the
    // right of the gap. It stays one pixel short at the right and bottom to leave room for the
    // light line.
    Seg(gapLeft, y, b.left, y);
    On(b.left, b.bottom - 2);
    On(b.right - 2, b.bottom - 2);
    On(b.right - 2, y);
    On(gapRight, y);
    SetForeFromFramework(kFrameworkLight);
    // The light line repeats the outline one pixel down and to the right, inside at the left and
    // top and outside at the right and bottom, which makes the frame look engraved.
    Seg(gap ? gapLeft : b.left + 1, y + 1, b.left + 1, y + 1);
    On(b.left + 1, b.bottom - 3);
    Seg(b.left, b.bottom - 1, b.right - 1, b.bottom - 1);
    On(b.right - 1, y + 1);
    Seg(b.right - 3, y + 1, gap ? gapRight : b.left + 1, y + 1);
}

bool VI_Handler_Platinum::GetLookColor(int32_t code, RGBColor* color) {
    int16_t gray;
    switch (code) {
    case -1:
        gray = 0;
        break;
    case -2:
    case -5:
        gray = 3;
        break;
    case -3:
        gray = 8;
        break;
    case -4:
        gray = 1;
        break;
    case -6:
        gray = 2;
        break;
    default:
        // The colour is left untouched for an unknown code, so callers have to test the result
        // before using it.
        return false;
    }
    GetPlatinumGray(gray, color);
    return true;
}

int16_t VI_Handler_Platinum::GetFrameStyle(VIObj* object) {
    if (object->fStyle != kPlatinumStyleAutomatic) return object->fStyle;
    // An automatic style becomes sunken for the listed types and -1 for the rest; an explicit
    // style is returned as it is.
    return TakesAutomaticFrame(TypeOf(object)) ? kPlatinumStyleSunken : -1;
}
