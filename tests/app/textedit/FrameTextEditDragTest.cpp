// Drag and drop of text-edit frames: which drags a frame takes, where a drop lands, what the
// owner's handler receives, and the auto-scroll of a drag near a field's edge.
#include "FrameTextEditTestSupport.h"

#include <kzmac/Events.h>

#include "textedit/VDropFrameLocatorVFrameTextEdit.h"
#include "ui/VDragDropDragger.h"

namespace {

using namespace kztextedit;

// Tests pair kUtxt with two-byte characters from Utf16 and kText with single Mac-encoded bytes, so
// the flavour type also says how the scrap's bytes must be read.
constexpr FourCharCode kUtxt = 0x75747874;
constexpr FourCharCode kText = 0x54455854;

// What RecordDrop saw, kept by the test that installed it. The offset starts at -2, which no test
// expects, so a handler that never ran cannot pass for one told of a drop at 0.
struct DropSeen {
    int calls = 0;
    int32_t offset = -2;
    std::u16string text;
    int32_t kind = 0;
    bool sameFrame = false;
    uint8_t flags[3] = {};
    bool insert = false; // the handler moves or copies the text as an owner does
};

// The data pointer is the DropSeen given to SetDropHandler, so that object must live as long as a
// drop can reach the frame. The info is recorded before DropText runs, so the test checks what
// arrived and not the state after the text has moved.
int32_t RecordDrop(VFrameTextEdit* frame, VFrameTextEditDropInfo* info, void* data) {
    auto* seen = static_cast<DropSeen*>(data);
    ++seen->calls;
    seen->offset = info->GetOffset();
    VText text;
    info->GetText(text);
    // Emptied first so that a second call would replace the text, not append to it.
    seen->text.clear();
    // VText counts its characters from 1, so the loop runs up to and including GetLength().
    for (int32_t i = 1; i <= text.GetLength(); ++i)
        seen->text.push_back(text.GetUniChar(i));
    seen->kind = info->GetKind();
    seen->sameFrame = info->IsSameFrame();
    for (int i = 0; i < 3; ++i)
        seen->flags[i] = info->GetFlag(i);
    // As an owner does: a drag within the frame moves its text, the option key copies it.
    if (seen->insert)
        frame->DropText(text, info->GetOffset(), info->IsSameFrame(), info->GetFlag(1) != 0);
    return 1;
}

class FrameDrag : public TextEditInputTest {
protected:
    // A drag from the frame (or from outside any frame) carrying the flavour.
    std::unique_ptr<VDragDropDragger> DragFrom(VFrame* source, FourCharCode type,
                                               const std::string& bytes) {
        // The click is a default one: no mouse-down lies behind these drags, and the tests call
        // the frame's drag steps directly.
        VClic click;
        auto drag = std::make_unique<VDragDropDragger>(source, click, 1024);
        // Type 0 leaves the scrap without a flavour, which is how the "no text flavour" row gets a
        // drag that the handler must not hear of.
        if (type)
            drag->GetScrap()->PutFlavor(type, bytes.data(), static_cast<int32_t>(bytes.size()));
        return drag;
    }
    static std::string Utf16(const std::u16string& text) {
        return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    }
    // The frame-local point just right of the offset's left edge, halfway down its line.
    static VPoint At(VFrameTextEdit* frame, int32_t offset) {
        int32_t h = 0, v = 0;
        frame->GetTextEngine()->PointFromOffset(offset, &h, &v);
        // One pixel into the character is still nearer its left edge than its right one when it is
        // wider than two pixels, so the point maps back to the same offset.
        return VPoint(h + 1, v + 5);
    }
};

// The refused rows each take a single bit out of kEditable, so a refusal can be put down to that
// option alone.
TEST_F(FrameDrag, DragsAreTakenOnlyWithTheOptionShownAndEnterable) {
    const struct {
        const char* name;
        uint32_t options;
        bool taken;
    } rows[] = {
        {"drag and drop, shown and enterable", kEditable, true},
        {"without drag and drop", kEditable & ~kTextEditDragAndDrop, false},
        {"hidden", kEditable & ~kTextEditVisible, false},
        {"not enterable", kEditable & ~kTextEditEnterable, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(row.options);
        // A null source stands for a drag from outside the frames; the answer then depends on the
        // options and the flavour, not on where the drag began.
        auto drag = DragFrom(nullptr, kUtxt, Utf16(u"x"));
        EXPECT_EQ(frame->CanAcceptDrag(drag.get(), VPoint(5, 5)), row.taken);
    }
}

// A move takes the text out first, so a drop offset behind the selection shrinks by its length. In
// "after it", "bc" leaves "adef", the drop offset 5 becomes 3, and the result is "adebcf" with 3
// to 5 selected. A drop touching the selection's end would change nothing and is not reported,
// unless the option key makes it a copy: "ef" dropped at 6 gives "abcdefef".
TEST_F(FrameDrag, ADropInsideTheSelectionChangesNothingElsewhereItMoves) {
    const struct {
        const char* name;
        int32_t start, end, dropOffset;
        bool option;
        std::u16string after;
        std::pair<int32_t, int32_t> selection;
        int calls;
    } rows[] = {
        {"inside the selection", 1, 3, 2, false, u"abcdef", {1, 3}, 0},
        {"after it", 1, 3, 5, false, u"adebcf", {3, 5}, 1},
        {"before it", 1, 3, 0, false, u"bcadef", {0, 2}, 1},
        {"at the text's end, right after the selection", 4, 6, 6, false, u"abcdef", {4, 6}, 0},
        {"there with the option key: a copy", 4, 6, 6, true, u"abcdefef", {6, 8}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(kEditable);
        const std::u16string text = u"abcdef";
        SetText(frame, text);
        frame->SetSelection(row.start, row.end);
        DropSeen seen;
        // The frame does not change its text by itself on a drop; without this the rows that
        // expect a move would find "abcdef" still there.
        seen.insert = true;
        frame->SetDropHandler(RecordDrop, &seen);
        // The scrap carries exactly the selected characters, as a real drag of the selection
        // would: for 1 to 3 that is "bc", four bytes.
        auto drag = DragFrom(frame, kUtxt,
                             Utf16(text.substr(static_cast<size_t>(row.start),
                                               static_cast<size_t>(row.end - row.start))));
        // The three booleans come back as GetFlag(0), GetFlag(1) and GetFlag(2) in this order; the
        // middle one is the option key that RecordDrop reads to choose between move and copy.
        DragDropInfo info(DragDropInfo::kDrop, false, row.option, false);
        const VPoint point = row.dropOffset == 0 ? VPoint(0, 5) : At(frame, row.dropOffset);
        frame->DragHookB(drag.get(), point, info);
        EXPECT_EQ(seen.calls, row.calls);
        EXPECT_EQ(TextOf(frame), row.after);
        EXPECT_EQ(Selection(frame), row.selection);
        // When the handler was not called, sameFrame still has its initial false and says nothing
        // about the drop.
        if (row.calls) {
            EXPECT_TRUE(seen.sameFrame);
        }
    }
}

// Both encodings must reach the handler as the same Unicode text: the Mac byte 0x8E arrives as
// U+00E9, and only GetKind tells which flavour it came from. The handler here leaves insert off,
// so it records and changes nothing.
TEST_F(FrameDrag, TheOwnersHandlerGetsTheDroppedText) {
    const struct {
        const char* name;
        FourCharCode type;
        std::string bytes;
        int calls;
        int32_t kind;
        std::u16string text;
    } rows[] = {
        {"Unicode text", kUtxt, Utf16(u"h\u00E9"), 1, kDropKindUnicode, u"h\u00E9"},
        {"Mac text", kText, "h\x8E", 1, kDropKindMacText, u"h\u00E9"},
        {"no text flavour", 0, "", 0, 0, u""},
    };
    // A separate source frame is what makes IsSameFrame false. It has to outlive the drags made
    // from it, so this loop does not clear fFrames between rows as other tests do.
    VFrameTextEdit* source = NewFrame(kEditable);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VFrameTextEdit* frame = NewFrame(kEditable);
        SetText(frame, u"abcdef");
        DropSeen seen;
        // SetDropHandler returns the handler it replaces; a new frame has none.
        EXPECT_EQ(frame->SetDropHandler(RecordDrop, &seen), nullptr);
        auto drag = DragFrom(source, row.type, row.bytes);
        // True, false, true is an uneven pattern, so a handler that got the flags in reverse
        // polarity or shifted by one would fail the checks below.
        DragDropInfo info(DragDropInfo::kDrop, true, false, true);
        frame->DragHookB(drag.get(), At(frame, 4), info);
        EXPECT_EQ(seen.calls, row.calls);
        if (!row.calls) continue;
        EXPECT_EQ(seen.kind, row.kind);
        EXPECT_EQ(seen.text, row.text);
        EXPECT_EQ(seen.offset, 4);
        EXPECT_FALSE(seen.sameFrame);
        EXPECT_EQ(seen.flags[0], 1);
        EXPECT_EQ(seen.flags[1], 0);
        EXPECT_EQ(seen.flags[2], 1);
        EXPECT_EQ(TextOf(frame), u"abcdef"); // the owner decides what the drop does
    }
}

// The third argument of DragHookA is the phase of the drag: 0 on entering, 1 on leaving, 2 while
// it moves inside the frame.
TEST_F(FrameDrag, EnteringSetsTheTargetAndTheCursorSaysCopyFromElsewhere) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    VFrameTextEdit* other = NewFrame(kEditable);
    SetText(frame, u"abc");
    auto drag = DragFrom(other, kUtxt, Utf16(u"x"));
    DragDropInfo info;
    frame->DragHookA(drag.get(), VPoint(3, 5), 0, info);
    int32_t h = 0, v = 0;
    frame->GetScreenOrigin(&h, &v);
    // The highlight region is in screen coordinates, hence the frame's screen origin. The frame is
    // 200 pixels wide, so h + 1 lies in it and h + 201 just past its right edge.
    EXPECT_TRUE(drag->GetHiliteRegion().ContainsPoint(VPoint(h + 1, v + 1)));
    EXPECT_FALSE(drag->GetHiliteRegion().ContainsPoint(VPoint(h + 201, v + 1)));
    EXPECT_TRUE(kzplat::IsCopyArrowCursor());
    // Leaving must put the plain arrow back, or the copy cursor would stay on over whatever lies
    // beyond the frame.
    frame->DragHookA(drag.get(), VPoint(3, 5), 1, info);
    EXPECT_TRUE(kzplat::IsArrowCursor());
    // A drag that began in this frame moves its text unless a key says otherwise, so the cursor
    // must not turn into the copy arrow.
    auto own = DragFrom(frame, kUtxt, Utf16(u"x"));
    frame->DragHookA(own.get(), VPoint(3, 5), 2, info);
    EXPECT_TRUE(kzplat::IsArrowCursor());
}

// The caret is checked twice over: by the offset the engine reports and by the pixels in the
// window, because a caret could be forgotten by the engine and still be left on the screen.
TEST_F(FrameDrag, TheDropCaretShowsWhereTheDropLandsAndGoesWhenTheDragLeaves) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    VFrameTextEdit* other = NewFrame(kEditable);
    SetText(frame, u"abcdef");
    frame->SetSelection(1, 3);
    Rect view{};
    frame->GetTextEngine()->GetViewRect(&view);
    // The caret's column, a few pixels down its line, in the window's port: inverted while
    // the caret shows there.
    auto pixelAt = [&](int32_t offset) {
        int32_t h = 0, v = 0;
        frame->GetTextEngine()->PointFromOffset(offset, &h, &v);
        return kzplat::PortPixel(GetWindowPort(Window()), static_cast<int16_t>(view.left + h),
                                 static_cast<int16_t>(view.top + v + 4));
    };
    // The colours are saved before a drag touches the frame; they are the reference that caretInk
    // compares with.
    uint32_t before[6] = {};
    for (int32_t i = 0; i < 6; ++i)
        before[i] = pixelAt(i);
    // Inverting flips all 24 colour bits, so white 0xFFFFFF turns into 0. Comparing with the saved
    // colour works whatever the pixel showed before, text or background.
    auto caretInk = [&](int32_t offset) { return pixelAt(offset) == (before[offset] ^ 0xFFFFFF); };
    const struct {
        const char* name;
        int32_t offset;
        bool shown;
    } rows[] = {
        {"past the selection", 5, true}, {"inside it: none", 2, false}, {"before it", 0, true}};
    auto drag = DragFrom(other, kUtxt, Utf16(u"x"));
    DragDropInfo info;
    // The rows share one drag and run in order: the second moves the drag from offset 5 into the
    // selection, so it also shows that a caret already on view is taken away.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VPoint point = row.offset == 0 ? VPoint(0, 5) : At(frame, row.offset);
        frame->DragHookA(drag.get(), point, 2, info);
        // ShownCaretOffset answers -1 when no drop caret is on view.
        EXPECT_EQ(frame->GetTextEngine()->ShownCaretOffset(), row.shown ? row.offset : -1);
        if (row.shown) {
            EXPECT_TRUE(caretInk(row.offset));
        }
    }
    // The last row left the caret at 0. It is brought back to 5 and asserted there, since
    // otherwise the check after leaving could pass without anything having been erased.
    frame->DragHookA(drag.get(), At(frame, 5), 2, info);
    ASSERT_TRUE(caretInk(5));
    frame->DragHookA(drag.get(), At(frame, 5), 1, info);
    EXPECT_EQ(frame->GetTextEngine()->ShownCaretOffset(), -1);
    EXPECT_FALSE(caretInk(5)); // erased
}

