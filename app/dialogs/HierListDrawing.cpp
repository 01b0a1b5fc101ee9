/*
 * Lays out, draws and scrolls the rows of hierarchical lists, and sets up their view with its
 * scroll bar. HListSetupView comes first: it measures the rows, chooses the top row and fits the
 * bar, and until then the scrolling functions only change numbers. Drawing goes from HListRedraw
 * to HListDrawRow, where LayOutRow computes the places of widget, picture and text that hit
 * testing and tips use as well. Row numbers start at 1, and topRow counts the rows scrolled off
 * above the content. Direction and look come from an owner view that can be replaced.
 */
#include "dialogs/HierListDrawing.h"

#include <kzmac/Dialogs.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "commands/ResourceFiles.h"
#include "dialogs/HierListPictures.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "language/ValueConversions.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/PaletteColors.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/VIntlManagerRoot.h"

// The list that HListScrollBarAction works on. A control action receives only the control and the
// part, so this must be set before a bar is tracked.
HListRef gHListCurrent = nullptr;
// The bar's value before the latest thumb movement; the action procedure needs it because the
// control already holds the new value by then.
int32_t gHListThumbValue = 0;

namespace {

// The system's language, for lists without an owner.
constexpr int32_t kSystemLanguage = -2;

class DefaultOwnerView final : public IHListOwnerView {};
// Holds the installed view and answers with the default one while none is installed.
ServiceSlot<IHListOwnerView, DefaultOwnerView> gOwnerView;

} // namespace

bool IHListOwnerView::RightToLeft(const void*) {
    return IsRightToLeftLanguage(kSystemLanguage);
}

int16_t IHListOwnerView::LookNumber(const void*) {
    return GetLookNumber(nullptr);
}

void IHListOwnerView::Invalidate(const void*) {}

void SetHListOwnerView(IHListOwnerView* view) {
    gOwnerView.Install(view);
}

IHListOwnerView& HListOwnerView() {
    return gOwnerView.Get();
}

// For the lifetime of the object, a list that asks for it draws with the process's dialog flags
// cleared and the current resource file reset. The old file and flags are saved before either is
// changed.
QListResSwitcher::QListResSwitcher(HListRef list) {
    if (!HListIsValid(list) || !list->switchResources) return;
    fSwitched = true;
    fSavedFile = CurResFile();
    if (taskuser* process = gCurrentProcessRecord) {
        std::memcpy(fSavedModes, process->dialogFlags2, sizeof fSavedModes);
        std::memset(process->dialogFlags2, 0, sizeof process->dialogFlags2);
    }
    RestoreCurrentResFile();
}

QListResSwitcher::~QListResSwitcher() {
    // A list that did not ask for the switch left nothing saved, so there is nothing to put back.
    if (!fSwitched) return;
    if (taskuser* process = gCurrentProcessRecord)
        std::memcpy(process->dialogFlags2, fSavedModes, sizeof fSavedModes);
    UseResFile(fSavedFile);
}

// --- geometry ---

bool HListIsRightToLeft(const HListRecord* list) {
    if (!list) return false;
    return list->owner ? HListOwnerView().RightToLeft(list->owner)
                       : IsRightToLeftLanguage(kSystemLanguage);
}

// The lines look indents by the widget's width, which MeasureRows sets. Before that the width is 0
// and 1 is used, so that levels still differ.
int16_t HListIndentPerLevel(const HListRecord* list) {
    if (!list) return kHListLevelIndent;
    if (list->triangleLook) return kHListLevelIndent;
    return list->disclosureWidth != 0 ? list->disclosureWidth : int16_t(1);
}

// Works for rows outside the view too, so callers clip. With the content's top at 10, rows 16 high
// and topRow 3, row 4 spans 10 to 26 and row 3 spans -6 to 10.
Rect HListRowRect(const HListRecord* list, int32_t row) {
    if (!list) return Rect{0, 0, 0, 0};
    const int32_t height = HListRowHeight(list);
    const int32_t top = list->content.top + height * (row - list->topRow - 1);
    return Rect{int16_t(top), list->content.left, int16_t(top + height), list->content.right};
}

// The inverse of HListRowRect. The result is not limited to existing rows: it can be below 1 or
// above rowCount, and the caller has to handle that.
int32_t HListRowAtPoint(const HListRecord* list, Point where) {
    if (!list) return 0;
    const int32_t dv = where.v - list->content.top;
    // Rows above the content count down from the first shown one.
    const int32_t height = HListRowHeight(list);
    // Above the content the division rounds away from zero. With the top at 10, rows 16 high and
    // topRow 3, v = 9 gives step -1 and row 3; plain division would give 0 and wrongly name row 4.
    const int32_t step = dv >= 0 ? dv / height : -((-dv + height - 1) / height);
    return list->topRow + step + 1;
}

