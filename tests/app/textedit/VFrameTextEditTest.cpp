/*
 * Checks a text-edit frame from outside: options are set, text, styles and views are changed, and
 * the result is read back through the frame or through the engine it holds. The frames are mostly
 * windowless, and the helpers convert between UTF-16 strings, VText and Pascal strings so that
 * expectations can be written as literals. The fixture clears process-wide state around each test
 * and lends a small white offscreen world, into which drawing tests draw before they compare
 * pixels. A test that draws calls World() first, because that call both erases the world and makes
 * it the current port. The last test makes allocations fail one after another and calls the frame
 * although its engine has no text object.
 */
#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/painters/ScreenPainters.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VUniString.h"
#include "ui/VKeySwitch.h"
#include "ui/VView.h"

namespace {

// The units go in as a pointer and a count, so no terminator is needed and an empty string gives a
// count of 0.
VText Text(const std::u16string& units) {
    VText text;
    text.SetFromUniBlock(reinterpret_cast<const UniChar*>(units.data()), 0,
                         static_cast<int32_t>(units.size()), nullptr);
    return text;
}

std::u16string Units(const VString& text) {
    // The string gets its full length before the copy, because ToUniBlock writes straight into its
    // storage. Empty text skips the copy and returns an empty string.
    std::u16string units(static_cast<size_t>(text.GetLength()), u'\0');
    if (!units.empty())
        const_cast<VString&>(text).ToUniBlock(reinterpret_cast<UniChar*>(units.data()), 0,
                                              text.GetLength(), nullptr);
    return units;
}

// The range 0 to -1 asks for the whole text, so callers need not know its length.
std::u16string TextOf(VFrameTextEdit& frame) {
    VText text;
    frame.GetText(text, 0, -1);
    return Units(text);
}

// GetFNum takes a Pascal string: the length in byte 0, then the characters. "Geneva" gives 6
// followed by six bytes. The length has to fit one byte, so names are limited to 255 characters.
int16_t FontNumber(const char* name) {
    Str255 pascal = {0};
    pascal[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pascal + 1, name, pascal[0]);
    int16_t number = 0;
    GetFNum(pascal, &number);
    return number;
}

// A result other than noErr becomes a text that matches no font name used here, so a comparison
// fails with a readable message instead of showing an empty name.
std::string FontName(VTextEngine& engine) {
    Str255 name = {0};
    if (engine.GetFont(name, nullptr, nullptr) != noErr) return "(mixed)";
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The result code is not looked at: if the engine writes no size, the -1 stays and a comparison
// with a real size fails.
int32_t FontSize(VTextEngine& engine) {
    int32_t size = -1;
    engine.GetFont(nullptr, &size, nullptr);
    return size;
}

// Process-wide settings are reset both before and after a test, so neither an earlier test nor one
// that stopped half way can influence the next.
class FrameTextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTextEngine::ResetProcessState();
        kzplat::SetBoxGlyphs(true);
        SetInlineInputPending(false);
    }
    void TearDown() override {
        // The world exists only if the test called World(), hence the check.
        if (fWorld) DisposeGWorld(fWorld);
        kzplat::SetBoxGlyphs(false);
        SetInlineInputPending(false);
        VTextEngine::ResetProcessState();
    }
    // A white 32-bit world as the current port.
    GWorldPtr World() {
        // The world is made on the first call and reused later, so pictures taken in one test have
        // the same size and can be compared directly.
        if (!fWorld) {
            const Rect bounds{0, 0, 60, 200};
            EXPECT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        }
        // EraseRect paints in the current port, so the world must be made current first. A Rect
        // lists top, left, bottom, right: this one is 60 rows high and 200 columns wide.
        SetGWorld(fWorld, nullptr);
        const Rect all{0, 0, 60, 200};
        EraseRect(&all);
        return fWorld;
    }
    // The pixels come row by row, 60 x 200 = 12000 values, with column h of row v at index v * 200
    // + h. World() must have run, since fWorld is read as it stands.
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> pixels;
        for (int16_t v = 0; v < 60; ++v)
            for (int16_t h = 0; h < 200; ++h)
                pixels.push_back(kzplat::PortPixel(fWorld, h, v));
        return pixels;
    }
    // Compares with the white that World() leaves, so it tells whether something was drawn since
    // the last erase.
    bool Blank() {
        for (uint32_t p : Pixels())
            if (p != 0xFFFFFF) return false;
        return true;
    }

    GWorldPtr fWorld = nullptr;
};

