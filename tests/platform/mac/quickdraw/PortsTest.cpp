// QuickDraw ports: registry, current port and world, regions, buffers, highlight and text.
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>

namespace {

// A port pointer counts only while its port is live and only at its exact address. Disposal must
// end that at once, and a second disposal of the same pointer must do no harm.
TEST(Ports, NewPortsAreLiveUntilDisposedAndForgedOnesAreRefused) {
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(IsValidPort(port));
    EXPECT_TRUE(kzplat::IsArenaAddress(port));
    // Eight bytes into a live port, so it is near a real one without being the pointer that
    // CreateNewPort returned.
    auto* forged = reinterpret_cast<CGrafPtr>(reinterpret_cast<uintptr_t>(port) + 8);
    EXPECT_FALSE(IsValidPort(forged));
    EXPECT_FALSE(IsValidPort(nullptr));
    DisposePort(port);
    EXPECT_FALSE(IsValidPort(port));
    DisposePort(port); // stale: ignored
}

TEST(Ports, CurrentPortFallsBackToTheScreenPort) {
    GrafPtr screen = nullptr;
    GetPort(&screen);
    ASSERT_TRUE(IsValidPort(screen));
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, port);
    // An arbitrary address must leave the current port as it was, so the next GetPort still
    // reports the port set above.
    SetPort(reinterpret_cast<GrafPtr>(0x1234)); // refused
    GetPort(&now);
    EXPECT_EQ(now, port);
    // Disposing of the port that is current must not leave a dangling current port: GetPort then
    // answers with the screen port read at the start.
    DisposePort(port);
    GetPort(&now);
    EXPECT_EQ(now, screen);
}

TEST(Ports, SetGWorldKeepsTheDeviceItWasGiven) {
    CGrafPtr port = CreateNewPort();
    SetGWorld(port, GetMainDevice());
    EXPECT_EQ(kzplat::CurrentGWorldDevice(), GetMainDevice());
    // A null device is stored as null, which the test hook shows, while GetGWorld below reports
    // the main device in its place.
    SetGWorld(port, nullptr);
    EXPECT_EQ(kzplat::CurrentGWorldDevice(), nullptr);
    CGrafPtr got = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&got, &device);
    EXPECT_EQ(got, port);
    EXPECT_EQ(device, GetMainDevice());
}

TEST(Ports, RegionsAreTheBoundsAndTheClip) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // The test owns this region. The port calls fill it and return a handle that can go straight
    // into GetRegionBounds.
    RgnHandle rgn = NewRgn();
    Rect r{};
    GetRegionBounds(GetPortVisibleRegion(port, rgn), &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    // Rect fields run top, left, bottom, right, so this clip spans 6 to 60 across and 5 to 50
    // down.
    const Rect clip{5, 6, 50, 60};
    ClipRect(&clip);
    GetRegionBounds(GetPortClipRegion(port, rgn), &r);
    EXPECT_TRUE(EqualRect(&r, &clip));
    DisposeRgn(rgn);
}

// A character is (2 * size + 2) / 3 wide in whole numbers, plus 1 when bold. Size 9 gives 20 / 3 =
// 6, so four characters move the pen from 5 to 29. Size 12 gives 26 / 3 = 8, or 9 in bold.
TEST(Ports, PenMovesOnByTheWidthOfEachText) {
    struct Case {
        int16_t size;
        Style face;
        int16_t count;
        int16_t h; // pen after the text, from 5
    } const cases[] = {
        {9, normal, 4, 5 + 4 * 6}, {12, normal, 2, 5 + 2 * 8},
        {12, bold, 2, 5 + 2 * 9},  {0, normal, 1, 5 + 8}, // the default size, 12
        {9, normal, 0, 5},                                // nothing drawn
    };
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TextSize(c.size);
        TextFace(c.face);
        // The cases share one port and its pen, so the pen goes back to the same start before each
        // text.
        MoveTo(5, 9);
        DrawText("abcd", 0, c.count);
        Point pen{};
        GetPortPenLocation(port, &pen);
        EXPECT_EQ(pen.h, c.h);
        EXPECT_EQ(pen.v, 9);
    }
}

TEST(Ports, ClipRegionIsTheRegionSetNotItsBounds) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    RgnHandle two = NewRgn(), got = NewRgn(), box = NewRgn();
    SetRectRgn(two, 0, 0, 10, 10);
    SetRectRgn(box, 20, 0, 30, 10);
    // Two squares with a gap from 10 to 20 across. Their bounding box covers the gap, which tells
    // a stored region from stored bounds.
    UnionRgn(two, box, two);
    SetClip(two);
    GetPortClipRegion(port, got);
    EXPECT_TRUE(EqualRgn(got, two));
    // Point takes v first: this is row 5, column 15, inside the gap.
    const Point between{5, 15};
    EXPECT_FALSE(PtInRgn(between, got));
    const Rect r{1, 2, 3, 4};
    ClipRect(&r);
    RectRgn(box, &r);
    GetPortClipRegion(port, got);
    EXPECT_TRUE(EqualRgn(got, box));
    DisposeRgn(two);
    DisposeRgn(got);
    DisposeRgn(box);
}

