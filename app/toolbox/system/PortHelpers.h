// Small helpers around QuickDraw ports, patterns, text drawing and menu fonts.
#pragma once

#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

class VString;

// Makes the port current with no graphics device.
void SetCurrentGWorld(CGrafPtr port);
// Flushes the window's port buffer (null: the current port's); unbuffered ports are left alone,
// and so is a window that is not live.
void FlushWindowPortBuffer(WindowRef window);
void FlushPortBuffer(CGrafPtr port);
void FlushCurrentPortBuffer();
// Bounds of the port's visible or clip region; nothing when either argument is null.
void GetPortVisibleBounds(CGrafPtr port, Rect* bounds);
void GetPortClipBounds(CGrafPtr port, Rect* bounds);
// Draws the run with its baseline's left end at (h, v), the pen ending after it. The system's
// glyphs are drawn without smoothing, so the run goes through DrawText.
void DrawTextAntialiased(const void* text, int16_t length, int16_t h, int16_t v);
// Inverts the rectangle in the highlight colour.
void InvertHighlightRect(const Rect* r);

// Copies the standard patterns from the QuickDraw globals the first time only.
void InitStandardPatterns();
const Pattern* GetDarkGrayPattern();
const Pattern* GetLightGrayPattern();
const Pattern* GetGrayPattern();
const Pattern* GetBlackPattern();
const Pattern* GetWhitePattern();

// Draws the bytes at (h, v) of the current port in its font, size and style.
void DrawTextAt(const void* bytes, int16_t length, int16_t h, int16_t v);

// The font number of a font name: with no font mapping lists, the Font Manager's number of the
// name in the Mac set (0 for a name no font has).
int16_t GetFontNumberByName(const VString& name);

// Sets the font of every submenu reachable from the menu, then of the menu itself. A submenu
// reached twice (or a menu that is its own submenu) is set once.
void SetMenuFontDeep(MenuRef menu, int16_t fontID, uint16_t size);