TEST_F(FrameDrag, AClickPlacesTheCaret) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    SetText(frame, u"abcdef");
    int32_t h = 0, v = 0, ph = 0, pv = 0;
    frame->GetScreenOrigin(&h, &v);
    frame->GetTextEngine()->PointFromOffset(4, &ph, &pv);
    EventRecord down{};
    down.what = mouseDown;
    down.when = TickCount();
    // An event's position is in screen coordinates and a Point lists v before h, so the frame's
    // origin and the engine's point are added up in that order.
    down.where = Point{static_cast<int16_t>(v + pv + 5), static_cast<int16_t>(h + ph + 1)};
    VClic click(down, Window());
    frame->Click(click);
    EXPECT_EQ(Selection(frame), std::make_pair(4, 4));
}

// The auto-scroll of a drag held near the right edge of a horizontally scrolling field.
class FrameAutoScroll : public FrameDrag {
protected:
    // Holds the mouse at the frame-local point from now for `ticks`, runs the drag's move
    // step, and answers how far the text scrolled.
    int32_t HoldAt(VFrameTextEdit* frame, const VPoint& local, uint32_t ticks) {
        // DragHookA does not return while it scrolls, so the whole mouse story is queued
        // beforehand: a mouse-down now, and a mouse-up stamped with the tick at which the button
        // is to be released.
        int32_t h = 0, v = 0;
        frame->GetScreenOrigin(&h, &v);
        const uint32_t now = TickCount();
        EventRecord down{};
        down.what = mouseDown;
        down.when = now;
        down.where =
            Point{static_cast<int16_t>(v + local.GetY()), static_cast<int16_t>(h + local.GetX())};
        kzplat::PostEvent(down);
        // The drag began with this mouse-down: it is no longer waiting.
        EventRecord taken{};
        GetNextEvent(mDownMask, &taken);
        EventRecord up = down;
        up.what = mouseUp;
        up.when = now + ticks;
        kzplat::PostEvent(up);
        auto drag = DragFrom(nullptr, kUtxt, Utf16(u"x"));
        DragDropInfo info;
        frame->DragHookA(drag.get(), local, 2, info);
        // Ticks spent inside the move step. Less than the time held means that it ended without
        // waiting for the button.
        fEnded = TickCount() - now;
        // A step that ended early can leave the mouse-up in the queue, where the next HoldAt would
        // meet it.
        FlushEvents(everyEvent, 0);
        int32_t originH = 0, originV = 0;
        // Scrolling pushes the start of the text to the left of the view: after 10 pixels offset 0
        // lies at -10, and the answer is 10.
        frame->GetTextEngine()->PointFromOffset(0, &originH, &originV);
        return -originH;
    }
    uint32_t fEnded = 0;
};

