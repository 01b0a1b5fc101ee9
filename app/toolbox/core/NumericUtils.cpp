#include "toolbox/core/NumericUtils.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "toolbox/core/PStringUtils.h"
#include "toolbox/core/StoredFields.h"

uint32_t gBufferSerial = 0;

namespace {

const int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// The length-byte string as a zero-terminated one, in a buffer of our own: a zero byte among
// the characters must not cut the caller's string when it is turned back.
struct CStringCopy {
    char text[kPascalBufferSize];
    explicit CStringCopy(const unsigned char* string) {
        std::memcpy(text, string, static_cast<size_t>(string[0]) + 1);
        PascalToCStringInPlace(reinterpret_cast<unsigned char*>(text));
    }
};

} // namespace

int16_t XorChecksum16(const void* block, int32_t length) {
    if (length <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(block);
    const uint32_t words = (static_cast<uint32_t>(length) & 0xFFFF) / 2;
    // Eight bytes at a time: the XOR of the words as the host reads them, folded to 16 bits, is
    // the XOR of the big-endian words with its two bytes in the host's order.
    // Four words of eight bytes at a time into four sums, which the processor keeps apart (and a
    // compiler may hold in one vector register), then one at a time.
    uint64_t lanes[4] = {0, 0, 0, 0};
    uint32_t i = 0;
    for (; i + 16 <= words; i += 16) {
        uint64_t chunk[4];
        std::memcpy(chunk, p + 2 * i, sizeof chunk);
        for (int k = 0; k < 4; ++k)
            lanes[k] ^= chunk[k];
    }
    uint64_t wide = lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3];
    for (; i + 4 <= words; i += 4) {
        uint64_t chunk;
        std::memcpy(&chunk, p + 2 * i, sizeof chunk);
        wide ^= chunk;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    uint16_t sum = LoadU16BE(reinterpret_cast<const uint8_t*>(&wide) +
                             (std::endian::native == std::endian::little ? 0 : 6));
    for (; i < words; ++i)
        sum ^= LoadU16BE(p + 2 * i);
    return static_cast<int16_t>(sum);
}

uint16_t NextBufferSerial() {
    ++gBufferSerial;
    return static_cast<uint16_t>(gBufferSerial & 0xFFFF);
}

uint32_t* IncrementWide(uint32_t* counter) {
    if (counter[1] == 0xFFFFFFFF) ++counter[0];
    ++counter[1];
    return counter;
}

double NaturalLog(const double* x) {
    return std::log(*x);
}

double Exponential(const double* x) {
    return std::exp(*x);
}

double Cosine(const double* x) {
    return std::cos(*x);
}

double Sine(const double* x) {
    return std::sin(*x);
}

double Tangent(const double* x) {
    return std::tan(*x);
}

double ArcTangent(const double* x) {
    return std::atan(*x);
}

double RaiseToPower(const double* x, const double* y) {
    return std::pow(*x, *y);
}

double RoundToNearestInt(const double* x) {
    // Not rint: the compiler may expand that inline as if rounding were always to nearest.
    return std::nearbyint(*x);
}

int32_t RoundToLong(const double* x) {
    return rinttol(*x);
}

int16_t RoundToShort(const double* x) {
    return static_cast<int16_t>(static_cast<uint16_t>(rinttol(*x) & 0xFFFF));
}

void SetRoundingMode(int16_t index) {
    if (index >= kRoundToNearest && index <= kRoundTowardZero)
        std::fesetround(kRoundingModes[index]);
}

void NumberToDecimalString(const decform* form, double x, unsigned char* string) {
    decimal d;
    num2dec(form, x, &d);
    dec2str(form, &d, reinterpret_cast<char*>(string));
    CToPascalStringInPlace(reinterpret_cast<char*>(string));
}

double DecimalStringToNumber(const unsigned char* string) {
    const CStringCopy copy(string);
    int16_t index = 0;
    int16_t validPrefix = 0;
    decimal d;
    str2dec(copy.text, &index, &d, &validPrefix);
    return dec2num(&d);
}

void ScanDecimalNumber(const unsigned char* string, int16_t* position, void* /*unused*/,
                       uint8_t* validPrefix) {
    if (*position < 1 || *position > string[0] + 1) {
        *validPrefix = 0;
        return;
    }
    const CStringCopy copy(string);
    int16_t index = static_cast<int16_t>(*position - 1);
    int16_t prefix = 0;
    decimal d;
    str2dec(copy.text, &index, &d, &prefix);
    *position = static_cast<int16_t>(index + 1);
    *validPrefix = prefix != 0 ? 1 : 0;
}
