/*
 * Draws the value of a form object on the current QuickDraw port as text, as a popup, as a picture
 * or through a text view. Formats, bounds, colours and formatted text are asked through
 * FormObjectDrawing(), so the same code serves records with and without a runtime object.
 * DrawClassicPopup paints the box itself, works out which value to show and passes it to
 * DrawValueText in an inner context, while DrawLookPopup fills a descriptor and lets the look
 * draw. Ownership differs between the two: the classic popup leaves the caller's value alone, but
 * the look popup disposes of it except for hierarchical list popups.
 */
#include "forms/definitions/ValueRenderers.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/HandleTrailer.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "textedit/VFrameTextEdit.h"
#include "forms/definitions/StaticObjectDrawing.h"
#include "language/ArrayElements.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/Justification.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "shell/globals/ScriptDirection.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PortHelpers.h"

namespace {

constexpr uint8_t kEnterableVariableKind = 0;
constexpr uint8_t kVariableKind = 1;
constexpr uint8_t kHListPopupKind = 24;
// 32-bit pixels are host-order 0x00RRGGBB.
constexpr uint32_t kPixelColorMask = 0x00FFFFFF;

// The text attributes that the value text reads, for active objects and fields.
struct TextAttributes {
    int16_t font = 0;
    int16_t size = 0;
    uint8_t face = 0;
    // 0 means that the object stores no justification; other values are stored codes, offset from
    // the drawing's.
    uint8_t justification = 0;
    // When set, the background is not painted white before the text.
    uint8_t autoFlag = 0;
    // Read from active objects only; it stays 0 for fields.
    uint8_t inverted = 0;
    int16_t scrollPosition = 0;
    // The default matches none of the kinds tested, so a field always takes the Mac character path
    // in DrawValueText.
    uint8_t displayKind = 0xFF;
};

// Copies the attributes out, so that no pointer into the relocatable record is held while drawing
// moves memory. A record of another type, or too short for its type, gives false and leaves *out
// untouched.
bool ReadTextAttributes(FormRecordHandle record, TextAttributes* out) {
    if (!record || !*record) return false;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(record));
    if ((*record)->type == kActiveObjectRecordType && size >= kActiveObjectRecordFixedSize) {
        const ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(record);
        out->font = object->fontNumber;
        out->size = object->fontSize;
        out->face = object->face;
        out->justification = object->justification;
        out->autoFlag = object->autoFlag;
        out->inverted = object->varByteA;
        out->scrollPosition = object->scrollPosition;
        out->displayKind = object->displayKind;
        return true;
    }
    if ((*record)->type == kFieldRecordType && size >= kFieldRecordFixedSize) {
        const FieldRecord* field = RecordAs<FieldRecord>(record);
        out->font = field->fontNumber;
        out->size = field->fontSize;
        out->face = field->face;
        out->justification = field->justification;
        out->autoFlag = field->autoFlag;
        out->scrollPosition = field->scrollPosition;
        return true;
    }
    return false;
}

bool RightToLeftSystem() {
    return gRightToLeftScripts && GetSystemTextDirection() == -1;
}

// Relies on the array kinds lying together in ValueKind, between these two.
bool IsArrayKind(ValueKind kind) {
    return kind >= ValueKind::kArrayOfArray && kind <= ValueKind::kArrayBoolean;
}

// Tells which values a classic popup shows as text; for the others it erases the text area. A
// kString is drawn only when it is an array element.
bool IsDrawnPopupKind(ValueKind kind, bool element) {
    switch (kind) {
    case ValueKind::kReal:
    case ValueKind::kText:
    case ValueKind::kDate:
    case ValueKind::kBoolean:
    case ValueKind::kLongint:
    case ValueKind::kTime:
    case ValueKind::kInteger64:
        return true;
    case ValueKind::kString:
        return element;
    default:
        return false;
    }
}

bool FormatIsHidden(FormRecordHandle record) {
    // Hidden means a format of exactly one character, the marker; a longer format that begins with
    // it does not count.
    Str255 format;
    FormObjectDrawing().GetFormatText(record, format);
    return format[0] == 1 && format[1] == kHiddenPopupFormat;
}

} // namespace

