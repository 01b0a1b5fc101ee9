// The form window and the record form's button strip: the window clips like a plain framework
// window until a form context is attached, then to the form's area; the strip's rectangle,
// its update, drawing and click walks over its items, and a picture of a window with a strip.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "TempFolder.h"
#include "forms/execution/ButtonStrip.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/VRegion.h"
#include "ui/VWindow.h"

namespace {

constexpr int16_t kWindowWidth = 200;
constexpr int16_t kWindowHeight = 120;

int16_t I(int v) {
    return static_cast<int16_t>(v);
}

// Bounds of a region (window coordinates), for comparing clip regions.
Rect Bounds(VRegion& region) {
    Rect r{};
    GetRegionBounds(region.GetRgn(false), &r);
    return r;
}

bool SameRegion(VRegion& a, VRegion& b) {
    return EqualRgn(a.GetRgn(false), b.GetRgn(false));
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A button of the strip at a rectangle (window coordinates) that records what the strip asks
// of it and paints itself in its colour, a frame around it.
struct ItemLog {
    std::vector<std::string> calls;
};

class TestItem : public ButtonStripItem {
public:
    TestItem(ItemLog* log, std::string name, Rect rect, int32_t result)
        : fLog(log), fName(std::move(name)), fRect(rect), fResult(result) {}
    ~TestItem() override {
        if (fDeleted) ++*fDeleted;
    }
    bool Update(saisierec* context) override {
        fLog->calls.push_back("update " + fName);
        fUpdatedFor = context;
        return fChanges;
    }
    void Draw() override {
        fLog->calls.push_back("draw " + fName);
        // A disabled item paints a lighter face.
        const RGBColor dim{0x9999, 0xBBBB, 0xEEEE};
        RGBForeColor(enabled ? &fColour : &dim);
        PaintRect(&fRect);
        ForeColor(blackColor);
        FrameRect(&fRect);
    }
    bool HitTest(Point point) override {
        fLog->calls.push_back("hit " + fName);
        return PtInRect(point, &fRect);
    }
    int32_t Click(Point) override {
        fLog->calls.push_back("click " + fName);
        return fResult;
    }

    ItemLog* fLog;
    std::string fName;
    Rect fRect;
    int32_t fResult;
    bool fChanges = false;
    saisierec* fUpdatedFor = nullptr;
    RGBColor fColour{0x3333, 0x6666, 0xCCCC};
    int* fDeleted = nullptr;
};

class FormWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ASSERT_TRUE(InitWindowTable());
        const Rect bounds{60, 40, I(60 + kWindowHeight), I(40 + kWindowWidth)};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &fRef), noErr);
        ShowWindow(fRef);
        BeginUpdate(fRef);
        EndUpdate(fRef);
        SetPort(GetWindowPort(fRef));
    }
    void TearDown() override {
        fContext.reset();
        DisposeWindowList();
        if (fRef) DisposeWindow(fRef);
        DisposeWindowTable();
    }

    // A record form context shown in a form window on the test's window, its form area
    // starting at originH.
    saisierec* Context(int16_t originH) {
        fContext = std::make_unique<saisierec>(nullptr, Handle{nullptr});
        auto* window = new VFormWindow(fRef);
        fContext->SetWindow(window);
        fContext->SetOrigin(originH, 0);
        return fContext.get();
    }
    // A strip of three buttons 10 pixels in from the left, 20 high, 4 apart; the middle one
    // disabled.
    ButtonStrip* Strip(saisierec* context) {
        auto* strip = new ButtonStrip(context);
        const char* names[] = {"first", "second", "third"};
        for (int i = 0; i < 3; ++i) {
            auto* item =
                new TestItem(&fLog, names[i], Rect{I(10 + 24 * i), 10, I(30 + 24 * i), 40}, i + 1);
            if (i == 1) item->enabled = 0;
            EXPECT_TRUE(strip->AppendItem(item));
        }
        return strip;
    }
    TestItem* Item(ButtonStrip* strip, int16_t i) {
        return static_cast<TestItem*>(strip->GetItem(i));
    }

    WindowRef fRef = nullptr;
    std::unique_ptr<saisierec> fContext;
    ItemLog fLog;
};

