// The frame in the corner right of a list box's header row, above the vertical scroll bar: an
// empty header. The grid view owns it, sizes it and shows it.
#pragma once

#include "ui/VFrame.h"

class VGridRightGadget : public VFrame {
public:
    // No parent and an empty rectangle; the grid view places it.
    VGridRightGadget();

    // The header widget in state 0, with no text and no header flags, one pixel wider than the
    // frame so that its right edge lies outside.
    void DrawBackground(VPainter& painter) override;
};
