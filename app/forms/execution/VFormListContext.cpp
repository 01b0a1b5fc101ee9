/*
 * Builds a list context on its virtual base, which a further derived class must initialize itself,
 * and stores the current row without a range check.
 */
#include "forms/execution/VFormListContext.h"

VFormListContext::VFormListContext(Handle table, VFormContext* parent)
    : VFormContext(table, parent) {}

VFormListContext::~VFormListContext() = default;

void VFormListContext::GoToRow(int32_t row) {
    currentRow = row;
}

void VFormListContext::OpenRowInDetailForm(bool, int16_t) {}

void VFormListContext::AddRecordThroughDetailForm(int16_t) {}

void VFormListContext::AddRecordInList() {}

void VFormListContext::DeleteSelectedRecords() {}