// Without a form context the form window's clip region is a plain window's on the same
// platform window; with one it is cut to the context's rectangle.
TEST_F(FormWindowTest, ClipsLikeAWindowUntilAContextIsAttached) {
    VWindow plain(nullptr, fRef);
    VRegion expected;
    plain.GetClipRegion(expected);
    auto* window = new VFormWindow(fRef);
    EXPECT_EQ(window->GetFormContext(), nullptr);
    VRegion clip;
    window->GetClipRegion(clip);
    EXPECT_TRUE(SameRegion(clip, expected));
    EXPECT_TRUE(SameRect(Bounds(clip), Rect{0, 0, kWindowHeight, kWindowWidth}));

    auto context = std::make_unique<saisierec>(nullptr, Handle{nullptr});
    context->SetWindow(window);
    EXPECT_EQ(window->GetFormContext(), context.get());
    context->SetOrigin(60, 8);
    Rect area{};
    context->GetOriginInWindow(&area, false);
    VRegion cut;
    window->GetClipRegion(cut);
    VRegion want;
    plain.GetClipRegion(want);
    want.IntersectXYWH(area.left, area.top, area.right - area.left, area.bottom - area.top);
    EXPECT_TRUE(SameRegion(cut, want));
    EXPECT_EQ(Bounds(cut).left, 60);
    EXPECT_EQ(Bounds(cut).top, 8);
    context.reset(); // deletes the form window before it goes
}

// A form window that counts its deletion.
class CountedFormWindow : public VFormWindow {
public:
    CountedFormWindow(WindowRef window, int* deleted) : VFormWindow(window), fDeleted(deleted) {}
    ~CountedFormWindow() override { ++*fDeleted; }
    int* fDeleted;
};

