#include "toolbox/system/ByteOrder.h"

#include <algorithm>
#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

template <int N> void SwapEach(void* p, int32_t count) {
    if (!p) return;
    auto* bytes = static_cast<uint8_t*>(p);
    for (int32_t i = 0; i < count; ++i)
        std::reverse(bytes + static_cast<ptrdiff_t>(i) * N,
                     bytes + static_cast<ptrdiff_t>(i + 1) * N);
}

} // namespace

void ByteSwap16InPlace(void* p) {
    SwapEach<2>(p, 1);
}
void ByteSwap32InPlace(void* p) {
    SwapEach<4>(p, 1);
}
void ByteSwap64InPlace(void* p) {
    SwapEach<8>(p, 1);
}
void ByteSwap16Array(void* p, int32_t count) {
    SwapEach<2>(p, count);
}
void ByteSwap32Array(void* p, int32_t count) {
    SwapEach<4>(p, count);
}
void ByteSwap64Array(void* p, int32_t count) {
    SwapEach<8>(p, count);
}

void DoubleToExtended80(const double* value, void* extended) {
    if (!value || !extended) return;
    StoreX80(extended, *value);
}

double Extended80ToDouble(const void* extended, double* value) {
    if (!extended) return 0.0;
    const double result = LoadX80(extended);
    if (value) *value = result;
    return result;
}

void DoublesToExtended80(const double* values, void* extended, int32_t count) {
    if (!values || !extended) return;
    auto* out = static_cast<uint8_t*>(extended);
    for (int32_t i = 0; i < count; ++i)
        DoubleToExtended80(values + i, out + static_cast<ptrdiff_t>(i) * kExtendedRealSize);
}

void Extended80ToDoubles(const void* extended, double* values, int32_t count) {
    if (!values || !extended) return;
    const auto* in = static_cast<const uint8_t*>(extended);
    for (int32_t i = 0; i < count; ++i)
        Extended80ToDouble(in + static_cast<ptrdiff_t>(i) * kExtendedRealSize, values + i);
}
