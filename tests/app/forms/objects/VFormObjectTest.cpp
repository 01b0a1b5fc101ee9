// The runtime form object's defaults: frame outsets, line areas, band selection, moving,
// hiding, static texts with references, extended properties and the value cache.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "FormObjectTestSupport.h"
#include "forms/objects/VFormObject.h"
#include "language/ValueCells.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;
using formobjects::SetText;
using formobjects::TextOf;

// One theme variant of a shape and the number of pixels by which its frame reaches beyond the
// bounds on each side.
struct OutsetCase {
    int32_t variant;
    int16_t outset;
};

class FormObjectOutsetTest : public ::testing::TestWithParam<OutsetCase> {};

// The content rectangle grows outwards by the same amount on all four sides. Variant 5 has an
// outset of 4, so bounds of 10, 20, 30, 60 become 6, 16, 34, 64.
TEST_P(FormObjectOutsetTest, ContentRectIsOutsetByTheFrameOfTheThemeVariant) {
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 10, 20, 30, 60);
    RecordAs<ShapeRecord>(rect.record)->themeVariant = GetParam().variant;
    VFormObject object(nullptr, rect.record, 0);
    Rect r;
    object.GetContentRect(&r, true);
    const int16_t d = GetParam().outset;
    EXPECT_EQ(r.top, 10 - d);
    EXPECT_EQ(r.left, 20 - d);
    EXPECT_EQ(r.bottom, 30 + d);
    EXPECT_EQ(r.right, 60 + d);
}

// Variants 1 to 7 have a frame. The values on both sides of that range, 0 and 8, and those far
// outside it, -3 and 100, must give no outset, so a damaged record cannot pick a size that does
// not exist.
INSTANTIATE_TEST_SUITE_P(Variants, FormObjectOutsetTest,
                         ::testing::Values(OutsetCase{0, 0}, OutsetCase{-3, 0}, OutsetCase{1, 2},
                                           OutsetCase{2, 2}, OutsetCase{3, 3}, OutsetCase{4, 3},
                                           OutsetCase{5, 4}, OutsetCase{6, 3}, OutsetCase{7, 2},
                                           OutsetCase{8, 0}, OutsetCase{100, 0}));

// Variant 5 would widen a shape by 4, to a top of 6 and a right edge of 54. The type of the record
// overrules the stored variant, so the bounds come back unchanged.
TEST(FormObjectTest, AGroupBoxHasNoFrameOutset) {
    RecordHolder box(NewTextRecord());
    (*box.record)->type = kGroupBoxRecordType;
    SetBounds(box.record, 10, 10, 50, 50);
    RecordAs<TextRecord>(box.record)->themeVariant = 5;
    VFormObject object(nullptr, box.record, 0);
    EXPECT_EQ(object.GetThemeVariant(), 0);
    Rect r;
    object.GetContentRect(&r, false);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 50);
}

// A pen height and a direction, with the rectangle expected for a line whose own bounds are 40,
// 10, 41, 12.
struct LineCase {
    int16_t penHeight;
    uint8_t direction;
    Rect expected;
};

class FormObjectLineTest : public ::testing::TestWithParam<LineCase> {};

// Bounds wider than they are high make the line horizontal, so the pen height sets how high it is
// drawn and the left and right edges stay as they are.
TEST_P(FormObjectLineTest, AHorizontalLineDrawsAsHighAsItsPen) {
    RecordHolder line(NewLineRecord());
    // Two pixels long, one high.
    SetBounds(line.record, 40, 10, 41, 12);
    RecordAs<ShapeRecord>(line.record)->penHeight = GetParam().penHeight;
    RecordAs<ShapeRecord>(line.record)->penWidth = 1;
    // The field serves two purposes, fill or direction; for a line record it is the direction that
    // counts.
    RecordAs<ShapeRecord>(line.record)->fillOrDirection = GetParam().direction;
    VFormObject object(nullptr, line.record, 0);
    Rect r;
    object.GetContentRect(&r, true);
    EXPECT_EQ(r.top, GetParam().expected.top);
    EXPECT_EQ(r.left, GetParam().expected.left);
    EXPECT_EQ(r.bottom, GetParam().expected.bottom);
    EXPECT_EQ(r.right, GetParam().expected.right);
}