// The context owns its form window: a new one replaces and deletes the old, closing deletes
// it; the platform window outlives both.
TEST_F(FormWindowTest, TheContextOwnsItsFormWindowButNotThePlatformWindow) {
    int deleted = 0;
    auto context = std::make_unique<saisierec>(nullptr, Handle{nullptr});
    auto* first = new CountedFormWindow(fRef, &deleted);
    context->SetWindow(first);
    context->SetWindow(first);
    EXPECT_EQ(deleted, 0);
    auto* second = new CountedFormWindow(fRef, &deleted);
    context->SetWindow(second);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(second->GetFormContext(), context.get());
    EXPECT_EQ(context->GetWindow(), second);
    context->SetWindow(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(IsValidWindowPtr(fRef));
    context->SetWindow(new CountedFormWindow(fRef, &deleted));
    context.reset();
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(IsValidWindowPtr(fRef));
}

// The strip runs from the window's left edge to the form's origin over the port's height;
// nothing without a window or with the form at the left edge.
TEST_F(FormWindowTest, StripRectangleEndsAtTheFormOrigin) {
    struct Case {
        int16_t originH;
        Rect expected;
    };
    const Case cases[] = {
        {50, Rect{0, 0, kWindowHeight, 50}},
        {1, Rect{0, 0, kWindowHeight, 1}},
        {0, Rect{0, 0, 0, 0}},
        {-5, Rect{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ButtonStrip strip(Context(c.originH));
        Rect r{1, 1, 1, 1};
        ButtonStripRect(&strip, &r);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.originH;
    }
    ButtonStrip orphan(nullptr);
    Rect r{1, 1, 1, 1};
    ButtonStripRect(&orphan, &r);
    EXPECT_TRUE(SameRect(r, Rect{0, 0, 0, 0}));
    ButtonStripRect(nullptr, &r);
}

// A click answers the first enabled item under the point; a disabled item or no item at all
// answers 0. The port and clip are as they were afterwards.
TEST_F(FormWindowTest, ClickAnswersTheFirstEnabledItemUnderThePoint) {
    saisierec* context = Context(50);
    std::unique_ptr<ButtonStrip> strip(Strip(context));
    struct Case {
        int16_t h, v;
        int32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {20, 15, 1, "on the first"},        {20, 40, 0, "on the disabled second"},
        {20, 60, 3, "on the third"},        {20, 32, 0, "between the first and the second"},
        {45, 15, 0, "right of every item"}, {120, 15, 0, "in the form area"},
        {-3, -3, 0, "outside the window"},
    };
    GrafPtr before = nullptr;
    GetPort(&before);
    RgnHandle clipBefore = NewRgn();
    GetClip(clipBefore);
    for (const Case& c : cases) {
        fLog.calls.clear();
        EXPECT_EQ(ClickButtonStrip(strip.get(), Point{c.v, c.h}), c.expected) << c.what;
        for (const std::string& call : fLog.calls)
            EXPECT_NE(call, "hit second") << c.what;
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before) << c.what;
        RgnHandle clipAfter = NewRgn();
        GetClip(clipAfter);
        EXPECT_TRUE(EqualRgn(clipAfter, clipBefore)) << c.what;
        DisposeRgn(clipAfter);
    }
    DisposeRgn(clipBefore);
    // Two items on the same point: the first enabled one takes the click, the walk stops.
    ASSERT_TRUE(strip->AppendItem(new TestItem(&fLog, "over", Rect{10, 10, 30, 40}, 9)));
    fLog.calls.clear();
    EXPECT_EQ(ClickButtonStrip(strip.get(), Point{15, 20}), 1);
    EXPECT_EQ(fLog.calls, (std::vector<std::string>{"hit first", "click first"}));
    Item(strip.get(), 0)->enabled = 0;
    fLog.calls.clear();
    EXPECT_EQ(ClickButtonStrip(strip.get(), Point{15, 20}), 9);
    EXPECT_EQ(fLog.calls, (std::vector<std::string>{"hit third", "hit over", "click over"}));
    EXPECT_EQ(ClickButtonStrip(nullptr, Point{15, 20}), 0);
    ButtonStrip empty(context);
    EXPECT_EQ(ClickButtonStrip(&empty, Point{15, 20}), 0);
}

// Every item is updated for the record context; only a change with invalidate set adds the
// strip rectangle to the window's pending update region.
TEST_F(FormWindowTest, UnchangedStripInvalidatesNothing) {
    saisierec* context = Context(50);
    std::unique_ptr<ButtonStrip> strip(Strip(context));
    struct Case {
        bool changes;
        bool invalidate;
        bool pending;
    };
    const Case cases[] = {
        {false, true, false},
        {false, false, false},
        {true, false, false},
        {true, true, true},
    };
    for (const Case& c : cases) {
        DiscardWindowUpdate(fRef);
        ASSERT_FALSE(HasPendingUpdate(fRef));
        Item(strip.get(), 2)->fChanges = c.changes;
        fLog.calls.clear();
        GrafPtr before = nullptr;
        GetPort(&before);
        UpdateButtonStrip(strip.get(), c.invalidate);
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before);
        EXPECT_EQ(fLog.calls,
                  (std::vector<std::string>{"update first", "update second", "update third"}));
        for (int16_t i = 0; i < 3; ++i)
            EXPECT_EQ(Item(strip.get(), i)->fUpdatedFor, context);
        EXPECT_EQ(HasPendingUpdate(fRef), c.pending) << c.changes << c.invalidate;
    }
    UpdateButtonStrip(nullptr, true);
}

// Drawing clips to the strip, paints the background and the items in order, and puts the
// port's colours and clip back.
TEST_F(FormWindowTest, DrawingStaysInTheStripAndRestoresThePort) {
    saisierec* context = Context(50);
    std::unique_ptr<ButtonStrip> strip(Strip(context));
    // An item reaching into the form area is cut at the strip's edge.
    ASSERT_TRUE(strip->AppendItem(new TestItem(&fLog, "wide", Rect{90, 10, 110, 120}, 4)));
    const Rect all{0, 0, kWindowHeight, kWindowWidth};
    ForeColor(whiteColor);
    PaintRect(&all);
    RGBColor fore{0x1111, 0x2222, 0x3333}, back{0xEEEE, 0xDDDD, 0xCCCC};
    RGBForeColor(&fore);
    RGBBackColor(&back);
    RgnHandle clipBefore = NewRgn();
    GetClip(clipBefore);
    fLog.calls.clear();
    DrawButtonStrip(strip.get());
    EXPECT_EQ(fLog.calls,
              (std::vector<std::string>{"draw first", "draw second", "draw third", "draw wide"}));
    RGBColor f{}, b{};
    GetForeColor(&f);
    GetBackColor(&b);
    EXPECT_EQ(f.red, fore.red);
    EXPECT_EQ(f.blue, fore.blue);
    EXPECT_EQ(b.green, back.green);
    RgnHandle clipAfter = NewRgn();
    GetClip(clipAfter);
    EXPECT_TRUE(EqualRgn(clipAfter, clipBefore));
    DisposeRgn(clipAfter);
    DisposeRgn(clipBefore);
    CGrafPtr port = GetWindowPort(fRef);
    // The form area stays white; the strip's background and the items are drawn.
    for (int16_t v = 0; v < kWindowHeight; v += 7) {
        EXPECT_EQ(kzplat::PortPixel(port, 50, v), 0xFFFFFFu) << v;
        EXPECT_EQ(kzplat::PortPixel(port, 150, v), 0xFFFFFFu) << v;
    }
    EXPECT_EQ(kzplat::PortPixel(port, 20, 20), 0x3366CCu);
    EXPECT_EQ(kzplat::PortPixel(port, 20, 44), 0x99BBEEu);
    EXPECT_NE(kzplat::PortPixel(port, 45, 5), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 49, 100), 0x3366CCu);
    EXPECT_EQ(kzplat::PortPixel(port, 50, 100), 0xFFFFFFu);

    kztest::TempFolder temp("kzformwindow");
    const std::string path = temp.Path("button-strip.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        kztest::WriteFileBytes(std::string(out) + "/button-strip.png", kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/forms/button-strip.png"));
    DrawButtonStrip(nullptr);
}

