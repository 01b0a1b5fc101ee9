/*
 * Ends the sub-record context of a parent: its action is read before the context is deleted and
 * answered afterwards.
 */
#include "forms/execution/DetailForms.h"

#include "forms/execution/saisierec.h"

uint8_t CloseSubRecordForm(saisierec* parent) {
    if (!parent || !parent->detailContext) return 0;
    saisierec* const child = parent->detailContext;
    const uint8_t action = child->action;
    parent->detailContext = nullptr;
    parent->detailSubform = nullptr;
    parent->detailFromList = 0;
    delete child;
    return action;
}
