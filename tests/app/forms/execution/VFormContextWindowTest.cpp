// A root context in its window: the window links back to the context that owns it, a scroll
// invalidates the view once and an unchanged position invalidates nothing, and invalidation and
// redraw reach the window's pending updates.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include "FormContextTestSupport.h"
#include "forms/execution/VFormWindow.h"
#include "shell/windows/WindowTable.h"

namespace {

class VFormContextWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowTable());
        const Rect r{50, 50, 250, 350};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &fWindow), noErr);
        ShowWindow(fWindow);
        Clear();
    }
    void TearDown() override {
        if (fWindow) DisposeWindow(fWindow);
        DisposeWindowTable();
    }
    // Drops what is pending for the window.
    void Clear() {
        DiscardWindowUpdate(fWindow);
        BeginUpdate(fWindow);
        EndUpdate(fWindow);
    }
    WindowRef fWindow = nullptr;
};

TEST_F(VFormContextWindowTest, TheContextOwnsItsWindowAndTheWindowLinksBack) {
    formcontexts::TestContext c;
    auto* first = new VFormWindow(fWindow);
    c.SetWindow(first);
    EXPECT_EQ(c.GetWindow(), first);
    EXPECT_EQ(first->GetFormContext(), &c);
    EXPECT_EQ(c.GetWindowRef(), fWindow);
    VFormContext sub(nullptr, &c);
    EXPECT_EQ(sub.GetWindow(), first); // the nearest ancestor's
    auto* second = new VFormWindow(fWindow);
    c.SetWindow(second); // the first goes
    EXPECT_EQ(c.GetWindow(), second);
    EXPECT_EQ(second->GetFormContext(), &c);
    c.SetWindow(second); // the same: nothing
    EXPECT_EQ(c.GetWindow(), second);
}

// A window object moved to another context belongs to that one only, and one deleted from
// outside leaves its context no link: neither context may delete it a second time.
TEST_F(VFormContextWindowTest, AWindowObjectHasOneContextAtATime) {
    auto* window = new VFormWindow(fWindow);
    {
        formcontexts::TestContext first;
        first.SetWindow(window);
        formcontexts::TestContext second;
        second.SetWindow(window);
        EXPECT_EQ(window->GetFormContext(), &second);
        EXPECT_EQ(first.GetWindow(), nullptr);
        EXPECT_EQ(second.GetWindow(), window);
        // The second goes first and deletes the window; the first has nothing to delete.
    }
    formcontexts::TestContext c;
    auto* other = new VFormWindow(fWindow);
    c.SetWindow(other);
    delete other;
    EXPECT_EQ(c.GetWindow(), nullptr);
    EXPECT_EQ(c.GetWindowRef(), nullptr);
}

TEST_F(VFormContextWindowTest, AScrollInvalidatesTheViewAndTheSamePositionNothing) {
    formcontexts::TestContext c;
    c.SetWindow(new VFormWindow(fWindow));
    c.SetViewWidth(100);
    c.SetViewHeight(100);
    c.SetContent(300, 300);
    ASSERT_FALSE(HasPendingUpdate(fWindow));
    c.ScrollHTo(50, true, false);
    EXPECT_TRUE(HasPendingUpdate(fWindow));
    Clear();
    c.ScrollHTo(50, true, false);
    c.ScrollHTo(60, true, false);
    c.ScrollHTo(60, true, false);
    EXPECT_EQ(c.scrolls, 2);
    Clear();
    c.ScrollHTo(60, true, true);
    EXPECT_FALSE(HasPendingUpdate(fWindow));
    // Empty rectangles and regions invalidate nothing.
    c.InvalidateRect(Rect{10, 10, 10, 40});
    EXPECT_FALSE(HasPendingUpdate(fWindow));
    c.InvalidateRect(Rect{10, 10, 20, 40});
    EXPECT_TRUE(HasPendingUpdate(fWindow));
    Clear();
    // A redraw from the root draws in the window and answers that it found one.
    EXPECT_TRUE(c.RedrawFromRoot());
    EXPECT_FALSE(c.IsWindowModal());
}

TEST_F(VFormContextWindowTest, DrawingAFormDrawsItsObjectsAndKeepsThePortsClip) {
    formcontexts::TestContext c;
    c.SetWindow(new VFormWindow(fWindow));
    c.SetViewWidth(200);
    c.SetViewHeight(150);
    FormRecordHandle hidden = formcontexts::Shape(Rect{5, 5, 40, 40});
    (*hidden)->flags |= kFormRecordHiddenFlag;
    FormRecordHandle form = formcontexts::BuildForm(
        {{formcontexts::Shape(Rect{0, 0, 30, 30}), hidden},
         {formcontexts::Active(3, Rect{40, 10, 60, 120}), NewFieldRecord()}});
    ASSERT_TRUE(c.BuildFormObjects(form));
    c.TakeForm(form);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(fWindow));
    const Rect clipRect{0, 0, 100, 100};
    ClipRect(&clipRect);
    c.Draw(nullptr);
    const Rect part{10, 10, 50, 50};
    c.Draw(&part);
    const Rect outside{500, 500, 600, 600};
    c.Draw(&outside);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_EQ(bounds.right, 100);
    DisposeRgn(clip);
    SetPort(saved);
    EXPECT_TRUE(c.RedrawFromRoot());
    c.SetCurrentPage(2); // no such page: nothing to draw
    EXPECT_TRUE(c.RedrawFromRoot());
}

} // namespace
