#include "drawing/quickdraw/PictureDrawing.h"

#include <kzmac/MacMemory.h>

#include "drawing/PictureScan.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The offset of the opcode after the clip region at `at`, or -1 when its size is implausible.
int64_t AfterClipRegion(const uint8_t* bytes, int64_t size, int64_t at) {
    if (at + 4 > size) return -1;
    const int64_t regionSize = LoadU16BE(bytes + at + 2);
    if (regionSize < kRepairMinimumRegionSize) return -1;
    const int64_t next = at + 2 + regionSize;
    return next + 2 <= size ? next : -1;
}

void RepairBytes(uint8_t* bytes, int64_t size) {
    if (size <= kRepairMinimumSize) return;
    if (LoadU16BE(bytes + kRepairVersionOffset) != kPictVersion2) return;
    if (LoadU16BE(bytes + kRepairClipOffset) != kPictOpClipRgn) return;
    int64_t at = AfterClipRegion(bytes, size, kRepairClipOffset);
    if (at < 0) return;
    if (LoadU16BE(bytes + at) == kPictOpClipRgn) {
        at = AfterClipRegion(bytes, size, at);
        if (at < 0) return;
    }
    if (LoadU16BE(bytes + at) != kPictOpDirectBitsRect) return;
    const int64_t word = at + kPictComponentSizeOffset;
    if (word + 2 > size) return;
    if (LoadS16BE(bytes + word) > kPictMaxComponentSize)
        Store16BE(bytes + word, kPictMaxComponentSize);
}

} // namespace

void RepairDirectBitsComponentSize(PicHandle picture) {
    Handle h = reinterpret_cast<Handle>(picture);
    if (!h || !*h) return;
    const SignedByte state = HGetState(h);
    HLock(h);
    RepairBytes(reinterpret_cast<uint8_t*>(*h), GetHandleSize(h));
    HSetState(h, state);
}
