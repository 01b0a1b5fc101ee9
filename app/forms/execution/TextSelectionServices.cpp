/*
 * Answers the text selection, page and drag commands from the live record forms. Methods that take
 * a form context resolve it through EntryOf on each call and keep nothing between calls, so a
 * context without data entry gives false or no effect. Record lookups start from a reference
 * number or handle instead. One shared instance is registered with the commands by the install
 * function and recognised later by its address.
 */
#include "forms/execution/TextSelectionServices.h"

#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>

#include "commands/TextSelectionForms.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/Ref32.h"

namespace {

// The data-entry context of a live form context, else null.
saisierec* EntryOf(void* formContext) {
    VFormContext* context = VFormContext::FromObject(formContext);
    return context ? context->GetRecordContext() : nullptr;
}

class TextSelectionOverRecordForms final : public ITextSelectionForms {
public:
    bool HasEntryContext(void* formContext) override { return EntryOf(formContext) != nullptr; }

    bool FocusedSelection(void* formContext, int32_t* start, int32_t* end) override {
        saisierec* entry = EntryOf(formContext);
        if (!entry) return false;
        // The classic text record is tried first. Both the handle and the pointer it holds are
        // tested, because a Memory Manager handle can be non-null and yet empty.
        if (TEHandle control = GetFocusedControlView(entry); control && *control) {
            *start = (**control).selStart;
            *end = (**control).selEnd;
            return true;
        }
        // Without a classic record, the focused object may be edited by a frame text engine. The
        // cast gives null for anything else, and false is then returned with start and end
        // unwritten.
        auto* engine = dynamic_cast<VFrameTextEdit*>(CallFocusedObjectSlot60(entry));
        if (!engine) return false;
        engine->GetSelection(start, end);
        return true;
    }

    void SetPendingSelection(void* formContext, int16_t start, int16_t end) override {
        if (saisierec* entry = EntryOf(formContext)) {
            entry->pendingSelStart = start;
            entry->pendingSelEnd = end;
        }
    }

    void SetNextFocusObject(void* formContext, const MethodToken& dataSource) override {
        saisierec* entry = EntryOf(formContext);
        if (!entry) return;
        // Release gives up the reference obtained by creation, so the object outlives this call
        // only if the entry context holds its own.
        auto* reference = new VFormObjectRef(&dataSource, nullptr);
        FormContextSetObjectRef(entry, reference);
        reference->Release();
    }

    bool GetPages(void* formContext, FormPages* out) override {
        saisierec* entry = EntryOf(formContext);
        if (!entry) return false;
        out->current = static_cast<int16_t>(entry->GetCurrentPage());
        out->pending = entry->pendingPage;
        out->count = PageCountOf(entry);
        return true;
    }

    void SetPendingPage(void* formContext, int16_t page) override {
        if (saisierec* entry = EntryOf(formContext)) entry->pendingPage = page;
    }

    // The context keeps the part of the record that describes the drop.
    bool EntryDragInfo(void* formContext, DragDropState* out) override {
        saisierec* entry = EntryOf(formContext);
        if (!entry) return false;
        DragDropState state;
        // The smaller array sets the length, so neither is overrun. The test runs on the local
        // copy, leaving *out unchanged when no drop is recorded.
        std::memcpy(state.bytes, entry->dropInfo,
                    std::min(sizeof entry->dropInfo, sizeof state.bytes));
        if (!state.DropRecorded()) return false;
        *out = state;
        return true;
    }

    // Only the records of the forms of live contexts are compared: a reference copied from a
    // process whose form has closed names nothing.
    FormRecordHandle LiveObjectRecord(uint32_t record, int16_t* formTable) override {
        if (record == 0) return nullptr;
        for (const VFormContext* context : LiveFormContexts()) {
            FormRecordHandle header = context ? context->GetFormHeader() : nullptr;
            if (!header) continue;
            VFormObjectIterator objects(header);
            while (FormRecordHandle candidate = objects.Next()) {
                // Live handles are converted to numbers for the comparison, never the number to a
                // handle, so a stale reference is not followed. *formTable is written only on a
                // match.
                if (ToRef32(candidate) != record) continue;
                if (formTable) *formTable = context->GetTableNumber();
                return candidate;
            }
        }
        return nullptr;
    }

    bool ListBoxDropNumber(FormRecordHandle record, int32_t* out) override {
        // The record type is checked before its runtime object is read, and the cast then confirms
        // the class.
        if (!record || !*record || (*record)->type != kListBoxRecordType) return false;
        auto* list = dynamic_cast<VFormGrid*>(FromRef32As<VFormObject>((*record)->runtimeObject));
        if (!list) return false;
        *out = list->GetDropNumber();
        return true;
    }

    // The pointer must have been a VFormGrid* when it became void*, since static_cast neither
    // checks nor adjusts it. A null list box returns the cell as constructed.
    ListBoxCell GetListBoxCellPair(void* listBox, int16_t selector) override {
        ListBoxCell cell;
        if (listBox)
            static_cast<VFormGrid*>(listBox)->GetCellPair(selector, &cell.column, &cell.row);
        return cell;
    }
};

TextSelectionOverRecordForms gTextSelectionServices;

} // namespace

void InstallTextSelectionServices() {
    SetTextSelectionForms(&gTextSelectionServices);
}

void RemoveTextSelectionServices() {
    SetTextSelectionForms(nullptr);
}

bool AreTextSelectionServicesInstalled() {
    // Compares addresses, so another implementation installed since then gives false.
    return &TextSelectionForms() == &gTextSelectionServices;
}
