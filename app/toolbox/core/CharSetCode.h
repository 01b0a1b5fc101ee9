// Character-set codes that strings and the text conversions exchange.
#pragma once

#include <cstdint>

enum CharSetCode : int32_t {
    kCharSetOwn = -1, // the string's own set
    kCharSetMac = 0,  // the Mac byte set of the current language
    kCharSetAnsi = 1, // the Windows ANSI byte set
    kCharSetUnicode = 2,
    kCharSetUtf8 = 3, // only where bytes go in or out of a conversion
};
