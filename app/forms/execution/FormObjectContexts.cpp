/*
 * Answers what form objects ask of the form around them: geometry, list lines, focus, undo text,
 * event methods, tracking, drawing and entry checks. A request arrives with a context pointer,
 * which VFormContext::FromObject turns into the execution context; requests about entry go one
 * step further, through RecordOf, to the saisierec that holds the focus, the entry key and the
 * saved text. Where no context or record is found, a query falls back to the base class or to a
 * neutral value such as null or false. Other requests go straight to the free functions for
 * choices, trackers, filters and text areas. The one instance keeps no state, and serves between
 * InstallFormObjectContexts and RemoveFormObjectContexts.
 */
#include "forms/execution/FormObjectContexts.h"

#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>

#include "access/ProcessTableState.h"
#include "access/TableContexts.h"
#include "dbfiles/DatabaseOpenState.h"
#include "forms/definitions/FormHierLists.h"
#include "forms/execution/ArrayValues.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/ControlTrackers.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "forms/execution/EntryFilters.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/ObjectChoices.h"
#include "forms/execution/ObjectDataSources.h"
#include "forms/execution/ObjectTexts.h"
#include "forms/execution/PictureButtons.h"
#include "forms/execution/PluginFormRequests.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/TextViewDropDelivery.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"

