/*
 * Forms the base of the control looks: it draws a VIObj by dispatching on its kind, turns colour
 * codes into RGB and supplies shared pieces such as arrows, grids and titles. DrawObject is the
 * main path: it opens the object's context, sets the font, goes offscreen if needed, restores the
 * background, applies colours, calls DrawByKind and closes the context. Much state travels through
 * the current port, whose colours, font and clip serve as both input and output, so call order
 * matters. A handler owns at most one text engine, made on demand; the style-name lists are shared
 * by the process.
 */
#include "looks/core/VI_Handler.h"

#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/ScriptDirection.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/windows/WindowHelpers.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VShape.h"

namespace {

// Framework colour codes the base drawing uses (the framework looks' table).
constexpr int32_t kCodeWhite = 0;
constexpr int32_t kCodeBlack = 10;
constexpr int32_t kCodeFace = 17;
constexpr int32_t kCodeHighlight = 20;
constexpr int32_t kCodeShadow = 21;
constexpr int32_t kCodeDarkShadow = 22;
constexpr int32_t kCodeText = 25;
constexpr int32_t kCodeButtonText = 26;
constexpr int32_t kCodeFrameBack = 27;
constexpr int32_t kCodeSelectionText = 28;
constexpr int32_t kCodeSelection = 30;

// The blends of the system highlight with the dialog background: the highlight's parts of 255
// for the codes -50, -51 and -52.
constexpr int32_t kBlendWeights[3] = {75, 130, 45};
constexpr ThemeBrush kDialogBackgroundBrush = 1;

// The theme framework look's codes for the look codes -15 .. -7.
constexpr int32_t kThemeCodes[9] = {65, 59, 62, 61, 60, 32, 34, 28, 30};

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr uint16_t kInnerGridLine = 0x4000;

// The size a style-name list starts with before it shrinks to its content.
constexpr Size kStyleListStartSize = 1000;

// The style-name lists: items of 'STR#' 803.
constexpr int16_t kStyleItemsA[] = {24, 25, 26};
// Five items is the most BuildStyleList can take, since its names array has five entries.
constexpr int16_t kStyleItemsB[] = {27, 28, 29, 25, 26};
constexpr int16_t kStyleItemsC[] = {27};

// The three lists, built once on first use and kept for the process.
struct StyleLists {
    Handle lists[3] = {};
    // Set on the first attempt, whether or not the lists could be allocated.
    bool built = false;
};
StyleLists gStyles;

// Packs the names as a 16-bit big-endian count followed by Pascal strings. The first loop fetches
// the strings and adds up the size, the second copies them: names of 4, 6 and 5 characters need 2
// + 5 + 7 + 6 = 20 bytes.
Handle BuildStyleList(const int16_t* items, int count) {
    Str255 names[5];
    Size needed = 2;
    for (int i = 0; i < count; ++i) {
        GetIndStringCached(names[i], kStyleNameList, items[i]);
        needed += 1 + names[i][0];
    }
    // Taking the larger of the two sizes means that long names cannot run past the block; the
    // spare bytes are given back by SetHandleSize below.
    Handle list = NewHandle(std::max(kStyleListStartSize, needed));
    if (!list) return nullptr;
    uint8_t* at = reinterpret_cast<uint8_t*>(*list);
    Store16BE(at, static_cast<uint16_t>(count));
    at += 2;
    for (int i = 0; i < count; ++i) {
        // The extra byte is the length byte, which is copied along with the characters.
        std::memcpy(at, names[i], names[i][0] + 1u);
        at += names[i][0] + 1;
    }
    SetHandleSize(list, needed);
    return list;
}

void BuildStyleLists() {
    if (gStyles.built) return;
    // Marked before building, so a list whose allocation fails stays null and is not tried again.
    gStyles.built = true;
    gStyles.lists[0] = BuildStyleList(kStyleItemsA, 3);
    gStyles.lists[1] = BuildStyleList(kStyleItemsB, 5);
    gStyles.lists[2] = BuildStyleList(kStyleItemsC, 1);
}

// Without a framework look the port keeps the colour it has, so callers need not test for null.
// SetFrameworkBack follows the same rule.
void SetFrameworkFore(VLookHandler* look, int32_t code) {
    if (!look) return;
    RGBColor rgb;
    ColorLongToRGB(look->GetColor(code), &rgb);
    RGBForeColor(&rgb);
}

void SetFrameworkBack(VLookHandler* look, int32_t code) {
    if (!look) return;
    RGBColor rgb;
    ColorLongToRGB(look->GetColor(code), &rgb);
    RGBBackColor(&rgb);
}

// The getter fills the local pattern, which has to live until PenPat has taken it.
void UsePenPattern(Pattern* (*pattern)(Pattern*)) {
    Pattern bits;
    PenPat(pattern(&bits));
}

void DrawSegment(int16_t h1, int16_t v1, int16_t h2, int16_t v2) {
    MoveTo(h1, v1);
    LineTo(h2, v2);
}

bool IsEnabled(const VIObj* object) {
    return (object->fFlags & kVIFlagEnabled) != 0;
}

int32_t TitleLength(const uint8_t* title) {
    return title ? title[0] : 0;
}

// Division `index` of n over [low, high) by the rule of the button grids: each boundary adds
// what remains divided by the divisions that remain.
struct GridSpan {
    int32_t low, high;
};
// Rounding is spread over the later cells, with no gaps: 0 to 10 in three parts gives 0-3, 3-6 and
// 6-10. The index must be from 0 to n - 1, otherwise the divisor reaches zero or the span leaves
// the range.
GridSpan GridCellSpan(int32_t low, int32_t high, int32_t n, int32_t index) {
    int32_t at = low;
    for (int32_t k = 0; k < index; ++k)
        at += (high - at) / (n - k);
    return GridSpan{at, at + (high - at) / (n - index)};
}

// Whether the object's bevel description has a style that can be clicked.
bool IsTrackableBevel(VIObj* object) {
    // Block() can be null, so it is tested before the style is asked for.
    VI_BevelInfoBlockRef description(object);
    return description.Block() && description.Block()->IsTrackableStyle();
}

} // namespace

