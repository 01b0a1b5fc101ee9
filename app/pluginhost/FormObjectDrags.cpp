/*
 * Both functions ignore their arguments and answer false, keeping no state.
 */
#include "pluginhost/FormObjectDrags.h"

bool IsDragSourceAt(FormRecordHandle, void*, Point, bool) {
    return false;
}

bool TrackObjectDrag(FormRecordHandle, void*, const EventRecord&, bool) {
    return false;
}
