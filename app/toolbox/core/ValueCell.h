// The language's value cell: a kind byte, a flag byte and a payload of 10 bytes (short cell) or
// 258 bytes (long cell), packed to 2 bytes, laid out like the plug-in API's variable. It lives
// in the core because layers below the language store cells: process records, the typed value
// stream of the database files, the bounds of index searches. The kinds' meaning and the
// operations on cells are the language's.
#pragma once

#include <kzmac/QuickDraw.h>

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
constexpr int32_t kStringFieldMax = 81;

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
struct CellString {
    int16_t fSize;
    uint8_t fString[256];
};

template <int32_t PayloadSize> struct ValueCellOf {
    ValueKind fType;
    uint8_t fFiller;
    union {
        uint8_t fBytes[PayloadSize];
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
    } uValue;
};
#pragma pack(pop)

using ShortValueCell = ValueCellOf<kShortCellPayload>;
using ValueCell = ValueCellOf<kLongCellPayload>;
static_assert(sizeof(ShortValueCell) == 12, "short value cell");
static_assert(sizeof(ValueCell) == 260, "long value cell");
static_assert(sizeof(CellArray) == 10 && sizeof(CellString) == 258, "cell payloads");
