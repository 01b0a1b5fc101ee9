/*
 * Hands two texts to the Text Utilities comparison calls once Length has settled their sizes: a
 * null pointer counts as empty text whatever length comes with it.
 */
#include "toolbox/system/TextCompare.h"

#include <kzmac/TextUtils.h>

namespace {
int16_t Length(const void* text, int16_t length) {
    return text && length > 0 ? length : 0;
}
} // namespace

int16_t CompareTextIdentical(const void* a, const void* b, int16_t lengthA, int16_t lengthB) {
    return IdenticalText(a, b, Length(a, lengthA), Length(b, lengthB), nullptr);
}

int16_t CompareTextOrder(const void* a, const void* b, int16_t lengthA, int16_t lengthB) {
    return CompareText(a, b, Length(a, lengthA), Length(b, lengthB), nullptr);
}
