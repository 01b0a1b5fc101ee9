/*
 * Draws a picture tiled over a rectangle and hands bitmap requests on to the form-objects service.
 * DrawTiled works through the virtual size getters and the virtual Draw, so a derived class that
 * overrides those gets tiling with them. The requests go to the service installed at the moment of
 * the call.
 */
#include "looks/core/CachedBitmaps.h"

#include <algorithm>

#include "drawing/quickdraw/PictureDrawing.h"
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
    // Only the tiles the port can show are drawn.
    const Rect area = TiledAreaInPort(rect, width, height);
    // The 32-bit counters keep a step near the coordinate limit from wrapping: with width 20, a
    // tile at 32760 has its right edge cut to 32767. The last tile may pass the area: from 0 to 50
    // in steps of 20, it covers 40 to 60.
    for (int32_t top = area.top; top < area.bottom; top += height) {
        for (int32_t left = area.left; left < area.right; left += width) {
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
