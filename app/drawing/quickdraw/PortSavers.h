// Saving and restoring the current port, its clip region, its colours and its text settings. The
// savers are small records the caller keeps on its stack; nothing here keeps state of its own.
#pragma once

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// Stores the current port in *saved and makes the window's port current; a window that is not
// live leaves the current port as it is.
void SavePortSetWindowPort(GrafPtr* saved, WindowRef window);
void RestoreSavedPort(GrafPtr saved);
// The window's port bounds in global coordinates; the window's port is current for the
// conversion only. A window that is not live gives an empty rectangle.
void GetWindowPortBoundsGlobal(WindowRef window, Rect* bounds);
// The current port's clip becomes the intersection of the region and the rectangle.
void ClipToRegionAndRect(RgnHandle region, const Rect* rect);

// A clip region kept for a port. The caller fills it: a new region with the current clip
// copied in, and the current port. The region is the record's until ClipSaverDispose.
struct ClipSaver {
    RgnHandle region = nullptr;
    CGrafPtr port = nullptr;
};
// The saved region becomes the saved port's clip; when that port is not current it is made
// current for the call only.
void ClipSaverRestore(ClipSaver* saver);
// Restores, then disposes of the saved region.
void ClipSaverDispose(ClipSaver* saver);
// In the saved port, the clip becomes the saved region intersected with the rectangle; answers
// the port that was current on entry (the saved port is left current).
CGrafPtr ClipSaverClipToRect(ClipSaver* saver, const Rect* rect);

// The current port's clip narrowed to a rectangle (intersected with the clip it had) for the
// guard's life, then put back. Without memory for the saved region the clip is left as it is.
class RectClipGuard {
public:
    explicit RectClipGuard(const Rect& rect);
    ~RectClipGuard();
    RectClipGuard(const RectClipGuard&) = delete;
    RectClipGuard& operator=(const RectClipGuard&) = delete;

private:
    RgnHandle fSaved;
};

// The port's fore and back colours, put back when the saver goes.
class RGBSaver {
public:
    RGBSaver();
    ~RGBSaver();
    RGBSaver(const RGBSaver&) = delete;
    RGBSaver& operator=(const RGBSaver&) = delete;

    RGBColor fFore{};
    RGBColor fBack{};
};

// The text font, size and face of a port, put back by Restore or the destructor.
class FontSaver : public VObject {
public:
    explicit FontSaver(bool saveNow);
    ~FontSaver() override;
    FontSaver(const FontSaver&) = delete;
    FontSaver& operator=(const FontSaver&) = delete;

    // Notes the current port and its text font, size and face.
    void Save();
    // Only when a port was saved and it is still current: its font (through SetTextFontMapped),
    // size and face are set where they differ; with another port current nothing changes.
    // Either way the saver then holds nothing.
    void Restore();
    CGrafPtr GetSavedPort() const { return fPort; }

private:
    CGrafPtr fPort = nullptr;
    int16_t fFont = 0;
    int16_t fSize = 0;
    Style fFace = 0;
};
