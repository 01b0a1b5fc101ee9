// The screen painter's buffered frames, the offscreen and computing painters, and the font
// buffer's width pages.
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PainterTestSupport.h"
#include "drawing/painters/ScreenPainters.h"
#include "drawing/painters/VFontBuffer.h"
#include "toolbox/core/VUniString.h"

namespace {

using namespace kzpaint;

// Runs a painter against a real window and judges it by what reaches that window: its pixels, its
// log of port calls and its clip. The buffering tests share one course: begin a buffer for a
// frame, draw into its world, then end, drop or reset it and look at the window, which must stay
// untouched until a copy. The clip tests also set the window's clip first and compare it
// afterwards. The last tests leave buffering and check painters with a world or offset of their
// own, and the width pages, partly by making allocations fail.
class ScreenPaintersTest : public PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        const Rect content{100, 100, 300, 400}; // 300 wide, 200 high
        // A Rect lists top, left, bottom, right, so the width is 400 - 100 and the height 300 -
        // 100.
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &fWindow), noErr);
        // The port belongs to the window and goes with it, so TearDown disposes of the window
        // alone.
        fWindowPort = GetWindowPort(fWindow);
    }
    void TearDown() override {
        DisposeWindow(fWindow);
        PainterTest::TearDown();
    }
    // Counts the log lines that start with the prefix. The comparison gives 1 only for a match at
    // position 0, so the prefix further inside a line adds nothing.
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : kzplat::PortLog(fWindowPort))
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // Reads the window itself, not the buffer's world, so it shows whether a copy has happened.
    uint32_t WindowPixel(int16_t h, int16_t v) const {
        return kzplat::PortPixel(fWindowPort, h, v);
    }

    WindowRef fWindow = nullptr;
    CGrafPtr fWindowPort = nullptr;
};

TEST_F(ScreenPaintersTest, ABufferedFrameDrawsInItsOwnCoordinatesUntilCopied) {
    VScreenPainter painter(fWindowPort);
    painter.PushOffset(30, 40);
    TestFrame frame(30, 40, 50, 20);
    // -1 is the answer when a buffer was begun; other answers mean that drawing goes on as before.
    EXPECT_EQ(painter.BeginBuffered(&frame), -1);
    EXPECT_TRUE(painter.IsBuffered());
    // The pushed offset 30,40 equals the frame's origin, so inside the world it comes down to 0,0,
    // while the origins below still answer the window position.
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(painter.GetOffsetTop(), 0);
    int32_t h = 0, v = 0;
    painter.GetBufferOrigin(&h, &v);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(v, 40);
    painter.GetOrigin(&h, &v);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(v, 40);
    // A second buffer is not begun: the child draws into the parent's world.
    TestFrame child(35, 45, 10, 10);
    EXPECT_EQ(painter.BeginBuffered(&child), 0);
    EXPECT_TRUE(painter.IsFrameVisible(&child));
    painter.SetFillColor(kRed);
    painter.PaintRect(0, 0, 10, 10);
    // Window 32,42 is world 2,2, inside the red square, yet it stays white because nothing has
    // been copied.
    EXPECT_EQ(WindowPixel(32, 42), kWhitePixel);
    kzplat::RecordPort(fWindowPort, true);
    // True copies and keeps the buffer, so drawing can go on in the same world; false, further
    // down, copies and ends it.
    painter.EndBuffered(true);
    EXPECT_TRUE(painter.IsBuffered());
    EXPECT_EQ(WindowPixel(32, 42), kRedPixel);
    // This is world 12,12, just outside the 10 x 10 square.
    EXPECT_EQ(WindowPixel(42, 52), kWhitePixel);
    painter.PaintRect(20, 0, 10, 10);
    painter.EndBuffered(false);
    EXPECT_FALSE(painter.IsBuffered());
    EXPECT_EQ(Count("CopyBits"), 2u);
    // World 22,2 lies in the second square, which starts at 20,0: the kept world took more drawing
    // and the second copy brought it over.
    EXPECT_EQ(WindowPixel(52, 42), kRedPixel);
    // The offset pushed before the buffer is back, and the clip that the buffer saved is off the
    // stack.
    EXPECT_EQ(painter.GetOffsetLeft(), 30);
    EXPECT_EQ(painter.GetOffsetTop(), 40);
    EXPECT_EQ(painter.GetClipDepth(), 0u);
    // Drawing goes to the window again, with its state applied anew.
    painter.PaintRect(100, 100, 5, 5);
    EXPECT_EQ(WindowPixel(132, 142), kRedPixel);
    // Ending when no buffer is under way copies nothing, so the count stays at 2.
    painter.EndBuffered(false);
    EXPECT_EQ(Count("CopyBits"), 2u);
}

