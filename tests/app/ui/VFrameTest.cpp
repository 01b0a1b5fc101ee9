// Frames: geometry, invalidation and direct drawing, the wheel, scrolling, focus requests,
// names, looks and what a frame without window does.
#include <kzmac/Events.h>
#include <kzmac/Resources.h>

#include <memory>

#include "FrameTestSupport.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/VEngine.h"
#include "ui/VFrame.h"

namespace {

using namespace kzframes;

EventRecord WheelEvent(int16_t delta, bool shift) {
    EventRecord e{};
    e.what = kEventKindMouseWheel;
    // The cast keeps the sign out of the upper half: -3 becomes 65533 in the low word. Without it
    // the upper 16 bits would be set as well.
    e.message = static_cast<uint16_t>(delta);
    e.modifiers = shift ? shiftKey : 0;
    return e;
}

class Frames : public FrameTest {};

TEST_F(Frames, WithoutBoundsAFrameTakesItsParentsSizeOrNone) {
    TestRoot root(Rect{50, 50, 250, 350}); // 300 x 200
    // A frame on the stack is declared after its parent, so it is destroyed first and can take
    // itself off the parent's list of children while the parent still exists.
    VFrame child(&root, nullptr);
    // Start at -1, so that the zeros below show that GetPosition really wrote its answers.
    int32_t h = -1, v = -1;
    child.GetPosition(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(child.GetWidth(), 300);
    EXPECT_EQ(child.GetHeight(), 200);
    VFrame alone(nullptr, nullptr);
    EXPECT_EQ(alone.GetWidth(), 0);
    EXPECT_EQ(alone.GetHeight(), 0);
    EXPECT_EQ(alone.GetParent(), nullptr);
}

TEST_F(Frames, BoundsGiveThePositionAndTheWindowOrigin) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(20, 30, 200, 100), kRed);
    VRect bounds(5, 7, 40, 10);
    VFrame child(&view, &bounds);
    int32_t h = 0, v = 0;
    // The positions up the tree are added: 20 + 5 = 25 across and 30 + 7 = 37 down. The screen
    // origin adds the window's own corner at 50, 50 and gives 75 and 87.
    child.GetWindowOrigin(&h, &v);
    EXPECT_EQ(h, 25);
    EXPECT_EQ(v, 37);
    child.GetScreenOrigin(&h, &v);
    EXPECT_EQ(h, 75);
    EXPECT_EQ(v, 87);
    // Only the parent moves, yet the child's answer must follow, from 25 to 45, although its own
    // position is unchanged.
    view.SetPosition(40, 30, false);
    child.GetWindowOrigin(&h, &v);
    EXPECT_EQ(h, 45);
    int32_t l = 0, t = 0, w = 0, ht = 0;
    // These are the parent's coordinates, so the top is 7 and not the 37 of the window.
    child.GetFrameRect(&l, &t, &w, &ht);
    EXPECT_EQ(VRect(l, t, w, ht).GetWidth(), 40);
    EXPECT_EQ(t, 7);
}

TEST_F(Frames, SettingTheSamePositionDoesNothingAndRedrawChoosesTheInvalidation) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(10, 10, 20, 20);
    VFrame child(&root, &bounds);
    root.ClearUpdate();
    // The position is unchanged, so even a request to redraw leaves nothing to update.
    child.SetPosition(10, 10, true);
    EXPECT_TRUE(root.UpdateEmpty());
    child.SetPosition(100, 100, false);
    EXPECT_TRUE(root.UpdateEmpty());
    child.SetPosition(200, 150, true);
    EXPECT_TRUE(root.UpdateHolds(105, 105)); // the old place
    EXPECT_TRUE(root.UpdateHolds(205, 155)); // the new place
    // This point lies between the two places. It would be marked if the update were the box around
    // both instead of two separate squares.
    EXPECT_FALSE(root.UpdateHolds(150, 120));
}

