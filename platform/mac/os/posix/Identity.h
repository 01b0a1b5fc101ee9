// The identity seam's hooks for the rest of the stand-in layer. Internal.
#pragma once

#include <string>

namespace kzplat::identity {

// Notes a file the stand-ins open, while the fake identity records.
void NoteFileOpen(const std::string& path, bool write);
// Back to the system's calls, nothing recorded.
void Reset();

} // namespace kzplat::identity
