// Length-byte strings (a length byte, then at most 255 characters) and zero-terminated
// strings: copying, joining, editing, comparing, searching and converting in place. They work
// on bytes and know nothing of character sets. Positions are 1-based. Nothing here fails:
// what does not fit is cut, and positions or counts out of range change nothing (or give an
// empty result).
#pragma once

#include <cstddef>
#include <cstdint>

// Most characters a length-byte string holds.
constexpr int32_t kPascalMaxLength = 255;
// Size of the usual length-byte string buffer, length byte included.
constexpr int32_t kPascalBufferSize = 256;
// Ends the item list of ConcatPascalStrings.
constexpr int kConcatEnd = -1;

// Copying. Sizes count the length byte.
void CopyPascalString(const unsigned char* source, unsigned char* destination, int32_t size);
void CopyPascalSubstring(unsigned char* destination, int32_t destinationSize,
                         const unsigned char* source, int32_t start, int32_t count);
// destination = count bytes from source + offset; a count outside 0 to 255 gives an empty
// string.
void MakePascalSubstring(unsigned char* destination, const unsigned char* source, int32_t offset,
                         int32_t count);
void CopyPascalChars(const unsigned char* source, void* destination);
// A count outside 0 to 255 gives an empty string.
void BytesToPascal(const void* source, unsigned char* destination, int32_t count);
int16_t PascalLength(const unsigned char* string);

// One item of ConcatPascalStrings: a character code 0 to 255, a length-byte string, or the
// end marker kConcatEnd. Other codes and null strings add nothing.
class PascalConcatItem {
public:
    PascalConcatItem(int code) : fCode(code), fString(nullptr), fIsString(false) {}
    PascalConcatItem(const unsigned char* string) : fCode(0), fString(string), fIsString(true) {}
    int Code() const { return fCode; }
    const unsigned char* String() const { return fString; }
    bool IsString() const { return fIsString; }

private:
    int fCode;
    const unsigned char* fString;
    bool fIsString;
};

void ConcatPascalStringItems(unsigned char* destination, int32_t size,
                             const PascalConcatItem* items, size_t itemCount);

// ConcatPascalStrings(destination, size, item, item, …, kConcatEnd). The destination may be
// one of the items.
template <typename... Items>
void ConcatPascalStrings(unsigned char* destination, int32_t size, Items... items) {
    const PascalConcatItem list[] = {PascalConcatItem(items)...};
    ConcatPascalStringItems(destination, size, list, sizeof...(Items));
}

// Joining and editing; destinations are 256-byte buffers and may be one of the sources.
void ConcatTwoPascalStrings(unsigned char* destination, const unsigned char* first,
                            const unsigned char* second);
void ConcatFourPascalStrings(unsigned char* destination, const unsigned char* first,
                             const unsigned char* second, const unsigned char* third,
                             const unsigned char* fourth);
void InsertPascalString(const unsigned char* source, unsigned char* destination, int32_t position);
void DeletePascalChars(unsigned char* string, int32_t position, int32_t count);

// Comparing and searching.
int16_t ComparePascalStrings(const unsigned char* first, const unsigned char* second);
int16_t FindPascalString(const unsigned char* pattern, const unsigned char* text);
bool CStringEqualsPascal(const char* cString, const unsigned char* pascalString);

// Conversions in place.
void PascalToCStringInPlace(unsigned char* string);
// Null answers null. A string longer than 255 characters is cut to 255.
unsigned char* CToPascalStringInPlace(char* string);
