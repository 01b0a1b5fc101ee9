/*
 * Copies, joins, edits, searches and converts strings whose first byte is their length and whose
 * characters follow from index 1. Positions are therefore 1-based, and length + 1 means just past
 * the last character. Functions that build a string finish through SetPascal, while insertion and
 * deletion shift the characters in place and then set the length. Results that would be too long
 * are cut to what the length byte or the given buffer size allows.
 */
#include "toolbox/core/PStringUtils.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "toolbox/core/PascalBytes.h"

namespace {

int32_t Min(int32_t a, int32_t b) {
    return a < b ? a : b;
}

// The characters move before the length byte is written, because chars may begin at destination
// itself, where the length would overwrite the first character. Callers must pass n in the range
// that one byte can hold.
void SetPascal(unsigned char* destination, const unsigned char* chars, int32_t n) {
    if (n > 0) BlockMoveData(chars, destination + 1, n);
    destination[0] = static_cast<unsigned char>(n);
}

} // namespace

// size is the whole buffer including the length byte, so a size of 1 leaves room only for the
// empty string.
void CopyPascalString(const unsigned char* source, unsigned char* destination, int32_t size) {
    if (size <= 0) return;
    const int32_t n = Min(source[0], size - 1);
    SetPascal(destination, source + 1, n);
}

void CopyPascalSubstring(unsigned char* destination, int32_t destinationSize,
                         const unsigned char* source, int32_t start, int32_t count) {
    if (destinationSize <= 0) return;
    const int32_t length = source[0];
    if (start < 1 || start > length + 1 || count < 0) {
        destination[0] = 0;
        return;
    }
    // Three limits apply: the count asked for, the characters left and the room. Length 5, start
    // 4, count 10 and size 8 give min(10, 2, 7) = 2 characters. A start of length + 1 passes the
    // check above and gives the empty string.
    const int32_t n = Min(Min(count, length + 1 - start), destinationSize - 1);
    SetPascal(destination, source + start, n);
}

// The source's length byte is not consulted, so the caller must ensure that offset and count stay
// within readable bytes. Offset 1 is the first character. A count out of range gives the empty
// string, not a shortened one.
void MakePascalSubstring(unsigned char* destination, const unsigned char* source, int32_t offset,
                         int32_t count) {
    if (count < 0 || count > kPascalMaxLength) {
        destination[0] = 0;
        return;
    }
    SetPascal(destination, source + offset, count);
}

// Writes the bare characters with neither length byte nor terminator; the caller has to take the
// length from the source.
void CopyPascalChars(const unsigned char* source, void* destination) {
    if (source[0] > 0) BlockMoveData(source + 1, destination, source[0]);
}

void BytesToPascal(const void* source, unsigned char* destination, int32_t count) {
    if (count < 0 || count > kPascalMaxLength) {
        destination[0] = 0;
        return;
    }
    SetPascal(destination, static_cast<const unsigned char*>(source), count);
}

int16_t PascalLength(const unsigned char* string) {
    return string[0];
}

// Each item is either a string or a single character code. Null strings and codes outside 0 to 255
// are skipped, the end code stops the loop early, and the string that no longer fits is cut to the
// room left.
void ConcatPascalStringItems(unsigned char* destination, int32_t size,
                             const PascalConcatItem* items, size_t itemCount) {
    if (size <= 0) return;
    if (size > kPascalBufferSize) size = kPascalBufferSize;
    const int32_t room = size - 1;
    // Built apart, so that the destination may also be an item.
    unsigned char scratch[kPascalBufferSize];
    int32_t n = 0;
    for (size_t i = 0; i < itemCount && n < room; ++i) {
        const PascalConcatItem& item = items[i];
        if (item.IsString()) {
            if (item.String() == nullptr) continue;
            const int32_t take = Min(item.String()[0], room - n);
            std::memcpy(scratch + 1 + n, item.String() + 1, static_cast<size_t>(take));
            n += take;
        } else if (item.Code() == kConcatEnd) {
            break;
        } else if (item.Code() >= 0 && item.Code() <= 0xFF) {
            scratch[1 + n++] = static_cast<unsigned char>(item.Code());
        }
    }
    SetPascal(destination, scratch + 1, n);
}

// Joins in a scratch buffer, since either input may be the destination. When the result exceeds
// 255 characters, which input is cut depends on the destination: lengths 200 and 100 normally keep
// all of the first and 55 of the second, but with the second as destination they keep 155 of the
// first and all of the second.
void ConcatTwoPascalStrings(unsigned char* destination, const unsigned char* first,
                            const unsigned char* second) {
    const int32_t firstLength = first[0];
    const int32_t secondLength = second[0];
    unsigned char scratch[kPascalBufferSize];
    int32_t n;
    if (destination == second && destination != first) {
        // Prepending keeps the whole second string and cuts the first.
        const int32_t take = Min(firstLength, kPascalMaxLength - secondLength);
        std::memcpy(scratch + 1, first + 1, static_cast<size_t>(take));
        std::memcpy(scratch + 1 + take, second + 1, static_cast<size_t>(secondLength));
        n = take + secondLength;
    } else {
        const int32_t take = Min(secondLength, kPascalMaxLength - firstLength);
        std::memcpy(scratch + 1, first + 1, static_cast<size_t>(firstLength));
        std::memcpy(scratch + 1 + firstLength, second + 1, static_cast<size_t>(take));
        n = firstLength + take;
    }
    SetPascal(destination, scratch + 1, n);
}

