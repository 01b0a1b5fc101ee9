#include "toolbox/core/BitUtils.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "toolbox/core/StoredFields.h"

int32_t gNextSetBitNumber = 0;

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
    int32_t count = 0;
    WalkSetBits(static_cast<const uint8_t*>(table), 0, n, [&](int32_t) {
        ++count;
        return true;
    });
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

void NextSetBits(const uint8_t** cursor, int16_t* bitOffset, int32_t* positions, int32_t wanted) {
    if (wanted <= 0) return;
    const uint8_t* p = *cursor;
    int32_t offset = *bitOffset;
    int32_t number = gNextSetBitNumber;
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
    *cursor = p;
    *bitOffset = static_cast<int16_t>(offset);
    gNextSetBitNumber = number;
}

int32_t LongestClearRun(Handle page) {
    if (page == nullptr || *page == nullptr || GetHandleSize(page) < kAllocationPageBytes) return 0;
    return LongestClearRunInPage(*page);
}

int32_t LongestClearRunInPage(const void* page) {
    if (page == nullptr) return 0;
    const auto* t = static_cast<const uint8_t*>(page);
    int32_t longest = 0;
    int32_t run = 0;
    auto endRun = [&] {
        if (run > longest) longest = run;
        run = 0;
    };
    for (int32_t word = 0; word < kAllocationPageBytes / 4; ++word) {
        const uint32_t w = LoadU32Native(t + 4 * word);
        if (w == 0) {
            run += 32;
            continue;
        }
        if (w == kAllOnes) {
            endRun();
            continue;
        }
        for (int32_t byte = 4 * word; byte < 4 * word + 4; ++byte) {
            const uint8_t b = t[byte];
            if (b == 0) {
                run += 8;
            } else if (b == 0xFF) {
                endRun();
            } else {
                for (int32_t bit = 0; bit < 8; ++bit) {
                    if (b & (1u << bit))
                        endRun();
                    else
                        ++run;
                }
            }
        }
    }
    endRun();
    return longest;
}

int32_t FindClearRun(const void* page, int32_t* run, int32_t wanted) {
    const auto* t = static_cast<const uint8_t*>(page);
    int32_t length = *run > 0 ? *run : 0;
    int32_t start = length > 0 ? -1 : 0;
    bool done = false;
    for (int32_t word = 0; word < kAllocationPageBytes / 4 && !done; ++word) {
        const uint32_t w = LoadU32Native(t + 4 * word);
        if (w == kAllOnes) {
            length = 0;
            start = (word + 1) * 32;
            continue;
        }
        if (w == 0) {
            length += 32;
        } else {
            for (int32_t byte = 4 * word; byte < 4 * word + 4 && !done; ++byte) {
                const uint8_t b = t[byte];
                if (b == 0) {
                    length += 8;
                } else if (b == 0xFF) {
                    if (length >= wanted) {
                        done = true;
                    } else {
                        length = 0;
                        start = (byte + 1) * 8;
                    }
                } else {
                    for (int32_t bit = 0; bit < 8; ++bit) {
                        if (b & (1u << bit)) {
                            if (length >= wanted) {
                                done = true;
                                break;
                            }
                            length = 0;
                            start = byte * 8 + bit + 1;
                        } else {
                            ++length;
                        }
                    }
                }
            }
        }
        if (length >= wanted) done = true;
    }
    *run = length;
    return start;
}
