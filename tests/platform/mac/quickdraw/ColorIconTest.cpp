/*
 * Reads a hand-written colour icon image into a CIcon and back, and checks which images and
 * handles are refused. KzCIconFromImage splits the bytes into an icon record with mask and 1-bit
 * rows at its end, a colour table handle and a pixel handle; KzCIconToImage joins them again.
 * DisposeCIcon gives back the icon together with both handles and reports through QDError. The
 * edited images and the size checks depend on the byte offsets of kIcon.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

namespace {

// An 8 x 2 icon at 2 bits per pixel with a four-colour table, written by hand.
const uint8_t kIcon[] = {
    // pixel map: base address, row bytes 0x8000 | 2, bounds (0, 0, 2, 8)
    0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08,
    // version 0, pack type 0, pack size 0, h and v resolution 72.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00,
    // pixel type 0, pixel size 2, one component of 2 bits, plane bytes 0
    0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    // colour table slot, reserved
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // mask bitmap: base address, row bytes 2, bounds (0, 0, 2, 8)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08,
    // 1-bit bitmap: the same form
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x08,
    // icon data slot
    0x00, 0x00, 0x00, 0x00,
    // mask rows, then 1-bit rows
    0xFF, 0x00, 0x7E, 0x00, 0xA5, 0x00, 0x5A, 0x00,
    // colour table: seed 0x00000123, flags 0, size 3 (four entries)
    0x00, 0x00, 0x01, 0x23, 0x00, 0x00, 0x00, 0x03,
    // white, red, green, black
    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // pixel rows
    0x1B, 0xE4, 0x00, 0xFF};
// 50 for the pixel map, 14 for each of two bitmaps and 4 for the data slot make 82; then 8 bytes
// of mask and 1-bit rows, 40 of colour table and 4 of pixels.
static_assert(sizeof(kIcon) == 134);

TEST(ColorIcons, ParsesGoldenImage) {
    CIconHandle icon = nullptr;
    ASSERT_EQ(KzCIconFromImage(kIcon, sizeof kIcon, &icon), noErr);
    ASSERT_NE(icon, nullptr);
    const CIcon& c = **icon;
    // The top bit of rowBytes marks a pixel map, which makes the signed field negative; the cast
    // allows comparing it with 0x8002.
    EXPECT_EQ(static_cast<uint16_t>(c.iconPMap.rowBytes), 0x8002);
    EXPECT_EQ(c.iconPMap.bounds.bottom, 2);
    EXPECT_EQ(c.iconPMap.bounds.right, 8);
    EXPECT_EQ(int32_t{c.iconPMap.hRes}, 0x00480000);
    EXPECT_EQ(c.iconPMap.pixelSize, 2);
    EXPECT_EQ(c.iconPMap.cmpCount, 1);
    EXPECT_EQ(c.iconPMap.cmpSize, 2);
    EXPECT_EQ(c.iconPMap.baseAddr.bits(), 0u);
    EXPECT_EQ(c.iconMask.rowBytes, 2);
    EXPECT_EQ(c.iconBMap.bounds.right, 8);
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(c.iconMaskData);
    // Two rows of 2 bytes for the mask, followed directly by two rows of 2 bytes for the 1-bit
    // image.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8),
              (std::vector<uint8_t>{0xFF, 0x00, 0x7E, 0x00, 0xA5, 0x00, 0x5A, 0x00}));

    CTabHandle table = c.iconPMap.pmTable;
    ASSERT_TRUE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(table)));
    // ctSize is the last index, not the count: 3 means four entries of 8 bytes, plus 8 bytes of
    // header.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(table)), (3 + 1) * 8 + 8);
    EXPECT_EQ((**table).ctSeed, 0x123);
    EXPECT_EQ((**table).ctSize, 3);
    EXPECT_EQ((**table).ctTable[1].value, 1);
    EXPECT_EQ((**table).ctTable[1].rgb.red, 0xFFFF);
    EXPECT_EQ((**table).ctTable[1].rgb.green, 0);
    EXPECT_EQ((**table).ctTable[2].rgb.green, 0xFFFF);
    EXPECT_EQ((**table).ctTable[3].rgb.blue, 0);

    Handle pixels = c.iconData;
    ASSERT_TRUE(kzplat::IsLiveHandle(pixels));
    ASSERT_EQ(GetHandleSize(pixels), 4);
    // At 2 bits per pixel 0x1B is 00 01 10 11, the indices 0 to 3 from left to right, and 0xE4 is
    // the same run backwards.
    EXPECT_EQ(std::memcmp(*pixels, "\x1B\xE4\x00\xFF", 4), 0);

    size_t before = kzplat::ArenaBytesInUse();
    DisposeCIcon(icon);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_LT(kzplat::ArenaBytesInUse(), before);
    EXPECT_FALSE(kzplat::IsLiveHandle(pixels));
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(table)));
}

TEST(ColorIcons, RoundTripsToTheSameBytes) {
    CIconHandle icon = nullptr;
    ASSERT_EQ(KzCIconFromImage(kIcon, sizeof kIcon, &icon), noErr);
    Handle image = nullptr;
    ASSERT_EQ(KzCIconToImage(icon, &image), noErr);
    ASSERT_EQ(GetHandleSize(image), static_cast<Size>(sizeof kIcon));
    // In memory the table and data fields hold live handles, so equal bytes also mean that those
    // slots were written back as zero.
    EXPECT_EQ(std::memcmp(*image, kIcon, sizeof kIcon), 0);
    DisposeHandle(image);
    DisposeCIcon(icon);
}

TEST(ColorIcons, ShortOrInconsistentImagesAreRefused) {
    for (size_t n = 0; n < sizeof kIcon; ++n) {
        // Starts as a non-null value so that the check below proves a refusal clears the result.
        CIconHandle icon = reinterpret_cast<CIconHandle>(1);
        EXPECT_EQ(KzCIconFromImage(kIcon, static_cast<Size>(n), &icon), paramErr) << n;
        EXPECT_EQ(icon, nullptr);
    }
    // Each edit breaks one byte of a good image. Offset 5 leaves 1 byte per row where 8 pixels of
    // 2 bits need 2. Offset 12 turns the right edge into 0xFF08, which is -248. Offset 97 claims
    // five entries, 48 bytes with the header, where only 44 bytes are left.
    const struct {
        size_t offset;
        uint8_t value;
        const char* what;
    } edits[] = {
        {33, 3, "pixel size 3"},
        {33, 16, "pixel size 16"},
        {5, 0x01, "pixel rows too short for the width"},
        {55, 0x00, "mask rows too short"},
        {12, 0xFF, "negative width"},
        {96, 0xFF, "negative table size"},
        {97, 0x04, "table larger than the image"},
    };
    for (const auto& e : edits) {
        std::vector<uint8_t> bad(kIcon, kIcon + sizeof kIcon);
        bad[e.offset] = e.value;
        CIconHandle icon = nullptr;
        EXPECT_EQ(KzCIconFromImage(bad.data(), static_cast<Size>(bad.size()), &icon), paramErr)
            << e.what;
        EXPECT_EQ(icon, nullptr);
    }
    CIconHandle icon = nullptr;
    EXPECT_EQ(KzCIconFromImage(nullptr, 10, &icon), paramErr);
    EXPECT_EQ(KzCIconFromImage(kIcon, -1, &icon), paramErr);
    EXPECT_EQ(KzCIconFromImage(kIcon, sizeof kIcon, nullptr), paramErr);
}

TEST(ColorIcons, ForgedAndDisposedIconsAreRefused) {
    // A live handle of the right size that was not made as an icon. It must be refused without
    // being freed, since it still belongs to the caller.
    Handle plain = NewHandleClear(sizeof(CIcon));
    DisposeCIcon(reinterpret_cast<CIconHandle>(plain));
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_TRUE(kzplat::IsLiveHandle(plain));
    Handle image = nullptr;
    EXPECT_EQ(KzCIconToImage(reinterpret_cast<CIconHandle>(plain), &image), paramErr);
    EXPECT_EQ(image, nullptr);
    DisposeHandle(plain);

    CIconHandle icon = nullptr;
    ASSERT_EQ(KzCIconFromImage(kIcon, sizeof kIcon, &icon), noErr);
    DisposeCIcon(icon);
    // The second call gets a handle that is no longer live and must report it instead of freeing
    // again.
    DisposeCIcon(icon);
    EXPECT_EQ(QDError(), paramErr);
    DisposeCIcon(nullptr);
    EXPECT_EQ(QDError(), paramErr);
    DisposeCTable(nullptr);
    EXPECT_EQ(QDError(), paramErr);
}

TEST(ColorIcons, OutOfMemoryLeavesNothingBehind) {
    size_t before = kzplat::ArenaBytesInUse();
    // Icon record, table and pixels need more than 100 bytes together, so an allocation must fail
    // on the way, and whatever was obtained before it has to be given back.
    kzplat::SetMemoryBudget(before + 100);
    CIconHandle icon = nullptr;
    EXPECT_EQ(KzCIconFromImage(kIcon, sizeof kIcon, &icon), memFullErr);
    EXPECT_EQ(icon, nullptr);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

// The records must match the image byte for byte: the pointer and handle fields take 4 bytes each
// and no padding is added, which puts the slots at 42 and 78.
TEST(ColorIcons, RecordSizes) {
    EXPECT_EQ(sizeof(BitMap), 14u);
    EXPECT_EQ(sizeof(PixMap), 50u);
    EXPECT_EQ(offsetof(PixMap, pmTable), 42u);
    EXPECT_EQ(offsetof(CIcon, iconMask), 50u);
    EXPECT_EQ(offsetof(CIcon, iconData), 78u);
    EXPECT_EQ(offsetof(CIcon, iconMaskData), 82u);
    EXPECT_EQ(sizeof(ColorSpec), 8u);
}

} // namespace