// With a pen of 3, direction 0 keeps the top and grows down to 40 + 3 = 43, while direction 1
// keeps the bottom and grows up to 41 - 3 = 38. A pen of 0 leaves the single pixel of the bounds.
INSTANTIATE_TEST_SUITE_P(Pens, FormObjectLineTest,
                         ::testing::Values(LineCase{3, 0, Rect{40, 10, 43, 12}},
                                           LineCase{3, 1, Rect{38, 10, 41, 12}},
                                           LineCase{0, 0, Rect{40, 10, 41, 12}}));

// Without a list there are no bands, so a mask for one band finds nothing. The mask of all four
// bands, 0xF, and -1 take every object. 0x12 asks for everything but row objects, and outside a
// list no object is one.
TEST(FormObjectTest, OutsideAListNoBandIsSelectedButAllBandsAndEverythingAre) {
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 10, 10, 20, 20);
    VFormObject object(nullptr, rect.record, 0);
    EXPECT_FALSE(object.IsVisibleInContext(0x2));
    EXPECT_FALSE(object.IsVisibleInContext(0x1));
    EXPECT_TRUE(object.IsVisibleInContext(0xF));
    EXPECT_TRUE(object.IsVisibleInContext(-1));
    EXPECT_TRUE(object.IsVisibleInContext(0x12));
}

// The marker lines cut the form into bands: the header ends at 50, the row at 100, the next band
// at 120 and the footer at 200. Each object is placed by its top and bottom, and the one from 40
// to 70 crosses the line at 50.
TEST(FormObjectTest, BandsOfAListSelectByTheMarkerLines) {
    RecordingContexts contexts;
    contexts.isList = true;
    contexts.lines = FormListLines{50, 100, 120, 200};
    RecordHolder header(NewRectRecord()), row(NewRectRecord()), footer(NewRectRecord()),
        across(NewRectRecord());
    SetBounds(header.record, 10, 0, 40, 10);
    SetBounds(row.record, 60, 0, 90, 10);
    SetBounds(footer.record, 130, 0, 150, 10);
    SetBounds(across.record, 40, 0, 70, 10);
    VFormObject h(nullptr, header.record, 0), r(nullptr, row.record, 0),
        f(nullptr, footer.record, 0), a(nullptr, across.record, 0);
    EXPECT_TRUE(r.IsVisibleInContext(0x2));
    EXPECT_FALSE(h.IsVisibleInContext(0x2));
    // An object that crosses a marker line is no row object. Bit 0x20 added to the row bit lets in
    // one that lies only partly in the row.
    EXPECT_FALSE(a.IsVisibleInContext(0x2));
    EXPECT_TRUE(a.IsVisibleInContext(0x22));
    EXPECT_TRUE(h.IsVisibleInContext(0x1));
    EXPECT_TRUE(f.IsVisibleInContext(0x8));
    // Every object but the row objects.
    EXPECT_FALSE(r.IsVisibleInContext(0x12));
    EXPECT_TRUE(h.IsVisibleInContext(0x12));
    EXPECT_TRUE(f.IsVisibleInContext(0x12));
    // Row state bits in the upper half.
    r.SetRowStateBits(0x1);
    // Bit 0x100 asks for the row state as well, and the upper half holds the bits wanted, here 3,
    // which makes the mask 0x30102. State 1 shares one bit with it and is still refused; state 3
    // has both.
    EXPECT_FALSE(r.IsVisibleInContext(0x2 | 0x100 | (0x3 << 16)));
    r.SetRowStateBits(0x3);
    EXPECT_TRUE(r.IsVisibleInContext(0x2 | 0x100 | (0x3 << 16)));
}

// A list draws its header, rows and footer in areas of the window, here split at 30 and 300. What
// can be seen of an object is limited to the area of its band, not to its own bounds.
TEST(FormObjectTest, TheVisibleBoundsOfAListObjectAreNarrowedToItsBand) {
    RecordingContexts contexts;
    contexts.isList = true;
    contexts.lines = FormListLines{50, 100, 120, 200};
    contexts.headerAreaBottom = 30;
    contexts.rowsAreaBottom = 300;
    struct Case {
        Rect bounds;
        int16_t top;
        int16_t bottom;
    };
    // The values -32000 and 32000 stand for a side without a limit, close to the ends of the
    // 16-bit range. A row object is limited on both sides, a header object only below and a footer
    // object only above.
    const Case cases[] = {
        {Rect{60, 0, 90, 10}, 30, 300},         // row object
        {Rect{10, 0, 40, 10}, -32000, 30},      // header band
        {Rect{130, 0, 150, 10}, 300, 32000},    // footer band
        {Rect{100, 0, 120, 10}, -32000, 32000}, // break band keeps the content rectangle
    };
    for (const Case& c : cases) {
        RecordHolder rect(NewRectRecord());
        (*rect.record)->bounds = c.bounds;
        VFormObject object(nullptr, rect.record, 0);
        Rect r;
        object.GetVisibleBounds(&r);
        // The top of the bounds is different in each case, so printing it tells which one failed.
        EXPECT_EQ(r.top, c.top) << c.bounds.top;
        EXPECT_EQ(r.bottom, c.bottom) << c.bounds.top;
    }
}

