#include "shell/windows/HelpTips.h"

#include "shell/windows/WindowTable.h"

WindowRef gHelpTipWindow = nullptr;
VObject* gDesignTipsManager = nullptr;

namespace {

// The tips of the design windows; this program has none to show.
class DesignTipsManager final : public VObject {};

} // namespace

void CreateDesignTipsManager() {
    if (!gDesignTipsManager) gDesignTipsManager = new DesignTipsManager;
}

void TrackHelpTip(const EventRecord&) {}

void HideHelpTip() {
    if (gHelpTipWindow) HideAndDisposeWindow(gHelpTipWindow);
    gHelpTipWindow = nullptr;
}

void DeleteDesignTipsManager() {
    delete gDesignTipsManager;
    gDesignTipsManager = nullptr;
}
