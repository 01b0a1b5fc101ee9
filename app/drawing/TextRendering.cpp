/*
 * Holds one process-wide smoothing flag, off until set.
 */
#include "drawing/TextRendering.h"

namespace {
bool gSmooth = false;
} // namespace

void SetSmoothTextRendering(bool smooth) {
    gSmooth = smooth;
}

bool SmoothTextRendering() {
    return gSmooth;
}