// These are left, top, width and height, not four edges: the view reaches from 10 to 130 across
// and from 10 to 30 down.
const VRect kBounds(10, 10, 120, 20);

// --- the option word ---

TEST(FrameTextEditOptions, CreationFlagsShiftTheLowBitsAndDropVisibility) {
    struct Row {
        uint32_t options;
        uint32_t flags;
    };
    // The low 18 bits move up by one place, bit 0x40000 disappears, and the bits from 0x80000 up
    // stay where they are. So 0x80045 splits into 0x80000, kept, and 0x45, which becomes 0x8A. In
    // the last row the low bits 0x3FFFF become 0x7FFFE, where 0x40000 is set by option 0x20000 and
    // not by the option of the same value.
    const Row rows[] = {
        {0x1, 0x2},
        {0x2, 0x4},
        {0x40, 0x80},
        {0x20000, 0x40000},
        {0x40000, 0},
        {0x80000, 0x80000},
        {0x200000, 0x200000},
        {0x400000, 0x400000},
        {0x800000, 0x800000},
        {0x80045, 0x8008A},
        {0xFFFFFF, 0xF80000 | 0x7FFFE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TextEditCreationFlags(row.options), row.flags) << std::hex << row.options;
}

TEST(FrameTextEditOptions, ColoursPackWithRedLowest) {
    // Packing keeps one byte of each 16-bit component: red 0xFF at the bottom, green 0x80 in the
    // middle, blue 0x01 on top. Unpacking doubles the byte, 0x80 to 0x8080. The components here
    // have two equal bytes, so the round trip is exact.
    const RGBColor color{0xFFFF, 0x8080, 0x0101};
    EXPECT_EQ(PackTextEditColor(color), 0x0180FFu);
    const RGBColor back = UnpackTextEditColor(0x0180FF);
    EXPECT_EQ(back.red, 0xFFFF);
    EXPECT_EQ(back.green, 0x8080);
    EXPECT_EQ(back.blue, 0x0101);
}

TEST_F(FrameTextEditTest, EveryOptionBitSetsAndReadsBack) {
    // What each bit reads after being set on and then off, on a windowless frame.
    struct Row {
        uint32_t bit;
        int32_t on;
        int32_t off;
    };
    // A row with 0 twice is an option that reads 0 even after it was set. A row with 1 twice reads
    // 1 even after it was cleared.
    const Row rows[] = {
        {0x1, 1, 0},
        {0x2, 1, 0},
        {0x4, 1, 0},
        {0x8, 1, 0},
        {0x10, 1, 0},
        {0x20, 0, 0},
        {0x40, 1, 0},
        {0x80, 1, 0},
        {0x100, 1, 0},
        {0x200, 1, 0},
        {0x400, 1, 0},
        {0x800, 0, 0},
        {0x1000, 1, 0},
        {0x2000, 1, 1},
        {0x4000, 1, 0},
        {0x8000, 0, 0},
        {0x10000, 0, 0},
        {0x40000, 1, 0},
        {0x80000, 1, 0},
        {0x100000, 1, 0},
        {0x200000, 0, 0},
        {0x400000, 0, 0},
        {0x800000, 1, 0},
        // Enterable: a windowless engine always stays writable.
        {0x20000, 1, 1},
    };
    for (const Row& row : rows) {
        // A new frame for each row keeps a bit set in one row from showing up in the reading of
        // another.
        VFrameTextEdit frame(nullptr, 0, &kBounds);
        frame.SetOption(row.bit, true);
        EXPECT_EQ(frame.GetOption(row.bit), row.on) << std::hex << row.bit;
        frame.SetOption(row.bit, false);
        EXPECT_EQ(frame.GetOption(row.bit), row.off) << std::hex << row.bit;
    }
    // Drag and drop reads its creation value whatever is set.
    VFrameTextEdit dragging(nullptr, kTextEditDragAndDrop, &kBounds);
    dragging.SetOption(kTextEditDragAndDrop, false);
    EXPECT_EQ(dragging.GetOption(kTextEditDragAndDrop), 1);
    // Anything that is not one known bit reads 0 and sets nothing.
    for (uint32_t value : {0u, 0x3u, 0x1000000u, 0x80000000u, 0x40040u}) {
        // 0x3 and 0x40040 combine bits that are known singly; such a word is refused whole and not
        // applied bit by bit.
        dragging.SetOption(value, true);
        EXPECT_EQ(dragging.GetOption(value), 0) << std::hex << value;
    }
    EXPECT_EQ(dragging.GetOption(kTextEditStaticWhenInactive), 0);
}

TEST_F(FrameTextEditTest, SetOptionsAndGetOptionsRoundTrip) {
    // The bits that read a constant: 0x2000 always, enterable on a windowless frame; the
    // bits that read 0 drop out.
    struct Row {
        uint32_t set;
        uint32_t read;
    };
    const Row rows[] = {
        {0, 0x22000},
        {0x1 | 0x4 | 0x40000 | 0x80000, 0x1 | 0x4 | 0x40000 | 0x80000 | 0x22000},
        // Read-only comes before enterable, which keeps it, also on a windowless frame: the
        // frame reads read-only and not enterable.
        {0x2 | 0x8 | 0x10 | 0x20 | 0x200 | 0x400, 0x2 | 0x8 | 0x10 | 0x200 | 0x400 | 0x2000},
        {0x80 | 0x100 | 0x1000 | 0x4000 | 0x100000 | 0x800000,
         0x80 | 0x100 | 0x1000 | 0x4000 | 0x100000 | 0x800000 | 0x22000},
        {0x800 | 0x8000 | 0x10000 | 0x200000 | 0x400000, 0x22000},
    };
    for (const Row& row : rows) {
        // The frame starts with two bits that most rows do not contain, so SetOptions has to clear
        // as well as set. With the word 0, the reading is 0x22000 and both starting bits are gone.
        VFrameTextEdit frame(nullptr, 0x1 | 0x40, &kBounds);
        frame.SetOptions(row.set);
        EXPECT_EQ(frame.GetOptions(), row.read) << std::hex << row.set;
    }
}

TEST_F(FrameTextEditTest, TheFramesOptionWordComesFromCreation) {
    // The word given at creation reads back together with the two constant bits 0x20000 and 0x2000
    // of a windowless frame. The engine is asked as well, to show that the bits reached it.
    VFrameTextEdit frame(nullptr, 0x80045 | kTextEditVisible, &kBounds);
    EXPECT_EQ(frame.GetOptions(), 0x80045u | kTextEditVisible | 0x22000u);
    EXPECT_TRUE(frame.GetTextEngine()->IsMultiLine());
    EXPECT_TRUE(frame.GetTextEngine()->IsStaticWhenInactive());
}

// --- the multi-line change ---

TEST_F(FrameTextEditTest, AMultiLineChangeKeepsWhatTheUserSees) {
    // Gives a single-line frame a distinct value for each property the user can see, switches it
    // to several lines, and reads the values back from the engine it then has.
    VFrameTextEdit frame(nullptr, kTextEditVisible, &kBounds);
    VTextEngine* single = frame.GetTextEngine();
    frame.SetOption(kTextEditMultiLine, false); // the current value: nothing happens
    EXPECT_EQ(frame.GetTextEngine(), single);

    frame.SetText(Text(u"hello world"), false);
    frame.SetFont(FontNumber("Geneva"), kTextEditScopeAll);
    frame.SetFontSize(18, kTextEditScopeAll);
    frame.SetBold(true, kTextEditScopeAll);
    frame.SetTextColorRGB(0x203040, kTextEditScopeAll);
    frame.SetBackColor(0x00E0F0);
    frame.SetAlignment(kAlignRight, false);
    frame.Focus(true);
    frame.SetSelection(2, 5);
    // This comes last before the switch, so the flag has the value given here, whatever the calls
    // above did to it.
    frame.SetChanged(true);

    frame.SetOption(kTextEditMultiLine, true);
    // The engine is fetched again after the switch, because the frame need not keep the one it
    // had. The same goes for the switch back further down.
    VTextEngine* multi = frame.GetTextEngine();
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->IsMultiLine());
    EXPECT_EQ(frame.GetOption(kTextEditMultiLine), 1);
    // Word wrap was not asked for; it comes with several lines. Going back to one line turns it
    // off again and leaves horizontal scrolling on.
    EXPECT_EQ(frame.GetOption(kTextEditWordWrap), 1);
    EXPECT_EQ(TextOf(frame), u"hello world");
    int32_t start = -1, end = -1;
    frame.GetSelection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(FontName(*multi), "Geneva");
    EXPECT_EQ(FontSize(*multi), 18);
    int16_t bold = -1;
    // The answer 0 means the selection is uniform and the value was written; a mixed selection
    // answers 1 instead. So both the answer and the value are checked.
    EXPECT_EQ(frame.GetBold(&bold, kTextEditScopeSelection), 0);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(multi->GetColor(), 0x203040u);
    EXPECT_EQ(multi->GetBackgroundColor(), 0x00E0F0u);
    EXPECT_EQ(frame.GetAlignment(), kAlignRight);
    EXPECT_TRUE(multi->IsFocused());
    EXPECT_TRUE(multi->IsVisible());
    EXPECT_TRUE(frame.IsChanged());

    // Back to one line: the flag keeps its value, cleared this time.
    frame.SetChanged(false);
    frame.SetOption(kTextEditMultiLine, false);
    EXPECT_FALSE(frame.GetTextEngine()->IsMultiLine());
    EXPECT_EQ(frame.GetOption(kTextEditWordWrap), 0);
    EXPECT_EQ(frame.GetOption(kTextEditAutoScrollHorizontal), 1);
    EXPECT_EQ(TextOf(frame), u"hello world");
    EXPECT_FALSE(frame.IsChanged());
}

