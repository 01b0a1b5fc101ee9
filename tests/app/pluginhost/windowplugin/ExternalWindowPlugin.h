// What the external-window test plug-in's window routine takes and answers: by its action it opens
// an external window through PA_OpenPluginWindow for the area routine named, with the title and
// rectangle, gives the window the title through PA_SetPluginWindowTitle, or closes it through
// PA_ClosePluginWindow; it answers the window and the library's last error.
#pragma once

#include <cstdint>

namespace kzwindowplugin {

// The routine after the six area routines.
constexpr int16_t kOpenRoutine = 7;

enum WindowAction : int16_t { kOpenWindow = 0, kTitleWindow = 1, kCloseWindow = 2 };

struct OpenRequest {
    int16_t action; // WindowAction
    char areaRoutine[32];
    char title[32];
    int16_t top, left, bottom, right;
    void* window;
    int16_t lastError;
};

} // namespace kzwindowplugin
