// The host's serial devices. Internal to the stand-in layer.
#pragma once

#include <string>
#include <vector>

namespace kzplat::os {

constexpr const char* kTtyClassFolder = "/sys/class/tty";

// The kernel names of the tty class entries backed by a device, in name order.
std::vector<std::string> SerialDeviceNames(const std::string& ttyClassFolder);

} // namespace kzplat::os
