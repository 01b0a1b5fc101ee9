// Plain text helpers of the current port (its font, size and face): one line cut to a width
// with a trailing "...", the break point of a line at a width, and the size a wrapped text
// needs. Texts are bytes in the system script; carriage return (13) ends a paragraph.
//
// Width tables: entry i is the width of the first i bytes, one entry more than bytes measured.
// Up to 255 bytes are measured in a table on the stack; longer runs take a block of
// (n + 1) * 2 bytes, freed before returning.
//
// The two-byte script paths (a break inside a double-byte character) are not built here: these
// helpers treat every byte as one character.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr uint8_t kCarriageReturn = 13;
// Lines are broken over at most this many bytes of a paragraph at a time.
constexpr int32_t kMaxBreakRun = 1000;
constexpr int16_t kStackWidthTableBytes = 255;

// The number of carriage returns in the length-byte string.
int16_t CountReturns(ConstStr255Param text);
// At the pen: the text when narrower than maxWidth (strictly), else its longest start that
// fits with "..." after it, else nothing.
void DrawTruncatedText(const void* text, int16_t length, int16_t maxWidth);
// A binary search for the break point: an upper bound hi (at most n) of the bytes that fit,
// the caller stepping back from it; table receives the widths of the first 0 to hi bytes.
int16_t FindFitLength(int16_t n, const void* text, int16_t* table, int16_t maxWidth);
// The bytes of the first line when the text is broken at the width: at a blank or control
// character when there is one, never 0 bytes for a non-empty text. The whole length when the
// width table's block cannot be had.
int32_t LineBreakLength(const void* text, int32_t length, int32_t width);
// The width and height the text needs when wrapped at maxWidth (both 0 when maxWidth is 0 or
// less); answers the line height.
int16_t MeasureWrappedText(const void* text, int32_t length, int16_t* width, int16_t* height,
                           int16_t maxWidth);
void MeasureWrappedLengthByteText(ConstStr255Param text, int16_t* width, int16_t* height,
                                  int16_t maxWidth);
