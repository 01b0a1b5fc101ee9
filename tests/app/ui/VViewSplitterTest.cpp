// View splitters: the split layout, splits moved to their limits or refused, the split areas,
// the corner pieces by mode and corner, the grow corner, the minimums, the places, unsplitting
// and the bar moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "ui/VScrollBar.h"
#include "ui/VScrolledView.h"
#include "ui/VViewSplitter.h"

namespace {

using kzframes::FrameTest;
using kzframes::TestRoot;

// A Rect runs top, left, bottom, right, so the width is 500 - 100 and the height 400 - 100.
constexpr Rect kContent{100, 100, 400, 500}; // 400 x 300
// Theme bars are this thick.
constexpr int32_t kBar = 15;

// Position, then size, in one string, so a single comparison checks four numbers and a failure
// prints them together: "385,0 15x5" is a frame 15 wide and 5 high at h 385, v 0. A null frame
// gives "none", so a missing piece fails its comparison and does not crash the test.
std::string Text(const VFrame* f) {
    if (!f) return "none";
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    return std::to_string(h) + "," + std::to_string(v) + " " + std::to_string(f->GetWidth()) + "x" +
           std::to_string(f->GetHeight());
}

// A real document window whose lower right corner counts as a grow corner: a splitter filling it
// answers true to IsAtGrowCornerNow, while one in a TestRoot answers false.
class GrowRoot : public VWindow {
public:
    explicit GrowRoot(const Rect& content)
        : VWindow(nullptr, kWindowTypeDocument, true, false, false) {
        // Placed and sized before it is shown, so that it appears with its final bounds.
        SetPosition(content.left, content.top, false);
        SetSize(content.right - content.left, content.bottom - content.top, false);
        SetVisible(true);
    }
};

class ViewSplitters : public FrameTest {
protected:
    // The window is the one object deleted by hand; the splitter and its view hang below it and go
    // with it. This happens before the base fixture takes down what the window may still need.
    void TearDown() override {
        delete fWindow;
        FrameTest::TearDown();
    }
    // A splitter of the size in a 400 x 300 window, with a view of 2000 x 2000.
    VViewSplitter* Make(int32_t width, int32_t height, bool vertical = true, bool horizontal = true,
                        bool grow = false) {
        // Tests call Make again in their loops, so the window of the round before goes first, and
        // with it each splitter, pane and view read from that round. On the first call the pointer
        // is null and the delete does nothing.
        delete fWindow;
        // The two arms have unrelated pointer types; the cast to VWindow* gives the conditional a
        // common one, without which it would not compile.
        fWindow = grow ? static_cast<VWindow*>(new GrowRoot(kContent)) : new TestRoot(kContent);
        fSplitter = new VViewSplitter(fWindow, vertical, horizontal, true, true);
        fSplitter->SetSize(width, height, false);
        fView = new VScrolledView(fSplitter);
        // Larger than the 400 x 300 window both ways, so there is something to scroll to along
        // either axis.
        fView->SetContentSize(2000, 2000, false, 0);
        // The second argument of the place setters asks for a layout at once. Tests that set
        // several pieces pass false until the last one, or call Layout themselves.
        fSplitter->SetScrolledView(fView, true);
        return fSplitter;
    }

