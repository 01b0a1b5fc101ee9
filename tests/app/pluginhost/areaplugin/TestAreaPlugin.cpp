// A plug-in that owns form areas. Its routines 1 and 2 are area routines: they take the five
// area parameters (the event, the area rectangle, the area name, the reference slot, null) and
// answer in the event what they were given, so that the host's tests can read it back:
//   message    the routine number times 1000 plus the event received
//   when       the reference received
//   where      the rectangle's top and left
//   modifiers  the area name's length, or -1 when the fifth parameter is not null
// On the init event it gives the area the reference 7000 plus the number of area calls so far;
// on a mouse-down it adds 1 to the reference. Its data slot counts its area calls.
#include <KzPluginAPI.h>

#include <cstdint>
#include <cstring>

namespace {

int32_t gAreaCalls = 0;

void AreaCall(int32_t routine, void** parameters, intptr_t* data) {
    auto* event = static_cast<PA_Event*>(parameters[0]);
    const auto* rect = static_cast<const PA_Rect*>(parameters[1]);
    const auto* name = static_cast<const uint8_t*>(parameters[2]);
    auto* reference = static_cast<int32_t*>(parameters[3]);
    if (!event || !rect || !name || !reference) return;
    ++gAreaCalls;
    if (data) ++*data;
    const int32_t received = *reference;
    if (event->fWhat == eAE_InitArea)
        *reference = 7000 + gAreaCalls;
    else if (event->fWhat == eAE_MouseDown)
        *reference = received + 1;
    event->fMessage = routine * 1000 + event->fWhat;
    event->fWhen = received;
    event->fWhereV = rect->fTop;
    event->fWhereH = rect->fLeft;
    event->fModifiers = parameters[4] ? int16_t(-1) : int16_t(name[0]);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void KazenPack(int32_t selector, void* argument,
                                                                 intptr_t* data, intptr_t* result) {
    if (selector == -1) {
        auto* bytes = static_cast<uint8_t*>(argument);
        const int32_t level = kPA_APILevel;
        std::memcpy(bytes + 12 + sizeof(void*), &level, sizeof level);
        if (data) *data = 0;
        return;
    }
    if ((selector != 1 && selector != 2) || !argument) return;
    AreaCall(selector, static_cast<void**>(argument), data);
    if (result) *result = -1;
}
