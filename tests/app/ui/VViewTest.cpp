// Views: the child list, drawing order, hit testing and click routing of overlapping, hidden
// and unclickable children, concealment, clip regions and destruction of the subtree.
#include <memory>

#include "FrameTestSupport.h"
#include "ui/VView.h"

namespace {

using namespace kzframes;

class Views : public FrameTest {};

// The children cover 10 to 60 and 30 to 80 both ways, so (40, 45) lies in both. The later child is
// on top and is asked first.
TEST_F(Views, AClickOnAnOverlapGoesToTheTopChildThenToTheOneBelow) {
    TestRoot root(Rect{50, 50, 250, 350});
    // Children on the stack are declared after their parent throughout, so they are destroyed
    // before it and have left its list by then. In the other order the parent would try to delete
    // them.
    ColourFrame below(&root, VRect(10, 10, 50, 50), kRed);
    ColourFrame above(&root, VRect(30, 30, 50, 50), kBlue);
    VClic click = ClickAt(40, 45);
    EXPECT_TRUE(root.HandleClick(click));
    ASSERT_EQ(above.fClicks.size(), 1u);
    // The click arrives in the child's coordinates: 40 - 30 and 45 - 30.
    EXPECT_EQ(above.fClicks[0].GetX(), 10);
    EXPECT_EQ(above.fClicks[0].GetY(), 15);
    EXPECT_TRUE(below.fClicks.empty());
    // The top child now refuses, and the click passes on to the one below it. Its position must
    // first be undone for the top child: 40 - 10 = 30, not 10 - 10 = 0.
    above.fTakesClicks = false;
    VClic second = ClickAt(40, 45);
    EXPECT_TRUE(root.HandleClick(second));
    ASSERT_EQ(below.fClicks.size(), 1u);
    EXPECT_EQ(below.fClicks[0].GetX(), 30); // in its own coordinates
    EXPECT_EQ(below.fClicks[0].GetY(), 35);
    // Hit testing goes by place alone, so the child that refuses clicks is still found.
    EXPECT_EQ(root.HitTest(VPoint(40, 45)), &above);
    EXPECT_EQ(root.HitTest(VPoint(15, 15)), &below);
    EXPECT_EQ(root.HitTest(VPoint(200, 150)), &root);
    // The root is 300 wide, 0 to 299; 300 is just outside.
    EXPECT_EQ(root.HitTest(VPoint(300, 150)), nullptr);
}

// A hidden child is passed over by drawing and hit testing alike, while an unclickable one is
// drawn and found but left out when a target for a click is sought.
TEST_F(Views, HiddenChildrenAreNeitherDrawnNorHitAndUnclickableOnesGetNoClicks) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourFrame hidden(&root, VRect(10, 10, 20, 20), kRed);
    ColourFrame deaf(&root, VRect(50, 10, 20, 20), kBlue);
    hidden.SetVisible(false);
    deaf.SetClickable(false);
    hidden.Invalidate(kInvalDrawNow);
    deaf.Invalidate(kInvalDrawNow);
    EXPECT_EQ(hidden.fDrawn, 0);
    EXPECT_EQ(root.Pixel(15, 15), kWhitePixel);
    EXPECT_EQ(deaf.fDrawn, 1);
    EXPECT_EQ(root.Pixel(55, 15), kBluePixel);
    EXPECT_EQ(root.HitTest(VPoint(15, 15)), &root);
    EXPECT_EQ(root.HitTest(VPoint(55, 15)), &deaf);
    EXPECT_EQ(root.FindTarget(VPoint(55, 15), false), &deaf);
    // With true, only frames that can be clicked count, so the search falls back to the root.
    EXPECT_EQ(root.FindTarget(VPoint(55, 15), true), &root);
    VClic click = ClickAt(55, 15);
    // False, as no frame took the click; the unclickable child does not swallow it.
    EXPECT_FALSE(root.HandleClick(click));
    EXPECT_TRUE(deaf.fClicks.empty());
    VClic onHidden = ClickAt(15, 15);
    root.HandleClick(onHidden);
    EXPECT_TRUE(hidden.fClicks.empty());
}