    // Owned by the fixture; the two pointers below lead into its tree and are dead once it is
    // deleted.
    VWindow* fWindow = nullptr;
    VViewSplitter* fSplitter = nullptr;
    VScrolledView* fView = nullptr;
};

// The share is taken of the room without the 5 of the bar. In the third row 265 - 5 = 260 is split
// 60 and 200; at 135 the room is 130, half as much, so the panes become 30 and 100.
TEST_F(ViewSplitters, TheFirstPaneKeepsItsShareWhenTheSplitterGrows) {
    const struct {
        // True stacks the panes with the bar lying across the width; false sets them side by side
        // with the bar upright.
        bool horizontal;
        // The size along the split axis before, the split position, and the size along that axis
        // after.
        int32_t from, position, to;
        const char *first, *bar, *second;
    } rows[] = {
        // 205 -> 305 with 100 and 100: 150, the bar at 150, the second pane from 155.
        {true, 205, 100, 305, "0,0 300x150", "0,150 300x5", "0,155 300x150"},
        {false, 205, 100, 305, "0,0 150x300", "150,0 5x300", "155,0 150x300"},
        // Shrinking keeps the share too: 60 of 200 becomes 30 of 100.
        {true, 265, 60, 135, "0,0 300x30", "0,30 300x5", "0,35 300x100"},
        // No share at all: the first pane keeps its 0.
        {true, 5, 0, 105, "0,0 300x0", "0,0 300x5", "0,5 300x100"},
    };
    for (const auto& r : rows) {
        if (r.horizontal)
            Make(300, r.from);
        else
            Make(r.from, 300);
        // The last row splits at 0 with a size of 5, just the bar: both panes are 0, so the old
        // room is 0 as well, and a share worked out by plain division would divide by zero at the
        // next resize.
        ASSERT_TRUE(fSplitter->Split(r.horizontal, r.position));
        if (r.horizontal)
            fSplitter->SetSize(300, r.to, false);
        else
            fSplitter->SetSize(r.to, 300, false);
        // The three texts together show that the pieces meet without a gap: in the first row 150 +
        // 5 + 150 = 305.
        EXPECT_EQ(Text(fSplitter->GetFirstPane()), r.first) << r.from << "->" << r.to;
        EXPECT_EQ(Text(fSplitter->GetSplitBar()), r.bar) << r.from << "->" << r.to;
        EXPECT_EQ(Text(fSplitter->GetSecondPane()), r.second) << r.from << "->" << r.to;
    }
}

// The room for both panes is 205 - 5 = 200. A position below the minimum is raised to it, and one
// too far down is lowered until the second pane has its minimum: 190 becomes 200 - 50 = 150. When
// two minimums do not fit, nothing is split. A negative position is refused, not raised to 0.
TEST_F(ViewSplitters, SplitMovesToTheMinimumOrIsRefused) {
    const struct {
        int32_t minimum, position;
        bool split;
        int32_t bar;
    } rows[] = {
        {50, 20, true, 50},   // raised to the minimum
        {50, 190, true, 150}, // lowered so that the second pane keeps 50
        {100, 40, true, 100}, // (205 - 5) / 2 = 100 is not below 100
        {101, 40, false, 0},  // (205 - 5) / 2 = 100 is below 101: refused
        {-1, 500, true, 200}, // no minimum: lowered to height - 5, the second pane is 0
        {-1, -1, false, 0},   // a negative position
        {-1, 0, true, 0},
    };
    for (const auto& r : rows) {
        Make(300, 205);
        // The first argument is the minimum width, the second the minimum height; -1 stands for
        // none. Only the height matters to a split into stacked panes.
        fSplitter->SetMinimumPaneSize(-1, r.minimum);
        EXPECT_EQ(fSplitter->Split(true, r.position), r.split) << r.minimum << " " << r.position;
        if (!r.split) {
            // A refusal must leave the splitter as it was, with its view still in its own place.
            // There are no panes and no bar to look at then, hence the continue.
            EXPECT_FALSE(fSplitter->IsSplit());
            EXPECT_EQ(fSplitter->GetScrolledView(), fView);
            continue;
        }
        int32_t h = 0, v = 0;
        fSplitter->GetSplitBar()->GetPosition(h, v);
        EXPECT_EQ(v, r.bar) << r.minimum << " " << r.position;
        EXPECT_GE(fSplitter->GetSecondPane()->GetHeight(), 0);
        // The panes and the bar fill the height exactly, whichever way the position was corrected.
        EXPECT_EQ(fSplitter->GetFirstPane()->GetHeight() + 5 +
                      fSplitter->GetSecondPane()->GetHeight(),
                  205);
    }
}

TEST_F(ViewSplitters, ASplitMovesEverythingIntoTheFirstPaneAndClonesTheSecond) {
    Make(300, 205);
    // Made without a parent: handing it to the splitter is what puts it into the tree.
    auto* top = new VFrame(nullptr, nullptr);
    top->SetSize(100, 20, false);
    fSplitter->SetTopAccessory(top, true);
    ASSERT_TRUE(fSplitter->Split(true, 40));
    EXPECT_FALSE(fSplitter->Split(true, 40)); // already split
    VViewSplitter* first = fSplitter->GetFirstPane();
    VViewSplitter* second = fSplitter->GetSecondPane();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The splitter gives up its own view and bars; while it is split they are found through the
    // panes.
    EXPECT_EQ(fSplitter->GetScrolledView(), nullptr);
    EXPECT_EQ(fSplitter->GetHorizontalBar(), nullptr);
    // The first pane holds the very objects the splitter had, so pointers taken before the split
    // stay good. The second pane has objects of its own, which the checks for inequality below
    // prove.
    EXPECT_EQ(first->GetScrolledView(), fView);
    EXPECT_EQ(first->GetTopAccessory(), top);
    EXPECT_EQ(top->GetParent(), first);
    EXPECT_NE(first->GetVerticalBar(), nullptr);
    EXPECT_NE(second->GetVerticalBar(), nullptr);
    EXPECT_NE(second->GetScrolledView(), nullptr);
    EXPECT_NE(second->GetScrolledView(), fView);
    ASSERT_NE(second->GetTopAccessory(), nullptr);
    EXPECT_NE(second->GetTopAccessory(), top);
    EXPECT_EQ(first->GetOwnerSplitter(), fSplitter);
    EXPECT_EQ(second->GetOwnerSplitter(), fSplitter);
    // The second pane's content continues where the first pane's ends.
    EXPECT_EQ(second->GetScrolledView()->GetScrollV(), 40);
    // Three children: the first pane, the second, the bar.
    EXPECT_EQ(fSplitter->CountChildren(), 3);
    // The place setters do nothing while split.
    fSplitter->SetLeftAccessory(new VFrame(fSplitter, nullptr), true);
    EXPECT_EQ(fSplitter->GetLeftAccessory(), nullptr);
}

// The area is 5 high and pushes the bar down by as much: the bar runs from 5 to 286, and without
// the area from 0 to 286. The rule compares the minimum with half the full height, 300 / 2 = 150,
// whereas Split takes the 5 of the bar off first.
TEST_F(ViewSplitters, TheVerticalSplitAreaShowsOnlyWithRoomForTwoPanes) {
    const struct {
        // The minimum pane height; -1 for none.
        int32_t minimum;
        // An area without room is not deleted but parked at -1000,-1000 with no size, so its
        // pointer stays valid and it can return at a later layout.
        const char *area, *bar;
    } rows[] = {
        {-1, "385,0 15x5", "385,5 15x281"},
        {149, "385,0 15x5", "385,5 15x281"}, // below 300 / 2
        {150, "-1000,-1000 0x0", "385,0 15x286"},
        {400, "-1000,-1000 0x0", "385,0 15x286"},
    };
    for (const auto& r : rows) {
        Make(400, 300);
        fSplitter->SetMinimumPaneSize(-1, r.minimum);
        // The minimum was changed after Make had laid everything out, so the pieces are placed
        // anew before they are read.
        fSplitter->Layout(false);
        EXPECT_EQ(Text(fSplitter->GetVerticalSplitArea()), r.area) << r.minimum;
        EXPECT_EQ(Text(fSplitter->GetVerticalBar()), r.bar) << r.minimum;
    }
    // The horizontal area at the start of the horizontal bar.
    Make(400, 300);
    // The area takes the first 5 of the bar's strip. The bar then runs from 5 to 386, one pixel
    // over the vertical bar, which starts at 400 - 15 = 385.
    EXPECT_EQ(Text(fSplitter->GetHorizontalSplitArea()), "0,285 5x15");
    EXPECT_EQ(Text(fSplitter->GetHorizontalBar()), "5,285 381x15");
    // No bar, no area; the wish comes back with the bar.
    fSplitter->SetHorizontalBar(false, true);
    EXPECT_EQ(fSplitter->GetHorizontalSplitArea(), nullptr);
    fSplitter->SetHorizontalBar(true, true);
    ASSERT_NE(fSplitter->GetHorizontalSplitArea(), nullptr);
    // The area that came back has its cursor again, and a different one from the area of the other
    // direction.
    EXPECT_EQ(fSplitter->GetHorizontalSplitArea()->GetCursorId(), 9010);
    EXPECT_EQ(fSplitter->GetVerticalSplitArea()->GetCursorId(), 9011);
}

// Read from the rows for the top-left corner: mode 0 needs the top neighbour, 1 the left one, 2
// the top one alone, 3 the left one alone, 4 at least one of them, and 5 both. Where one neighbour
// is missing, the corner takes the size of the other for both sides and is square: 20 and 0 give
// 20 x 20.
TEST_F(ViewSplitters, CornerModesGiveEachCornerItsSize) {
    // a: the height of the horizontal neighbour, b: the width of the vertical one.
    const struct {
        uint8_t mode;
        int32_t a, b;
        // False means the corner is parked without a size; width and height are not read then.
        bool sized;
        int32_t width, height;
    } rows[] = {
        {0, 20, 30, true, 30, 20}, {0, 20, 0, true, 20, 20}, {0, 0, 30, false, 0, 0},
        {1, 20, 30, true, 30, 20}, {1, 0, 30, true, 30, 30}, {1, 20, 0, false, 0, 0},
        {2, 20, 0, true, 20, 20},  {2, 20, 30, false, 0, 0}, {2, 0, 30, false, 0, 0},
        {3, 0, 30, true, 30, 30},  {3, 20, 30, false, 0, 0}, {3, 20, 0, false, 0, 0},
        {4, 20, 30, true, 30, 20}, {4, 20, 0, true, 20, 20}, {4, 0, 30, true, 30, 30},
        {5, 20, 30, true, 30, 20}, {5, 20, 0, false, 0, 0},  {5, 0, 30, false, 0, 0},
    };
    for (const auto& r : rows) {
        Make(400, 300);
        // A 0 in the table means that no accessory is set at all, not one of size 0.
        if (r.a) {
            auto* top = new VFrame(nullptr, nullptr);
            // Only the thickness matters, here the height. The 10 along the edge is replaced by
            // the layout.
            top->SetSize(10, r.a, false);
            fSplitter->SetTopAccessory(top, false);
        }
        if (r.b) {
            auto* left = new VFrame(nullptr, nullptr);
            left->SetSize(r.b, 10, false);
            fSplitter->SetLeftAccessory(left, false);
        }
        auto* corner = new VFrame(nullptr, nullptr);
        // The mode comes before the corner, since setting the corner with true lays out at once.
        fSplitter->SetCornerMode(VViewSplitter::kTopLeftCorner, r.mode);
        fSplitter->SetTopLeftCorner(corner, true);
        const std::string want =
            r.sized ? "0,0 " + std::to_string(r.width) + "x" + std::to_string(r.height)
                    : "-1000,-1000 0x0";
        EXPECT_EQ(Text(corner), want) << int(r.mode) << " " << r.a << " " << r.b;
    }
}

// Both bars are 15 thick, which leaves 385 x 285 for the pieces. The right-hand corners start at
// 385 - 40 = 345 and the bottom ones at 285 - 25 = 260.
TEST_F(ViewSplitters, EachCornerPieceLiesInItsOwnCornerAgainstTheBars) {
    Make(400, 300);
    // Makes a frame without a parent; the splitter takes it over when it is set.
    auto piece = [](int32_t w, int32_t h) {
        auto* f = new VFrame(nullptr, nullptr);
        f->SetSize(w, h, false);
        return f;
    };
    fSplitter->SetTopAccessory(piece(10, 20), false);
    fSplitter->SetLeftAccessory(piece(30, 10), false);
    fSplitter->SetRightAccessory(piece(40, 10), false);
    fSplitter->SetBottomAccessory(piece(10, 25), false);
    // The 1 x 1 is a size no corner may keep: each must get its width and height from its two
    // neighbours.
    VFrame* corners[4] = {piece(1, 1), piece(1, 1), piece(1, 1), piece(1, 1)};
    fSplitter->SetTopLeftCorner(corners[0], false);
    fSplitter->SetTopRightCorner(corners[1], false);
    fSplitter->SetBottomLeftCorner(corners[2], false);
    fSplitter->SetBottomRightCorner(corners[3], true);
    // top-left (0, 0); top-right (width - U - w, 0); bottom-left (0, height - R - h);
    // bottom-right (width - U - w, height - R - h).
    EXPECT_EQ(Text(corners[0]), "0,0 30x20");
    EXPECT_EQ(Text(corners[1]), "345,0 40x20");
    EXPECT_EQ(Text(corners[2]), "0,260 30x25");
    EXPECT_EQ(Text(corners[3]), "345,260 40x25");
    // The accessories between them, the view in the middle.
    EXPECT_EQ(Text(fSplitter->GetTopAccessory()), "30,0 315x20");
    EXPECT_EQ(Text(fSplitter->GetLeftAccessory()), "0,20 30x240");
    EXPECT_EQ(Text(fSplitter->GetBottomAccessory()), "30,260 315x25");
    EXPECT_EQ(Text(fView), "30,20 315x240");
    EXPECT_TRUE(fSplitter->IsTopAccessoryVisible());
    // A hidden accessory takes no room; a mode-5 corner then needs both neighbours.
    fSplitter->ShowTopAccessory(false, true);
    EXPECT_FALSE(fSplitter->IsTopAccessoryVisible());
    EXPECT_EQ(Text(corners[0]), "-1000,-1000 0x0");
    EXPECT_EQ(Text(fView), "30,0 315x260");
}

// One bar alone would reach the end of the splitter, 5 + 295 = 300. At a grow corner it stops 15
// earlier, at 5 + 280 = 285. With two bars the corner between them is free already, so the grow
// corner takes nothing more and the bar ends at 286.
TEST_F(ViewSplitters, ASingleBarAtTheGrowCornerIsShortenedByTheBarWidth) {
    const struct {
        bool grow, vertical, horizontal;
        const char* bar;
    } rows[] = {
        {true, true, false, "385,5 15x280"},
        {false, true, false, "385,5 15x295"},
        {true, true, true, "385,5 15x281"},
        {true, false, true, "5,285 380x15"},
    };
    for (const auto& r : rows) {
        Make(400, 300, r.vertical, r.horizontal, r.grow);
        // Checked first, because the expected lengths rest on it.
        EXPECT_EQ(fSplitter->IsAtGrowCornerNow(), r.grow);
        // The row with two bars is judged by its vertical one. The cast gives both arms of the
        // conditional the same type.
        const VFrame* bar = r.vertical ? static_cast<VFrame*>(fSplitter->GetVerticalBar())
                                       : fSplitter->GetHorizontalBar();
        EXPECT_EQ(Text(bar), r.bar) << r.grow << r.vertical << r.horizontal;
    }
}

// The first pane's minimums are 16 both ways. The second's grow by 16 in the direction in which a
// bar takes room: a vertical bar adds to the width, a horizontal one to the height.
TEST_F(ViewSplitters, SplitMinimumsAre16And32WithABar) {
    const struct {
        bool vertical, horizontal;
        int32_t secondWidth, secondHeight;
    } rows[] = {
        {false, false, 16, 16}, {true, false, 32, 16}, {false, true, 16, 32}, {true, true, 32, 32}};
    for (const auto& r : rows) {
        Make(400, 300, r.vertical, r.horizontal);
        int32_t a = 0, b = 0, c = 0, d = 0;
        // Fills in the first pane's width and height, then the second's.
        fSplitter->GetSplitMinimums(a, b, c, d);
        EXPECT_EQ(a, 16);
        EXPECT_EQ(b, 16);
        EXPECT_EQ(c, r.secondWidth);
        EXPECT_EQ(d, r.secondHeight);
        // Split, the second pane's bars count.
        ASSERT_TRUE(fSplitter->Split(true, 100));
        fSplitter->GetSplitMinimums(a, b, c, d);
        EXPECT_EQ(c, r.secondWidth);
        EXPECT_EQ(d, r.secondHeight);
    }
}

TEST_F(ViewSplitters, PlacesReplaceTheirFrameAndKeepOneSetAgain) {
    Make(400, 300);
    // The frame counts this up when it is destroyed, which shows a deletion without touching the
    // dead frame.
    int gone = 0;
    auto* first = new kzframes::ColourFrame(nullptr, VRect(0, 0, 10, 20), kzframes::kRed);
    first->fDestroyed = &gone;
    fSplitter->SetTopAccessory(first, true);
    // A setter that deleted the old frame before storing the new one would keep a dead pointer
    // here.
    fSplitter->SetTopAccessory(first, true); // the same frame again
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(fSplitter->GetTopAccessory(), first);
    // Null empties the place, and the frame that was in it is destroyed.
    fSplitter->SetTopAccessory(nullptr, true);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(fSplitter->GetTopAccessory(), nullptr);
    // Showers on an empty place do nothing.
    fSplitter->ShowCornerBox(true, true);
    fSplitter->ShowLeftAccessory(false, true);
    EXPECT_EQ(fSplitter->GetPlace(VViewSplitter::kCornerBox), nullptr);
    // A frame deleted by someone else leaves its place.
    auto* box = new VFrame(nullptr, nullptr);
    // The box fills the square where the two bars meet, 400 - 15 and 300 - 15.
    fSplitter->SetCornerBox(box, true);
    EXPECT_EQ(Text(box), "385,285 15x15");
    // The place has to forget the frame when it dies; the layout two lines on would otherwise move
    // a dead one.
    delete box;
    EXPECT_EQ(fSplitter->GetPlace(VViewSplitter::kCornerBox), nullptr);
    fSplitter->Layout(true);
    // The horizontal split area lies between the bottom-left box and the bar.
    auto* left = new VFrame(nullptr, nullptr);
    // The box keeps its width of 30 and is stretched to the bar's height. The area follows at 30
    // and the bar at 35, still ending at 386.
    left->SetSize(30, 1, false);
    fSplitter->SetBottomLeftBox(left, true);
    EXPECT_EQ(Text(left), "0,285 30x15");
    EXPECT_EQ(Text(fSplitter->GetHorizontalSplitArea()), "30,285 5x15");
    EXPECT_EQ(Text(fSplitter->GetHorizontalBar()), "35,285 351x15");
}

// Both directions are tried, since keeping the second pane means that the clone survives and the
// original view goes.
TEST_F(ViewSplitters, UnsplitKeepsOnePaneAndTheFocus) {
    for (const bool keepSecond : {true, false}) {
        Make(300, 205);
        // Set before the split, so that the second view is cloned from one that already is a tab
        // stop.
        fView->SetTabStop(true);
        ASSERT_TRUE(fSplitter->Split(true, 100));
        // Fetched now, because the panes are gone after Unsplit.
        VScrolledView* secondView = fSplitter->GetSecondPane()->GetScrolledView();
        // The focus in the pane that goes moves to the one that stays.
        VScrolledView* focused = keepSecond ? fView : secondView;
        focused->GainFocus();
        fSplitter->Unsplit(keepSecond);
        EXPECT_FALSE(fSplitter->IsSplit());
        VScrolledView* kept = keepSecond ? secondView : fView;
        EXPECT_EQ(fSplitter->GetScrolledView(), kept);
        // The kept view is a direct child of the splitter again and fills it up to the bars: 300 -
        // 15 by 205 - 15.
        EXPECT_EQ(kept->GetParent(), fSplitter);
        EXPECT_NE(fSplitter->GetVerticalBar(), nullptr);
        EXPECT_EQ(fSplitter->GetFirstPane(), nullptr);
        EXPECT_EQ(Text(kept), "0,0 285x190");
        EXPECT_EQ(fSplitter->GetFocus(), kept);
        // The old view may have gone with its pane, so the fixture's pointer is moved to the one
        // that lives.
        fView = kept;
    }
}

// The split starts at 100 with a room of 200. With a minimum of 80, a move by -30 aims at 70 and
// is raised to 80; one by 100 aims at 200 and is lowered to 200 - 80 = 120. Without a minimum, 600
// is lowered to 200 and the second pane is left with 0.
TEST_F(ViewSplitters, MoveSplitKeepsTheMinimums) {
    const struct {
        int32_t minimum, delta, first;
    } rows[] = {{-1, 30, 130}, {-1, -30, 70}, {80, -30, 80}, {80, 100, 120}, {-1, 500, 200}};
    for (const auto& r : rows) {
        Make(300, 205);
        fSplitter->SetMinimumPaneSize(-1, r.minimum);
        ASSERT_TRUE(fSplitter->Split(true, 100));
        fSplitter->MoveSplit(r.delta);
        EXPECT_EQ(fSplitter->GetFirstPane()->GetHeight(), r.first) << r.minimum << " " << r.delta;
        int32_t h = 0, v = 0;
        fSplitter->GetSplitBar()->GetPosition(h, v);
        EXPECT_EQ(v, r.first);
        EXPECT_EQ(fSplitter->GetSecondPane()->GetHeight(), 205 - r.first - 5);
    }
}

// A top accessory such as a row of column heads follows the view sideways, a left one up and down.
// Each takes the view's content size and offset along its own axis.
TEST_F(ViewSplitters, AccessoriesThatScrollFollowTheViewAlongTheirAxis) {
    Make(400, 300);
    auto* top = new VScrolledView(nullptr);
    top->SetSize(10, 20, false);
    auto* left = new VScrolledView(nullptr);
    left->SetSize(30, 10, false);
    fSplitter->SetTopAccessory(top, false);
    fSplitter->SetLeftAccessory(left, false);
    // The view is scrolled directly, not through the splitter; after the layout the accessories
    // must agree with it.
    fView->SetScrollPosition(40, 50, false, 0);
    fSplitter->Layout(false);
    EXPECT_EQ(top->GetContentWidth(), 2000);
    EXPECT_EQ(top->GetScrollH(), 40);
    EXPECT_EQ(left->GetContentHeight(), 2000);
    EXPECT_EQ(left->GetScrollV(), 50);
    // Scrolling through the splitter moves the view and the accessory of that axis together; the
    // other accessory stays where it is.
    fSplitter->ScrollBy(10, 0, kInvalMark);
    EXPECT_EQ(fView->GetScrollH(), 50);
    EXPECT_EQ(top->GetScrollH(), 50);
    EXPECT_EQ(left->GetScrollV(), 50);
    fSplitter->ScrollBy(0, 7, kInvalMark);
    EXPECT_EQ(top->GetScrollH(), 50);
    EXPECT_EQ(left->GetScrollV(), 57);
    // Drawn at once, the hidden one only moves.
    fSplitter->ShowTopAccessory(false, true);
    fSplitter->ScrollBy(5, 5, kInvalDrawNow);
    EXPECT_EQ(fView->GetScrollH(), 55);
    EXPECT_EQ(top->GetScrollH(), 55);
    EXPECT_EQ(left->GetScrollV(), 62);
}

// Calls with extreme values in a fixed order: the split refused first is made later, once the
// minimum has been taken back.
TEST_F(ViewSplitters, BadNumbersNeverCrash) {
    Make(300, 205);
    // Twice 1 << 30 is 2^31, one more than an int32_t holds, so the check for room must not double
    // the minimum in that type.
    fSplitter->SetMinimumPaneSize(-5, 1 << 30);
    EXPECT_FALSE(fSplitter->Split(true, 100));
    fSplitter->SetMinimumPaneSize(-1, -1);
    fSplitter->MoveSplit(1 << 30); // not split
    fSplitter->Unsplit(true);
    // Lowered to 300 - 5 = 295, which leaves the second pane no width.
    EXPECT_TRUE(fSplitter->Split(false, INT32_MAX));
    // However far the bar is moved back, the first pane stops at 0.
    fSplitter->MoveSplit(INT32_MIN);
    EXPECT_EQ(fSplitter->GetFirstPane()->GetWidth(), 0);
    fSplitter->SetSize(-40, -40, true);
    fSplitter->SetSize(INT32_MAX, INT32_MAX, true);
    EXPECT_GE(fSplitter->GetSecondPane()->GetWidth(), 0);
    // The message answers 1 when it removed a split and 0 when there was none, as the last line
    // shows.
    EXPECT_EQ(fSplitter->SendMessage(nullptr, kMsgRemoveSplit, nullptr), 1);
    EXPECT_FALSE(fSplitter->IsSplit());
    // This splitter has neither parent nor window, so the message must be answered without either.
    VViewSplitter lone(nullptr, true, true, true, true);
    EXPECT_EQ(lone.SendMessage(nullptr, kMsgRemoveSplit, nullptr), 0);
}

} // namespace

