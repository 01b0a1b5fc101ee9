// A plug-in whose area routines serve external windows. Each routine follows its row of the
// script below: the event it answers, and the message and modifiers it answers with. Every
// routine but EW_NoInit gives its area the reference 1 on the init; after any other event the
// reference is 1000 plus the event received, so that the host's tests read the last event an
// area heard from the window's entry. The event is read straight from the parameter array
// (event, area rectangle, area name, reference slot, null). Routine 7 is no area routine: it
// opens, titles or closes a window through the library (ExternalWindowPlugin.h).
#include <KzPluginAPI.h>

#include <cstdint>

#include "ExternalWindowPlugin.h"

namespace {

// The routines, in the order of the 'STR#' list.
enum Routine : int32_t {
    kPlain = 1,
    kNoInit,
    kRefuses,
    kSmallestSize,
    kFixedSize,
    kOffscreen,
};

constexpr int16_t kInit = 16;
constexpr int16_t kAnyEvent = -1;

struct ScriptRow {
    int32_t routine;
    int16_t event;
    intptr_t message;
    int16_t modifiers;
};

// The answers: deinit refused (122); the size query answered 200 wide and 150 high, or refused
// (-1), both with modifiers 121; the focus query asking for offscreen updates (1 in the second
// byte).
constexpr ScriptRow kScript[] = {
    {kRefuses, 17, 122, 0},
    {kSmallestSize, 50, (150 << 16) | 200, 121},
    {kFixedSize, 50, -1, 121},
    {kOffscreen, 20, 0x0100, 0},
};

void AnswerFromScript(int32_t routine, PA_Event* event) {
    for (const ScriptRow& row : kScript) {
        if (row.routine != routine || (row.event != kAnyEvent && row.event != event->fWhat))
            continue;
        event->fMessage = row.message;
        event->fModifiers = row.modifiers;
        return;
    }
}

void AreaCall(int32_t routine, void** parameters) {
    auto* event = static_cast<PA_Event*>(parameters[0]);
    auto* reference = static_cast<int32_t*>(parameters[3]);
    if (!event || !reference) return;
    if (event->fWhat == kInit)
        *reference = routine == kNoInit ? 0 : 1;
    else
        *reference = 1000 + event->fWhat;
    AnswerFromScript(routine, event);
}

void OpenThroughLibrary(kzwindowplugin::OpenRequest* request) {
    // The window goes back to the library as the 32-bit reference it came as.
    const auto reference = static_cast<PA_PluginRef>(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(request->window)));
    if (request->action == kzwindowplugin::kTitleWindow) {
        PA_SetPluginWindowTitle(reference, request->title);
        request->lastError = PA_GetLastError();
        return;
    }
    if (request->action == kzwindowplugin::kCloseWindow) {
        PA_ClosePluginWindow(reference);
        request->lastError = PA_GetLastError();
        return;
    }
    PA_Rect rect{request->top, request->left, request->bottom, request->right};
    // References are 32-bit addresses of the host's low arena.
    const PA_PluginRef window = PA_OpenPluginWindow(request->areaRoutine, request->title, rect);
    request->window =
        reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(window)));
    request->lastError = PA_GetLastError();
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (selector == kzwindowplugin::kOpenRoutine) {
        if (params && params->fParameters && params->fParameters[0])
            OpenThroughLibrary(static_cast<kzwindowplugin::OpenRequest*>(params->fParameters[0]));
        return;
    }
    if (selector < kPlain || selector > kOffscreen || !params || !params->fParameters) return;
    AreaCall(selector, params->fParameters);
}
