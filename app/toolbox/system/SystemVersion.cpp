/*
 * Answers the running system's version as one comparable number built from Gestalt's answers, and
 * keeps it in sSystemVersion, where zero means not yet asked.
 */
#include "toolbox/system/SystemVersion.h"

#include <kzmac/Gestalt.h>

namespace {

constexpr OSType kGestaltMajor = 0x73797331; // 'sys1'
constexpr OSType kGestaltMinor = 0x73797332; // 'sys2'
constexpr OSType kGestaltPatch = 0x73797333; // 'sys3'
constexpr OSType kGestaltBCD = 0x73797376;   // 'sysv'
constexpr int32_t kVersionBase = 0x1000;

int32_t sSystemVersion = 0;

} // namespace

int32_t GetSystemVersion() {
    if (sSystemVersion == 0) sSystemVersion = ComputeSystemVersion();
    return sSystemVersion;
}

void ForgetSystemVersion() {
    sSystemVersion = 0;
}

int32_t ComputeSystemVersion() {
    int32_t major = 0, minor = 0, patch = 0;
    // The three-part answers describe 10.x only; an older system is its four-digit form.
    if (Gestalt(kGestaltMajor, &major) != noErr || major < 10 ||
        Gestalt(kGestaltMinor, &minor) != noErr) {
        int32_t bcd = 0;
        Gestalt(kGestaltBCD, &bcd);
        return bcd;
    }
    if (Gestalt(kGestaltPatch, &patch) != noErr) patch = 0;
    // One hexadecimal digit per part keeps versions in order: 10.4.11 gives 0x1000 + 64 + 11 =
    // 0x104B, below 0x1050 for 10.5.
    return kVersionBase + minor * 16 + patch;
}
