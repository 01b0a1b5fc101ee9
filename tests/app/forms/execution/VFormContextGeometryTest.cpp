// The visible area of a form context: scroll positions stay within their range and an
// unchanged position scrolls nothing; rectangles are brought into view with the margins of
// their direction; window coordinates are clamped to 16 bits; list markers are put in order;
// a context without a window counts as active; the iterator walks every page.
#include <gtest/gtest.h>

#include <kzmac/QDPorts.h>
#include <kzmac/StoredFields.h>

#include "FormContextTestSupport.h"
#include "forms/execution/FormObjectClip.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"

namespace {

using formcontexts::TestContext;

// A view of 100 x 100 at the window's origin over content of 300 x 1000.
void SetUpView(TestContext& c) {
    // The content less the view gives the largest scroll positions: 300 - 100 = 200 across and
    // 1000 - 100 = 900 down.
    c.SetViewWidth(100);
    c.SetViewHeight(100);
    c.SetContent(300, 1000);
}

TEST(VFormContextGeometryTest, ScrollHToStaysInRangeAndAnUnchangedPositionScrollsNothing) {
    TestContext c;
    SetUpView(c);
    EXPECT_EQ(c.MaxScrollH(), 200);
    EXPECT_EQ(c.MaxScrollV(), 900);
    struct Case {
        int32_t from;
        int32_t to;
        int32_t expected;
        int32_t scrolls;
    } cases[] = {
        {50, -5, 0, 1},                         // before the content: 0
        {0, 1000, 200, 1},                      // past the content: the maximum
        {200, 200, 200, 0}, {200, 250, 200, 0}, // the same position again: nothing
        {0, 0, 0, 0},       {30, 70, 70, 1},
    };
    // SetScroll puts the context at the start position, and the counter is cleared after it, so
    // only the ScrollHTo under test is counted. The target is clamped before it is compared with
    // the current position: from 200, a request for 250 becomes 200, equals the position and
    // scrolls nothing.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.to);
        c.SetScroll(k.from, 0);
        c.scrolls = 0;
        c.ScrollHTo(k.to, true, false);
        EXPECT_EQ(c.GetScrollH(), k.expected);
        EXPECT_EQ(c.scrolls, k.scrolls);
    }
    // Three vertical requests give two scrolls: -1 moves from 10 to 0, 5000 moves on to 900, and
    // the last one asks for the 900 already reached.
    c.SetScroll(0, 10);
    c.scrolls = 0;
    c.ScrollVTo(-1, false, false);
    EXPECT_EQ(c.GetScrollV(), 0);
    c.ScrollVTo(5000, false, false);
    EXPECT_EQ(c.GetScrollV(), 900);
    c.ScrollVTo(900, false, false);
    EXPECT_EQ(c.scrolls, 2);
}

