#include "forms/execution/FormFocus.h"

#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"

bool ValidateLeaveCurrentObject(saisierec* context, bool validate) {
    VFormObject* const object = FocusedObject(context);
    if (!object) return true;
    ++context->focusChangeDepth;
    const bool leaves = object->CanLoseFocus(validate);
    --context->focusChangeDepth;
    return leaves;
}

void ApplyPendingFocus(saisierec*) {}

bool FormContextSetFocusObject(saisierec* context, VFormObject* object, int32_t) {
    if (!context || !object || !object->GetRecord()) return false;
    if (context->focusObject == object->GetRecord()) return true;
    if (!ValidateLeaveCurrentObject(context, true)) return false;
    context->focusObject = object->GetRecord();
    return true;
}