// A step due at the very tick of release does not happen: holding for 5 gives one step, holding
// for 6 gives two. Holding for 15 gives the five steps at 0, 5, 9, 12 and 14, and the one at 16
// comes too late.
TEST_F(FrameAutoScroll, StepsComeFasterDownToOneEveryTwoTicks) {
    // Steps at ticks 0, 5, 9, 12, 14, 16 …: each later one needs the button still down.
    const struct {
        uint32_t held;
        int steps;
    } rows[] = {{1, 1}, {5, 1}, {6, 2}, {9, 2}, {10, 3}, {12, 3}, {13, 4}, {15, 5}, {17, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.held);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(kEditable | kTextEditAutoScrollHorizontal, 100);
        // Long enough that the end of the text does not cut the scrolling short: the longest row
        // moves 6 steps of 5 pixels, 30 in all.
        SetText(frame, std::u16string(200, u'm'));
        // HoldAt measures from offset 0, so the text has to start unscrolled.
        frame->SetSelection(0, 0);
        // 5 pixels inside the right edge: each step scrolls 5 pixels.
        EXPECT_EQ(HoldAt(frame, VPoint(95, 5), row.held), 5 * row.steps);
    }
}

TEST_F(FrameAutoScroll, ScrollingStopsAtTheEndOfTheText) {
    VFrameTextEdit* frame = NewFrame(kEditable | kTextEditAutoScrollHorizontal, 100);
    SetText(frame, std::u16string(30, u'm'));
    int32_t textWidth = 0, textHeight = 0;
    frame->GetTextEngine()->Measure(&textWidth, &textHeight, nullptr, 0);
    // Over 150 pixels in a field of 100 leaves more than 50 to scroll, ten steps of 5, so that
    // stopping at the end differs from not scrolling at all.
    ASSERT_GT(textWidth, 150);
    const int32_t scrolled = HoldAt(frame, VPoint(95, 5), 100000);
    // The right edge of the view may not pass the end of the text, yet one more step would take it
    // there. With a width of 263, scrolling stops at 160: 260 still fits, 265 does not.
    EXPECT_LE(scrolled + 100, textWidth);
    EXPECT_GT(scrolled + 100 + 5, textWidth);
    EXPECT_LT(fEnded, 100000u); // it stopped by itself, the button still down
}

