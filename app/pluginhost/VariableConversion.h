// Value cells and the variables exchanged with plug-ins. The two share their kinds and payload
// offsets, but a cell keeps its handles as 4-byte references where a variable has pointer-sized
// handles, and the elements of arrays of arrays (kind 13), texts (18) and pictures (19) hold
// handles too: such an array crosses with a new elements handle in the other side's layout,
// owned by the result (for kind 13 each row of kind 18 or 19 gets its own as well). Every other
// handle is shared, the texts and pictures the elements name included.
//
// A variable comes from a plug-in: its handles count only when they are live handles of the
// memory manager (else none), and sizes and counts are held to them. A picture handle under 6
// bytes (no trailer) is empty; an array count beyond its elements handle is cut to what the
// handle holds; a string array whose element width is below 2 has no elements.
#pragma once

#include <kzmac/MacTypes.h>

#include "KzPluginTypes.h"
#include "toolbox/core/ValueCell.h"

// 0, or memFullErr when an elements handle cannot be made (the result is then undefined, kind
// 5, and owns nothing).
OSErr CellToVariable(const ValueCell& cell, PA_Variable& variable);
OSErr VariableToCell(const PA_Variable& variable, ValueCell& cell);

// Frees the elements handles a conversion made for kinds 13, 18 and 19 (and the rows' of kind
// 13), never the shared ones; the array is left empty with no elements handle.
void DisposeConvertedElements(PA_Variable& variable);
void DisposeConvertedElements(ValueCell& cell);
