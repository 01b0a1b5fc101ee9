#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Bytes.h"
#include "drawing/PictureScan.h"

namespace {

using kztest::Bytes;

void Append(Bytes& b, std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
}

// Size word and frame 0,0,1,4; version 2 opcode and a version 2 header.
Bytes PictureStart() {
    Bytes b = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04};
    Append(b, {0x00, 0x11, 0x02, 0xFF});
    Append(b, {0x0C, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00});
    // Long comment, kind 100, ten bytes.
    Append(b, {0x00, 0xA1, 0x00, 0x64, 0x00, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Append(b, {0x00, 0x1E}); // default hilite
    return b;
}

// A direct-pixel opcode with its pixel map (component size cmp at +38), rectangles, mode and
// one unpacked row of four 16-bit pixels.
void AppendDirectBits(Bytes& b, uint8_t opcodeLow, uint8_t cmp) {
    Append(b, {0x00, opcodeLow});
    Append(b, {0x00, 0x00, 0x00, 0xFF});                         // base address
    Append(b, {0x80, 0x08});                                     // row bytes
    Append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04}); // bounds
    Append(b, {0x00, 0x00, 0x00, 0x01});                         // version, packing type
    Append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00});
    Append(b, {0x00, 0x10, 0x00, 0x20, 0x00, 0x03, 0x00, cmp});  // type, size, count, cmp
    Append(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});             // plane bytes, table, reserved
    Append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04}); // source
    Append(b, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04}); // destination
    Append(b, {0x00, 0x00});                                     // mode
    Append(b, {0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC, 0xDD, 0xDD}); // pixels
}

constexpr size_t kFirstDirect = 58;

TEST(ScanPictureDirectBits, ClampsSixteenBitComponentsOfBothOpcodes) {
    Bytes picture = PictureStart();
    ASSERT_EQ(picture.size(), kFirstDirect);
    AppendDirectBits(picture, 0x9A, 16);
    AppendDirectBits(picture, 0x9B, 16);
    Append(picture, {0x00, 0xFF});
    ASSERT_EQ(picture.size(), 216u);

    Bytes expected = picture;
    expected[kFirstDirect + 39] = 8;
    expected[kFirstDirect + 78 + 39] = 8;
    EXPECT_TRUE(ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())));
    EXPECT_EQ(picture, expected);
}

TEST(ScanPictureDirectBits, LeavesPicturesItNeedNotOrCannotChange) {
    struct Case {
        const char* name;
        uint8_t cmp;
        bool stopFirst; // an opcode that cannot be skipped before the pixels
    } cases[] = {{"eight bits", 8, false}, {"walk ends at 0x0065", 16, true}};
    for (const Case& c : cases) {
        Bytes picture = PictureStart();
        if (c.stopFirst) Append(picture, {0x00, 0x65});
        AppendDirectBits(picture, 0x9A, c.cmp);
        Append(picture, {0x00, 0xFF});
        const Bytes before = picture;
        EXPECT_FALSE(ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())))
            << c.name;
        EXPECT_EQ(picture, before) << c.name;
    }
}

TEST(ScanPictureDirectBits, ComponentSizeWordCutOffByTheEndIsNotTouched) {
    Bytes full = PictureStart();
    AppendDirectBits(full, 0x9A, 16);
    // The picture ends one byte into the component size word.
    constexpr size_t kCutSize = kFirstDirect + 39;
    auto cut = std::make_unique<uint8_t[]>(kCutSize);
    std::memcpy(cut.get(), full.data(), kCutSize);
    EXPECT_FALSE(ScanPictureDirectBits(cut.get(), static_cast<int32_t>(kCutSize)));
    EXPECT_EQ(std::memcmp(cut.get(), full.data(), kCutSize), 0);
}

TEST(ScanPictureDirectBits, HostileLengthsEndTheWalk) {
    // A pixel pattern whose bottom lies above its top would ask to skip backwards.
    Bytes picture = PictureStart();
    Append(picture, {0x00, 0x12, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    Append(picture, {0, 0, 0, 0, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04});
    for (int i = 0; i < 36; ++i)
        picture.push_back(0);
    Append(picture, {0, 0, 0, 0, 0, 0, 0x00, 0x00}); // seed, flags, one colour
    Append(picture, {0, 0, 0, 0, 0, 0, 0, 0});
    AppendDirectBits(picture, 0x9A, 16);
    const Bytes before = picture;
    EXPECT_FALSE(ScanPictureDirectBits(picture.data(), static_cast<int32_t>(picture.size())));
    EXPECT_EQ(picture, before);
    EXPECT_FALSE(ScanPictureDirectBits(nullptr, 100));
    uint8_t tiny[3] = {0, 0, 0};
    EXPECT_FALSE(ScanPictureDirectBits(tiny, 3));
}

TEST(ScanPictureDirectBits, HandleFormKeepsTheLockState) {
    Bytes picture = PictureStart();
    AppendDirectBits(picture, 0x9A, 32);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(picture.data(), &h, static_cast<long>(picture.size())), noErr);
    const SignedByte state = HGetState(h);
    EXPECT_TRUE(ScanPictureDirectBits(h));
    EXPECT_EQ(HGetState(h), state);
    EXPECT_EQ(static_cast<uint8_t>((*h)[kFirstDirect + 39]), 8);
    DisposeHandle(h);
    EXPECT_FALSE(ScanPictureDirectBits(static_cast<Handle>(nullptr)));
}

} // namespace
