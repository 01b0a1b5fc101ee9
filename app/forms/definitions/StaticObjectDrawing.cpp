/*
 * Draws the static objects of a form, such as shapes, lines, matrices, pictures, group boxes and
 * text, with QuickDraw calls into the current port. DrawStaticFormObject picks a drawing function
 * by record type, and that function works from a checked copy of the record. Bounds and row
 * colours come from the installed IFormObjectDrawing, whose default methods are also defined here.
 * A theme variant brings in a look through a VIObj descriptor, and most shapes fall back to
 * built-in drawing when the look declines. Pen, colours and clip are shared state of the port, so
 * the order of fill, frame and reset matters.
 */
#include "forms/definitions/StaticObjectDrawing.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "language/ValueCells.h"
#include "looks/core/Justification.h"
#include "looks/core/LineInRect.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// The one drawing service of the program part that draws forms; SetFormObjectDrawing fills the
// slot and FormObjectDrawing reads it.
ServiceSlot<IFormObjectDrawing> gDrawing;

// The record's block copied whole, when the handle is live, of the type and long enough.
template <typename T> bool CopyRecord(FormRecordHandle record, uint8_t type, T* out) {
    // The length is tested before the type, so a block too short for T is refused whatever its
    // type byte says. Callers work on the copy because a handle's block can move when later calls
    // allocate memory, which would leave a pointer into the record dangling.
    if (!record || !*record) return false;
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < static_cast<Size>(sizeof(T)))
        return false;
    if ((*record)->type != type) return false;
    std::memcpy(static_cast<void*>(out), *record, sizeof(T));
    return true;
}

// Packs the first four bytes with the highest first, independent of the processor's byte order: 1,
// 2, 3, 4 gives 0x01020304.
uint32_t FirstWord(const uint8_t pattern[8]) {
    return uint32_t(pattern[0]) << 24 | uint32_t(pattern[1]) << 16 | uint32_t(pattern[2]) << 8 |
           pattern[3];
}

// Only the first four pattern bytes decide. A pattern that begins with the marker word counts as
// no frame, whatever its last four bytes hold.
bool HasFrame(const uint8_t framePattern[8]) {
    return FirstWord(framePattern) != kNoFramePatternWord;
}

Pattern AsPattern(const uint8_t bytes[8]) {
    Pattern pat;
    std::memcpy(pat.pat, bytes, sizeof pat.pat);
    return pat;
}

// The pen hangs below and to the right of its coordinates, and LineTo includes the end point. To
// stay inside a rectangle, callers therefore end a one-pixel line at right - 1 or bottom - 1.
void Stroke(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
    MoveTo(h1, v1);
    LineTo(h2, v2);
}

void Normalize() {
    CallNormalizeThemeDrawingState();
}

// The SetLineWidth comment with its point; a comment whose handle cannot be made goes out
// without data (length 0), so the picture stays well formed.
void FineLineComment(int16_t v, int16_t h) {
    // The four data bytes are v then h, each with the high byte first as picture data requires: v
    // 1 and h 4 become 00 01 00 04.
    Handle data = NewHandle(4);
    if (data) {
        auto* bytes = reinterpret_cast<uint8_t*>(*data);
        bytes[0] = uint8_t(uint16_t(v) >> 8);
        bytes[1] = uint8_t(v);
        bytes[2] = uint8_t(uint16_t(h) >> 8);
        bytes[3] = uint8_t(h);
        PicComment(kSetLineWidthComment, 4, data);
        // PicComment only reads the handle, so the block is still owned here and is released at
        // once.
        DisposeHandle(data);
    } else {
        PicComment(kSetLineWidthComment, 0, nullptr);
    }
}

// Has to be matched by CloseFineLine on the same path, or the line width setting stays in force
// for whatever is drawn next.
void OpenFineLine() {
    FineLineComment(1, 4);
}

void CloseFineLine() {
    FineLineComment(1, 1);
    // A pen of size 0 by 0 marks no pixels, but the LineTo still moves the pen. Afterwards the pen
    // stands at (0, 0) with size 1 by 1, so a caller must set size and position again before
    // drawing more.
    PenSize(0, 0);
    LineTo(0, 0);
    PenSize(1, 1);
}

