// Walking QuickDraw picture data for its direct-pixel opcodes.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>

#include <cstdint>

// Opcodes of the version 2 picture format that the walk needs by name (the direct-pixel ones
// are the platform's).
constexpr uint16_t kPictOpNop = 0x00FF;
// The opcodes of a picture in memory start after its size word and frame.
constexpr int32_t kPictFirstOpcodeInMemory = 10;
// From a direct-pixel opcode to the component size word of its pixel map.
constexpr int32_t kPictComponentSizeOffset = 38;
// The largest component size the clipboard's readers take.
constexpr int16_t kPictMaxComponentSize = 8;

// Clamps the component size of every direct-pixel map in the picture to 8 bits, in place.
// Answers whether a byte changed.
bool ScanPictureDirectBits(void* picture, int32_t size);
// The same on a picture handle; the handle's lock state is kept.
bool ScanPictureDirectBits(Handle picture);

// Puts the walk in place for the clipboard of the system services (toolbox/system/VClipScrap.h).
void InstallClipPictureScan();
// Takes it away again when it is the one installed.
void RemoveClipPictureScan();
