/*
 * Runs a hierarchical list as a form object: rows, selection and item editing are handled through
 * FormHierLists(), while this code places the list, feeds it events and turns its reports into
 * form events. The list is looked up through the object's record whenever it is needed, so a
 * handler must cope with there being none. LayOut passes bounds, fonts and colors to the list and
 * stores the resulting scroll bar and list reference in the record, where drawing, resizing and
 * detaching find them. Key and click handling clear the list's change report before passing input
 * on, then read it to decide which events to send.
 */
#include "forms/objects/VFormObject_List.h"

#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "forms/definitions/FormHierLists.h"
#include "forms/objects/EntryFilterBlock.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "looks/core/VIObj.h"
#include "shell/windows/HelpTips.h"
#include "toolbox/core/Ref32.h"
#include "ui/VClic.h"

using namespace controlsupport;

namespace {

constexpr int32_t kClickEvent = 4;
constexpr int32_t kDoubleClickEvent = 13;
constexpr int32_t kDataChangeEvent = 20;
constexpr int32_t kSelectionChangeEvent = 31;
constexpr int32_t kExpandEvent = 43;
constexpr int32_t kCollapseEvent = 44;
// The standard action that ties the list's current row to the form's current page.
constexpr uint8_t kPageListAction = 15;
constexpr uint8_t kCharEnter = 3;
constexpr uint8_t kCharReturn = 13;
// The mouse-wheel event kind (the delta in rows in the message).
constexpr uint16_t kMouseWheelKind = 39;
// The frame's drawing kind.
constexpr int16_t kFrameDrawingKind = 8;

// The look flag a look asks of a list: the classic, Platinum and theme looks the triangles, the
// two Windows looks the lines; any other look leaves the list's.
int16_t TriangleLookOf(int16_t look) {
    switch (look) {
    case 1:
    case 4:
    case 5:
        return 1;
    case 2:
    case 3:
        return 0;
    default:
        return -1;
    }
}

} // namespace

VFormObject_List::VFormObject_List(VFormContext* context, FormRecordHandle record, int32_t page)
    : VFormObject_Control(context, record, page) {
    fWantsIdle = 1;
}

// An object that is no longer active skips the release. Otherwise the object's value is read as a
// list reference, and the list it names must still be valid before its owner is cleared.
VFormObject_List::~VFormObject_List() {
    if (!IsActive()) return;
    IFormHierLists& lists = FormHierLists();
    // Only this object's ownership is taken away: a list another object shows keeps its owner.
    HListRecord* list = lists.ListOfReference(GetValueAsLong());
    if (lists.IsValid(list)) FormObjectContexts().HListClearOwner(list, fRecord);
}

// Returns null both for an inactive object and for a list that fails the validity test, so callers
// need only a null check. The result isn't cached: after sending an event, whose method may change
// or release the list, call this again instead of reusing the old pointer.
HListRecord* VFormObject_List::List() {
    if (!IsActive()) return nullptr;
    HListRecord* list = FormObjectContexts().GetHierListOfObject(fRecord);
    return FormHierLists().IsValid(list) ? list : nullptr;
}

