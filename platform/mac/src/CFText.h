// Text and paths of CF objects for the other stand-ins. Internal.
#pragma once

#include <kzmac/CFURL.h>

#include <string>

namespace kzplat::cf {

// False when s is not a live string or does not convert.
bool StringToUTF8(CFStringRef s, std::string& out);
bool URLPath(CFURLRef url, std::string& out);
// Gives a mutable string these characters; false (the string unchanged) for a string that is
// not live and mutable, or without memory.
bool ReplaceCharacters(CFMutableStringRef s, const UniChar* units, size_t count);

} // namespace kzplat::cf