// --- Life. ---

VI_Handler::VI_Handler(int16_t lookNumber) : fLookNumber(lookNumber) {}

VI_Handler::~VI_Handler() {
    delete fTextEngine;
    fTextEngine = nullptr;
}

void VI_Handler::SetupAndClearOwned(int16_t lookNumber) {
    // The pointer is overwritten, not deleted, so this is for a handler that holds no engine yet.
    // It is cleared before Setup so that Setup starts without one.
    fTextEngine = nullptr;
    Setup(lookNumber);
}

void VI_Handler::ShutdownAndRelease() {
    // Shutdown runs while the engine still exists. The pointer is nulled after the delete, which
    // makes the destructor's own delete a no-op.
    Shutdown();
    delete fTextEngine;
    fTextEngine = nullptr;
}

// --- The base operations. ---

void VI_Handler::Setup(int16_t) {}
void VI_Handler::Shutdown() {}

void VI_Handler::GetStyleNames(VIObj* object) {
    object->fNotDrawn = 0;
    // The lists must exist before the switch hands one out. fData receives the shared handle
    // itself, not a copy, so whoever reads it must neither dispose nor resize it; kinds not named
    // below keep the fData they had.
    BuildStyleLists();
    switch (object->fKind) {
    case kVIKindBackground:
    case kVIKindPushButton:
    case kVIKindRadioButton:
    case kVIKindCheckBox:
    case kVIKindBooleanField:
        object->fData = gStyles.lists[2];
        break;
    case kVIKindLine:
    case kVIKindRectangle:
    case kVIKindGroupBox:
        object->fData = gStyles.lists[0];
        break;
    case kVIKindFrame:
        object->fData = gStyles.lists[1];
        break;
    default:
        break;
    }
}

// Routes a kind to its drawing method. It sets up neither context nor colours, which DrawObject
// has done by the time it calls here, and an unknown kind draws nothing.
void VI_Handler::DrawByKind(VIObj* object) {
    switch (object->fKind) {
    case kVIKindBackground:
        DrawBackground(object);
        break;
    case kVIKindLine:
        DrawLine(object);
        break;
    case kVIKindRectangle:
        DrawRectangle(object);
        break;
    case kVIKindGroupBox:
        DrawGroupBox(object);
        break;
    case kVIKindPushButton:
        DrawPushButton(object);
        break;
    // Both kinds share one method, which can tell them apart by fKind; DrawBooleanField relies on
    // this when it changes the kind before calling it.
    case kVIKindRadioButton:
    case kVIKindCheckBox:
        DrawCheckOrRadio(object);
        break;
    case kVIKindBooleanField:
        DrawBooleanField(object);
        break;
    case kVIKindFrame:
        DrawFrame(object);
        break;
    case kVIKindOval:
        DrawOval(object);
        break;
    case kVIKindRoundRect:
        DrawRoundRect(object);
        break;
    case kVIKindThermometer:
        DrawThermometer(object);
        break;
    case kVIKindRuler:
        DrawRuler(object);
        break;
    case kVIKindDial:
        DrawDial(object);
        break;
    case kVIKindPopUpMenu:
        DrawPopUpMenu(object);
        break;
    case kVIKindBevelButton:
        DrawBevelControl(object);
        break;
    case kVIKindButtonGrid:
        DrawButtonGrid(object);
        break;
    case kVIKindSeparator:
        DrawSeparator(object);
        break;
    case kVIKindTabControl:
        DrawTabControl(object);
        break;
    case kVIKindComboBox:
        DrawComboBox(object);
        break;
    case kVIKindScrollBar:
        DrawScrollBar(object);
        break;
    default:
        break;
    }
}

int16_t VI_Handler::GetHalfHeight(VIObj* object) {
    return static_cast<int16_t>(object->fHeight / 2);
}

void VI_Handler::SpareHookA() {}

void VI_Handler::GetContentRect(VIObj* object, Rect* content) {
    *content = object->fBounds;
    // The extra 16 on the right leaves out the arrow button of a combo box: bounds from 0 to 100
    // give content from 2 to 82, and DrawComboBox starts its arrow at 82.
    InsetRect(content, 2, 2);
    content->right = static_cast<int16_t>(content->right - 16);
}

bool VI_Handler::SpareHookB() {
    return true;
}
void VI_Handler::SpareHookC() {}
void VI_Handler::SpareHookD() {}
void VI_Handler::SpareHookE() {}
void VI_Handler::SpareHookF() {}