TEST_F(Frames, ResizingAVisibleFrameInvalidatesBothSizes) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(10, 10, 20, 20);
    VFrame child(&root, &bounds);
    root.ClearUpdate();
    child.SetSize(20, 20, true);
    EXPECT_TRUE(root.UpdateEmpty());
    child.SetSize(50, 50, true);
    // The frame now spans 10 to 60, so 55 lies in the new size but outside the old one, which
    // ended at 30.
    EXPECT_TRUE(root.UpdateHolds(55, 55));
    root.ClearUpdate();
    child.SetVisible(false);
    // Cleared again after the hiding, so that anything SetVisible marked is not taken for the work
    // of SetSize.
    root.ClearUpdate();
    child.SetSize(80, 80, true);
    EXPECT_TRUE(root.UpdateEmpty());
}

// One turn of the wheel and the messages it should send, in order. scroll is the parameter of the
// scroll message alone and is not looked at when messages is empty.
struct WheelCase {
    int32_t height;
    int16_t delta;
    bool shift;
    std::vector<int32_t> messages;
    intptr_t scroll;
};

TEST_F(Frames, TheWheelScrollsFramesTallerThanFivePixels) {
    // Heights 5 and 6 sit on either side of the limit. The distance is the delta times -48, so 1
    // gives -48, -3 gives 144 and 2 gives -96; Shift changes the message, not the distance.
    const WheelCase cases[] = {
        {5, 1, false, {}, 0},
        {6, 1, false, {kMsgScrollBurstBegins, kMsgScrollVertical, kMsgScrollBurstEnds}, -48},
        {40, -3, false, {kMsgScrollBurstBegins, kMsgScrollVertical, kMsgScrollBurstEnds}, 144},
        {40, 2, true, {kMsgScrollBurstBegins, kMsgScrollHorizontal, kMsgScrollBurstEnds}, -96},
    };
    for (const WheelCase& c : cases) {
        TestRoot root(Rect{50, 50, 250, 350});
        VRect bounds(0, 0, 30, c.height);
        VFrame child(&root, &bounds);
        root.fMessages.clear();
        VClic wheel(WheelEvent(c.delta, c.shift), nullptr);
        // Inside the frame at each height tested, so the silence at height 5 comes from the height
        // and not from a miss.
        wheel.SetPosTo(1, 1);
        child.HandleWheel(wheel);
        std::vector<int32_t> got;
        for (const SentMessage& m : root.fMessages) {
            got.push_back(m.message);
            EXPECT_EQ(m.sender, &child);
            // The burst messages only bracket the scroll; their parameters are left unchecked.
            if (m.message == kMsgScrollVertical || m.message == kMsgScrollHorizontal) {
                EXPECT_EQ(m.param, c.scroll) << "height " << c.height;
            }
        }
        EXPECT_EQ(got, c.messages) << "height " << c.height << " delta " << c.delta;
    }
}

TEST_F(Frames, ScrollingByTheWidthMovesNothingAndAnswersTheWholeFrame) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView view(&root, VRect(10, 10, 100, 50), kRed);
    VRect left(0, 0, 10, 50);
    // The stripe covers 10 to 20 in the root, since the view starts at 10. That makes 15 blue and
    // 25 red before the scroll.
    ColourFrame stripe(&view, left, kBlue);
    view.Invalidate(kInvalDrawNow);
    ASSERT_EQ(root.Pixel(15, 20), kBluePixel);
    ASSERT_EQ(root.Pixel(25, 20), kRedPixel);
    VRegion update;
    // At a shift of the full width no pixel would stay inside the view, so nothing is copied and
    // the caller is told to redraw all 100 by 50.
    view.Scroll(100, 0, update);
    EXPECT_EQ(update.GetLeft(), 0);
    EXPECT_EQ(update.GetTop(), 0);
    EXPECT_EQ(update.GetWidth(), 100);
    EXPECT_EQ(update.GetHeight(), 50);
    EXPECT_EQ(root.Pixel(15, 20), kBluePixel);
    EXPECT_EQ(root.Pixel(25, 20), kRedPixel);
    // Less than the width moves the pixels and answers the uncovered strip, in local terms.
    VRegion strip;
    // The stripe goes from 10..20 to 30..40 in the root, so 35 is blue and 45 red. The 20
    // uncovered columns are returned for the caller to repaint.
    view.Scroll(20, 0, strip);
    EXPECT_EQ(root.Pixel(35, 20), kBluePixel);
    EXPECT_EQ(root.Pixel(45, 20), kRedPixel);
    EXPECT_EQ(strip.GetLeft(), 0);
    EXPECT_EQ(strip.GetWidth(), 20);
    EXPECT_EQ(strip.GetHeight(), 50);
    EXPECT_EQ(root.Pixel(5, 20), kWhitePixel); // outside the view: untouched
}

