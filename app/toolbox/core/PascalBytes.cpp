/*
 * Moves the bytes before writing the length, so a source overlapping the length byte is read
 * intact.
 */
#include "toolbox/core/PascalBytes.h"

#include <kzmac/MacMemory.h>

void MakePascalFromBytes(const void* source, int32_t count, unsigned char* destination) {
    if (count < 0 || destination == nullptr) return;
    if (count > 0) BlockMoveData(source, destination + 1, count);
    destination[0] = static_cast<unsigned char>(count & 0xFF);
}
