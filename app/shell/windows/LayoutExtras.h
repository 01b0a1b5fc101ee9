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

#include <cstddef>
#include <cstdint>

// The block's layout (stored big-endian, read and written field by field at these offsets):
// the attached, required and excluded list ids with their flag bytes, the minimum and the
// maximum (a kind byte, a pad byte and 10 value bytes each), the enterable byte, the default
// value (Str31), the scroll-bar bytes and the entry filter or format text at the end, whose
// length byte is the block's last byte until the text makes it grow.
#pragma pack(push, 2)
struct LayoutObjectExtras {
    int16_t attachedList;
    uint8_t attachedSet;
    uint8_t flag3;
    int16_t requiredList;
    uint8_t flag6;
    uint8_t verticalScrollBar;
    int16_t excludedList;
    uint8_t minimumKind;
    uint8_t pad11;
    uint8_t minimum[10];
    uint8_t maximumKind;
    uint8_t pad23;
    uint8_t maximum[10];
    uint8_t enterable;
    uint8_t flag35;
    uint8_t defaultValue[32];
    uint8_t horizontalScrollBar;
    uint8_t flag69;
    uint8_t entryFilter[1];
};
#pragma pack(pop)
static_assert(offsetof(LayoutObjectExtras, requiredList) == 4 &&
                  offsetof(LayoutObjectExtras, excludedList) == 8 &&
                  offsetof(LayoutObjectExtras, minimumKind) == 10 &&
                  offsetof(LayoutObjectExtras, minimum) == 12 &&
                  offsetof(LayoutObjectExtras, maximumKind) == 22 &&
                  offsetof(LayoutObjectExtras, maximum) == 24 &&
                  offsetof(LayoutObjectExtras, enterable) == 34 &&
                  offsetof(LayoutObjectExtras, defaultValue) == 36 &&
                  offsetof(LayoutObjectExtras, horizontalScrollBar) == 68 &&
                  offsetof(LayoutObjectExtras, entryFilter) == 70,
              "LayoutObjectExtras's fields");

constexpr int32_t kLayoutExtrasSize = int32_t(offsetof(LayoutObjectExtras, entryFilter)) + 1;
static_assert(kLayoutExtrasSize == 71, "LayoutObjectExtras's size");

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
