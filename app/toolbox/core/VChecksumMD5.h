// MD5 message digest (RFC 1321) over bytes added in any number of pieces.
#pragma once

#include "toolbox/core/VObject.h"

#include <cstdint>

constexpr int32_t kMD5DigestSize = 16;
constexpr int32_t kMD5BlockSize = 64;

// Used once: after GetDigest a new digest takes a new object.
class VChecksumMD5 : public VObject {
public:
    VChecksumMD5();

    void AddBytes(const void* data, int32_t length);
    // Pads the message and writes the 16-byte digest.
    void GetDigest(uint8_t* destination);

private:
    void Transform();

    uint32_t fBitCount[2] = {0, 0}; // low word first
    uint32_t fState[4];
    uint8_t fBlock[kMD5BlockSize] = {};
};
