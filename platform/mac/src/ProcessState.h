// Start state of the Process Manager and the launch record. Internal to the stand-in layer.
#pragma once

#include <kzmac/Processes.h>

namespace kzplat::processes {

enum class Which { None, Current, Desktop };

// Pseudo numbers resolve first; an unknown number is None.
Which Resolve(const ProcessSerialNumber& psn);
void Reset();

} // namespace kzplat::processes

namespace kzplat::launches {
void Reset();
}
