// The screen composite against its goldens (box glyphs, a 400 × 300 screen): a document window
// with its title, boxes and grow box under the menu bar; a floating window over an inactive
// document; a sheet over its parent. A window's port holds its content alone.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <fstream>
#include <iterator>
#include <string>

#include "TempFolder.h"

namespace {

// Each test builds windows on a small fixed screen, draws the same simple content into their
// ports, writes the composite to a temporary PNG and compares it byte for byte with a stored file.
// The fixture's set-up fixes what every picture shares: box glyphs, the screen size and the menu
// bar. Windows have to be created and drawn before the comparison, and are disposed after it.
const std::string kGoldens = std::string(KZ_FIXTURES_DIR) + "/platform/windows/";

// A file that can't be opened reads as an empty string, which ExpectGolden relies on to notice a
// missing golden.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScreenPNG : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::SetBoxGlyphs(true);
        // Rect runs top, left, bottom, right, so this is 300 high and 400 wide.
        const Rect screen{0, 0, 300, 400};
        kzplat::SetScreens(&screen, 1);
        // The length byte stands in a literal of its own because a hex escape takes every hex
        // digit after it: joined to "File", \x04 would read as \x04F.
        MenuRef file = NewMenu(128, reinterpret_cast<const unsigned char*>("\x04"
                                                                           "File"));
        MenuRef edit = NewMenu(129, reinterpret_cast<const unsigned char*>("\x04"
                                                                           "Edit"));
        MenuRef tools = NewMenu(130, reinterpret_cast<const unsigned char*>("\x05"
                                                                            "Tools"));
        // Inserting before ID 0 appends, so the bar reads File, Edit, Tools.
        InsertMenu(file, 0);
        InsertMenu(edit, 0);
        InsertMenu(tools, 0);
        // Item 0 means the whole menu, so the title Tools is drawn disabled.
        DisableMenuItem(tools, 0);
    }
    void TearDown() override { kzplat::SetBoxGlyphs(false); }

    WindowRef Make(WindowClass windowClass, WindowAttributes attributes, Rect content,
                   const char* title) {
        // Checked with EXPECT, since a fatal ASSERT can't be used in a function that returns a
        // value.
        WindowRef w = nullptr;
        EXPECT_EQ(CreateNewWindow(windowClass, attributes, &content, &w), noErr);
        Str255 t;
        // A Str255 holds its length in byte 0 and the text from byte 1, without a terminator. A
        // title must therefore fit in 255 bytes; an empty one gives just a zero length.
        t[0] = static_cast<uint8_t>(std::char_traits<char>::length(title));
        std::char_traits<char>::copy(reinterpret_cast<char*>(t + 1), title, t[0]);
        SetWTitle(w, t);
        return w;
    }

    // Content as a frame tree draws it: a framed view with two filled children.
    static void DrawContent(WindowRef w, const RGBColor& color) {
        // QuickDraw draws into the current port, so this has to come before any of the calls
        // below.
        SetPort(GetWindowPort(w));
        Rect all{};
        GetWindowPortBounds(w, &all);
        EraseRect(&all);
        Rect view = all;
        InsetRect(&view, 8, 8);
        FrameRect(&view);
        RGBForeColor(&color);
        // With a 280 by 180 port at 0, 0 the view is 8, 8, 172, 272 and this box 14, 14, 34, 64:
        // 50 wide and 20 high. Moving it right by 60 leaves a gap of 10 before the second box,
        // which is only outlined.
        Rect left{static_cast<int16_t>(view.top + 6), static_cast<int16_t>(view.left + 6),
                  static_cast<int16_t>(view.top + 26), static_cast<int16_t>(view.left + 56)};
        PaintRect(&left);
        OffsetRect(&left, 60, 0);
        FrameRect(&left);
        // Black is put back so that the text, and the frame of a later call on the same port,
        // don't take the box colour.
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        MoveTo(static_cast<int16_t>(view.left + 6), static_cast<int16_t>(view.top + 44));
        DrawString(reinterpret_cast<const unsigned char*>("\x07"
                                                          "Name: A"));
    }

    // A failed ASSERT here leaves this helper only; the calling test goes on and still disposes
    // its windows.
    void ExpectGolden(const char* name) {
        const std::string path = folder.Path(name);
        ASSERT_EQ(kzplat::WriteScreenPNG(path.c_str()), noErr);
        const std::string golden = Read(kGoldens + name);
        ASSERT_FALSE(golden.empty()) << kGoldens + name;
        EXPECT_TRUE(Read(path) == golden) << name << " differs from its golden";
        // Writing again gives the same bytes, and the ports kept their content alone.
        ASSERT_EQ(kzplat::WriteScreenPNG(path.c_str()), noErr);
        EXPECT_TRUE(Read(path) == golden);
    }

    kztest::TempFolder folder{"kzscreen"};
};

TEST_F(ScreenPNG, ADocumentWindowUnderTheMenuBar) {
    // The content is 280 wide and 180 high, so 279, 179 is its last pixel. The drawn frame stops 8
    // pixels short of the edge, which leaves that corner white.
    WindowRef w = Make(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                       Rect{60, 40, 240, 320}, "Untitled");
    ShowWindow(w);
    DrawContent(w, RGBColor{0x3333, 0x6666, 0xCCCC});
    // The port holds the content only: its corner is the content's, not the grow box's.
    EXPECT_EQ(kzplat::PortPixel(GetWindowPort(w), 279, 179), 0xFFFFFFu);
    ExpectGolden("document.png");
    DisposeWindow(w);
}

TEST_F(ScreenPNG, AFloatingWindowOverAnInactiveDocument) {
    WindowRef doc = Make(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                         Rect{50, 20, 250, 260}, "Back");
    ShowWindow(doc);
    DrawContent(doc, RGBColor{0x9999, 0x9999, 0x9999});
    WindowRef other =
        Make(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{80, 200, 200, 380}, "Front");
    ShowWindow(other);
    DrawContent(other, RGBColor{0xCCCC, 0x3333, 0x3333});
    // The floating window comes to the front without taking the highlight: the newer document
    // keeps it, while the older one has lost it to that document.
    WindowRef floating =
        Make(kFloatingWindowClass, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
             Rect{160, 60, 260, 220}, "Tools");
    ShowWindow(floating);
    DrawContent(floating, RGBColor{0x3333, 0x9999, 0x3333});
    EXPECT_FALSE(IsWindowHilited(doc));
    EXPECT_TRUE(IsWindowHilited(other));
    EXPECT_EQ(FrontWindow(), floating);
    ExpectGolden("floating.png");
    DisposeWindow(floating);
    DisposeWindow(other);
    DisposeWindow(doc);
}

TEST_F(ScreenPNG, ASheetOverItsParent) {
    WindowRef parent = Make(kDocumentWindowClass, kWindowStandardDocumentAttributes,
                            Rect{50, 30, 270, 370}, "Report");
    ShowWindow(parent);
    DrawContent(parent, RGBColor{0x3333, 0x6666, 0xCCCC});
    // Only the size, 200 by 90, matters here, as ShowSheetWindow places the sheet on its parent.
    // It is drawn before it is shown.
    WindowRef sheet = Make(kSheetWindowClass, 0, Rect{0, 0, 90, 200}, "");
    SetWindowAlpha(sheet, 0.95f);
    DrawContent(sheet, RGBColor{0xCCCC, 0x9999, 0x3333});
    ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
    EXPECT_TRUE(IsWindowHilited(parent)); // a sheet leaves its parent active
    ExpectGolden("sheet.png");
    DisposeWindow(sheet);
    DisposeWindow(parent);
}

} // namespace
