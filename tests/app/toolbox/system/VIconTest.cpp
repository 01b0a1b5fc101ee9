// Colour icons built from 'cicn' resources written by hand into resource maps in a temporary
// folder, read back through the toolbox's resource files.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/system/VResourceFile.h"

namespace {

using kztest::Bytes;

// A 3 x 2 icon of 1-bit pixels, big-endian as the resource form lays it out.
const Bytes kOneBitIcon = {
    // pixel map: base address, row bytes 0x8002, bounds (0, 0, 2, 3), version, pack type,
    // pack size, 72 dpi twice, pixel type, pixel size 1, one component of 1 bit, plane bytes,
    // colour table slot, reserved
    0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,
    // mask bitmap: base address, row bytes 2, bounds (0, 0, 2, 3)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03,
    // 1-bit bitmap: the same form
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03,
    // icon data handle slot
    0x00, 0x00, 0x00, 0x00,
    // mask bits, then the 1-bit icon's bits, two rows each
    0xE0, 0x00, 0xE0, 0x00, 0xA0, 0x00, 0x40, 0x00,
    // colour table: seed 7, flags 0, two entries (white, black)
    0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // pixels: 1 0 1 / 0 1 1
    0xA0, 0x00, 0x60, 0x00};

// A 2 x 2 icon of 8-bit pixels with three colours.
const Bytes kEightBitIcon = {
    // pixel map: row bytes 0x8002, bounds (0, 0, 2, 2), pixel size 8, one component of 8 bits
    0x00, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x08, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,
    // mask and 1-bit bitmaps: row bytes 2, bounds (0, 0, 2, 2)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02,
    // icon data handle slot, mask bits, 1-bit bits
    0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0xC0, 0x00, 0x80, 0x00, 0x40, 0x00,
    // colour table: seed 0x12345678, flags 0x8000, three entries (red, green, blue)
    0x12, 0x34, 0x56, 0x78, 0x80, 0x00, 0x00, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
    // pixels
    0x00, 0x01, 0x02, 0x00};

// Copies what follows the record at the start of a handle's block, up to the block's end, so a
// comparison also checks the size. The offset must not exceed the handle's size.
Bytes BytesAfter(Handle h, int32_t offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p + offset, p + GetHandleSize(h));
}

// Returns a copy of the record, which stays usable when the block moves or the icon is gone. The
// icon must have a pixel map, so test for null first.
PixMap PixMapOf(const VIcon& icon) {
    PixMap pm;
    std::memcpy(&pm, *icon.GetPixMap(), sizeof pm);
    return pm;
}

BitMap BitMapOf(Handle h) {
    BitMap bm;
    std::memcpy(&bm, *h, sizeof bm);
    return bm;
}

