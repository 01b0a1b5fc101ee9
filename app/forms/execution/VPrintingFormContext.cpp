/*
 * Keeps the printing level counts and area values and hands them out as a table that points into
 * fAreaValues instead of copying it.
 */
#include "forms/execution/VPrintingFormContext.h"

#include <utility>

VPrintingFormContext::VPrintingFormContext(DataFileContext* db, Handle table)
    : VFormContext(db, table) {}

void VPrintingFormContext::SetLevelCounts(int16_t a, int16_t b) {
    fLevelsA = a;
    fLevelsB = b;
}

void VPrintingFormContext::SetAreaValues(std::vector<int16_t> values) {
    fAreaValues = std::move(values);
}

PrintingAreaTable VPrintingFormContext::AreaTable() const {
    PrintingAreaTable table;
    table.levelsA = fLevelsA;
    table.levelsB = fLevelsB;
    // With no values the count is 0 and this pointer must not be read.
    table.values = fAreaValues.data();
    table.count = static_cast<int32_t>(fAreaValues.size());
    return table;
}