// A look descriptor of a shape; false when the look leaves the drawing to the caller (also
// when no look can draw it). The look's bounds are handed back.
bool DrawShapeByLook(int16_t kind, int32_t variant, Rect* bounds, FormColor fore, FormColor back,
                     uint8_t option, uint32_t lookHandler) {
    VIObj descriptor;
    // Cleared before drawing because the return value is read from it afterwards: a look that
    // leaves the work to the caller sets it to something other than 0.
    descriptor.fNotDrawn = 0;
    descriptor.fKind = kind;
    descriptor.fStyle = static_cast<int16_t>(variant);
    descriptor.fBounds = *bounds;
    // Width and height are kept apart from the bounds in the descriptor, so both have to be
    // derived whenever the bounds are set.
    descriptor.fWidth = static_cast<int16_t>(bounds->right - bounds->left);
    descriptor.fHeight = static_cast<int16_t>(bounds->bottom - bounds->top);
    descriptor.fForeColor = fore;
    descriptor.fBackColor = back;
    descriptor.fLineDirection = option;
    descriptor.fHandler = FromRef32As<VI_Handler>(lookHandler);
    // With no handler the function leaves before the bounds are written back, so *bounds is
    // unchanged. After a Draw they are written back even when the result is false, and a caller
    // that goes on with built-in drawing uses the look's rectangle unless it passed a copy.
    if (!descriptor.GetHandler(nullptr)) return false;
    descriptor.ApplyColors(kVIModeFromWindow, nullptr);
    descriptor.Draw(kVIModeFromWindow, nullptr);
    *bounds = descriptor.fBounds;
    return descriptor.fNotDrawn == 0;
}

// A descriptor filled by the look from the record's runtime object, or from the record itself
// when it has none; false when it fell back (or no look could draw it).
bool DrawObjectByLook(FormRecordHandle record, int16_t objectType = -1) {
    // A runtime object is preferred as the source because it belongs to the running form;
    // reference 0 means there is none, and the record alone fills the descriptor.
    VFormObject* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    VIObj descriptor =
        object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(record);
    // The default -1 keeps the type that the descriptor was built with. A caller that names
    // another type also loses the focus flag, so no focus mark is drawn for it.
    if (objectType >= 0) {
        descriptor.SetObjectType(objectType, false);
        descriptor.fFlags = static_cast<uint8_t>(descriptor.fFlags & ~kVIFlagFocus);
    }
    descriptor.fNotDrawn = 0;
    if (!descriptor.GetHandler(nullptr)) return false;
    descriptor.Draw(kVIModeFromWindow, nullptr);
    return descriptor.fNotDrawn == 0;
}

