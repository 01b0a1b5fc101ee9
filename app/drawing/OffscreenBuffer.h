// The offscreen drawing buffer: one graphics world for the whole application into which a
// window's drawing can be diverted and then copied to the window in one step, so that a redraw
// made of many overlapping operations shows without flicker.
//
// Brackets of BeginOffscreenDrawing… and EndOffscreenDrawing nest. The buffer belongs to one
// cooperative process at a time (owner -1: none); another process's calls change nothing and
// its drawing goes straight to its port. Mode kOffscreenModeOff only counts the nesting of an
// open bracket; any other mode buffers: each outermost bracket makes a buffer the size of its
// rectangle and frees it at its end. A mode asked for becomes active at the next outermost
// Begin. When the buffer cannot be made, Begin leaves the caller drawing into the real port.
#pragma once

#include <kzmac/QDPorts.h>

#include <cstdint>

constexpr int16_t kOffscreenModeOff = -3;
constexpr int16_t kOffscreenModeOn = 0;
constexpr int16_t kOffscreenNoOwner = -1;

// The mode in force for the current bracket, and the one asked for last (both start at 0).
int16_t GetOffscreenActiveMode();
int16_t GetOffscreenRequestedMode();
// Stores the request and answers the previous request.
int16_t SetOffscreenBufferMode(int16_t mode);

// Diverts the drawing of rect (the target port's local coordinates) into the buffer.
void BeginOffscreenDrawing(const Rect* rect, CGrafPtr target);
// The same with the current port as the target.
void BeginOffscreenDrawingInPort(const Rect* rect);
// The same for the rectangle the current process record keeps, with the port of the shell's
// current window as the target. Without a process record nothing is buffered: the drawing goes
// to the port directly, as when the buffer cannot be made.
void BeginOffscreenDrawingFrontWindow();
// Closes one level; the outermost copies the buffer to the target port and frees it.
void EndOffscreenDrawing();
// The same without the copy.
void AbandonOffscreenDrawing();
// The buffer when the running process owns it and draws into it, else null.
GWorldPtr GetOffscreenBufferPort();
// For the owner, the buffer maps to the port that was current when it was made; any other
// port is answered as it is.
CGrafPtr MapOffscreenPort(CGrafPtr port);

// The state of the bracket, for those who must know where drawing goes.
int16_t GetOffscreenOwner();
int16_t GetOffscreenDepth();

// Frees the buffer and forgets the bracket state and the mode asked for.
void ForgetOffscreenBuffer();
// No bracket open, no buffer, and the modes as they start.
bool IsOffscreenBufferAtStart();
