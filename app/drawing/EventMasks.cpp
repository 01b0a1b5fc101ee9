/*
 * Picks one of two constant masks; mask must not be null.
 */
#include "drawing/EventMasks.h"

void GetDefaultEventMask(FormEventMask* mask, int32_t, bool enterable) {
    *mask = enterable ? kDefaultEnterableEventMask : kDefaultObjectEventMask;
}
