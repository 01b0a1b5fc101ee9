// The record form context's own state: its initial values, the saved value of the focused
// object, the focus helpers and the pending splitter moves.
#include "forms/execution/saisierec.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "forms/definitions/Splitters.h"
#include "forms/objects/VFormObject.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"

namespace {

SplitterMover gSplitterMover = nullptr;

VFormObject* RuntimeObjectOf(FormRecordHandle record) {
    // The master pointer is tested as well as the handle, because an emptied handle has a null
    // one.
    if (!record || !*record) return nullptr;
    return static_cast<VFormObject*>(FromRef32((*record)->runtimeObject));
}

} // namespace

// Pending splitter moves.

VSplitterMoveList::~VSplitterMoveList() {
    if (fEntries) DisposeHandle(fEntries);
}

VSplitterMoveList::Entry VSplitterMoveList::At(int32_t i) const {
    Entry entry;
    // The entry is copied out because a pointer into the relocatable block would go stale when the
    // block moves.
    std::memcpy(&entry, *fEntries + size_t(i) * sizeof(Entry), sizeof(Entry));
    return entry;
}

void VSplitterMoveList::Remove(FormRecordHandle record) {
    for (int32_t i = 0; i < fCount; ++i) {
        if (At(i).record != record) continue;
        char* base = *fEntries;
        // The ranges overlap, hence memmove. With 3 entries and i = 0, two entries move down; for
        // the last entry, zero bytes move. The block keeps its size for later appends.
        std::memmove(base + size_t(i) * sizeof(Entry), base + size_t(i + 1) * sizeof(Entry),
                     size_t(fCount - i - 1) * sizeof(Entry));
        --fCount;
        return;
    }
}

bool VSplitterMoveList::Append(FormRecordHandle record, int32_t value) {
    const Size needed = Size(fCount + 1) * Size(sizeof(Entry));
    if (!fEntries) {
        fEntries = NewHandle(Size(kSplitterMoveGrowth) * Size(sizeof(Entry)));
        if (!fEntries) return false;
    } else if (GetHandleSize(fEntries) < needed) {
        // Room is added for this entry and 7 more: the first block holds 8, so the ninth append
        // resizes it to 9 + 7 = 16 entries. On failure fCount is untouched and the old entries
        // stay valid.
        SetHandleSize(fEntries, needed + Size(kSplitterMoveGrowth - 1) * Size(sizeof(Entry)));
        if (MemError() != noErr || GetHandleSize(fEntries) < needed) return false;
    }
    const Entry entry{record, value};
    // The block is dereferenced again here, since resizing may have moved it.
    std::memcpy(*fEntries + size_t(fCount) * sizeof(Entry), &entry, sizeof(Entry));
    ++fCount;
    return true;
}

void VSplitterMoveList::RemoveLast() {
    if (fCount > 0) --fCount;
}

bool RequestSplitterMove(saisierec* context, FormRecordHandle record, int32_t value) {
    // True means only that nothing failed: with no context, or during a drag, no move is stored.
    if (!context || context->splitterDragDepth > 0) return true;
    if (!context->pendingSplitterMoves) {
        context->pendingSplitterMoves = new VSplitterMoveList;
        if (!context->pendingSplitterMoves) return false;
    }
    return SetPendingSplitterMove(context->pendingSplitterMoves, record, value);
}

bool SetPendingSplitterMove(VSplitterMoveList* list, FormRecordHandle record, int32_t value) {
    if (!list || !record) return false;
    // Removing first keeps one entry per record and puts the newest request last, so it is the
    // first one applied.
    list->Remove(record);
    return list->Append(record, value);
}

void SetSplitterMover(SplitterMover mover) {
    gSplitterMover = mover;
}

void ApplyPendingSplitterMoves(VSplitterMoveList* list, saisierec* context) {
    (void)context;
    if (!list) return;
    while (list->Count() > 0) {
        // The entry is copied and removed before the mover runs, so the loop holds nothing in the
        // list across that call, and a move added meanwhile is handled by this same loop.
        const VSplitterMoveList::Entry entry = list->At(list->Count() - 1);
        list->RemoveLast();
        // Values up to 65535 have no high part, and negative ones are dropped too, so delta below
        // lies in 1 to 32767.
        if (entry.value <= kSplitterMoveThreshold) continue;
        VFormObject* splitter = RuntimeObjectOf(entry.record);
        int16_t orientation = 0;
        if (!splitter || !IsSplitterObject(entry.record, &orientation)) continue;
        // For example 196613 (0x00030005) gives 3; the low 16 bits are ignored.
        const auto delta = int16_t(uint32_t(entry.value) >> 16);
        if (gSplitterMover) gSplitterMover(splitter, orientation == kSplitterVerticalBar, delta);
    }
}

// Initial state.

bool IsStopInProgress() {
    // Without a current process record only the two quit flags count.
    const bool aborting = gCurrentProcessRecord && gCurrentProcessRecord->abort != 0;
    return aborting || AppState().quitRequested || AppState().quitInProgress;
}

// Saved value.

void DisposeSavedValue(saisierec* context) {
    // A copy whose flag was cleared by SetSavedValueFlag is left alone here; SetSavedValue and
    // FormContextDisposeSavedText release it regardless of the flag.
    if (!context || !context->hasSavedValue) return;
    if (context->savedValue) DisposeHandle(context->savedValue);
    context->savedValue = nullptr;
    context->hasSavedValue = 0;
}

bool SetSavedValue(saisierec* context, Handle value) {
    if (!context) return false;
    // The old copy goes before the new one is made, so value must not be the context's own
    // savedValue.
    if (context->savedValue) DisposeHandle(context->savedValue);
    context->savedValue = nullptr;
    context->hasSavedValue = 0;
    if (!value) return true;
    Handle copy = value;
    // HandToHand replaces the handle it is given with the duplicate, so it works on a local
    // variable and the caller keeps value. An unchanged handle means no duplicate was made.
    if (HandToHand(&copy) != noErr || copy == value) return false;
    context->savedValue = copy;
    context->hasSavedValue = 1;
    return true;
}

void SetSavedValueFlag(saisierec* context, bool flag) {
    // The flag can be set with no savedValue behind it, so a set flag does not prove there is a
    // handle.
    if (context) context->hasSavedValue = flag ? 1 : 0;
}

bool FormContextSaveText(saisierec* context, Handle text) {
    return SetSavedValue(context, text);
}

void FormContextSetUndoFlag(saisierec* context, bool present) {
    SetSavedValueFlag(context, present);
}

void FormContextDisposeSavedText(saisierec* context) {
    if (!context) return;
    if (context->savedValue) DisposeHandle(context->savedValue);
    context->savedValue = nullptr;
    context->hasSavedValue = 0;
}

void FormContextAfterEdit(saisierec* context) {
    if (!context) return;
    context->buttonStatesDirty = 1;
    context->menuStatesDirty = 1;
}

void FormContextAfterEntry(saisierec* context) {
    FormContextAfterEdit(context);
}

// Focus.

void RememberFocus(saisierec* context) {
    if (context) context->previousFocus = context->focusObject;
}

VFormObject* FocusedObject(saisierec* context) {
    return context ? RuntimeObjectOf(context->focusObject) : nullptr;
}

VFrame* CallFocusedObjectSlot60(saisierec* context) {
    // A null context, no focused record and a record without a runtime object all arrive here as
    // null.
    VFormObject* object = FocusedObject(context);
    return object ? object->GetView() : nullptr;
}
