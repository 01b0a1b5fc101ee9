// Walking QuickDraw picture data for its direct-pixel opcodes.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>

#include <cstdint>

// From a direct-pixel opcode to the component size word of its pixel map.
constexpr int32_t kPictComponentSizeOffset = 38;
// The largest component size the clipboard's readers take.
constexpr int16_t kPictMaxComponentSize = 8;

// Clamps the component size of every direct-pixel map in the picture to 8 bits, in place,
// walking its opcodes (drawing/pictures/ImageParsers.h): only the component size words of the
// direct pixel opcodes the walk meets change, each only when it lies wholly inside the
// picture. Answers whether a byte changed.
bool ScanPictureDirectBits(void* picture, int32_t size);
// The same on a picture handle; the handle's lock state is kept.
bool ScanPictureDirectBits(Handle picture);

// Puts the walk in place for the clipboard of the system services (toolbox/system/VClipScrap.h).
void InstallClipPictureScan();
// Takes it away again when it is the one installed.
void RemoveClipPictureScan();
bool IsClipPictureScanInstalled();
