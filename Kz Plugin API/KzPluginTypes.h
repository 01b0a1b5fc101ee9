// The records that the host and the plug-ins exchange in place. Fields keep the order and the
// 2-byte packing of the interface; fields that hold an address or a handle are pointer-sized.
#pragma once

#include <cstdint>

typedef char** PA_Handle;

// The error a host answers for a selector it does not serve.
constexpr int16_t eER_CallNotImplemented = -1;

// The comparison of a query line and the logical operator that joins it to the lines before it
// (one byte each in a query line).
enum PA_QueryComparison : uint8_t {
    eQC_NoOperation = 0,
    eQC_IsEqual = 1,
    eQC_IsDifferent = 2,
    eQC_IsGreater = 3,
    eQC_IsGreaterOrEqual = 4,
    eQC_IsLess = 5,
    eQC_IsLessOrEqual = 6,
    eQC_Contains = 7,
    eQC_NotContains = 8,
};
enum PA_QueryOperator : uint8_t {
    eQO_NoOperator = 0,
    eQO_LogicalAND = 1,
    eQO_LogicalOR = 2,
    eQO_Except = 3,
};

#pragma pack(push, 2)

struct PA_Date {
    int16_t fDay;
    int16_t fMonth;
    int16_t fYear;
};
static_assert(sizeof(PA_Date) == 6, "PA_Date size");

struct PA_Text {
    int16_t fSize;
    PA_Handle fHandle; // pointer-sized: 4 bytes wider than the 32-bit record
};
static_assert(sizeof(PA_Text) == 2 + sizeof(void*), "PA_Text size");

// The parameter block of every host callback. Two fields are pointer-sized (fHandle and the
// text's handle), so the block is 402 bytes plus twice the growth of a pointer.
struct EngineBlock {
    int16_t fTable;
    int16_t fField;
    int32_t fRecord;
    uint8_t fManyToOne;
    uint8_t fOneToMany;
    uint8_t fName[256];
    PA_Handle fHandle;
    int16_t fError;
    int32_t fParam1;
    int32_t fParam2;
    int32_t fParam3;
    int32_t fParam4;
    double fReal;
    int16_t fFiller;
    PA_Date fDate;
    int32_t fLongint;
    int16_t fShort;
    uint8_t fString[82];
    PA_Text fText;
    uint8_t fClearOldVariable;
    uint8_t fNativeReal;
    int16_t fNbSearchLines;
};
static_assert(sizeof(EngineBlock) == 402 + 2 * (sizeof(void*) - 4), "EngineBlock size");

#pragma pack(pop)

// The host's callback: a selector (negative when the block's real is a native double) and the
// block, which carries every answer.
typedef void (*EngineProcPtr)(int32_t selector, EngineBlock* block);
