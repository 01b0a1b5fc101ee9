#include "forms/execution/StandardActions.h"

#include "forms/execution/saisierec.h"

void GoToPage(int16_t page, saisierec* context) {
    if (!context || page < 1) return;
    context->SetCurrentPage(page);
}
