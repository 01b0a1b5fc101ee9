// A colour icon made from a 'cicn' resource: its 1-bit image, mask and pixel map, each in a
// handle of its own, with the icon's position and size as a shape.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VShape.h"

class VResourceReader;

constexpr ResType kResTypeColorIcon = 0x6369636E; // 'cicn'
// The resource id of an icon whose resource was not found.
constexpr int32_t kNoIconResource = -1;

class VIcon : public VShape {
public:
    // reserved is not used. An icon whose resource is missing in the file and in the
    // application's resource file stays empty: no handles, size 0.
    VIcon(void* reserved, VResourceReader* file, int16_t id);
    // The id is found by the NUL-terminated name.
    VIcon(void* reserved, VResourceReader* file, const char* name);
    ~VIcon() override;
    VIcon(const VIcon&) = delete;
    VIcon& operator=(const VIcon&) = delete;

    // A BitMap record followed by the rows of bits.
    Handle GetIconBits() const { return fIconBits; }
    Handle GetMask() const { return fMask; }
    // A PixMap record whose colour table is a handle of its own, followed by the pixel rows.
    // One-bit pixels come widened to one byte each.
    Handle GetPixMap() const { return fPixMap; }
    int32_t GetResourceId() const { return fResourceId; }

private:
    // Loads and builds from the resource of the id in that file; false when it has none.
    bool LoadFrom(VResourceReader* file, int16_t id);
    void Build(const void* image, int32_t length);
    void DisposeParts();

    Handle fIconBits = nullptr;
    Handle fMask = nullptr;
    Handle fPixMap = nullptr;
    int32_t fResourceId = kNoIconResource;
};