namespace {

// Where the parts of one row go.
struct RowLayout {
    HListItemHandle item = nullptr;
    Rect row{};
    int16_t level = 0;
    bool rtl = false;
    int16_t x0 = 0; // the level's origin in the lines look (left to right)
    Rect text{};    // the text area (highlight and erase)
    Point pen{};    // where the text starts, at the baseline
    Rect picture{}; // empty without a picture
    Rect widget{};  // empty without a widget
    // 0 means that the row has no widget, and HListDrawRow decides by this.
    int32_t widgetRef = 0;
};

// The picture for a collapsed item; the next number is the one for an expanded item. A picture set
// on the list takes precedence over the look's.
int32_t WidgetReference(const HListRecord* list) {
    if (list->disclosurePicture != 0) return list->disclosurePicture;
    return list->triangleLook ? kHListTriangleWidget : kHListLinesWidget;
}

bool HasChildren(HListItemHandle item) {
    return HListChildrenOf(item) != nullptr;
}

// Computes all places of a row as distances from the leading edge: x is where the text area
// begins, start where the pen goes. Only at the end are they turned into coordinates for either
// direction. Returns false, with *out untouched, when the row has no item.
bool LayOutRow(HListRef list, int32_t row, RowLayout* out) {
    HListItemHandle item = HListGetItem(list, row);
    if (!item) return false;
    RowLayout& l = *out;
    l.item = item;
    l.row = HListRowRect(list, row);
    l.level = HListGetLevel(item, list);
    l.rtl = HListIsRightToLeft(list);
    const int16_t cl = list->content.left, cr = list->content.right;
    const int16_t height = HListRowHeight(list);
    const int16_t indent = HListIndentPerLevel(list);
    // Offsets from the content's left edge, mirrored at the end when right to left.
    int32_t x = 0;
    // Stays -1 in a list without hierarchy, which rules out a widget below.
    int32_t widgetAt = -1;
    if (!list->hasHierarchy) {
        x = l.level * kHListLevelIndent;
    } else if (list->triangleLook) {
        // Triangles stand in one column whatever the level; only the text is indented.
        widgetAt = 2;
        x = l.level * kHListLevelIndent + list->disclosureWidth;
    } else {
        // Here the widget moves with the level. At level 2 with a disclosureWidth of 16, x0 is 32,
        // the widget is at 36, the text area begins at 52 and the pen, without a picture, is at
        // 54.
        const int32_t x0 = l.level * indent;
        widgetAt = x0 + 4;
        x = x0 + list->disclosureWidth + 4;
    }
    l.x0 = int16_t(cl + l.level * indent);
    int32_t start = x + 2;
    int16_t pictureHeight = 0, pictureWidth = 0;
    // A row with its own drawing procedure gets no room for a picture, since HListDrawRow does not
    // draw one for it.
    if ((*item)->picture != 0 && !(*item)->drawProc)
        GetIconOrPictureSize((*item)->picture, &pictureHeight, &pictureWidth);
    const bool picture = pictureHeight != 0;
    const int32_t pictureAt = start;
    // A picture 16 wide moves the text area by 19 and the pen by 20. The highlight thus begins one
    // pixel after the picture and three before the text.
    if (picture) {
        x += pictureWidth + 3;
        start += pictureWidth + 4;
    }
    // The leading lies above the ascent, which is why MeasureRows can centre the text in a taller
    // row by sharing the extra height between descent and leading.
    const int32_t baseline = l.row.top + list->ascent + list->leading;
    const bool expanded = HListGetExpanded(item, list);
    bool widget = widgetAt >= 0 && HasChildren(item);
    // The lines look asks more of the item than having children: both of these fields must be set
    // as well.
    if (widget && !list->triangleLook)
        widget = (*item)->siblingsHaveChildren && (*item)->firstChild;
    if (widget) {
        l.widgetRef = WidgetReference(list) + (expanded ? 1 : 0);
        int16_t wh = 0, ww = 0;
        GetIconOrPictureSize(l.widgetRef, &wh, &ww);
        // Centred by the height of the larger of the two pictures, so the collapsed and the
        // expanded widget share one top and do not jump when the item is toggled.
        const int16_t top = int16_t(l.row.top + (height - list->disclosureHeight) / 2);
        int32_t left = cl + widgetAt;
        if (l.rtl)
            left = list->triangleLook ? cr - 2 - list->disclosureWidth : cr - l.level * indent - 14;
        l.widget = Rect{top, int16_t(left), int16_t(top + wh), int16_t(left + ww)};
    }
    if (!l.rtl) {
        l.text = Rect{l.row.top, int16_t(cl + x), l.row.bottom, cr};
        l.pen = Point{int16_t(baseline), int16_t(cl + start)};
        if (picture) {
            const int16_t top = int16_t(l.row.top + (height - pictureHeight) / 2);
            l.picture = Rect{top, int16_t(cl + pictureAt), int16_t(top + pictureHeight),
                             int16_t(cl + pictureAt + pictureWidth)};
        }
    } else {
        // The pen is where the text ends: 2 pixels left of the text area's right limit.
        l.text = Rect{l.row.top, cl, l.row.bottom, int16_t(cr - x)};
        l.pen = Point{int16_t(baseline), int16_t(cr - start)};
        if (picture) {
            const int16_t top = int16_t(l.row.top + (height - pictureHeight) / 2);
            const int16_t right = int16_t(cr - pictureAt);
            l.picture =
                Rect{top, int16_t(right - pictureWidth), int16_t(top + pictureHeight), right};
        }
    }
    return true;
}

} // namespace

// Either output may be null. On failure those given are emptied, so a caller never reads old
// values.
bool HListRowTextRect(HListRef list, int32_t row, Rect* rect, Point* pen) {
    RowLayout l;
    const bool ok = HListIsValid(list) && LayOutRow(list, row, &l);
    if (rect) *rect = ok ? l.text : Rect{0, 0, 0, 0};
    if (pen) *pen = ok ? l.pen : Point{0, 0};
    return ok;
}

// A row without a widget also gives an empty rectangle, which no point lies in.
Rect HListWidgetRect(HListRef list, int32_t row) {
    RowLayout l;
    if (!HListIsValid(list) || !LayOutRow(list, row, &l)) return Rect{0, 0, 0, 0};
    return l.widget;
}

// --- colours and text ---

namespace {

// Whether there is a current port at all. Without one the drawing functions return early, and
// scrolling still keeps its numbers right.
bool DrawsHere() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port != nullptr;
}

// The list's colours (0xRRGGBB, or negative look colours) as the port's.
void SetListColours(HListRef, int32_t fore, int32_t back) {
    // Two plain colours are set directly. As soon as one is a look colour, both go through the
    // look manager, which needs the kind of element to resolve it.
    if (fore >= 0 && back >= 0) {
        SetLookColors(MakeFormColor(fore), MakeFormColor(back), nullptr, false);
        return;
    }
    if (!gLookManager) {
        // No look to resolve look colours: black on white stands in for them.
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBColor rgb{};
        if (fore >= 0) {
            LongToRGBColor(uint32_t(fore), &rgb);
            RGBForeColor(&rgb);
        } else {
            RGBForeColor(&black);
        }
        if (back >= 0) {
            LongToRGBColor(uint32_t(back), &rgb);
            RGBBackColor(&rgb);
        } else {
            RGBBackColor(&white);
        }
        return;
    }
    SetLookColorsForType(MakeFormColor(fore), MakeFormColor(back), kHListColourKind, nullptr,
                         false);
}

