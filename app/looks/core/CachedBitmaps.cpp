#include "looks/core/CachedBitmaps.h"

#include <algorithm>

#include "looks/core/LooksServices.h"

namespace {

constexpr int32_t kMaxCoordinate = 32767;

} // namespace

int32_t VCachedBitmap::GetWidth() const {
    return 0;
}

int32_t VCachedBitmap::GetHeight() const {
    return 0;
}

void VCachedBitmap::Draw(const Rect&, int16_t, const RGBColor*, const RGBColor*, bool) {}

void VCachedBitmap::DrawTiled(const Rect& rect, int16_t mode, const RGBColor* fore,
                              const RGBColor* back, bool transparent) {
    const int32_t width = GetWidth(), height = GetHeight();
    if (width <= 0 || height <= 0) return;
    for (int32_t top = rect.top; top < rect.bottom; top += height) {
        for (int32_t left = rect.left; left < rect.right; left += width) {
            const Rect tile{static_cast<int16_t>(top), static_cast<int16_t>(left),
                            static_cast<int16_t>(std::min(top + height, kMaxCoordinate)),
                            static_cast<int16_t>(std::min(left + width, kMaxCoordinate))};
            Draw(tile, mode, fore, back, transparent);
        }
    }
}

void VCachedBitmap::DisposeImages() {}

VCachedBitmap* GetApplicationBitmap(int16_t number) {
    return LooksFormObjects().GetResBitmap(number);
}

VCachedBitmap* NewCachedBitmap(PicHandle picture, Handle mask) {
    if (!picture) return nullptr;
    return LooksFormObjects().NewCachedBitmap(picture, mask);
}
