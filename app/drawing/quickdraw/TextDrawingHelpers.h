// Plain text helpers of the current port (its font, size and face): one line cut to a width
// with a trailing "...", the break point of a line at a width, a wrapped text box drawn and
// measured, and the navigation keys of classic TextEdit fields. Texts are bytes in the system
// script; carriage return (13) ends a paragraph.
//
// Width tables: entry i is the width of the first i bytes, one entry more than bytes measured.
// Up to 255 bytes are measured in a table on the stack; longer runs take a block of
// (n + 1) * 2 bytes, freed before returning.
//
// With two-byte text (gTwoByteText) no line and no cut ends between the two bytes of a
// character, and lines break through the Script Manager's StyledLineBreak.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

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
// Draws the text in the box with its baseline at (left + inset, top + ascent) for a box at
// most one and a half lines tall: its first paragraph (up to 1000 bytes), cut to the box's
// width. A taller box takes lines broken at the width, one every line height, while their top
// is above the box's bottom. Alignment: teFlushLeft, or teFlushDefault on a left-to-right
// system, one pixel in from the left; teFlushRight (and teFlushDefault right to left) flush
// right without trailing blanks; teCenter centred; any other code at the left edge.
void DrawWrappedTextBox(const void* text, int32_t length, const Rect* box, int16_t align);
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

// Modifier bits the key filter reads.
constexpr uint16_t kFilterShiftKey = 0x200;
constexpr uint16_t kFilterCommandKey = 0x100;

// One key for a classic TextEdit field: Home (1) and End (4) go to the line's ends (with
// Command the text's), the arrows move by character (with Command by word) and, with Shift,
// extend the selection from its anchor; the help, page and function keys (5, 11, 12, 16) are
// dropped; forward delete (127) deletes the selection or the next character; every other key
// goes to TEKey. The filter keeps the record it saw last and the selection's anchor.
void FilterTextEditKey(int16_t key, uint16_t modifiers, TEHandle te);
// Steps over the record's text, in byte offsets: to the word boundary before or after the
// position (over blanks, then over characters of one kind: word characters or not), to the
// start of the next or previous character, and to the start of the line holding the position
// (next: of the line after it; the last line's start when there is none).
int32_t PrevWordBoundary(int32_t pos, TEHandle te);
int32_t NextWordBoundary(int32_t pos, TEHandle te);
int32_t NextCharBoundary(int32_t pos, TEHandle te);
int32_t PrevCharBoundary(int32_t pos, TEHandle te);
int32_t LineStartOf(int32_t pos, TEHandle te, bool next);
// Forgets the record the filter saw last (a record disposed of may come back at its address).
void ResetTextEditKeyFilter();
bool IsTextEditKeyFilterAtStart();
