// The plug-in area's name in the newer generation: the host passes it as zero-terminated UTF-16
// in the third parameter of an area call.
#include "NewerSupport.h"

void PA_GetAreaName(PA_PluginParameters params, PA_Unichar* name) {
    if (!name) return;
    const PA_Unichar* areaName = nullptr;
    if (params && params->fParameters)
        areaName = static_cast<const PA_Unichar*>(params->fParameters[2]);
    size_t n = 0;
    if (areaName)
        for (; n < 255 && areaName[n]; ++n)
            name[n] = areaName[n];
    name[n] = 0;
}
