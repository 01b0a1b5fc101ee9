// Help tips, least form: no tip is ever shown in this program yet, so tracking shows nothing
// and there is no tip window to skip or hide. The design tips manager of an open structure is
// kept here so that the quit can delete it.
#pragma once

#include <kzmac/Events.h>

#include "toolbox/core/VObject.h"

typedef struct OpaqueWindowPtr* WindowRef;

// The help tip window while a tip is shown, else null.
extern WindowRef gHelpTipWindow;
// Follows the mouse of every event pass (a null event when none came).
void TrackHelpTip(const EventRecord& event);
void HideHelpTip();

// The design tips manager of the open structure (made by the structure open), or null.
extern VObject* gDesignTipsManager;
// Makes the manager once per run (the first structure that opens); it shows no tip yet.
void CreateDesignTipsManager();
void DeleteDesignTipsManager();
