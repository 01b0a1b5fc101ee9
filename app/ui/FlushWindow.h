// The window the cache flush shows, least form for a headless run: the usable main screen and
// the window's place are computed, but no window opens, so the flush runs without one.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

// The picture the window shows, and the gap to the screen's left and bottom edges.
constexpr int16_t kFlushWindowPicture = 4424;
constexpr int16_t kFlushWindowMargin = 5;

// The window's rectangle for a picture of width x height: 5 pixels from the left and bottom of
// the usable main screen (GetUsableMainScreenRect), as large as the picture plus 5.
Rect FlushWindowRect(int16_t width, int16_t height);

// Installs the least form as the storage engine's flush window; the removal puts the default
// back.
void InstallFlushWindow();
void RemoveFlushWindow();
bool IsFlushWindowInstalled();
