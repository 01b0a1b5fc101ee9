// Tracking without trackers: no kind makes a tracker, so no click counts.
#include "looks/core/VI_Handler.h"

VI_Tracker* VI_Handler::CreateTracker(VIObj*) {
    return nullptr;
}

bool VI_Handler::TrackObject(VIObj*, Point) {
    return false;
}
