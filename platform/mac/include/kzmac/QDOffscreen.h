// Offscreen graphics worlds: ports whose pixels are a pixel map of the depth asked.
#pragma once

#include <kzmac/QDPorts.h>

extern "C" {

typedef int16_t QDErr;
typedef uint32_t GWorldFlags;

enum : GWorldFlags {
    pixPurge = 1,
    noNewDevice = 2,
    useTempMem = 4,
    keepLocal = 8,
};

// A world over boundsRect (its local coordinates) at depth 1, 2, 4, 8, 16 or 32, or 0 for the
// depth of the deepest screen; its pixels start white. cTable colours the indexed depths (null:
// the standard table); it stays the caller's. The flags change nothing here: every world's
// pixels are in memory. paramErr for a null argument, another depth or an empty or too large
// rectangle; memFullErr when no memory is left. *offscreenGWorld is null on failure.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
// Disposes of a world (the current port becomes the screen's when it was the world).
void DisposeGWorld(GWorldPtr offscreenGWorld);
// The world's pixel map, brought up to date; null for anything but a live world.
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
// A world's pixels never move: locking answers whether the map is a live world's.
Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
// The first pixel of a live world's map; null otherwise.
Ptr GetPixBaseAddr(PixMapHandle pm);
// The map's bytes a row, its depth in bits a pixel and its bounds (the local coordinates of its
// first pixel and its size), read from a live world's map or a map of the caller's; 0 (and an
// empty rectangle) for a null map.
int32_t GetPixRowBytes(PixMapHandle pm);
int16_t GetPixDepth(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
// The device the world was made with (null: the main screen's).
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);

} // extern "C"
