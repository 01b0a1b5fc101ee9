// The QuickDraw text flags: kept and answered, nothing draws differently by them.
#include <kzmac/QDPorts.h>

namespace {

uint32_t gTextFlags = 0;

} // namespace

namespace kzplat::ports {

void ResetTextFlags() {
    gTextFlags = 0;
}

} // namespace kzplat::ports

extern "C" {

uint32_t QDSwapTextFlags(uint32_t newFlags) {
    const uint32_t old = gTextFlags;
    gTextFlags = newFlags;
    return old;
}

} // extern "C"
