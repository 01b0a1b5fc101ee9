/*
 * Saves and restores the drawing state of QuickDraw ports: the current port, clip, font and
 * colours. The guard classes restore in their destructors, while ClipSaver is driven by hand: the
 * caller fills in its port and region, clips, then disposes of it. Saved ports are checked for
 * validity before they are used again, since a window may have closed in between.
 */
#include "drawing/quickdraw/PortSavers.h"

#include "drawing/quickdraw/FontMapping.h"
#include "toolbox/system/PortHelpers.h"

namespace {

GrafPtr CurrentPort() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

bool LivePort(CGrafPtr port) {
    return port && IsValidPort(port);
}

} // namespace

void SavePortSetWindowPort(GrafPtr* saved, WindowRef window) {
    if (saved) *saved = CurrentPort();
    if (window && IsValidWindowPtr(window)) SetPort(GetWindowPort(window));
}

void RestoreSavedPort(GrafPtr saved) {
    if (LivePort(saved)) SetPort(saved);
}

void GetWindowPortBoundsGlobal(WindowRef window, Rect* bounds) {
    if (!bounds) return;
    *bounds = Rect{0, 0, 0, 0};
    if (!window || !IsValidWindowPtr(window)) return;
    CGrafPtr port = GetWindowPort(window);
    const GrafPtr previous = CurrentPort();
    // LocalToGlobal converts by the current port's origin, so the window's port has to be current
    // for the two corners.
    SetCurrentGWorld(port);
    GetPortBounds(port, bounds);
    Point topLeft{bounds->top, bounds->left};
    Point bottomRight{bounds->bottom, bounds->right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    *bounds = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    SetCurrentGWorld(previous);
}

// The intersection is built in a scratch region, so the caller's region stays intact and can be
// restored later. If none can be allocated, the clip stays as it was.
void ClipToRegionAndRect(RgnHandle region, const Rect* rect) {
    if (!region || !rect) return;
    RgnHandle clip = NewRgn();
    if (!clip) return;
    RectRgn(clip, rect);
    SectRgn(clip, region, clip);
    SetClip(clip);
    DisposeRgn(clip);
}

RectClipGuard::RectClipGuard(const Rect& rect) : fSaved(NewRgn()) {
    if (!fSaved) return;
    GetClip(fSaved);
    ClipToRegionAndRect(fSaved, &rect);
}

RectClipGuard::~RectClipGuard() {
    if (!fSaved) return;
    // Acts on the port current at this moment, so the port must be the one the guard was built in.
    SetClip(fSaved);
    DisposeRgn(fSaved);
}

void ClipSaverRestore(ClipSaver* saver) {
    if (!saver || !saver->region || !LivePort(saver->port)) return;
    const GrafPtr previous = CurrentPort();
    if (previous != saver->port) SetPort(saver->port);
    SetClip(saver->region);
    if (previous != saver->port && LivePort(previous)) SetPort(previous);
}

void ClipSaverDispose(ClipSaver* saver) {
    if (!saver) return;
    ClipSaverRestore(saver);
    if (saver->region) DisposeRgn(saver->region);
    saver->region = nullptr;
}

// Leaves the saver's port current and returns the previous one, which the caller must set again if
// it differs.
CGrafPtr ClipSaverClipToRect(ClipSaver* saver, const Rect* rect) {
    const GrafPtr previous = CurrentPort();
    if (!saver || !saver->region || !rect || !LivePort(saver->port)) return previous;
    if (previous != saver->port) SetPort(saver->port);
    ClipToRegionAndRect(saver->region, rect);
    return previous;
}

FontSaver::FontSaver(bool saveNow) {
    if (saveNow) Save();
}

FontSaver::~FontSaver() {
    Restore();
}

void FontSaver::Save() {
    fPort = CurrentPort();
    if (!LivePort(fPort)) {
        fPort = nullptr;
        return;
    }
    fFont = GetPortTextFont(fPort);
    fSize = GetPortTextSize(fPort);
    fFace = GetPortTextFace(fPort);
}

void FontSaver::Restore() {
    CGrafPtr port = fPort;
    // Forgetting the port first makes a second Restore, such as the destructor's, do nothing.
    fPort = nullptr;
    if (!port || port != CurrentPort() || !LivePort(port)) return;
    if (GetPortTextFont(port) != fFont) SetTextFontMapped(fFont);
    if (GetPortTextSize(port) != fSize) TextSize(fSize);
    if (GetPortTextFace(port) != fFace) TextFace(fFace);
}

RGBSaver::RGBSaver() {
    GetForeColor(&fFore);
    GetBackColor(&fBack);
}

RGBSaver::~RGBSaver() {
    RGBForeColor(&fFore);
    RGBBackColor(&fBack);
}