TEST_F(Frames, DrawingNowPaintsAndValidatesTheFrame) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(10, 10, 20, 20);
    ColourFrame child(&root, bounds, kRed);
    child.Invalidate(kInvalMark);
    EXPECT_TRUE(root.UpdateHolds(15, 15));
    // Drawing at once also takes the area out of the update region, or the next update would paint
    // it a second time.
    child.Invalidate(kInvalDrawNow);
    EXPECT_EQ(root.Pixel(15, 15), kRedPixel);
    EXPECT_EQ(root.Pixel(35, 15), kWhitePixel);
    EXPECT_FALSE(root.UpdateHolds(15, 15));
}

TEST_F(Frames, DrawingNowWithABusyPainterInvalidatesInstead) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(10, 10, 20, 20);
    ColourFrame child(&root, bounds, kRed);
    root.ClearUpdate();
    // While the painter is held the frame cannot draw, so the request has to turn into a mark in
    // the update region; otherwise the redraw would be lost.
    root.HoldPainter(true);
    child.Invalidate(kInvalDrawNow);
    root.HoldPainter(false);
    EXPECT_EQ(child.fDrawn, 0);
    EXPECT_EQ(root.Pixel(15, 15), kWhitePixel);
    EXPECT_TRUE(root.UpdateHolds(15, 15));
}

TEST_F(Frames, DrawingNowWithAnEmptyClipNeitherDrawsNorInvalidates) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect under(10, 10, 20, 20);
    ColourFrame covered(&root, under, kRed);
    VRect over(0, 0, 50, 50);
    // Created later, so it lies on top. It spans 0 to 50 and hides all of the lower frame's 10 to
    // 30, which leaves that frame an empty clip.
    ColourFrame cover(&root, over, kBlue, false);
    root.ClearUpdate();
    const int uses = root.fPainterUses;
    covered.Invalidate(kInvalDrawNow);
    EXPECT_EQ(covered.fDrawn, 0);
    // The painter is not even asked for. Unlike with a busy painter nothing is marked either,
    // because nothing of the frame could be seen.
    EXPECT_EQ(root.fPainterUses, uses);
    EXPECT_EQ(root.Pixel(15, 15), kWhitePixel);
    EXPECT_TRUE(root.UpdateEmpty());
}

TEST_F(Frames, ATransparentFrameRepaintsItsParentInsideItsRectangle) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView parent(&root, VRect(10, 10, 100, 100), kRed);
    VRect sisterBounds(40, 40, 30, 30); // below the glass, overlapping it from 40 to 50
    ColourFrame sister(&parent, sisterBounds, kBlue);
    VRect glassBounds(20, 20, 30, 30);
    // In the root's coordinates the parent adds 10: the glass covers 30 to 60 and the sister 50 to
    // 80, so they overlap from 50 to 60.
    ColourFrame glass(&parent, glassBounds, kBlue, false);
    glass.SetTransparent(true);
    // What lies beneath has to be painted before the glass, since the glass does not fill its own
    // area. Everything is limited to the glass's rectangle, which is why 25 and 65 stay white.
    glass.Invalidate(kInvalDrawNow);
    EXPECT_EQ(glass.fDrawn, 1);
    EXPECT_EQ(root.Pixel(35, 35), kRedPixel);   // the parent shows through the glass
    EXPECT_EQ(root.Pixel(55, 55), kBluePixel);  // the sister below shows through too
    EXPECT_EQ(root.Pixel(25, 25), kWhitePixel); // the parent outside the glass: not copied
    EXPECT_EQ(root.Pixel(65, 65), kWhitePixel); // the sister outside the glass: not copied
}