// Fills with the pattern in the row colours, then puts the port's colours back.
template <typename FillFn> void FillInRowColors(FormRecordHandle record, FillFn fill) {
    // The port's present colours are the starting values for the row adjustment. A service that
    // changes nothing, like the default one, therefore fills in the colours that ApplyStoredColors
    // has just set.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    RGBColor rowFore = fore, rowBack = back;
    FormObjectDrawing().AdjustColorsForRow(record, &rowFore, &rowBack);
    RGBForeColor(&rowFore);
    RGBBackColor(&rowBack);
    fill();
    // Without this the row colours would carry over into the frame that callers draw after the
    // fill.
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Changes only the foreground colour and does not restore it. A black pattern paints in the
// foreground colour, so lines drawn with it come out grey until the colour is set again.
void GrayPen() {
    const RGBColor gray{kEtchGray, kEtchGray, kEtchGray};
    RGBForeColor(&gray);
}

// The built-in borders of a rectangle with a negative pen width.
void DrawRectBorder(int16_t penWidth, const Rect& r) {
    // Right and bottom edges are drawn at rt - 1 and b - 1, the last pixels inside the rectangle:
    // for left 10 and right 20 the right edge is column 19.
    const int16_t l = r.left, t = r.top, b = r.bottom, rt = r.right;
    const bool windows = IsWindowsLook();
    Normalize();
    PenSize(1, 1);
    // An etched border made of two one-pixel frames, one dark and one light, set off by a pixel.
    // In a rectangle from 0 to 10, the Windows look has its dark right edge at column 8 and the
    // light one at column 9.
    if (penWidth == -1) {
        if (windows) {
            PenPat(GetBlackPattern());
            Stroke(l, t, rt - 2, t);
            Stroke(rt - 2, t, rt - 2, b - 2);
            PenPat(GetWhitePattern());
            Stroke(l + 1, t + 1, rt - 3, t + 1);
            Stroke(rt - 1, t + 1, rt - 1, b - 1);
            Stroke(l + 1, b - 1, rt - 1, b - 1);
            Stroke(l + 1, t + 1, l + 1, b - 3);
            PenPat(GetBlackPattern());
            Stroke(l, b - 2, rt - 2, b - 2);
            Stroke(l, t, l, b - 3);
        } else {
            Rect inner = r;
            InsetRect(&inner, 1, 1);
            GrayPen();
            PenPat(GetBlackPattern());
            FrameRect(&inner);
            // The foreground is still grey from the inner frame, so it has to be black again
            // before the outer frame is drawn.
            ForeColor(blackColor);
            FrameRect(&r);
        }
    } else if (penWidth == -2) {
        // This style, unlike the other negative widths, paints the inside of the rectangle white
        // before its edges, so the fill has to come first or it would cover them.
        FillRect(&r, GetWhitePattern());
        PenPat(GetBlackPattern());
        Stroke(l, t, rt - 1, t);
        Stroke(l, t, l, b - 1);
        PenPat(GetWhitePattern());
        Stroke(l, b - 1, rt - 1, b - 1);
        Stroke(rt - 1, t, rt - 1, b - 1);
        // The shadow colour applies to the second bottom and right lines, one pixel inside the
        // white ones: row b - 2 and column rt - 2.
        SetForeBackColorIndexes(kSunkenShadowColorCode, 0);
        PenPat(GetBlackPattern());
        Stroke(l + 1, b - 2, rt - 2, b - 2);
        Stroke(rt - 2, t + 1, rt - 2, b - 2);
    } else if (penWidth == -3) {
        // The dark lines run along the top and left and the light or grey ones along the bottom
        // and right. The light pair comes second and so owns the shared corners at the top right
        // and bottom left.
        PenPat(GetBlackPattern());
        Stroke(l, t, rt - 1, t);
        Stroke(l, t, l, b - 1);
        if (windows) {
            PenPat(GetWhitePattern());
        } else {
            PenPat(GetBlackPattern());
            GrayPen();
        }
        Stroke(l, b - 1, rt - 1, b - 1);
        Stroke(rt - 1, t, rt - 1, b - 1);
    } else {
        // Takes -4 and every lower width. The arrangement is that of -3 turned round: light or
        // grey at the top and left, black at the bottom and right.
        if (windows) {
            Normalize();
            PenPat(GetWhitePattern());
        } else {
            PenPat(GetBlackPattern());
            GrayPen();
        }
        PenSize(1, 1);
        Stroke(l, t, rt - 1, t);
        Stroke(l, t, l, b - 1);
        // Ends the grey of the first two lines, which would otherwise colour the black pair as
        // well. The pen size and pattern are set again after it because normalizing resets the
        // drawing state.
        Normalize();
        PenSize(1, 1);
        PenPat(GetBlackPattern());
        Stroke(l, b - 1, rt - 1, b - 1);
        Stroke(rt - 1, t, rt - 1, b - 1);
    }
}

} // namespace

// The default takes the stored bounds as window coordinates. A null or empty handle gives an empty
// rectangle.
Rect IFormObjectDrawing::GetBoundsInWindow(FormRecordHandle record) {
    return record && *record ? (*record)->bounds : Rect{0, 0, 0, 0};
}

void IFormObjectDrawing::ApplyStoredColors(FormRecordHandle record, bool) {
    if (!record || !*record) return;
    // Each record type keeps its colours and look handler at its own place, so the type has to be
    // known before the block is read as one of the structures.
    FormColor fore = FormColor::kAutomaticFore, back = FormColor::kAutomaticBack;
    uint32_t handler = 0;
    switch ((*record)->type) {
    case kRectRecordType:
    case kRoundRectRecordType:
    case kOvalRecordType:
    case kLineRecordType: {
        const ShapeRecord* shape = RecordAs<ShapeRecord>(record);
        fore = shape->foreColor, back = shape->backColor, handler = shape->lookHandler;
        break;
    }
    case kMatrixRecordType: {
        const MatrixRecord* matrix = RecordAs<MatrixRecord>(record);
        fore = matrix->foreColor, back = matrix->backColor, handler = matrix->lookHandler;
        break;
    }
    case kTextRecordType:
    case kGroupBoxRecordType: {
        const TextRecord* text = RecordAs<TextRecord>(record);
        fore = text->foreColor, back = text->backColor, handler = text->lookHandler;
        break;
    }
    // Other types leave the port's colours exactly as they are.
    default:
        return;
    }
    SetLookColors(fore, back, FromRef32As<VI_Handler>(handler), false);
}

