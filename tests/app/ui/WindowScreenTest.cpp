// A framework window on the screen (box glyphs, a 400 × 300 screen): a document window with its
// title, boxes and grow box, holding a frame tree that draws through the window's painter, under
// the application's menu bar. The window's port holds the tree's drawing alone.
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>

#include "Bytes.h"
#include "FrameTestSupport.h"
#include "TempFolder.h"
#include "shell/windows/VKzMenuBar.h"
#include "toolbox/core/VString.h"

namespace {

using namespace kzframes;

const std::string kGolden = std::string(KZ_FIXTURES_DIR) + "/ui/windows/document.png";

// A frame that frames its bounds and writes a line of text.
class LabelFrame : public VFrame {
public:
    LabelFrame(VView* parent, const VRect& bounds, const char* text)
        : VFrame(parent, &bounds), fText(text) {}
    void DrawBackground(VPainter& painter) override {
        painter.SetFillColor(MakePackedColor(0xFFFFFF));
        painter.SetLineColor(MakePackedColor(0x000000));
        painter.PaintFrameRect(0, 0, fWidth, fHeight);
        painter.SetTextColor(MakePackedColor(0x000000));
        painter.SetTextPen(6, fHeight - 6);
        painter.DrawText(fText, static_cast<int32_t>(std::char_traits<char>::length(fText)),
                         kRunMac);
    }

private:
    const char* fText;
};

class WindowScreen : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        const Rect screen{0, 0, 300, 400};
        kzplat::SetScreens(&screen, 1);
    }
    void TearDown() override {
        ResetInstalledMenuBar();
        FrameTest::TearDown();
    }
    static MenuRef Menu(MenuID id, const char* title) {
        Str255 t{};
        t[0] = static_cast<uint8_t>(std::char_traits<char>::length(title));
        std::char_traits<char>::copy(reinterpret_cast<char*>(t + 1), title, t[0]);
        return NewMenu(id, t);
    }
};

TEST_F(WindowScreen, AFrameTreeInADocumentWindowUnderTheApplicationsMenuBar) {
    VKzMenuBar* bar = new VKzMenuBar(VKzMenuBar::kNewEmpty);
    bar->InsertMenu(Menu(kFileMenuId, "File"), 0);
    bar->InsertMenu(Menu(kEditMenuId, "Edit"), 0);
    bar->InsertMenu(Menu(kMaintenanceMenuId, "Tools"), 0);
    bar->Install();
    bar->Release(); // the installed bar keeps its own reference
    DrawMenuBar();

    VWindow window(nullptr, kWindowTypeDocument, true, true, true);
    ASSERT_NE(window.GetWindowRef(), nullptr);
    window.SetName("Untitled");
    window.SetPosition(40, 60, false);
    window.SetSize(280, 180, false);
    ColourView view(&window, VRect(8, 8, 264, 120), MakePackedColor(0xE0E0E0));
    ColourFrame left(&view, VRect(6, 6, 50, 20), MakePackedColor(0xCC6633));
    ColourFrame right(&view, VRect(66, 6, 50, 20), MakePackedColor(0x33CC66));
    LabelFrame label(&view, VRect(6, 36, 120, 22), "Name: A");
    window.SetVisible(true);
    SelectWindow(window.GetWindowRef());
    view.Invalidate(kInvalDrawNow);

    // The tree drew into the port; its corner, under the grow box, is the view's background.
    CGrafPtr port = GetWindowPort(window.GetWindowRef());
    EXPECT_EQ(kzplat::PortPixel(port, 20, 20), 0x3366CCu);   // left child (red in bits 0-7)
    EXPECT_EQ(kzplat::PortPixel(port, 80, 20), 0x66CC33u);   // right child
    EXPECT_EQ(kzplat::PortPixel(port, 14, 44), 0x000000u);   // the label's frame
    EXPECT_EQ(kzplat::PortPixel(port, 279, 179), 0xFFFFFFu); // the window's own background

    kztest::TempFolder folder("kzuiscreen");
    const std::string path = folder.Path("document.png");
    ASSERT_EQ(kzplat::WriteScreenPNG(path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    const auto golden = kztest::ReadFileBytes(kGolden);
    ASSERT_FALSE(golden.empty()) << kGolden;
    EXPECT_TRUE(kztest::ReadFileBytes(path) == golden) << "the screen differs from its golden";
    // Writing again gives the same bytes.
    ASSERT_EQ(kzplat::WriteScreenPNG(path.c_str()), noErr);
    EXPECT_TRUE(kztest::ReadFileBytes(path) == golden);
}

} // namespace
