/*
 * Closes the tip window and deletes the tips manager, clearing each pointer so that a second call
 * does nothing.
 */
#include "shell/HelpTips.h"

#include "shell/WindowTable.h"

WindowRef gHelpTipWindow = nullptr;
VObject* gDesignTipsManager = nullptr;

void TrackHelpTip(const EventRecord&) {}

void HideHelpTip() {
    if (gHelpTipWindow) HideAndDisposeWindow(gHelpTipWindow);
    gHelpTipWindow = nullptr;
}

void DeleteDesignTipsManager() {
    delete gDesignTipsManager;
    gDesignTipsManager = nullptr;
}