void SetListColours(HListRef list) {
    SetListColours(list, list->textColour, list->backColour);
}

// -1 is an item without a colour of its own; other negative values are look colours and are passed
// on.
int32_t ItemTextColour(HListRef list, HListItemHandle item) {
    const int32_t colour = HListGetItemColor(item, list);
    return colour == -1 ? list->textColour : colour;
}

void SetRowFont(HListRef list, uint8_t face) {
    SetTextFontMapped(list->fontNumber);
    TextSize(list->fontSize);
    TextFace(face);
}

// Whether the looks' colour table exists to answer the selection colours.
bool HasLookColours() {
    return GetPlatformLookHandler() != nullptr;
}

// Without the look's colours the text keeps the fore colour set before.
void SelectedTextColour() {
    if (HasLookColours()) SetForeColorForLook(kHListSelectedTextElement, nullptr);
}

// The mark's text: a number, the text of 'STR#' 1083 item 27, or one character.
void MarkText(int16_t mark, Str255 out) {
    out[0] = 0;
    if (mark > 0) {
        PStringFromNumber(out, mark);
    } else if (mark == -1) {
        GetIndStringCached(out, kHListMarkStrings, kHListMarkItem);
    } else if (mark < -1 && mark >= -255) {
        // One byte of the list's encoding; a code past a byte shows nothing.
        out[0] = 1;
        // A mark of -65 gives the single byte 65, while -300 falls outside the range and leaves
        // the text empty. Byte 1 cannot be shown this way, because -1 already selects the string
        // resource.
        out[1] = uint8_t(-int32_t(mark));
    }
}

// Draws the mark at the trailing edge of the row, 2 pixels in: at the right, or at the left when
// right to left. It changes the port's face and mode and leaves restoring them to the caller.
void DrawMark(HListRef list, const RowLayout& l, bool highlight) {
    const int16_t mark = (*l.item)->mark;
    if (mark == 0) return;
    Str255 text;
    MarkText(mark, text);
    TextFace(0);
    // Over a highlight only the glyphs' own pixels may be painted, or their background would cut
    // into the selection colour.
    if (highlight) TextMode(srcOr);
    Rect r = l.row;
    if (l.rtl)
        r.left = int16_t(r.left + 2);
    else
        r.right = int16_t(r.right - 2);
    HListDrawTextInBox(text, &r, list, l.rtl ? kHListFlushLeft : kHListFlushRight);
}

bool UsesPlatformAppearance() {
    return HasAppearance11();
}

// The item's text drawn from the pen to the content's far edge.
void DrawItemText(HListRef list, const RowLayout& l) {
    Rect r{l.row.top, l.pen.h, l.row.bottom, list->content.right};
    if (l.rtl) r = Rect{l.row.top, list->content.left, l.row.bottom, l.pen.h};
    HLock(reinterpret_cast<Handle>(l.item));
    Str255 text;
    std::memcpy(text, (*l.item)->text, size_t((*l.item)->text[0]) + 1);
    HUnlock(reinterpret_cast<Handle>(l.item));
    HListDrawTextInBox(text, &r, list, l.rtl ? kHListFlushRight : kHListFlushLeft);
}

// The gray pattern in one of its two phases.
Pattern GrayPhase(bool odd) {
    Pattern p{};
    for (int i = 0; i < 8; ++i)
        p.pat[i] = ((i % 2 == 0) != odd) ? 0xAA : 0x55;
    return p;
}

// The row of item among the rows after `from` (0 when it has none).
int32_t RowAfter(HListRef list, int32_t from, HListItemHandle item) {
    if (!item) return 0;
    for (int32_t r = from + 1; r <= list->rowCount; ++r)
        if (HListGetItem(list, r) == item) return r;
    return 0;
}

// The row of item among the rows before `from` (0 when it has none).
int32_t RowBefore(HListRef list, int32_t from, HListItemHandle item) {
    if (!item) return 0;
    for (int32_t r = from - 1; r >= 1; --r)
        if (HListGetItem(list, r) == item) return r;
    return 0;
}

// One vertical or horizontal line, mirrored about the content when right to left.
void Segment(HListRef list, bool rtl, int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    if (rtl) {
        // The last pixel column is right - 1, hence the -1: for a content from 0 to 100 the axis
        // is 99, and a line at 9 goes to 90.
        const int32_t axis = list->content.left + list->content.right - 1;
        h1 = axis - h1;
        h2 = axis - h2;
    }
    MoveTo(int16_t(h1), int16_t(v1));
    LineTo(int16_t(h2), int16_t(v2));
}

// The connection lines of the lines look.
void DrawConnections(HListRef list, int32_t row, const RowLayout& l) {
    const int16_t height = HListRowHeight(list);
    PenNormal();
    PenSize(1, 1);
    // Scrolling copies pixels, so the pattern drawn next must fit what was moved. With rows 15
    // high and topRow 1 the lines have moved by 15 pixels, an odd distance, and the other phase is
    // needed for the dots to meet.
    const Pattern gray = GrayPhase((int32_t(height) * list->topRow) % 2 != 0);
    PenPat(&gray);
    const int32_t mid = l.row.top + height / 2;
    const int32_t x = l.x0 + 9;
    Segment(list, l.rtl, x, mid, x + list->disclosureWidth - 6, mid);
    // The vertical line runs down to the next sibling, past the rows of any descendants between:
    // from row 5 to a sibling in row 9 it is four rows long. The last sibling's line stops at mid
    // height and forms a corner.
    const int32_t nextRow = RowAfter(list, row, (*l.item)->next);
    if (nextRow)
        Segment(list, l.rtl, x, l.row.top, x, l.row.top + height * (nextRow - row));
    else
        Segment(list, l.rtl, x, l.row.top, x, mid);
    // The lines of the ancestors whose chains go on below.
    const int16_t indent = HListIndentPerLevel(list);
    int32_t depth = 0;
    int32_t at = row;
    // Goes up through the parents, searching each one above the row found last. The depth limit
    // ends the walk even on a chain that is too long.
    for (HListItemHandle a = (*l.item)->parent; a && depth < kHListMaxDepth;
         a = (*a)->parent, ++depth) {
        const int32_t aRow = RowBefore(list, at, a);
        if (!aRow) break;
        at = aRow;
        const int32_t sRow = RowAfter(list, aRow, (*a)->next);
        // An ancestor without a later sibling has no line to carry past this row.
        if (!sRow) continue;
        const int32_t ax = list->content.left + HListGetLevel(a, list) * indent + 9;
        const Rect aRect = HListRowRect(list, aRow);
        const Rect sRect = HListRowRect(list, sRow);
        // If the ancestor's sibling is itself followed by another, the line passes through its
        // whole row; otherwise it ends at that row's middle, where the corner is.
        const bool goesOn = RowAfter(list, sRow, (*HListGetItem(list, sRow))->next) != 0;
        Segment(list, l.rtl, ax, aRect.bottom, ax, goesOn ? sRect.bottom : sRect.top + height / 2);
    }
    PenNormal();
}

} // namespace

