// A plug-in built on the plug-in API library, for the host's grow-zone cell and quit: routine 1
// installs its grow-zone procedure and answers the one it replaced (an address), routine 2 asks
// the host to quit and answers 1 once the request has returned, routine 3 answers how often its
// grow-zone procedure ran. Every phase message it gets is appended as a line to the file that
// the environment variable KZ_ENV_API_PLUGIN_LOG names.
#include <KzPluginAPI.h>

#include <cstdio>
#include <cstdlib>

namespace {

// What the procedure says it freed.
constexpr long kFreedByPlugin = 123;

long gGrowZoneCalls = 0;

long PluginGrowZone(long) {
    ++gGrowZoneCalls;
    return kFreedByPlugin;
}

void LogMessage(int32_t message) {
    const char* path = std::getenv("KZ_ENV_API_PLUGIN_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%d\n", static_cast<int>(message));
        std::fclose(file);
    }
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (selector < 0) {
        LogMessage(selector);
        return;
    }
    intptr_t* result = params ? params->fResult : nullptr;
    if (!result) return;
    switch (selector) {
    case 1:
        *result = reinterpret_cast<intptr_t>(PA_SetGrowZone(PluginGrowZone));
        break;
    case 2:
        PA_QuitKz();
        *result = 1;
        break;
    case 3:
        *result = gGrowZoneCalls;
        break;
    default:
        break;
    }
}