// The order is top, left, bottom, right, as in the resource: 0, 0, 2, 3 is two rows of three
// pixels.
void ExpectBounds(const Rect& r, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

// The application file's source is registered as a plain function, which cannot carry the fixture
// with it, so the file is reached through this global. It is null except in a test that calls
// UseAppFile.
VResourceFile* gAppFile = nullptr;
VResourceReader* AppFile() {
    return gAppFile;
}

// Gives each test two resource files in a temporary folder: one passed to the icons directly, and
// one that takes part only after UseAppFile. The readers are built on file references that the
// fixture keeps and closes itself.
class VIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written, closed and opened again, so that the icons come from the disk.
        WriteMap("icons.rsrc",
                 {{128, "Dots", kOneBitIcon},
                  {200, "Colours", kEightBitIcon},
                  {300, "Short", Bytes(kEightBitIcon.begin(), kEightBitIcon.end() - 1)}});
        WriteMap("app.rsrc", {{129, "Fallback", kEightBitIcon}});
        fApp = std::make_unique<VMacResFile>(Open("app.rsrc"));
        fFile = std::make_unique<VMacResFile>(Open("icons.rsrc"));
    }
    // The order matters: the source is withdrawn before the reader it returns is destroyed, and
    // both readers are destroyed before the references they use are closed.
    void TearDown() override {
        SetApplicationResFileSource(nullptr);
        gAppFile = nullptr;
        fFile.reset();
        fApp.reset();
        for (short ref : fOpened)
            CloseResFile(ref);
    }

    struct Entry {
        int16_t id;
        const char* name;
        Bytes data;
    };
    void WriteMap(const char* name, const std::vector<Entry>& entries) {
        const std::string path = fFolder + "/" + name;
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(ref, 0);
        {
            // The inner block ends the reader's life before its reference is closed below.
            VMacResFile file(ref);
            for (const Entry& e : entries) {
                VMacStr<255> n;
                n.FromMacCString(e.name);
                ASSERT_EQ(file.AddResource(kResTypeColorIcon, e.id, &n, e.data.data(),
                                           static_cast<int32_t>(e.data.size())),
                          e.id);
            }
        }
        CloseResFile(ref);
    }
    short Open(const char* name) {
        const short ref = kzplat::OpenResFileAtPath((fFolder + "/" + name).c_str(), fsRdWrPerm);
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the reference is returned as it is. Only valid references are kept for closing in
        // TearDown.
        EXPECT_GE(ref, 0);
        if (ref >= 0) fOpened.push_back(ref);
        return ref;
    }
    void UseAppFile() {
        gAppFile = fApp.get();
        SetApplicationResFileSource(AppFile);
    }

    // Must stay declared before fFolder, whose initializer asks it for the path.
    kztest::TempFolder fTemp{"icon"};
    std::string fFolder = fTemp.Path();
    std::vector<short> fOpened;
    std::unique_ptr<VMacResFile> fFile, fApp;
};

// The id is checked apart from the parts, because an icon can be empty and still carry one: a
// resource that was found but is malformed keeps its id, while one that was not found gives
// kNoIconResource.
void ExpectEmpty(const VIcon& icon, int32_t id) {
    EXPECT_EQ(icon.GetResourceId(), id);
    EXPECT_EQ(icon.GetIconBits(), nullptr);
    EXPECT_EQ(icon.GetMask(), nullptr);
    EXPECT_EQ(icon.GetPixMap(), nullptr);
    EXPECT_EQ(icon.GetWidth(), 0);
    EXPECT_EQ(icon.GetHeight(), 0);
}

void ExpectEightBitIcon(const VIcon& icon, int32_t id) {
    ASSERT_NE(icon.GetPixMap(), nullptr);
    EXPECT_EQ(icon.GetResourceId(), id);
    EXPECT_EQ(icon.GetLeft(), 0);
    EXPECT_EQ(icon.GetWidth(), 2);
    EXPECT_EQ(icon.GetHeight(), 2);
    const PixMap pm = PixMapOf(icon);
    // The top bit of the row bytes marks a pixel map as opposed to a bitmap; the remaining 2 is
    // the real row length.
    EXPECT_EQ(static_cast<uint16_t>(pm.rowBytes), 0x8002);
    // The pixels lie in the same handle, directly behind the record: two rows of two bytes, each
    // byte an index into the colour table.
    EXPECT_EQ(pm.pixelSize, 8);
    EXPECT_EQ(BytesAfter(icon.GetPixMap(), kPixMapRecordSize), (Bytes{0, 1, 2, 0}));
    // The colour table has a handle of its own, stored in the record. Its size is an 8-byte header
    // plus 8 bytes for each of the three colours, 32 in all.
    Handle table = reinterpret_cast<Handle>(pm.pmTable.get());
    ASSERT_TRUE(kzplat::IsLiveHandle(table));
    EXPECT_EQ(GetHandleSize(table), 3 * 8 + 8);
    const auto* ct = reinterpret_cast<const ColorTable*>(*table);
    EXPECT_EQ(ct->ctSeed, 0x12345678);
    EXPECT_EQ(static_cast<uint16_t>(ct->ctFlags), 0x8000);
    // ctSize holds the number of entries less one, so three colours give 2.
    EXPECT_EQ(ct->ctSize, 2);
    const ColorSpec* specs = ct->ctTable;
    EXPECT_EQ(specs[0].rgb.red, 0xFFFF);
    EXPECT_EQ(specs[1].rgb.green, 0xFFFF);
    EXPECT_EQ(specs[2].value, 2);
    EXPECT_EQ(specs[2].rgb.blue, 0xFFFF);
    EXPECT_EQ(specs[2].rgb.red, 0);
    EXPECT_EQ(BytesAfter(icon.GetMask(), kBitMapRecordSize), (Bytes{0xC0, 0, 0xC0, 0}));
    EXPECT_EQ(BytesAfter(icon.GetIconBits(), kBitMapRecordSize), (Bytes{0x80, 0, 0x40, 0}));
}

