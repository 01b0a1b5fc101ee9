/*
 * Keeps the context and bar flags; both values start at 0.
 */
#include "forms/objects/VFormScroller.h"

VFormScroller::VFormScroller(VFormContext* context, bool vertical, bool horizontal, bool visible)
    : fContext(context), fVertical(vertical), fHorizontal(horizontal), fVisible(visible) {}
