// A bundle's Info.plist: read as a property list, and its string values.
#pragma once

#include <kzmac/CFPropertyList.h>
#include <kzmac/Files.h>

// The longest path of a bundle's Info.plist that is read.
constexpr size_t kMaxInfoPlistPath = 3744;

// The dictionary of the bundle's "Contents/info.plist" (the caller releases it), or null: for
// a path longer than kMaxInfoPlistPath, and, with a line on standard error, when the file
// cannot be read or parsed.
CFDictionaryRef LoadInfoPlist(const FSSpec& bundle);
// The string value of the key as a length-byte string in the system's encoding (at most 254
// characters); false, and an empty string, when the key has no string value.
bool CopyInfoPlistString(CFDictionaryRef list, CFStringRef key, Str255 out);