void IFormObjectDrawing::AdjustColorsForRow(FormRecordHandle, RGBColor*, RGBColor*) {}

bool IFormObjectDrawing::HasFocus(FormRecordHandle) {
    return false;
}

bool IFormObjectDrawing::IsDisabled(FormRecordHandle) {
    return false;
}

void IFormObjectDrawing::GetFormatText(FormRecordHandle record, Str255 out) {
    // The result is an empty string from the start, so each early return leaves a valid one
    // behind.
    out[0] = 0;
    if (!record || !*record) return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(record));
    int32_t at = 0;
    if ((*record)->type == kActiveObjectRecordType)
        at = int32_t(offsetof(ActiveObjectRecord, displayFormat));
    else if ((*record)->type == kFieldRecordType)
        at = int32_t(offsetof(FieldRecord, displayFormat));
    else
        return;
    // The block must reach at least the length byte of the format; a record that ends before it
    // has no format.
    if (size <= at) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*record) + at;
    // The stored length is limited to the bytes that follow it in the block. If the length byte
    // says 10 but the block ends 5 bytes after it, 5 characters are copied.
    const int32_t length = std::min<int32_t>(bytes[0], int32_t(size) - at - 1);
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, bytes + 1, size_t(length));
}

bool IFormObjectDrawing::FormatValueForDisplay(FormRecordHandle, const ValueCell&, VString*,
                                               int16_t* justification) {
    // The default formats nothing: false tells the caller so, the text is left untouched, and the
    // justification still gets a defined value.
    if (justification) *justification = 0;
    return false;
}

bool IFormObjectDrawing::GetValueAsText(FormRecordHandle, VString*, int16_t* justification) {
    if (justification) *justification = 0;
    return false;
}

void IFormObjectDrawing::DrawTextInRect(FormRecordHandle, const VString& text, const Rect& rect,
                                        bool, int16_t justificationCode) {
    Str255 mac;
    // A Pascal string holds at most 255 characters, so longer text is limited here. Empty text
    // makes no drawing call.
    text.ToPString(mac, 255, kCharSetMac);
    if (mac[0] > 0)
        DrawWrappedTextBox(mac + 1, mac[0], &rect,
                           static_cast<int16_t>(justificationCode - kStoredJustificationOffset));
}

bool IFormObjectDrawing::DrawPluginArea(FormRecordHandle record) {
    constexpr uint8_t kPluginAreaKind = 10;
    constexpr uint8_t kPluginAreaKind2 = 11;
    if (!record || !*record || (*record)->type != kActiveObjectRecordType) return false;
    // The display kind lies in the fixed part of the record, so a shorter block is refused before
    // it is read.
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kActiveObjectRecordFixedSize)
        return false;
    const uint8_t kind = RecordAs<ActiveObjectRecord>(record)->displayKind;
    return kind == kPluginAreaKind || kind == kPluginAreaKind2;
}

bool IFormObjectDrawing::GetValue(FormRecordHandle record, ValueCell* out, bool* disabled) {
    if (disabled) *disabled = false;
    if (!out) return false;
    *out = ValueCell{};
    // The cell is made undefined before the object is looked up, so a false result for a missing
    // object still leaves a cell that can be disposed of.
    out->fType = ValueKind::kUndefined;
    VFormObject* object =
        record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
    if (!object) return false;
    if (disabled) *disabled = LooksFormObjects().DataSourceExists(object);
    return LooksFormObjects().GetValue(object, out);
}

VFrameTextEdit* IFormObjectDrawing::GetRowView(FormRecordHandle) {
    return nullptr;
}

TEHandle IFormObjectDrawing::GetEntryTextRecord(FormRecordHandle) {
    return nullptr;
}

bool IFormObjectDrawing::IsInHilitedActiveWindow(FormRecordHandle) {
    return false;
}

