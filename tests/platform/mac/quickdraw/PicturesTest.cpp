// Picture recording: version 2 pictures written from the current port's drawing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"

namespace {

using kztest::Bytes;

Bytes PictureOf(PicHandle pic) {
    auto h = reinterpret_cast<Handle>(pic);
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

// The fixed part of a version 2 picture with an extended header, written out by hand: size,
// frame, version opcode, header opcode with version -2, 72 dpi both ways, the frame again.
Bytes Head(uint16_t size, Bytes frame) {
    Bytes b{static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    b.insert(b.end(), frame.begin(), frame.end());
    const Bytes versionAndHeader{0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0x00,
                                 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00};
    b.insert(b.end(), versionAndHeader.begin(), versionAndHeader.end());
    b.insert(b.end(), frame.begin(), frame.end());
    b.insert(b.end(), {0x00, 0x00, 0x00, 0x00});
    return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kEnd{0x00, 0xFF};
const Bytes kZeroFrame(8, 0);
const Bytes kFrame{0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0xC8}; // 0,0 to 100,200
const Rect kFrameRect{0, 0, 100, 200};

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        port = CreateNewPort();
        SetPort(port);
    }
    CGrafPtr port = nullptr;
};

TEST_F(Pictures, EmptyPictureWithZeroFrameIsTheBareVersion2Picture) {
    const Rect zero{0, 0, 0, 0};
    PicHandle pic = OpenPicture(&zero);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(IsPortPictureBeingDefined(port));
    ClosePicture();
    EXPECT_EQ(QDError(), noErr);
    EXPECT_FALSE(IsPortPictureBeingDefined(port));
    EXPECT_EQ(PictureOf(pic), Cat(Head(42, kZeroFrame), kEnd));
    EXPECT_TRUE(kzplat::IsArenaAddress(pic));
    KillPicture(pic);
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(pic)));
}

struct TextCase {
    const char* text;
    Bytes textOp;
};

