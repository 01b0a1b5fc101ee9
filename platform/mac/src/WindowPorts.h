// The ports that windows own. Internal.
#pragma once

#include <kzmac/QDPorts.h>

#include <string>

#include "Raster.h"

namespace kzplat::ports {

// A port for a window whose content is the rectangle (global): its bounds are the content's
// size at local (0, 0). Null when no memory is left.
CGrafPtr NewWindowPort(const Rect& content);
// The window moved: its port now lies at the content's new top-left.
void MoveWindowPort(CGrafPtr port, const Rect& content);
// The window's content changed size (and place): the port's bounds keep their top-left and take
// the content's size.
void ResizeWindowPort(CGrafPtr port, const Rect& content);
// Adds a line to the port's log when it records (drawing that is not QuickDraw's own).
void LogDrawing(CGrafPtr port, const std::string& line);
// Turns the port's log on or off; answers whether it was on (false for a port that is not live).
// Drawing that logs itself as one line keeps the calls it is made of out of the log.
bool SetPortLogging(CGrafPtr port, bool on);
// The depth of the port's pixels: a world's own, 32 for every other port.
int16_t PortDepth(CGrafPtr port);
// The part of a port's state the theme saves and restores: pen, colours, background pattern and
// text mode.
struct DrawingState {
    Point penSize{1, 1};
    int16_t penMode = patCopy;
    Pattern penPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern bkPat{{0, 0, 0, 0, 0, 0, 0, 0}};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    int16_t textMode = srcOr;
};
DrawingState SaveDrawingState(CGrafPtr port);
// A port that is not live is left alone.
void RestoreDrawingState(CGrafPtr port, const DrawingState& state);
// Only a window's port is disposed of here; DisposePort refuses it.
void DisposeWindowPort(CGrafPtr port);
// The pixels of a live port or world, made when it has none yet; false when there are none.
bool PortPixels(CGrafPtr port, raster::Surface& out);
// The pixels of a live world's pixel map, or of a map of the caller's whose pixels lie in a
// live block; false otherwise.
bool PixMapPixels(PixMapHandle pm, raster::Surface& out);

} // namespace kzplat::ports
