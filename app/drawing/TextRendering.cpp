#include "drawing/TextRendering.h"

namespace {
bool gSmooth = false;
} // namespace

void SetTextFontMapped(bool smooth) {
    gSmooth = smooth;
}

bool TextFontMapped() {
    return gSmooth;
}
