#include "forms/definitions/RangeFormat.h"

void CompleteRangeFormat(uint8_t* format, int32_t, int32_t, int32_t total) {
    int32_t items = format[0] == 0 ? 0 : 1;
    for (int32_t i = 1; i <= format[0]; ++i)
        if (format[i] == ';') ++items;
    if (items == 0 && total > 0) items = 1; // the empty text is one empty item
    while (items < total && format[0] < 255) {
        format[++format[0]] = ';';
        ++items;
    }
}
