// The form window: the framework window over a form's platform window, clipped to the form.
#include "forms/execution/VFormWindow.h"

#include "toolbox/core/VRegion.h"

VFormWindow::VFormWindow(WindowRef window) : VWindow(nullptr, window) {}

VFormWindow::~VFormWindow() {
    // Deleted by anything but its context, the window leaves the context no link to it.
    if (fFormContext) fFormContext->ForgetWindow(this);
}

void VFormWindow::GetClipRegion(VRegion& region) {
    VWindow::GetClipRegion(region);
    if (!fFormContext || region.IsEmpty()) return;
    Rect area{};
    fFormContext->GetOriginInWindow(&area, false);
    region.IntersectXYWH(area.left, area.top, area.right - area.left, area.bottom - area.top);
}