TEST_F(VIconTest, EightBitIconById) {
    VIcon icon(nullptr, fFile.get(), 200);
    ExpectEightBitIcon(icon, 200);
    ASSERT_NE(icon.GetMask(), nullptr);
    const BitMap mask = BitMapOf(icon.GetMask());
    EXPECT_EQ(mask.rowBytes, 2);
    // The base address stays 0, as the mask's bits are found by their place behind the record and
    // not through this pointer.
    EXPECT_EQ(mask.baseAddr.bits(), 0u);
    ExpectBounds(mask.bounds, 0, 0, 2, 2);
    // Two rows of two bytes follow the record, and nothing else does.
    EXPECT_EQ(GetHandleSize(icon.GetPixMap()), kPixMapRecordSize + 4);
}

TEST_F(VIconTest, OneBitPixelsAreWidenedToBytes) {
    VIcon icon(nullptr, fFile.get(), 128);
    ASSERT_NE(icon.GetPixMap(), nullptr);
    EXPECT_EQ(icon.GetWidth(), 3);
    EXPECT_EQ(icon.GetHeight(), 2);
    const PixMap pm = PixMapOf(icon);
    EXPECT_EQ(pm.pixelSize, 8);
    // Three pixels of one byte each need 3 bytes, rounded up to 4, and the pixel map mark in the
    // top bit makes that 0x8004.
    EXPECT_EQ(static_cast<uint16_t>(pm.rowBytes), 0x8004); // 3 pixels, kept even
    ExpectBounds(pm.bounds, 0, 0, 2, 3);
    const Fixed hRes = pm.hRes; // packed field, read by value
    // 72 dpi as a 16.16 fixed-point number: 72 * 65536 is 0x00480000.
    EXPECT_EQ(hRes, 0x00480000);
    // The first row, 0xA0, starts with the bits 1 0 1 and the second, 0x60, with 0 1 1. Each bit
    // becomes one byte, and a 0 pads each row to 4 bytes.
    EXPECT_EQ(BytesAfter(icon.GetPixMap(), kPixMapRecordSize), (Bytes{1, 0, 1, 0, 0, 1, 1, 0}));
    Handle table = reinterpret_cast<Handle>(pm.pmTable.get());
    ASSERT_TRUE(kzplat::IsLiveHandle(table));
    EXPECT_EQ(GetHandleSize(table), 2 * 8 + 8);
    EXPECT_EQ(reinterpret_cast<const ColorTable*>(*table)->ctSeed, 7);
    const BitMap bits = BitMapOf(icon.GetIconBits());
    EXPECT_EQ(bits.rowBytes, 2);
    ExpectBounds(bits.bounds, 0, 0, 2, 3);
    // Only the pixel map is widened; the 1-bit image and the mask keep one bit per pixel and rows
    // of 2 bytes.
    EXPECT_EQ(BytesAfter(icon.GetIconBits(), kBitMapRecordSize), (Bytes{0xA0, 0, 0x40, 0}));
    EXPECT_EQ(BytesAfter(icon.GetMask(), kBitMapRecordSize), (Bytes{0xE0, 0, 0xE0, 0}));
}