TEST_F(Frames, AnOpaqueFrameDrawsAloneWithinItsClip) {
    TestRoot root(Rect{50, 50, 250, 350});
    ColourView parent(&root, VRect(10, 10, 100, 100), kRed);
    VRect frameBounds(20, 20, 30, 30);
    ColourFrame frame(&parent, frameBounds, kBlue);
    VRect aboveBounds(40, 40, 30, 30);
    ColourFrame above(&parent, aboveBounds, kRed);
    // The frame covers 30 to 60 and the sibling above it 50 to 80. The shared corner is cut from
    // the clip, so 55 stays white, and the sibling is not asked to draw again.
    frame.Invalidate(kInvalDrawNow);
    EXPECT_EQ(root.Pixel(35, 35), kBluePixel);
    EXPECT_EQ(root.Pixel(55, 55), kWhitePixel); // under the sibling above: left alone
    EXPECT_EQ(root.Pixel(25, 25), kWhitePixel); // the parent: not drawn
}

TEST_F(Frames, RequestingTheFocusAlreadyHeldSendsNothing) {
    TestRoot root(Rect{50, 50, 250, 350});
    VFrame child(&root, nullptr);
    root.fMessages.clear();
    EXPECT_TRUE(child.RequestFocus());
    ASSERT_EQ(root.fMessages.size(), 1u);
    EXPECT_EQ(root.fMessages[0].message, kMsgRequestFocus);
    EXPECT_TRUE(child.HasFocus());
    root.fMessages.clear();
    // The frame answers from its own flag, so no message goes out and the manager cannot refuse a
    // focus that is already held.
    EXPECT_TRUE(child.RequestFocus());
    EXPECT_TRUE(root.fMessages.empty());
    // A refused request leaves the focus flag clear.
    VFrame other(&root, nullptr);
    root.fGrantFocus = false;
    EXPECT_FALSE(other.RequestFocus());
    EXPECT_FALSE(other.HasFocus());
}

TEST_F(Frames, FocusOperationsTellTheFocusManager) {
    TestRoot root(Rect{50, 50, 250, 350});
    VFrame child(&root, nullptr);
    VFrame next(&root, nullptr);
    root.fMessages.clear();
    child.SetTabStop(true);
    child.SetTabStop(true); // unchanged: nothing sent
    child.WatchFocus(true);
    child.MakeDefaultFocus();
    child.GainFocus();
    EXPECT_TRUE(child.HasFocus());
    // The frame that comes next travels as the message's parameter, so the manager can tell a move
    // from a plain loss.
    child.LoseFocus(&next);
    EXPECT_FALSE(child.HasFocus());
    // The question does go out as kMsgGetFocus, the last entry below, but the root only records it
    // and supplies no frame.
    EXPECT_EQ(child.GetFocus(), nullptr); // nobody answers
    const std::vector<int32_t> expected = {kMsgSetTabStop,  kMsgWatchFocus, kMsgMakeDefaultFocus,
                                           kMsgGainedFocus, kMsgLostFocus,  kMsgGetFocus};
    std::vector<int32_t> got;
    for (const SentMessage& m : root.fMessages)
        got.push_back(m.message);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(root.fMessages[0].param, 1);
    EXPECT_EQ(root.fMessages[4].param, reinterpret_cast<intptr_t>(&next));
    EXPECT_TRUE(child.CanTakeFocus());
    // A hidden frame is no candidate for the focus, whatever its other settings.
    child.SetVisible(false);
    EXPECT_FALSE(child.CanTakeFocus());
}