TEST(VFormContextGeometryTest, ScrollRectIntoViewKeepsTheMarginsOfItsDirection) {
    // Form rectangles with the context scrolled to (100, 100): the window shows form 100..200
    // both ways.
    struct Case {
        const char* what;
        Rect rect;
        int32_t h;
        int32_t v;
    } cases[] = {
        {"inside", Rect{120, 120, 150, 150}, 100, 100},
        {"taller and covering the view: none", Rect{50, 120, 400, 150}, 100, 100},
        {"shorter, below: 10-pixel margin", Rect{250, 120, 280, 150}, 100, 190},
        {"shorter, above: 10-pixel margin", Rect{60, 120, 80, 150}, 100, 50},
        {"narrower, right: 10-pixel margin", Rect{120, 230, 150, 250}, 160, 100},
        {"narrower, left: 10-pixel margin", Rect{120, 70, 150, 90}, 60, 100},
        {"wide and covering: none", Rect{120, 50, 150, 300}, 100, 100},
        {"wide, to the right: no margin", Rect{120, 150, 150, 400}, 300, 100},
        {"as wide as the view, left: no margin", Rect{120, 50, 150, 150}, 50, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestContext c;
        SetUpView(c);
        // The content is widened from 300 to 1000, because the expected h of 300 would otherwise
        // be cut to the maximum of 200.
        c.SetContent(1000, 1000);
        c.SetScroll(100, 100);
        c.ScrollRectIntoView(k.rect);
        EXPECT_EQ(c.GetScrollH(), k.h);
        EXPECT_EQ(c.GetScrollV(), k.v);
    }
}

// A window coordinate is the form coordinate plus the origin less the scroll, and the clamp
// applies to the finished sum. The bottom shows it: 30000 + 20000 is already past 32767, yet the
// result must be 20000, so the sum needs more than 16 bits on the way. The top ends at -40000 and
// is cut to -32768.
TEST(VFormContextGeometryTest, FormToWindowRectClampsEachCoordinateTo16Bits) {
    TestContext c;
    c.SetOrigin(20000, 20000);
    c.SetScroll(0, 30000);
    Rect out;
    c.FormToWindowRect(&out, Rect{-30000, 20000, 30000, -20000});
    EXPECT_EQ(out.top, -32768);   // -30000 + 20000 - 30000
    EXPECT_EQ(out.left, 32767);   // 20000 + 20000
    EXPECT_EQ(out.bottom, 20000); // 30000 + 20000 - 30000
    EXPECT_EQ(out.right, 0);
    // Small numbers that need no clamp show which argument belongs to which direction: left is 10
    // + 5 - 2 = 13 and top is 10 + 7 - 3 = 14, so both setters take the horizontal value first.
    c.SetOrigin(5, 7);
    c.SetScroll(2, 3);
    c.FormToWindowRect(&out, Rect{10, 10, 20, 20});
    EXPECT_EQ(out.top, 14);
    EXPECT_EQ(out.left, 13);
    EXPECT_EQ(out.bottom, 24);
    EXPECT_EQ(out.right, 23);
}

TEST(VFormContextGeometryTest, NormalizeListLayoutPutsTheMarkersInOrder) {
    // In these cases the second value is raised to at least 0 first, and the other three then to
    // at least one more than it. In the first row -3 becomes 0, so -1 and 0 become 1 while 5
    // stays; measured against the old -3, they would have passed unchanged. The last row is
    // already in order and must come back untouched.
    struct Case {
        int16_t in[4]; // F, H, D, B
        int16_t out[4];
    } cases[] = {
        {{5, -3, -1, 0}, {5, 0, 1, 1}},
        {{0, 10, 5, 2}, {11, 10, 11, 11}},
        {{40, 10, 20, 30}, {40, 10, 20, 30}},
    };
    for (const Case& k : cases) {
        TestContext c;
        uint8_t layout[kListLayoutBytes] = {};
        // The layout is a block of big-endian 16-bit values at offsets 0, 2, 4 and 6. The cast to
        // unsigned keeps the bits of a negative marker, and LoadS16BE gives the sign back on
        // reading.
        for (int i = 0; i < 4; ++i)
            Store16BE(layout + 2 * i, uint16_t(k.in[i]));
        c.NormalizeListLayout(layout);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LoadS16BE(layout + 2 * i), k.out[i]) << i;
    }
}

TEST(VFormContextGeometryTest, AContextWithoutAWindowIsInTheActiveWindow) {
    TestContext root;
    EXPECT_EQ(root.GetWindow(), nullptr);
    EXPECT_TRUE(root.IsInActiveWindow());
    EXPECT_FALSE(root.RedrawFromRoot());
    EXPECT_FALSE(root.IsWindowModal());
    // The second constructor argument is the parent. With a single level above, the parent and the
    // root are the same context, and no window is found on the way up.
    VFormContext sub(nullptr, &root);
    EXPECT_TRUE(sub.IsListMode());
    EXPECT_EQ(sub.GetParent(), &root);
    EXPECT_EQ(sub.GetRoot(), &root);
    EXPECT_TRUE(sub.IsInActiveWindow());
    EXPECT_EQ(sub.GetScrollBarWidth(), 0);
}

