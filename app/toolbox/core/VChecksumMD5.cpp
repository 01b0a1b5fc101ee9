/*
 * Computes an MD5 digest over bytes that arrive in pieces. AddBytes counts the bits, collects the
 * bytes in fBlock and hands each full 64-byte block to Transform, which folds it into fState.
 * GetDigest sends the padding and the bit count down the same path, then writes the state out. The
 * fill position in fBlock is not stored but worked out from fBitCount, so the two must stay in
 * step.
 */
#include "toolbox/core/VChecksumMD5.h"

#include "toolbox/core/StoredFields.h"

namespace {

constexpr uint32_t kInitialState[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// Rotation amounts of the four rounds, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie between 1 and 31: with 0 the right shift would be by 32, which is undefined. kShift
// holds 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

VChecksumMD5::VChecksumMD5() {
    for (int i = 0; i < 4; ++i)
        fState[i] = kInitialState[i];
}

void VChecksumMD5::Transform() {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadU32LE(fBlock + i * 4);
    uint32_t a = fState[0], b = fState[1], c = fState[2], d = fState[3];
    for (int step = 0; step < 64; ++step) {
        int round = step / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = step;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Step 16 takes word 1 and step 17 word 6, as 86 % 16 is 6.
            k = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * step) % 16;
            break;
        }
        uint32_t rotated = RotateLeft(a + f + x[k] + kSine[step], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    fState[0] += a;
    fState[1] += b;
    fState[2] += c;
    fState[3] += d;
}

void VChecksumMD5::AddBytes(const void* data, int32_t length) {
    if (!data || length <= 0) return;
    uint32_t used = (fBitCount[0] >> 3) & (kMD5BlockSize - 1);
    uint32_t bits = static_cast<uint32_t>(length) << 3;
    fBitCount[0] += bits;
    // The sum wrapped, so a carry goes into the high word. The three top bits that the shift
    // pushed out are added next.
    if (fBitCount[0] < bits) ++fBitCount[1];
    fBitCount[1] += static_cast<uint32_t>(length) >> 29;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < length; ++i) {
        fBlock[used++] = bytes[i];
        if (used == kMD5BlockSize) {
            Transform();
            used = 0;
        }
    }
}

void VChecksumMD5::GetDigest(uint8_t* destination) {
    if (!destination) return;
    uint8_t length[8];
    // The bit count is saved before padding, because AddBytes counts the padding as well.
    Store32LE(length, fBitCount[0]);
    Store32LE(length + 4, fBitCount[1]);
    uint32_t used = (fBitCount[0] >> 3) & (kMD5BlockSize - 1);
    // Leaves room for the 8 count bytes: 3 bytes used take 53 of padding, while 60 used take 60
    // and run into a second block. The result is at least 1, so the 0x80 byte goes in each time.
    uint32_t padding = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[kMD5BlockSize] = {0x80};
    AddBytes(kPadding, static_cast<int32_t>(padding));
    AddBytes(length, 8);
    for (int i = 0; i < 4; ++i)
        Store32LE(destination + i * 4, fState[i]);
}
