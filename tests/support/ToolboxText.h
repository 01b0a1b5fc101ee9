// Texts of the toolbox's string classes for tests: ASCII or UTF-16 in, plain bytes out.
#pragma once

#include <string>

#include "toolbox/core/VUniString.h"

namespace kztest {

// A UTF-16 text holding each ASCII byte (or each unit) as one character.
VText Text(const std::string& ascii);
VText Text(const std::u16string& units);
// Each character's low byte, as the test wrote it with Text.
std::string Ascii(const VString& s);
// The same for a text that may be null ("").
std::string Ascii(const VString* s);
// The text in the Mac byte set of the current language (at most 511 bytes).
std::string MacText(const VString& s);

} // namespace kztest