namespace {

constexpr int32_t kRadioGroupOptionByte = 3;
constexpr uint8_t kRadioGroupOptionBit = 0x04;

// Several members share their name with the free function they call. The leading :: is what
// reaches that function: inside the class the plain name finds the member first, so
// TypeKeyThroughFilter, whose parameters are the same, would call itself without end.
class ContextsForObjects final : public IFormObjectContexts {
public:
    // The row matters only to the base class's answer. Once the context resolves, the mapping is
    // the context's own form-to-window conversion and the row is ignored.
    Rect MapRectToWindow(VFormContext* context, const Rect& rect, int32_t row) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c) return IFormObjectContexts::MapRectToWindow(context, rect, row);
        Rect out;
        c->FormToWindowRect(&out, rect);
        return out;
    }
    int32_t GetCurrentPage(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetCurrentPage() : IFormObjectContexts::GetCurrentPage(context);
    }
    bool IsListContext(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c && c->IsListMode();
    }
    // Outside list mode the result is a value-initialised FormListLines and the markers are not
    // read, so a caller that must tell "no list" from real lines asks IsListContext.
    FormListLines GetListLines(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c || !c->IsListMode()) return {};
        const ListLayoutMarkers m = c->GetListMarkers();
        FormListLines lines;
        lines.header = m.header;
        lines.detail = m.detail;
        lines.breakLine = m.breakLine;
        lines.footer = m.footer;
        return lines;
    }
    Rect GetOriginInWindow(VFormContext* context, bool clip) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c) return IFormObjectContexts::GetOriginInWindow(context, clip);
        Rect out;
        c->GetOriginInWindow(&out, clip);
        return out;
    }
    void InvalidateRect(VFormContext* context, const Rect& rect) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->InvalidateRect(rect);
    }
    // The object that changed is not passed on: the mark is set for the context as a whole.
    void MarkLayoutChanged(VFormContext* context, VFormObject*) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->MarkLayoutChanged();
    }
    GrafPtr GetWindowPort(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        WindowRef window = c ? c->GetWindowRef() : nullptr;
        // Null means that there is no context or no window yet, so a caller checks the result
        // before it makes it the current port. The :: picks the toolbox call over this member.
        return window ? ::GetWindowPort(window) : nullptr;
    }
    // The row argument is dropped; the rectangle alone decides what is scrolled into view.
    void ScrollRectIntoView(VFormContext* context, const Rect& rect, int32_t) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->ScrollRectIntoView(rect);
    }
    VFormContext* GetParentContext(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetParent() : nullptr;
    }
    // Event methods run on the record context, even when the asking object sits in a context below
    // it. Without a record nothing runs and the result is 0. The 0 passed after the event names no
    // particular method, as for an ordinary close-box event in FormMouse.cpp.
    int32_t RunFormEventMethods(VFormContext* context, int32_t event,
                                VFormObject* object) override {
        VFormContext* c = VFormContext::FromObject(context);
        saisierec* record = c ? c->GetRecordContext() : nullptr;
        if (!record) return 0;
        // The lower context is named only when it differs from the record's own; null tells the
        // runner that the event belongs to the main form. The cast makes both sides VFormContext
        // pointers, so the comparison is between the same base objects.
        VFormContext* sub = static_cast<VFormContext*>(record) == c ? nullptr : c;
        return ::RunFormEventMethods(record, event, 0, object, sub, true);
    }
    // The answer has two parts: whether the event is enabled, and which event code to run for it.
    // The second can differ from the one asked.
    bool IsFormEventEnabled(FormRecordHandle record, int32_t event, int32_t* effective) override {
        uint8_t toRun = 0;
        const bool enabled = ::IsFormEventEnabled(record, event, &toRun);
        // A disabled event is reported back unchanged: asking for 22 when it is off gives false
        // and *effective 22. toRun counts only when the call returned true, and being one byte it
        // limits the effective code to 0 to 255.
        if (effective) *effective = enabled ? toRun : event;
        return enabled;
    }
    bool IsBuiltInDialog(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c && c->GetDialogRecord() != nullptr;
    }
    DataFileContext* GetDatabase(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetDatabase() : nullptr;
    }
    Handle GetTableDescriptor(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetTable() : nullptr;
    }
    Handle GetCurrentRecordBuffer(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        // Either step can end in null, as a context may have no table context. The buffer comes
        // from the table context itself, not from a copy made here.
        VDBTableContext* table = c ? c->GetTableContext() : nullptr;
        return table ? table->CurrentRecordBuffer() : nullptr;
    }
    bool IsRecordLoadingBlocked(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c && c->IsBlocked();
    }
    bool IsInActiveWindow(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->IsInActiveWindow() : IFormObjectContexts::IsInActiveWindow(context);
    }
    WindowRef GetWindowRef(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetWindowRef() : nullptr;
    }
    bool HasEntryContext(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c && c->GetRecordContext() != nullptr;
    }
    FormRecordHandle GetCurrentEntryRecord(VFormContext* context) override {
        saisierec* record = RecordOf(context);
        return record ? record->focusObject : nullptr;
    }
    // Writes the focus field and nothing else. A change of focus that has to go through
    // FormContextSetFocusObject, with its direction and its result, uses SetFocusObject below.
    void SetCurrentEntryRecord(VFormContext* context, FormRecordHandle entry) override {
        if (saisierec* record = RecordOf(context)) record->focusObject = entry;
    }
    bool SetFocusObject(VFormContext* context, VFormObject* object, int32_t direction) override {
        // RecordOf may give null here, and it is passed on as it is; the same holds for the other
        // FormContext functions called with RecordOf directly, so those functions have to keep
        // accepting null.
        return ::FormContextSetFocusObject(RecordOf(context), object, direction);
    }
    int16_t EntryFilterDateFormat(ConstStr255Param filterText, ConstStr255Param format) override {
        Str255 placeholder = {0};
        // The parsed filter is a temporary owned by this method. The template text that the parser
        // also fills in is not needed for the date format and is discarded.
        Handle filter = ParseEntryFilter(filterText, placeholder);
        const int16_t code = ::EntryFilterDateFormat(filter, format);
        // The filter must be released after the lookup, which still reads it, and before the
        // return; without this each call would leave a handle behind.
        DisposeAndClearHandle(&filter);
        return code;
    }
    bool DrawTextInRect(const VString& text, const Rect& rect, int16_t justification,
                        bool flag) override {
        return ::DrawTextInRect(text, rect, justification, flag);
    }
    VFrameTextEdit* NewEntryTextView(VFormContext* context, VFormObject* object, bool detached,
                                     uint32_t options, const Rect& rect) override {
        VFormContext* c = VFormContext::FromObject(context);
        VView* parent = nullptr;
        // A detached view, or one without a context, gets no parent; otherwise the form's window
        // view is the parent.
        if (!detached && c) parent = c->GetWindow();
        // Rect holds edges while VRect is given an origin and a size: left 20, top 10, right 120,
        // bottom 30 becomes 20, 10, 100, 20.
        const VRect bounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // The concrete type matters later: SetTextViewEntryFilter recognises this class by
        // dynamic_cast and does nothing for other views. No pointer to the new view is kept here.
        return new VFilteredTextEdit(parent, options, &bounds, Point{0, 0}, object);
    }
    void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect,
                                 int16_t font, int16_t size, int16_t face, int32_t scroll,
                                 int32_t* value, int32_t* maximum) override {
        ::ComputeTextScrollValues(text, length, rect, font, size, face, scroll, value, maximum);
    }
    void ReloadArrayChoices(FormRecordHandle record) override { ::ReloadArrayChoices(record); }
    void ReloadHierarchicalData(FormRecordHandle record) override {
        ::ReloadHierarchicalData(record);
    }
    void LayoutTabControl(FormRecordHandle record) override { ::LayoutTabControl(record); }
    void ApplyComboText(FormRecordHandle record, const uint8_t* text, int32_t length,
                        Handle filter) override {
        StoreTypedTextInArray(text, length, record, filter);
    }
    HListRecord* GetHierListOfObject(FormRecordHandle record) override {
        return ::GetHierListOfObject(record);
    }
    void HListClearOwner(HListRecord* list, FormRecordHandle record) override {
        FormChoiceLists().ClearOwner(list, record);
    }
    // A hierarchical pop-up menu's list at its object's place, in pop-up mode.
    void HListLayout(HListRecord* list, const HierListPlacement& p) override {
        IFormHierLists& lists = FormHierLists();
        // The list is checked before it is touched, so a pointer that the list service does not
        // accept leaves the menu as it was, with nothing placed or set up.
        if (!lists.IsValid(list)) return;
        FormHListPlacement placement;
        placement.bounds = p.bounds;
        placement.font = p.font;
        placement.size = p.size;
        placement.foreColor = FormColorValue(p.foreColor);
        placement.backColor = FormColorValue(p.backColor);
        placement.editable = p.enterable ? 1 : 0;
        lists.Place(list, placement);
        lists.SetupPopup(list);
    }
    bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell) override {
        return ::ReadObjectBoundVariable(record, cell);
    }
    bool ReadObjectSelectionArray(FormRecordHandle record, ValueCell* cell) override {
        return ::ReadObjectSelectionArray(record, cell);
    }
    bool GetObjectArrayElement(FormRecordHandle record, int32_t n, ValueCell* work,
                               const ValueCell& source, const uint8_t** text, int32_t* length,
                               int32_t* reference) override {
        return ::GetObjectArrayElement(record, n, work, source, text, length, reference);
    }
    // Adds a table to the record's set of related tables, one bit per table. Marking the same
    // table twice changes nothing.
    void MarkEntryTable(VFormContext* context, int32_t table) override {
        saisierec* record = RecordOf(context);
        // The set covers tables 0 to 255. The range check keeps the byte index below within 0 to
        // 31; a number outside is ignored.
        if (!record || table < 0 || table >= 256) return;
        // Bytes run backwards and bits forwards: table 0 is bit 0 of byte 31. Table 10 gives byte
        // 31 - 1 = 30 and bit 2, so 0x04 is set there. Code that reads the set must use the same
        // layout.
        record->relatedTables[31 - table / 8] |= uint8_t(1u << (table % 8));
    }
    ControlActionUPP GetLiveScrollActionProc() override { return ::GetTextAreaScrollAction(); }
    void RedrawFromRoot(VFormContext* context) override {
        if (VFormContext* c = VFormContext::FromObject(context)) (void)c->RedrawFromRoot();
    }
    // The click comes in the window's coordinates; the tracking takes it as the mouse-down
    // event's global point.
    void TrackObjectScrollBar(FormRecordHandle record, Point click, ControlRef control,
                              int16_t) override {
        // The object is reached through the 32-bit reference in its record, which FromRef32As
        // turns back into a pointer. An empty record handle gives null, and then nothing is
        // tracked.
        VFormObject* object =
            record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
        if (!object || !control) return;
        // Only the kind and the point are filled in. The modifiers, time and message stay zero, so
        // the tracking cannot learn of a held modifier key from this event.
        EventRecord event{};
        event.what = mouseDown;
        event.where = click;
        if (WindowRef window = ::GetControlOwner(control)) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            // LocalToGlobal converts from the current port, so the control's window has to be
            // current for the call. The caller's port is put back at once, before the tracking
            // starts. A control without an owner window keeps the point as it came.
            SetPort(reinterpret_cast<GrafPtr>(::GetWindowPort(window)));
            LocalToGlobal(&event.where);
            SetPort(saved);
        }
        ::TrackTextAreaScrollBar(object, event, control);
    }
    void UpdateScrollBarFromText(TEHandle text, ControlRef control, FormRecordHandle record,
                                 VFormContext*) override {
        ::SyncTextAreaScrollBar(
            text, control,
            record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr);
    }
    bool StepDropDownByWheel(FormRecordHandle record, int32_t delta) override {
        // The sign picks the direction: -1 goes to the reverse step with its sign kept, while 2,
        // and 0 as well, go to the forward step, which also needs the value from
        // DropDownStepSetup.
        if (delta < 0) return DropDownStepReverse(record, delta);
        return DropDownStep(record, delta, DropDownStepSetup(record));
    }
    void ScrollTextAreaByWheel(VFormObject* object, int32_t delta, ControlRef control) override {
        ::ScrollTextAreaByWheel(object, delta, control);
    }
    bool LoadEntryTextRecord(VFormObject* object, TEHandle text) override {
        // A failed load ends here, so the first slot is looked for only in text that has really
        // been loaded. An object that is not a control has no entry filter and still counts as
        // loaded.
        if (!::LoadObjectIntoEntryText(object, text)) return false;
        // Typing under a template starts on its first slot.
        if (auto* control = dynamic_cast<VFormObject_Control*>(object))
            EntryFilterSelectFirstSlot(text, control->GetEntryFilter());
        return true;
    }
    bool DrawComboBoxObject(VFormObject* object) override {
        ::DrawComboBoxObject(object);
        // The drawing function reports nothing, so true means only that drawing was taken over
        // here.
        return true;
    }
    // The handler goes with the control (its target is dropped when the control is disposed).
    void InstallDefaultButtonDrawHandler(ControlRef control, WindowRef window) override {
        static const EventTypeSpec kEvents[2] = {{kEventClassControl, kEventControlDraw},
                                                 {kEventClassControl, 2}};
        // The window travels as the handler's user data. The null last argument means that no
        // handler reference is kept, so the handler cannot be removed singly later. A control
        // without an event target is skipped.
        if (EventTargetRef target = GetControlEventTarget(control))
            InstallEventHandler(target, ThemedButtonDrawHandler, 2, kEvents, window, nullptr);
    }

    // The structure header's radio-group option: bit 0x04 of its fourth byte.
    bool IsRadioGroupOptionOn() override {
        const DatabaseOpenState* state = OpenDatabase();
        Handle header = state ? state->fStructurePrefs : nullptr;
        // The byte index counts from zero, so the header needs at least four bytes. With no open
        // database, no header or a shorter one, the option reads as off.
        if (!header || !*header || GetHandleSize(header) < kRadioGroupOptionByte + 1) return false;
        // Only the one bit counts: a byte of 0x06 gives 0x04 and true, 0x03 gives 0 and false.
        return (uint8_t((*header)[kRadioGroupOptionByte]) & kRadioGroupOptionBit) != 0;
    }
    // Query by form: the values typed are search criteria kept per field of the form's table,
    // never stored into the record.
    bool IsListEditMode(VFormContext* context) override {
        saisierec* record = RecordOf(context);
        return record && record->queryMode;
    }
    Handle GetPerFieldEntryValues(VFormContext* context, Handle table) override {
        saisierec* record = RecordOf(context);
        if (!record || !record->queryMode || !table) return nullptr;
        VFormContext* c = VFormContext::FromObject(context);
        // The criteria belong to the context's own table alone, matched by its descriptor handle.
        // An object asking for another table gets null even in query mode. The record's own handle
        // is returned, so the caller must not dispose of it.
        return c && c->GetTable() == table ? record->queryValues : nullptr;
    }
    void GetObjectDataSourceRef(FormRecordHandle record, PointerBlock* out) override {
        ::GetObjectDataSourceRef(record, out);
    }

    FormRecordHandle GetPageObjects(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetPageObjects() : nullptr;
    }
    void DisposeSavedText(VFormContext* context) override {
        ::FormContextDisposeSavedText(RecordOf(context));
    }
    void SetEntryKey(VFormContext* context, int32_t key) override {
        if (saisierec* record = RecordOf(context)) record->entryKey = key;
    }
    // With a record, the key stored by SetEntryKey wins and the typed one is ignored; the typed
    // key comes back only when there is no record.
    int32_t GetEntryKey(VFormContext* context, int32_t typed) override {
        saisierec* record = RecordOf(context);
        return record ? record->entryKey : typed;
    }
    void SaveEntryText(VFormContext* context, Handle text) override {
        ::FormContextSaveText(RecordOf(context), text);
    }
    void SetUndoFlag(VFormContext* context, bool present) override {
        ::FormContextSetUndoFlag(RecordOf(context), present);
    }
    bool IsUndoPresent(VFormContext* context) override {
        saisierec* record = RecordOf(context);
        return record && record->hasSavedValue;
    }
    // The saved text is handed out only while the undo flag is set, so a handle still in
    // savedValue after the flag is cleared stays hidden. It is the record's own handle, not a
    // copy.
    Handle GetSavedEntryText(VFormContext* context) override {
        saisierec* record = RecordOf(context);
        return record && record->hasSavedValue ? record->savedValue : nullptr;
    }
    void AfterEdit(VFormContext* context) override { ::FormContextAfterEdit(RecordOf(context)); }
    void AfterEntry(VFormContext* context) override { ::FormContextAfterEntry(RecordOf(context)); }
    void MoveFocus(VFormContext* context, int32_t direction) override {
        if (saisierec* record = RecordOf(context)) ::FormContextMoveFocus(record, direction);
    }
    bool FocusRefused(VFormContext* context, VFormObject* object) override {
        return ::FormContextFocusRefused(RecordOf(context), object);
    }
    void SetDoubleClick(VFormContext* context, bool on) override {
        if (saisierec* record = RecordOf(context)) record->doubleClick = on ? 1 : 0;
    }
    bool IsDoubleClick(VFormContext* context) override {
        saisierec* record = RecordOf(context);
        return record && record->doubleClick;
    }
    bool RunStandardAction(int32_t code, FormRecordHandle record, VFormContext* context) override {
        // The code is cut to one byte, so it has to lie within 0 to 255: 257 would run action 1.
        return ::PerformStandardAction(uint8_t(code), record, context);
    }
    void RunObjectClickEvent(VFormContext* context, FormRecordHandle record,
                             int32_t event) override {
        if (saisierec* r = RecordOf(context)) ::RunObjectClickEvent(r, record, event);
    }
    // Sends a tracking request to the function for its kind. A null event means that there is no
    // click to follow, and each kind is told so in its own way: by the null pointer, by a flag or
    // by a zeroed event.
    bool TrackControl(FormTracker tracker, FormRecordHandle record,
                      const EventRecord* event) override {
        // Stands in for a missing event, so that trackers taking a point or a reference can still
        // be called; they then see the point 0,0 and no modifiers.
        const EventRecord none{};
        const EventRecord& e = event ? *event : none;
        // There is no default case, so a compiler that checks enum switches can point out a
        // tracker added without a branch. A value outside the enum falls through to false.
        switch (tracker) {
        case FormTracker::kButton:
            return TrackPushButton(record, event);
        case FormTracker::kRadioButton:
            return TrackRadioButton(record, event);
        case FormTracker::kCheckBox:
            return TrackCheckBox(record, event);
        case FormTracker::kHighlightButton:
            // These two trackers get no event, only a flag that is true when there was none.
            return TrackInvisibleButton(record, event == nullptr);
        case FormTracker::kHighlightRadio:
            return TrackHighlightButton(record, event == nullptr);
        case FormTracker::kPopUpMenu:
            return TrackPopUpMenu(record, e.where);
        case FormTracker::kDropDownList:
            return TrackDropDownList(record);
        case FormTracker::kDropDownByKey:
            return SelectDropDownItemByKey(record, e);
        case FormTracker::kTabControl:
            return TrackTabControl(record, e);
        case FormTracker::kRangeIndicator:
            return TrackRangeIndicator(record, e.where);
        case FormTracker::kLookPart:
            return TrackLookPart(record, e.where);
        case FormTracker::kPictureMenu:
            return PopUpPictureMenu(record, e.where);
        case FormTracker::kPictureButton:
            return ::TrackPictureButton(record, event);
        case FormTracker::kBevelButton:
            // The press and release parts are not wanted on this path; TrackBevelButton below is
            // the way to get them.
            return TrackThreeDButton(record, event, nullptr, nullptr);
        case FormTracker::kBooleanField:
            return TrackBooleanField(record, event);
        case FormTracker::kPictureClick:
            return TrackPictureClick(record, e.where);
        }
        return false;
    }

    void TrackBevelButton(FormRecordHandle record, const EventRecord& event, int16_t* pressPart,
                          int16_t* releasePart) override {
        // The tracker's own result is dropped; the caller learns the outcome from the two part
        // variables.
        TrackThreeDButton(record, &event, pressPart, releasePart);
    }
    bool AnimatePictureButton(VFormContext* context, FormRecordHandle record) override {
        return ::AnimatePictureButton(context, record);
    }
    // True tells the caller that the object has been drawn, false that nothing was drawn and the
    // caller must handle the kind. Kind 19 draws a 3D button and returns true; kind 21 draws
    // nothing and returns false.
    bool DrawExecutionKind(FormRecordHandle record, uint8_t displayKind) override {
        switch (displayKind) {
        case 17:
            DrawPictureMenu(record);
            return true;
        case 18:
        case 19:
        case 20:
            DrawThreeDButtonObject(record);
            return true;
        case 27:
            DrawPictureButton(record);
            return true;
        default:
            return false;
        }
    }
    // The typed text converted and checked into the object's value; a field's value is then
    // looked up in its related table, and a related record it names that does not exist may
    // be created.
    bool ValidateEnteredText(VFormObject* object, bool noChecks, const VString& text) override {
        // The free StoreEnteredText is called from here, not from the member of that name below.
        // The record number is -1 for an object that is not a field, or when the table has no
        // state.
        return ::StoreEnteredText(object, noChecks, CurrentRecordOfObject(object), text);
    }
    // A separate step that takes no text: it works from the object, so the typed value must
    // already have been stored by ValidateEnteredText.
    bool CheckEnteredValue(VFormObject* object) override { return ::LookUpRelatedRecord(object); }
    // Despite its name this member stores no text: its text argument is unused, and it creates the
    // linked record, with the object passed in both roles.
    bool StoreEnteredText(VFormObject* object, const VString&) override {
        return ::CreateLinkedRecord(object, object);
    }
    Handle ParseEntryFilter(ConstStr255Param filterText, Str255 templateText) override {
        return ::ParseEntryFilter(filterText, templateText);
    }
    void SetTextViewEntryFilter(VFrameTextEdit* view, ConstStr255Param filterText) override {
        // Views made by NewEntryTextView pass this test. For another kind of view, or null, the
        // filter text is ignored without an error.
        if (auto* filtered = dynamic_cast<VFilteredTextEdit*>(view))
            filtered->SetEntryFilter(filterText);
    }
    TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size, uint8_t face,
                                int16_t scrollPosition) override {
        return ::NewEntryTextRecord(bounds, font, size, face, scrollPosition);
    }
    bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t modifiers,
                              Handle filter) override {
        return ::TypeKeyThroughFilter(character, record, modifiers, filter);
    }
    void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record,
                                   Handle filter, bool select) override {
        ::SetEntryTextThroughFilter(bytes, length, record, filter, select);
    }