// The result tells whether the rectangle changed. An equal one must cause neither a layout notice
// nor a redraw, since callers may set bounds again and again with the same value.
TEST(FormObjectTest, SetBoundsWithTheSameRectangleChangesNothing) {
    RecordingContexts contexts;
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 10, 10, 20, 20);
    VFormObject object(nullptr, rect.record, 0);
    EXPECT_FALSE(object.SetBounds(Rect{10, 10, 20, 20}, true));
    EXPECT_EQ(contexts.layoutChanges, 0);
    EXPECT_EQ(contexts.invalidations, 0);
    EXPECT_TRUE(object.SetBounds(Rect{10, 10, 30, 20}, true));
    EXPECT_EQ(contexts.layoutChanges, 1);
    // One real change counts two invalidations but a single layout notice.
    EXPECT_EQ(contexts.invalidations, 2);
    EXPECT_EQ((*rect.record)->bounds.bottom, 30);
    EXPECT_EQ(object.GetWindowRect().bottom, 30);
}

// Writes down the order of the page calls in place of carrying them out, since neither override
// calls the base class. The inherited constructors let it be made just like a plain form object.
class MoveRecorder : public VFormObject {
public:
    using VFormObject::VFormObject;
    void AttachToPage(bool) override { trace += "attach "; }
    void DetachFromPage(bool) override { trace += "detach "; }
    std::string trace;
};

// A move from 10-40 to 60-90 crosses the marker at 50 and so changes the band. The object has to
// leave its page under the old band before it joins under the new one, hence the detach first.
TEST(FormObjectTest, MovingFromTheHeaderIntoTheRowBandDetachesAndReattaches) {
    RecordingContexts contexts;
    contexts.isList = true;
    contexts.lines = FormListLines{50, 100, 120, 200};
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 10, 0, 40, 10);
    MoveRecorder object(nullptr, rect.record, 0);
    EXPECT_TRUE(object.SetBounds(Rect{60, 0, 90, 10}, false));
    EXPECT_EQ(object.trace, "detach attach ");
    EXPECT_TRUE(object.SetBounds(Rect{61, 0, 91, 10}, false));
    // From 60-90 to 61-91 it stays in the row band, so the trace has not grown.
    EXPECT_EQ(object.trace, "detach attach ");
}

// During a display-detail pass a row object is set up for one row after another, so a change then
// is part of drawing the row and no reason to redraw. The hidden flag is still written to the
// record.
TEST(FormObjectTest, HidingDuringADisplayDetailPassDoesNotMarkARowObjectDirty) {
    RecordingContexts contexts;
    contexts.isList = true;
    contexts.lines = FormListLines{50, 100, 120, 200};
    contexts.detailPass = true;
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 60, 0, 90, 10);
    VFormObject object(nullptr, rect.record, 0);
    object.SetHidden(true, false, nullptr);
    EXPECT_TRUE(((*rect.record)->flags & kFormRecordHiddenFlag) != 0);
    EXPECT_FALSE(object.IsDirty());
    contexts.detailPass = false;
    // Once the pass is over, the same call on the same object is an ordinary change and marks it
    // dirty.
    object.SetHidden(false, false, nullptr);
    EXPECT_TRUE(object.IsDirty());
}

