// The list strings the plug-in host reads (the names of form and object events for the debug
// log), through a reader that the control looks install above it. The default reader, in
// place until then and after removal, reads 'STR#' lists only; any other type answers false.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Item `index` (1-based) of the list resource (type, id) into out; false, with out empty,
// when the item does not exist.
using ListStringReader = bool (*)(ResType type, int16_t id, int16_t index, Str255 out);

// Null puts the default back.
void SetListStringReader(ListStringReader reader);
// The item through the installed reader (the plug-in host's GetResourceListString).
bool ReadListString(ResType type, int16_t id, int16_t index, Str255 out);