TEST_F(Pictures, TextStateTextAndCommentGolden) {
    // Odd and even counts: the opcode after the text starts on an even offset.
    const TextCase cases[] = {
        {"abc", {0x00, 0x28, 0x00, 0x14, 0x00, 0x0A, 0x03, 'a', 'b', 'c'}},
        {"ab", {0x00, 0x28, 0x00, 0x14, 0x00, 0x0A, 0x02, 'a', 'b', 0x00}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextFont(4);
        PicHandle pic = OpenPicture(&kFrameRect);
        ASSERT_NE(pic, nullptr);
        TextSize(12);
        TextFace(bold);
        MoveTo(10, 20);
        DrawText(c.text, 0, static_cast<int16_t>(std::strlen(c.text)));
        Handle data = NewHandle(4);
        std::memcpy(*data, "WXYZ", 4);
        PicComment(100, 4, data);
        EXPECT_EQ(QDError(), noErr);
        PicComment(101, 0, nullptr);
        ClosePicture();
        const Bytes ops = Cat(Cat({0x00, 0x03, 0x00, 0x04,  // font 4, set before opening
                                   0x00, 0x04, 0x01, 0x00,  // bold, padded
                                   0x00, 0x0D, 0x00, 0x0C}, // size 12
                                  c.textOp),
                              {0x00, 0xA1, 0x00, 0x64, 0x00, 0x04, 'W', 'X', 'Y', 'Z', // long
                               0x00, 0xA0, 0x00, 0x65});                               // short
        EXPECT_EQ(PictureOf(pic),
                  Cat(Cat(Head(static_cast<uint16_t>(42 + ops.size()), kFrame), ops), kEnd));
        DisposeHandle(data);
        KillPicture(pic);
    }
}

TEST_F(Pictures, ClipAndHighlightedInversionComeBeforeTheInversion) {
    PicHandle pic = OpenPicture(&kFrameRect);
    Rect clip{1, 2, 50, 60};
    ClipRect(&clip);
    Rect r{5, 6, 7, 8};
    InvertRect(&r); // the start state inverts plainly
    LMSetHiliteMode(0);
    InvertRect(&r); // unchanged clip: not written again
    ClosePicture();
    const Bytes ops{0x00, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x32, 0x00, 0x3C,
                    0x00, 0x33, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00, 0x1C,
                    0x00, 0x33, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08};
    EXPECT_EQ(PictureOf(pic), Cat(Cat(Head(42 + 34, kFrame), ops), kEnd));
    KillPicture(pic);
}

TEST_F(Pictures, SetClipRegionIsRecordedInItsStoredForm) {
    RgnHandle a = NewRgn(), b = NewRgn(), got = NewRgn();
    SetRectRgn(a, 0, 0, 10, 10);
    SetRectRgn(b, 20, 0, 30, 10);
    UnionRgn(a, b, a);
    SetClip(a);
    EXPECT_EQ(QDError(), noErr);
    GetClip(got);
    EXPECT_TRUE(EqualRgn(a, got));
    PicHandle pic = OpenPicture(&kFrameRect);
    DrawText("x", 0, 1);
    ClosePicture();
    // 36-byte region: bounds 0,0,10,30, lines at y 0 and 10 toggling at 0, 10, 20, 30.
    const Bytes ops{0x00, 0x01, 0x00, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x1E,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x7F, 0xFF,
                    0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x7F, 0xFF,
                    0x7F, 0xFF, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x01, 'x'};
    EXPECT_EQ(PictureOf(pic),
              Cat(Cat(Head(static_cast<uint16_t>(42 + ops.size()), kFrame), ops), kEnd));
    // A forged region is refused and the clip stays.
    SetClip(reinterpret_cast<RgnHandle>(uintptr_t{0x1234}));
    EXPECT_EQ(QDError(), paramErr);
    GetClip(got);
    EXPECT_TRUE(EqualRgn(a, got));
    KillPicture(pic);
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(got);
}

TEST_F(Pictures, LongTextIsSplitIntoRunsThatGoOnWhereThePreviousEnded) {
    const std::string text(300, 'q');
    TextSize(12); // advance 8
    PicHandle pic = OpenPicture(&kFrameRect);
    MoveTo(10, 20);
    DrawText(text.data(), 0, 300);
    ClosePicture();
    const Bytes bytes = PictureOf(pic);
    const size_t first = 40 + 4;                           // after the header and the size opcode
    ASSERT_EQ(bytes.size(), first + 7 + 255 + 7 + 45 + 2); // both runs end even
    EXPECT_EQ(Bytes(bytes.begin() + first, bytes.begin() + first + 7),
              (Bytes{0x00, 0x28, 0x00, 0x14, 0x00, 0x0A, 0xFF}));
    const size_t second = first + 7 + 255;
    EXPECT_EQ(Bytes(bytes.begin() + second, bytes.begin() + second + 7),
              (Bytes{0x00, 0x28, 0x00, 0x14, 0x08, 0x02, 45})); // h 10 + 255 * 8
    KillPicture(pic);
}

TEST_F(Pictures, NestedOpenFailsAndCloseWithoutOneDoesNothing) {
    ClosePicture();
    EXPECT_EQ(QDError(), noErr);
    PicHandle pic = OpenPicture(&kFrameRect);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(OpenPicture(&kFrameRect), nullptr);
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_EQ(OpenPicture(nullptr), nullptr);
    // Another port records its own picture; this one's drawing stays out of it.
    CGrafPtr other = CreateNewPort();
    SetPort(other);
    EXPECT_EQ(OpenPicture(nullptr), nullptr);
    EXPECT_EQ(QDError(), paramErr);
    DrawText("zz", 0, 2);
    SetPort(port);
    ClosePicture();
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(PictureOf(pic), Cat(Head(42, kFrame), kEnd));
    KillPicture(pic);
}

TEST_F(Pictures, BadCommentsAreRefusedAndRecordNothing) {
    PicHandle pic = OpenPicture(&kFrameRect);
    Handle data = NewHandle(2);
    Handle gone = NewHandle(2);
    DisposeHandle(gone);
    struct Case {
        int16_t size;
        Handle handle;
    } cases[] = {{-1, data},
                 {3, data},
                 {2, nullptr},
                 {1, gone},
                 {1, reinterpret_cast<Handle>(uintptr_t{0x1234})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        PicComment(7, c.size, c.handle);
        EXPECT_EQ(QDError(), paramErr);
    }
    ClosePicture();
    EXPECT_EQ(PictureOf(pic), Cat(Head(42, kFrame), kEnd));
    KillPicture(pic);
    DisposeHandle(data);
}

TEST_F(Pictures, KilledOrDisposedPicturesEndTheirRecordingSafely) {
    PicHandle pic = OpenPicture(&kFrameRect);
    KillPicture(pic);
    EXPECT_FALSE(IsPortPictureBeingDefined(port));
    ClosePicture(); // nothing open any more
    KillPicture(nullptr);
    KillPicture(reinterpret_cast<PicHandle>(uintptr_t{0x1234}));

    pic = OpenPicture(&kFrameRect);
    DisposeHandle(reinterpret_cast<Handle>(pic));
    DrawText("ab", 0, 2);
    ClosePicture();
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_FALSE(IsPortPictureBeingDefined(port));
}

// The handle that takes a disposed picture's place is not written over when the recording
// ends.
TEST_F(Pictures, HandleInTheDisposedPicturesPlaceIsLeftAlone) {
    PicHandle pic = OpenPicture(&kFrameRect);
    ASSERT_NE(pic, nullptr);
    DisposeHandle(reinterpret_cast<Handle>(pic));
    Handle other = NewHandle(42);
    ASSERT_NE(other, nullptr);
    std::memset(*other, 0x5A, 42);
    DrawText("ab", 0, 2);
    ClosePicture();
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_FALSE(IsPortPictureBeingDefined(port));
    EXPECT_EQ(GetHandleSize(other), 42);
    EXPECT_EQ(PictureOf(reinterpret_cast<PicHandle>(other)), Bytes(42, 0x5A));
    DisposeHandle(other);
}

// Texts drawn one after the other are recorded where the pen went on to.
TEST_F(Pictures, TextsInARowFollowEachOther) {
    TextSize(9); // advance 6
    PicHandle pic = OpenPicture(&kFrameRect);
    MoveTo(10, 20);
    DrawText("ab", 0, 2);
    DrawText("c", 0, 1);
    ClosePicture();
    const Bytes ops{0x00, 0x0D, 0x00, 0x09,                                   // size 9
                    0x00, 0x28, 0x00, 0x14, 0x00, 0x0A, 0x02, 'a', 'b', 0x00, // at 10,20
                    0x00, 0x28, 0x00, 0x14, 0x00, 0x16, 0x01, 'c'};           // at 22,20
    EXPECT_EQ(PictureOf(pic),
              Cat(Cat(Head(static_cast<uint16_t>(42 + ops.size()), kFrame), ops), kEnd));
    KillPicture(pic);
}

TEST_F(Pictures, PictureThatCannotGrowKeepsTheEmptyPictureAndSaysSo) {
    PicHandle pic = OpenPicture(&kFrameRect);
    HLock(reinterpret_cast<Handle>(pic));
    const std::string text(4000, 'm');
    DrawText(text.data(), 0, 4000);
    kzplat::SetMemoryBudget(1); // no allocation fits
    ClosePicture();
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(QDError(), memFullErr);
    EXPECT_EQ(PictureOf(pic), Cat(Head(42, kFrame), kEnd));
    KillPicture(pic);
}

} // namespace

namespace {

// Shapes and lines record the state they draw with, once each change, then their opcode.
TEST_F(Pictures, ShapesAndLinesRecordTheirStateAndOpcodes) {
    PicHandle pic = OpenPicture(&kFrameRect);
    ASSERT_NE(pic, nullptr);
    const Rect r{10, 20, 30, 40};
    PenSize(2, 3);
    FrameRect(&r);
    PaintOval(&r); // same pen: no state again
    const RGBColor red{0xFFFF, 0, 0};
    RGBBackColor(&red);
    EraseRoundRect(&r, 6, 4);
    Pattern gray{};
    FillArc(&r, 45, 90, GetQDGlobalsGray(&gray));
    MoveTo(1, 2);
    LineTo(3, 4);
    ClosePicture();
    const Bytes ops = kztest::Hex(R"(
        0007 0003 0002                  # pen size v 3, h 2
        0030 000A 0014 001E 0028        # frameRect top 10 left 20 bottom 30 right 40
        0051 000A 0014 001E 0028        # paintOval
        001B FFFF 0000 0000             # back colour red
        000B 0004 0006                  # oval size v 4, h 6
        0042 000A 0014 001E 0028        # eraseRRect
        000A AA55 AA55 AA55 AA55        # fill pattern grey
        0064 000A 0014 001E 0028 002D 005A # fillArc 45, 90
        0020 0002 0001 0004 0003        # line from v 2 h 1 to v 4 h 3
    )");
    // The fill's fore (black) and back (red) are recorded already.
    const Bytes expected = Cat(Cat(Head(0, kFrame), ops), kEnd);
    Bytes got = PictureOf(pic);
    ASSERT_GE(got.size(), 2u);
    Bytes sized = expected;
    sized[0] = static_cast<uint8_t>(expected.size() >> 8);
    sized[1] = static_cast<uint8_t>(expected.size());
    EXPECT_EQ(kztest::ToHex(got), kztest::ToHex(sized));
    KillPicture(pic);
}

// CopyBits into the port while it records: 32-bit direct pixels, unpacked, written out by hand.
TEST_F(Pictures, CopyBitsIsRecordedAsDirectPixels) {
    GWorldPtr source = nullptr;
    const Rect two{0, 0, 1, 2};
    ASSERT_EQ(NewGWorld(&source, 32, &two, nullptr, nullptr, 0), noErr);
    SetGWorld(source, nullptr);
    const Rect left{0, 0, 1, 1};
    const RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    PaintRect(&left); // pixel 0 green, pixel 1 stays white
    SetPort(port);
    PicHandle pic = OpenPicture(&kFrameRect);
    const Rect to{10, 20, 11, 22};
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &two, &to, srcCopy,
             nullptr);
    ClosePicture();
    const Bytes ops{
        0x00, 0x9A, 0x00, 0x00, 0x00, 0xFF,                         // opcode, no base address
        0x80, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, // row bytes, bounds
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,             // version, unpacked, pack size
        0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00,             // 72 dpi both ways
        0x00, 0x10, 0x00, 0x20, 0x00, 0x03, 0x00, 0x08,             // direct, 32 bits, 3 × 8
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // planes, table,
                                                                                // reserved
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,                         // source rectangle
        0x00, 0x0A, 0x00, 0x14, 0x00, 0x0B, 0x00, 0x16, // destination rectangle
        0x00, 0x00,                                     // srcCopy
        0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, // green, white
    };
    EXPECT_EQ(PictureOf(pic), Cat(Cat(Head(42 + 78, kFrame), ops), kEnd));
    KillPicture(pic);
    DisposeGWorld(source);
}

// A 1-bit source as a bit map with a mask region, after the colours it draws with.
TEST_F(Pictures, OneBitCopyBitsWithAMaskIsRecordedAsBitsAndItsRegion) {
    GWorldPtr source = nullptr;
    const Rect three{0, 0, 1, 3};
    ASSERT_EQ(NewGWorld(&source, 1, &three, nullptr, nullptr, 0), noErr);
    SetGWorld(source, nullptr);
    const Rect left{0, 0, 1, 1};
    PaintRect(&left); // pixel 0 black: its bit set
    SetPort(port);
    PicHandle pic = OpenPicture(&kFrameRect);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 0, 0, 2, 1);
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &three, &three,
             srcOr, mask);
    ClosePicture();
    const Bytes ops{
        0x00, 0x1A, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,             // fore colour red
        0x00, 0x91, 0x00, 0x02,                                     // bits with a region, row bytes
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03,             // bounds
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03,             // source rectangle
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03,             // destination rectangle
        0x00, 0x01,                                                 // srcOr
        0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, // the mask region
        0x80, 0x00,                                                 // the bits
    };
    EXPECT_EQ(PictureOf(pic), Cat(Cat(Head(42 + 50, kFrame), ops), kEnd));
    KillPicture(pic);
    DisposeRgn(mask);
    DisposeGWorld(source);
}

} // namespace
