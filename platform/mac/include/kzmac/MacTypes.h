// Basic platform types with the sizes the stored and exchanged layouts expect.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint8_t Boolean;
typedef int32_t Size;
typedef uint32_t OSType;
typedef uint32_t FourCharCode;
typedef OSType ResType;
typedef uint16_t UniChar;
typedef int8_t SignedByte;
typedef uint8_t Byte;
typedef char* Ptr;
typedef Ptr* Handle;
typedef int32_t Fixed;
typedef unsigned long ItemCount;
typedef unsigned long ByteCount;
typedef unsigned long UniCharCount;
typedef uint32_t OptionBits;
typedef uint32_t TextEncoding;
typedef int16_t ScriptCode;
typedef int16_t LangCode;
typedef int16_t RegionCode;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str32[33];
typedef unsigned char Str27[28];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

struct Point {
    int16_t v;
    int16_t h;
};
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8, "QuickDraw geometry sizes");

// A 64-bit count in two words, low word first on this little-endian host.
struct UnsignedWide {
    uint32_t lo;
    uint32_t hi;
};
static_assert(sizeof(UnsignedWide) == 8, "UnsignedWide");
// The system's uptime clock (nanoseconds on this host), and a count of nanoseconds.
typedef UnsignedWide AbsoluteTime;
typedef UnsignedWide Nanoseconds;
// A span of time: positive in milliseconds, negative in microseconds.
typedef int32_t Duration;
enum : Duration {
    durationImmediate = 0,
    durationMicrosecond = -1,
    durationMillisecond = 1,
    durationSecond = 1000,
    durationForever = 0x7FFFFFFF,
};

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memPurErr = -112,
    memLockedErr = -117,
};

} // extern "C"

#ifndef __cplusplus
#error "kzmac headers are C++"
#endif