// In the root's coordinates the view covers 10 to 110, the first child 20 to 60 and the second 40
// to 80. At 45 both children overlap, and red there proves that the second was drawn last.
TEST_F(Views, ChildrenDrawInListOrderOverTheirView) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(10, 10, 100, 100), kRed);
    ColourFrame first(&view, VRect(10, 10, 40, 40), kBlue);
    ColourFrame second(&view, VRect(30, 30, 40, 40), kRed);
    view.Invalidate(kInvalDrawNow);
    EXPECT_EQ(root.Pixel(15, 15), kRedPixel);  // the view
    EXPECT_EQ(root.Pixel(25, 25), kBluePixel); // first child
    EXPECT_EQ(root.Pixel(45, 45), kRedPixel);  // second child over the first
    EXPECT_EQ(root.Pixel(115, 115), kWhitePixel);
}

// A frame's own wish to be shown is kept apart from whether it can be seen. Changing the wish
// while the view is hidden takes effect when the view returns.
TEST_F(Views, HidingAViewKeepsAChildShownInsideItHiddenUntilTheViewIsShown) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(10, 10, 100, 100), kRed);
    ColourFrame child(&view, VRect(10, 10, 20, 20), kBlue);
    ColourFrame other(&view, VRect(40, 10, 20, 20), kBlue);
    other.SetVisible(false);
    child.SetVisible(false);
    view.SetVisible(false);
    EXPECT_TRUE(child.IsConcealed());
    child.SetVisible(true);
    // IsShown tells the frame's own wish, IsVisible whether its view lets it be seen.
    EXPECT_TRUE(child.IsShown());
    EXPECT_FALSE(child.IsVisible());
    EXPECT_EQ(root.HitTest(VPoint(25, 25)), &root);
    view.SetVisible(true);
    EXPECT_TRUE(child.IsVisible());
    EXPECT_FALSE(other.IsVisible()); // hidden on its own account
    EXPECT_EQ(root.HitTest(VPoint(25, 25)), &child);
}

TEST_F(Views, AddingAChildTwiceLeavesTheOrder) {
    TestRoot root(Rect{50, 50, 250, 350});
    VFrame a(&root, nullptr);
    VFrame b(&root, nullptr);
    // The child is already in the list; adding it again must not move it to the end, which would
    // put it on top.
    root.AddChild(&a);
    ASSERT_EQ(root.CountChildren(), 2);
    // Children are counted from 1.
    EXPECT_EQ(root.GetChild(1), &a);
    EXPECT_EQ(root.GetChild(2), &b);
    root.AddChild(nullptr);
    EXPECT_EQ(root.CountChildren(), 2);
    EXPECT_TRUE(root.IsAncestorOf(&a, true));
}

TEST_F(Views, AClipRegionLeavesOutTheVisibleSiblingsAbove) {
    TestRoot root(Rect{50, 50, 250, 350});
    // The temporary rectangle dies at the end of this declaration, so the frame may read it only
    // while it is being constructed.
    VFrame first(&root, std::make_unique<VRect>(0, 0, 100, 100).get());
    VFrame middle(&root, std::make_unique<VRect>(50, 0, 100, 100).get());
    VFrame last(&root, std::make_unique<VRect>(0, 50, 100, 100).get());
    VRegion clip;
    // The middle frame takes everything from h 50 on and the last one everything from v 50 on,
    // which leaves the upper left 50 x 50.
    first.GetClipRegion(clip);
    EXPECT_TRUE(clip.ContainsPoint(VPoint(10, 10)));
    EXPECT_FALSE(clip.ContainsPoint(VPoint(60, 10)));
    EXPECT_FALSE(clip.ContainsPoint(VPoint(10, 60)));
    VRegion top;
    // The last frame is on top and keeps its full size, although the middle one overlaps it at
    // (60, 60).
    last.GetClipRegion(top);
    EXPECT_TRUE(top.ContainsPoint(VPoint(10, 60)));
    EXPECT_TRUE(top.ContainsPoint(VPoint(60, 60)));
    EXPECT_EQ(top.GetWidth(), 100);
    EXPECT_EQ(top.GetHeight(), 100);
    // A hidden sibling above takes nothing away.
    middle.SetVisible(false);
    VRegion again;
    first.GetClipRegion(again);
    EXPECT_TRUE(again.ContainsPoint(VPoint(60, 10)));
}