TEST_F(FrameAutoScroll, AFieldThatDoesNotScrollOnlyShowsTheCaret) {
    VFrameTextEdit* frame = NewFrame(kEditable, 100);
    SetText(frame, std::u16string(200, u'm'));
    frame->SetSelection(0, 0);
    EXPECT_EQ(HoldAt(frame, VPoint(95, 5), 50), 0);
    // Without the option the step must return before the button is released, not sit out the 50
    // ticks.
    EXPECT_LT(fEnded, 50u);
}

// The text-edit locator rejects what the plain one finds: over another kind of frame, or over the
// bare window, it answers null and does not go on to look for a text field nearby. FindDropFrame
// must agree with FindFrameAt on this.
TEST_F(FrameDrag, TheTextEditLocatorKeepsOnlyTextEditFrames) {
    VFrameTextEdit* frame = NewFrame(kEditable); // at (10, 10), 200 x 20
    const VRect plainBounds(10, 100, 50, 20);
    auto* plain = new VFrame(fWindow.get(), &plainBounds); // the window's to delete
    VDropFrameLocatorVFrameTextEdit textOnly;
    VDropFrameLocator any;
    EXPECT_EQ(textOnly.FindFrameAt(Window(), VPoint(15, 15)), frame);
    EXPECT_EQ(any.FindFrameAt(Window(), VPoint(15, 105)), plain);
    EXPECT_EQ(textOnly.FindFrameAt(Window(), VPoint(15, 105)), nullptr);
    // No frame covers this point, so the general locator answers with the window itself.
    EXPECT_EQ(any.FindFrameAt(Window(), VPoint(300, 200)), fWindow.get());
    EXPECT_EQ(textOnly.FindFrameAt(Window(), VPoint(300, 200)), nullptr);
    auto drag = DragFrom(nullptr, kUtxt, Utf16(u"x"));
    EXPECT_EQ(textOnly.FindDropFrame(drag.get(), Window(), VPoint(15, 15)), frame);
    EXPECT_EQ(textOnly.FindDropFrame(drag.get(), Window(), VPoint(15, 105)), nullptr);
    // Windows the framework does not own have no frames.
    const auto forged = reinterpret_cast<WindowRef>(uintptr_t{0x1234});
    // The second value points to no window at all, so a locator has to look the reference up among
    // the framework's windows before it reads anything through it.
    for (WindowRef window : {WindowRef{nullptr}, forged}) {
        EXPECT_EQ(any.FindFrameAt(window, VPoint(15, 15)), nullptr);
        EXPECT_EQ(textOnly.FindDropFrame(drag.get(), window, VPoint(15, 15)), nullptr);
    }
}

} // namespace
