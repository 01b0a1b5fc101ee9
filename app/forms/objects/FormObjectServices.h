// What the runtime form objects ask of the form contexts that show them. The contexts live in
// the layer above (form execution), so the objects hold them as a declared class and reach
// them through this interface, which execution installs when it starts.
//
// Defaults (nothing installed): a context maps rectangles unchanged, shows page 1, is no list
// (so it has no bands and no current row), has no window, port, table, record or entry context,
// is not in the active window and no built-in dialog, shows everything (its content rectangle
// is the unbounded -32000..32000 square), edits no row, invalidates and scrolls nothing, counts
// no layout change, merges no reference into a text (the text stays as defined), has no parent
// and no variable tables of its own; form events reach no method and no event passes the mask
// test, the focus moves nowhere, no row is highlighted, the method-reload setting is off, and
// a static object is drawn from its record by the form definitions' drawers
// (forms/definitions/StaticObjectDrawing.h). The display-detail flag is off.
//
// Lifetime: an installed implementation must outlive every call made while it is installed;
// installing null puts the defaults back.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

struct HListRecord;
struct DataFileContext;
class IVariableContext;
struct PointerBlock;
class VFrameTextEdit;
class VFormContext;
class VFormObject;
class VString;

// The trackers of the clicks and presses of active objects.
enum class FormTracker : int32_t {
    kButton,
    kRadioButton,
    kCheckBox,
    kHighlightButton,
    kHighlightRadio,
    kPopUpMenu,
    kDropDownList,
    kDropDownByKey,
    kTabControl,
    kRangeIndicator,
    kLookPart,
    kPictureMenu,
    kPictureButton,
    kBevelButton,
    kBooleanField,
    kPictureClick,
};

// Where a hierarchical pop-up menu places its list: the object's bounds in the window, the
// record's font, size and colours, and whether its items may be edited.
struct HierListPlacement {
    Rect bounds{0, 0, 0, 0};
    int16_t font = 0;
    int16_t size = 0;
    FormColor foreColor = FormColor::kAutomaticFore;
    FormColor backColor = FormColor::kAutomaticBack;
    bool enterable = false;
};

// The four marker lines of a list context in form coordinates, H <= D <= B <= F.
struct FormListLines {
    int16_t header = 0;
    int16_t detail = 0;
    int16_t breakLine = 0;
    int16_t footer = 0;
};

class IFormObjectContexts {
public:
    virtual ~IFormObjectContexts() = default;

    // The form rectangle in window coordinates for a row (-1: the context's current row).
    virtual Rect MapRectToWindow(VFormContext* context, const Rect& rect, int32_t row);
    virtual int32_t GetCurrentPage(VFormContext* context);
    // The list flag of the context and, for a list, its marker lines.
    virtual bool IsListContext(VFormContext* context);
    virtual FormListLines GetListLines(VFormContext* context);
    // In form coordinates the header line H and the detail line D; else their window
    // positions: the header area's bottom and the rows area's bottom.
    virtual int16_t GetHeaderLine(VFormContext* context, bool inForm);
    virtual int16_t GetDetailLine(VFormContext* context, bool inForm);
    // The content rectangle in window coordinates through the enclosing subform contexts; with
    // clip, intersected with each parent's.
    virtual Rect GetOriginInWindow(VFormContext* context, bool clip);
    // Adds to the window's pending update region; nothing for an empty rectangle.
    virtual void InvalidateRect(VFormContext* context, const Rect& rect);
    virtual void MarkLayoutChanged(VFormContext* context, VFormObject* object);
    // The port of the context's window, or null.
    virtual GrafPtr GetWindowPort(VFormContext* context);
    // The row being edited (-1 none) and the entry context's object in entry (null none).
    virtual int32_t GetEditedRow(VFormContext* context);
    virtual VFormObject* GetObjectInEntry(VFormContext* context);
    // Merges the references of the text in place with the context's table and current record;
    // false when memory ran out (the text is then left as it was).
    virtual bool MergeReferences(VFormContext* context, Handle text);
    virtual void ScrollRectIntoView(VFormContext* context, const Rect& rect, int32_t row);
    // The enclosing context, and for a subform list context the subform object that shows it
    // in that enclosing context (null for any other context).
    virtual VFormContext* GetParentContext(VFormContext* context);
    virtual VFormObject* GetSubformObject(VFormContext* context);
    // Set while a list context runs the display-detail methods of its rows.
    virtual bool IsDisplayDetailPass();
    // Runs the form and object methods of a form event for the object by the masks of the
    // form, the parent subform and the object (the entry context and the parent are the
    // context's); the answer of the methods.
    virtual int32_t RunFormEventMethods(VFormContext* context, int32_t event, VFormObject* object);
    // The mask test of a record: events 0 and 2 pass; the record's mask (a form header's own,
    // another record's through its object); event 13 falls back to 4. *effective receives the
    // event that runs (may be null).
    virtual bool IsFormEventEnabled(FormRecordHandle record, int32_t event, int32_t* effective);
    // Whether every object method runs from freshly loaded lines.
    virtual bool IsMethodReloadOn();
    // Whether the context shows a built-in dialog (it has a dialog record).
    virtual bool IsBuiltInDialog(VFormContext* context);
    // The variable tables the context keeps (null: the process's).
    virtual IVariableContext* GetVariableContext(VFormContext* context);

