/*
 * Reads the system highlight colour and maps widget states to icon slots for the looks.
 */
#include "drawing/frameworklooks/VLookHandler.h"

PackedColor SystemHighlightColor() {
    RGBColor c{};
    LMGetHiliteRGB(&c);
    return PackedColorOf(c);
}

int LookIconSlotOfState(int32_t state) {
    // States without a case, such as kWidgetInactive, share slot 0 with the normal state.
    switch (state) {
    case kWidgetOn:
        return 1;
    case kWidgetMixed:
        return 2;
    case kWidgetPressed:
        return 3;
    case kWidgetPressedOn:
        return 4;
    case kWidgetPressedMixed:
        return 5;
    case kWidgetDisabled:
        return 6;
    case kWidgetDisabledOn:
        return 7;
    case kWidgetDisabledMixed:
        return 8;
    default:
        return 0;
    }
}
