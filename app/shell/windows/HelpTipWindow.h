// The help tip window as the event loop and the window table see it, apart from the tips so that
// they follow and hide it without depending on the tip texts (defined with the tips,
// shell/windows/HelpTips.h).
#pragma once

typedef struct OpaqueWindowPtr* WindowRef;
struct EventRecord;

// The help tip window while a tip is shown, else null.
extern WindowRef gHelpTipWindow;
// Follows the mouse of every event pass (a null event when none came).
void TrackHelpTip(const EventRecord& event);
// Disposes of the tip window when there is one and forgets the tip state.
void HideHelpTip();
