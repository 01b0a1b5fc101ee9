// Small arithmetic shared by the grid's files. Positions and sizes are worked out in
// 64 bits so that sums of 32-bit edges cannot wrap, then brought back to 32 bits here.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

// A 64-bit position or size as the nearest 32-bit value.
inline int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
