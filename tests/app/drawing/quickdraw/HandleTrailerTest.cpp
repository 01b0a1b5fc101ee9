// The trailer of stored picture handles: offset and transfer mode, in either byte order.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "drawing/quickdraw/HandleTrailer.h"

namespace {

Handle MakeHandle(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    // An empty row still gets a real handle, of size zero, so it tests a handle too short for a
    // trailer and not a null one. The caller disposes of the handle.
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Takes a copy of the handle's present bytes; the handle must not be null.
std::vector<uint8_t> Bytes(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// The trailer is the last six bytes: v, h and mode, one word each. The mode decides the order,
// since only 0 to 7 is accepted: 00 04 is mode 4 as it stands, while 04 00 reads as 0x0400 and is
// 4 only when swapped, so all three words are swapped. Mode 0 looks the same both ways and is left
// as big-endian.
TEST(HandleTrailer, ReadsTheOffsetAndModeInEitherOrder) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool found;
        int16_t v, h, mode;
        std::vector<uint8_t> after; // the handle's bytes afterwards
    } const cases[] = {
        {"big-endian",
         {0xAA, 0x00, 0x0C, 0xFF, 0xF6, 0x00, 0x04},
         true,
         12,
         -10,
         4,
         {0xAA, 0x00, 0x0C, 0xFF, 0xF6, 0x00, 0x04}},
        {"little-endian, swapped in place",
         {0xAA, 0x0C, 0x00, 0xF6, 0xFF, 0x04, 0x00},
         true,
         12,
         -10,
         4,
         {0xAA, 0x00, 0x0C, 0xFF, 0xF6, 0x00, 0x04}},
        {"mode 0", {0, 3, 0, 5, 0, 0}, true, 3, 5, 0, {0, 3, 0, 5, 0, 0}},
        {"mode 7 little-endian", {3, 0, 5, 0, 7, 0}, true, 3, 5, 7, {0, 3, 0, 5, 0, 7}},
        // A picture without trailer ends with the end opcode: no mode 255.
        {"end opcode",
         {0x00, 0x11, 0x02, 0xFF, 0x00, 0xFF},
         false,
         0,
         0,
         0,
         {0x00, 0x11, 0x02, 0xFF, 0x00, 0xFF}},
        {"mode 8", {0, 1, 0, 1, 0, 8}, false, 0, 0, 0, {0, 1, 0, 1, 0, 8}},
        {"mode 8 other order", {1, 0, 1, 0, 8, 0}, false, 0, 0, 0, {1, 0, 1, 0, 8, 0}},
        {"both bytes set", {1, 0, 1, 0, 3, 3}, false, 0, 0, 0, {1, 0, 1, 0, 3, 3}},
        {"five bytes", {0, 1, 0, 0, 4}, false, 0, 0, 0, {0, 1, 0, 0, 4}},
        {"empty", {}, false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle h = MakeHandle(c.bytes);
        ASSERT_NE(h, nullptr);
        // Starting values no row expects, so the zeros of a refused trailer must have been written
        // by the call.
        Point offset{99, 99};
        int16_t mode = 99;
        EXPECT_EQ(ReadHandleTrailer(h, &offset, &mode), c.found);
        EXPECT_EQ(offset.v, c.v);
        EXPECT_EQ(offset.h, c.h);
        EXPECT_EQ(mode, c.mode);
        // A refused handle must keep its bytes; only an accepted little-endian trailer is
        // rewritten.
        EXPECT_EQ(Bytes(h), c.after);
        DisposeHandle(h);
    }
}

TEST(HandleTrailer, NullHandlesAndNullOutputsAreNoTrailer) {
    Point offset{1, 1};
    int16_t mode = 1;
    EXPECT_FALSE(ReadHandleTrailer(nullptr, &offset, &mode));
    EXPECT_EQ(offset.v, 0);
    EXPECT_EQ(mode, 0);
    Handle h = MakeHandle({0, 2, 0, 3, 0, 1});
    // The outputs are optional: the answer is still true without them.
    EXPECT_TRUE(ReadHandleTrailer(h, nullptr, nullptr));
    DisposeHandle(h);
}

} // namespace
