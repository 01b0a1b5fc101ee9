/*
 * Handles user input for a hierarchical list: clicks, keys, idle time, type-to-select and in-place
 * text editing. HListClick and HListKey bring the rows up to date, then change the selection,
 * scroll, or open and close parents. Editing starts in HListBeginEdit, which puts a text editor
 * over the current row, and ends in HListCommitEdit or HListCancelEdit. The list record holds the
 * shared state: the current row (counted from 1, with 0 for none), the editor pointers, the armed
 * delayed edit and the event flags. Row numbers hold only until the next rebuild, so code that
 * toggles a parent looks the current item up again.
 */
#include "dialogs/HierListInput.h"

#include <kzmac/Dialogs.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "dialogs/HierListDrawing.h"
#include "dialogs/HierListPictures.h"
#include "forms/execution/ArrayValues.h"
#include "forms/execution/EntryFilters.h"
#include "shell/helpers/TextComparison.h"
#include "shell/windows/InputHelpers.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VKeySwitch.h"
#include "ui/VWindow.h"

// The body is empty, so with this version the reports that HListBeginEdit and CloseEditor make
// have no effect.
void IHListOwners::SetActiveEditor(const void*, VFilteredTextEdit*) {}

namespace {

ServiceSlot<IHListOwners> gOwners;

// The most characters of the best text that type-to-select keeps while it compares.
constexpr int32_t kTypeSelectKept = 35;

// The record stores the editor untyped, and this is the one cast back. It does not check the list;
// HListEditor does that for callers that cannot vouch for it.
VFilteredTextEdit* EditorOf(const HListRecord* list) {
    return static_cast<VFilteredTextEdit*>(list->editor);
}

// At least one pixel, so that a row height of zero cannot collapse all rows onto the same
// position.
int32_t RowHeightOf(const HListRecord* list) {
    return std::max<int32_t>(1, HListRowHeight(list));
}

// The window the list was set up in, else the current port's.
WindowRef ListWindow(const HListRecord* list) {
    // The fallback can give null too, so callers test the result or hand it to ListPort, which
    // accepts null.
    if (list->frameHolder) return static_cast<WindowRef>(list->frameHolder);
    GrafPtr port = nullptr;
    GetPort(&port);
    return port ? GetWindowFromPort(port) : nullptr;
}

// Makes the list window's port current for the object's lifetime.
class ListPort {
public:
    // The old port is saved even when the window is null, so the destructor always has the right
    // port to restore.
    explicit ListPort(WindowRef window) {
        GetPort(&fSaved);
        if (window) SetPort(GetWindowPort(window));
    }
    ~ListPort() { SetPort(fSaved); }
    ListPort(const ListPort&) = delete;
    ListPort& operator=(const ListPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
};

bool HasChildren(HListItemHandle item) {
    return item && HListChildrenOf(item) != nullptr;
}

bool ValidRow(const HListRecord* list, int32_t row) {
    return row >= 1 && row <= list->rowCount;
}

// Callers may pass a negative row: with 5 rows in a view of 12, rowCount - whole is -7 and becomes
// 0 here. Nothing limits the upper end, so callers must do that. The scroll bar is set to the same
// value to keep the two in step.
void SetTopRow(HListRef list, int32_t top) {
    list->topRow = int16_t(std::max<int32_t>(0, top));
    if (ControlRef bar = HListScrollBarOf(list)) SetControl32BitValue(bar, list->topRow);
}

// A row's selected flag and its quick redraw.
void MarkRow(HListRef list, int32_t row, bool selected) {
    if (HListItemHandle item = HListGetItem(list, row)) {
        (*item)->selected = selected ? 1 : 0;
        HListRedrawRowText(list, row, selected);
    }
}

bool CharacterAllowed(const HListRecord* list, uint8_t c) {
    // Bit n is bit n % 8 of byte 31 - n / 8: bit 0 is the lowest bit of the last byte.
    return (list->allowedChars[31 - c / 8] >> (c % 8)) & 1;
}

// The character of a key event: a key-down whose message is -1 carries it in its position.
uint8_t KeyCharacter(const EventRecord* event, bool* command) {
    // Such an event also counts as one with the command key held, whatever its modifiers say. Only
    // the low byte of the horizontal position is the character.
    if (event->what == keyDown && event->message == 0xFFFFFFFFu) {
        if (command) *command = true;
        return uint8_t(uint16_t(event->where.h) & 0xFF);
    }
    if (command) *command = (event->modifiers & cmdKey) != 0;
    return uint8_t(event->message & charCodeMask);
}

void InvalidateOwnerArea(HListRef list) {
    HListOwnerView().Invalidate(list->owner);
}

// Deletes the editor and the window object under it and tells the owner.
void CloseEditor(HListRef list) {
    // Both fields are cleared before anything is deleted, so code that runs during the loss of
    // focus or the destructors finds no open editor and cannot close it twice. The editor goes
    // before the window it was built in.
    VFilteredTextEdit* editor = EditorOf(list);
    auto* window = static_cast<VWindow*>(list->editorWindow);
    list->editor = nullptr;
    list->editorWindow = nullptr;
    if (editor) {
        editor->Focus(false);
        delete editor;
    }
    delete window;
    gOwners.Get().SetActiveEditor(list->owner, nullptr);
    InvalidateOwnerArea(list);
}

// The editor's text into the current item.
void StoreEditorText(HListRef list) {
    // The text goes to the item that is current now, so the current row must not move while an
    // editor is open unless the text is stored first. The editor stays open, which lets
    // HListSaveEditText use this in the middle of an edit.
    VFilteredTextEdit* editor = EditorOf(list);
    HListItemHandle item = HListGetSelectedItem(list);
    if (!editor || !item) return;
    VText text;
    editor->GetText(text, 0, -1);
    Str255 bytes = {0};
    text.ToPString(bytes, 255, kCharSetMac);
    HListSetItemText(list, item, bytes);
    list->lastEditedRow = list->currentRow;
}

// A key event to the editor, the current row scrolled into view first.
void PassKeyToEditor(HListRef list, const EventRecord* event, uint8_t character) {
    // Scrolling comes first because it may move the editor along with its row.
    HListScrollToCurrent(list, true);
    EventRecord key = *event;
    key.what = keyDown;
    // Only the character byte is replaced; the rest of the message, such as the key code, is kept.
    // An auto-repeat arrives as a plain key-down.
    key.message = (event->message & ~charCodeMask) | character;
    // A message of -1 has every bit set, so its upper bits say nothing about the key and are
    // dropped.
    if (event->message == 0xFFFFFFFFu) key.message = character;
    VKeySwitch keys(key, false);
    if (VFilteredTextEdit* editor = EditorOf(list)) editor->HandleKey(keys);
}

// A click (the list window's coordinates) passed to the editor as a click in global ones.
void PassClickToEditor(HListRef list, const EventRecord* event) {
    VFilteredTextEdit* editor = EditorOf(list);
    WindowRef window = ListWindow(list);
    if (!editor || !event || !window) return;
    EventRecord global = *event;
    {
        // LocalToGlobal converts from the current port, so the list window's port has to be
        // current here. The inner block restores the old port before the editor handles the click.
        ListPort port(window);
        LocalToGlobal(&global.where);
    }
    VClic click(global, window);
    editor->Click(click);
}

// The widget column of a row: from content left + 2 to content left + disclosureWidth - 2
// (mirrored right to left), over the row's height.
Rect WidgetColumn(const HListRecord* list, int32_t row) {
    const Rect& c = list->content;
    // With the content top at 20, rows 16 high and topRow 3, row 5 starts at 20 + 16 * (5 - 3 - 1)
    // = 36, as the second visible row.
    const int32_t top = c.top + RowHeightOf(list) * (row - list->topRow - 1);
    Rect r{int16_t(top), int16_t(c.left + 2), int16_t(top + RowHeightOf(list)),
           int16_t(c.left + list->disclosureWidth - 2)};
    if (HListIsRightToLeft(list)) {
        r.left = int16_t(c.right - list->disclosureWidth + 2);
        r.right = int16_t(c.right - 2);
    }
    return r;
}

// The row's widget drawn pressed or normal.
void DrawWidget(HListRef list, int32_t row, bool pressed) {
    HListItemHandle item = HListGetItem(list, row);
    const Rect r = HListWidgetRect(list, row);
    if (!item || EmptyRect(&r)) return;
    ListPort port(ListWindow(list));
    // A list without a picture of its own gets one of the two standard widgets. In each case the
    // picture for an expanded item is the next reference number, so pictures must come in such
    // pairs.
    int32_t reference = list->disclosurePicture;
    if (reference == 0) reference = list->triangleLook ? kHListTriangleWidget : kHListLinesWidget;
    if (HListGetExpanded(item, list)) ++reference;
    DrawIconOrPicture(reference, &r, list->enabled != 0, pressed, 0);
}

// The in-place editor's part in scrolling: moved down by dv pixels, hidden or shown.
void MoveEditor(HListRef list, int16_t dv) {
    // Goes through HListEditor, so an invalid list or one without an editor is simply left alone.
    if (VFilteredTextEdit* editor = HListEditor(list)) {
        int32_t h = 0, v = 0;
        editor->GetPosition(h, v);
        editor->SetPosition(h, v + dv, false);
    }
}

void ShowEditor(HListRef list, bool show) {
    if (VFilteredTextEdit* editor = HListEditor(list)) editor->SetVisible(show);
}

// Leaves the current row, selects row and redraws both (type-to-select and plain clicks).
void MoveSelectionTo(HListRef list, int32_t row) {
    // Clears the flag of the old current row only. Other rows of a multiple selection stay marked
    // unless the caller has ended that selection first.
    const int32_t last = list->currentRow;
    if (HListItemHandle item = HListGetItem(list, last)) {
        (*item)->selected = 0;
        HListRedrawRowText(list, last, false);
    }
    list->currentRow = int16_t(row);
    MarkRow(list, row, true);
    list->selectionEvent = 1;
}

// The editor's part in the list functions below this file.
class ListEditing final : public IHListEditing {
public:
    void CommitEdit(HListRef list) override { HListCommitEdit(list); }
    void CancelEdit(HListRef list) override { HListCancelEdit(list); }
    // The leading :: is needed here and in ShowEditor: inside the class the plain name means the
    // member itself, and the call would recurse without end.
    void MoveEditor(HListRef list, int16_t dv) override { ::MoveEditor(list, dv); }
    void ShowEditor(HListRef list, bool show) override { ::ShowEditor(list, show); }
};
// HListBeginEdit installs this object before it creates an editor, so the functions that scroll or
// rebuild a list can reach the editor without knowing its class.
ListEditing gListEditing;

} // namespace

void SetHListOwners(IHListOwners* owners) {
    gOwners.Install(owners);
}

// The editor pointer alone marks an edit in progress. Since the list's validity is tested as well,
// functions that start with this check need no other.
bool HListIsEditing(const HListRecord* list) {
    return HListIsValid(list) && list->editor != nullptr;
}

VFilteredTextEdit* HListEditor(const HListRecord* list) {
    return HListIsValid(list) ? EditorOf(list) : nullptr;
}

// An empty rectangle at the origin means there is no editor. The coordinates are those of the list
// window, the same as a click's.
Rect HListEditorRect(const HListRecord* list) {
    Rect r{0, 0, 0, 0};
    VFilteredTextEdit* editor = HListEditor(list);
    if (!editor) return r;
    int32_t h = 0, v = 0;
    editor->GetPosition(h, v);
    r.left = int16_t(h);
    r.top = int16_t(v);
    r.right = int16_t(h + editor->GetWidth());
    r.bottom = int16_t(v + editor->GetHeight());
    return r;
}

// --- expanding and collapsing ---

void HListCollapseSubtree(HListItemHandle item, HListRef list) {
    // Descendants are collapsed along with the item, so opening it again shows its direct children
    // with their own subtrees closed. The depth limit bounds the recursion. The item's siblings
    // are not touched, because only child chains are followed.
    struct Walk {
        HListRef list;
        void Down(HListItemHandle h, int32_t depth) {
            if (!h || depth >= kHListMaxDepth) return;
            HListSetExpanded(h, list, false);
            for (HListItemHandle c = (*h)->firstChild; c; c = (*c)->next)
                Down(c, depth + 1);
        }
    } walk{list};
    walk.Down(item, 0);
}

void HListToggleExpanded(HListRef list, WindowRef window, int32_t row) {
    if (!HListIsValid(list)) return;
    HListUpdateRows(list);
    // With no current row this gives 0, which finds no item to toggle and fails the range test
    // below, so only the dialog buttons are brought up to date.
    if (row == -1) row = list->currentRow;
    HListItemHandle item = HListGetItem(list, row);
    if (item && HasChildren(item)) {
        // Remembered as an item, not a row, because the rebuild renumbers the rows below the
        // toggled one.
        HListItemHandle current = HListGetSelectedItem(list);
        if (HListGetExpanded(item, list)) {
            HListCollapseSubtree(item, list);
            list->collapsedEvent = 1;
        } else {
            HListSetExpanded(item, list, true);
            list->expandedEvent = 1;
        }
        list->dirty = 1;
        HListRebuildRows(list);
        // The current item keeps its selection; one hidden by the collapse gives it to the
        // collapsed item.
        if (current) {
            // Say row 2 is collapsed and hides rows 3 to 5. A current item at row 7 is found again
            // at row 4; one at row 4 is no longer found, and the current row becomes 2.
            int16_t at = 0;
            for (int32_t r = 1; r <= list->rowCount && !at; ++r)
                if (HListGetItem(list, r) == current) at = int16_t(r);
            list->currentRow = at ? at : int16_t(row);
        }
    }
    if (ValidRow(list, row)) {
        HListScrollToCurrent(list, false);
        HListRedraw(list);
    }
    HListUpdateDialogButtons(list, window);
}

// --- the disclosure widget ---

int16_t HListTrackDisclosure(Point point, HListItemHandle item, HListRef list, int32_t row) {
    // Returns -1 when the press is not on the widget column, 1 when it is released there and 0
    // when it is released elsewhere. The expanded state is not changed here; the caller does that.
    if (!HListIsValid(list) || !item || !ValidRow(list, row)) return -1;
    const Rect column = WidgetColumn(list, row);
    if (!PtInRect(point, &column)) return -1;
    bool inside = true;
    DrawWidget(list, row, true);
    Point at = point;
    // The widget is redrawn only when the mouse crosses the edge of the column, which avoids
    // flicker while the button is held.
    while (TrackMouseStillDown(ListWindow(list), &at)) {
        const bool now = PtInRect(at, &column);
        if (now != inside) DrawWidget(list, row, now);
        inside = now;
    }
    inside = PtInRect(at, &column);
    // Drawn normal again whatever the outcome; if the item is then toggled, HListToggleExpanded
    // redraws the list.
    DrawWidget(list, row, false);
    return inside ? 1 : 0;
}

// --- clicks ---

int16_t HListTrackScrollBar(HListRef list, const EventRecord* event, ControlRef scrollBar) {
    if (!HListIsValid(list) || !event || !scrollBar) return 0;
    // A click on the bar drops a delayed edit that an earlier click had armed.
    list->editPending = 0;
    gHListThumbValue = GetControl32BitValue(scrollBar);
    HListRecord* saved = gHListCurrent;
    // Names the list being scrolled for as long as the bar is tracked; the previous list is put
    // back afterwards, so nested use does not lose it.
    gHListCurrent = list;
    // The bar keeps the lists' one action procedure, given by the view setup.
    const ControlPartCode part =
        HandleControlClick(scrollBar, event->where, event->modifiers, GetControlAction(scrollBar));
    gHListCurrent = saved;
    return part;
}

namespace {

// A click in a list, and the row it fell on once the rows are known.
struct ListClick {
    HListRef list;
    const EventRecord* event;
    // May be null. When given, it is changed for a hit on the scroll bar and for a double-click
    // that chooses an item in a dialog.
    int16_t* itemHit;
    WindowRef window;
    Point where;
    // These three stay unset until HListClick has updated the rows, so the scroll bar and editor
    // checks, which run earlier, must not use them.
    int32_t row = 0;
    HListItemHandle item = nullptr;
    bool children = false;
};

// A click on the list's scroll bar tracks it; the item hit is moved past the list's items.
bool ClickInScrollBar(const ListClick& c) {
    ControlRef bar = HListScrollBarOf(c.list);
    if (!bar || !c.window) return false;
    ControlPartCode part = 0;
    // Another control under the mouse, or no active part of this bar, leaves the click to the rest
    // of the list.
    if (FindControlUnderMouse(c.where, c.window, &part) != bar || part == 0) return false;
    if (c.itemHit) *c.itemHit = int16_t(*c.itemHit + kHListScrollBarItemOffset);
    HListTrackScrollBar(c.list, c.event, bar);
    return true;
}

// An open editor takes the clicks on it; a click elsewhere in the list commits it.
bool ClickInEditor(const ListClick& c) {
    if (!c.list->editor || !PtInRect(c.where, &c.list->bounds)) return false;
    Rect around = HListEditorRect(c.list);
    // Two pixels of slack on each side: an editor from 100 to 180 takes clicks from 98 up to 182.
    InsetRect(&around, -2, -2);
    if (PtInRect(c.where, &around)) {
        PassClickToEditor(c.list, c.event);
        return true;
    }
    HListCommitEdit(c.list);
    // False lets HListClick go on, so the click that ends the edit also selects the row under it.
    return false;
}

// Below the last row or above the first: no selection.
void ClickPastRows(const ListClick& c) {
    HListRef list = c.list;
    list->userActed = 1;
    HListSetMultipleSelection(list, false);
    if (HListItemHandle current = HListGetSelectedItem(list)) {
        (*current)->selected = 0;
        HListRedrawRowText(list, list->currentRow, false);
    }
    // Set last, since finding the old item and redrawing its row both depend on the old number.
    list->currentRow = 0;
    list->selectionEvent = 1;
}

// A double-click on the current row: in a dialog it chooses the item (or opens and closes a
// parent); elsewhere it opens and closes a parent, or edits the item when double-clicks edit.
int16_t DoubleClick(const ListClick& c) {
    // Returns 1 for a double-click and 0 when it was used to begin an edit. Outside a dialog, a
    // parent in a list whose double-clicks do not toggle is treated like an item without children.
    HListRef list = c.list;
    int16_t result = 1;
    list->userActed = 1;
    if (!list->dialogMode) {
        if (!c.children || !list->doubleClickToggles) {
            if ((*c.item)->editable && list->editable && list->doubleClickEdits) {
                result = 0;
                HListBeginEdit(list, c.event);
            }
        } else {
            HListToggleExpanded(list, c.window, c.row);
        }
    } else if ((*c.item)->style == 0 && (*c.item)->choosable) {
        // The hit is reported as one on the dialog's OK item, so the double-click acts as choosing
        // the row and confirming.
        if (c.itemHit) *c.itemHit = list->okItem;
    } else {
        HListToggleExpanded(list, c.window, c.row);
    }
    return result;
}

// The selection a single click makes: the command key adds or removes the row, the shift key
// the run from the current row; a plain click selects the row, or arms the delayed edit of the
// current one, or keeps a multiple selection to drag.
void SelectOnClick(const ListClick& c) {
    HListRef list = c.list;
    const int32_t row = c.row;
    HListItemHandle item = c.item;
    const int32_t last = list->currentRow;
    if (IsCommandKeyHeld() && list->multiAllowed) {
        HListSetMultipleSelection(list, true);
        if (row == last) {
            if (list->currentRow) {
                list->selectionEvent = 1;
                (*item)->selected = (*item)->selected ? 0 : 1;
                // Clearing the current row leaves the others marked, so the current row must move
                // to one that is still selected, as HListFirstSelectedRow finds it.
                list->currentRow = HListFirstSelectedRow(list);
                HListRedrawRowText(list, row, (*item)->selected);
            }
        } else {
            (*item)->selected = (*item)->selected ? 0 : 1;
            list->currentRow = (*item)->selected ? int16_t(row) : HListFirstSelectedRow(list);
            HListRedrawRowText(list, row, (*item)->selected);
            list->selectionEvent = 1;
        }
        return;
    }
    if (IsShiftKeyHeld() && list->multiAllowed) {
        HListSetMultipleSelection(list, true);
        // The run works in both directions: from row 3 to 6 or from 6 to 3, rows 3 to 6 are
        // marked. Rows selected outside it keep their mark, and the clicked row becomes the start
        // of the next run. Without a current row no run exists and no row is marked.
        if (ValidRow(list, last)) {
            list->selectionEvent = 1;
            list->currentRow = int16_t(row);
            for (int32_t r = std::min(last, row); r <= std::max(last, row); ++r)
                MarkRow(list, r, true);
        }
        return;
    }
    const uint16_t modifierKeys = cmdKey | shiftKey | optionKey | controlKey;
    Rect text{0, 0, 0, 0};
    Point pen{0, 0};
    HListRowTextRect(list, row, &text, &pen);
    if (row == list->currentRow && !(c.event->modifiers & modifierKeys) &&
        PtInRect(c.where, &text) && (*item)->editable && list->editable &&
        !list->doubleClickEdits && !list->dialogMode) {
        // Arms delayed editing; the selection stays.
        list->editPending = 1;
        // HListIdle opens the editor once the double-click time has passed since this tick. The
        // wait leaves room for a second click, and HListClick disarms the edit on every new click
        // in an enabled list.
        list->editArmTick = int32_t(TickCount());
    } else if (list->multiAllowed && list->multiActive && (*item)->selected) {
        // A selected row of a multiple selection: it can be dragged.
    } else {
        // A contextual-menu click does not end the multiple selection.
        if (!IsContextualMenuEvent(c.event)) HListSetMultipleSelection(list, false);
        MoveSelectionTo(list, row);
    }
}

// After the selection: with the option key an editable item is edited; without it a parent
// opens or closes when the click was on its widget (or, without triangles, on its level's
// indent), and the click's time is kept for a double-click.
void ToggleOrEdit(const ListClick& c, bool widgetToggles) {
    HListRef list = c.list;
    if (c.event->modifiers & optionKey) {
        if ((*c.item)->editable && list->editable && !list->dialogMode)
            HListBeginEdit(list, c.event);
        return;
    }
    bool toggle = false;
    if (!c.children) {
        // HListClick turns this back to unsigned before subtracting, so the interval stays right
        // when the tick counter wraps around.
        list->lastClickTime = int32_t(c.event->when);
    } else if (!list->triangleLook) {
        // The minimum of 1 keeps the division below from dividing by zero.
        const int32_t indent = std::max<int32_t>(1, HListIndentPerLevel(list));
        const int32_t offset = HListIsRightToLeft(list) ? list->content.right - c.where.h
                                                        : c.where.h - list->content.left;
        // With an indent of 16 and the content starting at 10, a click at 45 has offset 35 and 35
        // / 16 = 2, so it toggles a parent on level 2. The test for a negative offset is needed
        // because -5 / 16 is 0 and would pass for level 0.
        toggle = offset >= 0 && offset / indent == HListGetLevel(c.item, list);
    } else {
        toggle = widgetToggles;
    }
    if (toggle) {
        // A click that toggles does not record its time, so it does not count as the first half of
        // a double-click.
        HListToggleExpanded(list, c.window, c.row);
    } else if (c.children) {
        list->lastClickTime = int32_t(c.event->when);
    }
}

} // namespace

// Returns 1 only for a double-click that did not begin an edit; every other outcome is 0. The
// event flags are cleared even for a disabled list, so the caller never reads those of an earlier
// click.
int16_t HListClick(HListRef list, const EventRecord* event, int16_t* itemHit) {
    if (!HListIsValid(list) || !event) return 0;
    list->collapsedEvent = list->expandedEvent = list->selectionEvent = 0;
    if (!list->enabled) return 0;
    ListClick c{list, event, itemHit, ListWindow(list), event->where};
    gHListCurrent = list;
    list->editPending = 0;
    // The order matters: the scroll bar is tried before the click area, and an open editor is
    // dealt with before the rows are updated, because a commit may change an item's text.
    if (ClickInScrollBar(c)) return 0;
    if (!PtInRect(c.where, &list->clickArea)) return 0;
    if (ClickInEditor(c)) return 0;

    HListUpdateRows(list);
    c.row = HListRowAtPoint(list, c.where);
    if (!ValidRow(list, c.row)) {
        ClickPastRows(c);
        return 0;
    }
    c.item = HListGetItem(list, c.row);
    c.children = HasChildren(c.item);

    // A double-click: quick enough and on the row that already is current.
    if (uint32_t(event->when) - uint32_t(list->lastClickTime) < GetDblTime() &&
        c.row == list->currentRow)
        return DoubleClick(c);

    // A single click. In the triangle look a press on the widget released elsewhere changes
    // nothing at all.
    bool widgetToggles = false;
    if (list->triangleLook && c.children) {
        const int16_t tracked = HListTrackDisclosure(c.where, c.item, list, c.row);
        if (tracked == 0) return 0;
        // A result of -1 means the press missed the widget, and the click goes on as an ordinary
        // one on the row.
        widgetToggles = tracked == 1;
    }
    list->userActed = 1;
    // Selection comes first, because both HListBeginEdit and the toggling work from the current
    // row rather than from the clicked one.
    SelectOnClick(c);
    ToggleOrEdit(c, widgetToggles);
    HListUpdateDialogButtons(list, c.window);
    return 0;
}

// True means the event is used up. Unlike ClickInEditor, a click elsewhere in the list only
// commits here and does not go on to select a row. Clicks on the editor itself or on the scroll
// bar are let through, so scrolling does not end the edit.
bool HListEditorEventFilter(HListRef list, const EventRecord* event) {
    if (!HListIsEditing(list) || !event) return false;
    if (event->what == mouseDown) {
        const Point where = event->where;
        if (!PtInRect(where, &list->bounds)) return false;
        Rect around = HListEditorRect(list);
        InsetRect(&around, -2, -2);
        if (PtInRect(where, &around)) return false;
        if (ControlRef scrollBar = HListScrollBarOf(list)) {
            Rect bar{0, 0, 0, 0};
            GetControlBounds(scrollBar, &bar);
            if (PtInRect(where, &bar)) return false;
        }
        HListCommitEdit(list);
        return true;
    }
    // Only key events carry a character: the message of any other event is no key.
    if (event->what != keyDown && event->what != autoKey) return false;
    const uint8_t c = KeyCharacter(event, nullptr);
    if (c != kHListKeyReturn && c != kHListKeyEnter) return false;
    HListCommitEdit(list);
    return true;
}

bool HListIdle(HListRef list) {
    if (!HListIsValid(list)) return false;
    if (list->editPending) {
        const int32_t elapsed = int32_t(TickCount()) - list->editArmTick;
        // Armed at tick 1000 with a double-click time of 30, the edit begins at tick 1031 at the
        // earliest. The absolute value also covers a tick count that reads lower than the armed
        // one.
        if (uint32_t(elapsed < 0 ? -elapsed : elapsed) > GetDblTime()) {
            list->editPending = 0;
            HListBeginEdit(list);
            // HListBeginEdit can decline, for example without a current item, so the result tells
            // whether an editor really opened.
            return list->editor != nullptr;
        }
        return false;
    }
    if (VFilteredTextEdit* editor = EditorOf(list)) editor->Idle(false);
    return false;
}

// --- keys ---

int16_t HListKey(HListRef list, const EventRecord* event, bool* textChanged) {
    // Returns 1 when the list used the key and 0 when the caller may still act on it.
    if (!HListIsValid(list) || !event) return 0;
    list->collapsedEvent = list->expandedEvent = list->selectionEvent = 0;
    bool command = false;
    const uint8_t c = KeyCharacter(event, &command);
    gHListCurrent = list;
    list->editPending = 0;
    HListUpdateRows(list);
    WindowRef window = ListWindow(list);
    const bool editing = list->editor != nullptr;
    // Reports changed text for each key it passes on, even one that only moves the caret.
    auto toEditor = [&]() -> int16_t {
        PassKeyToEditor(list, event, c);
        if (textChanged) *textChanged = true;
        return 1;
    };
    // Scrolls the view only; the current row and the selection stay as they are, even if they
    // leave the view.
    auto scrolled = [&](int32_t top, bool buttons) -> int16_t {
        SetTopRow(list, top);
        HListRedraw(list);
        if (buttons) HListUpdateDialogButtons(list, window);
        return 1;
    };
    const int32_t whole = HListVisibleRows(list);

    switch (c) {
    case kHListKeyReturn: {
        if (editing) {
            HListCommitEdit(list);
            return 1;
        }
        list->userActed = 1;
        HListItemHandle item = HListGetSelectedItem(list);
        if (command && item && (*item)->editable && list->editable) {
            HListBeginEdit(list);
            return 1;
        }
        return 0;
    }
    case kHListKeyBackspace:
    case kHListKeyDelete:
        return editing ? toEditor() : 0;
    case kHListKeyHome:
        return editing ? toEditor() : scrolled(0, false);
    case kHListKeyEnd:
        // With 40 rows and 12 visible the top becomes 28, which shows rows 29 to 40. A list
        // shorter than its view gives a negative value, which SetTopRow turns into 0.
        return editing ? toEditor() : scrolled(list->rowCount - whole, false);
    case kHListKeyPageUp:
        return editing ? 0 : scrolled(list->topRow - whole, true);
    case kHListKeyPageDown:
        if (editing) return 0;
        // From top 20 with 40 rows and 12 visible this takes the smaller of 32 and 28, so the last
        // page stays full.
        return scrolled(std::min<int32_t>(list->topRow + whole, list->rowCount - whole), true);
    case kHListKeyEscape:
        list->userActed = 1;
        if (!editing) return 0;
        HListCancelEdit(list);
        return 1;
    case kHListKeyLeft:
    // Either arrow toggles the parent, whether it is open or closed.
    case kHListKeyRight: {
        if (editing) return toEditor();
        HListItemHandle item = HListGetSelectedItem(list);
        if (!item) {
            list->userActed = 1;
            return 0;
        }
        if (!HasChildren(item)) return 0;
        HListToggleExpanded(list, window, list->currentRow);
        list->userActed = 1;
        return 1;
    }
    case kHListKeyUp:
    case kHListKeyDown: {
        if (editing) return toEditor();
        // The arrow is used up without moving anything, so a multiple selection is not lost by
        // accident.
        if (list->multiAllowed && list->multiActive) return 1;
        list->selectionEvent = 1;
        list->userActed = 1;
        const int32_t old = list->currentRow;
        int32_t next = 0;
        if (c == kHListKeyUp) {
            if (list->rowCount == 0 || old == 1) return 0;
            // With no current row, up starts at the last row and down at row 1. At either end of
            // the list the key is returned as unused.
            next = old == 0 ? list->rowCount : old - 1;
        } else {
            if (old >= list->rowCount) return 0;
            next = old + 1;
        }
        HListMoveSelectionFlag(list, old, next);
        HListRedrawRowText(list, old, false);
        // Must be set before HListScrollToCurrent, which brings this row into view.
        list->currentRow = int16_t(next);
        HListRedrawRowText(list, next, true);
        HListScrollToCurrent(list, true);
        HListUpdateDialogButtons(list, window);
        return 1;
    }
    default:
        break;
    }
    if (editing) {
        // The filter sees only what the cases above did not take, so deleting and moving the caret
        // work whatever characters are allowed. A refused character beeps and counts as used.
        if (list->charFilter && !CharacterAllowed(list, c)) {
            SysBeep(1);
            return 1;
        }
        return c >= 32 ? toEditor() : 0;
    }
    if (c < 32) return 0;
    HListTypeSelect(list, c, uint32_t(event->when));
    list->userActed = 1;
    return 1;
}

// --- type-to-select ---

int16_t HListTypeSelectRow(HListRef list, HListItemHandle item) {
    // Finds the row whose text sorts first among those not below the typed text, within one group
    // of siblings. With Apple, Pear and Nut, typing "m" gives Nut. It returns 0 when every text
    // sorts below what was typed, and it changes no selection.
    if (!HListIsValid(list)) return 0;
    HListUpdateRows(list);
    if (list->rowCount == 0) return 0;
    HListItemHandle scope = nullptr;
    // An open parent is searched among its own children, any other item among its siblings. A null
    // scope stands for the top level.
    if (item) scope = (HasChildren(item) && HListGetExpanded(item, list)) ? item : (*item)->parent;
    int32_t start = 1;
    int32_t childLevel = 0;
    if (scope) {
        for (int32_t r = 1; r <= list->rowCount; ++r)
            if (HListGetItem(list, r) == scope) {
                start = r;
                childLevel = HListGetLevel(scope, list) + 1;
                break;
            }
        // A scope that is not among the visible rows cannot be searched, so the top level is used
        // from row 1.
        if (HListGetItem(list, start) != scope) scope = nullptr;
    }
    const uint8_t* typed = SharedTypeAheadBuffer().Text();
    int16_t best = 0;
    uint8_t bestText[kTypeSelectKept + 1] = {0};
    for (int32_t r = start; r <= list->rowCount; ++r) {
        HListItemHandle h = HListGetItem(list, r);
        if (h == scope) continue;
        const int32_t level = HListGetLevel(h, list);
        // The scope's children; the rows of their own expanded children lie between them.
        if (level > childLevel) continue;
        // A lower level, or a different parent on the same level, means the group has ended, and
        // no later row can belong to it.
        if (level < childLevel || (scope && (*h)->parent != scope)) break;
        const uint8_t* text = (*h)->text;
        if (CompareTextsWithSortOrder(text + 1, typed + 1, text[0], typed[0],
                                      kCompareModeLanguage) == kCompareSmaller)
            continue;
        if (best && CompareTextsWithSortOrder(text + 1, bestText + 1, text[0], bestText[0],
                                              kCompareModeLanguage) == kCompareSmaller) {
        } else if (best) {
            // Reached when the row does not sort below the best so far, so of two equal texts the
            // earlier row wins.
            continue;
        }
        best = int16_t(r);
        // The first byte is the length. A longer text is cut to the kept size, so later rows are
        // compared with its beginning only.
        bestText[0] = uint8_t(std::min<int32_t>(text[0], kTypeSelectKept));
        std::memcpy(bestText + 1, text + 1, bestText[0]);
    }
    return best;
}

void HListTypeSelect(HListRef list, uint8_t character, uint32_t when) {
    if (!HListIsValid(list)) return;
    // The character has to be in the shared buffer before the search, which reads the typed text
    // from there.
    SharedTypeAheadBuffer().AddKey(character, when);
    const int16_t row = HListTypeSelectRow(list, HListGetSelectedItem(list));
    // No match, or a match on the current row, leaves selection and scroll position alone.
    if (row == 0 || row == list->currentRow) return;
    if (HListItemHandle current = HListGetSelectedItem(list)) {
        (*current)->selected = 0;
        HListRedrawRowText(list, list->currentRow, false);
    }
    HListSetMultipleSelection(list, false);
    list->currentRow = row;
    MarkRow(list, row, true);
    list->selectionEvent = 1;
    HListScrollToCurrent(list, true);
}

// --- in-place editing ---

void HListBeginEdit(HListRef list, const EventRecord* click) {
    // Opens an editor over the current row and does nothing when there is no current item, no
    // window or an editor already. The click is optional and is handed to the new editor at the
    // end.
    if (!HListIsValid(list)) return;
    HListUpdateRows(list);
    HListItemHandle item = HListGetSelectedItem(list);
    WindowRef window = ListWindow(list);
    if (!item || list->editor || !window) return;
    SetHListEditing(&gListEditing);
    HListSetMultipleSelection(list, false);
    // The row must be in view before its position is computed, since rowTop below depends on
    // topRow.
    HListScrollToCurrent(list, true);

    // One text line of the row font in the item's style, centred in the row.
    const uint8_t style = (*item)->style;
    FontInfo info{};
    {
        ListPort port(window);
        CGrafPtr p = GetWindowPort(window);
        // The font settings belong to the window's port, so they are saved and put back after
        // measuring; ListPort restores only which port is current.
        const int16_t oldFont = GetPortTextFont(p);
        const int16_t oldSize = GetPortTextSize(p);
        const Style oldFace = GetPortTextFace(p);
        TextFont(list->fontNumber);
        TextSize(list->fontSize);
        TextFace(style);
        GetFontInfo(&info);
        TextFont(oldFont);
        TextSize(oldSize);
        TextFace(oldFace);
    }
    const int32_t lineHeight = info.ascent + info.descent + info.leading;
    const int32_t rowHeight = RowHeightOf(list);
    const int32_t rowTop = list->content.top + rowHeight * (list->currentRow - list->topRow - 1);

    const Rect& c = list->content;
    const int32_t level = HListGetLevel(item, list);
    const int32_t indent = HListIndentPerLevel(list);
    const bool rightToLeft = HListIsRightToLeft(list);
    int32_t left = 0, right = 0;
    if (!rightToLeft) {
        // With content left 10, level 2, indent 16, a disclosure width of 20 and the triangle
        // look, the text starts at 10 + 32 + 2 + 20 = 64. Without a hierarchy it starts at 10 + 20
        // + 2 = 32. The right-to-left branch mirrors this from the right edge.
        left = list->hasHierarchy
                   ? c.left + level * indent + (list->triangleLook ? 2 : 4) + list->disclosureWidth
                   : c.left + level * 10 + 2;
        right = c.right - 2;
    } else {
        left = c.left + 2;
        right = list->hasHierarchy ? c.right - (list->triangleLook ? 0 : 2) - level * indent - 2 -
                                         list->disclosureWidth
                                   : c.right - level * 10 - 2;
    }
    int16_t pictureHeight = 0, pictureWidth = 0;
    if ((*item)->picture != 0)
        GetIconOrPictureSize((*item)->picture, &pictureHeight, &pictureWidth);
    // The picture stays uncovered: the editor gives up its width on the side where the text
    // begins.
    if (pictureHeight > 0) {
        if (rightToLeft)
            right -= pictureWidth;
        else
            left += pictureWidth;
    }

    // The list record owns both objects from here on, and CloseEditor deletes them.
    auto* holder = new VWindow(nullptr, window);
    // A 14-pixel line in a 20-pixel row starts 3 pixels down. The width is held at 0 or more,
    // because deep levels or a wide picture can push left past right.
    const VRect bounds(left, rowTop + (rowHeight - lineHeight) / 2,
                       std::max<int32_t>(0, right - left), lineHeight);
    auto* editor =
        new VFilteredTextEdit(holder, kHListEditorOptions, &bounds, Point{0, 0}, nullptr);
    list->editorWindow = holder;
    list->editor = editor;
    editor->SetAlignment(rightToLeft ? 2 : 1, true);
    editor->SetFont(list->fontNumber, kTextEditScopeAll);
    editor->SetFontSize(list->fontSize, kTextEditScopeAll);
    editor->SetBold((style & bold) != 0, kTextEditScopeAll);
    editor->SetItalic((style & italic) != 0, kTextEditScopeAll);
    editor->SetUnderline((style & underline) != 0, kTextEditScopeAll);
    editor->SetOutline((style & outline) != 0, kTextEditScopeAll);
    VText text;
    text.FromMacPString((*item)->text);
    editor->SetText(text, false);
    // Centred again on the height the text takes.
    int32_t measuredWidth = 0, measuredHeight = 0;
    editor->MeasureText(&measuredWidth, &measuredHeight, nullptr);
    // If measuring gives no height, the font's line height is used, so the editor never has height
    // 0 for that reason.
    const int32_t height = measuredHeight > 0 ? measuredHeight : lineHeight;
    editor->SetPosition(left, rowTop + (rowHeight - height) / 2, false);
    editor->SetSize(std::max<int32_t>(0, right - left), height, false);
    editor->Focus(true);
    editor->SelectAll();
    InvalidateOwnerArea(list);
    gOwners.Get().SetActiveEditor(list->owner, editor);
    // Sent last, after the text is selected and the owner informed, so the editor is complete when
    // it gets the click.
    if (click) PassClickToEditor(list, click);
}

void HListCommitEdit(HListRef list) {
    if (!HListIsEditing(list)) return;
    // Without a current item there is nowhere to put the text, and the editor closes without
    // storing it. Storing has to come before CloseEditor, which deletes the editor holding the
    // text.
    if (HListGetSelectedItem(list)) {
        StoreEditorText(list);
        list->userActed = 1;
    }
    CloseEditor(list);
    if (gSystem) gSystem->DeactivateTextInput(false);
}

// Copies the text into the item and leaves the editor open, so the edit can go on. A later cancel
// does not bring the earlier text back.
void HListSaveEditText(HListRef list) {
    if (HListIsEditing(list)) StoreEditorText(list);
}

void HListCancelEdit(HListRef list) {
    // Closes without storing, so the item keeps the text it had or the one last saved by
    // HListSaveEditText.
    if (HListIsEditing(list)) CloseEditor(list);
}