// Mode 2 goes through to SetupView unchanged and skips the entry filter, as resizing and a pending
// layout do. With another mode the incoming value is discarded and worked out here: 1 when the
// filter yields a character set, otherwise 0. The record's control and groupLink are overwritten
// at the end, so a caller that passes no scroll bar must have dealt with the old one first.
void VFormObject_List::LayOut(HListRecord* list, int16_t mode, ControlRef scrollBar,
                              bool selectFirst) {
    IFormHierLists& lists = FormHierLists();
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    FormHListPlacement placement;
    GetBoundsInWindow(&placement.bounds, -1);
    placement.font = a->fontNumber;
    placement.size = a->fontSize;
    placement.foreColor = FormColorValue(a->foreColor);
    placement.backColor = FormColorValue(a->backColor);
    // When an extra isn't present, ExtrasByte returns false and the placement field keeps its
    // initial value. Any nonzero byte is narrowed to 1.
    uint8_t flag = 0;
    if (ExtrasByte(kExtrasEnterable, &flag)) placement.editable = flag ? 1 : 0;
    flag = 0;
    if (ExtrasByte(kExtrasVerticalScrollBar, &flag)) placement.scrollBarOption = flag ? 1 : 0;
    placement.triangleLook = TriangleLookOf(LookNumber());
    lists.Place(list, placement);

    // 32 bytes give 256 bits, one for each possible character code.
    uint8_t allowed[32] = {0};
    if (mode != 2) {
        mode = 0;
        Str255 filterText = {0};
        EntryFilterTextOf(GetExtendedProperties(false), filterText);
        if (filterText[0] != 0) {
            Str255 templateText = {0};
            Handle filter = FormObjectContexts().ParseEntryFilter(filterText, templateText);
            if (filter) {
                // The character set of the filter's first item is the list's.
                constexpr Size kHeader =
                    Size(sizeof(EntryFilterBlock) - sizeof(EntryFilterSegment));
                const auto* block = reinterpret_cast<const EntryFilterBlock*>(*filter);
                // The size is tested before count and the first segment are read, so a block too
                // short to hold one segment leaves the mode at 0 and no character set is passed.
                if (GetHandleSize(filter) >= kHeader + Size(sizeof(EntryFilterSegment)) &&
                    block->count >= 1) {
                    // The set is copied out because the filter handle is disposed a few lines
                    // below, before SetupView uses the set.
                    std::memcpy(allowed, block->segments[0].allowed, sizeof allowed);
                    mode = 1;
                }
                DisposeHandle(filter);
            }
        }
    }
    lists.SetupView(list, FormObjectContexts().GetWindowRef(fContext), scrollBar, mode,
                    mode == 1 ? allowed : nullptr, selectFirst);
    // The bar is read back from the list after the setup, so the record holds the one the list
    // really uses, even when the caller passed null.
    SetRecordControl(lists.ScrollBarOf(list));
    RecordAs<ActiveObjectRecord>(fRecord)->groupLink = ToRef32(list);
}

// Has an effect only for the page-list action. The page number is used directly as the row number:
// on page 3 of the form, row 3 becomes the current row.
void VFormObject_List::FollowCurrentPage(HListRecord* list) {
    if (RecordAs<ActiveObjectRecord>(fRecord)->displayOption != kPageListAction) return;
    FormHierLists().SetCurrentRow(list, FormObjectContexts().GetCurrentPage(fContext));
}

// The report is copied once, so a method run by the first event can't alter which of the later
// events are sent. The order is collapse, expand, then selection change. The caller clears the
// report before the action it wants reported.
void VFormObject_List::SendListEvents(HListRecord* list) {
    const FormHListReport report = FormHierLists().Report(list);
    if (report.collapsed) SendEvent(kCollapseEvent, 0);
    if (report.expanded) SendEvent(kExpandEvent, 0);
    if (report.selectionChanged) SendEvent(kSelectionChangeEvent, 0);
}

// ---- rows, keys and selection ----

void VFormObject_List::GotoRow(int32_t row) {
    fGotoRowAnswer = 0;
    HListRecord* list = List();
    if (!list) return;
    IFormHierLists& lists = FormHierLists();
    HListItem** item = nullptr;
    if (row > 0) {
        item = lists.ItemOfRow(list, row);
    } else {
        item = lists.SelectedItem(list);
        if (!item) item = lists.ItemOfRow(list, 1);
    }
    if (!item) return;
    // An item that is already selected isn't selected a second time.
    if (item != lists.SelectedItem(list)) lists.SelectItem(list, item);
    lists.Redraw(list);
    fGotoRowAnswer = lists.BeginEdit(list) ? 1 : 0;
}

// Starts from the inherited key set and only takes keys away, and only during an item edit. The
// set is a bitmap by character code: Return, 13, is byte 1, bit 5, and Enter, 3, is byte 0, bit 3.
void VFormObject_List::GetNavigationKeys(uint8_t set[32]) {
    if (!set) return;
    VFormObject::GetNavigationKeys(set);
    HListRecord* list = List();
    if (!list || !FormHierLists().IsEditing(list)) return;
    // During an item edit Return and Enter commit the edit instead of moving on.
    for (const uint8_t key : {kCharReturn, kCharEnter})
        set[key / 8] = uint8_t(set[key / 8] & ~(1u << (key % 8)));
}

// During an item edit the command goes to the inherited method. Otherwise it selects rows, but
// only in a list that allows several to be selected.
void VFormObject_List::SelectAll() {
    HListRecord* list = List();
    if (!list) return;
    IFormHierLists& lists = FormHierLists();
    if (lists.IsEditing(list)) {
        VFormObject_Control::SelectAll();
        return;
    }
    if (!lists.AllowsMultipleSelection(list)) return;
    lists.SetMultipleSelection(list, true);
    lists.SelectAll(list);
}

