// One item of a string list resource of any type. The resource is a big-endian 16-bit item
// count followed by that many length-byte strings, one after another (the 'STR#' layout); the
// walk never reads past the end of the resource: a list shorter than its count has no item
// beyond what it holds.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The application's lists of event names ('KzK#'): their items may carry a comment after the
// first single-byte ":", which is not part of the name.
constexpr ResType kEventNameListType = 0x4B7A4B23; // 'KzK#'

// Item `index` (1-based) of the list resource of that type and id in the current resource
// chain, into out. False, with out empty, for a missing resource, an index below 1 or above
// the count, or an item that would pass the resource's end.
bool GetIndexedStringOfType(ResType type, int16_t id, int16_t index, Str255 out);

// Puts GetIndexedStringOfType behind the plug-in host's list strings (its event names), and
// takes it away again.
void InstallLookStringServices();
void RemoveLookStringServices();
