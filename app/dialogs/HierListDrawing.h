// Hierarchical lists shown as an outline: the view setup (row metrics, the disclosure widget's
// size, the vertical scroll bar), the geometry of the rows, their drawing with QuickDraw into the
// current port, scrolling by rows and through the scroll bar, the drag image, and the buttons of
// a dialog that a list drives.
//
// Geometry of row r with t = topRow (rows are 1-based; row t + 1 is the first shown):
//   top = content.top + rowHeight * (r - t - 1), bottom = top + rowHeight,
//   baseline = top + ascent + leading.
// Left to right, x being where the row's text area starts (text left) and the text itself
// starting 2 pixels further:
//   no item with children in the rows: x = content.left + level * 10;
//   triangle look: the widget at content.left + 2 whatever the level, x = content.left +
//     level * 10 + disclosureWidth;
//   lines look: x0 = content.left + level * indent (HListIndentPerLevel), the widget at x0 + 4,
//     x = x0 + disclosureWidth + 4.
// A picture (of an item without a drawing procedure, and only one that has a height) moves x by
// its width + 3 and the text by its width + 4. Right to left, every horizontal position is
// mirrored about the content.
//
// pageRows counts the rows at least partly visible; the "visible" rows of the scroll bar and the
// scrolling limits count only the whole ones (content height / rowHeight), so that scrolling
// toward the end stops once the last row is wholly shown.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "dialogs/HierLists.h"

// What a row-drawing procedure receives.
struct HListRowDrawBlock {
    HListRef list;
    HListItemHandle item;
    uint8_t highlight;
    Rect textRect;
    int16_t penV;
    int16_t penH;
};

// The list whose scroll bar is being tracked, and the bar's value when tracking started or at
// the last live-tracking step.
extern HListRef gHListCurrent;
extern int32_t gHListThumbValue;

// The disclosure widgets of the application's icons: collapsed, and + 1 expanded.
constexpr int32_t kHListTriangleWidget = 140;
constexpr int32_t kHListLinesWidget = 138;
// Indentation per level in the triangle look and without hierarchy.
constexpr int16_t kHListLevelIndent = 10;
// The selection colours of the look: selected text and selection background.
constexpr int32_t kHListSelectedTextElement = 28;
constexpr int32_t kHListSelectionBackElement = 30;
// The colour kind the lists set their colours for.
constexpr int16_t kHListColourKind = 23;
// 'STR#' list and item of the mark -1.
constexpr int16_t kHListMarkStrings = 1083;
constexpr int16_t kHListMarkItem = 27;
// The theme look's number.
constexpr int16_t kHListThemeLook = 5;

// What the view asks of a list's owner (the form object that shows it). The defaults: the
// system's language (-2) decides the direction, the look is the current one's, nothing is
// invalidated. The form objects' layer installs the real answers.
class IHListOwnerView {
public:
    virtual bool RightToLeft(const void* owner);
    virtual int16_t LookNumber(const void* owner);
    virtual void Invalidate(const void* owner);

protected:
    ~IHListOwnerView() = default;
};
// Null puts the defaults back.
void SetHListOwnerView(IHListOwnerView* view);
IHListOwnerView& HListOwnerView();

// While the list's switchResources flag is set: the previous resource file is current and the
// process's three dialog-mode bytes are cleared, both put back by the destructor.
class QListResSwitcher {
public:
    explicit QListResSwitcher(HListRef list);
    virtual ~QListResSwitcher();
    QListResSwitcher(const QListResSwitcher&) = delete;
    QListResSwitcher& operator=(const QListResSwitcher&) = delete;

private:
    bool fSwitched = false;
    int16_t fSavedFile = -1;
    uint8_t fSavedModes[3] = {};
};

// --- view setup ---

// Prepares or refreshes the view in window (null: the current port's window): the metrics of the
// list's font, the widget's size, clickArea and content from bounds, the rows, pageRows, the
// scroll position and the scroll bar (scrollBar null: the list makes its own, a live bar 386;
// else that one is adopted). filterMode 1 copies allowedChars and sets charFilter, 0 clears it.
void HListSetupView(HListRef list, WindowRef window, ControlRef scrollBar, int16_t filterMode,
                    const uint8_t* allowedChars, bool selectFirst);