// Returns false on every path, even after the list has used the key. An edit ended by Return or
// Enter sends its data change event first; the same key then still goes to the list.
bool VFormObject_List::KeyDown(const EventRecord& event) {
    ScrollIntoView();
    HListRecord* list = List();
    if (!list) return false;
    IFormHierLists& lists = FormHierLists();
    lists.ClearChange(list);
    const uint8_t c = uint8_t(event.message & charCodeMask);
    if (lists.IsEditing(list) && (c == kCharReturn || c == kCharEnter) &&
        lists.EndEditOnEvent(list, event))
        SendEvent(kDataChangeEvent, 0);
    // Clears what ending the edit may have left in the report, so the test of userActed below
    // concerns this key alone.
    lists.ClearChange(list);
    bool modified = false;
    lists.Key(list, event, &modified);
    if (modified) SetModified(true);
    if (!lists.Report(list).userActed) return false;
    SendListEvents(list);
    SendEvent(kClickEvent, 0);
    lists.ClearChange(list);
    return false;
}

// ---- clicks and the wheel ----

void VFormObject_List::Click(const EventRecord& event) {
    IFormObjectContexts& contexts = FormObjectContexts();
    WindowRef window = contexts.GetWindowRef(fContext);
    VClic click(event, window);
    click.CountClicks();
    contexts.SetDoubleClick(fContext, click.IsMultiClick());
    HListRecord* list = List();
    if (!list) return;
    IFormHierLists& lists = FormHierLists();
    // The event with its point in the window's coordinates.
    EventRecord local = event;
    local.where = WindowLocalPoint(window, event.where);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (window) SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));

    // The bar is tested before the edit is ended, so a click on it goes straight to tracking and
    // sends none of the events below. A hidden bar is ignored, and its area counts as part of the
    // list.
    if (ControlRef bar = lists.ScrollBarOf(list)) {
        Rect barRect{0, 0, 0, 0};
        GetControlBounds(bar, &barRect);
        if (IsControlVisible(bar) && PtInRect(local.where, &barRect)) {
            lists.TrackScrollBar(list, local, bar);
            SetPort(saved);
            return;
        }
    }
    lists.ClearChange(list);
    bool committed = false;
    if (lists.IsEditing(list) && lists.EndEditOnEvent(list, local)) {
        committed = true;
        contexts.RunObjectClickEvent(fContext, fRecord, kDataChangeEvent);
    }
    lists.ClearChange(list);
    const int16_t answer = lists.Click(list, local);
    contexts.SetDoubleClick(fContext, answer != 0);
    // Drags of the list's rows are not started here.
    SendListEvents(list);
    const FormHListReport report = lists.Report(list);
    if (report.userActed) {
        if (committed)
            contexts.RunObjectClickEvent(fContext, fRecord, kDataChangeEvent);
        else
            contexts.RunObjectClickEvent(fContext, fRecord,
                                         answer != 0 ? kDoubleClickEvent : kClickEvent);
    }
    SetPort(saved);
}

// Takes only wheel events and returns false for the rest, or when there is no list. The message is
// read as signed: 0xFFFFFFFD scrolls by -3 rows.
bool VFormObject_List::HandleEvent(const EventRecord& event) {
    if (event.what != kMouseWheelKind) return false;
    HListRecord* list = List();
    if (!list) return false;
    FormHierLists().ScrollBy(list, int32_t(event.message));
    return true;
}

// ---- focus and idle time ----

void VFormObject_List::SetActive(bool active, bool) {
    HListRecord* list = List();
    if (list && FormHierLists().IsEditing(list)) FormHierLists().ActivateEditor(list, active);
    if (HasFocus()) InvalidateIfVisible(false);
}

void VFormObject_List::Idle() {
    HListRecord* list = List();
    if (!list) return;
    // With no visible area the list gets no idle time.
    Rect visible{0, 0, 0, 0};
    GetVisibleBounds(&visible);
    if (EmptyRect(&visible)) return;
    FormHierLists().Idle(list);
}

void VFormObject_List::GainFocus(int32_t) {
    SendEvent(kFormEventGainFocus, 0);
    InvalidateIfVisible(false);
    FormObjectContexts().DisposeSavedText(fContext);
}

