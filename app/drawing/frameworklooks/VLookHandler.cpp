#include "drawing/frameworklooks/VLookHandler.h"

namespace {

LookRectDrawer gLookRectDrawer = nullptr;

} // namespace

bool VLookHandler::DrawWidget(VPainter* painter, int32_t, int32_t, int32_t left, int32_t top,
                              int32_t width, int32_t height, const VString*, void*) {
    return DrawUnknownWidget(painter, left, top, width, height);
}

bool VLookHandler::DrawUnknownWidget(VPainter* painter, int32_t left, int32_t top, int32_t width,
                                     int32_t height) {
    if (painter && gLookRectDrawer)
        gLookRectDrawer(painter, GetColor(kLookColorWhite), GetColor(kLookColorBlack), left, top,
                        width, height);
    return true;
}

void SetLookRectDrawer(LookRectDrawer drawer) {
    gLookRectDrawer = drawer;
}

LookRectDrawer GetLookRectDrawer() {
    return gLookRectDrawer;
}

PackedColor SystemHighlightColor() {
    RGBColor c{};
    LMGetHiliteRGB(&c);
    return PackedColorOf(c);
}
