// The package type and creator of a bundle folder.
#pragma once

#include <kzmac/Files.h>

// Both outputs are cleared first; false when the item is missing, cannot be reached as a
// reference or a URL, or is no bundle.
bool GetPackageInfoOfSpec(const FSSpec* spec, OSType* type, OSType* creator);
bool GetPackageInfoOfRef(const FSRef* ref, OSType* type, OSType* creator);
