// The theme default button's redraw request. Its push button carries a 4-byte control property,
// creator 'KzV6', tag 'SREC', holding a handle to a 32-byte block: bytes 0-3 the offscreen world
// the button's draw handler keeps, 12-19 the rectangle to draw (top, left, bottom, right), 20-23
// 1 when that rectangle was given, 28-31 1 when a redraw is asked for; the other bytes zero.
// Any code holding the control can set the property, so only a live handle of the block's full
// size counts as the block.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr OSType kRedrawRequestCreator = 0x4B7A5636; // 'KzV6'
constexpr OSType kRedrawRequestTag = 0x53524543;     // 'SREC'
constexpr int32_t kRedrawBlockSize = 32;
constexpr int32_t kRedrawBlockWorld = 0;      // the handler's offscreen world
constexpr int32_t kRedrawBlockRect = 12;      // top, left, bottom, right
constexpr int32_t kRedrawBlockRectGiven = 20; // 1 when the rectangle was given
constexpr int32_t kRedrawBlockRequest = 28;   // 1 asks for a redraw

// The control's block, or null when it has none or the property names no live block of the
// full size.
Handle RedrawBlockOf(ControlRef control);