int16_t PictureFormatOf(ConstStr255Param format) {
    // A null or empty format counts as character 0 and so gives format 0. For a control character
    // the low four bits are the format: 18 gives 2.
    const uint8_t first = format && format[0] > 0 ? format[1] : 0;
    if (first < 32) return static_cast<int16_t>(first & 0x0F);
    return format[0];
}

void HiliteInvertRect(const Rect& rect, bool normalize) {
    if (normalize) CallNormalizeThemeDrawingState();
    InvertHighlightRect(&rect);
}

// Copies the rectangle from the current port into a 32-bit world and counts the pixels that equal
// the port's back colour or the system highlight colour. True as soon as the count passes the
// threshold; false for an empty rectangle or when no world can be made.
bool RectShowsHighlightColor(const Rect& rect) {
    const int32_t width = int32_t{rect.right} - rect.left;
    const int32_t height = int32_t{rect.bottom} - rect.top;
    if (width <= 0 || height <= 0) return false;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    RGBColor back, hilite;
    // Read while the caller's port is still current, because the world has a back colour of its
    // own.
    GetBackColor(&back);
    LMGetHiliteRGB(&hilite);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return false;
    bool shows = false;
    PixMapHandle pixels = GetGWorldPixMap(world);
    if (pixels && LockPixels(pixels)) {
        SetGWorld(world, nullptr);
        // CopyBits tints with the fore and back colours of the destination; black on white leaves
        // the copied pixels as they are, which the comparison needs.
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(world), &rect, &bounds,
                 srcCopy, nullptr);
        SetGWorld(port, device);
        const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixels));
        // Row bytes without the map's flag bits; never more pixels a row than the world has.
        const int32_t rowBytes = GetPixRowBytes(pixels) & kRowBytesMask;
        const int32_t perRow = std::min(width, rowBytes / 4);
        // Keeps the high byte of each 16-bit component to match the pixel layout: red 0x3333,
        // green 0x6666, blue 0xFFFF becomes 0x003366FF.
        const uint32_t backPixel =
            uint32_t(back.red >> 8) << 16 | uint32_t(back.green >> 8) << 8 | (back.blue >> 8);
        const uint32_t hilitePixel =
            uint32_t(hilite.red >> 8) << 16 | uint32_t(hilite.green >> 8) << 8 | (hilite.blue >> 8);
        // Counts over the whole rectangle, not row by row; both loops end once the answer is
        // known.
        int32_t counted = 0;
        for (int32_t y = 0; base && y < height && !shows; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * rowBytes);
            for (int32_t x = 0; x < perRow; ++x) {
                const uint32_t pixel = row[x] & kPixelColorMask;
                if ((pixel == backPixel || pixel == hilitePixel) &&
                    ++counted > kHighlightPixelThreshold) {
                    shows = true;
                    break;
                }
            }
        }
        UnlockPixels(pixels);
    }
    // The caller's port must be current again before the world is disposed of.
    SetGWorld(port, device);
    DisposeGWorld(world);
    return shows;
}

