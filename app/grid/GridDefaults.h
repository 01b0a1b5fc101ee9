// The grid's process-wide defaults: the font of columns and the font of headers that have none
// of their own, and the format of columns without one. Made once at start-up by the
// kGridDefaults entry of the process-wide table (InitGridDefaults), destroyed at shut-down; each
// is a newly constructed VGridFont or VGridFormat (style sheet -1, font 1, size 9, no face bits,
// alignment 0, colour -1; five empty texts, the four codes 1).
//
// Before the start-up, after the shut-down, or when one could not be made, its getter answers
// null: a caller then uses a newly constructed object of its own.
#pragma once

struct ProcessWideStart;
class VGridFont;
class VGridFormat;

// Makes the three defaults that are missing; answers whether all three exist.
bool InitGridDefaults();
// Deletes them; safe when they were never made.
void DisposeGridDefaults();
// Brings each existing default back to a newly constructed one's values.
void ResetGridDefaults();
// Whether each exists and holds a newly constructed one's values.
bool AreGridDefaultsAtStart();

VGridFont* DefaultColumnFont();
VGridFont* DefaultHeaderFont();
VGridFormat* DefaultGridFormat();

// kGridDefaults' start in the process-wide table (grid/GridState.h): the three made, the entry
// marked incomplete when one could not be.
void MakeGridDefaults(const ProcessWideStart&);
