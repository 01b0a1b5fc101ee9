#include "language/CBitMask.h"

#include <kzmac/MacMemory.h>

namespace {

uint8_t BitOf(uint32_t code) {
    return uint8_t(0x80u >> (code % 8));
}

} // namespace

CBitMask::CBitMask() : fBits(reinterpret_cast<uint8_t*>(NewPtrClear(kBitCount / 8))) {}

CBitMask::~CBitMask() {
    if (fBits) DisposePtr(reinterpret_cast<Ptr>(fBits));
}

void CBitMask::Set(uint32_t code) {
    if (fBits && code < uint32_t(fBitCount)) fBits[code / 8] |= BitOf(code);
}

void CBitMask::Clear(uint32_t code) {
    if (fBits && code < uint32_t(fBitCount)) fBits[code / 8] &= uint8_t(~BitOf(code));
}

bool CBitMask::Has(uint32_t code) const {
    return fBits && code < uint32_t(fBitCount) && (fBits[code / 8] & BitOf(code)) != 0;
}
