#include "toolbox/core/BitUtils.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFF;

bool MaskBitInRange(int32_t bit, int32_t size) {
    return size > 0 && bit >= 0 && bit / 8 < size;
}

uint8_t* MaskByte(void* mask, int32_t bit, int32_t size) {
    return static_cast<uint8_t*>(mask) + (size - 1 - bit / 8);
}

// Calls visit(bitNumber) for each set bit among bits from to to − 1, skipping whole zero
// words; stops early when visit answers false.
template <typename Visit>
void WalkSetBits(const uint8_t* t, int32_t from, int32_t to, Visit visit) {
    int32_t bit = from;
    while (bit < to) {
        if (bit % 32 == 0 && bit + 32 <= to && LoadU32Native(t + bit / 8) == 0) {
            bit += 32;
            continue;
        }
        if (bit % 8 == 0 && bit + 8 <= to && t[bit / 8] == 0) {
            bit += 8;
            continue;
        }
        if (t[bit / 8] & (1u << (bit % 8)))
            if (!visit(bit)) return;
        ++bit;
    }
}

} // namespace

void SetBitInMask(void* mask, int32_t bit, int32_t size) {
    if (MaskBitInRange(bit, size))
        *MaskByte(mask, bit, size) |= static_cast<uint8_t>(1u << (bit % 8));
}

void ClearBitInMask(void* mask, int32_t bit, int32_t size) {
    if (MaskBitInRange(bit, size))
        *MaskByte(mask, bit, size) &= static_cast<uint8_t>(~(1u << (bit % 8)));
}

uint8_t TestBitInMask(const void* mask, int32_t bit, int32_t size) {
    if (!MaskBitInRange(bit, size)) return 0;
    const uint8_t b = *MaskByte(const_cast<void*>(mask), bit, size);
    return static_cast<uint8_t>(b & (1u << (bit % 8)));
}

void SetBitRangeInMask(void* mask, int32_t first, int32_t last, int32_t size) {
    if (size <= 0) return;
    if (first < 0) first = 0;
    const int64_t top = int64_t{size} * 8 - 1;
    if (last > top) last = static_cast<int32_t>(top);
    for (int32_t bit = first; bit <= last; ++bit)
        SetBitInMask(mask, bit, size);
}

int32_t CountSetBits(const void* table, int32_t n) {
    if (n <= 0) return 0;
    const auto* t = static_cast<const uint8_t*>(table);
    const int32_t bytes = n / 8;
    int32_t count = 0;
    int32_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, t + i, sizeof word);
        count += BitsSetIn(word);
    }
    for (; i < bytes; ++i)
        count += BitsSetIn(t[i]);
    // The last byte's bits below n (bit b of a byte is 1 << b).
    if (n % 8) count += BitsSetIn(t[bytes] & ((1u << (n % 8)) - 1));
    return count;
}

int32_t ListSetBits(const void* table, int32_t* positions, int32_t n) {
    int32_t count = 0;
    WalkSetBits(static_cast<const uint8_t*>(table), 0, n, [&](int32_t bit) {
        positions[count++] = bit;
        return true;
    });
    return count;
}

int32_t FindNextSetBit(const void* table, int32_t start, int32_t limit) {
    if (start < 0) return -1;
    int32_t found = -1;
    WalkSetBits(static_cast<const uint8_t*>(table), start, limit, [&](int32_t bit) {
        found = bit;
        return false;
    });
    return found;
}

int32_t FindNthSetBit(const void* table, int32_t n) {
    if (n < 0) return -1;
    const auto* t = static_cast<const uint8_t*>(table);
    int32_t seen = 0;
    for (int32_t byte = 0;; ++byte) {
        if (t[byte] == 0) continue;
        for (int32_t b = 0; b < 8; ++b)
            if (t[byte] & (1u << b)) {
                if (seen == n) return byte * 8 + b;
                ++seen;
            }
    }
}

int32_t FindFirstNonFullLong(const void* table) {
    const auto* t = static_cast<const uint8_t*>(table);
    int32_t i = 0;
    while (LoadU32Native(t + 4 * static_cast<size_t>(i)) == kAllOnes)
        ++i;
    return i;
}

void NextSetBits(SetBitCursor* cursor, int32_t* positions, int32_t wanted) {
    if (wanted <= 0) return;
    const uint8_t* p = cursor->byte;
    int32_t offset = cursor->bitOffset;
    int32_t number = cursor->number;
    if (offset >= 8) {
        ++p;
        offset = 0;
    }
    while (wanted > 0) {
        if (offset == 0 && *p == 0) {
            ++p;
            number += 8;
            continue;
        }
        const bool set = (*p & (1u << offset)) != 0;
        if (set) {
            *positions++ = number;
            --wanted;
        }
        ++number;
        ++offset;
        if (offset == 8 && wanted > 0) {
            ++p;
            offset = 0;
        }
    }
    cursor->byte = p;
    cursor->bitOffset = static_cast<int16_t>(offset);
    cursor->number = number;
}

int32_t LongestClearRun(Handle page) {
    if (page == nullptr || *page == nullptr || GetHandleSize(page) < kAllocationPageBytes) return 0;
    return LongestClearRunInPage(*page);
}

int32_t LongestClearRunInPage(const void* page) {
    if (page == nullptr) return 0;
    const auto* t = static_cast<const uint8_t*>(page);
    int32_t longest = 0;
    // The clear run that reaches the current word from the words before it.
    int32_t run = 0;
    for (int32_t word = 0; word < kAllocationPageBytes / 4; ++word) {
        // Bit k of the word is bit 32 × word + k of the page.
        const uint32_t w = LoadU32LE(t + 4 * word);
        if (w == 0) {
            run += 32;
            continue;
        }
        // The clear bits below the lowest set bit end the run carried in.
        longest = std::max(longest, run + std::countr_zero(w));
        // The runs between set bits inside the word.
        uint32_t rest = w >> std::countr_zero(w);
        for (;;) {
            const int ones = std::countr_one(rest);
            if (ones >= 32) break;
            rest >>= ones;
            if (rest == 0) break;
            const int zeros = std::countr_zero(rest);
            longest = std::max(longest, zeros);
            rest >>= zeros;
        }
        // The clear bits above the highest set bit start the next run.
        run = std::countl_zero(w);
    }
    return std::max(longest, run);
}

int32_t FindClearRun(const void* page, int32_t* run, int32_t wanted) {
    const auto* t = static_cast<const uint8_t*>(page);
    int32_t length = *run > 0 ? *run : 0;
    int32_t start = length > 0 ? -1 : 0;
    for (int32_t word = 0; word < kAllocationPageBytes / 4; ++word) {
        // Bit k of the word is bit 32 × word + k of the page.
        const uint32_t w = LoadU32LE(t + 4 * word);
        if (w == kAllOnes) {
            length = 0;
            start = (word + 1) * 32;
            continue;
        }
        // Each set bit ends the run before it: the scan stops there when the run is long
        // enough, else a new run starts after the set bits.
        int32_t at = 0;
        while (at < 32) {
            const uint32_t rest = w >> at;
            if (rest == 0) {
                length += 32 - at;
                break;
            }
            const int zeros = std::countr_zero(rest);
            length += zeros;
            at += zeros;
            if (length >= wanted) {
                *run = length;
                return start;
            }
            length = 0;
            at += std::countr_one(rest >> zeros);
            start = word * 32 + at;
        }
        if (length >= wanted) break;
    }
    *run = length;
    return start;
}