TEST_F(Frames, ALookInheritedThroughoutGivesTheDefaultLook) {
    VFrame top(nullptr, nullptr);
    EXPECT_EQ(top.GetLookHandler(), GetPainterLookHandler(MakeFrameworkLook(kDefaultLook)));
    TestRoot root(Rect{50, 50, 250, 350});
    VView middle(&root);
    VFrame leaf(&middle, nullptr);
    // When nobody up the tree has chosen a look, the answer stays kLookInherit; it is
    // GetLookHandler that puts the default, 6, in its place.
    EXPECT_EQ(leaf.GetEffectiveLook(), kLookInherit);
    EXPECT_EQ(leaf.GetLookHandler(), GetPainterLookHandler(MakeFrameworkLook(6)));
    // The leaf inherits, so the nearest ancestor with a look decides. Its own look, set next,
    // takes precedence over that.
    middle.SetLook(2);
    EXPECT_EQ(leaf.GetLookHandler(), GetPainterLookHandler(MakeFrameworkLook(2)));
    leaf.SetLook(1);
    EXPECT_EQ(leaf.GetLookHandler(), GetPainterLookHandler(MakeFrameworkLook(1)));
    root.SetLook(9); // outside 1..7
    middle.SetLook(kLookInherit);
    // Both looks that are set, 9 on the root and -5 on the leaf, are out of range, and the view
    // between them inherits. The result has to be the default, not a handler for a look that does
    // not exist.
    leaf.SetLook(-5);
    EXPECT_EQ(leaf.GetLookHandler(), GetPainterLookHandler(MakeFrameworkLook(6)));
}

TEST_F(Frames, NamesAreOwnedByTheFrameInEveryForm) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(10, 10, 20, 20);
    VFrame child(&root, &bounds);
    EXPECT_EQ(child.GetName(), nullptr);
    root.ClearUpdate();
    VStr<20> text;
    const UniChar units[] = {'X', 'y', 0};
    text.FromUniCString(units);
    child.SetName(text);
    VString* kept = child.GetName();
    ASSERT_NE(kept, nullptr);
    // The frame keeps a copy, so the caller's string may change or go out of scope afterwards.
    EXPECT_NE(kept, &text);
    EXPECT_EQ(kept->GetLength(), 2);
    // Characters are counted from 1.
    EXPECT_EQ(kept->GetUniChar(1), 'X');
    EXPECT_TRUE(root.UpdateHolds(15, 15));
    // The byte forms reuse the same string; a null pointer empties it.
    const unsigned char pascal[] = {3, 'A', 'b', 'c'};
    child.SetName(pascal);
    // The string object stays the same through each renaming, so a pointer from GetName remains
    // usable and sees the new text.
    EXPECT_EQ(child.GetName(), kept);
    child.SetName("Longer name");
    EXPECT_EQ(child.GetName(), kept);
    // Gives the name some text again, so that the null pointer has something to empty. The same is
    // done for the Pascal form.
    child.SetName(text);
    child.SetName(static_cast<const char*>(nullptr));
    EXPECT_EQ(kept->GetLength(), 0);
    child.SetName(text);
    child.SetName(static_cast<const unsigned char*>(nullptr));
    EXPECT_EQ(kept->GetLength(), 0);
    // A hidden frame is not invalidated by its name.
    child.SetVisible(false);
    root.ClearUpdate();
    child.SetName(text);
    EXPECT_TRUE(root.UpdateEmpty());
}

TEST_F(Frames, WithoutAWindowNothingIsDrawnOrAnswered) {
    VView top(nullptr);
    VRect bounds(0, 0, 10, 10);
    ColourFrame child(&top, bounds, kRed);
    // Each of the three ways to invalidate has to stop quietly when neither a window nor a painter
    // can be found.
    child.Invalidate(kInvalDrawNow);
    child.Invalidate(kInvalMark);
    child.Invalidate(kInvalThroughParent);
    EXPECT_EQ(child.fDrawn, 0);
    EXPECT_EQ(child.GetWindowRef(), nullptr);
    EXPECT_EQ(child.GetPainter(), nullptr);
    EXPECT_EQ(child.GetWindow(), nullptr);
    EXPECT_EQ(child.GetFocus(), nullptr);
    EXPECT_EQ(child.GetFocusManager(), nullptr);
    EXPECT_EQ(child.SendMessage(&child, kMsgGetHoverFrame, nullptr), 0);
    EXPECT_FALSE(child.IsWindowActive());
    EXPECT_EQ(child.FindCommand(5), nullptr);
    VRegion update;
    // With no pixels to move, the whole frame is reported as uncovered, here its full width of 10.
    child.Scroll(1, 1, update);
    EXPECT_EQ(update.GetWidth(), 10);
    VRegion clip;
    child.GetClipRegion(clip);
    EXPECT_TRUE(clip.IsEmpty()); // inside a root of no size
}

