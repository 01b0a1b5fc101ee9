/*
 * Walks a form's object records one call at a time: Next follows the chain inside a page and, at
 * its end, has EnterNextPage set fCurrent, fEnd and fPage for the next page that has records.
 */
#include "forms/execution/VFormObjectIterator.h"

#include "forms/objects/VFormObject.h"

VFormObjectIterator::VFormObjectIterator(FormRecordHandle formHeader) : fHeader(formHeader) {}

bool VFormObjectIterator::EnterNextPage() {
    const int32_t slots = FormHeaderPageSlots(fHeader);
    while (++fPage < slots) {
        const FormPageEntry entry = RecordAs<FormHeaderRecord>(fHeader)->pages[fPage];
        FormRecordHandle first = FormRecordFromRef(entry.first);
        FormRecordHandle last = FormRecordFromRef(entry.last);
        if (!first) continue;
        fCurrent = first;
        // The record after the last one ends the page, also when page 0 leads on to another.
        fEnd = last ? FormRecordFromRef((*last)->next) : nullptr;
        return true;
    }
    fCurrent = nullptr;
    fEnd = nullptr;
    return false;
}

FormRecordHandle VFormObjectIterator::Next() {
    if (!fStarted) {
        // Tells "not begun" from "finished", as fCurrent is null in both.
        fStarted = true;
        EnterNextPage();
        return fCurrent;
    }
    if (!fCurrent) return nullptr;
    FormRecordHandle next = FormRecordFromRef((*fCurrent)->next);
    // With a null fEnd the page ends only where the chain does.
    if (next && next != fEnd) {
        fCurrent = next;
        return fCurrent;
    }
    EnterNextPage();
    return fCurrent;
}

VFormObject* VFormObjectIterator::NextObject() {
    // Records without a runtime object are passed over, so Current() afterwards names the returned
    // object's record.
    while (FormRecordHandle record = Next()) {
        if (auto* object = FromRef32As<VFormObject>((*record)->runtimeObject)) return object;
    }
    return nullptr;
}
