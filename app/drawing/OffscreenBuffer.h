// The offscreen drawing buffer's mode: whether drawing goes through a kept offscreen buffer.
// Only the mode exists yet; the buffer comes with the painters.
#pragma once

#include <kzmac/QDPorts.h>

#include <cstdint>

constexpr int16_t kOffscreenModeKeep = -4;
constexpr int16_t kOffscreenModeKeepWhileUnused = -5;
constexpr int16_t kOffscreenModeOff = -3;

int16_t GetOffscreenBufferMode();
// The mode asked for last (the current one until a request differs).
int16_t GetRequestedOffscreenBufferMode();
// Sets the mode and answers the previous one; leaving a keep mode disposes the kept buffer.
int16_t SetOffscreenBufferMode(int16_t mode);

// Lets the shell's grow-zone procedure reach the mode; null uninstalls.
void InstallDrawingShellServices();
void RemoveDrawingShellServices();

// The window port that the shared offscreen buffer stands for while drawing goes into it; any
// other port answers itself. With no buffer made yet, every port answers itself.
CGrafPtr MapOffscreenPort(CGrafPtr port);
