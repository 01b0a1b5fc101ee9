// The theme default button's redraw request and saved background. Its push button carries a
// 4-byte control property, creator 'KzV6', tag 'SREC', holding a handle to a 32-byte block:
// bytes 0-3 the offscreen world holding the form's background under the button (made and
// filled by the form's drawing, used by the button's draw handler), 4-7 and 8-11 the form's
// vertical and horizontal scroll bars (controls left out when the background is painted back),
// 12-19 the rectangle to draw (top, left, bottom, right), 20-23 1 when that rectangle was given
// (the button moved: its control goes there at the next drawing), 24-27 the port's origin to
// draw with (vertical, horizontal), 28-31 1 when a redraw is asked for; the other bytes zero.
// Every member is in host order.
// Any code holding the control can set the property, so only a live handle of the block's full
// size counts as the block.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr OSType kRedrawRequestCreator = 0x4B7A5636; // 'KzV6'
constexpr OSType kRedrawRequestTag = 0x53524543;     // 'SREC'
constexpr int32_t kRedrawBlockSize = 32;
constexpr int32_t kRedrawBlockWorld = 0;         // the background's offscreen world
constexpr int32_t kRedrawBlockVerticalBar = 4;   // the form's vertical scroll bar
constexpr int32_t kRedrawBlockHorizontalBar = 8; // the form's horizontal scroll bar
constexpr int32_t kRedrawBlockRect = 12;         // top, left, bottom, right
constexpr int32_t kRedrawBlockRectGiven = 20;    // 1 when the rectangle was given (moved)
constexpr int32_t kRedrawBlockOrigin = 24;       // the port's origin: vertical, horizontal
constexpr int32_t kRedrawBlockRequest = 28;      // 1 asks for a redraw

// The control's block, or null when it has none or the property names no live block of the
// full size.
Handle RedrawBlockOf(ControlRef control);
