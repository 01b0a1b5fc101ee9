// The drawing subsystem's picture walk, installed for the system services' clipboard.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <vector>

#include "Bytes.h"
#include "drawing/PictureScan.h"
#include "toolbox/system/VClipScrap.h"

namespace {

using kztest::Bytes;

Bytes ClipboardBytes(FourCharCode type) {
    Handle h = NewHandle(0);
    const int32_t size = GetClipboardFlavorData(h, type);
    Bytes bytes;
    if (size > 0) bytes.assign(*h, *h + size);
    DisposeHandle(h);
    return bytes;
}

bool OtherScan(void*, int32_t) {
    return false;
}

TEST(ClipboardPictureScan, InstalledPicturesGetTheirDirectBitsClamped) {
    // Size and frame, then a direct bits rectangle whose component size word is 16.
    Bytes picture = {0x00, 0x00, 0, 0, 0, 0, 0, 1, 0, 4, 0x00, 0x9A, 0x00, 0x00, 0x00, 0xFF};
    picture.resize(10 + 38, 0);
    picture.insert(picture.end(), {0x00, 0x10, 0x00, 0xFF});
    Bytes clamped = picture;
    clamped[10 + 39] = 8;

    ASSERT_EQ(ClearClipboard(), noErr);
    InstallClipPictureScan();
    InstallClipPictureScan();
    Bytes copy = picture;
    ASSERT_EQ(PutClipboardFlavor(static_cast<int32_t>(copy.size()), kFlavorPicture, copy.data()),
              noErr);
    EXPECT_EQ(ClipboardBytes(kFlavorPicture), clamped);

    // Removing it leaves pictures as they are; it never removes another's scan.
    RemoveClipPictureScan();
    EXPECT_EQ(GetClipPictureScanProc(), nullptr);
    SetClipPictureScanProc(OtherScan);
    RemoveClipPictureScan();
    EXPECT_EQ(GetClipPictureScanProc(), &OtherScan);
    SetClipPictureScanProc(nullptr);
    ASSERT_EQ(ClearClipboard(), noErr);
    copy = picture;
    ASSERT_EQ(PutClipboardFlavor(static_cast<int32_t>(copy.size()), kFlavorPicture, copy.data()),
              noErr);
    EXPECT_EQ(ClipboardBytes(kFlavorPicture), picture);
}

} // namespace