// The split splitter has no place of its own to put a frame in, yet the caller has given the frame
// away. It is therefore destroyed, unless it is part of the splitter's tree or one of its
// ancestors.
TEST_F(ViewSplitters, AFrameHandedToASplitSplitterGoes) {
    Make(400, 300);
    ASSERT_TRUE(fSplitter->Split(true, 100));
    // A frame held elsewhere in the window is not left there, nor leaked.
    int gone = 0;
    auto* piece = new kzframes::ColourFrame(fWindow, VRect(0, 0, 10, 20), kzframes::kRed);
    piece->fDestroyed = &gone;
    // Counted with the piece already in the window, so its removal shows as one child less.
    const int32_t before = fWindow->CountChildren();
    fSplitter->SetTopAccessory(piece, true);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(fWindow->CountChildren(), before - 1);
    EXPECT_EQ(fSplitter->GetTopAccessory(), nullptr);
    // What belongs to the splitter or holds it stays.
    VScrolledView* view = fSplitter->GetScrolledView(false);
    ASSERT_NE(view, nullptr);
    fSplitter->SetLeftAccessory(view, true);
    // Destroying the window or the splitter itself would pull down the tree in the middle of the
    // call.
    fSplitter->SetBottomAccessory(fWindow, true);
    fSplitter->SetRightAccessory(fSplitter, true);
    EXPECT_EQ(fSplitter->GetScrolledView(false), view);
    EXPECT_TRUE(fSplitter->IsSplit());
    EXPECT_EQ(fSplitter->GetParent(), fWindow);
}
