// The Unicode strings the host makes for plug-ins of the newer generation. Their characters
// belong to the host, which keeps every one it made until it frees it: a PA_Unistring a plug-in
// hands back counts only when its characters are among those, and only that many units of them
// are ever read.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "KzPluginTypes.h"

// A new Unistring holding `count` units (none for a null `units` or a count of 0 or less); an
// empty one (no characters, length 0) when the memory cannot be had.
PA_Unistring NewHostUnistring(const UniChar* units, int32_t count);
// The characters of a Unistring the host made and still holds, and how many of them the
// Unistring names (its length, held to what the host made); null and 0 for any other.
const UniChar* HostUnistringUnits(const PA_Unistring& string, int32_t* count);
// Frees a Unistring the host made and clears it; false, nothing changed, for any other.
bool DisposeHostUnistring(PA_Unistring& string);

// Frees every Unistring the host holds; and whether it holds none.
void ResetHostUnistrings();
bool HostUnistringsAtStart();
