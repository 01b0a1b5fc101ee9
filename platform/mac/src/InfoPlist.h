// The string entries of a bundle's Info.plist (an XML property list). Internal.
#pragma once

#include <map>
#include <string>

namespace kzplat::bundles {

// The <string> values of the top-level dictionary by key; other values are skipped.
// False when the text is not a property list with a dictionary.
bool ReadInfoPlistStrings(const std::string& xml, std::map<std::string, std::string>& out);

} // namespace kzplat::bundles
