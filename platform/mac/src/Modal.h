// Modal requests that no script answers. Internal to the stand-in layer.
#pragma once

#include <string>

namespace kzplat::modal {

// Hands the text to the test's handler, or to standard error.
void ReportUnscripted(const std::string& text);

} // namespace kzplat::modal
