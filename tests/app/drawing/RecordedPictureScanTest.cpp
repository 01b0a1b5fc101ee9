// The direct-pixel walk over pictures that the port records.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/PictureScan.h"

namespace {

// A one-pixel direct-bits opcode with 16-bit components, then the end opcode.
const std::vector<uint8_t> kDirectBitsTail{
    0x00, 0x9A, 0x00, 0x00, 0x00, 0xFF,                         // opcode, base address
    0x80, 0x04, 0,    0,    0,    0,    0x00, 0x01, 0x00, 0x01, // row bytes, bounds 0,0,1,1
    0x00, 0x00, 0x00, 0x01, 0,    0,    0,    0,                // version, pack type 1, pack size
    0x00, 0x48, 0,    0,    0x00, 0x48, 0,    0,                // resolutions
    0x00, 0x10, 0x00, 0x20, 0x00, 0x03, 0x00, 0x10, // type, pixel size, count, component size
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, // plane bytes, table,
                                                                      // reserved
    0,    0,    0,    0,    0,    1,    0,    1,    0,    0,    0, 0, 0,
    1,    0,    1,          // source and destination rectangles
    0x00, 0x00, 0xAB, 0xCD, // mode, the pixel
    0x00, 0xFF};
constexpr size_t kComponentSizeAt = 38;

// Only a walk that steps over every recorded opcode at its right length reaches the tail.
TEST(RecordedPictureScan, WalkReachesTheEndOfARecordedPicture) {
    const char* texts[] = {"a", "ab", "abc", "abcd"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SetPort(CreateNewPort());
        const Rect frame{0, 0, 20, 20};
        PicHandle pic = OpenPicture(&frame);
        ASSERT_NE(pic, nullptr);
        TextFont(3);
        TextFace(bold);
        TextSize(9);
        const Rect clip{0, 0, 15, 15};
        ClipRect(&clip);
        MoveTo(2, 12);
        DrawText(text, 0, static_cast<int16_t>(std::strlen(text)));
        Handle data = NewHandle(3);
        std::memcpy(*data, "odd", 3);
        PicComment(200, 3, data);
        PicComment(201, 0, nullptr);
        InvertRect(&clip);
        ClosePicture();
        DisposeHandle(data);

        auto h = reinterpret_cast<Handle>(pic);
        const Size recorded = GetHandleSize(h);
        const Size at = recorded - 2; // over the end opcode
        SetHandleSize(h, at + static_cast<Size>(kDirectBitsTail.size()));
        ASSERT_EQ(MemError(), noErr);
        std::memcpy(*h + at, kDirectBitsTail.data(), kDirectBitsTail.size());

        EXPECT_TRUE(ScanPictureDirectBits(h));
        EXPECT_EQ((*h)[at + kComponentSizeAt + 1], kPictMaxComponentSize);
        KillPicture(pic);
    }
}

} // namespace