// The constructor finds a reference between angle brackets, keeps the text as the source and
// empties the text of the record. RefreshStaticText then merges the source into the record. The
// reference is not resolved in this test, so the merged text reads like the source.
TEST(FormObjectTest, AStaticTextWithAReferenceKeepsItsSourceAndAnEqualMergeKeepsTheHandle) {
    RecordingContexts contexts;
    RecordHolder text(NewTextRecord());
    SetBounds(text.record, 0, 0, 20, 100);
    SetText(text.record, "Total: <[Invoices]Amount>");
    VFormObject object(nullptr, text.record, 0);
    ASSERT_NE(object.GetStaticTextSource(), nullptr);
    EXPECT_EQ(TextOf(text.record), "");
    bool changed = false;
    // The first merge replaces the empty text, so it counts as a change.
    object.RefreshStaticText(&changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(TextOf(text.record), "Total: <[Invoices]Amount>");
    const uint32_t handle = RecordAs<TextRecord>(text.record)->text;
    // The flag still holds true from the first call, so the false below has to be written by this
    // one. An equal result leaves the stored text alone, and the record goes on naming the same
    // handle.
    object.RefreshStaticText(&changed);
    EXPECT_FALSE(changed);
    const uint32_t kept = RecordAs<TextRecord>(text.record)->text;
    EXPECT_EQ(kept, handle);
    // A second refresh through this path finds the text equal too and so asks for no redraw.
    EXPECT_FALSE(object.RefreshDynamicContent(false));
    EXPECT_EQ(contexts.invalidations, 0);
}

// Both brackets occur, but the closing one stands before the opening one, so they enclose nothing.
// The text stays in the record and there is nothing to merge.
TEST(FormObjectTest, AStaticTextWithoutAClosingBracketHasNoSource) {
    RecordHolder text(NewTextRecord());
    SetText(text.record, "a > b < c");
    VFormObject object(nullptr, text.record, 0);
    EXPECT_EQ(object.GetStaticTextSource(), nullptr);
    EXPECT_EQ(TextOf(text.record), "a > b < c");
}

// Asking with false only looks and leaves the record at 0. Asking with true makes the handle the
// first time and stores it, so that later calls of either kind return the same one.
TEST(FormObjectTest, ExtendedPropertiesAreMadeOnlyWhenAskedAndOnce) {
    RecordHolder field(NewFieldRecord());
    VFormObject object(nullptr, field.record, 0);
    EXPECT_EQ(object.GetExtendedProperties(false), nullptr);
    const uint32_t none = RecordAs<FieldRecord>(field.record)->extendedProperties;
    EXPECT_EQ(none, 0u);
    Handle made = object.GetExtendedProperties(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object.GetExtendedProperties(true), made);
    EXPECT_EQ(object.GetExtendedProperties(false), made);
    RecordHolder rect(NewRectRecord());
    VFormObject shape(nullptr, rect.record, 0);
    // A shape has no extended properties, so null comes back even when they are asked for with
    // true. Callers have to expect that.
    EXPECT_EQ(shape.GetExtendedProperties(true), nullptr);
}

// The answers a plain object gives when no subclass overrides them: it can be hit while it is
// visible, is not active, navigates with the usual keys and has no data source.
TEST(FormObjectTest, DefaultsOfTheStaticObjects) {
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 0, 0, 10, 10);
    VFormObject object(nullptr, rect.record, 0);
    EXPECT_TRUE(object.HitTest(Point{5, 5}, -1));
    (*rect.record)->flags = kFormRecordHiddenFlag;
    EXPECT_FALSE(object.HitTest(Point{5, 5}, -1));
    EXPECT_FALSE(object.IsActiveObject());
    int32_t effective = -1;
    EXPECT_TRUE(object.IsEventEnabled(2, &effective));
    EXPECT_FALSE(object.IsEventEnabled(4, &effective));
    // The 32 bytes hold 256 bits, one for each character code. Bit 3 of byte 0 is code 3; bits 1
    // and 5 of byte 1 are 8 + 1 = 9 and 8 + 5 = 13, in ASCII the tab and the return.
    uint8_t keys[32] = {0};
    object.GetNavigationKeys(keys);
    EXPECT_EQ(keys[0], 1 << 3);
    EXPECT_EQ(keys[1], (1 << 1) | (1 << 5));
    PointerBlock block;
    // The block is filled with rubbish first, so the zeros below show that the call clears it and
    // does not rely on the caller to do so.
    std::memset(&block, 0xAB, sizeof block);
    object.GetDataSourceRef(&block);
    EXPECT_EQ(block.fClass, 0);
    EXPECT_EQ(block.uValue.fTableField.fTable, 0);
    EXPECT_EQ(block.uValue.fTableField.fNbSubTables, 0);
    // A group box keeps its justification, yet answers 0.
    RecordHolder box(NewTextRecord());
    (*box.record)->type = kGroupBoxRecordType;
    VFormObject group(nullptr, box.record, 0);
    EXPECT_TRUE(group.SetJustification(9));
    EXPECT_EQ(RecordAs<TextRecord>(box.record)->justification, 9);
    EXPECT_EQ(group.GetJustification(), 0);
    EXPECT_FALSE(object.SetJustification(9));
}

