// Scroll bars: the thumb by look metric, the parts' rectangles and states, the theme's hit
// test, and bad sizes and numbers.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <string>

#include "FrameTestSupport.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "ui/VScrollBar.h"

namespace {

using kzframes::FrameTest;
using kzframes::TestRoot;

// A Rect lists top, left, bottom, right, so this one is 400 wide and 300 high.
constexpr Rect kContent{100, 100, 400, 500};

// Gives each test a fresh root window. The bars are created as its children and each test deletes
// its own, before TearDown deletes the root and then undoes the rest of SetUp in reverse order.
class ScrollBars : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The start-up records the Appearance version the theme look asks.
        RecordAppearanceVersion();
        fRoot = new TestRoot(kContent);
    }
    void TearDown() override {
        delete fRoot;
        ForgetAppearanceVersion();
        FrameTest::TearDown();
    }
    // A bar 200 long in the look, showing 100 of 400 at the value.
    VScrollBar* Bar(int16_t look, int32_t value, bool horizontal = true) {
        auto* bar = new VScrollBar(fRoot, horizontal, false);
        bar->SetLook(look);
        // The same 200 goes in both directions so that one helper serves both orientations. Across
        // the bar the size does not stay 200: the first test finds the look's thickness there, 16
        // or 15.
        bar->SetSize(200, 200, false);
        bar->SetScrollable(true, kInvalNothing);
        bar->SetPageSize(100, kInvalNothing);
        // The maximum is the furthest scroll position, not the content's length: 300 plus the page
        // of 100 gives the 400 that proportional thumbs are measured against.
        bar->SetMaximum(300, kInvalNothing);
        bar->SetValue(value, kInvalNothing);
        return bar;
    }

    TestRoot* fRoot = nullptr;
};

std::string Text(const VRect& r) {
    return std::to_string(r.GetLeft()) + "," + std::to_string(r.GetTop()) + " " +
           std::to_string(r.GetWidth()) + "x" + std::to_string(r.GetHeight());
}

// Classic: not proportional, 16 thick, thumb 16, arrows apart. Windows: proportional, 16
// thick, thumb at least 10. Theme: proportional, 15 thick, thumb at least 15, arrows together.
TEST_F(ScrollBars, ThumbLengthTravelAndRectanglePerLookAtZeroMidAndMaximum) {
    // In looks 1 and 2 the track runs from 15 to 185, which is 170 long. Look 2's thumb is 170 *
    // 100 / 400 = 42, its travel 170 - 42 = 128, and value 150 puts it at 15 + 128 * 150 / 300 =
    // 79. Look 6 has a track of 172 from 0: thumb 43, travel 129, and 129 * 150 / 300 is cut down
    // to 64.
    const struct {
        int16_t look;
        int32_t value;
        int32_t thickness, length, travel, start;
        bool together;
    } rows[] = {
        {1, 0, 16, 16, 154, 15, false},    {1, 150, 16, 16, 154, 92, false},
        {1, 300, 16, 16, 154, 169, false}, {2, 0, 16, 42, 128, 15, false},
        {2, 150, 16, 42, 128, 79, false},  {2, 300, 16, 42, 128, 143, false},
        {6, 0, 15, 43, 129, 0, true},      {6, 150, 15, 43, 129, 64, true},
        {6, 300, 15, 43, 129, 129, true},
    };
    for (const auto& r : rows) {
        for (bool horizontal : {true, false}) {
            VScrollBar* bar = Bar(r.look, r.value, horizontal);
            const std::string where = "look " + std::to_string(r.look) + " value " +
                                      std::to_string(r.value) + (horizontal ? " h" : " v");
            EXPECT_EQ(bar->GetThickness(), r.thickness) << where;
            EXPECT_EQ(horizontal ? bar->GetHeight() : bar->GetWidth(), r.thickness) << where;
            EXPECT_EQ(bar->GetThumbLength(), r.length) << where;
            EXPECT_EQ(bar->GetThumbTravel(), r.travel) << where;
            EXPECT_EQ(bar->AreArrowsTogether(), r.together) << where;
            VRect rect;
            int32_t kind = 0;
            ASSERT_TRUE(bar->GetPartRect(kBarThumb, rect, kind));
            // A vertical bar has the same numbers with the axes swapped, so one table row covers
            // both directions.
            const VRect expected = horizontal ? VRect(r.start, 0, r.length, r.thickness)
                                              : VRect(0, r.start, r.thickness, r.length);
            EXPECT_EQ(Text(rect), Text(expected)) << where;
            EXPECT_EQ(kind, horizontal ? kWidgetBarThumbH : kWidgetBarThumbV) << where;
            delete bar;
        }
    }
}

