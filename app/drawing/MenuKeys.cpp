/*
 * Looks up a key event's menu choice, answering 0 for a null event.
 */
#include "drawing/MenuKeys.h"

#include <kzmac/Menus.h>

int32_t MenuEventForKey(const EventRecord* event) {
    if (!event) return 0;
    return static_cast<int32_t>(MenuEvent(event));
}
