// QuickDraw's linear congruential generator: seed × 16807 modulo 2^31 − 1.
#include <kzmac/QDRandom.h>
#include <kzmac/Test.h>

namespace {

constexpr int64_t kRandomMultiplier = 16807;
constexpr int64_t kRandomModulus = 2147483647;
constexpr int32_t kRandomStartSeed = 1;

int32_t gRandSeed = kRandomStartSeed;

} // namespace

extern "C" {

int16_t Random(void) {
    // Reading the seed as unsigned keeps the remainder nonnegative for negative seeds, and 64 bits
    // hold the product. From seed 1 the first two results are 16807 and 15089.
    const int64_t next =
        (int64_t{static_cast<uint32_t>(gRandSeed)} * kRandomMultiplier) % kRandomModulus;
    gRandSeed = static_cast<int32_t>(next);
    const int16_t low = static_cast<int16_t>(static_cast<uint16_t>(next & 0xFFFF));
    // Mapping -32768 to 0 keeps the range symmetric, -32767 to 32767.
    return low == -32768 ? 0 : low;
}

int32_t GetQDGlobalsRandomSeed(void) {
    return gRandSeed;
}

void SetQDGlobalsRandomSeed(int32_t seed) {
    gRandSeed = seed;
}

} // extern "C"

namespace kzplat {

void ResetRandomForTest() {
    gRandSeed = kRandomStartSeed;
}

} // namespace kzplat