// Only event 4 is set in the mask. Asked for 13, the object finds it missing, tries 4 and reports
// 4 as the effective event, so the caller can tell which one to send.
TEST(FormObjectTest, EventThirteenFallsBackToFour) {
    RecordHolder field(NewFieldRecord());
    FormEventMask mask{{0, 0}};
    mask.Set(4, true);
    RecordAs<FieldRecord>(field.record)->eventMask = mask;
    // Only an object with a method has a mask to test.
    RecordAs<FieldRecord>(field.record)->methodId = 3;
    VFormObject object(nullptr, field.record, 0);
    int32_t effective = 0;
    EXPECT_TRUE(object.IsEventEnabled(13, &effective));
    EXPECT_EQ(effective, 4);
}

// Two settings make an object a splitter: display kind 29, or display option 16 with another kind.
// Bounds 100 high and 4 wide give orientation 1, and 4 high and 100 wide give 0.
TEST(FormObjectTest, ASplitterAnswersItsOrientation) {
    RecordHolder bar(NewActiveObjectRecord());
    SetBounds(bar.record, 0, 0, 100, 4);
    RecordAs<ActiveObjectRecord>(bar.record)->displayKind = 29;
    VFormObject object(nullptr, bar.record, 0);
    int16_t orientation = -1;
    EXPECT_TRUE(object.GetAutoSizeInfo(&orientation));
    EXPECT_EQ(orientation, 1);
    // Kind 2 alone is no splitter. The same object answers differently after the record is
    // changed, so the kind is read at each call.
    RecordAs<ActiveObjectRecord>(bar.record)->displayKind = 2;
    EXPECT_FALSE(object.GetAutoSizeInfo(&orientation));
    RecordAs<ActiveObjectRecord>(bar.record)->displayOption = 16;
    SetBounds(bar.record, 0, 0, 4, 100);
    EXPECT_TRUE(object.GetAutoSizeInfo(&orientation));
    EXPECT_EQ(orientation, 0);
}

// Two nested subform list contexts around an object: each outer context scrolls the subform
// object it holds into view, outermost first, then the object's own context.
class NestedContexts : public RecordingContexts {
public:
    // The chain runs from Inner to Middle to Outer and ends there with null, which stops a walk
    // through the parents.
    VFormContext* GetParentContext(VFormContext* context) override {
        return context == Inner() ? Middle() : context == Middle() ? Outer() : nullptr;
    }
    // The holder of a context is an object in the context around it: innerHolder stands in Middle
    // and middleHolder in Outer. The outermost context has none.
    VFormObject* GetSubformObject(VFormContext* context) override {
        return context == Inner() ? innerHolder : context == Middle() ? middleHolder : nullptr;
    }
    // Notes the depth of the context, 0 for the outermost, and the top of the rectangle, so one
    // string shows both the order of the calls and which object each one was for.
    void ScrollRectIntoView(VFormContext* context, const Rect& rect, int32_t) override {
        trace += std::to_string(context == Outer()    ? 0
                                : context == Middle() ? 1
                                                      : 2) +
                 ":" + std::to_string(rect.top) + " ";
    }
    // The three values are made up and stand only for themselves. They may be compared but never
    // followed.
    static VFormContext* Outer() { return reinterpret_cast<VFormContext*>(0x1000); }
    static VFormContext* Middle() { return reinterpret_cast<VFormContext*>(0x2000); }
    static VFormContext* Inner() { return reinterpret_cast<VFormContext*>(0x3000); }
    VFormObject* innerHolder = nullptr;
    VFormObject* middleHolder = nullptr;
    std::string trace;
};

