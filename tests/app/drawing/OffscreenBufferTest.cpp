// The offscreen drawing buffer as a state table: the mode that only counts, nested brackets for
// one port and for another, a mode change that waits for the next bracket, a rectangle away
// from the origin, another process's calls, and a buffer that cannot be had.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include "drawing/DrawingShellServices.h"
#include "drawing/OffscreenBuffer.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"

namespace {

// These pixel values hold red in the high byte, the reverse of the look colours, which hold it in
// the low byte.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Supplies two process records, numbered 1 and 2, and two windows that do not overlap, each 100
// pixels high and 200 wide. A test starts as process 1 with the first window's port current, and
// switches process by pointing gCurrentProcessRecord at the other record.
class OffscreenBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShellState();
        InstallDrawingShellServices();
        fFirst.processNumber = 1;
        fSecond.processNumber = 2;
        gCurrentProcessRecord = &fFirst;
        fWindow = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
        fOther = kzplat::NewTestWindow(Rect{300, 100, 400, 300});
        SetPort(Port());
    }
    void TearDown() override {
        // Turns off any planned allocation failure first, so that it cannot strike during the
        // cleanup below.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        // The pointer refers to a member of this fixture and must not outlive it.
        gCurrentProcessRecord = nullptr;
        kzplat::DisposeTestWindow(fOther);
        kzplat::DisposeTestWindow(fWindow);
        RemoveDrawingShellServices();
        ResetShellState();
    }
    CGrafPtr Port() const { return GetWindowPort(fWindow); }
    CGrafPtr OtherPort() const { return GetWindowPort(fOther); }
    static CGrafPtr Current() {
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        return port;
    }
    // Draws into whatever port is current, so the same call reaches the buffer inside a buffered
    // bracket and the window outside one.
    static void Paint(const Rect& r, const RGBColor& colour) {
        RGBForeColor(&colour);
        PaintRect(&r);
    }
    static void PaintRed(const Rect& r) { Paint(r, RGBColor{0xFFFF, 0, 0}); }
    static void PaintBlue(const Rect& r) { Paint(r, RGBColor{0, 0, 0xFFFF}); }

    taskuser fFirst, fSecond;
    WindowRef fWindow = nullptr;
    WindowRef fOther = nullptr;
    // Rectangles are top, left, bottom, right: 50 rows by 80 columns from the origin. The last
    // pixel inside is column 79, row 49.
    const Rect fArea{0, 0, 50, 80};
};

TEST_F(OffscreenBufferTest, TheModesStartAtZeroAndSettingAnswersTheOldRequest) {
    EXPECT_EQ(GetOffscreenActiveMode(), kOffscreenModeOn);
    EXPECT_EQ(GetOffscreenRequestedMode(), kOffscreenModeOn);
    EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
    EXPECT_EQ(SetOffscreenBufferMode(kOffscreenModeOff), kOffscreenModeOn);
    // The answer is the previous request, off, although the active mode is still on. The value 7
    // is stored as given.
    EXPECT_EQ(SetOffscreenBufferMode(7), kOffscreenModeOff);
    EXPECT_EQ(GetOffscreenRequestedMode(), 7);
    EXPECT_EQ(GetOffscreenActiveMode(), kOffscreenModeOn); // until the next bracket
}

TEST_F(OffscreenBufferTest, ModeOffChangesNothingAndMapsEveryPortToItself) {
    SetOffscreenBufferMode(kOffscreenModeOff);
    BeginOffscreenDrawingInPort(&fArea);
    EXPECT_EQ(GetOffscreenActiveMode(), kOffscreenModeOff);
    EXPECT_EQ(Current(), Port());
    EXPECT_EQ(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
    // With the mode off, the bracket leaves the depth at 0, so the end below has nothing to copy
    // or close.
    EXPECT_EQ(GetOffscreenDepth(), 0);
    EXPECT_EQ(MapOffscreenPort(Port()), Port());
    PaintRed(fArea);
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed); // straight into the port
    EndOffscreenDrawing();
    EXPECT_EQ(Current(), Port());
    EXPECT_EQ(GetOffscreenDepth(), 0);
}

// A front-window bracket buffers the rectangle the process record keeps and copies it to the
// current window, whatever port is current; without a process record it draws directly.
TEST_F(OffscreenBufferTest, AFrontWindowBracketBuffersTheRecordsRectangleForTheCurrentWindow) {
    // The current window and the current port differ on purpose, to show which of them each step
    // uses.
    gCurrentWindow = fWindow;
    // Covers rows 10 to 29 and columns 20 to 59, so pixel (30, 15) lies inside and (10, 5)
    // outside.
    fFirst.accessRect = Rect{10, 20, 30, 60};
    SetPort(OtherPort());
    BeginOffscreenDrawingFrontWindow();
    GWorldPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(MapOffscreenPort(buffer), OtherPort()); // the port current at the start
    // Paints more than the kept rectangle, so the white pixel checked after the end shows that the
    // copy is limited to that rectangle.
    PaintRed(Rect{0, 0, 100, 200});
    EXPECT_EQ(kzplat::PortPixel(Port(), 30, 15), kWhite);
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 30, 15), kRed);   // inside the kept rectangle
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 5), kWhite);   // outside it
    EXPECT_EQ(kzplat::PortPixel(OtherPort(), 30, 15), kWhite);
    EXPECT_EQ(Current(), OtherPort());
    EXPECT_EQ(GetOffscreenDepth(), 0);

    gCurrentProcessRecord = nullptr;
    SetPort(Port());
    BeginOffscreenDrawingFrontWindow();
    EXPECT_EQ(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(Current(), Port());
    EndOffscreenDrawing();
    EXPECT_EQ(GetOffscreenDepth(), 0);
    // The window is disposed of in TearDown, so the global must not go on pointing to it.
    gCurrentWindow = nullptr;
}