TEST(VFormContextGeometryTest, ANewContextHasTheInitialValues) {
    TestContext c;
    EXPECT_EQ(c.GetParent(), nullptr);
    EXPECT_EQ(c.GetFormHeader(), nullptr);
    EXPECT_EQ(c.GetCurrentPage(), 0);
    EXPECT_EQ(c.GetStoredViewWidth(), 32767);
    EXPECT_EQ(c.GetStoredViewHeight(), 32767);
    // The layout stamp and the stamp of the last sizing start out different, so a new context's
    // size counts as not yet computed.
    EXPECT_EQ(c.GetLayoutStamp(), -1);
    EXPECT_EQ(c.GetSizedAtStamp(), 0);
    EXPECT_NE(c.GetExcludedRegion(), nullptr);
    EXPECT_EQ(c.GetTableContext(), nullptr); // no database
    EXPECT_EQ(c.GetRecordContext(), nullptr);
    EXPECT_EQ(c.GetDialogRecord(), nullptr);
    EXPECT_EQ(AsFormListContext(&c), nullptr);
    EXPECT_EQ(c.GetHScrollStep(), 10);
    EXPECT_EQ(c.GetVScrollStep(), 10);
    EXPECT_TRUE(c.AllowLeave(0));
    EXPECT_FALSE(c.IsBlocked());
    // Each mark adds one to the stamp, here from -1 to 0.
    c.MarkLayoutChanged();
    EXPECT_EQ(c.GetLayoutStamp(), 0);
    uint8_t entry[kFormEntryBytes];
    // The 9 is there to be overwritten: without a form the call answers false but still has to
    // clear this byte.
    entry[5] = 9;
    EXPECT_FALSE(c.GetFormEntry(entry));
    EXPECT_EQ(entry[5], 0);
}

TEST(VFormContextGeometryTest, TheIteratorVisitsEveryPageInOrderAndStopsAtEachPagesEnd) {
    FormRecordHandle a = formcontexts::Shape();
    FormRecordHandle b = formcontexts::Shape();
    FormRecordHandle c1 = formcontexts::Shape();
    FormRecordHandle d = formcontexts::Shape();
    // The empty page in the middle has to be stepped over, so the page numbers go from 0 straight
    // to 2.
    FormRecordHandle form = formcontexts::BuildForm({{a, b}, {}, {c1, d}});
    ASSERT_NE(form, nullptr);
    // Page 0 leads on to page 2 as a page walk leaves it.
    (*b)->next = FormRecordRef(c1);
    std::vector<FormRecordHandle> seen;
    std::vector<int32_t> pages;
    VFormObjectIterator it(form);
    // An iterator that followed the next links alone would run from b into c1 while still on page
    // 0, and would then deliver c1 and d again for page 2. GetPage is read after Next, so it names
    // the page of the record just returned.
    while (FormRecordHandle r = it.Next()) {
        seen.push_back(r);
        pages.push_back(it.GetPage());
    }
    EXPECT_EQ(seen, (std::vector<FormRecordHandle>{a, b, c1, d}));
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 0, 2, 2}));
    // An iterator at its end keeps answering null, and one made on a null form is at its end from
    // the start.
    EXPECT_EQ(it.Next(), nullptr);
    VFormObjectIterator none(nullptr);
    EXPECT_EQ(none.Next(), nullptr);
    DisposeFormAndObjects(&form);
    EXPECT_EQ(form, nullptr);
}