// A bar made scrollable with maximum 0 puts its thumb at the track's start.
TEST_F(ScrollBars, MaximumZeroPutsTheThumbAtTheTrackStart) {
    for (int16_t look : {1, 6}) {
        auto* bar = new VScrollBar(fRoot, true, false);
        bar->SetLook(look);
        bar->SetSize(200, 0, false);
        bar->SetScrollable(true, kInvalNothing);
        // A negative maximum is raised to 0. No ratio of value to maximum can be formed then, so
        // the thumb's place needs a rule of its own.
        bar->SetMaximum(-5, kInvalNothing);
        EXPECT_EQ(bar->GetMaximum(), 0);
        // The -1 is no valid result here, so a span left unset fails the checks.
        int32_t start = -1, end = -1;
        bar->GetThumbSpan(start, end);
        EXPECT_EQ(start, look == 1 ? 15 : 0) << look;
        EXPECT_EQ(end - start, bar->GetThumbLength()) << look;
        delete bar;
    }
}

TEST_F(ScrollBars, PartsKindsRectanglesAndStates) {
    VScrollBar* bar = Bar(1, 150);
    // The thumb at 92..108 splits the track 15..185 into two page parts of 77. The arrows, 0..16
    // and 184..200, each share one pixel with the track. The last two parts have the same
    // rectangle and differ only in kind.
    const struct {
        int16_t part;
        int32_t kind;
        VRect rect;
    } classic[] = {
        {kBarUpArrow, kWidgetBarLeftArrow, VRect(0, 0, 16, 16)},
        {kBarDownArrow, kWidgetBarRightArrow, VRect(184, 0, 16, 16)},
        {kBarPageUp, kWidgetBarTrackH, VRect(15, 0, 77, 16)},
        {kBarPageDown, kWidgetBarTrackH, VRect(108, 0, 77, 16)},
        {kBarThumb, kWidgetBarThumbH, VRect(92, 0, 16, 16)},
        {kBarTrack, kWidgetBarBackground, VRect(0, 0, 200, 16)},
        {kBarWhole, kWidgetWholeScrollBar, VRect(0, 0, 200, 16)},
    };
    for (const auto& c : classic) {
        VRect rect;
        int32_t kind = 0;
        ASSERT_TRUE(bar->GetPartRect(c.part, rect, kind));
        EXPECT_EQ(kind, c.kind) << c.part;
        EXPECT_EQ(Text(rect), Text(c.rect)) << c.part;
        EXPECT_EQ(bar->GetPartState(c.part), kWidgetNormal) << c.part;
    }
    VRect rect;
    int32_t kind = 0;
    // A number that names no part is refused through the result, so callers must check it before
    // using the rectangle.
    EXPECT_FALSE(bar->GetPartRect(8, rect, kind));
    // Not scrollable: the track parts are the whole track, drawn disabled.
    bar->SetScrollable(false, kInvalNothing);
    for (int16_t part : {kBarPageUp, kBarPageDown, kBarThumb}) {
        ASSERT_TRUE(bar->GetPartRect(part, rect, kind));
        EXPECT_EQ(kind, kWidgetBarTrackH);
        // Here the track lies between the arrows without the shared pixels: 16 to 184 is 168,
        // against 15 to 185 on a scrollable bar.
        EXPECT_EQ(Text(rect), Text(VRect(16, 0, 168, 16)));
        EXPECT_EQ(bar->GetPartState(part), kWidgetDisabled);
    }
    delete bar;
    // The theme's arrows sit together at the far end; a vertical bar swaps the axes.
    bar = Bar(6, 0, false);
    ASSERT_TRUE(bar->GetPartRect(kBarUpArrow, rect, kind));
    EXPECT_EQ(kind, kWidgetBarUpArrow);
    // The arrows span 171..186 and 185..200 down the bar, sharing one pixel as the classic ones do
    // with the track.
    EXPECT_EQ(Text(rect), Text(VRect(0, 171, 15, 15)));
    ASSERT_TRUE(bar->GetPartRect(kBarDownArrow, rect, kind));
    EXPECT_EQ(kind, kWidgetBarDownArrow);
    EXPECT_EQ(Text(rect), Text(VRect(0, 185, 15, 15)));
    // Suppressed: disabled; an inactive window draws nothing pressed.
    bar->SetSuppressed(true);
    EXPECT_EQ(bar->GetPartState(kBarWhole), kWidgetDisabled);
    // Lifted first, since a suppressed bar would report disabled and hide what the inactive window
    // does to the state.
    bar->SetSuppressed(false);
    bar->WindowActivated(false);
    EXPECT_FALSE(bar->IsBarWindowActive());
    EXPECT_EQ(bar->GetPartState(kBarThumb), kWidgetNormal);
    delete bar;
}