// Draws one line in the port's current font, centred vertically and clipped to the rectangle. Only
// kHListFlushRight changes the start, so with that alignment a text that is too long loses its
// beginning, and otherwise its end.
void HListDrawTextInBox(const unsigned char* text, const Rect* rect, HListRef, int16_t alignment) {
    if (!text || !rect || !DrawsHere()) return;
    FontInfo info{};
    GetFontInfo(&info);
    const int32_t height = rect->bottom - rect->top;
    // For a height of 20 with ascent 11, descent 3 and leading 2, the line of 16 begins 2 below
    // the top, and the baseline is at 2 + 2 + 11 = 15.
    const int32_t top = rect->top + (height - info.ascent - info.descent - info.leading) / 2;
    const int16_t width = StringWidth(text);
    const int32_t h = alignment == kHListFlushRight ? rect->right - width : rect->left;
    RectClipGuard clip(*rect);
    MoveTo(int16_t(h), int16_t(top + info.leading + info.ascent));
    DrawString(text);
}

// Paints the selection's background and, when asked, a gray frame. It must come before the text,
// which it would cover. Colours and pen are put back afterwards.
void HListDrawSelectionBox(const Rect* rect, bool clip, bool frame) {
    if (!rect || !DrawsHere()) return;
    RGBSaver colours;
    PenState pen{};
    GetPenState(&pen);
    RgnHandle saved = NewRgn();
    if (saved) GetClip(saved);
    if (clip) ClipRect(rect);
    if (HasLookColours()) {
        SetForeColorForLook(kHListSelectionBackElement, nullptr);
    } else {
        // The theme's highlight colour stands in for the look's.
        const RGBColor hilite{0xB5B5, 0xD5D5, 0xFFFF};
        RGBForeColor(&hilite);
    }
    PenNormal();
    PaintRect(rect);
    if (frame) {
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        PenPat(GetGrayPattern());
        FrameRect(rect);
    }
    SetPenState(&pen);
    if (saved) {
        SetClip(saved);
        DisposeRgn(saved);
    }
}

bool HListRowIsHighlighted(HListRef list, int32_t row) {
    if (!HListIsValid(list)) return false;
    // While a multiple selection is active the items' own flags decide; otherwise only the current
    // row counts, and a currentRow of 0 highlights nothing.
    if (list->multiAllowed && list->multiActive) {
        HListItemHandle item = HListGetItem(list, row);
        return item && (*item)->selected;
    }
    return row == list->currentRow && row > 0;
}

// Draws one row from back to front: lines, widget, picture, background, text, mark. With plain
// set, the connection lines and the widget of the lines look are left out, as the drag image
// needs. A row without an item draws nothing.
void HListDrawRow(HListRef list, int32_t row, bool highlight, bool plain) {
    if (!HListIsValid(list) || !DrawsHere()) return;
    FontSaver font(true);
    RGBSaver colours;
    // In a dialog the port's colours are used as they are.
    if (!list->dialogMode) SetListColours(list);
    RectClipGuard clip(list->content);
    RowLayout l;
    if (!LayOutRow(list, row, &l)) return;
    SetRowFont(list, 0);
    if (!list->dialogMode) SetListColours(list, ItemTextColour(list, l.item), list->backColour);
    TextFace((*l.item)->style);
    // Decorations by look.
    if (list->hasHierarchy && !list->triangleLook && !plain) DrawConnections(list, row, l);
    const bool widget = l.widgetRef != 0 && (list->triangleLook || !plain);
    // A disabled list outside a dialog is engraved as a whole afterwards: its pictures are drawn
    // as they are, so that the engraving shows them.
    const bool picturesEnabled = list->enabled || !list->dialogMode;
    if (widget) DrawIconOrPicture(l.widgetRef, &l.widget, picturesEnabled, false, srcCopy);
    const bool editing = list->editor && row == list->currentRow;
    // The procedure draws the rest of the row itself, highlight included. It finds the font,
    // colours and pen already set and gets the text area and highlight state in the block.
    if ((*l.item)->drawProc) {
        if (editing) return;
        HListRowDrawBlock block{list, l.item, uint8_t(highlight ? 1 : 0), l.text, l.pen.v, l.pen.h};
        MoveTo(l.pen.h, l.pen.v);
        (*l.item)->drawProc(&block);
        return;
    }
    if (l.picture.bottom > l.picture.top)
        DrawIconOrPicture((*l.item)->picture, &l.picture, picturesEnabled, highlight, srcCopy);
    if (editing) return; // the editor draws itself over the row
    if (!highlight) {
        // A disabled list is drawn over what is there, so the area must have been erased before,
        // as HListRedraw does.
        if (list->enabled) {
            RectClipGuard text(list->content);
            EraseRect(&l.text);
        }
    } else {
        // The box first, then the text in srcOr, so that the glyphs do not bring their own
        // background along. The frame belongs to the lines look only.
        if (list->enabled) HListDrawSelectionBox(&l.text, true, !list->triangleLook);
        SelectedTextColour();
        TextMode(srcOr);
    }
    DrawItemText(list, l);
    if (highlight && !UsesPlatformAppearance()) TextMode(srcCopy);
    DrawMark(list, l, highlight);
    TextMode(srcCopy);
}

