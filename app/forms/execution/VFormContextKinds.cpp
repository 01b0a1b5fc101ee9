/*
 * Narrows a context to its record or list form by dynamic cast; null or a mismatch gives null.
 */
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"

saisierec* AsRecordContext(VFormContext* context) {
    return dynamic_cast<saisierec*>(context);
}

VFormListContext* AsFormListContext(VFormContext* context) {
    return dynamic_cast<VFormListContext*>(context);
}
