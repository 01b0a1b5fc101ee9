// The language's date: day, month and year; all three 0 is the null date.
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
