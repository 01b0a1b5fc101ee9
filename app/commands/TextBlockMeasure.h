// The size of a block of text as the built-in text commands measure it: widths under the theme
// font of the current port (drawing state active, the system's text encoding), and for each line
// the port font's ascent, descent and leading.
#pragma once

#include <cstdint>

// The widest line into *width and the sum of the line heights into *height. Lines end at
// carriage returns when split is set; without keepWhole a line wider than a positive widthLimit
// breaks after its last space that fits (or, without one, after the last character that fits).
// With split clear and keepWhole set the whole text is one line whatever the limit. An empty
// text is one empty line: width 0, one line's height.
void MeasureTextBlock(const uint8_t* text, int32_t length, int16_t* width, int16_t* height,
                      int16_t widthLimit, bool split, bool keepWhole);