TEST_F(ScreenPaintersTest, ARectangleOrARegionCopiesOnlyItsPart) {
    VScreenPainter painter(fWindowPort);
    TestFrame frame(10, 10, 100, 100);
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    painter.SetFillColor(kRed);
    // With no offset pushed, the frame's place in the window is 10,10, so this fills the whole
    // world.
    painter.PaintRect(10, 10, 100, 100);
    painter.EndBufferedRect(VRect(10, 10, 20, 20), true);
    EXPECT_EQ(WindowPixel(15, 15), kRedPixel);
    // The world is red here too; white shows that only the rectangle was copied.
    EXPECT_EQ(WindowPixel(35, 35), kWhitePixel);
    VRegion region(50, 50, 10, 10);
    painter.EndBufferedRegion(&region, false);
    EXPECT_EQ(WindowPixel(55, 55), kRedPixel);
    EXPECT_EQ(WindowPixel(45, 45), kWhitePixel);
    // The caller's region must come back where it was, not moved into the world's coordinates.
    EXPECT_EQ(region.GetLeft(), 50);
}

TEST_F(ScreenPaintersTest, TheGrowIconWaitsForTheCopyAndKeepsToItsCorner) {
    VScreenPainter painter(fWindowPort);
    TestFrame frame(0, 0, 300, 200);
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    painter.SetFillColor(kRed);
    // Red over the whole frame makes the icon's edges visible against it.
    painter.PaintRect(0, 0, 300, 200);
    kzplat::RecordPort(fWindowPort, true);
    // Inside a buffer the icon is only noted. Drawn at once in the window, it would be covered by
    // the later copy.
    painter.DrawGrowIcon();
    EXPECT_TRUE(painter.IsGrowIconPending());
    EXPECT_EQ(Count("DrawGrowIcon"), 0u);
    painter.EndBuffered(false);
    EXPECT_FALSE(painter.IsGrowIconPending());
    const std::vector<std::string> log = kzplat::PortLog(fWindowPort);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("CopyBits", 0), 0u);
    // The corner is 15 pixels each way: 300 - 15 = 285 and 200 - 15 = 185.
    EXPECT_EQ(log[1], "DrawGrowIcon 285,185,300,200");
    EXPECT_EQ(WindowPixel(290, 190), kWhitePixel); // the box's inside
    EXPECT_EQ(WindowPixel(285, 190), kBlackPixel); // its frame
    EXPECT_EQ(WindowPixel(280, 190), kRedPixel);   // outside the corner
    EXPECT_EQ(WindowPixel(290, 180), kRedPixel);
}

TEST_F(ScreenPaintersTest, DisposeBufferAndResetStateDropTheBufferWithoutCopying) {
    VScreenPainter painter(fWindowPort);
    TestFrame frame(10, 10, 20, 20);
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    painter.PaintRect(0, 0, 10, 10);
    painter.DisposeBuffer();
    EXPECT_FALSE(painter.IsBuffered());
    EXPECT_EQ(painter.GetClipDepth(), 0u);
    EXPECT_EQ(painter.GetOffsetLeft(), 0);
    EXPECT_EQ(WindowPixel(15, 15), kWhitePixel);
    // The same painter can begin a new buffer after dropping one.
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    painter.ResetState();
    EXPECT_FALSE(painter.IsBuffered());
    painter.DisposeBuffer(); // unbuffered: nothing
    // An empty frame gets no world; drawing goes on unbuffered.
    TestFrame empty(0, 0, 0, 0);
    // An empty frame and a null frame are both refused with an answer other than -1, and the
    // painter stays usable.
    EXPECT_NE(painter.BeginBuffered(&empty), -1);
    EXPECT_FALSE(painter.IsBuffered());
    EXPECT_NE(painter.BeginBuffered(nullptr), -1);
}

