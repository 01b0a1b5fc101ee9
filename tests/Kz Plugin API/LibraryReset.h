// Brings the library linked into a test program back to its load-time state.
#pragma once

namespace kztest {

void ResetLibraryState();

} // namespace kztest
