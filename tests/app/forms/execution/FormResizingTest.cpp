// A record form laid out for its window's size: objects with each resize flag follow a grown
// and a shrunk window, form event 29 runs once per change, and nothing is laid out while a
// method runs or the window's updates are held; texts measured for their line counts.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include <kzmac/Fonts.h>
#include <kzmac/QuickDraw.h>

namespace kztest {
namespace {

// Event 29 enabled; objects with no flag, move across, grow across, move down, grow down, and
// both moves.
const char* const kResizableForm =
    "form formObjectName=\"Entry\" eventMask=0x20000000,0x00000000 sizeOption=1 "
    "automaticSize=1 fixedWidth=0 fixedHeight=0\n"
    "page\n"
    "page\n"
    "variable bounds=10,10,30,60 name=\"vStill\" variableName=\"vStill\"\n"
    "variable bounds=40,10,60,60 name=\"vRight\" variableName=\"vRight\" optionByte=1\n"
    "variable bounds=70,10,90,60 name=\"vWide\" variableName=\"vWide\" optionByte=2\n"
    "variable bounds=100,10,120,60 name=\"vDown\" variableName=\"vDown\" optionByte=4\n"
    "variable bounds=130,10,150,60 name=\"vTall\" variableName=\"vTall\" optionByte=8\n"
    "variable bounds=160,10,180,60 name=\"vCorner\" variableName=\"vCorner\" optionByte=5\n";

// Event 29 is enabled here too, but no size settings are given, and optionByte=3 combines move
// across (1) with grow across (2). An object that stays put under this form is therefore held by
// the form, not by a lack of flags.
const char* const kFixedForm =
    "form formObjectName=\"Entry\" eventMask=0x20000000,0x00000000\n"
    "page\n"
    "page\n"
    "variable bounds=40,10,60,60 name=\"vRight\" variableName=\"vRight\" "
    "optionByte=3\n";

// Resizes() compares whole trace lines with this text, so it has to match the fixture's trace
// format exactly. A difference would make every count 0.
std::string ResizeEvent() {
    return "method " + std::to_string(kFormMethodId) + " event 29";
}

// Opens the form, settles it with one forced layout and only then records the object bounds, so
// each test measures its own change from a known state. Tests resize the window and call
// AdaptToWindowSize separately, which lets them set up method depth or a hold in between. Derived
// fixtures choose fText and fScrollBars before calling this SetUp.
class FormResizingTest : public FormObjectsFixture {
protected:
    const char* FormText() const override { return fText; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        // Set before Open so that the form is already opened with its scroll bars.
        if (fScrollBars) fContext->showScrollBars = 1;
        Open();
        AdaptToWindowSize(fContext, true, true);
        // Drops whatever the opening and the first layout traced; otherwise an event 29 from them
        // would be counted as the test's own.
        fTrace.clear();
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            fBefore.push_back((*r)->bounds);
    }
    // Takes changes, not sizes: the width first, then the height, each added to the current port's
    // size. Calls add up, so (40, 30) followed by (-40, -30) restores the window.
    void Resize(int dw, int dh) {
        Rect port;
        GetWindowPortBounds(fWindow, &port);
        SizeWindow(fWindow, int16_t(port.right - port.left + dw),
                   int16_t(port.bottom - port.top + dh), false);
    }
    // Copies the bounds in the page's list order, the same walk that filled fBefore, so equal
    // indexes mean the same object.
    std::vector<Rect> Bounds() const {
        std::vector<Rect> out;
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            out.push_back((*r)->bounds);
        return out;
    }
    int Resizes() const {
        int n = 0;
        for (const std::string& line : fTrace)
            n += line == ResizeEvent();
        return n;
    }

