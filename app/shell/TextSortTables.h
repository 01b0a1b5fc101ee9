// The sort-order tables of the text comparison. Only the base table exists yet: for every byte
// its base character, upper-cased without diacritics.
#pragma once

#include <cstdint>

// 256 bytes, built at the first call.
const uint8_t* GetTextBaseTable();
