// Hierarchical lists under the user's hand: clicks on rows, on the disclosure widgets and on the
// scroll bar, double-clicks, extended selections with Shift and Command, the keys (arrows, Home,
// End, the page keys, Return, Escape, type-to-select), expanding and collapsing, and editing an
// item's text in place with a filtered text editor laid over its row.
//
// The owner passes its events here and reads back what happened in the list's event flags
// (collapsedEvent, expandedEvent, selectionEvent) and userActed. Event points are in the
// coordinates of the list's window, as the list's rectangles are.
//
// Editing goes idle -> armed (a click on the current row's text) -> open (at idle time once the
// double-click interval has passed, or at once by Option-click or Command-Return) -> idle
// (committed by Return, Enter, a click elsewhere in the list, a rebuild or a selection;
// cancelled by Escape). The list owns the editor and the window object under it.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

#include <cstdint>

#include "dialogs/HierLists.h"

class VFilteredTextEdit;
class VWindow;

// The character codes the list acts on.
constexpr uint8_t kHListKeyHome = 1;
constexpr uint8_t kHListKeyEnter = 3;
constexpr uint8_t kHListKeyEnd = 4;
constexpr uint8_t kHListKeyBackspace = 8;
constexpr uint8_t kHListKeyPageUp = 11;
constexpr uint8_t kHListKeyPageDown = 12;
constexpr uint8_t kHListKeyReturn = 13;
constexpr uint8_t kHListKeyEscape = 27;
constexpr uint8_t kHListKeyLeft = 28;
constexpr uint8_t kHListKeyRight = 29;
constexpr uint8_t kHListKeyUp = 30;
constexpr uint8_t kHListKeyDown = 31;
constexpr uint8_t kHListKeyDelete = 127;
// What a click on the list's scroll bar adds to the caller's item number.
constexpr int16_t kHListScrollBarItemOffset = 2000;
// The options of the in-place editor.
constexpr uint32_t kHListEditorOptions = 0x60010;

// The owner's side of in-place editing: told which editor is active in it (null: none) and
// asked to redraw its area. The default does nothing; the layer of the owners installs its own.
class IHListOwners {
public:
    virtual ~IHListOwners() = default;
    virtual void SetActiveEditor(const void* owner, VFilteredTextEdit* editor);
};
// Null puts the default back.
void SetHListOwners(IHListOwners* owners);

// A mouse-down: 1 for a double-click that the list reports to its owner, else 0. itemHit is
// the caller's dialog item: 2000 is added when the click went to the list's scroll bar, and in
// dialogMode a double-click on a plain choosable item makes it okItem.
int16_t HListClick(HListRef list, const EventRecord* event, int16_t* itemHit);
// A key-down: 1 when the list used the key, 0 when the caller may handle it. textChanged is set
// when the key went into the in-place editor.
int16_t HListKey(HListRef list, const EventRecord* event, bool* textChanged);
// With an editor open: true when the event ends the edit (committed) and is consumed, that is a
// mouse-down in bounds but outside the editor's rectangle grown by 2 and not on the scroll bar,
// or an event whose character is Return or Enter.
bool HListEditorEventFilter(HListRef list, const EventRecord* event);
// Tracks a click on the scroll bar with the lists' action procedure; answers the part code.
int16_t HListTrackScrollBar(HListRef list, const EventRecord* event, ControlRef scrollBar);
// Idle time: true when it opened the armed editor (the double-click interval has passed since
// the arming click); otherwise an open editor gets its idle time.
bool HListIdle(HListRef list);
bool HListIsEditing(const HListRecord* list);

// Expands or collapses the row's item (-1: the current row); collapsing collapses every
// descendant too. The dialog buttons of the window follow.
void HListToggleExpanded(HListRef list, WindowRef window, int32_t row);
// The item and every descendant through their firstChild chains become collapsed.
void HListCollapseSubtree(HListItemHandle item, HListRef list);
// -1 when the point is not in the row's widget column; else follows the mouse while the button
// is down, the widget drawn pressed while the mouse is over it, and answers 1 when the button
// was released over it, 0 elsewhere.
int16_t HListTrackDisclosure(Point point, HListItemHandle item, HListRef list, int32_t row);

// Opens the editor over the current row (rebuilding the rows first when needed); nothing
// without a current row or with an editor open. A click, when given (the list window's
// coordinates), is passed to the new editor.
void HListBeginEdit(HListRef list, const EventRecord* click = nullptr);
// The editor's text (at most 255 bytes, cut to maxTextLength) becomes the current item's,
// lastEditedRow the current row, userActed is set; the editor is closed.
void HListCommitEdit(HListRef list);
// Stores the editor's text in the current item and sets lastEditedRow; the editor stays open.
void HListSaveEditText(HListRef list);
// Closes the editor without storing its text.
void HListCancelEdit(HListRef list);
// The editor's rectangle (window coordinates); empty without an editor.
Rect HListEditorRect(const HListRecord* list);
// The editor while one is open, else null.
VFilteredTextEdit* HListEditor(const HListRecord* list);

// Adds the key's character at its event time to the shared type-ahead buffer and selects the
// row it names, scrolled into view.
void HListTypeSelect(HListRef list, uint8_t character, uint32_t when);
// The row whose text is the smallest not below the typed text among the children of the scope
// (the item itself when it is expanded and has children, else its parent; the top level
// without an item); 0 when none.
int16_t HListTypeSelectRow(HListRef list, HListItemHandle item);