// The mode test: the mode word 2, the form's mode byte clear, and no dialog unless the dialog
// override is set.
TEST(VFormContextGeometryTest, TheFormModeFlagNeedsModeTwoAClearByteAndNoDialog) {
    class DialogContext : public TestContext {
    public:
        // The test needs an answer that is not null and nothing more; the context's own address
        // serves, and it must not be read as a dialog record.
        DialKzRecord* GetDialogRecord() override { return reinterpret_cast<DialKzRecord*>(this); }
    };
    // The flag needs the exact mode 2: -2 and 3 fail, so neither the size nor a single bit of the
    // word is enough. Any bit in the header byte fails too, as 0x80 shows, and the override lifts
    // only the dialog condition, not the byte's.
    struct Case {
        int16_t modeWord;
        uint8_t headerByte;
        bool dialog;
        bool dialogOverride;
        bool expected;
    } cases[] = {
        {2, 0, false, false, true},   {0, 0, false, false, false}, {1, 0, false, false, false},
        {-2, 0, false, false, false}, {2, 1, false, false, false}, {2, 0x80, false, true, false},
        {2, 0, true, false, false},   {2, 0, true, true, true},    {2, 1, true, true, false},
        {3, 0, true, true, false},
    };
    // The settings are global, so they are kept here and put back at the end for the tests that
    // follow.
    const FormModeSettings kept = gFormModeSettings;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << k.modeWord << ", byte " << int(k.headerByte) << ", dialog "
                     << k.dialog << ", override " << k.dialogOverride);
        gFormModeSettings.modeWord = k.modeWord;
        gFormModeSettings.dialogOverride = k.dialogOverride;
        TestContext plain;
        DialogContext dialog;
        // Both branches are objects, so the reference binds to the chosen one without copying it,
        // and the override of GetDialogRecord still answers.
        TestContext& c = k.dialog ? dialog : plain;
        FormRecordHandle form = formcontexts::BuildForm({{}, {}});
        ASSERT_NE(form, nullptr);
        RecordAs<FormHeaderRecord>(form)->headerByte = k.headerByte;
        c.TakeForm(form);
        EXPECT_EQ(c.TestFormModeFlag(), k.expected);
    }
    // Without a form the byte counts as clear.
    gFormModeSettings.modeWord = 2;
    TestContext empty;
    EXPECT_TRUE(empty.TestFormModeFlag());
    gFormModeSettings = kept;
}

TEST(VFormContextGeometryTest, ContentSizeIsTheLargestPageAndFollowsTheLayoutStamp) {
    TestContext c;
    // The width comes from the second page (120) and the height from the third (300), so the
    // maximum is taken for each direction separately and not from one largest page.
    FormRecordHandle form = formcontexts::BuildForm({{},
                                                     {formcontexts::Shape(Rect{0, 0, 50, 120})},
                                                     {formcontexts::Shape(Rect{0, 0, 300, 40})}});
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(c.BuildFormObjects(form));
    c.TakeForm(form);
    c.UpdateContentSize(false);
    // Stamps -1 and 0 differ: computed.
    const int32_t w = c.GetContentWidth();
    const int32_t h = c.GetContentHeight();
    EXPECT_GE(w, 120);
    EXPECT_GE(h, 300);
    EXPECT_EQ(c.GetCurrentPage(), 1); // the page current before stays current
    EXPECT_EQ(c.GetSizedAtStamp(), c.GetLayoutStamp());
}

} // namespace

