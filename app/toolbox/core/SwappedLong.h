// 32-bit values in a record stream of either byte order.
#pragma once

#include <cstdint>

#include "toolbox/core/RecordStream.h"

// The value with its four bytes in reverse order.
uint32_t SwapLong(uint32_t value);

// Writes the value, byte-swapped first unless the stream stores big-endian; answers the
// stream's write result.
RecordStreamResult WriteSwappedLong(RecordStream* stream, const int32_t* value);
// Reads 4 bytes into the value and byte-swaps them unless the stream stores big-endian;
// answers the stream's read result.
RecordStreamResult ReadSwappedLong(RecordStream* stream, int32_t* value);
