// The drag and drop of form objects as a press on an object asks for it: whether the press is
// on a drag source of the object, and the tracking of the drag.
//
// What they do now: no object is a drag source, and no drag takes place, until the drag and
// drop of form objects exists; a press then always goes on to the focus and the click.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include "shell/windows/FormRecords.h"

// The drag kind of a form object's drag.
constexpr int32_t kFormObjectDragKind = 0x400;

// Whether the record's drag-and-drop set allows the object to be dragged from the point (with
// extended set, a hierarchical list counts as a list); the context is the entry context.
bool IsDragSourceAt(FormRecordHandle record, void* context, Point point, bool extended);
// Waits for the mouse to move and runs the drag of the object that starts with the event;
// whether a drag took place.
bool TrackObjectDrag(FormRecordHandle record, void* context, const EventRecord& event, bool move);
