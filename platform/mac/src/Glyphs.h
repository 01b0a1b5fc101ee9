// The glyphs of the font stand-in: every family draws as one monospaced face at the fixed
// advances, monochrome, each glyph kept inside its character cell. Internal.
#pragma once

#include <kzmac/QDPorts.h>

#include "Raster.h"

namespace kzplat::glyphs {

struct TextInk {
    int16_t size = 0; // 0: the default size
    Style face = normal;
    int16_t mode = srcOr;
    uint32_t fore = 0;
    uint32_t back = 0xFFFFFF;
};

// Draws the Mac Roman bytes from the pen (h, v), v being the baseline, through the area. The
// cell of a character is its advance wide, from ascent above the baseline to descent below.
void DrawRun(raster::Surface& s, const raster::Area& through, int32_t h, int32_t v,
             const char* text, int32_t count, const TextInk& ink);

// Box glyphs (each printable character a frame of its cell above the baseline) in place of the
// outline font, so that pixel goldens never depend on the font renderer. Also on when the
// environment has KZ_TEST_GLYPHS=box, or when the font file cannot be read.
void SetBoxes(bool on);
bool Boxes();
// Back to what the environment asks.
void Reset();

} // namespace kzplat::glyphs
