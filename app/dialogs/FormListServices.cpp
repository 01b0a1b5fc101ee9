/*
 * Connects form objects and the hierarchical lists of the dialogs in both directions. Calls from
 * the form layer arrive at one adapter, which checks the list and then calls the HList functions
 * or reads and sets the record's fields. Questions the lists have about their owner arrive at a
 * second one, which finds the form object behind the owner and answers from it, or falls back to
 * the default view. Both live in one static object whose addresses InstallFormListServices
 * registers; RemoveFormListServices takes back only registrations that are still its own.
 */
#include "dialogs/FormListServices.h"

#include <kzmac/Controls.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "dialogs/HierListDrawing.h"
#include "dialogs/HierListInput.h"
#include "dialogs/HierListPopUp.h"
#include "dialogs/HierLists.h"
#include "forms/definitions/FormHierLists.h"
#include "forms/execution/EntryFilters.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "looks/core/VI_Manager.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// The room a row's text needs beyond its width before its tip shows.
constexpr int16_t kTipSlack = 5;

// The form layer's way into the lists. A list that fails HListIsValid is left alone and answered
// with 0, null, false or a default report, so the callers need no test of their own.
class ListsForFormObjects final : public IFormHierLists {
public:
    HListRecord* ListOfReference(int32_t reference) override {
        return reference == 0 ? nullptr : HListFromReference(reference);
    }
    bool IsValid(const HListRecord* list) override { return HListIsValid(list); }

    // Stores the placement and nothing more. The row height, content area and page size are
    // computed in HListSetupView, so new bounds or a new font take effect on the layout only after
    // a SetupView call.
    void Place(HListRecord* list, const FormHListPlacement& p) override {
        if (!HListIsValid(list)) return;
        list->bounds = p.bounds;
        list->fontNumber = p.font;
        list->fontSize = p.size;
        list->textColour = p.foreColor;
        list->backColour = p.backColor;
        list->editable = p.editable;
        list->formScrollBarOption = p.scrollBarOption;
        // A list with a fixed look keeps its triangle flag, and a negative triangleLook in the
        // placement leaves the flag as it was.
        if (!list->appearanceSet && p.triangleLook >= 0)
            list->triangleLook = uint8_t(p.triangleLook != 0);
    }
    // Mode 1 with a character set turns the filter on, mode 2 keeps the list's present filter, and
    // the rest turn it off. Mode 1 with a null set therefore counts as no filter.
    void SetupView(HListRecord* list, WindowRef window, ControlRef scrollBar, int16_t mode,
                   const uint8_t* allowedChars, bool selectFirst) override {
        if (!HListIsValid(list)) return;
        if (mode == 2) {
            // The list keeps the character set it was given.
            uint8_t kept[32];
            // HListSetupView copies the set into list->allowedChars with memcpy. Passing that same
            // array would make source and destination overlap, which memcpy does not allow, hence
            // the local copy.
            std::memcpy(kept, list->allowedChars, sizeof kept);
            HListSetupView(list, window, scrollBar, list->charFilter ? 1 : 0, kept, selectFirst);
        } else {
            HListSetupView(list, window, scrollBar, mode == 1 && allowedChars ? 1 : 0, allowedChars,
                           selectFirst);
        }
    }
    ControlRef ScrollBarOf(const HListRecord* list) override {
        return HListIsValid(list) ? HListScrollBarOf(list) : nullptr;
    }
    // Drops the reference without disposing of the control, and clears the ownership mark with it
    // so that the list no longer claims a bar it does not hold.
    void ForgetScrollBar(HListRecord* list) override {
        if (!HListIsValid(list)) return;
        list->scrollBar = nullptr;
        list->ownsScrollBar = 0;
    }
    void RebuildRows(HListRecord* list) override {
        if (HListIsValid(list)) HListRebuildRows(list);
    }
    void KeepViewFilled(HListRecord* list) override {
        if (HListIsValid(list)) HListKeepViewFilled(list);
    }
    // The flag stays set until HListSetupView clears it at the end of a setup.
    bool IsLayoutPending(const HListRecord* list) override {
        return HListIsValid(list) && list->lineHeightChanged != 0;
    }
    bool KeepsState(const HListRecord* list) override {
        return HListIsValid(list) && list->keepViewState != 0;
    }
    void SetWindowActive(HListRecord* list, bool active) override {
        if (HListIsValid(list)) list->windowActive = active ? 1 : 0;
    }

    void Redraw(HListRecord* list) override {
        if (HListIsValid(list)) HListRedraw(list);
    }
    void SetupPopup(HListRecord* list) override {
        if (HListIsValid(list)) HListSetupPopup(list);
    }
    // The bounds are stored in the record, not just used for this drawing: HListDrawPopupBox takes
    // its box from list->bounds.
    void DrawPopupBox(HListRecord* list, const Rect& bounds) override {
        if (!HListIsValid(list)) return;
        list->bounds = bounds;
        HListDrawPopupBox(list);
    }