namespace {

TEST(FormObjectClipTest, ClipsToTheVisibleBoundsAndPutsTheClipBack) {
    // Object code reaches its context through this service; without it the defaults answer in
    // place of the view's bounds.
    InstallFormObjectContexts();
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    GrafPtr before = nullptr;
    GetPort(&before);
    SetPort(port);
    // This clip is smaller than the 100 x 80 view, so cutting to it (50 x 50) and replacing it (80
    // high, 100 wide) give different results.
    const Rect start{0, 0, 50, 50};
    ClipRect(&start);
    formcontexts::TestContext c;
    c.SetViewWidth(100);
    c.SetViewHeight(80);
    FormRecordHandle form = formcontexts::BuildForm({{formcontexts::Shape(Rect{10, 10, 30, 30})}});
    ASSERT_TRUE(c.BuildFormObjects(form));
    c.TakeForm(form);
    auto* object = FromRef32As<VFormObject>((*c.GetPageObjects())->runtimeObject);
    ASSERT_NE(object, nullptr);
    RgnHandle clip = NewRgn();
    Rect bounds;
    {
        // The clip lasts as long as the scope object. Its destructor puts the old clip back at the
        // closing brace, so the second block starts from 50 x 50 again.
        FormObjectClip scope(object, true);
        GetClip(clip);
        GetRegionBounds(clip, &bounds);
        EXPECT_EQ(bounds.bottom, 50); // cut to the clip that was there
        EXPECT_EQ(bounds.right, 50);
    }
    {
        FormObjectClip scope(object, false);
        GetClip(clip);
        GetRegionBounds(clip, &bounds);
        EXPECT_EQ(bounds.bottom, 80); // exactly the bounds: the context's view
        EXPECT_EQ(bounds.right, 100);
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(now, port); // no window: the port stays
    }
    GetClip(clip);
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds.bottom, 50);
    EXPECT_EQ(bounds.right, 50);
    DisposeRgn(clip);
    // The earlier port becomes current before this one is disposed, so the current port is never a
    // disposed one.
    SetPort(before);
    DisposePort(port);
    RemoveFormObjectContexts();
}

} // namespace

namespace {

TEST(FormObjectContextsTest, LiveContextsAnswerAndAnythingElseGetsTheDefaults) {
    InstallFormObjectContexts();
    IFormObjectContexts& contexts = FormObjectContexts();
    formcontexts::TestContext c;
    c.SetOrigin(10, 20);
    c.SetViewWidth(100);
    c.SetViewHeight(50);
    c.SetScroll(5, 0);
    // The address of an int stands for a pointer that is no context. The service has to recognise
    // it by the address alone, because there are no context members behind it to read.
    int notAContext = 0;
    auto* forged = reinterpret_cast<VFormContext*>(&notAContext);
    const Rect r{0, 0, 10, 10};
    const Rect mapped = contexts.MapRectToWindow(&c, r, -1);
    EXPECT_EQ(mapped.left, 5); // origin 10 less the scroll 5
    EXPECT_EQ(mapped.top, 20);
    const Rect same = contexts.MapRectToWindow(forged, r, -1);
    EXPECT_EQ(same.left, 0);
    // The rectangle runs from the origin to the origin plus the view: 10 + 100 = 110 and 20 + 50 =
    // 70. The scroll of 5 plays no part here, unlike in the mapping above.
    const Rect origin = contexts.GetOriginInWindow(&c, true);
    EXPECT_EQ(origin.right, 110);
    EXPECT_EQ(origin.bottom, 70);
    EXPECT_EQ(contexts.GetOriginInWindow(forged, true).left, -32000);
    EXPECT_TRUE(contexts.IsInActiveWindow(&c)); // no window
    EXPECT_FALSE(contexts.IsInActiveWindow(forged));
    EXPECT_FALSE(contexts.IsBuiltInDialog(&c));
    EXPECT_FALSE(contexts.HasEntryContext(&c));
    EXPECT_EQ(contexts.GetWindowRef(&c), nullptr);
    EXPECT_EQ(contexts.GetParentContext(forged), nullptr);
    EXPECT_EQ(contexts.RunFormEventMethods(forged, 1, nullptr), 0);
    // Two marks are sent, but only the one for the live context counts.
    const int32_t stamp = c.GetLayoutStamp();
    contexts.MarkLayoutChanged(&c, nullptr);
    contexts.MarkLayoutChanged(forged, nullptr);
    EXPECT_EQ(c.GetLayoutStamp(), stamp + 1);
    RemoveFormObjectContexts();
    // The context is still alive, but with the service removed its rectangle comes back unmapped:
    // left is 0 and no longer 5.
    EXPECT_EQ(FormObjectContexts().MapRectToWindow(&c, r, -1).left, 0);
}

} // namespace
