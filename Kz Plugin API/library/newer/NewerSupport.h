// What the newer generation's own functions share: the element access of the arrays they
// write and the parameters of command and area calls, each held to what is really there.
#pragma once

#include <cstring>

#include "LibraryState.h"

namespace kzpa {

// The address of element i of an array of `kind` whose elements are `size` bytes: null unless
// the variable is of that kind, has a data handle, 0 <= i <= its count and the element lies
// inside the data handle as the memory manager knows it.
char* NewerElement(const PA_Variable& array, uint8_t kind, int32_t i, size_t size);

// The first parameter of an area call, the event; null for a call without one.
PA_Event* AreaEventOf(PA_PluginParameters params);

// Parameter `index` (from 1) of a command call; null without a parameter array or below 1.
void* CommandParameter(PA_PluginParameters params, int16_t index);

// The Unistring in a variable's value (kind 33), or written there.
PA_Unistring UnistringOf(const PA_Variable& variable);

// Removes the interprocess prefix (the lozenge or "<>", with at least one unit after it) of a
// name in fUName; answers how many units went.
int StripInterprocessName(PA_Unichar (&name)[256]);

} // namespace kzpa