TEST_F(Frames, DestructionAndMovesTellTheWindow) {
    TestRoot root(Rect{50, 50, 250, 350});
    VView a(&root);
    VView b(&root);
    auto* child = new VFrame(&a, nullptr);
    root.fMessages.clear();
    child->SetParent(&b);
    EXPECT_EQ(child->GetParent(), &b);
    EXPECT_EQ(a.CountChildren(), 0);
    EXPECT_EQ(b.CountChildren(), 1);
    // SetParent may send more than one message; what counts is that the announcement of the going
    // comes first and names the child as its sender.
    ASSERT_FALSE(root.fMessages.empty());
    EXPECT_EQ(root.fMessages[0].message, kMsgFrameGoing);
    EXPECT_EQ(root.fMessages[0].sender, child);
    root.fMessages.clear();
    // The quiet form changes both lists of children without a message, so the window keeps
    // whatever it holds about the frame.
    child->SetParentQuietly(&a);
    EXPECT_TRUE(root.fMessages.empty());
    EXPECT_EQ(a.CountChildren(), 1);
    delete child;
    EXPECT_EQ(a.CountChildren(), 0);
    // Deleting announces the frame exactly once, so receivers need not be ready for a second call
    // about a frame that is already gone.
    ASSERT_EQ(root.fMessages.size(), 1u);
    EXPECT_EQ(root.fMessages[0].message, kMsgFrameGoing);
}

TEST_F(Frames, ClonesCopyStateAndName) {
    TestRoot root(Rect{50, 50, 250, 350});
    VRect bounds(3, 4, 5, 6);
    VFrame source(&root, &bounds);
    VStr<20> name;
    const UniChar units[] = {'S', 'o', 'u', 'r', 'c', 'e', 0};
    name.FromUniCString(units);
    source.SetName(name);
    source.SetCursorId(7);
    source.SetClickable(false);
    source.SetUserWord(99);
    VView target(&root);
    // The pointer owns the clone and is declared after target, so the clone is destroyed first and
    // leaves its parent in good order.
    std::unique_ptr<VFrame> clone(source.Clone(&target, false));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParent(), &target);
    EXPECT_EQ(target.CountChildren(), 1);
    EXPECT_EQ(clone->GetWidth(), 5);
    EXPECT_EQ(clone->GetCursorId(), 7);
    EXPECT_FALSE(clone->IsClickable());
    EXPECT_EQ(clone->GetUserWord(), 99);
    ASSERT_NE(clone->GetName(), nullptr);
    // The name is copied, not shared: each frame owns its string, so a shared one would be
    // released twice.
    EXPECT_NE(clone->GetName(), source.GetName());
    EXPECT_EQ(clone->GetName()->GetLength(), 6);
}

TEST_F(Frames, DefaultTextsComeFromTheApplicationsStringList) {
    VFrame frame(nullptr, nullptr);
    VStr<80> text;
    frame.GetDefaultTextA(text);
    EXPECT_EQ(text.GetLength(), 0); // no application file: empty
    // A failed opening gives no positive number. The check ends the test there, before the global
    // pointer is set.
    const int16_t refNum = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GT(refNum, 0);
    {
        VMacResFile file(refNum);
        // The global borrows a local object, so it is reset before the block ends. The checks in
        // between are EXPECTs, which do not leave the test early and skip the reset.
        gApplicationResFile = &file;
        frame.GetDefaultTextA(text);
        EXPECT_EQ(text.GetLength(), 8); // "Untitled"
        EXPECT_EQ(text.GetUniChar(1), 'U');
        frame.GetDefaultTextB(text);
        EXPECT_EQ(text.GetLength(), 4); // "Text"
        gApplicationResFile = nullptr;
    }
    // Closed only after the block, when the VMacResFile that uses the number is already gone.
    CloseResFile(refNum);
}

} // namespace
