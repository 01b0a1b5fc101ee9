#include "pluginhost/PluginAreaCalls.h"

void CallPluginAreaEvent(Handle, EventRecord* event, int16_t kind) {
    if (!event) return;
    switch (kind) {
    case kPluginAreaCallInit:
        event->what = kPluginAreaEventInit;
        break;
    case kPluginAreaCallDeinit:
        event->what = kPluginAreaEventDeinit;
        break;
    case kPluginAreaCallCursor:
        event->what = kPluginAreaEventCursor;
        break;
    default:
        break;
    }
    event->message = kPluginAreaNotServed;
}
