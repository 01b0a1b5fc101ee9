/*
 * Reports the selection as not accepted and leaves the caller's bytes untouched.
 */
#include "maintenance/window/AIndexSelectDial.h"

bool SelectIndexes(uint8_t*, int32_t, bool) {
    return false;
}
