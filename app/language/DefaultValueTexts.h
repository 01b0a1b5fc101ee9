// The default value texts of fields and variables: "#D", "#H" and "#N" stand for the current
// date, the current time and the table's next sequence number.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

// Replaces the first "#" followed by D or d (the current date, in the full numeric form), H or
// h (the current time, hh:mm:ss) or N or n by its text; any other letter after "#" is removed
// with it. The database keeps no sequence counter that a default could draw from, so "#N" is
// removed as well and the text stays a text. Answers kDate, kTime, or kText for every other
// text; a text without "#", or ending with it, is left unchanged (kText).
ValueKind ExpandDefaultValueText(Str255 text, int16_t table, Handle tableList);