    int32_t CurrentRow(const HListRecord* list) override {
        return HListIsValid(list) ? list->currentRow : 0;
    }
    // Moves the selection without scrolling or redrawing here. A row outside 1 to rowCount, or the
    // row already current, changes nothing.
    void SetCurrentRow(HListRecord* list, int32_t row) override {
        if (!HListIsValid(list)) return;
        // The rows are brought up to date first, since the range test below relies on rowCount.
        HListUpdateRows(list);
        if (row < 1 || row > list->rowCount || row == list->currentRow) return;
        // The flag moves while currentRow still holds the old row, because the call needs both the
        // old and the new one.
        HListMoveSelectionFlag(list, list->currentRow, row);
        list->currentRow = int16_t(row);
    }
    HListItem** ItemOfRow(HListRecord* list, int32_t row) override {
        if (!HListIsValid(list)) return nullptr;
        HListUpdateRows(list);
        return HListGetItem(list, row);
    }
    HListItem** SelectedItem(HListRecord* list) override {
        return HListIsValid(list) ? HListGetSelectedItem(list) : nullptr;
    }
    void SelectItem(HListRecord* list, HListItem** item) override {
        if (HListIsValid(list) && item) HListSelectItem(list, item, true, -1);
    }
    bool AllowsMultipleSelection(const HListRecord* list) override {
        return HListIsValid(list) && HListMultiAllowed(list);
    }
    void SetMultipleSelection(HListRecord* list, bool on) override {
        if (HListIsValid(list)) HListSetMultipleSelection(list, on);
    }
    void SelectAll(HListRecord* list) override {
        if (HListIsValid(list)) HListSelectAll(list);
    }

    int16_t Click(HListRecord* list, const EventRecord& event) override {
        if (!HListIsValid(list)) return 0;
        int16_t itemHit = 0;
        return HListClick(list, &event, &itemHit);
    }
    bool Key(HListRecord* list, const EventRecord& event, bool* modified) override {
        // Set before the validity test, so the caller reads a defined value even when the list is
        // rejected.
        if (modified) *modified = false;
        if (!HListIsValid(list)) return false;
        return HListKey(list, &event, modified) != 0;
    }
    void TrackScrollBar(HListRecord* list, const EventRecord& event, ControlRef bar) override {
        if (HListIsValid(list)) HListTrackScrollBar(list, &event, bar);
    }
    // Here a positive count goes toward the end: 3 becomes -3, and HListScrollBy then takes up to
    // three steps toward the end, stopping at the last position.
    void ScrollBy(HListRecord* list, int32_t rows) override {
        // The lists count a positive step toward the start.
        if (HListIsValid(list)) HListScrollBy(list, -rows);
    }
    // Reading the report resets nothing, so the same change is reported again until ClearChange.
    FormHListReport Report(const HListRecord* list) override {
        FormHListReport r;
        if (!HListIsValid(list)) return r;
        r.userActed = list->userActed != 0;
        r.lastEditedRow = list->lastEditedRow;
        r.collapsed = list->collapsedEvent != 0;
        r.expanded = list->expandedEvent != 0;
        r.selectionChanged = list->selectionEvent != 0;
        return r;
    }
    // Resets the changed flag and the edited row only; the collapsed, expanded and selection flags
    // of the report stay as they are.
    void ClearChange(HListRecord* list) override {
        if (!HListIsValid(list)) return;
        list->userActed = 0;
        list->lastEditedRow = 0;
    }

    bool IsEditing(const HListRecord* list) override {
        return HListIsValid(list) && HListIsEditing(list);
    }
    // Both the list and the selected item must be editable. The answer is taken from
    // HListIsEditing afterwards, so it tells whether an editor is really open, not merely that one
    // was asked for.
    bool BeginEdit(HListRecord* list) override {
        if (!HListIsValid(list) || !list->editable) return false;
        HListUpdateRows(list);
        // Only an item that may be edited opens the editor.
        HListItemHandle item = HListGetSelectedItem(list);
        if (!item || !(*item)->editable) return false;
        HListBeginEdit(list);
        return HListIsEditing(list);
    }
    bool EndEditOnEvent(HListRecord* list, const EventRecord& event) override {
        // The order of the tests matters: the event reaches the editor's filter only while an edit
        // is open.
        return HListIsValid(list) && HListIsEditing(list) && HListEditorEventFilter(list, &event);
    }
    void CommitEdit(HListRecord* list) override {
        if (HListIsValid(list)) HListCommitEdit(list);
    }
    void CancelEdit(HListRecord* list) override {
        if (HListIsValid(list)) HListCancelEdit(list);
    }
    void ActivateEditor(HListRecord* list, bool active) override {
        if (!HListIsValid(list)) return;
        if (VFilteredTextEdit* editor = HListEditor(list)) editor->Focus(active);
    }
    bool Idle(HListRecord* list) override { return HListIsValid(list) && HListIdle(list); }