void IFormObjectDrawing::DrawExecutionKind(FormRecordHandle record, uint8_t displayKind) {
    constexpr uint8_t kBevelToggleKind = 19;
    constexpr uint8_t kBevelToggle2Kind = 20;
    if (!record || !*record) return;
    VFormObject* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    VIObj descriptor =
        object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(record);
    // Only these two kinds show their current value; the others are drawn with the value that the
    // descriptor was built with.
    if (displayKind == kBevelToggleKind || displayKind == kBevelToggle2Kind) {
        ValueCell value;
        bool disabled = false;
        // A real loses its fraction, so 2.9 becomes 2, and a value that is no number counts as 0.
        // When no value can be had, the descriptor's own value stays.
        if (GetValue(record, &value, &disabled))
            descriptor.fValue = value.fType == ValueKind::kReal      ? int32_t(value.uValue.fReal)
                                : value.fType == ValueKind::kLongint ? value.uValue.fLongint
                                : value.fType == ValueKind::kInteger ? value.uValue.fInteger
                                                                     : 0;
        // Runs whether or not GetValue succeeded, since the cell may own storage in either case.
        DisposeValue(value);
    }
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

void SetFormObjectDrawing(IFormObjectDrawing* drawing) {
    gDrawing.Install(drawing);
}

// The drawing functions below ask for the service at each use and keep no reference to it.
IFormObjectDrawing& FormObjectDrawing() {
    return gDrawing.Get();
}

void DrawLineObject(FormRecordHandle record) {
    ShapeRecord shape;
    if (!CopyRecord(record, kLineRecordType, &shape)) return;
    Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    // A negative width selects the engraved line before theme or frame pattern is looked at, so
    // neither affects it.
    if (shape.penWidth < 0) {
        // The engraved line: black, then white beside it.
        Rect line;
        // Pt2Rect sorts the two corners, so a line whose ends are stored in reverse order still
        // gives left <= right and top <= bottom.
        Pt2Rect(Point{r.top, r.left}, Point{r.bottom, r.right}, &line);
        Normalize();
        PenSize(1, 1);
        PenPat(GetBlackPattern());
        // Equal top and bottom mean a horizontal line with its white partner one pixel below. Any
        // other rectangle is drawn as a vertical line at its left edge, with the partner one pixel
        // to the right.
        if (line.top == line.bottom) {
            Stroke(line.left, line.top, line.right - 1, line.top);
            PenPat(GetWhitePattern());
            Stroke(line.left, line.top + 1, line.right - 1, line.top + 1);
        } else {
            Stroke(line.left, line.top, line.left, line.bottom - 1);
            PenPat(GetWhitePattern());
            Stroke(line.left + 1, line.top, line.left + 1, line.bottom - 1);
        }
        ResetPenAndColors();
        return;
    }
    // A line drawn by its look is finished here; when the look declines, the pen and pattern of
    // the record are used below.
    if (shape.themeVariant != 0 &&
        DrawShapeByLook(kVIKindLine, shape.themeVariant, &r, shape.foreColor, shape.backColor,
                        shape.fillOrDirection, shape.lookHandler)) {
        Normalize();
        PenNormal();
        return;
    }
    if (HasFrame(shape.framePattern)) {
        FormObjectDrawing().ApplyStoredColors(record, false);
        if (shape.fineLine) OpenFineLine();
        PenSize(shape.penWidth, shape.penHeight);
        const Pattern frame = AsPattern(shape.framePattern);
        PenPat(&frame);
        // For a line, fillOrDirection holds the direction, and its kLineRising bit chooses which
        // diagonal of the rectangle is drawn.
        DrawLineInRect(r, shape.penWidth, shape.penHeight, shape.fillOrDirection & kLineRising);
        if (shape.fineLine) CloseFineLine();
    }
    ResetPenAndColors();
}

void DrawRectObject(FormRecordHandle record) {
    ShapeRecord shape;
    if (!CopyRecord(record, kRectRecordType, &shape)) return;
    Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    if (shape.penWidth < 0) {
        DrawRectBorder(shape.penWidth, r);
        ResetPenAndColors();
        return;
    }
    // The result is not used: fill and frame follow in any case, over what the look has drawn and
    // in the rectangle that it handed back.
    if (shape.themeVariant != 0)
        DrawShapeByLook(kVIKindRectangle, shape.themeVariant, &r, shape.foreColor, shape.backColor,
                        shape.fillOrDirection, shape.lookHandler);
    const bool frame = HasFrame(shape.framePattern);
    FormObjectDrawing().ApplyStoredColors(record, false);
    // The fine line is opened only when a frame will follow, because the matching close stands in
    // the frame branch.
    if (shape.fineLine && frame) OpenFineLine();
    PenSize(shape.penWidth, shape.penHeight);
    // For closed shapes, fillOrDirection is a plain switch: 0 leaves the inside as it is. The fill
    // precedes the frame so that the frame lies on top of it.
    if (shape.fillOrDirection) {
        const Pattern fillPattern = AsPattern(shape.fillPattern);
        FillInRowColors(record, [&] { FillRect(&r, &fillPattern); });
    }
    if (frame) {
        const Pattern framePattern = AsPattern(shape.framePattern);
        PenPat(&framePattern);
        FrameRect(&r);
        if (shape.fineLine) CloseFineLine();
    }
    ResetPenAndColors();
}

void DrawRoundRectObject(FormRecordHandle record) {
    ShapeRecord shape;
    if (!CopyRecord(record, kRoundRectRecordType, &shape)) return;
    Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    if (shape.themeVariant != 0) {
        // The look works on a copy, so if it declines, the built-in drawing still has the original
        // rectangle.
        Rect lookBounds = r;
        if (DrawShapeByLook(kVIKindRoundRect, shape.themeVariant, &lookBounds, shape.foreColor,
                            shape.backColor, shape.fillOrDirection, shape.lookHandler)) {
            Normalize();
            PenNormal();
            return;
        }
    }
    const bool frame = HasFrame(shape.framePattern);
    FormObjectDrawing().ApplyStoredColors(record, false);
    if (shape.fineLine && frame) OpenFineLine();
    PenSize(shape.penWidth, shape.penHeight);
    if (shape.fillOrDirection) {
        const Pattern fillPattern = AsPattern(shape.fillPattern);
        FillInRowColors(record, [&] {
            FillRoundRect(&r, kRoundRectFillCorner, kRoundRectFillCorner, &fillPattern);
        });
    }
    if (frame) {
        const Pattern framePattern = AsPattern(shape.framePattern);
        PenPat(&framePattern);
        FrameRoundRect(&r, kRoundRectFrameCorner, kRoundRectFrameCorner);
        if (shape.fineLine) CloseFineLine();
    }
    ResetPenAndColors();
}

void DrawOvalObject(FormRecordHandle record) {
    ShapeRecord shape;
    if (!CopyRecord(record, kOvalRecordType, &shape)) return;
    Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    FormObjectDrawing().ApplyStoredColors(record, false);
    // The fill comes before the look here, unlike in the rectangles, so a look draws over the
    // filled oval and a look that declines leaves only the frame to add.
    if (shape.fillOrDirection) {
        const Pattern fillPattern = AsPattern(shape.fillPattern);
        FillInRowColors(record, [&] { FillOval(&r, &fillPattern); });
    }
    if (shape.themeVariant != 0 && DrawObjectByLook(record)) {
        Normalize();
        ResetPenAndColors();
        return;
    }
    if (!HasFrame(shape.framePattern)) return;
    if (shape.fineLine) OpenFineLine();
    PenSize(shape.penWidth, shape.penHeight);
    const Pattern framePattern = AsPattern(shape.framePattern);
    PenPat(&framePattern);
    FrameOval(&r);
    if (shape.fineLine) CloseFineLine();
    Normalize();
    ResetPenAndColors();
}

void DrawMatrixObject(FormRecordHandle record) {
    MatrixRecord matrix;
    if (!CopyRecord(record, kMatrixRecordType, &matrix)) return;
    const Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    VFormObject* object = FromRef32As<VFormObject>(matrix.common.runtimeObject);
    VIObj descriptor =
        object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(record);
    // The descriptor came from the object or the record; bounds, style and handler are replaced by
    // the values read above before GetHandler chooses the look.
    descriptor.fBounds = r;
    descriptor.fStyle = static_cast<int16_t>(matrix.themeVariant);
    descriptor.fHandler = FromRef32As<VI_Handler>(matrix.lookHandler);
    const bool byLook = matrix.themeVariant != 0 && descriptor.GetHandler(nullptr) != nullptr;
    SetLookColors(matrix.foreColor, matrix.backColor, FromRef32As<VI_Handler>(matrix.lookHandler),
                  false);
    if (matrix.fineLine) OpenFineLine();
    PenSize(matrix.penWidth, matrix.penHeight);
    if (matrix.fillOrDirection) {
        const Pattern fillPattern = AsPattern(matrix.fillPattern);
        FillRect(&r, &fillPattern);
    }
    const Pattern framePattern = AsPattern(matrix.framePattern);
    PenPat(&framePattern);
    // Reuses one descriptor for the outer frame and each grid line. Bounds, width and height
    // change together, and the caller sets fKind beforehand.
    auto drawDescriptor = [&](const Rect& bounds) {
        descriptor.fBounds = bounds;
        descriptor.fWidth = static_cast<int16_t>(bounds.right - bounds.left);
        descriptor.fHeight = static_cast<int16_t>(bounds.bottom - bounds.top);
        descriptor.Draw(kVIModeFromWindow, nullptr);
    };
    if (byLook) {
        descriptor.fKind = kVIKindFrame;
        drawDescriptor(r);
        // From here on the descriptor draws lines; the frame kind was needed for the outline
        // alone.
        descriptor.fKind = kVIKindLine;
    } else {
        FrameRect(&r);
    }
    const int16_t pen = matrix.penWidth;
    // Columns, evenly between the edges.
    int32_t x = r.left;
    for (int32_t i = 1; i < matrix.columnCount; ++i) {
        // Divides the space still left by the columns still left, so rounding never adds up. From
        // 0 to 10 with 4 columns the lines fall at 2, 4 and 7. The divisor is never below 2, and
        // 32-bit arithmetic keeps the difference of two 16-bit edges from overflowing.
        x += (int32_t{r.right} - x) / (matrix.columnCount + 1 - i);
        if (byLook)
            drawDescriptor(
                Rect{int16_t(r.top + pen), int16_t(x), int16_t(r.bottom - pen), int16_t(x)});
        else
            Stroke(int16_t(x), r.top, int16_t(x), int16_t(r.bottom - matrix.penHeight));
    }
    // Rows, whenever there is more than one.
    int32_t y = r.top;
    for (int32_t i = 1; i < matrix.rowCount; ++i) {
        // The same division for the rows: from 0 to 7 with 3 rows the lines fall at 2 and 4, and
        // the last row takes the extra pixel. A count of 0 or 1 draws none.
        y += (int32_t{r.bottom} - y) / (matrix.rowCount + 1 - i);
        if (byLook)
            drawDescriptor(Rect{int16_t(y), r.left, int16_t(y), r.right});
        else
            Stroke(r.left, int16_t(y), int16_t(r.right - pen), int16_t(y));
    }
    ResetPenAndColors();
    if (matrix.fineLine) CloseFineLine();
}

void DrawPictureObject(FormRecordHandle record) {
    if (!record || !*record) return;
    const uint8_t type = (*record)->type;
    if (type != kPictureRecordType && type != kLibraryPictureRecordType) return;
    PictureRecord picture;
    if (!CopyRecord(record, type, &picture)) return;
    if (type == kLibraryPictureRecordType) {
        AcquireObjectPicture(record);
        // The copy was made before the picture was acquired, so its reference has to be read again
        // from the record.
        picture.picture = RecordAs<PictureRecord>(record)->picture;
    }
    const Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    RgnHandle savedClip = NewRgn();
    if (savedClip) {
        GetClip(savedClip);
        // Keeps the picture inside the object's bounds, which matters for a centred picture larger
        // than its object. If no region could be made, drawing goes on without this limit.
        ClipToRegionAndRect(savedClip, &r);
    }
    if (GetAppSettingsWord(kSettingsWordEraseFirst) == 0 && !picture.transparent)
        FillRect(&r, GetWhitePattern());
    auto pic = reinterpret_cast<PicHandle>(FromRef32(picture.picture));
    if (pic && *pic) {
        if (picture.displayMode == kPictureModeTiled) {
            DrawTiledPicture(pic, &r, picture.transparent != 0, 0);
        } else if (picture.displayMode == kPictureModeCentred) {
            const Rect frame = PictureFrameOf(pic);
            const int32_t width = int32_t{frame.right} - frame.left;
            const int32_t height = int32_t{frame.bottom} - frame.top;
            Rect at;
            // In bounds from 0 to 100 a picture 40 high starts at 30 and ends at 70; one 140 high
            // starts at -20 and sticks out equally at both ends. The sums are 32-bit because two
            // 16-bit edges can exceed 16 bits.
            at.top = static_cast<int16_t>((int32_t{r.top} + r.bottom - height) >> 1);
            at.left = static_cast<int16_t>((int32_t{r.left} + r.right - width) >> 1);
            at.bottom = static_cast<int16_t>(at.top + height);
            at.right = static_cast<int16_t>(at.left + width);
            DrawPictureWithBitsHook(pic, &at, picture.transparent != 0);
        } else {
            DrawPictureWithBitsHook(pic, &r, picture.transparent != 0);
        }
    } else {
        // The placeholder: a grey cross at the top-left corner and a frame.
        PenSize(1, 1);
        PenPat(GetGrayPattern());
        Stroke(r.left - 4, r.top, r.left + 4, r.top);
        Stroke(r.left, r.top - 4, r.left, r.top + 4);
        FrameRect(&r);
    }
    PenNormal();
    Normalize();
    if (savedClip) {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    }
    // Balances AcquireObjectPicture, so no return may be added between the two. It comes last
    // because the picture is in use until then.
    if (type == kLibraryPictureRecordType) ReleaseObjectPicture(record);
}

void DrawGroupObject(FormRecordHandle record) {
    GroupRecord group;
    if (!CopyRecord(record, kGroupRecordType, &group)) return;
    // A group has no built-in drawing: without a theme variant, or when hidden, it leaves no
    // trace.
    if (group.themeVariant == 0 || (group.common.flags & kFormRecordHiddenFlag)) return;
    DrawObjectByLook(record);
}

void DrawGroupBoxObject(FormRecordHandle record) {
    TextRecord box;
    // The copy serves only as the check of type and length; the look reads what it needs through
    // the record.
    if (!CopyRecord(record, kGroupBoxRecordType, &box)) return;
    DrawObjectByLook(record);
}

void DrawStaticTextObject(FormRecordHandle record) {
    TextRecord text;
    if (!CopyRecord(record, kTextRecordType, &text)) return;
    const Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    GrafPtr port = nullptr;
    GetPort(&port);
    // Font, size and face belong to the port and are put back at the end, so the next object does
    // not inherit this text's style.
    const int16_t savedFont = GetPortTextFont(port);
    const int16_t savedSize = GetPortTextSize(port);
    const Style savedFace = GetPortTextFace(port);
    FormObjectDrawing().ApplyStoredColors(record, false);
    SetTextFontMapped(text.fontNumber);
    TextSize(text.fontSize);
    TextFace(text.face);
    TextMode(srcOr);
    if (text.opaque) {
        if (FirstWord(text.backgroundPattern) == kAutomaticBackgroundWord) {
            SetLookColors(text.backColor, text.foreColor, FromRef32As<VI_Handler>(text.lookHandler),
                          false);
            PenPat(GetWhitePattern());
        } else {
            const Pattern background = AsPattern(text.backgroundPattern);
            PenPat(&background);
        }
        FillInRowColors(record, [&] { PaintRect(&r); });
    }
    // The text is a block of its own whose handle size is its length, with no length byte or
    // terminator. Without a text the background and the look are still drawn.
    Handle textHandle = HandleFromRef(text.text);
    if (textHandle && *textHandle) {
        RgnHandle savedClip = NewRgn();
        if (savedClip) GetClip(savedClip);
        const Size length = GetHandleSize(textHandle);
        LooksFormObjects().DrawTextInRect(reinterpret_cast<const uint8_t*>(*textHandle), length, r,
                                          ResolveJustification(text.justification), nullptr);
        if (savedClip) {
            SetClip(savedClip);
            DisposeRgn(savedClip);
        }
    }
    PenPat(GetBlackPattern());
    if (!gRunningOnMacOSX) TextMode(srcCopy);
    // The look is drawn last, over background and text, as object type 1 and without a focus mark.
    if (text.themeVariant != 0) DrawObjectByLook(record, 1);
    Normalize();
    SetTextFontMapped(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
}

// Dispatches on the type byte alone; the chosen function checks the block's length itself. Types
// without a case, such as fields and active objects, are passed over silently.
void DrawStaticFormObject(FormRecordHandle record) {
    if (!record || !*record) return;
    switch ((*record)->type) {
    case kRectRecordType:
        DrawRectObject(record);
        break;
    case kRoundRectRecordType:
        DrawRoundRectObject(record);
        break;
    case kOvalRecordType:
        DrawOvalObject(record);
        break;
    case kLineRecordType:
        DrawLineObject(record);
        break;
    case kPictureRecordType:
    case kLibraryPictureRecordType:
        DrawPictureObject(record);
        break;
    case kMatrixRecordType:
        DrawMatrixObject(record);
        break;
    case kGroupRecordType:
        DrawGroupObject(record);
        break;
    case kGroupBoxRecordType:
        DrawGroupBoxObject(record);
        break;
    case kTextRecordType:
        DrawStaticTextObject(record);
        break;
    default:
        break;
    }
}