void VI_Handler::ApplyColors(VIObj* object) {
    // GetColors may leave a colour unwritten, for instance when there is no framework look or for
    // codes -1 to -6. Starting from the port's own colours means that such a colour simply stays
    // as it was.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    GetColors(object, &fore, &back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Automatic colours come from the framework look that matches this handler's look number, by kind
// and type; other codes go to ResolveLookColor. Either output can stay untouched, so the caller
// must fill both beforehand.
void VI_Handler::GetColors(VIObj* object, RGBColor* fore, RGBColor* back) {
    VLookHandler* framework = GetPainterLookHandler(MakeFrameworkLook(fLookNumber));
    const int16_t kind = object->fKind;
    if (object->fForeColor == FormColor::kAutomaticFore) {
        const int32_t code =
            kind == kVIKindBackground || kind == kVIKindPushButton ? kCodeButtonText : kCodeText;
        if (framework) ColorLongToRGB(framework->GetColor(code), fore);
    } else {
        ResolveLookColor(object->fForeColor, fore);
    }
    if (object->fBackColor == FormColor::kAutomaticBack) {
        const uint8_t type = object->fObjectType;
        // These field-like objects get the frame back colour instead of the face colour. A frame
        // qualifies by its object type, a combo box kind just with the combo box type.
        const bool frameBack =
            (kind == kVIKindFrame &&
             (type == kVITypeNone || type == kVITypeField || type == kVITypeVariable || type == 6 ||
              type == kVITypeSubform || type == kVITypeComboBox)) ||
            (kind == kVIKindComboBox && type == kVITypeComboBox);
        if (framework)
            ColorLongToRGB(framework->GetColor(frameBack ? kCodeFrameBack : kCodeFace), back);
    } else {
        ResolveLookColor(object->fBackColor, back);
    }
}

bool VI_Handler::IsButtonKind(VIObj* object) {
    // The range test depends on the button kinds having consecutive values: a new kind numbered
    // between these two would count as a button as well.
    return object->fKind >= kVIKindPushButton && object->fKind <= kVIKindBooleanField;
}

void VI_Handler::FitToContent(VIObj*, int16_t, int16_t) {}

void VI_Handler::GetDrawRect(VIObj* object, Rect* rect) {
    *rect = object->fBounds;
}

bool VI_Handler::HasRollover(VIObj*) {
    return false;
}
bool VI_Handler::SpareHookG() {
    return false;
}
bool VI_Handler::UsesOffscreenWhenPrinting(VIObj*) {
    return false;
}
bool VI_Handler::UsesOffscreenWhenRecording(VIObj*) {
    return false;
}

bool VI_Handler::NeedsOffscreenTracking(VIObj* object) {
    // The cheap type test comes first, so the bevel description is looked up just for the three
    // bevel types.
    const uint8_t type = object->fObjectType;
    if (type != kVITypeBevelButton && type != kVITypeBevelToggle && type != kVITypeBevelToggle2)
        return false;
    return IsTrackableBevel(object);
}

Rect VI_Handler::GetBounds(VIObj* object) {
    return object->fBounds;
}

void VI_Handler::SpareHookH() {}

void VI_Handler::GetExtraSize(VIObj*, int16_t* horizontal, int16_t* vertical) {
    if (horizontal) *horizontal = 0;
    if (vertical) *vertical = 0;
}

void VI_Handler::DrawBackground(VIObj* object) {
    // The base drawing merely inverts the bounds, here and in the similar methods below, so a kind
    // without drawing of its own shows up plainly. Inverting twice restores the pixels, so drawing
    // such an object again makes it vanish.
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawPushButton(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawCheckOrRadio(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawFrame(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawRectangle(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawRoundRect(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawThermometer(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawRuler(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawButtonGrid(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawPopUpMenu(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawGroupBox(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawBevelButton(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawDial(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawLine(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawOval(VIObj* object) {
    InvertRect(&object->fBounds);
}
void VI_Handler::DrawSeparator(VIObj* object) {
    InvertRect(&object->fBounds);
}
// Unlike its neighbours, the base scroll bar leaves the screen alone.
void VI_Handler::DrawScrollBar(VIObj*) {}

bool VI_Handler::UsesInactiveLook(VIObj*) {
    return false;
}

void VI_Handler::DrawTitle(VIObj*, const uint8_t* text, int16_t length, const Rect* rect,
                           int16_t justification, bool, bool wrap, VIntlMgr* intlMgr) {
    if (length <= 0 || !text || !rect) return;
    // Keeps the caller's clip, which is put back at the end. If no region can be allocated the
    // title is not drawn, as the clip could not be restored.
    RgnHandle saved = NewRgn();
    if (!saved) return;
    GetClip(saved);
    ClipToRegionAndRect(saved, rect);

    Str255 bytes;
    // A Pascal string holds at most 255 characters, so a text of 300 is drawn up to its 255th.
    bytes[0] = static_cast<uint8_t>(std::min<int32_t>(length, 255));
    std::memcpy(bytes + 1, text, bytes[0]);
    VMacStr<255> title;
    title.FromMacPString(bytes);

    // System justification becomes right when right-to-left scripts are present and the system's
    // text direction is -1. Otherwise it matches neither case below and ends up as left.
    if (justification == kTitleSystemJustification && gRightToLeftScripts &&
        GetSystemTextDirection() == -1)
        justification = kTitleRightJustification;
    const int32_t box = justification == kTitleRightJustification    ? kTextBoxRight
                        : justification == kTitleCentreJustification ? kTextBoxCentred
                                                                     : kTextBoxLeft;
    // VRect takes a width and a height here, not the right and bottom edges that a Rect holds.
    const VRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    DrawStyledTextBox(nullptr, title, box, 0, area, false, IsPrintingPort(), !wrap, intlMgr, false);
    SetClip(saved);
    DisposeRgn(saved);
}

bool VI_Handler::GetLookColor(int32_t, RGBColor*) {
    // False means that the look has no colour of its own for the code, and ResolveLookColor goes
    // on to the general rules.
    return false;
}

VLookHandler* VI_Handler::GetFrameworkLookHandler() {
    return GetPainterLookHandler(FrameworkLook::kWindows2000);
}

bool VI_Handler::GetGridCellRect(const Rect* rect, int16_t cell, int16_t columns, int16_t rows,
                                 Rect* cellRect) {
    // Cells count from 1, row by row. With 4 columns, cell 6 has index 5, which is column 1 and
    // row 1 counted from zero. The range test also guarantees the index that GridCellSpan
    // requires.
    if (columns <= 0 || rows <= 0 || cell < 1 || cell > int32_t{columns} * rows) return false;
    const int32_t index = cell - 1;
    const GridSpan across = GridCellSpan(rect->left, rect->right, columns, index % columns);
    const GridSpan down = GridCellSpan(rect->top, rect->bottom, rows, index / columns);
    cellRect->left = static_cast<int16_t>(across.low);
    cellRect->right = static_cast<int16_t>(across.high);
    cellRect->top = static_cast<int16_t>(down.low);
    cellRect->bottom = static_cast<int16_t>(down.high);
    return true;
}

// Walks the same boundaries as GridCellSpan. In a rectangle 30 wide and 20 high with 3 columns and
// 2 rows, the point h 15, v 10 passes the row boundary at 10 (1 + 3 = 4) and the column boundary
// at 10 but not the one at 20, giving cell 5.
int16_t VI_Handler::FindGridCell(const Rect* rect, int16_t columns, int16_t rows,
                                 int16_t defaultCell, Point point) {
    if (!PtInRect(point, rect) || columns <= 0 || rows <= 0) return defaultCell;
    // Row boundaries at or above the point each add a row; column boundaries left of it a cell.
    int64_t cell = 1;
    int32_t at = rect->top;
    for (int32_t remaining = rows; remaining > 1; --remaining) {
        at += (rect->bottom - at) / remaining;
        if (at <= point.v) cell += columns;
    }
    at = rect->left;
    for (int32_t remaining = columns; remaining > 1; --remaining) {
        at += (rect->right - at) / remaining;
        if (at < point.h) cell += 1;
    }
    return static_cast<int16_t>(std::min<int64_t>(cell, INT16_MAX));
}

OSStatus VI_Handler::DrawPressedGridCell(const Rect* rect, int16_t cell, int16_t columns,
                                         int16_t rows, bool pressed) {
    Rect r;
    // An impossible cell or grid is reported before anything is drawn.
    if (!GetGridCellRect(rect, cell, columns, rows, &r)) return paramErr;
    Rect inside = r;
    // The one-pixel border stays out of the scroll, because the edges are redrawn separately.
    InsetRect(&inside, 1, 1);
    RgnHandle update = NewRgn();
    // ScrollRect needs a region for the uncovered area. If none can be had, the contents just do
    // not shift, and the edges are still drawn.
    if (update) {
        // Contents move one pixel down and right when pressed, and one pixel up and left
        // otherwise.
        const int16_t d = pressed ? 1 : -1;
        ScrollRect(&inside, d, d, update);
        DisposeRgn(update);
    }
    const RGBColor& shadow = GetStandardColor(StandardColor::kShadowGray);
    // Swapping the two colours turns the raised edge into a sunken one: pressed has shadow at the
    // top left and white at the bottom right.
    const RGBColor& topLeft = pressed ? shadow : kWhite;
    const RGBColor& bottomRight = pressed ? kWhite : shadow;
    RGBForeColor(&topLeft);
    // QuickDraw's pen hangs below and to the right of its coordinates, so the last pixel inside
    // the cell is at right - 1 and bottom - 1.
    DrawSegment(r.left, static_cast<int16_t>(r.bottom - 1), r.left, r.top);
    DrawSegment(r.left, r.top, static_cast<int16_t>(r.right - 1), r.top);
    RGBForeColor(&bottomRight);
    DrawSegment(static_cast<int16_t>(r.right - 1), r.top, static_cast<int16_t>(r.right - 1),
                static_cast<int16_t>(r.bottom - 1));
    DrawSegment(static_cast<int16_t>(r.right - 1), static_cast<int16_t>(r.bottom - 1), r.left,
                static_cast<int16_t>(r.bottom - 1));
    const RGBColor dark = {kInnerGridLine, kInnerGridLine, kInnerGridLine};
    RGBForeColor(&dark);
    DrawSegment(static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.bottom - 2),
                static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.top + 1));
    DrawSegment(static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.top + 1),
                static_cast<int16_t>(r.right - 2), static_cast<int16_t>(r.top + 1));
    return CallNormalizeThemeDrawingState();
}

void VI_Handler::ReleaseGridCell(VIObj* object) {
    Rect inside = object->fBounds;
    // Moves the contents back by the pixel that DrawPressedGridCell shifted them, with the same
    // inset. The edges are not redrawn here.
    InsetRect(&inside, 1, 1);
    RgnHandle update = NewRgn();
    if (!update) return;
    ScrollRect(&inside, -1, -1, update);
    DisposeRgn(update);
}

int16_t VI_Handler::GetFrameStyle(VIObj* object) {
    return object->fStyle;
}

// --- The shared sequences. ---

void VI_Handler::DrawObject(VIObj* object, int16_t mode, bool eraseFirst, bool forceOffscreen) {
    if (!object) return;
    // Must come first: the recording and printing flags tested below are read from the context
    // after this call.
    object->BeginDrawing(nullptr, mode);
    // The font is in the port before GetDrawRect, so a look that measures text there measures it
    // in the object's font.
    if (object->fFontSet) {
        SetTextFontMapped(object->fFont);
        TextSize(object->fSize);
        TextFace(static_cast<StyleParameter>(object->fFace));
    }
    Rect rect;
    GetDrawRect(object, &rect);
    VIObj_DrawingContext& context = object->fContext;
    // A forced request goes offscreen at once; otherwise the look is asked, and just while a
    // picture is recorded or a page printed.
    if (forceOffscreen || (context.fRecordingPicture && UsesOffscreenWhenRecording(object)) ||
        (context.fPrinting && UsesOffscreenWhenPrinting(object)))
        context.BeginOffscreen(rect, object->fBackgroundWorld);
    if (eraseFirst) RestoreBackground(object);
    // Colours are applied after the background is restored, because restoring resets the port's
    // drawing state. They also come after BeginOffscreen, so that they are set for the drawing
    // that follows.
    ApplyColors(object);
    DrawByKind(object);
    // Called whether or not an offscreen was begun, and before the context is closed, since the
    // offscreen state is part of the context.
    context.EndOffscreen();
    context.EndContext(true);
}

// The colours are meant to stay in the port afterwards, so the context is closed with false, where
// DrawObject passes true. The object must not be null.
void VI_Handler::ApplyColorsOnly(VIObj* object, int16_t mode) {
    object->BeginDrawing(nullptr, mode);
    ApplyColors(object);
    object->fContext.EndContext(false);
}

void VI_Handler::RestoreBackground(VIObj* object) {
    GWorldPtr world = object->fBackgroundWorld;
    if (!world) return;
    // While offscreen, the picture goes to the offscreen's bounds; otherwise to the place recorded
    // with the background. CopyBits scales if the world's own bounds differ in size from the
    // target.
    const Rect target =
        object->fContext.fOffscreen ? object->fContext.fOffscreenBounds : object->fBackgroundBounds;
    // CopyBits tints its source with the port's fore and back colours unless they are black and
    // white, so the drawing state is brought back to normal first.
    CallNormalizeThemeDrawingState();
    RgnHandle saved = NewRgn();
    if (saved) GetClip(saved);
    EraseRect(&target);
    Rect source;
    GetPortBounds(world, &source);
    CGrafPtr port = nullptr;
    GetPort(reinterpret_cast<GrafPtr*>(&port));
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &source, &target,
             srcCopy, nullptr);
    if (saved) {
        SetClip(saved);
        DisposeRgn(saved);
    }
}

// Tries the rules in order: white for an automatic back on paper, the look's own colour, the
// highlight blends, the theme codes, and last a plain RGB value. The first match wins, so a look
// can override any code except the printed automatic back.
void VI_Handler::ResolveLookColor(FormColor color, RGBColor* rgb) {
    const int32_t code = FormColorValue(color);
    if (color == FormColor::kAutomaticBack && IsPrintingPort()) {
        *rgb = kWhite;
        return;
    }
    if (GetLookColor(code, rgb)) return;
    if (code <= -50 && code >= -52) {
        // The dialog colour starts as white, which stands if the theme brush cannot be read.
        RGBColor highlight, dialog = kWhite;
        LMGetHiliteRGB(&highlight);
        GetThemeBrushAsColor(kDialogBackgroundBrush, 32, true, &dialog);
        // Code -50 picks entry 0, -51 entry 1 and -52 entry 2. For -51 that is 130 parts of
        // highlight and 125 of dialog background.
        BlendColors(highlight, dialog, kBlendWeights[-50 - code], false, rgb);
        return;
    }
    if (code <= -7 && code >= -15) {
        if (VLookHandler* theme = GetPainterLookHandler(FrameworkLook::kTheme))
            ColorLongToRGB(theme->GetColor(kThemeCodes[code + 15]), rgb);
        return;
    }
    // Left unwritten on purpose of the contract with ApplyColors: the colour the caller passed in
    // stands.
    if (code <= -1 && code >= -6) return;
    LongToRGBColor(static_cast<uint32_t>(code), rgb);
}

// --- The text engine. ---

void VI_Handler::EnsureTextEngine() {
    // The engine belongs to the handler and is reused from call to call until ShutdownAndRelease
    // or the destructor deletes it.
    if (!fTextEngine) fTextEngine = new VFrameTextEdit(nullptr, kHandlerTextEngineOptions, nullptr);
}

// Loads the shared engine with the text and the current port's colour, font, size and style, so
// the port must be set up before this call. Because the engine is reused, each attribute is set
// again, including styles that are off; otherwise the previous text's would linger.
void VI_Handler::PrepareTextEngine(const VString& text, const Rect* rect) {
    EnsureTextEngine();
    if (!fTextEngine) return;
    fTextEngine->SetText(text, false);
    fTextEngine->SetPosition(rect->left, rect->top, false);
    // The size is given as width and height, with the origin set apart by SetPosition.
    fTextEngine->SetSize(rect->right - rect->left, rect->bottom - rect->top, false);
    RGBColor fore;
    GetForeColor(&fore);
    CGrafPtr port = nullptr;
    GetPort(reinterpret_cast<GrafPtr*>(&port));
    fTextEngine->SetTextColor(fore, kTextEditScopeAll);
    fTextEngine->SetFont(GetPortTextFont(port), kTextEditScopeAll);
    fTextEngine->SetFontSize(GetPortTextSize(port), kTextEditScopeAll);
    const Style face = GetPortTextFace(port);
    fTextEngine->SetBold((face & bold) != 0, kTextEditScopeAll);
    fTextEngine->SetItalic((face & italic) != 0, kTextEditScopeAll);
    fTextEngine->SetUnderline((face & underline) != 0, kTextEditScopeAll);
    fTextEngine->SetOutline((face & outline) != 0, kTextEditScopeAll);
    fTextEngine->SetAlignment(1, false);
    // Without multi-line and word wrap the text stays on one line, so MeasureTextEngine does not
    // depend on the width of the rectangle.
    fTextEngine->SetOption(kTextEditMultiLine, false);
    fTextEngine->SetOption(kTextEditWordWrap, false);
}

void VI_Handler::MeasureTextEngine(int32_t* width, int32_t* height) {
    // Measuring before PrepareTextEngine has made an engine yields zero for both sizes.
    if (!fTextEngine) {
        *width = 0;
        *height = 0;
        return;
    }
    fTextEngine->MeasureText(width, height, nullptr);
}

void VI_Handler::DrawTextEngine(VPainter* painter, const VRect& rect, bool flags,
                                const VString* text) {
    if (fTextEngine) fTextEngine->DrawTextInRect(painter, rect, flags, text);
}

// --- Drawing operations shared by the looks. ---

void VI_Handler::SetForeFromFramework(int32_t code) {
    SetFrameworkFore(GetFrameworkLookHandler(), code);
}

void VI_Handler::SetBackFromFramework(int32_t code) {
    SetFrameworkBack(GetFrameworkLookHandler(), code);
}

void VI_Handler::DrawScrollArrowGlyph(const Rect* rect, int16_t direction) {
    // Relies on the four directions being numbered in a row from up to left; the default case of
    // the switch below is therefore left.
    if (direction < kScrollArrowUp || direction > kScrollArrowLeft) return;
    const int16_t ch = static_cast<int16_t>((rect->left + rect->right) / 2);
    const int16_t cv = static_cast<int16_t>((rect->top + rect->bottom) / 2);
    // Four lines 7, 5, 3 and 1 long, each one step nearer the point; the glyph spans four
    // pixels along the direction, centred on the middle.
    for (int16_t i = 0; i < 4; ++i) {
        // Half lengths 3, 2, 1 and 0 give the lines of 7, 5, 3 and 1 pixels.
        const int16_t half = static_cast<int16_t>(3 - i);
        switch (direction) {
        case kScrollArrowUp: {
            // With the middle at 10, up draws its widest line at 11 and its point at 8, while down
            // runs from 8 to 11. Both glyphs thus cover the same four rows, and right and left do
            // the same with columns.
            const int16_t v = static_cast<int16_t>(cv + 1 - i);
            DrawSegment(static_cast<int16_t>(ch - half), v, static_cast<int16_t>(ch + half), v);
            break;
        }
        case kScrollArrowDown: {
            const int16_t v = static_cast<int16_t>(cv - 2 + i);
            DrawSegment(static_cast<int16_t>(ch - half), v, static_cast<int16_t>(ch + half), v);
            break;
        }
        case kScrollArrowRight: {
            const int16_t h = static_cast<int16_t>(ch - 2 + i);
            DrawSegment(h, static_cast<int16_t>(cv - half), h, static_cast<int16_t>(cv + half));
            break;
        }
        default: {
            const int16_t h = static_cast<int16_t>(ch + 1 - i);
            DrawSegment(h, static_cast<int16_t>(cv - half), h, static_cast<int16_t>(cv + half));
            break;
        }
        }
    }
}

void VI_Handler::DrawScrollButton(const Rect* rect, int16_t direction, bool enabled) {
    const Rect r = *rect;
    SetBackFromFramework(kCodeFace);
    EraseRect(&r);
    const int16_t t = r.top, l = r.left;
    // Coordinates of the last pixel row and column inside the button.
    const int16_t b = static_cast<int16_t>(r.bottom - 1), rt = static_cast<int16_t>(r.right - 1);
    SetForeFromFramework(kCodeHighlight);
    DrawSegment(static_cast<int16_t>(l + 1), static_cast<int16_t>(b - 1),
                static_cast<int16_t>(l + 1), static_cast<int16_t>(t + 1));
    DrawSegment(static_cast<int16_t>(l + 1), static_cast<int16_t>(t + 1),
                static_cast<int16_t>(rt - 1), static_cast<int16_t>(t + 1));
    SetForeFromFramework(kCodeDarkShadow);
    DrawSegment(l, b, rt, b);
    DrawSegment(rt, t, rt, b);
    // Drawn after the highlight, because the lines share two corner pixels, at the bottom left and
    // top right of the inner frame, which end up in the shadow colour.
    SetForeFromFramework(kCodeShadow);
    DrawSegment(static_cast<int16_t>(l + 1), static_cast<int16_t>(b - 1),
                static_cast<int16_t>(rt - 1), static_cast<int16_t>(b - 1));
    DrawSegment(static_cast<int16_t>(rt - 1), static_cast<int16_t>(t + 1),
                static_cast<int16_t>(rt - 1), static_cast<int16_t>(b - 1));
    if (enabled) {
        // Leaves black as the fore colour, or the shadow colour in the disabled case below.
        // DrawComboBox draws its title with what is left here.
        SetForeFromFramework(kCodeBlack);
        DrawScrollArrowGlyph(&r, direction);
        return;
    }
    // A disabled arrow looks engraved: a highlight copy one pixel down and right, then the shadow
    // glyph over it. The other order would let the highlight cover the shadow.
    Rect engraved = r;
    OffsetRect(&engraved, 1, 1);
    SetForeFromFramework(kCodeHighlight);
    DrawScrollArrowGlyph(&engraved, direction);
    SetForeFromFramework(kCodeShadow);
    DrawScrollArrowGlyph(&r, direction);
}

void VI_Handler::DrawDownTriangle(const Rect* rect, int16_t width, bool grip) {
    const int16_t w = static_cast<int16_t>(rect->right - rect->left);
    const int16_t h = static_cast<int16_t>(rect->bottom - rect->top);
    if (w <= 0 || h <= 0) return;
    if (grip) {
        // Diagonals every other pixel from the bottom-right corner.
        for (int16_t k = 1; k < std::min(w, h); k += 2)
            DrawSegment(
                static_cast<int16_t>(rect->right - 1), static_cast<int16_t>(rect->bottom - 1 - k),
                static_cast<int16_t>(rect->right - 1 - k), static_cast<int16_t>(rect->bottom - 1));
        return;
    }
    if (width <= 0) return;
    // Each row is two pixels shorter than the one above. A width of 7 needs 4 rows (7, 5, 3, 1)
    // and a width of 6 needs 3 (6, 4, 2); the triangle is centred in the rectangle by these
    // numbers.
    const int16_t rows = static_cast<int16_t>((width + 1) / 2);
    int16_t left = static_cast<int16_t>(rect->left + (w - width) / 2);
    int16_t top = static_cast<int16_t>(rect->top + (h - rows) / 2);
    for (int16_t row = 0, span = width; span > 0; ++row, span = static_cast<int16_t>(span - 2)) {
        const int16_t v = static_cast<int16_t>(top + row);
        const int16_t h1 = static_cast<int16_t>(left + row);
        DrawSegment(h1, v, static_cast<int16_t>(h1 + span - 1), v);
    }
}

void VI_Handler::BlendForeWithBack() {
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // The sums are computed as int, so two full channels do not overflow before the shift: 0xFFFF
    // and 0 give 0x7FFF.
    const RGBColor mixed = {static_cast<uint16_t>((fore.red + back.red) >> 1),
                            static_cast<uint16_t>((fore.green + back.green) >> 1),
                            static_cast<uint16_t>((fore.blue + back.blue) >> 1)};
    RGBForeColor(&mixed);
}

void VI_Handler::StraightenToLine(VIObj* object) {
    Rect& r = object->fBounds;
    const bool thin = object->fStyle == 0 || object->fStyle == 1;
    if (r.right - r.left > r.bottom - r.top)
        r.bottom = static_cast<int16_t>(thin ? r.top + 1 : r.top);
    else
        r.right = static_cast<int16_t>(thin ? r.left + 1 : r.left);
    object->fWidth = static_cast<int16_t>(r.right - r.left);
    object->fHeight = static_cast<int16_t>(r.bottom - r.top);
}

bool VI_Handler::IsBangPopUp(VIObj* object) {
    // The title is a Pascal string: byte 0 is the length, so this matches a title that is exactly
    // one exclamation mark.
    return object->fObjectType == kVITypeArrayPopUp && object->fTitle && object->fTitle[0] == 1 &&
           object->fTitle[1] == '!';
}

// Draws the field as one check box or two radio buttons by changing the object itself, calling
// DrawCheckOrRadio, and putting its fields back. The saved values matter most for fTitle, which
// points at local labels while drawing.
void VI_Handler::DrawBooleanField(VIObj* object) {
    Str255 labels[2];
    const bool two = object->SplitBooleanLabels(labels[0], labels[1]);
    const Rect savedBounds = object->fBounds;
    const int16_t savedWidth = object->fWidth, savedHeight = object->fHeight;
    const int32_t savedValue = object->fValue;
    const uint8_t savedFlags = object->fFlags;
    const uint8_t* savedTitle = object->fTitle;

    if (!two) {
        object->fKind = kVIKindCheckBox;
        object->fTitle = labels[0];
        DrawCheckOrRadio(object);
    } else {
        FontInfo font;
        // Measures in the port's current font, so the object's font has to be set already, as
        // DrawObject does.
        GetFontInfo(&font);
        const int32_t lineHeight = font.ascent + font.descent + font.leading;
        const bool focused = (savedFlags & kVIFlagFocus) != 0;
        int32_t left = savedBounds.left;
        // Centres a mark 12 pixels high: a field at top 0 and 20 high gives 4, so the item runs
        // from 4 to 16.
        const int32_t markTop = savedBounds.top + savedHeight / 2 - 6;
        int32_t value = savedValue;
        for (Str255& label : labels) {
            const int32_t width = StringWidth(label);
            Rect item;
            item.left = static_cast<int16_t>(left);
            // The 40 pixels beyond the label leave room for the mark and spacing; the next item
            // starts exactly where this one ends.
            item.right = static_cast<int16_t>(left + width + 40);
            item.top = static_cast<int16_t>(markTop);
            item.bottom = static_cast<int16_t>(markTop + 12);
            if (item.bottom - item.top < lineHeight) {
                // Rounds up, so that the item is at least one line high: a line of 15 needs 3
                // more, grows by 2 on each side and becomes 16.
                const int32_t grow = (lineHeight - (item.bottom - item.top) + 1) / 2;
                item.top = static_cast<int16_t>(item.top - grow);
                item.bottom = static_cast<int16_t>(item.bottom + grow);
            }
            object->fBounds = item;
            object->fWidth = static_cast<int16_t>(item.right - item.left);
            object->fHeight = static_cast<int16_t>(item.bottom - item.top);
            object->fKind = kVIKindRadioButton;
            object->fTitle = label;
            object->fValue = value;
            // The focus flag is removed from both items and given back just to the one whose value
            // is 1, so the two are not shown focused together.
            object->fFlags = static_cast<uint8_t>((savedFlags & ~kVIFlagFocus) |
                                                  (focused && value == 1 ? kVIFlagFocus : 0));
            DrawCheckOrRadio(object);
            // The first button shows the field's own value and the second the opposite: a value of
            // 1 gives 1 and 0, a value of 0 gives 0 and 1.
            value = value ? 0 : 1;
            left += width + 40;
        }
    }
    object->fBounds = savedBounds;
    object->fWidth = savedWidth;
    object->fHeight = savedHeight;
    object->fValue = savedValue;
    object->fFlags = savedFlags;
    object->fTitle = savedTitle;
    // The kind is put back as a constant instead of a saved value, so the object must have come in
    // as a Boolean field.
    object->fKind = kVIKindBooleanField;
}

void VI_Handler::DrawComboBox(VIObj* object) {
    const Rect bounds = object->fBounds;
    // This pop-up has no box of its own: it is shaded with light grey when forced active and
    // otherwise left undrawn. The pen is returned to solid black and copy mode afterwards, but the
    // text mode stays at srcOr.
    if (IsBangPopUp(object)) {
        if (object->fForceActive) {
            PenMode(patOr);
            UsePenPattern(GetQDGlobalsLightGray);
            PaintRect(&bounds);
            TextMode(srcOr);
            UsePenPattern(GetQDGlobalsBlack);
            PenMode(patCopy);
        }
        return;
    }
    SetBackFromFramework(kCodeFace);
    EraseRect(&bounds);
    const int16_t t = bounds.top, l = bounds.left;
    const int16_t b = static_cast<int16_t>(bounds.bottom - 1);
    const int16_t r = static_cast<int16_t>(bounds.right - 1);
    SetForeFromFramework(kCodeHighlight);
    DrawSegment(l, b, r, b);
    DrawSegment(r, t, r, b);
    // The shadow follows the highlight because they share the bottom-left and top-right corner
    // pixels, which then belong to the shadow. Dark at the top left makes the box look sunken.
    SetForeFromFramework(kCodeShadow);
    DrawSegment(l, b, l, t);
    DrawSegment(l, t, r, t);
    SetForeFromFramework(kCodeDarkShadow);
    DrawSegment(static_cast<int16_t>(l + 1), static_cast<int16_t>(b - 1),
                static_cast<int16_t>(l + 1), static_cast<int16_t>(t + 1));
    DrawSegment(static_cast<int16_t>(l + 1), static_cast<int16_t>(t + 1),
                static_cast<int16_t>(r - 1), static_cast<int16_t>(t + 1));

    const bool enabled = IsEnabled(object);
    Rect arrow;
    // With bounds from 0 to 100 the arrow covers 82 to 98 and the text area 2 to 81, which leaves
    // one pixel between them.
    SetRect(&arrow, static_cast<int16_t>(bounds.right - 18), static_cast<int16_t>(bounds.top + 2),
            static_cast<int16_t>(bounds.right - 2), static_cast<int16_t>(bounds.bottom - 2));
    DrawScrollButton(&arrow, kScrollArrowDown, enabled);

    Rect text;
    SetRect(&text, static_cast<int16_t>(bounds.left + 2), static_cast<int16_t>(bounds.top + 2),
            static_cast<int16_t>(arrow.left - 1), static_cast<int16_t>(bounds.bottom - 2));
    // Just an enabled array pop-up with the focus shows the selection colours and a grey dotted
    // frame; other objects get a plain fill.
    if (enabled && (object->fFlags & kVIFlagFocus) && object->fObjectType == kVITypeArrayPopUp) {
        SetBackFromFramework(kCodeSelection);
        EraseRect(&text);
        UsePenPattern(GetQDGlobalsGray);
        FrameRect(&text);
        UsePenPattern(GetQDGlobalsBlack);
        SetForeFromFramework(kCodeSelectionText);
    } else {
        // No fore colour is set on this path: the title uses the one DrawScrollButton left, black
        // when enabled and shadow when disabled. Moving the arrow's drawing after the title would
        // change the text colour.
        SetBackFromFramework(enabled ? kCodeWhite : kCodeFace);
        EraseRect(&text);
    }
    // The inset is horizontal only, to keep the text off the edge without losing height.
    InsetRect(&text, 2, 0);
    TextMode(srcOr);
    // For such a form object the box and arrow are complete at this point, and the title is left
    // out.
    if (object->fFormObject && LooksFormObjects().IsComboBox(object->fFormObject)) return;
    // Skips the length byte. A null or empty title gives length 0, on which DrawTitle returns at
    // once.
    DrawTitle(object, object->fTitle ? object->fTitle + 1 : nullptr,
              static_cast<int16_t>(TitleLength(object->fTitle)), &text, object->fJustification,
              false, true, object->fIntlMgr);
}

// --- Free functions. ---

void BlendColors(const RGBColor& first, const RGBColor& second, int32_t weight, bool keepFirst,
                 RGBColor* out) {
    // With keepFirst, a pure white second colour leaves the first one unblended.
    if (keepFirst && second.red == 0xFFFF && second.green == 0xFFFF && second.blue == 0xFFFF) {
        *out = first;
        return;
    }
    const int32_t w = std::clamp<int32_t>(weight, 0, 255);
    auto channel = [w](uint16_t a, uint16_t b) {
        // Works on the high byte of each channel. At weight 75, black over white gives 255 * 180 /
        // 255 = 180.
        const float value = static_cast<float>(a >> 8) * static_cast<float>(w) / 255.0f +
                            static_cast<float>(b >> 8) * static_cast<float>(255 - w) / 255.0f;
        const int32_t byte = std::clamp(static_cast<int32_t>(value), 0, 255);
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 0xFFFF and 180
        // becomes 0xB4B4.
        return static_cast<uint16_t>(byte * 257);
    };
    // All channels are computed before the result is stored, so the output may be the same
    // variable as either input.
    const RGBColor blended = {channel(first.red, second.red), channel(first.green, second.green),
                              channel(first.blue, second.blue)};
    *out = blended;
}

// The kind decides which automatic colours GetColors picks: type 2 becomes a push button and gets
// the button text colour. Types not listed count as frames.
int16_t KindForColorType(int16_t objectType) {
    switch (objectType) {
    case 2:
    case 28:
        return kVIKindPushButton;
    case 3:
        return kVIKindRadioButton;
    case 4:
        return kVIKindCheckBox;
    case 21:
    case 24:
    case 26:
        return kVIKindPopUpMenu;
    case 23:
    case 25:
        return kVIKindFrame;
    case 29:
        return kVIKindSeparator;
    default:
        return kVIKindFrame;
    }
}

void SetLookColors(FormColor fore, FormColor back, VI_Handler* handler, bool forceActive) {
    // Two plain RGB values need no look. If either is a negative code, both go through the look,
    // which handles a plain value as well.
    if (FormColorValue(fore) >= 0 && FormColorValue(back) >= 0) {
        RGBColor rgb;
        LongToRGBColor(static_cast<uint32_t>(FormColorValue(fore)), &rgb);
        RGBForeColor(&rgb);
        LongToRGBColor(static_cast<uint32_t>(FormColorValue(back)), &rgb);
        RGBBackColor(&rgb);
        return;
    }
    VI_Handler* look = handler ? handler : VIObj::CurrentLookHandler();
    // With no handler given and no current look the port's colours stay unchanged.
    if (!look) return;
    VIObj object;
    object.fKind = kVIKindBackground;
    object.fForeColor = fore;
    object.fBackColor = back;
    object.fForceActive = forceActive;
    object.BeginDrawing(nullptr, kVIModeFromWindow);
    look->ApplyColors(&object);
    // Closed with false: callers such as GetEmbossColors read the colours from the port after this
    // returns.
    object.fContext.EndContext(false);
}

void SetLookColorsForType(FormColor fore, FormColor back, int16_t objectType, VI_Handler* handler,
                          bool forceActive) {
    if (FormColorValue(fore) >= 0 && FormColorValue(back) >= 0) {
        SetLookColors(fore, back, handler, forceActive);
        return;
    }
    VIObj object;
    object.SetObjectType(objectType, false);
    // Set after SetObjectType, so that the kind chosen for colouring is the one that counts.
    object.fKind = KindForColorType(objectType);
    object.fHandler = handler;
    object.fForceActive = forceActive;
    object.fForeColor = fore;
    object.fBackColor = back;
    // With a null handler the object has none either, so ApplyColors falls back to the current
    // look.
    object.ApplyColors(kVIModeFromWindow, handler);
}

Handle GetStyleNameList(int index) {
    // Does not build the lists: the result is null until GetStyleNames has run once, and also for
    // an index outside 0 to 2. The handle stays shared, so the caller must not dispose it.
    return index >= 0 && index < 3 ? gStyles.lists[index] : nullptr;
}
