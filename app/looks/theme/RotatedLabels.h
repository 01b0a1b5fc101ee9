// Labels turned by a quarter turn (or any angle) for tabs on the left and right sides: the
// label is drawn upright into an offscreen world, its pixels are turned into a second world
// and the middle of that world is laid over the destination with the minimum transfer mode,
// so black text darkens what lies below and the white background leaves it as it is.
//
// The pixel rotations work on two pixel maps of one square size and one depth of 8, 16 or 32
// bits; any other pair is left alone.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

// The answer of RotatePixMap when the two maps cannot be turned into one another.
constexpr int16_t kRotateBadDepth = -1;

// Sine and cosine of the angle (degrees) as the rotations use them: the angle is taken
// clockwise on the screen, so +90 gives sine -1. Quarter turns are exact.
void GetRotationSinCos(double angle, double* sine, double* cosine);
// +90: source row r, column k goes to row (width - 1 - k), column r (counter-clockwise).
void RotatePixMapQuarterLeft(PixMapHandle source, PixMapHandle destination);
// -90: source row r, column k goes to row k, column (height - 1 - r) (clockwise).
void RotatePixMapQuarterRight(PixMapHandle source, PixMapHandle destination);
// Any angle, nearest pixel around the centres; destination pixels whose source lies outside
// become white. 0, or kRotateBadDepth (nothing copied) when the depths differ or lie below 8
// bits, or the maps are not the same square.
int16_t RotatePixMap(PixMapHandle source, PixMapHandle destination, double angle);

// Draws the length-byte label, turned by angle degrees, centred in rect of the current port,
// in the port's font, size and face. state is the theme drawing state of the text and encoding
// the label's text encoding. Nothing is drawn when the two offscreen worlds cannot be made.
void DrawRotatedLabel(ConstStr255Param label, const Rect* rect, uint32_t state,
                      TextEncoding encoding, double angle);