// The strip owns its items; deleting it through the context deletes them and clears the
// field. A full memory leaves the strip as it was and deletes the item offered.
TEST_F(FormWindowTest, DeletingTheStripDeletesItsItems) {
    saisierec* context = Context(50);
    int deleted = 0;
    auto* strip = new ButtonStrip(context);
    for (int i = 0; i < 4; ++i) {
        auto* item = new TestItem(&fLog, "item", Rect{0, 0, 10, 10}, i);
        item->fDeleted = &deleted;
        ASSERT_TRUE(strip->AppendItem(item));
    }
    EXPECT_EQ(strip->CountItems(), 4);
    EXPECT_EQ(strip->GetItem(4), nullptr);
    EXPECT_EQ(strip->GetItem(-1), nullptr);
    EXPECT_FALSE(strip->AppendItem(nullptr));
    context->buttonStrip = strip;
    DeleteButtonStrip(context);
    EXPECT_EQ(context->buttonStrip, nullptr);
    EXPECT_EQ(deleted, 4);
    DeleteButtonStrip(context);
    DeleteButtonStrip(nullptr);

    kztest::FailEachStep({
        .prepare = [] {},
        .operation =
            [&] {
                ButtonStrip s(context);
                bool all = true;
                for (int i = 0; i < 3; ++i) {
                    const int16_t before = s.CountItems();
                    const bool added = s.AppendItem(new TestItem(&fLog, "item", Rect{}, i));
                    EXPECT_EQ(s.CountItems(), added ? before + 1 : before);
                    all = all && added;
                }
                return all;
            },
        .verify = [](const kztest::StepRun&) {},
    });
}

} // namespace