TEST_F(FrameTextEditTest, AMultiLineChangeDuringInlineInputMarksTheFrameChanged) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    // The test above shows that the switch alone leaves the changed flag as it was, so the mark
    // expected here comes from the pending input. The pending state is process-wide, which is why
    // the fixture clears it on both sides.
    SetInlineInputPending(true);
    frame.SetOption(kTextEditMultiLine, true);
    EXPECT_TRUE(frame.IsChanged());
    EXPECT_FALSE(IsInlineInputPending());
}

// --- fonts, styles, colours and alignment ---

TEST_F(FrameTextEditTest, FontOneHundredTwoTurnsThePasswordOnAndOff) {
    // This font number works as a switch for the password option and not as a font. Setting it
    // twice leaves the option on, so it is no toggle; setting an ordinary font turns the option
    // off and applies that font.
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    frame.SetFont(kPasswordFontNumber, kTextEditScopeAll);
    EXPECT_EQ(frame.GetOption(kTextEditPassword), 1);
    frame.SetFont(kPasswordFontNumber, kTextEditScopeSelection);
    EXPECT_EQ(frame.GetOption(kTextEditPassword), 1);
    frame.SetFont(FontNumber("Monaco"), kTextEditScopeAll);
    EXPECT_EQ(frame.GetOption(kTextEditPassword), 0);
    EXPECT_EQ(FontName(*frame.GetTextEngine()), "Monaco");
    // Another scope does nothing at all.
    frame.SetFont(kPasswordFontNumber, 2);
    EXPECT_EQ(frame.GetOption(kTextEditPassword), 0);
}