    // The database the context's form runs on (null: none), the context's table descriptor
    // and the current record buffer of its table context.
    virtual DataFileContext* GetDatabase(VFormContext* context);
    virtual Handle GetTableDescriptor(VFormContext* context);
    virtual Handle GetCurrentRecordBuffer(VFormContext* context);
    // A list context's current row (-1: none, and for every other context).
    virtual int32_t GetCurrentRow(VFormContext* context);
    // Whether rows are drawn from the value cache instead of loading their records.
    virtual bool IsRecordLoadingBlocked(VFormContext* context);
    // Whether a list row is highlighted (row -1: the current row) and whether the list now draws
    // a highlighted row that is neither edited nor being entered.
    virtual bool IsRowHighlighted(VFormContext* context, int32_t row);
    virtual bool IsDrawingRowHighlighted(VFormContext* context);
    // Whether the context's window is the active window, and its window reference.
    virtual bool IsInActiveWindow(VFormContext* context);
    virtual WindowRef GetWindowRef(VFormContext* context);

    // The entry context of the context (the one that owns the focus).
    virtual bool HasEntryContext(VFormContext* context);
    // In per-field entry of that table: the handle of the per-field values (one 32-bit entry
    // per field); null otherwise.
    virtual Handle GetPerFieldEntryValues(VFormContext* context, Handle table);
    // The record of the object that has the focus, or null; and setting it.
    virtual FormRecordHandle GetCurrentEntryRecord(VFormContext* context);
    virtual void SetCurrentEntryRecord(VFormContext* context, FormRecordHandle record);
    // The losing-focus flag, set while the losing-focus event runs.
    virtual void SetLosingFocus(VFormContext* context, bool on);
    // Sets both redraw-after-focus-change flags.
    virtual void SetFocusRedrawFlags(VFormContext* context);
    // Clears the pending-entry word.
    virtual void ClearPendingEntry(VFormContext* context);
    // Drops the entry context's saved text (the undo text) and its present flag.
    virtual void DisposeSavedText(VFormContext* context);
    // Clears the change bits of the record and of the related tables' current records that the
    // entry context tracks.
    virtual void ResetEntryChangeTracking(VFormContext* context, Handle table, Handle buffer);
    // Moves the focus to the object, validating the one that loses it; whether it moved.
    virtual bool SetFocusObject(VFormContext* context, VFormObject* object, int32_t direction);
    // The list context that has the focus in the entry context, or null.
    virtual VFormContext* GetFocusedListContext(VFormContext* context);
    // The date format code that an entry filter gives a date with the display format (the
    // filter text parsed into a filter record first); 4 by default.
    virtual int16_t EntryFilterDateFormat(ConstStr255Param filterText, ConstStr255Param format);
    // Draws a static object (rectangles, rounded rectangles, ovals, lines, pictures, groups,
    // matrices, static texts and group boxes) by its record in the current port.
    virtual void DrawStaticObject(VFormObject* object, FormRecordHandle record);

