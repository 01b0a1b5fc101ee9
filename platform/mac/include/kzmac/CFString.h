// CoreFoundation strings: UTF-16 text, created from and read back in the byte encodings.
#pragma once

#include <kzmac/CFBase.h>

extern "C" {

typedef uint32_t CFStringEncoding;
enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    // All the Unicode encodings share the low 16 bits 0x0100 and differ only above them:
    // 0x08000100 for UTF-8, 0x10000100 and 0x14000100 for the two fixed byte orders. Unicode and
    // UTF16 are the same value, so a switch cannot have a case for both.
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
};

typedef CFIndex CFStringNormalizationForm;
// Consecutive numbers, not bits: the forms cannot be combined.
enum : CFIndex {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3,
};

typedef CFOptionFlags CFStringCompareFlags;
// Separate bits that may be joined: 1 | 16 gives 17, which asks for both.
enum : CFOptionFlags {
    kCFCompareCaseInsensitive = 1,
    kCFCompareNonliteral = 16,
};

CFTypeID CFStringGetTypeID(void);
CFStringEncoding CFStringGetSystemEncoding(void);

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars);
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                           CFStringEncoding encoding);
// The bytes end at the first zero, so text with embedded zeros needs the call that takes a byte
// count.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const uint8_t* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef theString);

// Counts UTF-16 units, not characters: U+1F600 is a surrogate pair and counts as 2.
CFIndex CFStringGetLength(CFStringRef theString);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
const UniChar* CFStringGetCharactersPtr(CFStringRef theString);
// False (and an empty buffer) when the whole text does not fit or cannot be encoded.
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);
// The terminating zero needs room too: "abc" in ASCII takes a bufferSize of at least 4.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

// Changes the string in place and can change its length: U+00E9 is one unit in form C and two
// (U+0065 U+0301) in form D.
void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm);
CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions);

// A constant string: interned, never freed; retain and release leave it alone.
CFStringRef __CFStringMakeConstantString(const char* cStr);
// The empty literals on both sides make anything but a string literal fail to compile.
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

} // extern "C"
