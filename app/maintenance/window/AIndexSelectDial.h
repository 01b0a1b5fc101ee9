// The index selection dialog (form "FDSelectIndex").
#pragma once

#include <cstdint>

// One byte per index in index order (1 chosen); every byte starts at 1. True when accepted.
bool SelectIndexes(uint8_t* selected, int32_t count, bool repair);
