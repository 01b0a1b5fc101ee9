#include "grid/VGridRightGadget.h"

#include <cstdint>

#include "drawing/frameworklooks/VLookHandler.h"
#include "toolbox/core/VShape.h"

namespace {

// The look widget of a list header button.
constexpr int32_t kHeaderWidget = 39;

} // namespace

// Without a parent and without bounds a frame is empty at (0, 0).
VGridRightGadget::VGridRightGadget() : VFrame(nullptr, nullptr) {}

void VGridRightGadget::DrawBackground(VPainter& painter) {
    uint32_t flags = 0;
    const VRect rect(0, 0, fWidth + 1, fHeight);
    DrawLookWidget(painter, kHeaderWidget, kWidgetNormal, nullptr, &rect, &flags);
}
