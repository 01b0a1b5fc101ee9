// What the control trackers and the picture buttons share about the object a click reaches:
// below both, so that each tracks its own controls.
#pragma once

#include <kzmac/MacTypes.h>

#include "shell/windows/FormRecords.h"

class VFormObject;

namespace controltrackers {
// The runtime object of a live active-object record, or null.
VFormObject* ActiveObjectOf(FormRecordHandle record);
// The global point in the local coordinates of the object's window (unchanged without one).
Point ToLocal(VFormObject* object, Point global);
} // namespace controltrackers