// The answer is true in every case, so the list doesn't hold on to the focus. With validation an
// open edit is committed before its data change event is sent, so the method sees the new text;
// the list is looked up again after each event.
bool VFormObject_List::LoseFocus(bool validate) {
    HListRecord* list = List();
    IFormHierLists& lists = FormHierLists();
    if (validate) {
        SendEvent(kFormEventLoseFocus, 2);
        // The method may have let the list go.
        list = List();
        if (list && lists.IsEditing(list)) {
            lists.CommitEdit(list);
            SendEvent(kDataChangeEvent, 0);
            list = List();
        }
    }
    // Without validation an open edit is dropped.
    if (list && lists.IsEditing(list)) lists.CancelEdit(list);
    InvalidateIfVisible(false);
    FormObjectContexts().DisposeSavedText(fContext);
    return true;
}

// ---- the value and the page ----

void VFormObject_List::UpdateFromValue(bool applyDefaults) {
    if (!applyDefaults) return;
    ApplyDefaultValue();
    ResetButtonValue(!FormObjectContexts().IsBuiltInDialog(fContext));
    // Hierarchical data is reloaded only if the default value has left the object without a usable
    // list.
    if (!List()) FormObjectContexts().ReloadHierarchicalData(fRecord);
}

// Sets the current row before the layout. No scroll bar is passed in; LayOut records the one the
// list has afterwards.
void VFormObject_List::AttachToPage(bool) {
    if (RowSituation() == 2) return;
    HListRecord* list = List();
    if (!list) return;
    FollowCurrentPage(list);
    fWantsIdle = 1;
    LayOut(list, 0, nullptr, true);
}

// Each list that still refers to the record's scroll bar must forget it before DisposeControl, or
// it would keep a reference to a disposed control. The record's own reference is cleared last.
void VFormObject_List::DetachFromPage(bool) {
    if (RowSituation() == 2) return;
    IFormHierLists& lists = FormHierLists();
    ControlRef control = GetRecordControl();
    // The bar is the record's to dispose: the list last laid out and the list the variable names
    // now forget it.
    auto* remembered =
        static_cast<HListRecord*>(FromRef32(RecordAs<ActiveObjectRecord>(fRecord)->groupLink));
    // The remembered reference may be out of date, so it is checked for validity before the list
    // is asked for its bar.
    if (lists.IsValid(remembered) && control && lists.ScrollBarOf(remembered) == control)
        lists.ForgetScrollBar(remembered);
    if (HListRecord* list = List()) {
        if (lists.ScrollBarOf(list) == control) lists.ForgetScrollBar(list);
        FormObjectContexts().HListClearOwner(list, fRecord);
    }
    if (control) DisposeControl(control);
    SetRecordControl(nullptr);
}

// Moves the bar with the right edge and the top, then gives it the full new height. If the
// rectangle goes from top 10, right 220, bottom 110 to top 10, right 260, bottom 160, the bar
// shifts 40 to the right and becomes 150 high. It is hidden during the change and gets its earlier
// visibility back after LayOut.
void VFormObject_List::Offset(const Rect& oldWindowRect, const Rect& newWindowRect) {
    HListRecord* list = List();
    if (!list || !IsOnCurrentPage()) return;
    IFormHierLists& lists = FormHierLists();
    ControlRef bar = GetRecordControl();
    if (bar) {
        const bool visible = IsControlVisible(bar);
        SetControlVisibility(bar, false, false);
        Rect barRect{0, 0, 0, 0};
        GetControlBounds(bar, &barRect);
        OffsetRect(&barRect, int16_t(newWindowRect.right - oldWindowRect.right),
                   int16_t(newWindowRect.top - oldWindowRect.top));
        barRect.bottom = int16_t(barRect.top + (newWindowRect.bottom - newWindowRect.top));
        SetControlBounds(bar, &barRect);
        LayOut(list, 2, bar, false);
        SetControlVisibility(bar, visible, false);
    } else {
        LayOut(list, 2, nullptr, false);
    }
    // Called after the new layout, since the change of height alters how many rows fit.
    lists.KeepViewFilled(list);
}

