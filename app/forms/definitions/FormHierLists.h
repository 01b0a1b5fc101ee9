// The hierarchical lists as the form layer uses them: the form objects that show a list (the
// hierarchical list object and the hierarchical pop-up menu) and the drawing of their records
// reach the lists, which live in the built-in dialogs and lists layer above, through this
// interface. That layer installs its implementation when it starts.
//
// Defaults (nothing installed): there is no live list, so every query answers none, 0 or false
// and every operation does nothing.
//
// Lifetime: an installed implementation must outlive every call made while it is installed;
// installing null puts the defaults back.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

#include <cstdint>

struct HListRecord;
struct HListItem;

// What a form object gives its list before a layout: the object's bounds in the window, the
// record's font, size and two colours, the two option flags of its extended properties, and
// the look flag the object's look asks for (1 the triangle look, 0 the other, -1 no change;
// a list whose look was chosen explicitly keeps its own).
struct FormHListPlacement {
    Rect bounds{0, 0, 0, 0};
    int16_t font = 0;
    int16_t size = 0;
    int32_t foreColor = 0;
    int32_t backColor = 0;
    uint8_t editable = 0;
    uint8_t scrollBarOption = 0;
    int16_t triangleLook = -1;
};

// What the list reports after a click or a key: the user acted on it, the row its last
// committed edit wrote (0 none), and whether an item was collapsed or expanded or the selection
// changed.
struct FormHListReport {
    bool userActed = false;
    int32_t lastEditedRow = 0;
    bool collapsed = false;
    bool expanded = false;
    bool selectionChanged = false;
};

// A row whose text does not fit: its text and the row's rectangle in the window.
struct FormHListTip {
    Rect row{0, 0, 0, 0};
    unsigned char text[256] = {0};
};

class IFormHierLists {
public:
    virtual ~IFormHierLists() = default;

    // The live list of a 32-bit reference (the value of the object's variable), or null.
    virtual HListRecord* ListOfReference(int32_t reference);
    virtual bool IsValid(const HListRecord* list);

    // Layout: the placement into the list; the view set up in the window (scroll bar null: the
    // list makes its own; mode 1 takes the 32 allowed-character bytes, 0 clears the filter, 2
    // keeps it; with selectFirst row 1 is selected when nothing is); the list's scroll bar; the
    // list forgetting its scroll bar; the rows rebuilt; the top row pulled back when rows would
    // be left empty below the last item.
    virtual void Place(HListRecord* list, const FormHListPlacement& placement);
    virtual void SetupView(HListRecord* list, WindowRef window, ControlRef scrollBar, int16_t mode,
                           const uint8_t* allowedChars, bool selectFirst);
    virtual ControlRef ScrollBarOf(const HListRecord* list);
    virtual void ForgetScrollBar(HListRecord* list);
    virtual void RebuildRows(HListRecord* list);
    virtual void KeepViewFilled(HListRecord* list);
    // Whether the list asks for a new layout, and whether it keeps its state across layouts.
    virtual bool IsLayoutPending(const HListRecord* list);
    virtual bool KeepsState(const HListRecord* list);
    // The window the list is drawn in is the active one.
    virtual void SetWindowActive(HListRecord* list, bool active);

    // The list in pop-up mode (every item a row, no scroll bar), as a hierarchical pop-up menu
    // shows it.
    virtual void SetupPopup(HListRecord* list);

    // Drawing: the rows, scroll bar and focus ring; the closed pop-up box at the object's
    // bounds in the window (which become the list's).
    virtual void Redraw(HListRecord* list);
    virtual void DrawPopupBox(HListRecord* list, const Rect& bounds);

    // Selection: the current row (0 none), the item of a visible row and the selected item
    // (null none), selecting an item (its ancestors expanded, scrolled into view), making a row
    // current, multiple selection.
    virtual int32_t CurrentRow(const HListRecord* list);
    virtual void SetCurrentRow(HListRecord* list, int32_t row);
    virtual HListItem** ItemOfRow(HListRecord* list, int32_t row);
    virtual HListItem** SelectedItem(HListRecord* list);
    virtual void SelectItem(HListRecord* list, HListItem** item);
    virtual bool AllowsMultipleSelection(const HListRecord* list);
    virtual void SetMultipleSelection(HListRecord* list, bool on);
    virtual void SelectAll(HListRecord* list);

    // Input (event points in the window's coordinates): a click (1 for a double click the
    // list reports), a key (whether the list used it; *modified when it went into the editor),
    // a click tracked in the list's scroll bar, scrolling by rows (negative: up).
    virtual int16_t Click(HListRecord* list, const EventRecord& event);
    virtual bool Key(HListRecord* list, const EventRecord& event, bool* modified);
    virtual void TrackScrollBar(HListRecord* list, const EventRecord& event, ControlRef bar);
    virtual void ScrollBy(HListRecord* list, int32_t rows);
    // The report of the last click or key, and clearing its changed flag and edited-item mark.
    virtual FormHListReport Report(const HListRecord* list);
    virtual void ClearChange(HListRecord* list);

    // In-place editing: whether an item is being edited; starting an edit of the selected item
    // (whether one is open afterwards); whether the event ends the edit in progress (it is then
    // committed); committing; removing the editor without committing; activating the editor;
    // the idle step (whether it opened an edit).
    virtual bool IsEditing(const HListRecord* list);
    virtual bool BeginEdit(HListRecord* list);
    virtual bool EndEditOnEvent(HListRecord* list, const EventRecord& event);
    virtual void CommitEdit(HListRecord* list);
    virtual void CancelEdit(HListRecord* list);
    virtual void ActivateEditor(HListRecord* list, bool active);
    virtual bool Idle(HListRecord* list);

    // The help tip at a window point: true with the row's text and rectangle when the row
    // under the point shows a text of its own that its room cuts.
    virtual bool TruncatedRowAt(HListRecord* list, Point where, FormHListTip* tip);
};

IFormHierLists& FormHierLists();
void SetFormHierLists(IFormHierLists* lists);