TEST_F(FrameTextEditTest, SizeZeroGivesTwelve) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    frame.SetText(Text(u"abc"), false);
    for (int32_t scope : {kTextEditScopeAll, kTextEditScopeSelection}) {
        // The whole text is selected again before each step, since one scope works on the
        // selection and the size is read from it. Size 20 goes in first, so the 12 cannot be a
        // default or a leftover of the previous pass.
        frame.SelectAll();
        frame.SetFontSize(20, kTextEditScopeAll);
        frame.SelectAll();
        frame.SetFontSize(0, scope);
        frame.SelectAll();
        EXPECT_EQ(FontSize(*frame.GetTextEngine()), 12) << scope;
    }
}

TEST_F(FrameTextEditTest, AlignmentIsRememberedUnlessForced) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    // -1 means that no code is remembered, so the first unforced call has to apply.
    EXPECT_EQ(frame.GetRememberedAlignment(), -1);
    frame.SetAlignment(kAlignRight, false);
    EXPECT_EQ(frame.GetAlignment(), kAlignRight);
    EXPECT_EQ(frame.GetRememberedAlignment(), kAlignRight);
    // Behind the frame's back the engine goes left; the remembered code again does nothing.
    frame.GetTextEngine()->Justify(kAlignLeft, true);
    frame.SetAlignment(kAlignRight, false);
    EXPECT_EQ(frame.GetAlignment(), kAlignLeft);
    // Forced, it applies and forgets the code, so the next unforced set applies too.
    frame.SetAlignment(kAlignRight, true);
    EXPECT_EQ(frame.GetAlignment(), kAlignRight);
    EXPECT_EQ(frame.GetRememberedAlignment(), -1);
    frame.GetTextEngine()->Justify(kAlignLeft, true);
    frame.SetAlignment(kAlignRight, false);
    EXPECT_EQ(frame.GetAlignment(), kAlignRight);
    // Codes outside 1 to 3 are the default.
    frame.SetAlignment(7, false);
    EXPECT_EQ(frame.GetAlignment(), kAlignDefault);
    // The code is remembered as it was given, not as it was applied: 7 stays 7 while the engine
    // uses the default. The next call passes a different code and therefore takes effect.
    EXPECT_EQ(frame.GetRememberedAlignment(), 7);
    frame.SetAlignment(kAlignCentred, false);
    EXPECT_EQ(frame.GetAlignment(), kAlignCentred);
}