// The window's clip as a rectangle: its region's bounds.
Rect PortClipBox(CGrafPtr port) {
    RgnHandle rgn = NewRgn();
    GetPortClipRegion(port, rgn);
    Rect box{};
    GetRegionBounds(rgn, &box);
    DisposeRgn(rgn);
    return box;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The window clip saved by a buffer comes back when the buffer ends, even with a clip pushed
// inside the buffer still on the stack (the world's own 100 x 100 clip must not reach the
// window, cut the copy or be restored into the world).
TEST_F(ScreenPaintersTest, EndingABufferRestoresTheWindowClipItSavedNotTheStackTop) {
    const Rect whole{0, 0, 200, 300};
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        SetPort(fWindowPort);
        // ClipRect works on the current port, so SetPort has to come first.
        ClipRect(&whole);
        {
            VScreenPainter painter(fWindowPort);
            TestFrame frame(150, 50, 100, 100);
            ASSERT_EQ(painter.BeginBuffered(&frame), -1);
            // Saves the world's clip above the window's. Taking the stack top at the end would
            // clip the window to 0..100, and the frame starting at 150 would not be copied at all.
            painter.PushClip(false);
            painter.SetFillColor(kRed);
            painter.PaintRect(150, 50, 100, 100);
            VRegion band(150, 50, 100, 100);
            painter.EndBufferedRegion(&band, keep);
            EXPECT_EQ(WindowPixel(200, 100), kRedPixel);
            // The frame's last pixel: 150 + 100 - 1 and 50 + 100 - 1.
            EXPECT_EQ(WindowPixel(249, 149), kRedPixel);
            EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
            EXPECT_EQ(painter.IsBuffered(), keep);
            if (keep) {
                // With the buffer kept, the pop acts on the world, so the window's clip must not
                // change.
                painter.PopClip();
                EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
                painter.EndBuffered(false);
            }
            EXPECT_FALSE(painter.IsBuffered());
            EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
        }
        const Rect white{0, 0, 200, 300};
        SetPort(fWindowPort);
        // Wipes the red, so that the second pass can only pass by its own copy.
        EraseRect(&white);
    }
}

// Dropping the buffer puts the window's clip back, with a clip pushed inside still stacked.
TEST_F(ScreenPaintersTest, DisposingABufferRestoresTheWindowClipItSaved) {
    const Rect whole{0, 0, 200, 300};
    SetPort(fWindowPort);
    ClipRect(&whole);
    VScreenPainter painter(fWindowPort);
    TestFrame frame(150, 50, 100, 100);
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    painter.PushClip(false);
    painter.DisposeBuffer();
    EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
    // The window's clip was taken from beneath the pushed one, which still counts.
    EXPECT_EQ(painter.GetClipDepth(), 1u);
}

// A reset hands the next user the window's clip as it was before the first PushClip, whether
// or not a buffer was under way.
TEST_F(ScreenPaintersTest, ResetStateRestoresTheOldestSavedClip) {
    const Rect whole{0, 0, 200, 300};
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
        SetPort(fWindowPort);
        ClipRect(&whole);
        VScreenPainter painter(fWindowPort);
        // Saves the whole window; the second push saves the 10,10 clip. Restoring the newest
        // instead of the oldest would leave the window narrowed.
        painter.PushClip(false);
        painter.ClipToRect(VRect(10, 10, 20, 20), true);
        painter.PushClip(false);
        painter.ClipToRect(VRect(12, 12, 5, 5), true);
        TestFrame frame(150, 50, 100, 100);
        if (buffered) {
            ASSERT_EQ(painter.BeginBuffered(&frame), -1);
            painter.PushClip(false);
        }
        painter.ResetState();
        EXPECT_FALSE(painter.IsBuffered());
        EXPECT_EQ(painter.GetClipDepth(), 0u);
        EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
    }
    // Only the world's clip saved: it never reaches the window.
    SetPort(fWindowPort);
    ClipRect(&whole);
    VScreenPainter painter(fWindowPort);
    TestFrame frame(150, 50, 100, 100);
    ASSERT_EQ(painter.BeginBuffered(&frame), -1);
    // The caller's only push holds the world's clip, so the reset must use the one that the buffer
    // saved.
    painter.PushClip(false);
    painter.ResetState();
    EXPECT_EQ(painter.GetClipDepth(), 0u);
    EXPECT_TRUE(SameRect(PortClipBox(fWindowPort), whole));
}

TEST_F(ScreenPaintersTest, AnOffscreenPainterHasAtLeastEightByOne) {
    VOffscreenPainter painter(5, 0, 32);
    ASSERT_NE(painter.GetWorld(), nullptr);
    Rect bounds{};
    GetPortBounds(painter.GetWorld(), &bounds);
    // The world is widened from 5 to 8 and raised from 0 to 1, while the painter goes on answering
    // the size asked for.
    EXPECT_EQ(bounds.right - bounds.left, 8);
    EXPECT_EQ(bounds.bottom - bounds.top, 1);
    EXPECT_EQ(painter.GetWidth(), 5);
    EXPECT_EQ(painter.GetHeight(), 0);
    EXPECT_EQ(painter.GetOffscreenWidth(), 5);
    EXPECT_EQ(painter.GetOffscreenHeight(), 0);
    EXPECT_TRUE(painter.OwnsPortState());
    EXPECT_EQ(painter.GetLineColor(), kBlack);
}

