// Process environment. Internal to the stand-in layer.
#pragma once

#include <string>

namespace kzplat::os {

// The locale name that governs messages: LC_ALL, then LC_MESSAGES, then LANG; empty when none.
std::string MessagesLocaleName();

} // namespace kzplat::os