    // Answers whether the text of the row under the point is cut off, and fills the tip only when
    // it is. The text's width in the row's font is compared with the room from the pen to the far
    // edge of the text area. With 100 pixels of room, a width of 95 gives no tip (95 + 5 is not
    // more than 100), and 96 does.
    bool TruncatedRowAt(HListRecord* list, Point where, FormHListTip* tip) override {
        if (!HListIsValid(list) || !tip || HListIsEditing(list)) return false;
        // HListRowAtPoint also counts rows above and below the content, so points outside it are
        // turned away first.
        if (!PtInRect(where, &list->content)) return false;
        const int32_t row = HListRowAtPoint(list, where);
        HListItemHandle item = HListGetItem(list, row);
        // A row drawn by its own procedure has no text drawn here that could be measured.
        if (!item || (*item)->drawProc || (*item)->text[0] == 0) return false;
        Rect textRect{0, 0, 0, 0};
        Point pen{0, 0};
        if (!HListRowTextRect(list, row, &textRect, &pen)) return false;
        GrafPtr port = nullptr;
        GetPort(&port);
        const int16_t savedFont = port ? GetPortTextFont(port) : 0;
        const int16_t savedSize = port ? GetPortTextSize(port) : 0;
        const Style savedFace = port ? GetPortTextFace(port) : Style(0);
        // StringWidth measures in the port's current font, so the item's font, size and style are
        // set for the call and the port's own are put back.
        TextFont(list->fontNumber);
        TextSize(list->fontSize);
        TextFace((*item)->style);
        const int16_t width = StringWidth((*item)->text);
        TextFont(savedFont);
        TextSize(savedSize);
        TextFace(savedFace);
        // Right to left the pen marks the text's right end, so the room is counted from it toward
        // the left edge.
        const int32_t room =
            HListIsRightToLeft(list) ? pen.h - textRect.left : textRect.right - pen.h;
        if (room >= width + kTipSlack) return false;
        tip->row = HListRowRect(list, row);
        // The text starts with its length byte, which the extra byte of the copy accounts for.
        std::memcpy(tip->text, (*item)->text, size_t((*item)->text[0]) + 1);
        return true;
    }
};

// The form object of an owner: the lists of forms are owned by the records of their objects.
// Anything else (no live handle, a record too short, of another type or without its object)
// is no form object and gets the defaults.
VFormObject* FormObjectOfOwner(const void* owner) {
    // The tests build on one another: the handle's size is asked first, the type is read only from
    // a record long enough to hold it, and the object counts only if it names this same record as
    // its own.
    if (!owner) return nullptr;
    auto record = reinterpret_cast<FormRecordHandle>(const_cast<void*>(owner));
    const Size size = GetHandleSize(reinterpret_cast<Handle>(record));
    if (MemError() != noErr || size < kActiveObjectRecordFixedSize || !*record) return nullptr;
    if ((*record)->type != kActiveObjectRecordType) return nullptr;
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    return object && object->GetRecord() == record ? object : nullptr;
}

// The owner's side of the view: the object's language or form direction, its look, and its
// invalidation.
class OwnersForFormObjects final : public IHListOwnerView {
public:
    bool RightToLeft(const void* owner) override {
        VFormObject* object = FormObjectOfOwner(owner);
        if (!object) return IHListOwnerView::RightToLeft(owner);
        VIntlMgr* manager = object->GetIntlMgr();
        const bool language = manager && manager->IsRightToLeft();
        // The manager obtained from GetIntlMgr is released here once its answer has been read;
        // without one the form's direction alone decides.
        if (manager) manager->Release();
        return language || FormObjectContexts().IsRightToLeftForm(object->GetFormContext());
    }
    int16_t LookNumber(const void* owner) override {
        VFormObject* object = FormObjectOfOwner(owner);
        return object ? GetLookNumber(object->GetLookHandler())
                      : IHListOwnerView::LookNumber(owner);
    }
    void Invalidate(const void* owner) override {
        // An owner without a form object has nothing to invalidate, as in the default view.
        if (VFormObject* object = FormObjectOfOwner(owner)) object->InvalidateIfVisible(false);
    }
};

// What the lists install for the form objects: the lists, and the owners' answers to the view.
struct FormListServiceObjects {
    ListsForFormObjects lists;
    OwnersForFormObjects owners;
};
// Static, because the registrations keep pointers to its two members.
FormListServiceObjects gFormListServices;

} // namespace

void InstallFormListServices() {
    SetFormHierLists(&gFormListServices.lists);
    SetHListOwnerView(&gFormListServices.owners);
}

void RemoveFormListServices() {
    // Compared by address first, so a service that someone else installed in the meantime is not
    // removed.
    if (&FormHierLists() == &gFormListServices.lists) SetFormHierLists(nullptr);
    if (&HListOwnerView() == &gFormListServices.owners) SetHListOwnerView(nullptr);
}
