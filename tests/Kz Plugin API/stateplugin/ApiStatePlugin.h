// What the state test plug-in reports of its library's state (routine 1), and the routines of
// that plug-in: 2 changes its settings and makes a host call fail.
#pragma once

#include <cstdint>

namespace kzstateplugin {

constexpr int32_t kReportRoutine = 1;
constexpr int32_t kChangeRoutine = 2;

struct Report {
    int32_t lastError;
    int32_t charSet;
    int32_t stringKind;
    int32_t nullTerminatedText;
    int32_t pointerBlockSize;
    uint32_t hostVersion;
    int32_t initMessages; // how many -1 and -200 PluginMain received
};

} // namespace kzstateplugin