TEST_F(VIconTest, ByNameAndFromTheApplicationFile) {
    UseAppFile();
    struct Case {
        bool withFile;
        const char* name;
        int16_t id;
        // Resource 200 is only in the given file and 129 only in the application's. The given file
        // is searched if there is one, then the application's, so 129 is found either way but 200
        // only when its file is passed. An icon found by name reports the id of its resource.
        int32_t expectedId; // kNoIconResource: stays empty
    } cases[] = {
        {true, "Colours", 0, 200},
        {true, "Fallback", 0, 129},
        {false, "Fallback", 0, 129},
        {true, "Nothing", 0, kNoIconResource},
        {true, nullptr, 200, 200},
        {true, nullptr, 129, 129},
        {false, nullptr, 129, 129},
        {false, nullptr, 200, kNoIconResource},
        {true, nullptr, 999, kNoIconResource},
    };
    for (const Case& c : cases) {
        VResourceFile* file = c.withFile ? fFile.get() : nullptr;
        std::unique_ptr<VIcon> icon(c.name ? new VIcon(nullptr, file, c.name)
                                           : new VIcon(nullptr, file, c.id));
        ASSERT_NE(icon, nullptr);
        if (c.expectedId == kNoIconResource)
            ExpectEmpty(*icon, kNoIconResource);
        else
            ExpectEightBitIcon(*icon, c.expectedId);
    }
}

// The file with 129 is open here too, but UseAppFile has not been called, so it is not searched.
TEST_F(VIconTest, WithoutAnApplicationFileOnlyTheGivenFileIsSearched) {
    ExpectEmpty(VIcon(nullptr, fFile.get(), 129), kNoIconResource);
    ExpectEmpty(VIcon(nullptr, nullptr, 200), kNoIconResource);
    ExpectEmpty(VIcon(nullptr, nullptr, "Colours"), kNoIconResource);
}

TEST_F(VIconTest, AMalformedResourceLeavesTheIconEmpty) {
    // Resource 300 is the 8-bit icon without its last pixel byte. It is found, so the id stays,
    // but no part of it is kept.
    ExpectEmpty(VIcon(nullptr, fFile.get(), 300), 300);
}

TEST_F(VIconTest, PartsGoWithTheIconAndSurviveMovingMemory) {
    kzplat::SetHeapScramble(true);
    const size_t before = kzplat::ArenaBytesInUse();
    Handle parts[4];
    {
        VIcon icon(nullptr, fFile.get(), 200);
        ExpectEightBitIcon(icon, 200);
        // The handles are noted while the icon lives, since it cannot be asked for them
        // afterwards. The fourth, the colour table, is reached through the pixel map's record.
        parts[0] = icon.GetIconBits();
        parts[1] = icon.GetMask();
        parts[2] = icon.GetPixMap();
        parts[3] = reinterpret_cast<Handle>(PixMapOf(icon).pmTable.get());
    }
    for (Handle h : parts)
        EXPECT_FALSE(kzplat::IsLiveHandle(h));
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

TEST_F(VIconTest, RunningOutOfMemoryLeavesNothingBehind) {
    // The resource is read first; the budget then stops the icon's own allocations at each
    // point in turn.
    const size_t before = kzplat::ArenaBytesInUse();
    bool built = false;
    // The budget grows by 8 bytes a round until an icon is complete, so the failure moves on from
    // one allocation to the next.
    for (size_t extra = 0; extra < 4096 && !built; extra += 8) {
        kzplat::SetMemoryBudget(before + extra);
        {
            VIcon icon(nullptr, fFile.get(), 200);
            built = icon.GetPixMap() != nullptr;
            if (!built) {
                // The id is compared with itself, so only the missing parts and zero sizes are
                // really checked here.
                ExpectEmpty(icon, icon.GetResourceId());
                // Checked while the failed icon still exists: it must have released its partial
                // allocations already, not only in its destructor.
                EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << extra;
            }
        }
        kzplat::SetMemoryBudget(0);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), before) << extra;
    }
    // Without this the test would also pass if no budget in the range were ever enough.
    EXPECT_TRUE(built);
}

} // namespace