// Follows the depth from 1 to 3 and back to 0: only the end that brings it to 0 copies the buffer,
// frees it and restores the port.
TEST_F(OffscreenBufferTest, NestedBracketsForOnePortMakeOneBufferAndOneCopy) {
    BeginOffscreenDrawingInPort(&fArea);
    GWorldPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Current(), buffer);
    EXPECT_EQ(GetOffscreenOwner(), 1);
    EXPECT_EQ(MapOffscreenPort(buffer), Port());
    EXPECT_EQ(MapOffscreenPort(OtherPort()), OtherPort());
    PaintRed(fArea);
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kWhite);
    // The inner bracket names the buffer (it is the current port) and keeps it.
    BeginOffscreenDrawingInPort(&fArea);
    EXPECT_EQ(GetOffscreenBufferPort(), buffer);
    EXPECT_EQ(GetOffscreenDepth(), 2);
    // Names the window's port explicitly, where the bracket before it relied on the current port,
    // the buffer. Both count as the port already being buffered, so no second buffer is made.
    BeginOffscreenDrawing(&fArea, Port());
    EXPECT_EQ(GetOffscreenBufferPort(), buffer);
    EndOffscreenDrawing();
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kWhite); // no copy before the outermost end
    EXPECT_EQ(GetOffscreenBufferPort(), buffer);
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed);
    // Column 79, row 49 is the last pixel of the area, and (80, 50) is the first beyond its
    // corner.
    EXPECT_EQ(kzplat::PortPixel(Port(), 79, 49), kRed);
    EXPECT_EQ(kzplat::PortPixel(Port(), 80, 50), kWhite);
    EXPECT_EQ(Current(), Port());
    EXPECT_EQ(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
    EXPECT_EQ(GetOffscreenDepth(), 0);
    // An end without a bracket does nothing.
    EndOffscreenDrawing();
    // The extra end must not take the depth below 0, or the next begin would not count as the
    // outermost one.
    EXPECT_EQ(GetOffscreenDepth(), 0);
}

TEST_F(OffscreenBufferTest, ANestedBracketForAnotherPortDrawsDirectlyAndTheOuterStillCopies) {
    BeginOffscreenDrawingInPort(&fArea);
    GWorldPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    PaintRed(fArea);
    // Leaves the buffer for another window's port in the middle of the bracket, so the inner begin
    // finds a port that is not the buffered one.
    SetPort(OtherPort());
    BeginOffscreenDrawingInPort(&fArea);
    // The direct bracket is counted too. Its end therefore only lowers the depth to 1 and does not
    // close the outer bracket early.
    EXPECT_EQ(GetOffscreenDepth(), 2);
    EXPECT_EQ(Current(), OtherPort());
    PaintBlue(fArea);
    EXPECT_EQ(kzplat::PortPixel(OtherPort(), 10, 10), kBlue);
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kWhite);
    // The copy goes to the port of the outer begin, although drawing had moved to the other window
    // in between.
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed);
    EXPECT_EQ(kzplat::PortPixel(OtherPort(), 10, 10), kBlue);
    EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
}

// The request is taken over only by a begin at depth 0. Switching in the middle of a bracket would
// leave its end without the buffer it has to copy.
TEST_F(OffscreenBufferTest, AModeChangeWaitsForTheNextOutermostBracket) {
    BeginOffscreenDrawingInPort(&fArea);
    ASSERT_NE(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(SetOffscreenBufferMode(kOffscreenModeOff), kOffscreenModeOn);
    EXPECT_EQ(GetOffscreenActiveMode(), kOffscreenModeOn);
    BeginOffscreenDrawingInPort(&fArea); // still buffered
    EXPECT_NE(GetOffscreenBufferPort(), nullptr);
    PaintRed(fArea);
    EndOffscreenDrawing();
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed);
    BeginOffscreenDrawingInPort(&fArea);
    EXPECT_EQ(GetOffscreenActiveMode(), kOffscreenModeOff);
    EXPECT_EQ(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(Current(), Port());
    EndOffscreenDrawing();
    // Any mode other than off buffers.
    SetOffscreenBufferMode(-5);
    BeginOffscreenDrawingInPort(&fArea);
    EXPECT_NE(GetOffscreenBufferPort(), nullptr);
    // Closes the open bracket without a copy, so no buffer is left for TearDown.
    AbandonOffscreenDrawing();
}

TEST_F(OffscreenBufferTest, APositiveTopAndLeftGiveABufferFromTheOriginAndTheCopyCoversTheRect) {
    // Rows 20 to 59 and columns 30 to 89. The buffer runs from 0, 0 to 60, 90, so drawing keeps
    // the port's own coordinates with no offset.
    const Rect away{20, 30, 60, 90};
    BeginOffscreenDrawingInPort(&away);
    GWorldPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    Rect bounds{};
    GetPortBounds(buffer, &bounds);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 60);
    EXPECT_EQ(bounds.right, 90);
    PaintRed(bounds); // the whole buffer, more than the rectangle
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 5, 5), kWhite);
    // Column 29 is just left of the rectangle and column 90 just right of it; (30, 20) and (89,
    // 59) are its first and last pixels.
    EXPECT_EQ(kzplat::PortPixel(Port(), 29, 25), kWhite);
    EXPECT_EQ(kzplat::PortPixel(Port(), 30, 20), kRed);
    EXPECT_EQ(kzplat::PortPixel(Port(), 89, 59), kRed);
    EXPECT_EQ(kzplat::PortPixel(Port(), 90, 59), kWhite);
}

