// The text-edit frame's clipboard, undo, clearing and insertion, and a password frame's refusal
// to let its characters out.
#include "FrameTextEditTestSupport.h"

#include <kzmac/CoreGraphics.h>
#include <kzmac/Drag.h>

#include "toolbox/system/VClipScrap.h"
#include "ui/VDragDropDragger.h"

namespace {

using namespace kztextedit;

// Adds nothing to its base; it only gives these tests a suite name of their own.
class FrameClipboard : public TextEditInputTest {};

TEST_F(FrameClipboard, SingleLinePasteStopsAtTheFirstReturn) {
    const struct {
        const char* name;
        uint32_t options;
        std::u16string clip;
        std::u16string after;
    } rows[] = {
        {"single-line: the first line only", 0, u"a\rb", u"a"},
        {"single-line without a return: all", 0, u"ab", u"ab"},
        {"multi-line: all", kTextEditMultiLine, u"a\rb", u"a\rb"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fFrames.clear();
        VFrameTextEdit* frame = NewFrame(kEditable | row.options);
        // The size is in bytes, two for each UTF-16 unit: "a\rb" is 3 units and 6 bytes.
        PutClipboard(kScrapFlavorTypeUnicode, row.clip.data(), row.clip.size() * 2);
        // Cleared after the set-up, so that the flag seen below can come only from the paste.
        frame->SetChanged(false);
        frame->Paste();
        EXPECT_EQ(TextOf(frame), row.after);
        EXPECT_TRUE(frame->IsChanged());
    }
}

TEST_F(FrameClipboard, ADecomposedPasteEndsComposedWithTheSelectionKept) {
    VFrameTextEdit* frame = NewFrame(kEditable);
    SetText(frame, u"xy");
    frame->SetSelection(1, 1);
    // Two units, the letter and a combining acute accent, that compose to the single U+00E9.
    // Pasted at 1, they would leave the caret at 3 if it were still counted in decomposed units;
    // after composing it belongs at 2.
    const std::u16string decomposed = u"e\u0301";
    PutClipboard(kScrapFlavorTypeUnicode, decomposed.data(), decomposed.size() * 2);
    frame->Paste();
    EXPECT_EQ(TextOf(frame), u"x\u00E9y");
    // The caret stays after the pasted letter.
    EXPECT_EQ(Selection(frame), std::make_pair(2, 2));
}

TEST_F(FrameClipboard, CutCopyPasteUndoAndRedoThroughUnicodeText) {
    VFrameTextEdit* frame = NewFrame(kEditable | kTextEditMultiLine);
    SetText(frame, u"hello world");
    EXPECT_FALSE(frame->CanUndo());
    frame->SetSelection(0, 5);
    frame->SetChanged(false);
    frame->Copy();
    EXPECT_EQ(ClipboardUnicode(), u"hello");
    // A copy leaves the text alone and so must not mark the frame as changed, unlike the cut that
    // follows.
    EXPECT_FALSE(frame->IsChanged());

    frame->Cut();
    EXPECT_EQ(TextOf(frame), u" world");
    EXPECT_EQ(ClipboardUnicode(), u"hello");
    EXPECT_TRUE(frame->IsChanged());
    EXPECT_TRUE(frame->CanUndo());
    EXPECT_FALSE(frame->CanRedo());

    // " world" is 6 units long, so this puts the caret at its end.
    frame->SetSelection(6, 6);
    frame->Paste();
    EXPECT_EQ(TextOf(frame), u" worldhello");

    // Cleared again to show that an undo counts as a change in its own right.
    frame->SetChanged(false);
    frame->Undo();
    EXPECT_EQ(TextOf(frame), u" world");
    EXPECT_TRUE(frame->IsChanged());
    EXPECT_TRUE(frame->CanRedo());
    // The first undo took back the paste and this one takes back the cut, so each edit is a step
    // of its own. The two redos then replay them in order, cut before paste.
    frame->Undo();
    EXPECT_EQ(TextOf(frame), u"hello world");
    frame->Redo();
    frame->Redo();
    EXPECT_EQ(TextOf(frame), u" worldhello");
    EXPECT_FALSE(frame->CanRedo());
}

TEST_F(FrameClipboard, UndoWorksOnReadOnlyText) {
    VFrameTextEdit* frame = NewFrame(kEditable | kTextEditMultiLine);
    SetText(frame, u"abc");
    frame->SetSelection(0, 1);
    frame->Cut();
    // Set only after the cut, so that there is an edit to undo. The undo has to change text that
    // the user may not edit, and the option must still read as set afterwards.
    frame->SetOption(kTextEditReadOnly, true);
    EXPECT_TRUE(frame->CanUndo());
    frame->Undo();
    EXPECT_EQ(TextOf(frame), u"abc");
    EXPECT_EQ(frame->GetOption(kTextEditReadOnly), 1); // read-only is back
}

TEST_F(FrameClipboard, ClearAndInsert) {
    VFrameTextEdit* frame = NewFrame(kEditable | kTextEditMultiLine);
    SetText(frame, u"abcdef");
    frame->SetSelection(1, 3);
    // With false only the selected "bc" goes; with true, below, the whole text goes whatever the
    // selection.
    frame->Clear(false);
    EXPECT_EQ(TextOf(frame), u"adef");
    frame->Clear(true);
    EXPECT_EQ(TextOf(frame), u"");

    const struct {
        const char* name;
        // The offset counts in the text as it was before the drop. In the forward move, "bc" at 1
        // to 3 is taken out of "abcdef", so offset 5 becomes 3 in "adef" and the result is
        // "adeXYf". In the backward move the removed "de" lies after offset 1, which therefore
        // stays as it is.
        int32_t start, end, offset;
        bool move, copy;
        std::u16string after;
        std::pair<int32_t, int32_t> selection;
    } rows[] = {
        {"insertion selects the inserted text", 0, 0, 2, false, false, u"abXYcdef", {2, 4}},
        {"a copy leaves the selection's text", 4, 5, 1, true, true, u"aXYbcdef", {1, 3}},
        {"a move forward", 1, 3, 5, true, false, u"adeXYf", {3, 5}},
        {"a move backward", 3, 5, 1, true, false, u"aXYbcf", {1, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetText(frame, u"abcdef");
        frame->SetSelection(row.start, row.end);
        frame->SetChanged(false);
        // "XY" differs from the selected text, so the result shows apart what was inserted and
        // what was removed.
        frame->DropText(Text(u"XY"), row.offset, row.move, row.copy);
        EXPECT_EQ(TextOf(frame), row.after);
        EXPECT_EQ(Selection(frame), row.selection);
        EXPECT_TRUE(frame->IsChanged());
    }
}

// The selection image's pixels, row by row, through a drawing into a 32-bit port.
std::vector<uint32_t> ImagePixels(CGImageRef image) {
    std::vector<uint32_t> pixels;
    // A null image or a failed port gives an empty vector, not an error.
    if (!image) return pixels;
    const auto width = static_cast<int16_t>(CGImageGetWidth(image));
    const auto height = static_cast<int16_t>(CGImageGetHeight(image));
    // A Rect is ordered top, left, bottom, right, so the height comes before the width.
    const Rect bounds{0, 0, height, width};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return pixels;
    CGrafPtr saved = nullptr;
    GDHandle device = nullptr;
    // The current port and device are saved because drawing needs the new world to be current;
    // they are put back before that world is disposed of.
    GetGWorld(&saved, &device);
    SetGWorld(world, nullptr);
    // Gives a white background, so that transparent parts of the image read as 0xFFFFFF, the value
    // AnyInk takes for blank.
    EraseRect(&bounds);
    CGContextRef context = nullptr;
    QDBeginCGContext(world, &context);
    CGContextDrawImage(context, CGRectMake(0, 0, width, height), image);
    // The context is ended before the pixels are read, so that its drawing has reached the port.
    QDEndCGContext(world, &context);
    for (int16_t v = 0; v < height; ++v)
        for (int16_t h = 0; h < width; ++h)
            pixels.push_back(kzplat::PortPixel(world, h, v));
    SetGWorld(saved, device);
    DisposeGWorld(world);
    return pixels;
}

bool AnyInk(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels)
        if (p != 0xFFFFFF) return true;
    return false;
}

TEST_F(FrameClipboard, TheSelectionImageShowsTheSelectionWhereTheViewShowsIt) {
    VFrameTextEdit* frame = NewFrame(kEditable, 100);
    // Ink only at the start and at 36..38, which the view shows once scrolled to the end.
    SetText(frame, u"mm" + std::u16string(34, u' ') + u"mm" + std::u16string(4, u' '));
    // The text is 2 + 34 + 2 + 4 = 42 units long, so this selects its last two spaces and the
    // scroll brings the end into view.
    frame->SetSelection(40, 42);
    frame->ScrollToSelection(true, true, false);
    ASSERT_GT(frame->GetFirstVisibleOffset(), 0);
    const struct {
        const char* name;
        int32_t start, end;
        bool ink;
    } rows[] = {{"in the view", 36, 38, true}, {"scrolled out of it", 0, 2, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Selecting must not scroll by itself: if it did, the letters at 0 to 2 would come into
        // view and the second row would show ink.
        frame->SetSelection(row.start, row.end);
        CGImageRef image = frame->CreateSelectionImage();
        ASSERT_NE(image, nullptr);
        // The image has the same size in both rows, so it covers the view and not just the
        // selected characters.
        EXPECT_EQ(CGImageGetWidth(image), 100u);
        EXPECT_EQ(CGImageGetHeight(image), 20u);
        EXPECT_EQ(AnyInk(ImagePixels(image)), row.ink);
        CGImageRelease(image);
    }
}

TEST_F(FrameClipboard, ThePasswordNeverLeavesTheFrame) {
    // Six bullets, one for each letter of "secret", so that a plain frame showing them can serve
    // as the model for the password frame's image.
    const std::u16string bullets(6, u'\u2022');
    VFrameTextEdit* plain = NewFrame(kEditable);
    SetText(plain, bullets);
    plain->SelectAll();
    CGImageRef expected = plain->CreateSelectionImage();
    ASSERT_NE(expected, nullptr);
    const std::vector<uint32_t> expectedPixels = ImagePixels(expected);
    CGImageRelease(expected);
    // Without ink in the model, two blank images would compare equal and the check at the end of
    // the loop would prove nothing.
    ASSERT_TRUE(AnyInk(expectedPixels));

    const struct {
        const char* name;
        bool byFont;
    } rows[] = {{"option 0x200", false}, {"font 102", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VFrameTextEdit* frame = NewFrame(kEditable | (row.byFont ? 0 : kTextEditPassword));
        // No password option is passed for this row; choosing the font has to turn it on, as the
        // next assertion checks.
        if (row.byFont) frame->SetFont(kPasswordFontNumber, kTextEditScopeAll);
        ASSERT_EQ(frame->GetOption(kTextEditPassword), 1);
        SetText(frame, u"secret");
        frame->SelectAll();
        // A known text on the clipboard shows a refused copy or cut to leave the old contents,
        // rather than emptying them.
        const std::u16string before = u"before";
        PutClipboard(kScrapFlavorTypeUnicode, before.data(), before.size() * 2);

        frame->Copy();
        EXPECT_EQ(ClipboardUnicode(), before);
        // The frame refuses by itself, not only its engine: with the echo turned off on the
        // engine's object, which would then copy, the clipboard is still as it was.
        ASSERT_NE(frame->GetTextEngine(), nullptr);
        TXNObject object = frame->GetTextEngine()->GetTXNObject();
        ASSERT_EQ(TXNEchoMode(object, 0, 0, false), noErr);
        frame->Copy();
        EXPECT_EQ(ClipboardUnicode(), before);
        frame->Cut();
        EXPECT_EQ(ClipboardUnicode(), before);
        EXPECT_EQ(TextOf(frame), u"secret");
        // The echo goes back on so that the cut is also refused in the frame's normal state, and
        // so that the image made further down shows bullets.
        ASSERT_EQ(TXNEchoMode(object, kPasswordEchoCharacter, kPasswordEchoEncoding, true), noErr);
        frame->SetChanged(false);
        frame->Cut();
        EXPECT_EQ(ClipboardUnicode(), before);
        EXPECT_EQ(TextOf(frame), u"secret");
        EXPECT_FALSE(frame->IsChanged());

        // A drag out of the frame carries nothing.
        VClic click;
        VDragDropDragger drag(frame, click, 1024);
        ASSERT_NE(drag.GetScrap(), nullptr);
        EXPECT_FALSE(frame->AddSelectionToDrag(drag.GetScrap()));
        // Besides returning false, the refusal must leave no flavor behind, not even an empty one.
        EXPECT_EQ(drag.GetScrap()->CountFlavorTypes(), 0);
        // Nor does another frame take a drag that comes from it.
        EXPECT_FALSE(plain->CanAcceptDrag(&drag, VPoint(5, 5)));

        // The drag image shows bullets.
        CGImageRef image = frame->CreateSelectionImage();
        ASSERT_NE(image, nullptr);
        // Pixel equality with the bullets of the plain frame means that neither the letters nor
        // their widths show.
        EXPECT_EQ(ImagePixels(image), expectedPixels);
        CGImageRelease(image);
    }

    // A plain frame's selection goes on a drag as Unicode text.
    SetText(plain, u"open");
    // Positions 1 to 3 of "open" are "pe". This is the counterpart to the refusals above: the same
    // call does fill the scrap when the frame is not a password frame.
    plain->SetSelection(1, 3);
    VClic click;
    VDragDropDragger drag(plain, click, 1024);
    ASSERT_TRUE(plain->AddSelectionToDrag(drag.GetScrap()));
    Handle data = drag.GetScrap()->GetFlavorData(kFlavorUnicodeText);
    ASSERT_NE(data, nullptr);
    // The data has no terminator, so the length comes from the handle: 4 bytes make 2 units.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(*data), GetHandleSize(data) / 2),
              u"pe");
    DisposeHandle(data);
}

} // namespace