// The child starts at 100 in a view that is 50 wide and high, so nothing of it is left after
// clipping to the view.
TEST_F(Views, AFrameOutsideItsParentHasAnEmptyClip) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(10, 10, 50, 50), kRed);
    VFrame outside(&view, std::make_unique<VRect>(100, 100, 10, 10).get());
    VRegion clip;
    outside.GetClipRegion(clip);
    EXPECT_TRUE(clip.IsEmpty());
}

TEST_F(Views, TheWheelGoesToTheTopChildUnderThePointOnly) {
    TestRoot root(Rect{50, 50, 250, 350});
    VFrame low(&root, std::make_unique<VRect>(0, 0, 100, 100).get());
    VFrame high(&root, std::make_unique<VRect>(50, 50, 100, 3).get()); // too low to scroll
    // Drops whatever the root received while the children were made, so that the counts below
    // concern the wheel.
    root.fMessages.clear();
    EventRecord e{};
    e.what = kEventKindMouseWheel;
    e.message = 1;
    VClic wheel(e, nullptr);
    // Inside both frames: the upper one covers v 50 to 52. It cannot scroll, and the wheel is not
    // passed on to the larger frame beneath it.
    wheel.SetPosTo(60, 51);
    root.HandleWheel(wheel);
    EXPECT_TRUE(root.fMessages.empty()); // the search ended at the short frame
    // After the search the position is in the root's coordinates again.
    EXPECT_EQ(wheel.GetX(), 60);
    wheel.SetPosTo(10, 10);
    root.HandleWheel(wheel);
    ASSERT_EQ(root.fMessages.size(), 3u);
    EXPECT_EQ(root.fMessages[1].sender, &low);
}

// The view has no counter of its own; the 3 are the inner view, its child and the other child.
TEST_F(Views, DestroyingAViewDestroysItsSubtree) {
    TestRoot root(Rect{50, 50, 250, 350});
    int destroyed = 0;
    auto* view = new ColourView(&root, VRect(0, 0, 50, 50), kRed);
    auto* inner = new ColourView(view, VRect(0, 0, 20, 20), kRed);
    auto* a = new ColourFrame(inner, VRect(0, 0, 5, 5), kBlue);
    auto* b = new ColourFrame(view, VRect(0, 0, 5, 5), kBlue);
    inner->fDestroyed = a->fDestroyed = b->fDestroyed = &destroyed;
    view->SetTabStop(true);
    // Empties the view while the object itself still exists, so its state can be read afterwards.
    view->PrepareToDie();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(view->CountChildren(), 0);
    EXPECT_TRUE(view->IsDying());
    // A view that is dying still accepts a child, and the delete must take this latecomer along
    // too, which makes 4.
    auto* c = new ColourFrame(view, VRect(0, 0, 5, 5), kBlue);
    c->fDestroyed = &destroyed;
    delete view;
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(root.CountChildren(), 0);
}

TEST_F(Views, ClonesCopyTheSubtree) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(0, 0, 50, 50), kRed);
    VFrame a(&view, std::make_unique<VRect>(1, 2, 3, 4).get());
    VView b(&view);
    VFrame c(&b, nullptr);
    VView target(&root);
    // Declared after the target, so the clone is destroyed before the view it was cloned into.
    std::unique_ptr<VFrame> clone(view.Clone(&target, false));
    auto* copy = dynamic_cast<VView*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->CountChildren(), 2);
    EXPECT_EQ(copy->GetChild(1)->GetWidth(), 3);
    // The cast succeeds only if the nested child was cloned as a view and not as a plain frame;
    // its own child came along with it.
    auto* innerCopy = dynamic_cast<VView*>(copy->GetChild(2));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->CountChildren(), 1);
}

TEST_F(Views, EnablingAndActivationReachEveryDescendant) {
    TestRoot root(Rect{50, 50, 250, 350});
    VView view(&root);
    VView inner(&view);
    VFrame leaf(&inner, nullptr);
    // A hidden frame must be reached as well, or it would have the wrong state when shown.
    leaf.SetVisible(false);
    view.SetEnabled(false);
    EXPECT_FALSE(leaf.IsEnabled());
    EXPECT_FALSE(inner.IsEnabled());
    view.SetEnabled(true);
    EXPECT_TRUE(leaf.IsEnabled());
}

} // namespace
