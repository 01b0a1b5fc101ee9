// A plug-in built on the API library that owns form areas and answers through the library's
// area functions, so that the host's area call is seen end to end. Its one area routine:
//   init          reads the properties (the host learns they were read), reference 7000
//   is focusable  answers focusable
//   mouse down    reference = the click, x * 1000 + y; asks for the area's method
//   key down      reference = the key; asks for the next field
//   mouse up      asks for the area's method on the wrong event: reference = the last error
//   update        reference = the rectangle's top * 1000 + left, the name's length in modifiers
//   any other     does not take the event
#include <KzPluginAPI.h>

#include <cstring>

namespace {

void* Reference(int32_t value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

void AreaRoutine(PA_PluginParameters params) {
    switch (PA_GetAreaEvent(params)) {
    case eAE_InitArea: {
        PA_PluginProperties properties;
        PA_GetPluginProperties(params, &properties);
        PA_SetAreaReference(params, Reference(7000));
        break;
    }
    case eAE_IsFocusable:
        PA_SetAreaFocusable(params, 1);
        break;
    case eAE_MouseDown: {
        int16_t x = 0, y = 0;
        PA_GetClick(params, &x, &y);
        PA_SetAreaReference(params, Reference(x * 1000 + y));
        PA_CallPluginAreaMethod(params);
        break;
    }
    case eAE_KeyDown:
        PA_SetAreaReference(params, Reference(static_cast<uint8_t>(PA_GetKey(params))));
        PA_GotoNextField(params);
        break;
    case eAE_MouseUp:
        PA_CallPluginAreaMethod(params);
        PA_SetAreaReference(params, Reference(PA_GetLastError()));
        break;
    case eAE_Update: {
        const PA_Rect rect = PA_GetAreaRect(params);
        PA_SetAreaReference(params, Reference(rect.fTop * 1000 + rect.fLeft));
        char name[256] = {};
        PA_GetAreaName(params, name);
        PA_Event* event = static_cast<PA_Event*>(params->fParameters[0]);
        event->fModifiers = static_cast<int16_t>(std::strlen(name));
        break;
    }
    default:
        PA_DontTakeEvent(params);
        break;
    }
}

} // namespace

void PluginMain(int32_t selector, PA_PluginParameters params) {
    if (selector == 1 && params && params->fParameters) AreaRoutine(params);
}