TEST_F(FrameTextEditTest, APartlyBoldSelectionAnswersOneAndLeavesTheValue) {
    // The frame is created styled, so that bold can cover part of the text. Characters 0 and 1
    // become bold, 2 and 3 stay plain, and a selection of 0 to 4 is mixed.
    VFrameTextEdit frame(nullptr, kTextEditStyled, &kBounds);
    frame.SetText(Text(u"abcd"), false);
    frame.SetSelection(0, 2);
    frame.SetBold(true, kTextEditScopeSelection);
    frame.SetSelection(0, 4);
    // 7 is neither on nor off, so it shows whether the call wrote to the value.
    int16_t value = 7;
    EXPECT_EQ(frame.GetBold(&value, kTextEditScopeSelection), 1);
    EXPECT_EQ(value, 7);
    frame.SetSelection(0, 2);
    EXPECT_EQ(frame.GetBold(&value, kTextEditScopeSelection), 0);
    EXPECT_EQ(value, 1);
    frame.SetSelection(2, 4);
    EXPECT_EQ(frame.GetBold(&value, kTextEditScopeSelection), 0);
    EXPECT_EQ(value, 0);
    // The whole-text scope ends with the bit as asked over all the text.
    frame.SetItalic(true, kTextEditScopeAll);
    // The halves still differ in bold, so italic is read for 0 to 2 and for 2 to 4 separately.
    for (int32_t start : {0, 2}) {
        frame.SetSelection(start, start + 2);
        value = 0;
        EXPECT_EQ(frame.GetItalic(&value, kTextEditScopeAll), 0) << start;
        EXPECT_EQ(value, 1) << start;
    }
    frame.SetUnderline(true, 5); // another scope: nothing
    EXPECT_EQ(frame.GetUnderline(&value, kTextEditScopeAll), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(FrameTextEditTest, TheSameWholeTextColourChangesNothing) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    frame.SetText(Text(u"abc"), false);
    // Whether the style is current tells if a call did any work. Drawing makes it current, the
    // same colour for the whole text leaves it so, and the same colour for the selection makes it
    // stale.
    const RGBColor color = UnpackTextEditColor(0x102030);
    frame.SetTextColor(color, kTextEditScopeAll);
    // With no painter given, the drawing needs a current port, and World() provides one.
    World();
    frame.DrawTextInRect(nullptr, kBounds, false, nullptr);
    EXPECT_TRUE(frame.GetTextEngine()->IsStyleCurrent());
    frame.SetTextColorRGB(0x102030, kTextEditScopeAll);
    EXPECT_TRUE(frame.GetTextEngine()->IsStyleCurrent());
    frame.SetTextColorRGB(0x102030, kTextEditScopeSelection);
    EXPECT_FALSE(frame.GetTextEngine()->IsStyleCurrent());
    frame.SetBackColorRGB(UnpackTextEditColor(0x0000FF));
    EXPECT_EQ(frame.GetTextEngine()->GetBackgroundColor(), 0x0000FFu);
}

// --- text in and out ---

TEST_F(FrameTextEditTest, GetTextToMinusOneCountsToTheEnd) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    frame.SetText(Text(u"hello"), false);
    // The old content shows that GetText replaces the text it is given and does not append to it.
    VText part = Text(u"junk");
    // In "hello" the range from 2 to the end holds 5 - 2 = 3 characters, and the call returns that
    // count.
    EXPECT_EQ(frame.GetText(part, 2, -1), 3);
    EXPECT_EQ(Units(part), u"llo");
    EXPECT_EQ(frame.GetText(part, 1, 3), 2);
    EXPECT_EQ(Units(part), u"el");
    // Replacing the selection only.
    frame.SetSelection(0, 1);
    frame.SetText(Text(u"J"), true);
    EXPECT_EQ(TextOf(frame), u"Jello");
}