// Repaints the text and mark of one row after its selection changed, leaving lines, widget and
// picture untouched. A disabled list is not redrawn.
void HListRedrawRowText(HListRef list, int32_t row, bool highlight) {
    if (!HListIsValid(list) || !list->enabled || !DrawsHere()) return;
    RowLayout l;
    if (!LayOutRow(list, row, &l)) return;
    QListResSwitcher switcher(list);
    RGBSaver colours;
    // Which parts such a row has is known only to its procedure, so the whole row is erased and
    // drawn anew.
    if ((*l.item)->drawProc) {
        if (!list->dialogMode) SetListColours(list);
        RectClipGuard clip(list->content);
        EraseRect(&l.row);
        HListDrawRow(list, row, highlight, false);
        return;
    }
    FontSaver font(true);
    RectClipGuard clip(list->content);
    // A selected item stays highlighted even when the caller passes false, so that moving the
    // current row does not appear to deselect it.
    if (list->multiAllowed && list->multiActive && (*l.item)->selected) highlight = true;
    SetRowFont(list, (*l.item)->style);
    if (highlight) {
        if (!list->dialogMode) SetListColours(list, ItemTextColour(list, l.item), list->backColour);
        HListDrawSelectionBox(&l.text, true, row == list->currentRow && !list->triangleLook);
        SelectedTextColour();
        TextMode(srcOr);
    } else {
        if (!list->dialogMode) SetListColours(list, ItemTextColour(list, l.item), list->backColour);
        EraseRect(&l.text);
    }
    // Under an open editor the row's text is left out, while its mark is still drawn.
    if (!(list->editor && row == list->currentRow)) DrawItemText(list, l);
    DrawMark(list, l, highlight);
    if (!UsesPlatformAppearance()) TextMode(srcCopy);
    CallNormalizeThemeDrawingState();
}

void HListRedraw(HListRef list) {
    if (!HListIsValid(list) || !DrawsHere()) return;
    QListResSwitcher switcher(list);
    // Must come before the loop, which relies on rowCount and the rows' items.
    HListUpdateRows(list);
    CallNormalizeThemeDrawingState();
    RGBSaver colours;
    if (!list->dialogMode) SetListColours(list);
    {
        RectClipGuard clip(list->content);
        EraseRect(&list->content);
        // pageRows includes a last row that is only partly visible; the clip cuts it off at the
        // content's edge.
        for (int32_t i = 1; i <= list->pageRows; ++i) {
            const int32_t row = list->topRow + i;
            if (row > list->rowCount) break;
            HListDrawRow(list, row, HListRowIsHighlighted(list, row), false);
        }
        PenNormal();
    }
    // Done last and over the whole content, because the effect changes pixels that are already
    // drawn.
    if (!list->enabled && !list->dialogMode) EmbossRectContents(&list->content);
}

void HListDrawPopupBox(HListRef list) {
    if (!HListIsValid(list) || !DrawsHere()) return;
    HListUpdateRows(list);
    FontSaver font(true);
    RGBSaver colours;
    PenState pen{};
    GetPenState(&pen);
    Str255 text{0};
    if (HListItemHandle item = HListGetSelectedItem(list)) {
        // At most 31 bytes of the item's text are shown, and the length byte is set to match.
        const uint8_t n = std::min<uint8_t>((*item)->text[0], 31);
        std::memcpy(text + 1, (*item)->text + 1, n);
        text[0] = n;
    }
    SetTextFontMapped(list->fontNumber);
    TextFace(0);
    TextSize(list->fontSize);
    Rect box = list->bounds;
    // Two pixels are kept free for the shadow. Bounds from 0 to 100 give a box from 0 to 98 and a
    // shadow from 1 to 99.
    box.right = int16_t(box.right - 2);
    box.bottom = int16_t(box.bottom - 2);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PenNormal();
    Rect shadow = box;
    OffsetRect(&shadow, 1, 1);
    // The shadow is painted whole and the box erased over it, so only its right and bottom edges
    // remain.
    PaintRect(&shadow);
    EraseRect(&box);
    FrameRect(&box);
    {
        RectClipGuard clip(box);
        InsetRect(&box, 1, 1);
        FontInfo info{};
        GetFontInfo(&info);
        const bool rtl = HListIsRightToLeft(list);
        Rect r = box;
        if (rtl)
            r.right = int16_t(r.right - 2);
        else
            r.left = int16_t(r.left + 2);
        // The baseline at the inset box's top + ascent + 1.
        r.bottom = int16_t(box.top + info.ascent + 1 + info.descent);
        // The rectangle is exactly one line high, so the centring in HListDrawTextInBox adds
        // nothing. With an inset top of 11, ascent 11, descent 3 and leading 2 it spans 10 to 26,
        // and the baseline is at 23.
        r.top = int16_t(r.bottom - info.ascent - info.descent - info.leading);
        HListDrawTextInBox(text, &r, list, rtl ? kHListFlushRight : kHListFlushLeft);
    }
    SetPenState(&pen);
}

// --- scroll bar ---