// The theme lays a 200 x 15 bar out: arrows at 170..185 and 185..200, the track 0..170 with a
// thumb of max(15, 170 * 100 / 400) = 42 at 150 * 128 / 300 = 64.
TEST_F(ScrollBars, HitTestPartFollowsTheThemesLayout) {
    VScrollBar* bar = Bar(6, 150);
    // The pairs 63/64 and 105/106 straddle the thumb's edges at 64 and 64 + 42 = 106: a start
    // belongs to its part, an end does not. These edges differ from the drawn thumb, which is 43
    // long in the first test.
    const struct {
        int32_t h, v;
        int16_t part;
    } cases[] = {
        {190, 7, kBarDownArrow}, {175, 7, kBarUpArrow},  {30, 7, kBarPageUp},
        {63, 7, kBarPageUp},     {64, 7, kBarThumb},     {105, 7, kBarThumb},
        {106, 7, kBarPageDown},  {169, 7, kBarPageDown}, {-1, 7, kBarNoPart},
        {200, 7, kBarNoPart},    {100, 16, kBarNoPart},  {100, -1, kBarNoPart},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bar->HitTestPart(c.h, c.v), c.part) << c.h << "," << c.v;
    delete bar;
}

TEST_F(ScrollBars, BadSizesAndNumbersStayInsideTheBar) {
    auto* bar = new VScrollBar(fRoot, true, false);
    // 29 and 31 lie either side of 30, the room two 15-pixel arrows need.
    const int32_t lengths[] = {-50, 0, 1, 10, 29, 31, 200};
    // A page of -300 makes maximum plus page exactly 0, the divisor of a proportional thumb, and
    // -1000 makes it negative. 100000 asks for a thumb of nearly the whole track.
    const int32_t pages[] = {-1000, -300, 0, 100, 100000};
    for (int32_t length : lengths) {
        for (int32_t page : pages) {
            // One bar lives through all the combinations, so each setter also meets the state left
            // by the one before.
            bar->SetSize(length, 0, false);
            bar->SetScrollable(true, kInvalNothing);
            bar->SetMaximum(300, kInvalNothing);
            bar->SetPageSize(page, kInvalNothing);
            for (int32_t value : {-5, 0, 299, 1000000}) {
                bar->SetValue(value, kInvalNothing);
                EXPECT_GE(bar->GetValue(), 0);
                EXPECT_LE(bar->GetValue(), 300);
                // The loop relies on the part numbers being consecutive from kBarUpArrow to
                // kBarWhole.
                for (int16_t part = kBarUpArrow; part <= kBarWhole; ++part) {
                    VRect rect;
                    int32_t kind = 0;
                    ASSERT_TRUE(bar->GetPartRect(part, rect, kind));
                    // The arrows must yield a rectangle but are not held to the bar's bounds,
                    // unlike the track, page and thumb parts.
                    if (part == kBarUpArrow || part == kBarDownArrow) continue;
                    EXPECT_GE(rect.GetLeft(), 0) << length << " " << page << " " << part;
                    // The sum is made in 64 bits, so that a huge width cannot wrap to a negative
                    // number and pass.
                    EXPECT_LE(int64_t{rect.GetLeft()} + rect.GetWidth(), bar->GetWidth())
                        << length << " " << page << " " << part;
                }
                // The answers are not compared; the calls need only return for points before,
                // inside and beyond the bar.
                for (int32_t h : {-3, 0, 5, 15, 100, 250})
                    bar->HitTestPart(h, 7);
                // Too short for its thumb and arrows, or not: a click never hangs, and a bar
                // with no room to travel scrolls nothing.
                VClic click = kzframes::ClickAt(2, 2);
                // Emptied so that the check below sees this click's messages alone.
                fRoot->fMessages.clear();
                // The click counts as handled even where there is nothing to scroll.
                EXPECT_TRUE(bar->MouseDown(click));
                if (bar->GetThumbTravel() <= 0) {
                    for (const auto& m : fRoot->fMessages)
                        EXPECT_NE(m.message, kMsgScrollHorizontal);
                }
            }
        }
    }
    delete bar;
}

} // namespace