    const char* fText = kResizableForm;
    bool fScrollBars = false;
    std::vector<Rect> fBefore;
};

// A byte comparison is enough because a Rect is four 16-bit integers without padding.
bool Same(const Rect& a, const Rect& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// The move shifts all four sides, while the growth reaches only the bottom and right. For example,
// {70,10,90,60} with growH 40 gives {70,10,90,100}.
Rect Moved(Rect r, int dv, int dh, int growV, int growH) {
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv + growV),
                int16_t(r.right + dh + growH)};
}

TEST_F(FormResizingTest, ObjectsFollowTheWindowByTheirResizeFlags) {
    ASSERT_EQ(fBefore.size(), 6u);
    // Different amounts across and down, so that swapped axes would show in the expected
    // rectangles.
    Resize(40, 30);
    AdaptToWindowSize(fContext, true, false);
    const std::vector<Rect> after = Bounds();
    struct Row {
        const char* name;
        Rect expected;
    };
    const Row rows[] = {
        {"no flag", fBefore[0]},
        {"moves across", Moved(fBefore[1], 0, 40, 0, 0)},
        {"grows across", Moved(fBefore[2], 0, 0, 0, 40)},
        {"moves down", Moved(fBefore[3], 30, 0, 0, 0)},
        {"grows down", Moved(fBefore[4], 0, 0, 30, 0)},
        {"moves across and down", Moved(fBefore[5], 30, 40, 0, 0)},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_TRUE(Same(after[i], rows[i].expected))
            << rows[i].name << ": " << after[i].top << "," << after[i].left << ","
            << after[i].bottom << "," << after[i].right;
    EXPECT_EQ(Resizes(), 1);
    EXPECT_EQ(fContext->resizeEventPending, 0);
    // The same size again: nothing moves and no event runs.
    AdaptToWindowSize(fContext, true, false);
    // The trace is not cleared in between, so a count still at 1 means the second call added no
    // event.
    EXPECT_EQ(Resizes(), 1);
    // Shrinking back takes them back.
    Resize(-40, -30);
    // With false as the second argument the objects are still laid out, but event 29 is left
    // pending instead of run: the count stays 1 and resizeEventPending becomes 1.
    AdaptToWindowSize(fContext, false, false);
    const std::vector<Rect> back = Bounds();
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_TRUE(Same(back[i], fBefore[i])) << rows[i].name;
    EXPECT_EQ(Resizes(), 1);
    EXPECT_EQ(fContext->resizeEventPending, 1);
}

TEST_F(FormResizingTest, NothingIsLaidOutWhileAMethodRunsOrUpdatesAreHeldUnlessForced) {
    Resize(40, 0);
    fContext->methodDepth = 1;
    AdaptToWindowSize(fContext, true, false);
    EXPECT_TRUE(Same(Bounds()[1], fBefore[1]));
    EXPECT_EQ(Resizes(), 0);
    fContext->methodDepth = 0;
    // False takes the hold on the window's updates and true, at the end of the test, gives it
    // back.
    ChangeWindowUpdateHold(fWindow, false);
    AdaptToWindowSize(fContext, true, false);
    EXPECT_TRUE(Same(Bounds()[1], fBefore[1]));
    EXPECT_EQ(Resizes(), 0);
    // The next adaptation catches up; a forced one does not wait for the hold.
    AdaptToWindowSize(fContext, true, true);
    // The skipped calls did not use up the change: the full 40 is applied here, once, and with a
    // single event.
    EXPECT_TRUE(Same(Bounds()[1], Moved(fBefore[1], 0, 40, 0, 0)));
    EXPECT_EQ(Resizes(), 1);
    ChangeWindowUpdateHold(fWindow, true);
}

TEST_F(FormResizingTest, AViewNeverSizedTakesTheWindowsSizeWithoutMovingObjects) {
    fContext->SetViewWidth(kUnsetViewSize);
    fContext->SetViewHeight(kUnsetViewSize);
    AdaptToWindowSize(fContext, true, false);
    const std::vector<Rect> after = Bounds();
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(Same(after[i], fBefore[i])) << i;
    // The unset value is larger than a real view size, so being below it shows that a size was
    // stored.
    EXPECT_LT(fContext->GetStoredViewWidth(), kUnsetViewSize);
    EXPECT_LT(fContext->GetStoredViewHeight(), kUnsetViewSize);
    EXPECT_EQ(Resizes(), 1);
}

// Objects reaching beyond the window, scroll bars shown: the form's content is wider and taller
// than its window.
const char* const kWideForm =
    "form formObjectName=\"Entry\" eventMask=0x20000000,0x00000000 sizeOption=1 "
    "automaticSize=1 fixedWidth=0 fixedHeight=0\n"
    "page\n"
    "page\n"
    "variable bounds=40,10,60,60 name=\"vRight\" variableName=\"vRight\" optionByte=5\n"
    "variable bounds=1900,1900,1920,2000 name=\"vFar\" variableName=\"vFar\"\n";

class WideFormResizingTest : public FormResizingTest {
protected:
    void SetUp() override {
        // Both fields must be assigned before the base SetUp, which opens the form with them.
        fText = kWideForm;
        fScrollBars = true;
        FormResizingTest::SetUp();
    }
};

// vRight carries both move flags (5 = 1 + 4), yet it stays: vFar reaches 2000 across and 1920
// down, so the content still exceeds the window after either change. Event 29 runs all the same.
TEST_F(WideFormResizingTest, AChangeWithinTheFormsContentMovesNoObject) {
    ASSERT_NE(fContext->GetScroller(), nullptr);
    ASSERT_FALSE(fContext->MustFitWidth());
    for (const auto& change : {std::pair{40, 30}, std::pair{-40, -30}}) {
        fTrace.clear();
        Resize(change.first, change.second);
        AdaptToWindowSize(fContext, true, false);
        const std::vector<Rect> after = Bounds();
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(Same(after[i], fBefore[i])) << i << " by " << change.first;
        EXPECT_EQ(Resizes(), 1);
    }
}

class FixedFormResizingTest : public FormResizingTest {
protected:
    void SetUp() override {
        fText = kFixedForm;
        FormResizingTest::SetUp();
    }
};

TEST_F(FixedFormResizingTest, AFormWithoutSizeSettingsKeepsItsObjectsButHearsTheChange) {
    Resize(40, 30);
    AdaptToWindowSize(fContext, true, false);
    EXPECT_TRUE(Same(Bounds()[0], fBefore[0]));
    EXPECT_EQ(Resizes(), 1);
}

TEST_F(FormResizingTest, MeasuredTextsGiveTheirLinesAndLimits) {
    // ClipRect and GetClip act on the current port, so the window's port is made current first.
    SetPort(GetWindowPort(fWindow));
    const char text[] = "1\r2\r3\r4\r5\r6\r7\r8\r9\r10";
    Handle h = NewHandle(Size(sizeof text - 1));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, text, sizeof text - 1);
    const int16_t height = controlsupport::LineHeightOf(GetSysFont(), 12, 0);
    ASSERT_GT(height, 0);
    const Rect rect{0, 0, int16_t(4 * height), 300};
    const Rect clipBox{5, 5, 50, 50};
    ClipRect(&clipBox);
    int16_t perPixels = -1, limit = -1;
    // Ten lines are separated by nine returns. A height of 3 lines plus 1 pixel holds 3 whole
    // lines, the extra pixel being dropped. The rectangle shows 4 lines, so the limit is 10 - 4 +
    // 1 = 7, the first line shown when the last is at the bottom.
    EXPECT_EQ(MeasureTextLines(h, sizeof text - 1, rect, 0, 12, 0, int16_t(3 * height + 1),
                               &perPixels, &limit),
              10);
    EXPECT_EQ(perPixels, 3);
    EXPECT_EQ(limit, 7);
    // The clip is given back.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect box;
    GetRegionBounds(clip, &box);
    DisposeRgn(clip);
    EXPECT_TRUE(Same(box, clipBox));
    // Two lines measured in a rectangle of four: no line to scroll past.
    EXPECT_EQ(MeasureTextLines(h, 3, rect, 0, 12, 0, 0, &perPixels, &limit), 2);
    EXPECT_EQ(limit, 0);
    // A zero length answers 0 with both outputs 0.
    EXPECT_EQ(MeasureTextLines(h, 0, rect, 0, 12, 0, 50, &perPixels, &limit), 0);
    EXPECT_EQ(perPixels, 0);
    EXPECT_EQ(limit, 0);
    // A null text answers 0 even with a nonzero length, and the limit output may be null.
    EXPECT_EQ(MeasureTextLines(nullptr, 5, rect, 0, 12, 0, 50, &perPixels, nullptr), 0);
    DisposeHandle(h);
}

} // namespace
} // namespace kztest