void ConcatFourPascalStrings(unsigned char* destination, const unsigned char* first,
                             const unsigned char* second, const unsigned char* third,
                             const unsigned char* fourth) {
    // The third and fourth strings are saved first because either may be the destination, which
    // the first join overwrites. The later joins have the destination as their first string, so
    // they cut what is being appended.
    unsigned char thirdCopy[kPascalBufferSize];
    unsigned char fourthCopy[kPascalBufferSize];
    std::memcpy(thirdCopy, third, static_cast<size_t>(third[0]) + 1);
    std::memcpy(fourthCopy, fourth, static_cast<size_t>(fourth[0]) + 1);
    ConcatTwoPascalStrings(destination, first, second);
    ConcatTwoPascalStrings(destination, destination, thirdCopy);
    ConcatTwoPascalStrings(destination, destination, fourthCopy);
}

void InsertPascalString(const unsigned char* source, unsigned char* destination, int32_t position) {
    const int32_t length = destination[0];
    if (position < 1 || position > length + 1) return;
    // The inserted text is what gets cut when room is short; the characters already in the
    // destination are all kept.
    const int32_t n = Min(source[0], kPascalMaxLength - length);
    if (n <= 0) return;
    // The source may be the destination itself.
    unsigned char chars[kPascalBufferSize];
    std::memcpy(chars, source + 1, static_cast<size_t>(n));
    // The tail must move up before the new characters go in. Inserting 2 characters at position 3
    // of a 5-character string moves characters 3 to 5 to 5 to 7, then fills 3 and 4, and the
    // length becomes 7.
    const int32_t tail = length + 1 - position;
    if (tail > 0) BlockMoveData(destination + position, destination + position + n, tail);
    std::memcpy(destination + position, chars, static_cast<size_t>(n));
    destination[0] = static_cast<unsigned char>(length + n);
}

void DeletePascalChars(unsigned char* string, int32_t position, int32_t count) {
    const int32_t length = string[0];
    if (position < 1 || position > length + 1 || count <= 0) return;
    // A count that runs past the end is cut to the characters left. For length 5, position 2 and
    // count 2 the tail is 2: characters 4 and 5 move to 2 and 3, and the length becomes 3.
    count = Min(count, length + 1 - position);
    const int32_t tail = length + 1 - position - count;
    if (tail > 0) BlockMoveData(string + position + count, string + position, tail);
    string[0] = static_cast<unsigned char>(length - count);
}

// Compares unsigned byte values, not a language's sorting order. If one string begins with the
// other, the difference of the lengths decides, so the shorter one comes first.
int16_t ComparePascalStrings(const unsigned char* first, const unsigned char* second) {
    const int32_t n = Min(first[0], second[0]);
    for (int32_t i = 1; i <= n; ++i)
        if (first[i] != second[i]) return static_cast<int16_t>(first[i] - second[i]);
    return static_cast<int16_t>(first[0] - second[0]);
}

// The answer is a 1-based position, with 0 for not found. An empty pattern matches at 1 even in an
// empty text, and a pattern longer than the text never enters the loop.
int16_t FindPascalString(const unsigned char* pattern, const unsigned char* text) {
    const int32_t patternLength = pattern[0];
    const int32_t textLength = text[0];
    if (patternLength == 0) return 1;
    for (int32_t at = 1; at <= textLength - patternLength + 1; ++at)
        if (std::memcmp(text + at, pattern + 1, static_cast<size_t>(patternLength)) == 0)
            return static_cast<int16_t>(at);
    return 0;
}

// Testing for the terminator at each step stops the read at the end of a shorter C string. It also
// means that a length-byte string containing a zero character never compares equal.
bool CStringEqualsPascal(const char* cString, const unsigned char* pascalString) {
    const int32_t n = pascalString[0];
    for (int32_t i = 0; i < n; ++i)
        if (cString[i] == '\0' || static_cast<unsigned char>(cString[i]) != pascalString[i + 1])
            return false;
    return cString[n] == '\0';
}

// The length is read before the move overwrites it. The result needs the same n + 1 bytes: the
// characters slide down by one and the terminator takes the last place.
void PascalToCStringInPlace(unsigned char* string) {
    const int32_t n = string[0];
    if (n > 0) BlockMoveData(string + 1, string, n);
    string[n] = 0;
}

// The length byte takes the space that the terminator gave up, so a text within the limit needs no
// larger buffer. A null pointer is answered as null.
unsigned char* CToPascalStringInPlace(char* string) {
    if (string == nullptr) return nullptr;
    // A longer text would leave a length byte that no longer matches the characters.
    const size_t n = strnlen(string, kPascalMaxLength);
    auto* pascal = reinterpret_cast<unsigned char*>(string);
    MakePascalFromBytes(string, static_cast<int32_t>(n), pascal);
    return pascal;
}
