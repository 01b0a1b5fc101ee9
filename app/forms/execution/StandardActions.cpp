#include "forms/execution/StandardActions.h"

#include "forms/execution/FormEvents.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormObject.h"
#include "toolbox/core/Ref32.h"

void GoToPage(int16_t page, saisierec* context) {
    if (!context || page < 1) return;
    context->SetCurrentPage(page);
}

namespace {

int16_t PageCountOf(saisierec* context) {
    FormRecordHandle header = context->GetFormHeader();
    if (!header || !*header || formobjectkinds::TypeOf(header) != kFormHeaderRecordType) return 0;
    return RecordAs<FormHeaderRecord>(header)->pageCount;
}

void EndEntry(saisierec* context, bool cancelled, uint8_t action) {
    context->entryDone = 1;
    context->entryCancelled = cancelled ? 1 : 0;
    context->action = action;
}

} // namespace

bool PerformStandardAction(uint8_t action, FormRecordHandle, VFormContext* formContext) {
    VFormContext* c = VFormContext::FromObject(formContext);
    saisierec* context = c ? c->GetRecordContext() : nullptr;
    if (!context) return true;
    const int32_t current = context->GetCurrentPage();
    const int16_t count = PageCountOf(context);
    switch (action) {
    case kStandardActionCancel:
        EndEntry(context, true, action);
        return true;
    case kStandardActionAccept:
    case kStandardActionNextRecord:
    case kStandardActionPreviousRecord:
    case kStandardActionFirstRecord:
    case kStandardActionLastRecord:
        EndEntry(context, false, action);
        return true;
    case kStandardActionDeleteRecord:
        EndEntry(context, true, action);
        return true;
    case kStandardActionNextPage:
        if (current < count) GoToPage(int16_t(current + 1), context);
        return true;
    case kStandardActionPreviousPage:
        if (current > 1) GoToPage(int16_t(current - 1), context);
        return true;
    case kStandardActionFirstPage:
        GoToPage(1, context);
        return true;
    case kStandardActionLastPage:
        if (count >= 1) GoToPage(count, context);
        return true;
    default:
        return true;
    }
}

void RunObjectClickEvent(saisierec* context, FormRecordHandle record, int32_t event) {
    if (!context || context->queryMode) return;
    VFormObject* object =
        record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
    context->entryRejected = 0;
    RunFormEventMethods(context, event, 0, object, nullptr, true);
    if (context->entryDone && !context->entryCancelled && context->entryRejected)
        context->entryDone = 0;
}
