// The repair of a version 2 picture whose first opcode after the clip is a direct bits
// rectangle with more than 8 bits per component, alone and through the shell's drawing call.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <vector>

#include "../PictFixtures.h"
#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "shell/globals/ShellServices.h"
#include "shell/windows/PaletteColors.h"

namespace {

using namespace kzpict;

constexpr size_t kClipAt = 40;
constexpr size_t kDirectAt = 52;

Bytes SixteenBitPicture(uint16_t cmpSize = 16) {
    Bytes b = Header();
    Clip(b);
    PixMapSpec s;
    s.cmpSize = cmpSize;
    EXPECT_EQ(UnpackedDirectBits(b, s), kDirectAt);
    End(b);
    return b;
}

// The bytes after a repair of a handle of exactly these bytes.
Bytes Repaired(const Bytes& bytes) {
    Handle h = kztest::NewHandleWith(bytes);
    RepairDirectBitsComponentSize(reinterpret_cast<PicHandle>(h));
    Bytes after = kztest::HandleBytes(h);
    DisposeHandle(h);
    return after;
}

TEST(RepairDirectBitsComponentSize, SixteenBitComponentsBecomeEightAndEightStay) {
    Bytes picture = SixteenBitPicture(16);
    Bytes expected = picture;
    expected[kDirectAt + 39] = 8;
    EXPECT_EQ(Repaired(picture), expected);
    const Bytes eight = SixteenBitPicture(8);
    EXPECT_EQ(Repaired(eight), eight);
}

TEST(RepairDirectBitsComponentSize, ASecondClipRegionIsSkippedToo) {
    Bytes b = Header();
    Clip(b);
    Clip(b);
    PixMapSpec s;
    s.cmpSize = 16;
    const size_t at = UnpackedDirectBits(b, s);
    End(b);
    Bytes expected = b;
    expected[at + 39] = 8;
    EXPECT_EQ(Repaired(b), expected);
}

TEST(RepairDirectBitsComponentSize, PicturesItMustNotTouchStayByteForByte) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        // A clip size of 2 would put the crafted direct bits opcode right after the size word.
        Bytes b = Header();
        Word(b, 0x0001);
        Word(b, 2);
        PixMapSpec s;
        s.cmpSize = 16;
        UnpackedDirectBits(b, s);
        End(b);
        cases.push_back({"clip size under 10", b});
    }
    {
        Bytes b = SixteenBitPicture();
        b[kClipAt + 2] = 0x7F; // past the end
        cases.push_back({"clip size past the end", b});
    }
    {
        // A clip region of 50 bytes, then the component size word 0x0110 cut after its first
        // byte: the write would reach past the handle and clear the byte inside it.
        Bytes b = Header();
        Clip(b, 1, 4, 50);
        b.insert(b.end(), 40, 0);
        PixMapSpec s;
        s.cmpSize = 0x0110;
        const size_t at = DirectBits(b, s);
        b.resize(at + 39);
        ASSERT_GT(b.size(), static_cast<size_t>(kRepairMinimumSize));
        cases.push_back({"component size cut by the end", b});
    }
    {
        Bytes b = SixteenBitPicture();
        b[kRepairVersionOffset + 1] = 0x01; // not version 2
        cases.push_back({"version", b});
    }
    {
        Bytes b = SixteenBitPicture();
        b.resize(kRepairMinimumSize);
        cases.push_back({"100 bytes", b});
    }
    for (const Case& c : cases)
        EXPECT_EQ(Repaired(c.bytes), c.bytes) << c.name;
}

TEST(RepairDirectBitsComponentSize, TheLockStateIsKeptAndNullIsNothing) {
    Handle h = kztest::NewHandleWith(SixteenBitPicture());
    const SignedByte state = HGetState(h);
    RepairDirectBitsComponentSize(reinterpret_cast<PicHandle>(h));
    EXPECT_EQ(HGetState(h), state);
    DisposeHandle(h);
    RepairDirectBitsComponentSize(nullptr);
}

TEST(RepairDirectBitsComponentSize, TheShellsPictureDrawingRepairsFirstOnceDrawingIsInstalled) {
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    SetPort(port);
    const Rect r{0, 0, 1, 4};
    Handle h = kztest::NewHandleWith(SixteenBitPicture());
    auto* picture = reinterpret_cast<PicHandle>(h);
    DrawPictureNoReserve(picture, &r);
    EXPECT_EQ(static_cast<uint8_t>((*h)[kDirectAt + 39]), 16); // the shell's default
    InstallDrawingShellServices();
    DrawPictureNoReserve(picture, &r);
    RemoveDrawingShellServices();
    EXPECT_EQ(static_cast<uint8_t>((*h)[kDirectAt + 39]), 8);
    DisposeHandle(h);
    DisposePort(port);
}

} // namespace
