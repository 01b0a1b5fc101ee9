// The cell view's resize cursors in the application's resource file.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>

namespace {

struct CursorCase {
    int16_t id;
    uint8_t firstRows[8]; // the picture's first four rows
    int16_t hotV, hotH;
};

TEST(GridCursors, TheResizeCursorsAreInTheApplicationFile) {
    ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
    const CursorCase cases[] = {
        {9008, {0x00, 0x00, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80}, 7, 7},
        {9009, {0x00, 0x00, 0x03, 0x00, 0x07, 0x80, 0x0F, 0xC0}, 7, 7},
    };
    for (const CursorCase& c : cases) {
        CursHandle cursor = GetCursor(c.id);
        ASSERT_NE(cursor, nullptr) << c.id;
        ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(cursor)), 68) << c.id;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*cursor);
        EXPECT_EQ(std::memcmp(bytes, c.firstRows, sizeof c.firstRows), 0) << c.id;
        // The hot spot follows the 32-byte picture and the 32-byte mask, big-endian.
        EXPECT_EQ((bytes[64] << 8) | bytes[65], c.hotV) << c.id;
        EXPECT_EQ((bytes[66] << 8) | bytes[67], c.hotH) << c.id;
        ReleaseResource(reinterpret_cast<Handle>(cursor));
    }
}

} // namespace