TEST_F(ScreenPaintersTest, AnOffscreenPainterWithoutItsWorldHasNoPort) {
    CGrafPtr before = nullptr;
    // Noted so that the end can show that failed painters leave the current port as it was.
    GetPort(&before);
    // Neither depth gives a world, and drawing or measuring without a port must do nothing or
    // answer 0.
    for (int32_t depth : {3, 64}) {
        VOffscreenPainter bad(10, 10, static_cast<int16_t>(depth));
        EXPECT_EQ(bad.GetDrawingPort(), nullptr);
        bad.PaintRect(0, 0, 5, 5);
        EXPECT_EQ(bad.MeasureText("a", 1, kRunMac), 0);
    }
    {
        // Each side fits 32 bits, but the area is 2 to the power 60 pixels, so the size arithmetic
        // must not wrap to something small.
        VOffscreenPainter huge(1 << 30, 1 << 30, 32);
        EXPECT_EQ(huge.GetDrawingPort(), nullptr);
    }
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);
    // The first attempt failing, the second makes the world.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    {
        // The failure is armed before this line because the world is made in the constructor.
        VOffscreenPainter failing(20, 20, 32);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        EXPECT_NE(failing.GetDrawingPort(), nullptr);
        failing.PaintRect(0, 0, 5, 5);
    }
}

TEST_F(ScreenPaintersTest, ComputingAndScreenPaintersMeasureAlike) {
    VComputingPainter computing;
    VScreenPainter screen(fWindowPort);
    EXPECT_EQ(computing.GetOffsetLeft(), kComputingPainterOffset);
    EXPECT_EQ(computing.GetOffsetTop(), kComputingPainterOffset);
    for (double size : {9.0, 12.0, 13.5}) {
        for (bool bold : {false, true}) {
            // Both painters get the same font before comparing, as any difference in size or
            // weight would show as a difference in width.
            for (VPainter* p :
                 {static_cast<VPainter*>(&computing), static_cast<VPainter*>(&screen)}) {
                p->SetFontSize(size);
                p->SetBold(bold);
            }
            EXPECT_EQ(computing.MeasureText("Hello", 5, kRunMac),
                      screen.MeasureText("Hello", 5, kRunMac))
                << size;
            EXPECT_EQ(computing.GetCharWidth('W'), screen.GetCharWidth('W')) << size;
            EXPECT_EQ(computing.GetFontAscent(), screen.GetFontAscent()) << size;
            EXPECT_EQ(computing.GetLineHeight(), screen.GetLineHeight()) << size;
        }
    }
    // Drawing goes far outside the port.
    computing.SetFillColor(kRed);
    computing.PaintRect(0, 0, 50, 50);
    // Visibility is answered as true although the offset puts the rectangle outside the port, so
    // code that skips hidden parts still runs when computing.
    EXPECT_EQ(computing.IsRectVisible(VRect(0, 0, 50, 50)), true);
}

TEST_F(ScreenPaintersTest, WidthPagesAreMadeOnceForTheHighBytesUsed) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    EXPECT_EQ(painter.GetCharWidth(0x0041), 8);
    const VFontBuffer* buffer = painter.GetFontBuffer();
    ASSERT_NE(buffer, nullptr);
    // A page is chosen by the character's high byte: 0x0041 is on page 0, 0x20AC on page 0x20 and
    // 0x0152 on page 1.
    EXPECT_TRUE(buffer->HasPage(0));
    EXPECT_FALSE(buffer->HasPage(0x20));
    painter.GetCharWidth(0x20AC);
    EXPECT_TRUE(buffer->HasPage(0x20));
    // Asked again: read from the page, no allocation and no measuring.
    kzplat::RecordPort(fPort, true);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    // Counted after both pages exist, so any rise below would mean that a page was made twice.
    const long before = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    EXPECT_EQ(painter.GetCharWidth(0x0041), 8);
    painter.GetCharWidth(0x20AC);
    EXPECT_EQ(kzplat::StepsCounted(kzplat::StepKind::Allocation), before);
    // A page that cannot be had answers 0 and is asked for again next time.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(painter.GetCharWidth(0x0152), 0);
    // The failed page must not be recorded, or the width 0 would stick for its characters.
    EXPECT_FALSE(buffer->HasPage(1));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(painter.GetCharWidth(0x0152), 8);
    EXPECT_TRUE(buffer->HasPage(1));
}

} // namespace
