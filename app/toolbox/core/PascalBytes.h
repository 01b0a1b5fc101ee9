// Building length-byte strings from raw bytes.
#pragma once

#include <cstdint>

// Moves count bytes from source to destination + 1 (the two may overlap) and stores the low
// 8 bits of count as the length byte. A negative count writes nothing.
void MakePascalFromBytes(const void* source, int32_t count, unsigned char* destination);
