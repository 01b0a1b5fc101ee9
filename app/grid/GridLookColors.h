// The look colours the grid views paint selected rows with, shared by the grid view and the
// running list box.
#pragma once

#include <cstdint>

#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/system/SystemVersion.h"

namespace gridlooks {

// From system 10.3 on, selected rows take the newer look colours.
constexpr int32_t kSystemVersionNewSelection = 0x1030;

inline bool NewSelectionLook() {
    return GetSystemVersion() >= kSystemVersionNewSelection;
}

// The painter's look colour of the code; black without a painter.
inline PackedColor LookColor(VPainter* painter, int32_t code) {
    return painter ? painter->GetLookColor(code) : MakePackedColor(0);
}

} // namespace gridlooks
