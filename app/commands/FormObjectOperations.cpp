/*
 * Keeps the installed form object operations and gives the base class its neutral answers: null,
 * false, 0, -1 or no action. Commands ask FormObjectOperations() at each use, so they work through
 * the same calls whether or not a form engine is installed, and an implementation may override
 * just the operations it supports.
 */
#include "commands/FormObjectOperations.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IFormObjectOperations> gFormObjectOperations;

} // namespace

void* IFormObjectOperations::RunningForm() {
    return nullptr;
}
void* IFormObjectOperations::EntryContext(void*) {
    return nullptr;
}
// The two outputs are not written when the answer is false, so a caller must test the answer
// before using them.
bool IFormObjectOperations::ListOwnField(void*, int16_t*, int16_t*) {
    return false;
}
void IFormObjectOperations::SetListEnterable(void*, bool) {}
uint8_t IFormObjectOperations::ObjectType(void*) {
    return 0;
}
uint8_t IFormObjectOperations::DisplayKind(void*) {
    return 0;
}
uint8_t IFormObjectOperations::StateFlag(void*) {
    return 0;
}
void IFormObjectOperations::SetStateFlag(void*, uint8_t) {}
void IFormObjectOperations::SetFontNumber(void*, int16_t) {}
void IFormObjectOperations::SetFontSize(void*, int16_t) {}
void IFormObjectOperations::SetFontStyle(void*, uint8_t) {}
void IFormObjectOperations::SetColors(void*, int32_t, int32_t, int32_t, int32_t) {}
void IFormObjectOperations::SetEntryFilter(void*, ConstStr255Param) {}
void IFormObjectOperations::SetFormat(void*, ConstStr255Param) {}
void IFormObjectOperations::SetTitle(void*, ConstStr255Param) {}
void IFormObjectOperations::SetChoiceList(void*, int32_t) {}
void IFormObjectOperations::SetEnterable(void*, bool) {}
void IFormObjectOperations::SetHidden(void*, bool, void*) {}
void IFormObjectOperations::SetJustification(void*, int16_t) {}
// The answer is -1 because 0 is a real sub-kind; a 0 here would pass the 0 to 2 test of
// StoreDisabledCallback.
int32_t IFormObjectOperations::ControlSubKind(void*) {
    return -1;
}
void IFormObjectOperations::StoreDisabledInVariable(void*, bool) {}
void IFormObjectOperations::SetNextFocusObject(void*, void*) {}
void IFormObjectOperations::SetNextFocusReference(void*, void*) {}

void SetFormObjectOperations(IFormObjectOperations* operations) {
    gFormObjectOperations.Install(operations);
}

IFormObjectOperations& FormObjectOperations() {
    return gFormObjectOperations.Get();
}
