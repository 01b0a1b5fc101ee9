// Drawing pictures and look-painted areas with effects that need the port's drawing
// bottlenecks or offscreen worlds, and the repair of damaged direct-colour pictures that runs
// before a picture is drawn.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>

#include <cstdint>

// Where a version 2 picture's first drawing opcodes lie: the version opcode's word at 12 and
// the clip region opcode at 40, after the 26-byte header opcode. Only pictures larger than
// kRepairMinimumSize are repaired.
constexpr int32_t kRepairVersionOffset = 12;
constexpr int32_t kRepairClipOffset = 40;
constexpr int32_t kRepairMinimumSize = 100;
// A clip region's data is at least its size word and bounds.
constexpr int32_t kRepairMinimumRegionSize = 10;

// A version 2 picture whose first opcode after its clip region (or two) is a direct bits
// rectangle with more than 8 bits per component gets the component size 8, in place. Every
// word read and the word written lie inside the handle; a clip size under 10 or past the end
// ends the repair. The handle's lock state is kept.
void RepairDirectBitsComponentSize(PicHandle picture);
