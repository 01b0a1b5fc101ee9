// Bit masks, bit tables and the allocation pages of the storage engine's free-space search.
//
// A bit mask of size bytes is one big-endian number: bit i lies in byte size − 1 − i / 8.
// A bit table is read from its first byte on, each byte from its lowest bit: bit i lies in
// byte i / 8. An allocation page is a 4096-bit table in which a set bit marks a used block.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Bytes and bits of an allocation page.
constexpr int32_t kAllocationPageBytes = 512;
constexpr int32_t kAllocationPageBits = kAllocationPageBytes * 8;

// Bit masks; a bit outside 0 to size × 8 − 1 changes nothing and tests as clear.
void SetBitInMask(void* mask, int32_t bit, int32_t size);
void ClearBitInMask(void* mask, int32_t bit, int32_t size);
// The bit's value within its byte when set, else 0.
uint8_t TestBitInMask(const void* mask, int32_t bit, int32_t size);
// Bits first to last inclusive; a negative first counts as 0, last is cut to the mask.
void SetBitRangeInMask(void* mask, int32_t first, int32_t last, int32_t size);

// The bits set in x, counted in a few register steps: std::popcount becomes a call into the
// compiler's support library where the processor's own instruction is not assumed, and the
// counts of record sets and number maps run over millions of bits.
constexpr int BitsSetIn(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}
static_assert(BitsSetIn(0) == 0 && BitsSetIn(~uint64_t{0}) == 64 &&
              BitsSetIn(0x8000000000000001ull) == 2);

// Bit tables. Only the bytes that hold bits 0 to n − 1 (or start to limit − 1) are read.
int32_t CountSetBits(const void* table, int32_t n);
// Writes the numbers of the set bits among bits 0 to n − 1, in increasing order; answers how
// many.
int32_t ListSetBits(const void* table, int32_t* positions, int32_t n);
// First set bit from start on, below limit; −1 when none (or when start is negative).
int32_t FindNextSetBit(const void* table, int32_t start, int32_t limit);
// Number of the (n + 1)-th set bit. The caller guarantees the table holds that many.
int32_t FindNthSetBit(const void* table, int32_t n);
// Index of the first 32-bit word that is not all ones. The caller guarantees one exists.
int32_t FindFirstNonFullLong(const void* table);

// Where an enumeration of set bits stands: the byte, the bit offset in it (8 = the next byte)
// and the number of the bit there. An enumeration starts at the table's first byte, offset 0,
// number 0.
struct SetBitCursor {
    const uint8_t* byte = nullptr;
    int16_t bitOffset = 0;
    int32_t number = 0;
};
// Continues an enumeration of set bits from the cursor: writes the numbers of the next wanted
// set bits and leaves the cursor just after the last one written. The caller guarantees that
// many exist.
void NextSetBits(SetBitCursor* cursor, int32_t* positions, int32_t wanted);

// The longest run of clear bits in the page (0 to 4096); 0 for a handle that is not a page.
int32_t LongestClearRun(Handle page);
// The same over the page's 512 bytes wherever they lie (a block of the database cache).
int32_t LongestClearRunInPage(const void* page);
// Looks for a run of at least wanted clear bits, continuing the run carried in *run from the
// page before. Stores the run's length back and answers its start bit (−1 when it began in an
// earlier page).
int32_t FindClearRun(const void* page, int32_t* run, int32_t wanted);
