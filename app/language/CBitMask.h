// A set of the 256 character codes below 256, kept as 32 bytes, bit i being bit 7 - (i mod 8)
// of byte i / 8 (most significant bit first). A code of 256 or more is never in the set.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class CBitMask : public VObject {
public:
    static constexpr int32_t kBitCount = 256;

    // The bytes come from the memory manager; without them the set stays empty.
    CBitMask();
    ~CBitMask() override;
    CBitMask(const CBitMask&) = delete;
    CBitMask& operator=(const CBitMask&) = delete;

    void Set(uint32_t code);
    void Clear(uint32_t code);
    bool Has(uint32_t code) const;
    // The 32 bytes, null when they could not be had.
    const uint8_t* Bytes() const { return fBits; }

private:
    int32_t fBitCount = kBitCount;
    uint8_t* fBits = nullptr;
};