TEST_F(OffscreenBufferTest, AbandoningFreesTheBufferWithoutACopy) {
    BeginOffscreenDrawingInPort(&fArea);
    ASSERT_NE(GetOffscreenBufferPort(), nullptr);
    PaintRed(fArea);
    // Ends the bracket as the outermost end would, restoring the port and giving up ownership, but
    // the red in the buffer never reaches the window.
    AbandonOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kWhite);
    EXPECT_EQ(Current(), Port());
    EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
}

TEST_F(OffscreenBufferTest, AnotherProcessesBeginAndEndChangeNothing) {
    BeginOffscreenDrawingInPort(&fArea);
    GWorldPtr buffer = GetOffscreenBufferPort();
    ASSERT_NE(buffer, nullptr);
    PaintRed(fArea);
    gCurrentProcessRecord = &fSecond;
    // The buffer still exists, but a process that does not own it is told there is none.
    EXPECT_EQ(GetOffscreenBufferPort(), nullptr);
    EXPECT_EQ(MapOffscreenPort(buffer), buffer); // answered for the owner only
    SetPort(OtherPort());
    BeginOffscreenDrawingInPort(&fArea);
    EXPECT_EQ(Current(), OtherPort());
    EXPECT_EQ(GetOffscreenDepth(), 1);
    // Two ends against a single begin, then an abandon: had any of them counted for process 2, the
    // depth would have dropped from 1 to 0.
    EndOffscreenDrawing();
    EndOffscreenDrawing();
    AbandonOffscreenDrawing();
    EXPECT_EQ(GetOffscreenDepth(), 1);
    EXPECT_EQ(GetOffscreenOwner(), 1);
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kWhite);
    gCurrentProcessRecord = &fFirst;
    EXPECT_EQ(GetOffscreenBufferPort(), buffer);
    // The other window's port is still current here, yet the owner's end copies to the port it
    // began with.
    EndOffscreenDrawing();
    EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed);
}

// Whichever allocation of the buffer fails, the caller draws into the real port, the nesting
// is undone and the reserve's permission is as it was.
TEST_F(OffscreenBufferTest, ABufferThatCannotBeHadDrawsDirectlyWithTheDepthUndone) {
    // Runs with the permission both on and off, because a begin that simply set it to one fixed
    // value would pass with only one of them.
    for (const bool reserve : {true, false}) {
        SCOPED_TRACE(reserve);
        int failures = 0;
        // Fails the first allocation, then the second and so on, so that each point of failure is
        // tried in turn.
        for (long n = 1; n < 50; ++n) {
            SCOPED_TRACE(n);
            gReserveAllowed = reserve;
            SetPort(Port());
            kzplat::FailStep(kzplat::StepKind::Allocation, n);
            BeginOffscreenDrawingInPort(&fArea);
            // Taken straight after the begin, so that the allocations of later drawing are not
            // counted.
            const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);
            EXPECT_EQ(gReserveAllowed, reserve);
            if (GetOffscreenBufferPort()) {
                EndOffscreenDrawing();
            } else {
                ++failures;
                EXPECT_EQ(Current(), Port());
                EXPECT_EQ(GetOffscreenDepth(), 0);
                EXPECT_EQ(GetOffscreenOwner(), kOffscreenNoOwner);
                PaintRed(fArea);
                EXPECT_EQ(kzplat::PortPixel(Port(), 10, 10), kRed);
                EndOffscreenDrawing(); // nothing left to close
                EXPECT_EQ(GetOffscreenDepth(), 0);
                Rect all{0, 0, 100, 200};
                // Wipes the red from the window, so the next round's pixel check cannot pass on
                // old paint.
                EraseRect(&all);
            }
            // If a begin makes 3 allocations, rounds 1 to 3 each hit one, and round 4 counts only
            // 3 and stops.
            if (steps < n) break; // past the last allocation
        }
        // Guards against a loop that never made a begin fail and so checked nothing.
        EXPECT_GT(failures, 0);
    }
    gReserveAllowed = true;
}

} // namespace
