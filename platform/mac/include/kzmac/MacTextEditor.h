// The multilingual text engine: its start and end for the process.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

extern "C" {

// A default font for one script: the font's id, its size (all bits set: the script's default
// size), the text encoding and the style bits.
struct TXNMacOSPreferredFontDescription {
    uint32_t fontID;
    Fixed pointSize;
    TextEncoding encoding;
    uint8_t fontStyle;
};

typedef OptionBits TXNInitOptions;

// Starts the engine for the process; a later call replaces the default fonts. paramErr when
// fonts are counted but none are given.
OSStatus TXNInitTextension(const TXNMacOSPreferredFontDescription* iDefaultFonts,
                           ItemCount iCountDefaultFonts, TXNInitOptions iUsageFlags);
// Ends the engine for the process; nothing when it was not started.
void TXNTerminateTextension(void);

} // extern "C"