// The tops 100, 50 and 7 tell the three objects apart. The trace shows the outer context scrolling
// to the holder in it, then the middle one, then the object's own context, so each subform is in
// view before something inside it is.
TEST(FormObjectTest, ScrollIntoViewScrollsEveryEnclosingContextFromTheOutermost) {
    NestedContexts contexts;
    RecordHolder outerSub(NewSubformRecord()), middleSub(NewSubformRecord()), rect(NewRectRecord());
    SetBounds(outerSub.record, 100, 0, 200, 100);
    SetBounds(middleSub.record, 50, 0, 90, 100);
    SetBounds(rect.record, 7, 0, 9, 10);
    VFormObject middleHolder(NestedContexts::Outer(), outerSub.record, 0);
    VFormObject innerHolder(NestedContexts::Middle(), middleSub.record, 0);
    VFormObject object(NestedContexts::Inner(), rect.record, 0);
    contexts.middleHolder = &middleHolder;
    contexts.innerHolder = &innerHolder;
    object.ScrollIntoView();
    EXPECT_EQ(contexts.trace, "0:100 1:50 2:7 ");
}

// Both objects are dirty when the cycle ends, but they lie on pages 1 and 2 and just one
// invalidation is counted. The object on the shown page also loses its dirty mark, so the next
// cycle does not redraw it again.
TEST(FormObjectTest, TheCycleEndInvalidatesADirtyObjectOfTheCurrentPageOnly) {
    RecordingContexts contexts;
    RecordHolder shown(NewRectRecord()), other(NewRectRecord());
    SetBounds(shown.record, 0, 0, 10, 10);
    SetBounds(other.record, 0, 0, 10, 10);
    VFormObject onPage(nullptr, shown.record, 1);
    VFormObject offPage(nullptr, other.record, 2);
    onPage.MarkDirty(false);
    offPage.MarkDirty(false);
    onPage.UpdateAtCycleEnd();
    offPage.UpdateAtCycleEnd();
    EXPECT_FALSE(onPage.IsDirty());
    EXPECT_EQ(contexts.invalidations, 1);
    // A hidden object is invalidated only when forced.
    (*shown.record)->flags = kFormRecordHiddenFlag;
    onPage.InvalidateIfVisible(false);
    EXPECT_EQ(contexts.invalidations, 1);
    onPage.InvalidateIfVisible(true);
    EXPECT_EQ(contexts.invalidations, 2);
}

// Nothing is filled inside the frame, so whatever lies behind it still shows there and must not be
// left out of drawing. Only the ring drawn by the pen is added to the accumulated region.
TEST(FormObjectTest, AnUnfilledRectangleAddsOnlyItsFrameToTheOpaqueRegion) {
    RecordHolder rect(NewRectRecord());
    SetBounds(rect.record, 0, 0, 20, 20);
    RecordAs<ShapeRecord>(rect.record)->penWidth = 1;
    RecordAs<ShapeRecord>(rect.record)->penHeight = 1;
    VFormObject object(nullptr, rect.record, 0);
    RgnHandle shape = NewRgn();
    RgnHandle accumulated = NewRgn();
    const Rect bounds{0, 0, 20, 20};
    RectRgn(shape, &bounds);
    object.AddVisibleRegion(shape, accumulated);
    EXPECT_TRUE(PtInRgn(Point{0, 0}, accumulated));
    // A Point gives the vertical value first, so this is row 19, the last one inside a bottom edge
    // of 20 and part of the frame one pixel wide. The point at 10, 10 lies in the open middle.
    EXPECT_TRUE(PtInRgn(Point{19, 10}, accumulated));
    EXPECT_FALSE(PtInRgn(Point{10, 10}, accumulated));
    DisposeRgn(shape);
    DisposeRgn(accumulated);
}

// Index -1 stands for the object's own value and rows count from 0. With a base of -1, the slot is
// the index less the base: the own value is in slot 0 and row 0 in slot 1.
TEST(VCVCacheTest, OwnValueInSlotZeroRowsAfterAndUnsetRowsUndefined) {
    VCVCache cache;
    ValueCell value;
    std::memset(&value, 0, sizeof value);
    value.fType = ValueKind::kLongint;
    value.uValue.fLongint = 7;
    const uint8_t flag = 3;
    ASSERT_TRUE(cache.Set(-1, &value, nullptr));
    value.uValue.fLongint = 8;
    ASSERT_TRUE(cache.Set(0, &value, &flag));
    EXPECT_EQ(cache.GetBase(), -1);
    ValueCell out;
    uint8_t outFlag = 9;
    ASSERT_TRUE(cache.Get(-1, &out, &outFlag));
    EXPECT_EQ(int32_t(out.uValue.fLongint), 7);
    // The own value was stored without a flag, and a missing flag reads as 0. The 9 set before
    // shows that the call wrote it.
    EXPECT_EQ(outFlag, 0);
    ASSERT_TRUE(cache.Get(0, &out, &outFlag));
    EXPECT_EQ(int32_t(out.uValue.fLongint), 8);
    EXPECT_EQ(outFlag, 3);
    // A row never stored fails, yet both outputs are set, to an undefined value and a flag of 0,
    // so the caller does not go on with those of the previous row.
    EXPECT_FALSE(cache.Get(5, &out, &outFlag));
    EXPECT_EQ(out.fType, ValueKind::kUndefined);
    EXPECT_EQ(outFlag, 0);
    // The same row succeeds when no value is asked for, since only a missing value makes the call
    // fail.
    EXPECT_TRUE(cache.Get(5, nullptr, &outFlag));
}

