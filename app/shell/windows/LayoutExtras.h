// The extras block of a layout object: 71 bytes for its rarely used properties, made with
// their defaults and disposed when it holds only defaults. The fields' meaning is the form
// definitions'; the shell makes, tests and disposes the block.
//
// Layout, in order (16-bit values big-endian, -1 is 0xFFFF):
//   offset size default
//    0      2    -1
//    2      1    0
//    3      1    0
//    4      2    -1
//    6      1    0
//    7      1    0
//    8      2    -1
//   10      1    5, followed by 11 bytes that are not set
//   22      1    5, followed by 11 bytes that are not set
//   34      1    1
//   35      1    0
//   36     32    a length-byte string, empty
//   68      1    0
//   69      1    0
//   70      1    a final length byte, 0
// A block holds only defaults when its three 16-bit fields are -1, the bytes at 2, 6, 7 and 68
// are 0, both strings are empty, both 5s are 5 and the byte at 34 is not 0.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int32_t kLayoutExtrasSize = 71;

// A new block with the defaults (the bytes not set are zero); null without memory.
Handle NewLayoutObjectExtras();
// Disposes the block when there is one and clears the variable.
OSErr DisposeExtrasHandle(Handle* extras);
// Disposes and clears a block that holds only defaults (a block of another size is kept);
// answers the result of the disposal (noErr when nothing was disposed).
OSErr DisposeExtrasIfDefault(Handle* extras);

// A picture display record: six option bytes, four reals and a closing byte.
struct PictureDisplayInfo {
    uint8_t options[6];
    double values[4];
    uint8_t closing;
};
// Options 1, 1, 0, 1, 1, 1; values 0; closing byte 0.
void InitPictureInfo(PictureDisplayInfo* info);
