// The default value texts of fields and variables: "#D", "#H" and "#N" stand for the current
// date, the current time and the table's next sequence number.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// Replaces the first "#" followed by D or d (today's date, date format 4), H or h (the time of
// day, time format 1) or N or n by its text, the string staying at most 255 characters. The
// database keeps no sequence counter that a default could draw from, so "#N" is removed and the
// text stays a text. Answers kDate, kTime, or kText for every other text; a text without "#",
// ending with it, or with another character after it is left unchanged (kText).
ValueKind ExpandDefaultValueTag(Str255 text, int16_t table, Handle tableList);