private:
    // The number of the current record of a field object's table (its own, else the form's);
    // -1 for other objects and without one.
    static int32_t CurrentRecordOfObject(VFormObject* object) {
        FormRecordHandle record = object ? object->GetRecord() : nullptr;
        // The type is checked before the cast below, because only a field's record has the table
        // number that FieldRecord reads.
        if (!record || !*record || (*record)->type != kFieldRecordType) return -1;
        int32_t table = RecordAs<FieldRecord>(record)->tableNumber;
        // Table number 0 stands for the form's own table: a field with 0 on a form of table 5
        // looks up table 5. Without a form, or with no positive number there, table 1 is used.
        if (table == 0) {
            saisierec* form = RecordOf(object->GetFormContext());
            table = form && form->tableNumber > 0 ? form->tableNumber : 1;
        }
        const ProcessTableState* state = GetCurrentTableState(int16_t(table));
        // The state can be missing for a table, and -1 then means "no current record", the same
        // answer as for an object that is not a field.
        return state ? state->fRecord.fCurrentRecord : -1;
    }
    // The common way from an object's context to its entry state. A context below the main form
    // leads to the record it belongs to, so objects there share one focus, entry key and saved
    // text with the form. Null when either step finds nothing.
    static saisierec* RecordOf(VFormContext* context) {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetRecordContext() : nullptr;
    }
};

// Registered by address, so it has to outlive the registration; static storage sees to that.
// Having no data members, it can serve all forms at once.
ContextsForObjects gContextsForObjects;

} // namespace

// Until this has run, form objects do not reach the execution layer through this class. Each of
// the three registrations has its counterpart in RemoveFormObjectContexts, so one added here needs
// a removal there.
void InstallFormObjectContexts() {
    SetFormObjectContexts(&gContextsForObjects);
    InstallTextViewDropDelivery();
    InstallPluginFormRequests();
}

void RemoveFormObjectContexts() {
    // Null withdraws the pointer to the instance above. The instance itself remains, so installing
    // again later works.
    SetFormObjectContexts(nullptr);
    RemoveTextViewDropDelivery();
    RemovePluginFormRequests();
}
