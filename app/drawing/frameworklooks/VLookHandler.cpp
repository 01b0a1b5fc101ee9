#include "drawing/frameworklooks/VLookHandler.h"

PackedColor SystemHighlightColor() {
    RGBColor c{};
    LMGetHiliteRGB(&c);
    return PackedColorOf(c);
}
