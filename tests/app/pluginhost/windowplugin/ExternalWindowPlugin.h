// What the external-window test plug-in's opening routine takes and answers: it opens an external
// window through PA_OpenPluginWindow for the area routine named, with the title and rectangle, and
// answers the window and the library's last error.
#pragma once

#include <cstdint>

namespace kzwindowplugin {

// The routine after the six area routines.
constexpr int16_t kOpenRoutine = 7;

struct OpenRequest {
    char areaRoutine[32];
    char title[32];
    int16_t top, left, bottom, right;
    void* window;
    int16_t lastError;
};

} // namespace kzwindowplugin