// --- geometry ---

bool HListIsRightToLeft(const HListRecord* list);
// 10 in the triangle look; else disclosureWidth, or 1 when that is 0.
int16_t HListIndentPerLevel(const HListRecord* list);
// The rectangle of row across the content (rows outside the view included).
Rect HListRowRect(const HListRecord* list, int32_t row);
// The row under a point of the window: topRow + (v - content.top) / rowHeight + 1; it may lie
// outside 1..rowCount (the caller checks).
int32_t HListRowAtPoint(const HListRecord* list, Point where);
// The row's text rectangle (from the text left to the content's far edge, as high as the row)
// and the pen where the text starts (at the baseline); false and empty for a row outside
// 1..rowCount.
bool HListRowTextRect(HListRef list, int32_t row, Rect* rect, Point* pen);
// The rectangle the disclosure widget of row is drawn in (the picture's size); empty when the
// row shows none.
Rect HListWidgetRect(HListRef list, int32_t row);

// --- drawing ---

void HListRedraw(HListRef list);
// One row; plain leaves out the connection lines and the widgets of the lines look.
void HListDrawRow(HListRef list, int32_t row, bool highlight, bool plain);
// The text area of one row again after a selection change.
void HListRedrawRowText(HListRef list, int32_t row, bool highlight);
// Whether the whole redraw shows the row highlighted.
bool HListRowIsHighlighted(HListRef list, int32_t row);
// Fills rect with the selection background (clipped to it when clip is set), framed in the gray
// pattern when frame is set; the port's colours, pen and clip are kept.
void HListDrawSelectionBox(const Rect* rect, bool clip, bool frame);
// Alignment of HListDrawTextInBox.
constexpr int16_t kHListFlushLeft = 1;
constexpr int16_t kHListFlushRight = 2;
// One line of text in rect, centred vertically by the port's font metrics.
void HListDrawTextInBox(const unsigned char* text, const Rect* rect, HListRef list,
                        int16_t alignment);
// The closed look of a pop-up list: a shadowed box with the current item's text.
void HListDrawPopupBox(HListRef list);

// --- scrolling ---

// One row toward the start or the end, moving the pixels and drawing only the uncovered rows.
void HListScrollTowardStart(HListRef list);
void HListScrollTowardEnd(HListRef list);
// Scrolls one row toward the end |n| times (n < 0) or toward the start n times (n > 0), as the
// two calls above do: each step moves the pixels and draws the uncovered rows once the view is
// set up, and stops at either end.
void HListScrollBy(HListRef list, int32_t n);
// The scroll bar's action procedure while gHListCurrent's bar is tracked.
void HListScrollBarAction(ControlRef scrollBar, ControlPartCode part);
// Scrolls so that the current row is wholly visible; true when nothing had to move.
bool HListScrollToCurrent(HListRef list, bool redraw);
// After a resize: one row toward the start when rows are scrolled out above and the last row no
// longer reaches the bottom.
void HListKeepViewFilled(HListRef list);

// --- the buttons of a dialog ---

// The strings of the expand button's title: collapsed ("expand") and expanded ("collapse").
constexpr int16_t kHListButtonTitles = 70;
constexpr int16_t kHListExpandTitle = 3;
constexpr int16_t kHListCollapseTitle = 4;
// In dialogMode, for the dialog of the window: okItem enabled when the current item is
// choosable, expandItem when it has children (titled by STR# 70 item 4 when expanded, 3
// otherwise), thirdItem by the item's thirdButton flag; all disabled without a current row.
void HListUpdateDialogButtons(HListRef list, WindowRef window);

// The selected visible rows drawn plain into a 32-bit buffer of the content's size, as an image
// the caller releases (null when it cannot be made); offset is the clicked row's distance from
// the image's top.
CGImageRef HListMakeDragImage(HListRef list, int32_t clickedRow, int16_t* offset);