// Paints the background, then the formatted value clipped to the window rectangle, then the
// inversion of an inverted object. Without an object the text is always drawn as Mac characters,
// which is how the classic popup calls it.
void DrawValueText(const ValueDrawingContext& context, VFormObject* object) {
    TextAttributes attributes;
    if (!ReadTextAttributes(context.record, &attributes)) return;
    Rect rect = context.windowRect;
    if (!attributes.autoFlag) FillRect(&rect, GetWhitePattern());
    SetTextFontMapped(attributes.font);
    TextSize(attributes.size);
    TextFace(attributes.face);
    TextMode(srcOr);
    {
        // The clip lasts for this block only, so the inversion below works with the caller's clip
        // again.
        RectClipGuard clip(rect);
        const bool unicode = object && (attributes.displayKind == kEnterableVariableKind ||
                                        attributes.displayKind == kVariableKind);
        VStr<255> text;
        int16_t formatJustification = 0;
        const bool formatted = FormObjectDrawing().FormatValueForDisplay(
            context.record, context.value, &text, &formatJustification);
        // The object's own justification comes first, then right alignment on a right-to-left
        // system, then the format's. Stored codes are 10 more than the drawing's, so a stored 11
        // becomes 1; the offset is added back for DrawTextInRect, which expects the stored form.
        int16_t justification;
        if (attributes.justification != 0)
            justification =
                static_cast<int16_t>(attributes.justification - kStoredJustificationOffset);
        else if (RightToLeftSystem())
            justification = kJustificationRight;
        else
            justification = static_cast<int16_t>(formatJustification - kStoredJustificationOffset);
        Rect textRect = rect;
        // Only the top moves: with the top at 100 and a scroll of 30 the text starts at 70, and
        // the clip hides what lies above the rectangle.
        textRect.top = static_cast<int16_t>(textRect.top - attributes.scrollPosition);
        if (formatted && text.GetLength() > 0) {
            if (unicode) {
                FormObjectDrawing().DrawTextInRect(
                    context.record, text, textRect, IsPrintingPort(),
                    static_cast<int16_t>(justification + kStoredJustificationOffset));
            } else {
                Str255 mac;
                text.ToPString(mac, 255, kCharSetMac);
                DrawWrappedTextBox(mac + 1, mac[0], &textRect, justification);
            }
        }
    }
    if (attributes.inverted) {
        HiliteInvertRect(rect, false);
        PenMode(patCopy);
        PenPat(GetGrayPattern());
        // A pen of size 0 leaves no mark, so LineTo only moves the pen to the origin. The size and
        // the grey pattern stay set; a caller that draws lines afterwards sets its own pen, as
        // DrawClassicPopup does before its frame.
        PenSize(0, 0);
        LineTo(0, 0);
    }
    TextMode(srcOr);
}

void DrawClassicPopup(const ValueDrawingContext& context, bool emboss) {
    if (!context.record || !*context.record || (*context.record)->type != kActiveObjectRecordType ||
        GetHandleSize(reinterpret_cast<Handle>(context.record)) < kActiveObjectRecordFixedSize)
        return;
    // A hidden popup draws neither box nor value, but what already lies in the rectangle is still
    // embossed when asked.
    if (FormatIsHidden(context.record)) {
        if (emboss) EmbossRectContents(&context.windowRect);
        return;
    }
    const Rect& w = context.windowRect;
    FormObjectDrawing().ApplyStoredColors(context.record, true);
    // Two pixels short at the right and bottom to leave room for the shadow: in a width of 100 the
    // box covers 0 to 98 and the shadow 1 to 99. The shadow is painted first, and erasing the box
    // leaves just its edge in sight.
    Rect box{w.top, w.left, static_cast<int16_t>(w.bottom - 2), static_cast<int16_t>(w.right - 2)};
    Rect shadow = box;
    OffsetRect(&shadow, 1, 1);
    FillRect(&shadow, GetBlackPattern());
    PenSize(1, 1);
    PenPat(GetBlackPattern());
    PenMode(patCopy);
    EraseRect(&box);
    FrameRect(&box);
    Rect textRect = box;
    InsetRect(&textRect, 1, 1);
    // DrawValueText fills and clips to windowRect, so the inner context is given the inset
    // rectangle; with the outer one it would paint over the frame.
    ValueDrawingContext inner;
    inner.windowRect = textRect;
    inner.textRect = textRect;
    inner.justification = context.justification;
    inner.record = context.record;
    const ValueKind kind = context.value.fType;
    if (kind == ValueKind::kReal) {
        // The process variable named as the object's variable followed by the number.
        Str255 name;
        const ActiveObjectRecord* object = RecordAs<ActiveObjectRecord>(context.record);
        // The stored length byte is capped before it sizes the copy, and name[0] then takes the
        // capped length.
        const uint8_t nameLength = std::min<uint8_t>(object->variableName[0], kFormRecordNameMax);
        std::memcpy(name, object->variableName, size_t(nameLength) + 1);
        name[0] = nameLength;
        char digits[16];
        const double real = context.value.uValue.fReal;
        // Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, then limits large values before
        // the cast, which is undefined outside the range of int32_t. With a variable named vPop, 3
        // looks up vPop3.
        const double rounded = real < 0 ? real - 0.5 : real + 0.5;
        const int32_t number = rounded >= 2147483647.0    ? 2147483647
                               : rounded <= -2147483648.0 ? int32_t(-2147483647 - 1)
                                                          : int32_t(rounded);
        const int digitCount = std::snprintf(digits, sizeof digits, "%d", int(number));
        // A Pascal string holds at most 255 characters, so digits that do not fit are cut off.
        const int32_t total = std::min<int32_t>(255, name[0] + digitCount);
        std::memcpy(name + 1 + name[0], digits, size_t(total - name[0]));
        name[0] = static_cast<uint8_t>(total);
        GetVariableValueByName(1, name, &inner.value);
        if (IsDrawnPopupKind(inner.value.fType, false))
            DrawValueText(inner, nullptr);
        else
            EraseRect(&textRect);
    } else if (IsArrayKind(kind)) {
        // Elements count from 1; a current element of 0 or beyond the count shows an empty box.
        const int32_t element = context.value.uValue.fArray.fCurrent;
        const int32_t count = context.value.uValue.fArray.fNbElements;
        if (element >= 1 && element <= count) {
            GetArrayElement(context.value, element, -1, true, &inner.value);
            if (IsDrawnPopupKind(inner.value.fType, true))
                DrawValueText(inner, nullptr);
            else
                EraseRect(&textRect);
            // The fetched element belongs to this routine, unlike the array, which stays the
            // caller's.
            DisposeValue(inner.value);
        } else {
            EraseRect(&textRect);
        }
    } else if (IsDrawnPopupKind(kind, false)) {
        // A plain copy of the cell for drawing; it is not disposed of here because the caller
        // still owns the value.
        inner.value = context.value;
        DrawValueText(inner, nullptr);
    } else {
        EraseRect(&textRect);
    }
    if (emboss) EmbossRectContents(&textRect);
}

