// Picture compression and import through QuickTime, when it is installed.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/QuickTime.h>

#include <cstdint>

class VPath;
class VPictData;

constexpr OSType kGestaltQuickTime = 0x7174696D; // 'qtim'
constexpr int16_t kCompressionTestPictureId = 9000;
constexpr int16_t kCompressionTestImageFlags = 1;
constexpr int16_t kCompressionTestImageSize = 100;
// Import failures other than the system reporting memory full (that one is kErrMemory).
constexpr int32_t kErrPictureImport = 600;

// Reads QuickTime's version once at start-up (0 when missing); answers the Gestalt error.
OSErr ReadQuickTimeVersion();
int32_t GetQuickTimeVersion();

// Runs the standard image-compression dialog on the settings; false when QuickTime or its
// component is missing or the user cancels, the settings then untouched.
bool RequestCompressionSettings(SCSpatialSettings* settings);

// The file's picture as QuickTime reads it, or null; error (optional) gets 0, kErrMemory or
// kErrPictureImport.
PicHandle ImportPictureFile(const VPath& file, int32_t* error);

// Compresses the source's picture into the destination's with the settings' codec type and
// spatial quality; both handles stay their pictures'. paramErr when an object, its picture or
// the settings are missing; else the system's answer.
OSErr CompressPictureWithQuickTime(const VPictData* source, VPictData* destination,
                                   const SCSpatialSettings* settings);

// A new picture with an all-zero frame, recorded in the current port (the screen's port when
// none was set); null when the port is recording a picture already or there is no room.
PicHandle NewEmptyPicture();
