// The language's value cell, as the layers below the language store it (process records and
// variable tables, the typed value stream of the database files, the bounds of index searches)
// and as plug-ins see it: a kind byte, a flag byte and the payload, packed to 2 bytes. The short
// cell has a 10-byte payload (12 bytes in all), the long cell a 258-byte payload (260 bytes).
// They are distinct types over the same head: only the long cell has the inline strings (kinds 0
// and 24), so no operation can write one into a short cell. The handles of the payload are 4-byte
// references into the low arena. The kinds' meaning and the operations on cells are the
// language's.
//
// Payload offsets (from byte 2 of the cell; host byte order):
//   1 real        the 8-byte real at 0
//   2 text        16-bit length at 0, handle at 2
//   3 compound    handle at 0
//   4 date        16-bit day, month and year at 0, 2 and 4
//   6 boolean     byte at 0
//   8 integer     16-bit at 0
//   9 long, 11 time  32-bit at 0
//   10 picture, 30 BLOB  32-bit size at 0, handle at 4
//   13 to 22, 26, 31, 32 arrays  32-bit element count at 0, elements handle at 4, 16-bit current
//                 element at 8
//   23 pointer    handle of the 42-byte pointer record at 0
//   25 64-bit integer  high 32 bits at 0, low 32 bits at 4
//   0 string field (long cells)  a length-byte string of at most 81 characters in 82 bytes at 0
//   24 string (long cells)  16-bit capacity at 0, a length-byte string at 2
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstddef>
#include <cstdint>

enum class ValueKind : uint8_t {
    kStringField = 0,
    kReal = 1,
    kText = 2,
    kCompound = 3,
    kDate = 4,
    kUndefined = 5,
    kBoolean = 6,
    kInteger = 8,
    kLongint = 9,
    kPicture = 10,
    kTime = 11,
    kArrayOfArray = 13,
    kArrayReal = 14,
    kArrayInteger = 15,
    kArrayLongint = 16,
    kArrayDate = 17,
    kArrayText = 18,
    kArrayPicture = 19,
    kArrayPointer = 20,
    kArrayString = 21,
    kArrayBoolean = 22,
    kPointer = 23,
    kString = 24,
    kInteger64 = 25,
    kArrayInteger64 = 26,
    kBlob = 30,
    kArrayBlob = 31,
    kArrayTime = 32,
};

constexpr int32_t kShortCellPayload = 10;
constexpr int32_t kLongCellPayload = 258;
constexpr int32_t kCellHeadSize = 2;
constexpr int32_t kStringFieldMax = 81;
constexpr int32_t kStringFieldSize = 82;

#pragma pack(push, 2)
struct CellText {
    int16_t fSize;
    KzRef32<Handle> fHandle;
};
struct CellSizedHandle { // pictures and BLOBs
    int32_t fSize;
    KzRef32<Handle> fHandle;
};
struct CellDate {
    int16_t fDay, fMonth, fYear;
};
struct CellArray {
    int32_t fNbElements;
    KzRef32<Handle> fData;
    int16_t fCurrent;
};
struct CellInteger64 {
    uint32_t fHigh, fLow;
};
struct CellStringField {
    uint8_t fString[kStringFieldSize];
};
struct CellString {
    int16_t fSize; // the capacity, at most 255
    uint8_t fString[256];
};

union ShortPayload {
    uint8_t fBytes[kShortCellPayload];
    double fReal;
    CellText fText;
    CellSizedHandle fPicture;
    CellSizedHandle fBlob;
    CellDate fDate;
    uint8_t fBoolean;
    int16_t fInteger;
    int32_t fLongint;
    int32_t fTime;
    CellArray fArray;
    KzRef32<Handle> fPointer;
    KzRef32<Handle> fCompound;
    CellInteger64 fInteger64;
};

union LongPayload {
    uint8_t fBytes[kLongCellPayload];
    double fReal;
    CellText fText;
    CellSizedHandle fPicture;
    CellSizedHandle fBlob;
    CellDate fDate;
    uint8_t fBoolean;
    int16_t fInteger;
    int32_t fLongint;
    int32_t fTime;
    CellArray fArray;
    KzRef32<Handle> fPointer;
    KzRef32<Handle> fCompound;
    CellInteger64 fInteger64;
    CellStringField fStringField;
    CellString fString;
};

// The elements of two-dimensional arrays, sort copies and parameter scratch cells.
struct ShortValueCell {
    ValueKind fType;
    uint8_t fFiller;
    ShortPayload uValue;
};

// Variables, method parameters and results, command results: wherever an inline string may be.
struct ValueCell {
    ValueKind fType;
    uint8_t fFiller;
    LongPayload uValue;
};
#pragma pack(pop)

static_assert(sizeof(ShortValueCell) == 12 && alignof(ShortValueCell) <= 2, "short value cell");
static_assert(sizeof(ValueCell) == 260 && alignof(ValueCell) <= 2, "long value cell");
static_assert(offsetof(ShortValueCell, uValue) == kCellHeadSize &&
                  offsetof(ValueCell, uValue) == kCellHeadSize,
              "one head");
static_assert(sizeof(CellArray) == 10 && sizeof(CellString) == 258 && sizeof(CellText) == 6 &&
                  sizeof(CellSizedHandle) == 8 && sizeof(CellInteger64) == 8,
              "cell payloads");
