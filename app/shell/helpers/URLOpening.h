// Opening a URL for plug-ins and the framework: the text goes to the system's URL opener, which
// opens only web and file URLs.
#pragma once

#include <kzmac/MacTypes.h>

// The owner's signature the URL opener is started with.
constexpr OSType kURLOpenerSignature = 0x4B7A3036; // 'Kz06'

// Hands the zero-terminated URL to the opener: 0 when launched, else its error. A text holding
// a control character is refused here (icNoURLErr) and never reaches the opener.
OSStatus OpenURLText(const char* url);
