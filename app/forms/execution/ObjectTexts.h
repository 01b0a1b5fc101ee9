// The text drawer every runtime form object uses to draw a text in a rectangle.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class VString;

// Draws text in rect through the styled text box with the current port's font, size, face and
// colour: justification -2 (and any value not listed) left, 1 centred, -1 right, 0 right when
// the system text direction is right to left and right-to-left support is on, else left. The
// box is told whether the port is printing, and gets flag as its last argument. An empty text
// draws nothing and answers false; otherwise true.
bool DrawTextInRect(const VString& text, const Rect& rect, int16_t justification, bool flag);
// The text box justification (left 0, centred 1, right 2) the call above draws with.
int32_t TextBoxJustificationOf(int16_t justification);
