#include "forms/execution/FormEvents.h"

#include "forms/execution/FormValidation.h"
#include "forms/execution/saisierec.h"
#include "language/MethodRuns.h"

namespace {

// Runs the record context's form method for the event when its form enables it.
void RunEnabledFormMethod(saisierec* context, int32_t event) {
    uint8_t run = 0;
    if (!IsFormEventEnabled(context->GetFormHeader(), event, &run)) return;
    ++context->methodDepth;
    RunFormMethod(context, run, 0, nullptr);
    --context->methodDepth;
}

} // namespace

int32_t RunFormEventMethods(saisierec* recordContext, int32_t event, int16_t, VFormObject*,
                            VFormContext*, bool) {
    if (recordContext) RunEnabledFormMethod(recordContext, event);
    return 0;
}

void RunFormMethod(VFormContext* context, int32_t event, int16_t argumentCount, void* arguments) {
    if (!context || context->GetFormMethodId() == 0 || !context->GetFormMethodLines()) return;
    RunMethodLines(context->GetFormMethodLines(), context->GetFormMethodLineCount(), context,
                   uint8_t(event), argumentCount, static_cast<Handle>(arguments),
                   context->GetFormMethodId());
}

int32_t SendEventToSubRecordForms(saisierec* context, int32_t event, bool) {
    if (context && context->GetPageObjects()) RunEnabledFormMethod(context, event);
    return 0;
}