namespace {

void SetBarValue(HListRef list, int32_t value) {
    if (ControlRef bar = HListScrollBarOf(list)) SetControl32BitValue(bar, value);
}

// A positive distance moves the editor down, along with the rows.
void MoveEditor(HListRef list, int32_t dv) {
    if (list->editor && dv != 0) HListEditing().MoveEditor(list, int16_t(dv));
}

void ShowEditor(HListRef list, bool show) {
    if (list->editor) HListEditing().ShowEditor(list, show);
}

// The window the list is set up in: the one given, else the current port's.
WindowRef SetupWindow(WindowRef window) {
    if (window && IsValidWindowPtr(window)) return window;
    GrafPtr port = nullptr;
    GetPort(&port);
    return port ? GetWindowFromPort(port) : nullptr;
}

// Mode 0 turns the filter off but keeps the stored set; mode 1 without a set turns it on with the
// bytes already there. Other modes change nothing.
void SetCharacterFilter(HListRef list, int16_t filterMode, const uint8_t* allowedChars) {
    if (filterMode == 0) {
        list->charFilter = 0;
    } else if (filterMode == 1) {
        list->charFilter = 1;
        if (allowedChars) std::memcpy(list->allowedChars, allowedChars, 32);
    }
}

// The metrics of the row font (measured where the list draws), the row height held to the
// list's minimum, the disclosure widget's size (the larger of its two pictures, 4 pixels
// wider), the click and content areas and the rows in a page.
void MeasureRows(HListRef list) {
    // Without a port nothing can be measured, and the metrics from before stay in force.
    if (DrawsHere()) {
        FontSaver font(true);
        SetRowFont(list, 0);
        FontInfo info{};
        GetFontInfo(&info);
        list->ascent = info.ascent;
        list->descent = info.descent;
        list->widMax = info.widMax;
        list->leading = info.leading;
    }
    list->rowHeight = int16_t(list->ascent + list->descent + list->leading);
    // With ascent 11, descent 3, leading 2 and a minimum of 20, descent becomes 5 and leading 4.
    // The sum is then exactly the minimum, with the text about in the middle.
    if (list->minLineHeight > 0 && list->rowHeight < list->minLineHeight) {
        list->descent = int16_t(list->descent + (list->minLineHeight - list->rowHeight) / 2);
        list->leading = int16_t(list->minLineHeight - list->descent - list->ascent);
        list->rowHeight = list->minLineHeight;
    }
    // The row height is a divisor here and in FitScrollBar, so it must be above 0 even when
    // nothing was measured.
    if (list->rowHeight <= 0) list->rowHeight = HListDefaultRowHeight();
    const int32_t widget = WidgetReference(list);
    int16_t h1 = 0, w1 = 0, h2 = 0, w2 = 0;
    GetIconOrPictureSize(widget, &h1, &w1);
    GetIconOrPictureSize(widget + 1, &h2, &w2);
    list->disclosureWidth = int16_t(std::max(w1, w2) + 4);
    list->disclosureHeight = std::max(h1, h2);
    list->clickArea = list->bounds;
    // Both areas start again from the bounds at each setup. FitScrollBar takes the bar's width off
    // them, and without this reset they would shrink further each time.
    list->content = list->bounds;
    InsetRect(&list->content, 1, 1);
    HListUpdateRows(list);
    const int32_t height = list->content.bottom - list->content.top;
    // Rounded up, so a partly visible row counts: a height of 50 with rows of 16 gives 4, although
    // only 3 fit whole.
    list->pageRows =
        int16_t(std::max<int32_t>(0, (list->rowHeight + height - 1) / list->rowHeight));
}

// The scroll position: centred on the current row when asked, else kept on the selected item
// (at the top on the first setup), else at the top with the first row selected when asked.
void PlaceScrollPosition(HListRef list, WindowRef window, HListItemHandle current,
                         bool selectFirst) {
    const int16_t oldTop = list->topRow;
    if (list->centreOnSetup) {
        // The request holds for one setup only.
        list->centreOnSetup = 0;
        list->topRow = 0;
        if (list->currentRow > list->pageRows) {
            int32_t top = list->currentRow - list->pageRows / 2;
            // Keeps the last page full. For row 30 of 32 with 10 to a page, the centre would give
            // 25, and the limit reduces it to 22.
            top = std::min<int32_t>(top, std::max<int32_t>(0, list->rowCount - list->pageRows));
            list->topRow = int16_t(std::max<int32_t>(0, top));
        }
    } else if (current) {
        if (!list->viewSetUp) list->topRow = 0;
        const int32_t token = ToRef32(current);
        const int32_t savedToken = list->scrollToken;
        // On a later setup scrollToken carries the item's token just for this call and then gets
        // its old value back.
        if (list->viewSetUp) list->scrollToken = token;
        HListSelectItem(list, current, false, token);
        if (list->viewSetUp) list->scrollToken = savedToken;
        // Only a changed top row makes the shown rows wrong, so only then is the content
        // invalidated.
        if (list->topRow != oldTop && window) InvalidateWindowRect(window, &list->content);
    } else {
        list->topRow = 0;
        // An empty list gets row 0, no selection, even when the first row was asked for.
        list->currentRow = int16_t(selectFirst && list->rowCount > 0 ? 1 : 0);
        if (HListItemHandle item = HListGetSelectedItem(list)) (*item)->selected = 1;
    }
}

// The scroll bar along the right edge of the click area: the one given, else the list's own,
// else a new one the list owns (a pixel larger on each side in looks 1, 3 and 4 without the
// platform's appearance). *made: the bar is new.
ControlRef SetupScrollBar(HListRef list, WindowRef window, ControlRef scrollBar, bool* made) {
    *made = false;
    // A bar given by the caller stays the caller's, hence the cleared ownership mark.
    if (scrollBar && IsValidControlHandle(scrollBar)) {
        list->scrollBar = scrollBar;
        list->ownsScrollBar = 0;
        return scrollBar;
    }
    ControlRef bar = HListScrollBarOf(list);
    if (!bar) {
        const int16_t barWidth = GetScrollBarWidth();
        Rect r{list->clickArea.top, int16_t(list->clickArea.right - barWidth),
               list->clickArea.bottom, list->clickArea.right};
        const int16_t look = HListOwnerView().LookNumber(list->owner);
        if (!UsesPlatformAppearance() && (look == 1 || look == 3 || look == 4)) {
            r.top = int16_t(r.top - 1);
            r.bottom = int16_t(r.bottom + 1);
            r.right = int16_t(r.right + 1);
            r.left = int16_t(r.left + 1);
        }
        const unsigned char empty[1] = {0};
        // Created invisible and with an empty range; FitScrollBar sets the range and shows it.
        bar = NewControl(window, &r, empty, false, 0, 0, 0, kControlScrollBarLiveProc,
                         long(ToRef32(list->owner)));
        // The action scrolls the list in gHListCurrent, not one it finds from the control.
        if (bar) SetControlAction(bar, &HListScrollBarAction);
        *made = true;
        list->ownsScrollBar = bar ? 1 : 0;
    }
    list->scrollBar = bar;
    return bar;
}

// The bar's range, value and state; the areas lose its width.
void FitScrollBar(HListRef list, WindowRef window, ControlRef bar, bool made) {
    const int16_t barWidth = GetScrollBarWidth();
    const int32_t height = list->content.bottom - list->content.top;
    // Rounded down, unlike pageRows, so that the last row can be scrolled fully into view. With 20
    // rows and 3 whole ones visible the maximum is 17, which shows rows 18 to 20.
    const int32_t visible = height / list->rowHeight;
    const bool shown = IsControlVisible(bar);
    // Hidden while its values change, so that the steps between are not shown. It reappears
    // without drawing, and the invalidated rectangle has it drawn once.
    SetControlVisibility(bar, false, false);
    SetControlViewSize(bar, visible);
    SetControl32BitMaximum(bar, std::max<int32_t>(0, list->rowCount - visible));
    SetControl32BitValue(bar, list->topRow);
    HiliteControl(bar, list->enabled ? 0 : kControlInactivePart);
    SetControlVisibility(bar, shown || made, false);
    if (IsControlVisible(bar)) {
        Rect b{};
        GetControlBounds(bar, &b);
        InvalidateWindowRect(window, &b);
    }
    // One pixel less than the bar's width, because the content is already inset by one: with
    // bounds ending at 100 and a bar 15 wide, the content ends at 85, where the bar begins.
    list->content.right = int16_t(list->content.right - (barWidth - 1));
    list->clickArea.right = int16_t(list->clickArea.right - (barWidth - 1));
}

} // namespace

