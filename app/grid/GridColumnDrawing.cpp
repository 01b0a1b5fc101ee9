#include "grid/GridColumnDrawing.h"

#include <algorithm>

#include "toolbox/core/VShape.h"

void IGridTextDrawer::MeasureTextSize(const VString& text, int32_t* width, int32_t* height) {
    if (width) *width = 0;
    if (height) *height = std::max(0, MeasureTextHeight(text, INT32_MAX));
}

VRect IGridTextDrawer::PlaceText(const VString& text, const VRect& area, int32_t placement) {
    const int64_t height = std::max(0, MeasureTextHeight(text, std::max(0, area.GetWidth())));
    int64_t top = area.GetTop();
    if (placement == kGridPlaceCentred)
        top += (int64_t{area.GetHeight()} - height) / 2;
    else if (placement != kGridPlaceTop)
        top += int64_t{area.GetHeight()} - height;
    top = std::clamp<int64_t>(top, INT32_MIN, INT32_MAX);
    return VRect(area.GetLeft(), static_cast<int32_t>(top), area.GetWidth(),
                 static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX)));
}
