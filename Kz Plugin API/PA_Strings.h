// Formats, evaluation and string services.
#pragma once

#include "KzPluginTypes.h"

// Converts string1 (of kind1 in charSet1) into string2's place (kind2 in charSet2), by the host
// (service 424); the last error from the host.
void PA_ConvertStrings(const char* string1, PA_StringKind kind1, PA_CharSet charSet1, char* string2,
                       PA_StringKind kind2, PA_CharSet charSet2);