// Prepares the list for drawing and must run again when bounds, font or look change. The order is
// fixed: measuring gives the page size that placing the top row needs, and the bar takes its value
// from that top row before it narrows the areas.
void HListSetupView(HListRef list, WindowRef window, ControlRef scrollBar, int16_t filterMode,
                    const uint8_t* allowedChars, bool selectFirst) {
    if (!HListIsValid(list)) return;
    window = SetupWindow(window);
    // Clears a stored bar that no longer resolves to a control. The value -1 is kept as it stands.
    if (!scrollBar && list->scrollBar != reinterpret_cast<void*>(intptr_t(-1)) &&
        !HListScrollBarOf(list))
        list->scrollBar = nullptr;
    // Fetched before MeasureRows updates the rows, so that the position can follow the item even
    // if its row number changes.
    HListItemHandle current = HListGetSelectedItem(list);
    SetCharacterFilter(list, filterMode, allowedChars);
    MeasureRows(list);
    PlaceScrollPosition(list, window, current, selectFirst);
    if (window) {
        bool made = false;
        if (ControlRef bar = SetupScrollBar(list, window, scrollBar, &made))
            FitScrollBar(list, window, bar, made);
        HListUpdateDialogButtons(list, window);
    }
    list->frameHolder = window;
    list->editPending = 0;
    list->lineHeightChanged = 0;
    // Set last: PlaceScrollPosition must still see whether this is the first setup, and from here
    // on CanDraw lets the scrolling functions draw.
    list->viewSetUp = 1;
}

// --- scrolling ---

namespace {

bool CanDraw(HListRef list) {
    return list->viewSetUp && DrawsHere();
}

} // namespace

// Goes back one row by moving the pixels already shown and drawing just the row uncovered at the
// top. Without a port or before the first setup, only the top row and the bar change.
void HListScrollTowardStart(HListRef list) {
    if (!HListIsValid(list) || list->topRow <= 0) return;
    if (!CanDraw(list)) {
        --list->topRow;
        SetBarValue(list, list->topRow);
        return;
    }
    QListResSwitcher switcher(list);
    RGBSaver colours;
    const int16_t height = HListRowHeight(list);
    {
        RectClipGuard clip(list->content);
        if (!list->dialogMode) SetListColours(list);
        // The editor is hidden while the pixels move, so that its image is not copied along, and
        // comes back at its new place.
        ShowEditor(list, false);
        MoveEditor(list, height);
        ScrollRectKeepColors(&list->content, 0, height, true);
        // After the pixels have moved but before drawing, since HListDrawRow finds a row's place
        // from topRow.
        --list->topRow;
        const int32_t row = list->topRow + 1;
        HListDrawRow(list, row, HListRowIsHighlighted(list, row), false);
        ShowEditor(list, true);
    }
    // Outside the block above, because the clip to the content excludes the bar.
    SetBarValue(list, list->topRow);
}

void HListScrollTowardEnd(HListRef list) {
    if (!HListIsValid(list)) return;
    const int16_t height = HListRowHeight(list);
    // The limit counts whole rows, the same as the bar's maximum, so arrow steps and the thumb end
    // at the same position.
    if (list->topRow >= list->rowCount - (list->content.bottom - list->content.top) / height)
        return;
    if (!CanDraw(list)) {
        ++list->topRow;
        SetBarValue(list, list->topRow);
        return;
    }
    QListResSwitcher switcher(list);
    RGBSaver colours;
    {
        RectClipGuard clip(list->content);
        if (!list->dialogMode) SetListColours(list);
        ShowEditor(list, false);
        MoveEditor(list, -height);
        ScrollRectKeepColors(&list->content, 0, int16_t(-height), true);
        ++list->topRow;
        const int32_t last = list->topRow + list->pageRows;
        if (list->currentRow == last) {
            const Rect r = HListRowRect(list, last);
            EraseRect(&r);
        }
        // Two rows are drawn: the one that was cut off at the bottom before and now shows more,
        // and the one that has just come in. A number past the last row has no item and draws
        // nothing.
        for (int32_t row = last - 1; row <= last; ++row)
            if (row >= 1) HListDrawRow(list, row, HListRowIsHighlighted(list, row), false);
        ShowEditor(list, true);
    }
    SetBarValue(list, list->topRow);
}

