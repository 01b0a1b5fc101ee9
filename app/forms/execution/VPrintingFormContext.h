// The context of a form being printed: besides what every form context holds, the two level
// counts of its printing (A, then B) and one 16-bit value per printing area, which the methods
// of the form read by area code (commands/RelationsExecution.h, whose printing contexts the
// language form services answer from these).
#pragma once

#include <cstdint>
#include <vector>

#include "commands/RelationsExecution.h"
#include "forms/execution/VFormContext.h"

class VPrintingFormContext : public VFormContext {
public:
    explicit VPrintingFormContext(DataFileContext* db = nullptr, Handle table = nullptr);
    ~VPrintingFormContext() override = default;

    void SetLevelCounts(int16_t a, int16_t b);
    // The area values, entry 0 first.
    void SetAreaValues(std::vector<int16_t> values);
    // The level counts and the values, valid while the values are not set again.
    PrintingAreaTable AreaTable() const;

private:
    int16_t fLevelsA = 0;
    int16_t fLevelsB = 0;
    std::vector<int16_t> fAreaValues;
};
