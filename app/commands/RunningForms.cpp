#include "commands/RunningForms.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IRunningForms> gRunningForms;

} // namespace

void* IRunningForms::RunningContext(void*) {
    return nullptr;
}
bool IRunningForms::IsDataEntry(void*) {
    return false;
}
void IRunningForms::RefuseEntry(void*) {}
void IRunningForms::RefuseField(void*, int16_t, int16_t) {}
FormRecordHandle IRunningForms::FormHeader(void*) {
    return nullptr;
}
void IRunningForms::MarkLayoutChanged(void*) {}
bool IRunningForms::DescribeCurrentObject(void*, PointerBlock*) {
    return false;
}
void IRunningForms::StartTimer(void*, int32_t) {}
Handle IRunningForms::EntryText(void*, bool* copied) {
    if (copied) *copied = false;
    return nullptr;
}
void IRunningForms::ShowScrollBars(void*, bool, bool) {}
void IRunningForms::RequestFocus(void*, const MethodToken*, ConstStr255Param, bool, int32_t) {}
int32_t IRunningForms::ListRowIndex(void*) {
    return -1;
}
void IRunningForms::SpellCheckEntry(void*) {}
bool IRunningForms::RequestListScroll(void*, const MethodToken*, ConstStr255Param, int32_t,
                                      int16_t) {
    return false;
}
void IRunningForms::ScrollObject(void*, int32_t, int16_t) {}
bool IRunningForms::SelectSpellCheckLanguage(int32_t) {
    return false;
}

void SetRunningForms(IRunningForms* forms) {
    gRunningForms.Install(forms);
}

IRunningForms& RunningForms() {
    return gRunningForms.Get();
}
