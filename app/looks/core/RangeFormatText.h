// The range of a thermometer, ruler or dial as its display format keeps it, and the room its
// graduation labels take.
//
// The format is a length-byte text of fields separated by the application's separator string
// (the first of gSeparatorStrings): minimum, maximum, graduation step and a fourth value (reals
// in the system's decimal notation, an empty field 0), the option word (an integer, empty 0),
// then everything after the fifth separator, whole: the label format. A missing separator
// makes the rest of the text the current field, so every field after it is empty.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Option bits of the range format.
constexpr int16_t kRangeScaleBefore = 0x01; // labels above (horizontal) or left (vertical)
constexpr int16_t kRangeShowLabels = 0x02;
constexpr int16_t kRangeShowTicks = 0x10;

// The label text measured when the format gives none.
constexpr uint8_t kDefaultRangeLabel[] = "\00599999";
// Room between a label and the object's edge.
constexpr int16_t kRangeLabelGap = 5;

// Step, fourth value, options and label format may each be null; the fields are read in any
// case. The label format is the whole rest, up to 255 characters.
void ParseRangeFormat(ConstStr255Param format, double* minimum, double* maximum, double* step,
                      double* fourth, int16_t* options, Str255 labelFormat);

// Shrinks r by the room the labels need with the port's current font, when the options ask
// for ticks or labels: a line height + 5 on the scale's side and half the label's width + 5
// at each end (wider than high), or the label's width + 5 on the scale's side and half a line
// height at each end. An empty label measures as "99999".
void ReserveTitleSpace(Rect* r, int16_t options, ConstStr255Param label);