TEST_F(FrameTextEditTest, ActivationTurnsTheStaticOptionOffAndBack) {
    VFrameTextEdit frame(nullptr, kTextEditStaticWhenInactive, &kBounds);
    // The static option goes off while the frame has the focus and comes back when it leaves. The
    // second frame shows that losing the focus restores the earlier value, and does not turn on an
    // option that was off.
    frame.GainFocus();
    EXPECT_TRUE(frame.GetTextEngine()->IsFocused());
    EXPECT_EQ(frame.GetOption(kTextEditStaticWhenInactive), 0);
    frame.LoseFocus(nullptr);
    EXPECT_FALSE(frame.GetTextEngine()->IsFocused());
    EXPECT_EQ(frame.GetOption(kTextEditStaticWhenInactive), 1);

    VFrameTextEdit plain(nullptr, 0, &kBounds);
    plain.GainFocus();
    plain.LoseFocus(nullptr);
    EXPECT_EQ(plain.GetOption(kTextEditStaticWhenInactive), 0);
}

TEST_F(FrameTextEditTest, MovesAndResizesCarryTheEngineView) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    Rect view;
    frame.GetTextEngine()->GetViewRect(&view);
    EXPECT_EQ(view.left, 10);
    EXPECT_EQ(view.top, 10);
    EXPECT_EQ(view.right, 130);
    EXPECT_EQ(view.bottom, 30);
    // The view's right and bottom are position plus size: 30 + 50 = 80 and 5 + 40 = 45.
    frame.SetPosition(30, 5, false);
    frame.SetSize(50, 40, false);
    frame.GetTextEngine()->GetViewRect(&view);
    EXPECT_EQ(view.left, 30);
    EXPECT_EQ(view.top, 5);
    EXPECT_EQ(view.right, 80);
    EXPECT_EQ(view.bottom, 45);
    // Without bounds the view is empty.
    VFrameTextEdit empty(nullptr, 0, nullptr);
    empty.GetTextEngine()->GetViewRect(&view);
    EXPECT_EQ(view.right - view.left, 0);
    EXPECT_EQ(view.bottom - view.top, 0);
}

TEST_F(FrameTextEditTest, TheViewLiesAtTheParentsWindowOrigin) {
    VView root(nullptr);
    root.SetSize(400, 300, false);
    VView* inner = new VView(&root);
    // The frame's position counts from its parent, the engine's view from the window: 5 + 10 = 15
    // across and 7 + 10 = 17 down. After the move it is 5 + 20 = 25 and 7 + 30 = 37, with the size
    // unchanged.
    inner->SetPosition(5, 7, false);
    auto* frame = new VFrameTextEdit(inner, 0, &kBounds); // the views own it
    Rect view;
    frame->GetTextEngine()->GetViewRect(&view);
    EXPECT_EQ(view.left, 15);
    EXPECT_EQ(view.top, 17);
    EXPECT_EQ(view.right, 135);
    EXPECT_EQ(view.bottom, 37);
    frame->SetPosition(20, 30, false);
    frame->GetTextEngine()->GetViewRect(&view);
    EXPECT_EQ(view.left, 25);
    EXPECT_EQ(view.top, 37);
    EXPECT_EQ(view.right, 145);
    EXPECT_EQ(view.bottom, 57);
}