    // The entry text view of a control object: an entry-filtered text view of the context's
    // form window (none when detached) with the options at the rectangle; null without
    // memory. Default: a plain text-edit frame without window.
    virtual VFrameTextEdit* NewEntryTextView(VFormContext* context, VFormObject* object,
                                             bool detached, uint32_t options, const Rect& rect);
    // Installs the draw handler of the theme default button on its control ('cntl', draw),
    // with the window as its data. Default: none (the control draws itself).
    virtual void InstallDefaultButtonDrawHandler(ControlRef control, WindowRef window);
    // Whether the context's form is written right to left. Default: false.
    virtual bool IsRightToLeftForm(VFormContext* context);
    // The structure's radio-group option: radio buttons group by their group link. Default:
    // off (they group by their variable names).
    virtual bool IsRadioGroupOptionOn();
    // Whether the entry context edits a list's rows in place. Default: false.
    virtual bool IsListEditMode(VFormContext* context);
    // The data source of the record's runtime object (an empty reference, kind 0 and every
    // byte zero, without a record or an object) into *out. Default: the empty reference.
    virtual void GetObjectDataSourceRef(FormRecordHandle record, PointerBlock* out);
    // The scroll values of a text field's scroll bar for its text (Mac characters) in the
    // rectangle, measured in the font, size and face from the scroll position. Default: 0 and 0.
    virtual void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect,
                                         int16_t font, int16_t size, int16_t face, int32_t scroll,
                                         int32_t* value, int32_t* maximum);
    // Fills an array object's variable from its choice list, builds a hierarchical object's
    // list from its list resource, and lays out a tab control's tabs. Default: nothing.
    virtual void ReloadArrayChoices(FormRecordHandle record);
    virtual void ReloadHierarchicalData(FormRecordHandle record);
    virtual void LayoutTabControl(FormRecordHandle record);
    // The text typed into a combo box (Mac characters) stored in element 0 of its array,
    // reduced by its entry filter. Default: nothing.
    virtual void ApplyComboText(FormRecordHandle record, const uint8_t* text, int32_t length,
                                Handle filter);
    // Marks the table in the entry context's set of the tables its fields show. Default:
    // nothing.
    virtual void MarkEntryTable(VFormContext* context, int32_t table);
    // The action procedure of the live scroll bars. Default: none.
    virtual ControlActionUPP GetLiveScrollActionProc();
    // Draws the window of the context's root form context at once, as its update does.
    // Default: nothing.
    virtual void RedrawFromRoot(VFormContext* context);
    // The hierarchical list that the record's variable references, attached to its object;
    // null when the value names no live list or the list belongs to another object. Default:
    // none.
    virtual HListRecord* GetHierListOfObject(FormRecordHandle record);
    // Gives the list its placement and lays it out. Default: nothing.
    virtual void HListLayout(HListRecord* list, const HierListPlacement& placement);
    // The list loses its owner, the record's object. Default: nothing.
    virtual void HListClearOwner(HListRecord* list, FormRecordHandle record);
    // The variable bound to an active object's record (a copy sharing its handles; true for an
    // array of choices) and its selection array ("_" after the name; true for a boolean
    // array), and the display text of element n of the source array (the work cell shares the
    // source's handles; the text stays valid until the next call). Default: an undefined cell,
    // false and an empty text.
    virtual bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell);
    virtual bool ReadObjectSelectionArray(FormRecordHandle record, ValueCell* cell);
    virtual bool GetObjectArrayElement(FormRecordHandle record, int32_t n, ValueCell* work,
                                       const ValueCell& source, const uint8_t** text,
                                       int32_t* length, int32_t* reference);
    // A click on a text object's scroll bar control (part, click in window coordinates):
    // tracked, the text scrolled with it. Default: nothing.
    virtual void TrackObjectScrollBar(FormRecordHandle record, Point click, ControlRef control,
                                      int16_t part);
    // The scroll bar control follows the entry record's text (its maximum and value).
    // Default: nothing.
    virtual void UpdateScrollBarFromText(TEHandle text, ControlRef control, FormRecordHandle record,
                                         VFormContext* context);
    // The mouse wheel over a text object with a scroll bar: the text scrolls by delta lines
    // (positive: towards its start). Default: nothing.
    virtual void ScrollTextAreaByWheel(VFormObject* object, int32_t delta, ControlRef control);
    // The mouse wheel over a drop-down list: its item selection step by delta; true when the
    // current element moved. Default: false.
    virtual bool StepDropDownByWheel(FormRecordHandle record, int32_t delta);
    // The object's value into its entry text record, formatted and through its entry filter;
    // false when not loaded. Default: false (the object sets its entry text itself).
    virtual bool LoadEntryTextRecord(VFormObject* object, TEHandle text);
    // Draws a combo box or drop-down list (kinds 21, 25, 26) with the text of its entry record;
    // false when not drawn here. Default: false (the object draws itself through the look).
    virtual bool DrawComboBoxObject(VFormObject* object);
    // Draws text in rect with the port's attributes: justification -2 left, 1 centred, -1
    // right, 0 the system default; false for an empty text. Default: nothing, false.
    virtual bool DrawTextInRect(const VString& text, const Rect& rect, int16_t justification,
                                bool flag);

    // Text entry and clicks of control objects.
    // The first record of the current page's object chain. Default: null.
    virtual FormRecordHandle GetPageObjects(VFormContext* context);
    // The entry context's key slot: the character being typed, which the before-keystroke
    // method may replace. Default: the slot is not kept, so the typed character reads back.
    virtual void SetEntryKey(VFormContext* context, int32_t key);
    virtual int32_t GetEntryKey(VFormContext* context, int32_t typed);
    // The entry context's undo text: saving a copy of the text (null drops it), the present
    // flag, and the text itself (owned by the entry context). Default: none kept, flag off.
    virtual void SaveEntryText(VFormContext* context, Handle text);
    virtual void SetUndoFlag(VFormContext* context, bool present);
    virtual bool IsUndoPresent(VFormContext* context);
    virtual Handle GetSavedEntryText(VFormContext* context);
    // The entry context's post-edit and post-entry steps. Default: nothing.
    virtual void AfterEdit(VFormContext* context);
    virtual void AfterEntry(VFormContext* context);
    // Moves the focus onwards: direction 1 to the next object, 0 by Enter's rule. Default:
    // nowhere.
    virtual void MoveFocus(VFormContext* context, int32_t direction);
    // Whether the focus was refused after the data-change event. Default: false.
    virtual bool FocusRefused(VFormContext* context, VFormObject* object);
    // Whether the entry context allows entry at all, and whether its restriction flag is set.
    // Default: entry allowed, no restriction.
    virtual bool IsEntryAllowed(VFormContext* context);
    // The entry context's double-click flag. Default: not kept.
    virtual void SetDoubleClick(VFormContext* context, bool on);
    virtual bool IsDoubleClick(VFormContext* context);
    // The standard action of the code for the record; whether to go on. Default: true.
    virtual bool RunStandardAction(int32_t code, FormRecordHandle record, VFormContext* context);
    // Clears the record's change bits and runs the object's method for the event. Default
    // (defined with the objects, VFormObject.cpp): the record's object sends the event itself.
    virtual void RunObjectClickEvent(VFormContext* context, FormRecordHandle record, int32_t event);
    // The tracker of a click (a press when event is null) on an active object: whether it
    // counts. Default: false (the click does not count).
    virtual bool TrackControl(FormTracker tracker, FormRecordHandle record,
                              const EventRecord* event);
    // The tracker of a click on a three-dimensional button: the parts under the mouse at the
    // press and at the release (1 the body, 2 the menu part, 0 none). Default: 0 and 0.
    virtual void TrackBevelButton(FormRecordHandle record, const EventRecord& event,
                                  int16_t* pressPart, int16_t* releasePart);
    // One idle step of a picture button's timer and rollover animation; whether the button
    // must be drawn again. Default: the button does not animate.
    virtual bool AnimatePictureButton(VFormContext* context, FormRecordHandle record);
    // Draws an active object of a kind form execution draws itself (three-dimensional buttons,
    // picture buttons and picture menus); false when it draws none of that kind. Default: false
    // (the look descriptor is drawn).
    virtual bool DrawExecutionKind(FormRecordHandle record, uint8_t displayKind);
    // The checks of entered text against the filter, the format and the limits, the value
    // checks, and storing the text as the object's value. Defaults: the checks pass, the text
    // is stored nowhere (true).
    virtual bool ValidateEnteredText(VFormObject* object, bool noChecks, const VString& text);
    virtual bool CheckEnteredValue(VFormObject* object);
    virtual bool StoreEnteredText(VFormObject* object, const VString& text);
    // The entry text record of an object without a view and typing into it through the entry
    // filter (whether the filter asks to advance), and putting a text into it through the filter
    // (selected when asked). Defaults: no record is made and nothing is typed or put in.
    virtual TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size,
                                        uint8_t face, int16_t scrollPosition);
    virtual bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t modifiers,
                                      Handle filter);
    virtual void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record,
                                           Handle filter, bool select);
    // The entry filter of a filter text (a "|" names a stored filter) and its template (empty
    // without one); the object keeps it while it is edited. Default: none (null).
    virtual Handle ParseEntryFilter(ConstStr255Param filterText, Str255 templateText);
    // Gives the object's entry text view the filter text (an empty text takes it away).
    // Default: nothing.
    virtual void SetTextViewEntryFilter(VFrameTextEdit* view, ConstStr255Param filterText);
};

IFormObjectContexts& FormObjectContexts();
void SetFormObjectContexts(IFormObjectContexts* contexts);
