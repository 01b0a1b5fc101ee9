#include "toolbox/core/ByteStringFunctions.h"

#include <cstring>

#include "toolbox/core/ByteCharBoundary.h"

namespace {

constexpr int32_t kMaxCount = 0x7FFFFFFF;
constexpr int32_t kMaxPStringLength = 255;

int32_t Smaller(int32_t a, int32_t b) {
    return a < b ? a : b;
}

} // namespace

int32_t CStringLength(const char* bytes) {
    if (!bytes) return 0;
    int32_t count = 0;
    while (count < kMaxCount && bytes[count] != 0)
        ++count;
    return count;
}

int32_t UniStringLength(const UniChar* units) {
    if (!units) return 0;
    int32_t count = 0;
    while (count < kMaxCount && units[count] != 0)
        ++count;
    return count;
}

void CopyCString(const char* source, char* destination) {
    if (!source || !destination) return;
    std::memmove(destination, source, static_cast<size_t>(CStringLength(source)) + 1);
}

void CopyPStringToBuffer(const uint8_t* source, uint8_t* buffer, int32_t size) {
    if (!buffer || size < 1) return;
    const int32_t room = Smaller(size - 1, kMaxPStringLength);
    const int32_t n = source ? ClipByteTextToCharBoundary(nullptr, source + 1, source[0], room) : 0;
    if (n > 0) std::memmove(buffer + 1, source + 1, static_cast<size_t>(n));
    buffer[0] = static_cast<uint8_t>(n);
}

void CopyPStringToCBuffer(const uint8_t* source, char* buffer, int32_t size) {
    if (!buffer || size < 1) return;
    const int32_t n =
        source ? ClipByteTextToCharBoundary(nullptr, source + 1, source[0], size - 1) : 0;
    if (n > 0) std::memmove(buffer, source + 1, static_cast<size_t>(n));
    buffer[n] = 0;
}

const char* CopyCStringToPBuffer(const char* source, uint8_t* buffer, int32_t size) {
    if (!source) return source;
    if (!buffer || size < 2) return source;
    const int32_t room = Smaller(size - 1, kMaxPStringLength);
    // One byte past the room tells whether the last one kept starts a two-byte character.
    int32_t seen = 0;
    while (seen < room + 1 && source[seen] != 0)
        ++seen;
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    const int32_t n = ClipByteTextToCharBoundary(nullptr, bytes, seen, room);
    std::memmove(buffer + 1, source, static_cast<size_t>(n));
    buffer[0] = static_cast<uint8_t>(n);
    return source + n;
}
