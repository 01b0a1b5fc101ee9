// A date as day, month and year; all three 0 is the zero (null) date. The language runtime
// exchanges it with the toolbox too, so it stands alone.
#pragma once

#include <cstdint>

#pragma pack(push, 2)
struct DateRecord {
    int16_t day;
    int16_t month;
    int16_t year;
};
#pragma pack(pop)
static_assert(sizeof(DateRecord) == 6);