// Arrow parts go through the one-row functions, which set the bar themselves. Page and thumb parts
// compute a new value here and redraw the whole content.
void HListScrollBarAction(ControlRef scrollBar, ControlPartCode part) {
    HListRef list = gHListCurrent;
    if (!HListIsValid(list) || !IsValidControlHandle(scrollBar)) return;
    int32_t old = GetControl32BitValue(scrollBar);
    int32_t value = old;
    switch (part) {
    case kControlUpButtonPart:
        HListScrollTowardStart(list);
        return;
    case kControlDownButtonPart:
        HListScrollTowardEnd(list);
        return;
    case kControlPageUpPart:
        // A page step keeps one row in common with the page before: with 4 rows to a page it moves
        // by 3.
        value = old - list->pageRows + 1;
        break;
    case kControlPageDownPart:
        value = old + list->pageRows - 1;
        break;
    case kControlIndicatorPart:
        // The bar already has its new value when the thumb is dragged, so the old one comes from
        // the global, which then keeps the present value for the next call.
        old = gHListThumbValue;
        gHListThumbValue = value;
        break;
    default:
        return;
    }
    value = std::clamp<int32_t>(value, 0, GetControl32BitMaximum(scrollBar));
    if (value == old && part != kControlIndicatorPart) return;
    // For the thumb an unchanged value is not enough to stop; the list must also already be at
    // that row.
    if (value == old && list->topRow == value) return;
    SetControl32BitValue(scrollBar, value);
    list->topRow = int16_t(value);
    // The editor moves against the scrolling: from 5 to 8 with rows 16 high it goes 48 pixels up.
    MoveEditor(list, (old - value) * HListRowHeight(list));
    if (!CanDraw(list)) return;
    if (list->dialogMode) {
        HListRedraw(list);
    } else {
        // Drawn offscreen and shown in one go, since erasing and redrawing all rows directly would
        // flicker.
        BeginOffscreenDrawingInPort(&list->content);
        HListRedraw(list);
        EndOffscreenDrawing();
    }
}

void HListScrollBy(HListRef list, int32_t n) {
    if (!HListIsValid(list)) return;
    list->editPending = 0;
    // Each step stops at its end, so the count is bounded by the rows.
    for (int32_t i = 0; i < -n && list->topRow < HListMaxTopRow(list); ++i)
        HListScrollTowardEnd(list);
    for (int32_t i = 0; i < n && list->topRow > 0; ++i)
        HListScrollTowardStart(list);
}

// Returns true when the current row needed no scrolling, false when the top row had to move. A
// distance of one row uses the pixel scroll if drawing is wanted; longer ones set the top row and
// redraw everything.
bool HListScrollToCurrent(HListRef list, bool redraw) {
    if (!HListIsValid(list)) return true;
    const int32_t top = list->topRow;
    const int32_t newTop = HListTopRowShowingCurrent(list);
    if (newTop == top) return true;
    if (redraw && newTop == top - 1) {
        HListScrollTowardStart(list);
    } else if (redraw && newTop == top + 1) {
        HListScrollTowardEnd(list);
    } else {
        HListMoveTopRow(list, newTop);
        if (redraw && CanDraw(list)) HListRedraw(list);
    }
    return false;
}

// Moves back at most one row per call. With 10 rows, topRow 7 and 4 to a page, only 3 rows are
// left below, so the top row becomes 6.
void HListKeepViewFilled(HListRef list) {
    if (!HListIsValid(list)) return;
    if (list->topRow > 0 && list->rowCount - list->topRow < list->pageRows)
        HListScrollTowardStart(list);
}

// --- drag image ---

CGImageRef HListMakeDragImage(HListRef list, int32_t clickedRow, int16_t* offset) {
    if (offset) *offset = 0;
    if (!HListIsValid(list)) return nullptr;
    const Rect bounds = list->content;
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr world = nullptr;
    // The world has the content's own coordinates, so the rows are drawn at their usual places
    // without conversion.
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return nullptr;
    SetGWorld(world, nullptr);
    {
        RGBSaver colours;
        SetListColours(list);
        EraseRect(&bounds);
        for (int32_t i = 1; i <= list->pageRows; ++i) {
            const int32_t row = list->topRow + i;
            if (row > list->rowCount) break;
            if (HListRowIsHighlighted(list, row)) HListDrawRow(list, row, false, true);
        }
    }
    CGImageRef image = nullptr;
    if (CreateCGImageFromPixMaps(GetGWorldPixMap(world), nullptr, &image) != noErr) image = nullptr;
    // The port is switched back before the world is disposed of, as the current port must not be
    // one that no longer exists.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    if (offset) *offset = int16_t(HListRowHeight(list) * (clickedRow - list->topRow - 1));
    return image;
}

// --- the buttons of a dialog ---

void HListUpdateDialogButtons(HListRef list, WindowRef window) {
    if (!HListIsValid(list) || !list->dialogMode || !window) return;
    DialogRef dialog = GetDialogFromWindow(window);
    if (!dialog) return;
    auto controlOf = [&](int16_t number) -> ControlRef {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{0, 0, 0, 0};
        GetDialogItem(dialog, number, &type, &handle, &box);
        auto control = reinterpret_cast<ControlRef>(handle);
        // An item number without a valid control gives null, and the code below then skips that
        // button.
        return control && IsValidControlHandle(control) ? control : nullptr;
    };
    auto enable = [&](int16_t number, bool on) {
        if (ControlRef control = controlOf(number)) HiliteControl(control, on ? 0 : 255);
    };
    HListItemHandle item = HListGetSelectedItem(list);
    enable(list->okItem, item && (*item)->choosable);
    enable(list->expandItem, HasChildren(item));
    enable(list->thirdItem, item && (*item)->thirdButton);
    if (ControlRef expand = controlOf(list->expandItem)) {
        Str255 wanted = {0}, present = {0};
        // An item without children shows the expand title, whatever its expanded state.
        const bool expanded = HasChildren(item) && HListGetExpanded(item, list);
        GetIndString(wanted, kHListButtonTitles,
                     expanded ? kHListCollapseTitle : kHListExpandTitle);
        GetControlTitle(expand, present);
        // The title is set only when it differs, which saves redrawing the button at each
        // selection. The comparison includes the length byte, so a title that merely begins the
        // same counts as different.
        if (std::memcmp(wanted, present, size_t(wanted[0]) + 1) != 0)
            SetControlTitle(expand, wanted);
    }
}
