// String and text parameters of the newer generation: the host passes each as a Unistring, by
// reference, so the plug-in reads it in place and changes it through the host.
#include "NewerSupport.h"

PA_Unistring* PA_GetStringParameter(PA_PluginParameters params, int16_t index) {
    return static_cast<PA_Unistring*>(kzpa::CommandParameter(params, index));
}

void PA_SetStringParameter(PA_PluginParameters params, int16_t index, const PA_Unichar* chars) {
    PA_SetUnistring(PA_GetStringParameter(params, index), chars);
}