TEST_F(FrameTextEditTest, TheDragPropertiesTakeTheFramesOwnEntry) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    VDragDropProperties* properties = frame.GetDragDropProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->GetAttributes(), kTextEditDragAttributes);
    EXPECT_EQ(properties->CountEntries(false, false), 1);
    // The entry is found by this name, so the literal must match the one the frame registers,
    // underscores included.
    const VText name = Text(u"__VFrameTextEdit__");
    EXPECT_EQ(properties->GetOfferFlag(name), 1);
    EXPECT_EQ(properties->GetAcceptFlag(name), 1);
}

TEST_F(FrameTextEditTest, MeasuringStartsAtZeroAndMeasuresTheGivenOrOwnText) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    frame.SetText(Text(u"abcdef"), false);
    // The -1 values show that both results are written.
    int32_t ownWidth = -1, ownHeight = -1;
    frame.MeasureText(&ownWidth, &ownHeight, nullptr);
    EXPECT_GT(ownWidth, 0);
    EXPECT_GT(ownHeight, 0);
    int32_t width = -1, height = -1;
    const VText longer = Text(u"abcdefabcdef");
    frame.MeasureText(&width, &height, &longer);
    EXPECT_GT(width, ownWidth);
    // An empty text is still a given text: it measures narrower than the frame's own six
    // characters. A null pointer is what selects the frame's own text.
    const VText empty;
    frame.MeasureText(&width, &height, &empty);
    EXPECT_LT(width, ownWidth);
}

TEST_F(FrameTextEditTest, APasswordFrameDrawsOneBulletPerCharacter) {
    kzplat::SetBoxGlyphs(false); // the outline font: a bullet and a letter differ
    VFrameTextEdit password(nullptr, 0, &kBounds);
    // The three texts used here, "secret", "abcdef" and "qwerty", have six characters each, so
    // masked they must give the same picture.
    password.SetText(Text(u"secret"), false);
    password.SetFont(kPasswordFontNumber, kTextEditScopeAll);
    World();
    password.DrawTextInRect(nullptr, kBounds, false, nullptr);
    const std::vector<uint32_t> drawn = Pixels();
    // Without this check, two pictures with nothing drawn would pass as equal.
    EXPECT_FALSE(Blank());
    // The same frame with another text of as many characters draws the same bullets.
    password.SetText(Text(u"abcdef"), false);
    World();
    password.DrawTextInRect(nullptr, kBounds, false, nullptr);
    EXPECT_EQ(Pixels(), drawn);
    // A given text is masked too.
    const VText given = Text(u"qwerty");
    World();
    password.DrawTextInRect(nullptr, kBounds, false, &given);
    EXPECT_EQ(Pixels(), drawn);
    // In the clear it differs.
    password.SetFont(0, kTextEditScopeAll);
    password.SetText(Text(u"secret"), false);
    World();
    password.DrawTextInRect(nullptr, kBounds, false, nullptr);
    EXPECT_NE(Pixels(), drawn);
}

