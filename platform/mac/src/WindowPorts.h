// The ports that windows own. Internal.
#pragma once

#include <kzmac/QDPorts.h>

namespace kzplat::ports {

// A port for a window whose content is the rectangle (global): its bounds are the content's
// size at local (0, 0). Null when no memory is left.
CGrafPtr NewWindowPort(const Rect& content);
// Only a window's port is disposed of here; DisposePort refuses it.
void DisposeWindowPort(CGrafPtr port);

} // namespace kzplat::ports
