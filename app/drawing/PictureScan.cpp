/*
 * Rewrites oversized component sizes in picture data in place. The handle version locks its block
 * and passes it to the pointer version, which walks the picture once for each of the two
 * direct-bits opcodes. The install functions hook the same scan into the clipboard.
 */
#include "drawing/PictureScan.h"

#include <kzmac/MacMemory.h>

#include "drawing/pictures/ImageParsers.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VClipScrap.h"

namespace {

bool ClampComponentSizes(uint8_t* bytes, int32_t size, uint16_t target, VPictParser& parser) {
    bool changed = false;
    for (int32_t offset = parser.FindOpcode(target); offset >= 0;
         offset = parser.FindOpcode(target)) {
        // The whole word must lie inside the picture before it is read or written.
        const int64_t at = static_cast<int64_t>(offset) + kPictComponentSizeOffset;
        // The sum is 64-bit so that it cannot overflow. An opcode at 600 has its word at 638,
        // which needs a picture of at least 640 bytes; a word of 16 there becomes 8.
        if (offset <= 0 || at + 2 > size) continue;
        if (LoadS16BE(bytes + at) > kPictMaxComponentSize) {
            Store16BE(bytes + at, kPictMaxComponentSize);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool ScanPictureDirectBits(void* picture, int32_t size) {
    if (!picture || size <= 0) return false;
    auto* bytes = static_cast<uint8_t*>(picture);
    VPtrStream stream(bytes, size);
    VPictParser parser(&stream, false);
    if (parser.Open() != 0) return false;
    bool changed = ClampComponentSizes(bytes, size, kPictOpDirectBitsRect, parser);
    // The first walk has moved the stream on, so the second opcode needs a rewind. The call stands
    // before the || so that it runs even when the first walk changed something.
    stream.SetPos(0);
    changed = ClampComponentSizes(bytes, size, kPictOpDirectBitsRgn, parser) || changed;
    parser.Close();
    return changed;
}

bool ScanPictureDirectBits(Handle picture) {
    if (!picture || !*picture) return false;
    // The scan works on a raw pointer into the block, which must not move meanwhile.
    const SignedByte state = HGetState(picture);
    HLock(picture);
    const bool changed =
        ScanPictureDirectBits(*picture, static_cast<int32_t>(GetHandleSize(picture)));
    HSetState(picture, state);
    return changed;
}

namespace {

bool ScanClipPicture(void* picture, int32_t size) {
    return ScanPictureDirectBits(picture, size);
}

} // namespace

void InstallClipPictureScan() {
    SetClipPictureScanProc(ScanClipPicture);
}

void RemoveClipPictureScan() {
    // A scan installed by someone else stays in place.
    if (GetClipPictureScanProc() == ScanClipPicture) SetClipPictureScanProc(nullptr);
}

bool IsClipPictureScanInstalled() {
    return GetClipPictureScanProc() == ScanClipPicture;
}