TEST_F(FrameTextEditTest, AnInactiveStaticFrameDrawsItsTextIntoThePaintersPort) {
    VOffscreenPainter painter(200, 60, 32);
    ASSERT_NE(painter.GetWorld(), nullptr);
    // The painter has a world of its own, so the pixels are read from that one and not from the
    // fixture's.
    CGrafPtr port = reinterpret_cast<CGrafPtr>(painter.GetWorld());
    auto ink = [&] {
        for (int16_t v = 0; v < 60; ++v)
            for (int16_t h = 0; h < 200; ++h)
                if (kzplat::PortPixel(port, h, v) != 0xFFFFFF) return true;
        return false;
    };
    // The world is made white before the frame draws, since ink is recognised as a pixel that is
    // not white.
    SetGWorld(painter.GetWorld(), nullptr);
    const Rect all{0, 0, 60, 200};
    EraseRect(&all);
    VFrameTextEdit frame(nullptr, kTextEditStaticWhenInactive | kTextEditVisible, &kBounds);
    frame.SetText(Text(u"abc"), false);
    frame.Draw(painter);
    EXPECT_TRUE(ink());
    // Depth 0 means that whatever Draw opened on the painter was closed again.
    EXPECT_EQ(painter.GetNestingDepth(), 0u);
}

TEST_F(FrameTextEditTest, TheGuardSuspendsDrawingAndPutsTheOptionBack) {
    VFrameTextEdit frame(nullptr, 0, &kBounds);
    {
        // The guard works for as long as its block lasts, and the checks after the block see what
        // its destructor left. That is the earlier value and not simply off: in the second block
        // the option was on before and stays on.
        VNoDrawFrameTextEdit guard(&frame);
        EXPECT_EQ(frame.GetOption(kTextEditDrawingSuspended), 1);
    }
    EXPECT_EQ(frame.GetOption(kTextEditDrawingSuspended), 0);
    frame.SetOption(kTextEditDrawingSuspended, true);
    {
        VNoDrawFrameTextEdit guard(&frame);
        EXPECT_EQ(frame.GetOption(kTextEditDrawingSuspended), 1);
    }
    EXPECT_EQ(frame.GetOption(kTextEditDrawingSuspended), 1);
    VNoDrawFrameTextEdit none(nullptr); // nothing to guard: nothing happens
}

// --- a frame without a working engine ---

TEST_F(FrameTextEditTest, AFrameWhoseEngineFailedConstructsAndDoesNothing) {
    // Needed before the loop, because the drawing goes to the current port and Blank() reads the
    // fixture's world.
    World();
    long failed = 0;
    // Fails allocation number 1, then 2, up to 59, so that the construction is interrupted at a
    // different point in each pass.
    for (long step = 1; step < 60; ++step) {
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        VFrameTextEdit* frame = nullptr;
        EXPECT_NO_THROW(frame = new VFrameTextEdit(nullptr, 0x1 | kTextEditVisible, &kBounds))
            << step;
        // Step 0 ends the failing, so the calls below run with working allocations.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (!frame) continue;
        VTextEngine* engine = frame->GetTextEngine();
        // A text object is there in spite of the failure, so this pass does not show the case
        // under test.
        if (engine && engine->GetTXNObject()) {
            delete frame;
            continue;
        }
        ++failed;
        frame->SetText(Text(u"abc"), false);
        frame->SetFont(kPasswordFontNumber, kTextEditScopeAll);
        frame->SetFontSize(0, kTextEditScopeAll);
        frame->SetBold(true, kTextEditScopeAll);
        frame->SetAlignment(kAlignRight, true);
        frame->SetOptions(0xFFFFFF);
        frame->GainFocus();
        VText text = Text(u"junk");
        EXPECT_EQ(frame->GetText(text, 0, -1), 0) << step;
        EXPECT_EQ(text.GetLength(), 0) << step;
        int32_t width = 7, height = 7;
        frame->MeasureText(&width, &height, nullptr);
        // The bitwise or is 0 only when both numbers are, so one line checks width and height.
        EXPECT_EQ(width | height, 0) << step;
        EXPECT_EQ(frame->OffsetFromPoint(1, 1), -1) << step;
        // Cleared just before the key, so a change seen afterwards would come from the key.
        frame->SetChanged(false);
        EventRecord record{};
        record.what = keyDown;
        record.message = 'q';
        VKeySwitch key(record, false);
        frame->HandleKey(key);
        EXPECT_FALSE(frame->IsChanged()) << step;
        frame->DrawTextInRect(nullptr, kBounds, false, nullptr);
        EXPECT_TRUE(Blank()) << step;
        delete frame;
    }
    // Ensures that the checks in the loop ran at least once and did not pass by being skipped.
    EXPECT_GT(failed, 0);
}

} // namespace