// Returns true only if the value could be read and has changed. Rebuilding the rows is enough when
// the same list was laid out last and it keeps its state; a different list needs a full layout.
bool VFormObject_List::RefreshDynamicContent(bool dirty) {
    ValueCell value{};
    if (!GetValue(&value, nullptr, true)) return false;
    if (!HasValueChanged(true)) return false;
    HListRecord* list = List();
    ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    if (list) {
        IFormHierLists& lists = FormHierLists();
        FollowCurrentPage(list);
        if (ToRef32(list) == a->groupLink && lists.KeepsState(list)) {
            lists.RebuildRows(list);
        } else {
            // The record's scroll bar is kept; a record without one takes the list's.
            LayOut(list, 0, GetRecordControl(), false);
        }
    }
    a = RecordAs<ActiveObjectRecord>(fRecord);
    // LayOut stores this link itself, but the other paths don't; with no list it becomes 0, so no
    // old reference stays behind.
    a->groupLink = list ? ToRef32(list) : 0;
    InvalidateIfVisible(dirty);
    return true;
}

// ---- drawing and the help tip ----

void VFormObject_List::Draw(VPainter*, bool) {
    if (HListRecord* list = List()) {
        IFormHierLists& lists = FormHierLists();
        lists.SetWindowActive(list, FormObjectContexts().IsInActiveWindow(fContext));
        if (lists.IsLayoutPending(list)) LayOut(list, 2, lists.ScrollBarOf(list), false);
        lists.Redraw(list);
    }
    if (ControlRef bar = GetRecordControl()) Draw1Control(bar);
    DrawFrame();
}

// Without a theme variant a frame is drawn only while the object has focus. The focus mark also
// needs secondFocus, an active window and no item edit in progress.
void VFormObject_List::DrawFrame() {
    const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(fRecord);
    const bool focus = HasFocus();
    if (a->themeVariant == 0 && !focus) return;
    HListRecord* list = List();
    const bool editing = list && FormHierLists().IsEditing(list);
    WindowRef window = FormObjectContexts().GetWindowRef(fContext);
    const bool showFocus = focus && a->secondFocus != 0 && !editing && window &&
                           FormObjectContexts().IsInActiveWindow(fContext);
    VIObj descriptor = VIObj::VIObjFromFormObject(this);
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    descriptor.fBounds = bounds;
    descriptor.fWidth = int16_t(bounds.right - bounds.left);
    descriptor.fHeight = int16_t(bounds.bottom - bounds.top);
    descriptor.fKind = kFrameDrawingKind;
    descriptor.SetObjectType(a->displayKind, false);
    // Both state bits are cleared first, so the flags taken from the form object can't leave an
    // old enabled or focus state set; the other bits are kept.
    uint8_t flags = uint8_t(descriptor.fFlags & ~(kVIFlagEnabled | kVIFlagFocus));
    if (!IsDisabled()) flags |= kVIFlagEnabled;
    if (showFocus) flags |= kVIFlagFocus;
    descriptor.fFlags = flags;
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

// The object's own tip comes first. Failing that, a row whose text is cut off gets a tip with its
// text, unless an item is being edited.
void VFormObject_List::ShowHelpTip(int32_t row) {
    WindowRef window = FormObjectContexts().GetWindowRef(fContext);
    Point mouse{0, 0};
    if (!MouseIsOverWindow(window, &mouse)) return;
    // A tip of the object's own is shown at its bounds.
    const int16_t* ids = RecordAs<ActiveObjectRecord>(fRecord)->helpTips;
    Str255 own = {0};
    if (GetTipTextForObject(ids[0], ids[1], ids[2], own, 256) && own[0] != 0) {
        VFormObject_Control::ShowHelpTip(row);
        return;
    }
    // A nonzero first id that gave no text ends the search here, so a truncated row shows no tip
    // in its place.
    if (ids[0] != 0) return;
    HListRecord* list = List();
    if (!list || FormHierLists().IsEditing(list)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GlobalToLocal and LocalToGlobal work in the current port, so the window's port must be set
    // for both conversions: the mouse into the list's coordinates, and the row's corners back to
    // the screen.
    SetPort(GetWindowPort(window));
    Point local = mouse;
    GlobalToLocal(&local);
    FormHListTip tip;
    if (FormHierLists().TruncatedRowAt(list, local, &tip)) {
        Point topLeft{tip.row.top, tip.row.left};
        Point bottomRight{tip.row.bottom, tip.row.right};
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        ::ShowHelpTip(tip.text, Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h}, 0, 0);
    }
    SetPort(saved);
}