TEST(Ports, OnlyBufferedPortsFlush) {
    CGrafPtr port = CreateNewPort();
    EXPECT_FALSE(QDIsPortBuffered(port));
    // A flush of an unbuffered port is accepted but not counted. The same call counts once the
    // port is marked as buffered.
    QDFlushPortBuffer(port, nullptr);
    EXPECT_EQ(kzplat::PortFlushCount(port), 0);
    kzplat::SetPortBuffered(port, true);
    EXPECT_TRUE(QDIsPortBuffered(port));
    QDFlushPortBuffer(port, nullptr);
    EXPECT_EQ(kzplat::PortFlushCount(port), 1);
}

TEST(Ports, InversionUsesTheHighlightOnceWhenItsBitIsClear) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    kzplat::RecordPort(port, true);
    const Rect r{2, 1, 40, 30};
    InvertRect(&r);
    // Clears the top bit and keeps the other seven. The next inversion uses the highlight colour
    // and sets the bit again, so the third one is plain.
    LMSetHiliteMode(LMGetHiliteMode() & 0x7F);
    InvertRect(&r);
    EXPECT_EQ(LMGetHiliteMode() & 0x80, 0x80);
    InvertRect(&r);
    const auto log = kzplat::PortLog(port);
    ASSERT_EQ(log.size(), 3u);
    // The log writes left, top, right, bottom, whereas the Rect was given as top, left, bottom,
    // right.
    EXPECT_EQ(log[0], "InvertRect 1,2,30,40");
    EXPECT_EQ(log[1], "InvertRect 1,2,30,40 hilite");
    EXPECT_EQ(log[2], "InvertRect 1,2,30,40");
}

TEST(Ports, TextDrawsAtThePenInThePortsSettings) {
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    kzplat::RecordPort(port, true);
    MoveTo(10, 20);
    TextFont(3);
    TextSize(12);
    TextFace(bold);
    // Offset 1 and count 3 pick "abc" out of the middle. The negative count on the next line must
    // neither draw, move the pen nor add a log entry.
    DrawText("xabcx", 1, 3);
    DrawText("abc", 0, -1); // nothing
    // The pen moves on by the text's width: 3 characters of (2 * 12 + 2) / 3 + 1 for bold.
    Point pen{};
    GetPortPenLocation(port, &pen);
    // 10 + 3 * 9 = 37.
    EXPECT_EQ(pen.h, 37);
    EXPECT_EQ(pen.v, 20);
    EXPECT_EQ(GetPortTextFont(port), 3);
    EXPECT_EQ(GetPortTextSize(port), 12);
    EXPECT_EQ(GetPortTextFace(port), bold);
    const auto log = kzplat::PortLog(port);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "DrawText \"abc\" at 10,20 font 3 size 12 face 1");
}

TEST(Ports, StandardPatterns) {
    struct Case {
        Pattern* (*get)(Pattern*);
        uint8_t even, odd;
    } const cases[] = {{GetQDGlobalsDarkGray, 0x77, 0xDD},
                       {GetQDGlobalsLightGray, 0x88, 0x22},
                       {GetQDGlobalsGray, 0xAA, 0x55},
                       {GetQDGlobalsBlack, 0xFF, 0xFF},
                       {GetQDGlobalsWhite, 0x00, 0x00}};
    for (const Case& c : cases) {
        Pattern p{};
        // The getter fills the caller's pattern and returns that same pointer.
        EXPECT_EQ(c.get(&p), &p);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(p.pat[i], i % 2 ? c.odd : c.even) << i;
    }
}

TEST(Ports, HighlightColourStartsAtTheThemeValueAndResets) {
    RGBColor c{};
    LMGetHiliteRGB(&c);
    EXPECT_EQ(c.red, 0xB5B5);
    EXPECT_EQ(c.green, 0xD5D5);
    EXPECT_EQ(c.blue, 0xFFFF);
    const RGBColor other{1, 2, 3};
    // Red becomes 1 here, so finding 0xB5B5 again afterwards proves that the reset restored it.
    LMSetHiliteRGB(&other);
    kzplat::ResetForTest();
    LMGetHiliteRGB(&c);
    EXPECT_EQ(c.red, 0xB5B5);
}

} // namespace
