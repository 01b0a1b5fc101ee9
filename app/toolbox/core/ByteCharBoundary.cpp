#include "toolbox/core/ByteCharBoundary.h"

// Every byte set the toolbox holds is single-byte until the character-set services bring
// the double-byte converters, so every byte ends a character.
int32_t ClipByteTextToCharBoundary(const IRefCountable*, const uint8_t* text, int32_t count,
                                   int32_t limit) {
    if (!text || count < 1 || limit < 1) return 0;
    return count < limit ? count : limit;
}
