/*
 * Turns a text's measured height into its rectangle within a cell area, summing in 64 bits so that
 * the top is clamped before it narrows to 32.
 */
#include "grid/GridColumnDrawing.h"

#include <algorithm>

#include "toolbox/core/VShape.h"

void IGridTextDrawer::MeasureTextSize(const VString& text, int32_t* width, int32_t* height) {
    if (width) *width = 0;
    if (height) *height = std::max(0, MeasureTextHeight(text, INT32_MAX));
}

VRect IGridTextDrawer::PlaceText(const VString& text, const VRect& area, int32_t placement) {
    VRect out;
    PlaceTextRect(out, MeasureTextHeight(text, std::max(0, area.GetWidth())), area, placement);
    return out;
}

// In a rect with top 100 and height 20, a text 13 high is centred at 103 and bottom-placed at 107;
// one 25 high is centred at 98, above the rect.
void PlaceTextRect(VRect& out, int32_t height, const VRect& rect, int32_t placement) {
    const int64_t tall = std::max(0, height);
    int64_t top = rect.GetTop();
    if (placement == kGridPlaceCentred)
        top += (int64_t{rect.GetHeight()} - tall) / 2;
    else if (placement != kGridPlaceTop)
        top += int64_t{rect.GetHeight()} - tall;
    top = std::clamp<int64_t>(top, INT32_MIN, INT32_MAX);
    out = VRect(rect.GetLeft(), static_cast<int32_t>(top), rect.GetWidth(),
                static_cast<int32_t>(tall));
}