// Takes over context.value: every path past the null check disposes of it, except for the
// hierarchical list kind, whose value is left to the caller. The descriptor comes from the runtime
// object when there is one, otherwise from the record.
void DrawLookPopup(ValueDrawingContext& context, bool disabled) {
    if (!context.record || !*context.record) return;
    VFormObject* object = FromRef32As<VFormObject>((*context.record)->runtimeObject);
    VIObj descriptor =
        object ? VIObj::VIObjFromFormObject(object) : VIObj::VIObjFromLayoutObject(context.record);
    const bool isActive =
        (*context.record)->type == kActiveObjectRecordType &&
        GetHandleSize(reinterpret_cast<Handle>(context.record)) >= kActiveObjectRecordFixedSize;
    // A record that is not a full active object gets kind 0, so its value is disposed of like that
    // of an ordinary popup.
    const uint8_t kind = isActive ? RecordAs<ActiveObjectRecord>(context.record)->displayKind : 0;
    if (FormatIsHidden(context.record)) {
        if (kind != kHListPopupKind) DisposeValue(context.value);
        return;
    }
    FormObjectDrawing().ApplyStoredColors(context.record, true);
    if (!disabled)
        descriptor.fFlags = static_cast<uint8_t>(descriptor.fFlags | kVIFlagEnabled);
    else
        descriptor.fFlags = static_cast<uint8_t>(descriptor.fFlags & ~kVIFlagEnabled);
    // Starts with an empty title, which is what the look draws when no list item or array element
    // is found below.
    descriptor.fTitleBuffer[0] = 0;
    if (kind == kHListPopupKind) {
        ILooksResources& lists = LooksResources();
        // The list reference may arrive as a longint or as a real, and the type decides which
        // member of the union is read.
        const int32_t list = context.value.fType == ValueKind::kLongint
                                 ? context.value.uValue.fLongint
                                 : int32_t(context.value.uValue.fReal);
        int32_t count = 0, current = 0;
        LooksHListItem item{};
        // The order of the tests matters: the list is checked before it is asked for its counts,
        // and the item is fetched only when the current position lies within 1 to count.
        if (lists.HListIsValid(list) && lists.HListGetInfo(list, &count, &current) &&
            current >= 1 && current <= count && lists.HListGetItem(list, current, &item))
            std::memcpy(descriptor.fTitleBuffer, item.text, size_t(item.text[0]) + 1);
    } else if (IsArrayKind(context.value.fType)) {
        ValueCell array{};
        ValueKind type = ValueKind::kUndefined;
        const uint8_t* text = nullptr;
        int32_t length = 0, icon = 0;
        if (LooksFormObjects().GetObjectArrayElement(context.record,
                                                     context.value.uValue.fArray.fCurrent, &array,
                                                     &type, &text, &length, &icon) &&
            text) {
            // The title has a single length byte, so a text of 300 characters is cut to 255 and a
            // negative length becomes 0.
            length = std::clamp<int32_t>(length, 0, 255);
            descriptor.fTitleBuffer[0] = static_cast<uint8_t>(length);
            std::memcpy(descriptor.fTitleBuffer + 1, text, size_t(length));
        }
        LooksFormObjects().DisposeValueCell(&array);
    }
    descriptor.fTitle = descriptor.fTitleBuffer;
    descriptor.Draw(kVIModeFromWindow, nullptr);
    if (kind != kHListPopupKind) DisposeValue(context.value);
}

