// The plug-in's own dispatcher: it offers no command and no area, so every message the entry
// point passes on, the hand-shake included, returns at once without touching the result.
#include <KzPluginAPI.h>

void PluginMain(int32_t, PA_PluginParameters) {}
