#include "forms/execution/FormOpening.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "forms/definitions/FormLoading.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"

namespace {

// Ends the entry as refused: the form did not open.
void RefuseOpening(saisierec* context) {
    context->live = 0;
    context->entryDone = 1;
    context->entryCancelled = 1;
}

// The name of the table's form number n (1-based), empty when there is none.
void FormNameAt(Handle table, int16_t n, Str255 out) {
    out[0] = 0;
    const Handle list = table ? GetTableFormsList(table) : nullptr;
    if (!list || !*list || n < 1) return;
    const Size size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    if (size < kFormsListHeaderSize) return;
    const int16_t count = int16_t(bytes[0] << 8 | bytes[1]);
    if (n > count || size < kFormsListHeaderSize + Size(n) * kFormEntrySize) return;
    const uint8_t* entry = bytes + kFormsListHeaderSize + (n - 1) * kFormEntrySize;
    const uint8_t length = std::min<uint8_t>(entry[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out + 1, entry + 1, length);
}

} // namespace

void OpenForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (context->openedDuringStop) RaiseFormsOpenedDuringStop();
    if (!context->GetPageObjects()) {
        Str255 name;
        FormNameAt(context->GetTable(), context->formNumber, name);
        if (context->formNumber == 0 || name[0] == 0 || !context->LoadForm(name, true)) {
            RefuseOpening(context);
            return;
        }
    }
    context->SetCurrentPage(context->startPage);
    context->UpdateContentSize(true);
}

void LoadRecord(FormHandlerState& state) {
    saisierec* const context = state.context;
    context->dropPending = 0;
    context->dropRunning = 0;
    context->previousFocus = nullptr;
    context->hasSavedValue = 0;
    context->reservedC = kRecordFormReservedC;
    context->entryDone = 0;
    context->entryCancelled = 0;
    context->detailTransition = 0;
    context->detailFromList = 0;
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 0;
}

void CloseForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    context->previousFocus = nullptr;
    if (context->live) {
        DisposeSavedValue(context);
        delete context->detailContext;
        context->detailContext = nullptr;
    }
    if (context->openedDuringStop) LowerFormsOpenedDuringStop();
    context->timerInterval = 0;
    delete context->pendingSplitterMoves;
    context->pendingSplitterMoves = nullptr;
    context->menuStatesDirty = 0;
    context->buttonStatesDirty = 0;
}

void DisposeFormHierLists(FormHandlerState&) {}

void DeliverDrop(FormHandlerState&) {}

void UpdateWindowModalState(saisierec*) {}