// Draws a picture according to the format code, clipped to the object's bounds, and inverts the
// bounds at the end when the object has the focus. The format that lies on the background does not
// paint white first; the others do.
void DrawPictureValue(FormRecordHandle record, PicHandle picture) {
    if (!record || !*record) return;
    Str255 formatText;
    FormObjectDrawing().GetFormatText(record, formatText);
    const int16_t format = PictureFormatOf(formatText);
    const Rect r = FormObjectDrawing().GetBoundsInWindow(record);
    // A handle no larger than an empty picture counts as no picture.
    const bool hasPicture =
        picture && *picture && GetHandleSize(reinterpret_cast<Handle>(picture)) > kEmptyPictureSize;
    if (hasPicture) {
        RectClipGuard clip(r);
        const Rect frame = PictureFrameOf(picture);
        const int32_t pictureWidth = int32_t{frame.right} - frame.left;
        const int32_t pictureHeight = int32_t{frame.bottom} - frame.top;
        if (format == kPictureFormatOnBackground) {
            Point offset{0, 0};
            int16_t mode = 0;
            // Without a trailer the picture goes at offset 0 in mode 0.
            if (!ReadHandleTrailer(reinterpret_cast<Handle>(picture), &offset, &mode)) mode = 0;
            Rect at = frame;
            // Subtracting the frame's own origin puts the picture at the trailer's offset inside
            // the rectangle: with left 100, offset 5 and a frame starting at 20, the shift is 85
            // and the picture begins at 105.
            OffsetRect(&at, static_cast<int16_t>(r.left + offset.h - frame.left),
                       static_cast<int16_t>(r.top + offset.v - frame.top));
            // These two modes replace what is there, so drawing straight to the port is enough,
            // with an inversion for notSrcCopy. Other modes combine with the pixels below and need
            // the picture as a bitmap first.
            if (mode == srcCopy || mode == notSrcCopy) {
                EraseRect(&r);
                DrawPictureNoReserve(picture, &at);
                if (mode == notSrcCopy) HiliteInvertRect(r, false);
            } else {
                // Drawn at its offset into a world of the rectangle's size, then copied in
                // with the trailer's transfer mode.
                CGrafPtr port = nullptr;
                GDHandle device = nullptr;
                GetGWorld(&port, &device);
                const Rect bounds{0, 0, static_cast<int16_t>(r.bottom - r.top),
                                  static_cast<int16_t>(r.right - r.left)};
                GWorldPtr world = nullptr;
                // When the world cannot be made, the picture is left out and the background stays
                // as it was.
                if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr && world) {
                    SetGWorld(world, nullptr);
                    EraseRect(&bounds);
                    Rect inWorld = frame;
                    // The world's origin is 0, so r.left and r.top are left out of this shift;
                    // CopyBits adds the position.
                    OffsetRect(&inWorld, static_cast<int16_t>(offset.h - frame.left),
                               static_cast<int16_t>(offset.v - frame.top));
                    DrawPictureNoReserve(picture, &inWorld);
                    SetGWorld(port, device);
                    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port),
                             &bounds, &r, mode, nullptr);
                    DisposeGWorld(world);
                }
                SetGWorld(port, device);
            }
        } else {
            // A format matched by no branch below keeps the whole rectangle, which stretches the
            // picture to fill it.
            Rect destination = r;
            if (format == kPictureFormatCentred) {
                // A picture larger than the rectangle starts outside it and is cropped evenly by
                // the clip: 140 wide in 100 runs from -20 to 120.
                destination.left =
                    static_cast<int16_t>(r.left + (r.right - r.left) / 2 - pictureWidth / 2);
                destination.top =
                    static_cast<int16_t>(r.top + (r.bottom - r.top) / 2 - pictureHeight / 2);
                destination.right = static_cast<int16_t>(destination.left + pictureWidth);
                destination.bottom = static_cast<int16_t>(destination.top + pictureHeight);
            } else if (format == kPictureFormatTopLeft) {
                destination = frame;
                OffsetRect(&destination, static_cast<int16_t>(r.left - frame.left),
                           static_cast<int16_t>(r.top - frame.top));
            } else if (format == kPictureFormatFitTopLeft || format == kPictureFormatFitCentred) {
                const int64_t width = int32_t{r.right} - r.left;
                const int64_t height = int32_t{r.bottom} - r.top;
                // The scale starts at 1 and changes only when the picture is too large, so small
                // pictures are never enlarged. Cross products compare the two ratios without
                // rounding: 200 by 100 in 100 by 80 gives 10000 < 16000, so the width decides and
                // the result is 100 by 50. The centred variant then moves it down by 15.
                int64_t numerator = 1, denominator = 1;
                if (pictureHeight > height || pictureWidth > width) {
                    if (width * pictureHeight < height * pictureWidth)
                        numerator = width, denominator = pictureWidth;
                    else
                        numerator = height, denominator = pictureHeight;
                }
                // Avoids a division by zero; scale 0 makes the destination empty, and the
                // EmptyRect test below then skips the drawing.
                if (denominator <= 0) numerator = 0, denominator = 1;
                destination.left = r.left;
                destination.top = r.top;
                destination.right =
                    static_cast<int16_t>(r.left + pictureWidth * numerator / denominator);
                destination.bottom =
                    static_cast<int16_t>(r.top + pictureHeight * numerator / denominator);
                if (format == kPictureFormatFitCentred)
                    OffsetRect(&destination,
                               static_cast<int16_t>((r.right - destination.right) >> 1),
                               static_cast<int16_t>((r.bottom - destination.bottom) >> 1));
            }
            FillRect(&r, GetWhitePattern());
            if (!EmptyRect(&destination)) {
                if (format == kPictureFormatTiled)
                    DrawTiledPicture(picture, &r, false, 0);
                else
                    DrawPictureNoReserve(picture, &destination);
            }
        }
    } else if (format != kPictureFormatOnBackground) {
        FillRect(&r, GetWhitePattern());
    }
    // Outside the clip block and after all painting, so the focus shows on an empty object too.
    if (FormObjectDrawing().HasFocus(record)) HiliteInvertRect(r, false);
}

// Shows the object's value as text through a view that the caller supplies. Without a view, a
// value or any characters it draws nothing and leaves the view's alignment alone.
void DrawValueInTextView(VFrameTextEdit* view, FormRecordHandle record, const Rect& rect) {
    if (!view) return;
    VStr<255> text;
    int16_t code = 0;
    if (!FormObjectDrawing().GetValueAsText(record, &text, &code) || text.GetLength() == 0) return;
    // Stored codes 8, 9 and 11 become the view's alignments 1, 2 and 3. Any other code follows the
    // system's direction: 2 on a right-to-left system, otherwise 1.
    int32_t alignment = 1;
    if (code == 8)
        alignment = 1;
    else if (code == 9)
        alignment = 2;
    else if (code == 11)
        alignment = 3;
    else
        alignment = RightToLeftSystem() ? 2 : 1;
    view->SetAlignment(alignment, false);
    // VRect takes a width and a height, not the right and bottom edges: 10 to 110 is passed as 10
    // and 100.
    const VRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    view->DrawTextInRect(nullptr, area, IsPrintingPort(), &text);
}