// The text of a cell as a string, or "-" for anything that is no text.
std::string CellText(const ValueCell& cell) {
    if (cell.fType != ValueKind::kText) return "-";
    // Room for the length byte and the 255 characters it can count at most.
    uint8_t text[256];
    ValueToString255(cell, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A cache with the own value "old" and row 0 flagged 3; each allocation of a store that grows
// both arrays, and of one that replaces the own value, fails in turn: a failed store leaves the
// cache as it was, a store that succeeds leaves the new value.
TEST(VCVCacheTest, AStoreWithoutMemoryLeavesTheCacheAsItWas) {
    const uint8_t oldFlag = 3;
    const uint8_t newFlag = 1;
    // Index 30 lies beyond the two slots in use, so the store has to grow the arrays; -1 replaces
    // a value that is already there.
    for (const int32_t index : {30, -1}) {
        // Has no limit of its own: it ends when the store needs fewer allocations than nth, so
        // that none was made to fail. If a store makes two, passes 1 and 2 fail and pass 3 counts
        // 2, succeeds and leaves the loop.
        for (long nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "index " << index << ", allocation " << nth);
            // A new cache for each pass, so that a store that failed cannot influence the next
            // one.
            VCVCache cache;
            ValueCell old;
            std::memset(&old, 0, sizeof old);
            // The literal carries its own length byte. The hex escape ends at the "o", which is no
            // hex digit.
            ValueParamToText(reinterpret_cast<const uint8_t*>("\x03old"), old);
            ASSERT_TRUE(cache.Set(-1, &old, nullptr));
            ASSERT_TRUE(cache.Set(0, &old, &oldFlag));
            ValueCell fresh;
            std::memset(&fresh, 0, sizeof fresh);
            ValueParamToText(reinterpret_cast<const uint8_t*>("\x03new"), fresh);

            // Set up only now, after the cache and both cells are built, so the count covers the
            // allocations of this one store.
            kzplat::FailStep(kzplat::StepKind::Allocation, nth);
            const bool stored = cache.Set(index, &fresh, &newFlag);
            // Read before the next line sets the failing step anew, and that line has to come
            // before the reads below, so they cannot be made to fail.
            const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
            kzplat::FailStep(kzplat::StepKind::Allocation, 0);

            ValueCell out;
            std::memset(&out, 0, sizeof out);
            uint8_t outFlag = 0;
            // The result is not checked, because a row whose store failed rightly gives false; the
            // outputs are compared instead.
            cache.Get(index, &out, &outFlag);
            if (stored) {
                EXPECT_EQ(CellText(out), "new");
                EXPECT_EQ(outFlag, newFlag);
            } else if (index == -1) {
                // The own value was first stored without a flag, so the old state is the text
                // "old" with flag 0. A new flag beside the old text would mean half a store.
                EXPECT_EQ(CellText(out), "old");
                EXPECT_EQ(outFlag, 0);
            } else {
                EXPECT_EQ(out.fType, ValueKind::kUndefined);
                EXPECT_EQ(outFlag, 0);
            }
            // The cell is used again for the next read, so the text it holds is released first.
            DisposeValue(out);
            // Row 0 was not the target of the store. It has to keep its value and flag whether the
            // store succeeded or not, also when the arrays were moved to grow.
            cache.Get(0, &out, &outFlag);
            EXPECT_EQ(CellText(out), "old");
            EXPECT_EQ(outFlag, oldFlag);
            DisposeValue(out);
            DisposeValue(old);
            DisposeValue(fresh);
            if (steps < nth) {
                EXPECT_TRUE(stored);
                break;
            }
            // Reached when an allocation did fail; the store must then report it and not claim
            // success.
            EXPECT_FALSE(stored);
        }
    }
}
} // namespace
