// How a column header draws: the header widget's rectangle, state and sort flags as the theme
// records them, the sort arrow's room, and where the picture and the title go, worked out by
// hand and read from the port's log.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "grid/GridHeaderDrawing.h"
#include "grid/VGridFont.h"
#include "grid/VGridHeader.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using kztest::Bytes;
using kztest::Hex;

// The view as the header sees it, with answers set by the test. The look handler is borrowed, not
// owned: the fixture creates and disposes of it.
class TestView : public IGridHeaderView {
public:
    bool IsSortedColumn(int32_t column) const override { return column == sorted; }
    int32_t LastVisibleColumn() override { return last; }
    VLookHandler* GetHeaderLookHandler() override { return look; }
    // Logs each question and gives a fixed colour that differs from the ones asked about, so a
    // test can see both that the view was asked and that its answer was used.
    PackedColor RowTextColor(VPainter*, bool selected, PackedColor color) override {
        asked.push_back({selected, PackedColorValue(color)});
        return MakePackedColor(0x00345678);
    }
    int32_t sorted = 0;
    int32_t last = 0;
    VLookHandler* look = nullptr;
    std::vector<std::pair<bool, int32_t>> asked;
};

// A picture 20 wide and 10 high.
const Bytes kPicture = Hex("000E 0000 0000 000A 0014 0011 02FF 00FF");

class VGridHeaderDrawTest : public kzcharset::CharsetTest {
protected:
    // The order matters: the look handlers must exist before the view's one is fetched, and the
    // world before the painter that draws in it. Recording starts last and the theme calls are
    // cleared, so set-up leaves nothing in either log.
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        kzplat::SetBoxGlyphs(true);
        ASSERT_TRUE(CreateLookHandlers());
        CreateTextBoxFrames();
        const Rect bounds{0, 0, 60, 300};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
        fPainter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
        view.look = GetPainterLookHandler(FrameworkLook::kThemeDefault);
        kzplat::RecordPort(fWorld, true);
        kzplat::ClearThemeCalls();
    }
    // Undoes the set-up from the inside out. The painter goes before its world, which is why it is
    // held by a pointer that can be reset here and not left to the fixture's destructor.
    void TearDown() override {
        kzplat::RecordPort(fWorld, false);
        fPainter.reset();
        DisposeGWorld(fWorld);
        DeleteTextBoxFrames();
        DisposeLookHandlers();
        kzplat::SetBoxGlyphs(false);
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        CharsetTest::TearDown();
    }
    // Hands the header a picture directly. reloadCount is left alone, because a draw with a reload
    // pending fetches the picture anew and would replace this one.
    void GivePicture(VGridHeader& h) {
        h.picture = new VPicture(new VPictData(kPicture.data(), int32_t(kPicture.size())));
    }
    // Keeps the log lines that begin with the verb. rfind from position 0 can match only at the
    // start, so a verb further along a line does not count.
    std::vector<std::string> Lines(const char* verb) {
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(fWorld))
            if (l.rfind(verb, 0) == 0) out.push_back(l);
        return out;
    }
    std::vector<kzplat::ThemeCall> Buttons() { return kzplat::ThemeCallsNamed("DrawThemeButton"); }

    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
    TestView view;
};

// Column 2 is drawn at left 40, top 5, 80 wide and 20 high. One pixel further left and one wider
// gives 39 to 120; the last visible column gets one more pixel, to 121. A sort arrow needs a
// sorted column, a value of 1 or 2 and showSort; a sorted neighbour shows as 0x80 when it is the
// next column and as 0x40 when it is the previous one.
TEST_F(VGridHeaderDrawTest, TheWidgetSitsOnePixelLeftWithTheSortFlags) {
    struct Row {
        const char* what;
        int32_t sorted, last, value;
        bool showSort, pressed;
        Rect bounds; // top, left, bottom, right: (left - 1, top, width + 1, height)
        const char* args;
    } rows[] = {
        {"ascending", 2, 0, 1, true, false, {5, 39, 25, 120}, "state 1 value 1 adornment 0x100"},
        {"descending", 2, 0, 2, true, false, {5, 39, 25, 120}, "state 1 value 1 adornment 0x0"},
        {"no indicator value", 2, 0, 7, true, false, {5, 39, 25, 120}, "value 0 adornment 0x0"},
        {"indicator not shown", 2, 0, 1, false, false, {5, 39, 25, 120}, "value 0 adornment 0x0"},
        {"next column sorted", 3, 0, 1, true, false, {5, 39, 25, 120}, "value 0 adornment 0x80"},
        {"previous column sorted",
         1,
         0,
         1,
         true,
         false,
         {5, 39, 25, 120},
         "value 0 adornment 0x40"},
        {"last visible column", 0, 2, 0, true, false, {5, 39, 25, 121}, "value 0 adornment 0x0"},
        {"pressed", 0, 0, 0, true, true, {5, 39, 25, 120}, "state 2 value 0 adornment 0x0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The theme's calls pile up from draw to draw, so they are cleared for each row; otherwise
        // the count of one would fail from the second row on.
        kzplat::ClearThemeCalls();
        view.sorted = row.sorted;
        view.last = row.last;
        VGridHeader h(nullptr, nullptr);
        h.value = row.value;
        h.Draw(&view, fPainter.get(), 2, 40, 5, 80, 20, row.pressed, row.showSort, 0);
        const auto buttons = Buttons();
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].bounds.top, row.bounds.top);
        EXPECT_EQ(buttons[0].bounds.left, row.bounds.left);
        EXPECT_EQ(buttons[0].bounds.bottom, row.bounds.bottom);
        EXPECT_EQ(buttons[0].bounds.right, row.bounds.right);
        // The space after 10 keeps a longer number that starts with 10 from matching.
        EXPECT_NE(buttons[0].args.find("kind 10 "), std::string::npos) << buttons[0].args;
        EXPECT_NE(buttons[0].args.find(row.args), std::string::npos) << buttons[0].args;
    }
    // Sorted column 0 is no column: the first header has no sorted neighbour on its left.
    kzplat::ClearThemeCalls();
    view.sorted = 0;
    view.last = 0;
    // For column 1 the left neighbour would be column 0, and this view answers true for 0 since
    // sorted is 0. The header must therefore not take that answer as a sorted neighbour.
    VGridHeader first(nullptr, nullptr);
    first.Draw(&view, fPainter.get(), 1, 0, 5, 80, 20, false, true, 0);
    const auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_NE(buttons[0].args.find("value 0 adornment 0x0"), std::string::npos) << buttons[0].args;
}

// (left 40, top 5, width 80, height 20): the picture's area is inset by 2 and 3, (42, 8, 76,
// 14); the 20 by 10 picture is centred vertically at 8 + (14 - 10) / 2 = 10.
TEST_F(VGridHeaderDrawTest, APictureOnTheRightLeavesTheTitleTheWidthOnItsLeft) {
    VGridHeader h(nullptr, nullptr);
    h.title.FromString(kztest::Text("Name"));
    h.picturePosition = kHeaderPictureRight;
    GivePicture(h);
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    const auto pictures = Lines("DrawPicture");
    ASSERT_EQ(pictures.size(), 1u);
    // Right edge 42 + 76 = 118: the picture from 98 to 118.
    EXPECT_NE(pictures[0].find(" to 98,10,118,20"), std::string::npos) << pictures[0];
    const auto texts = Lines("DrawText");
    ASSERT_FALSE(texts.empty());
    // The title box: 42 wide 76 - 20 = 56, from 42 to 98; the text stays left of the picture.
    int h0 = -1, v0 = -1;
    const size_t at = texts[0].find(" at ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(texts[0].c_str() + at, " at %d,%d", &h0, &v0), 2);
    // Centred in it.
    const int w = int(fPainter->MeasureString(kztest::Text("Name")));
    EXPECT_NEAR(h0, 42 + (56 - w) / 2, 1);
    EXPECT_LT(h0 + w, 98);
    // The picture's own size comes back after it is drawn.
    EXPECT_EQ(h.picture->GetWidth(), 20);
    EXPECT_EQ(h.picture->GetHeight(), 10);
}

// A new header has its picture on the left without being told so. It takes 42 to 62 of the area,
// and the title has to start at 62 or later.
TEST_F(VGridHeaderDrawTest, APictureOnTheLeftPutsTheTitleAfterIt) {
    VGridHeader h(nullptr, nullptr);
    h.title.FromString(kztest::Text("Name"));
    GivePicture(h);
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    const auto pictures = Lines("DrawPicture");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NE(pictures[0].find(" to 42,10,62,20"), std::string::npos) << pictures[0];
    const auto texts = Lines("DrawText");
    ASSERT_FALSE(texts.empty());
    int h0 = -1, v0 = -1;
    ASSERT_EQ(std::sscanf(texts[0].c_str() + texts[0].find(" at "), " at %d,%d", &h0, &v0), 2);
    EXPECT_GE(h0, 62);
}

// A sorted column loses the sort arrow's width on the right before the picture is placed.
TEST_F(VGridHeaderDrawTest, TheSortArrowsRoomIsTakenOffOnTheRight) {
    // The width is asked of the look, so the expected numbers follow it. It must be above zero, or
    // the shifted position would equal the unshifted one.
    const int32_t arrow = view.look->GetMetric(kLookMetricDisclosureWidth);
    ASSERT_GT(arrow, 0);
    view.sorted = 1;
    VGridHeader h(nullptr, nullptr);
    // Column 1 is the sorted one and 2 is a value that shows an arrow, with showSort on; the room
    // is checked with all three in place.
    h.value = 2;
    h.picturePosition = kHeaderPictureRight;
    GivePicture(h);
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    const auto pictures = Lines("DrawPicture");
    ASSERT_EQ(pictures.size(), 1u);
    // Only the horizontal edges move. With an arrow 10 wide, for example, the picture would go to
    // 88,10,108,20 instead of 98,10,118,20.
    const std::string to =
        " to " + std::to_string(98 - arrow) + ",10," + std::to_string(118 - arrow) + ",20";
    EXPECT_NE(pictures[0].find(to), std::string::npos) << pictures[0];
}

TEST_F(VGridHeaderDrawTest, APictureLargerThanItsAreaIsDrawnAtTheAreasSize) {
    VGridHeader h(nullptr, nullptr);
    GivePicture(h);
    // (10, 0, 20, 12): the area (12, 3, 16, 6); the picture is drawn at scale 1 from the
    // area's corner and clipped to the area's size.
    h.Draw(&view, fPainter.get(), 1, 10, 0, 20, 12, false, true, 0);
    const auto pictures = Lines("DrawPicture");
    ASSERT_EQ(pictures.size(), 1u);
    // Centring would give 3 + (6 - 10) / 2 = 1, above the area's top; the picture starts at 3
    // instead. The log shows the unclipped 20 by 10 target, 12 to 32 and 3 to 13.
    EXPECT_NE(pictures[0].find(" to 12,3,32,13"), std::string::npos) << pictures[0];
    EXPECT_EQ(h.picture->GetWidth(), 20);
}

TEST_F(VGridHeaderDrawTest, ANegativeFontColourTakesTheViewsTextColour) {
    VGridHeader h(nullptr, nullptr);
    h.title.FromString(kztest::Text("T"));
    // The header has no font of its own here, which counts as the colour -1: the view is asked
    // once, for an unselected row, and its answer becomes the painter's text colour.
    h.Draw(&view, fPainter.get(), 1, 0, 0, 80, 20, false, true, 0);
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_FALSE(view.asked[0].first);
    EXPECT_EQ(view.asked[0].second, -1);
    EXPECT_EQ(PackedColorValue(fPainter->GetTextColor()), 0x00345678);
    // A colour of its own is kept; an empty title draws no text.
    h.font = new VGridFont;
    h.font->SetColor(MakePackedColor(0x00010203));
    h.Draw(&view, fPainter.get(), 1, 0, 0, 80, 20, false, true, 0);
    // Still one question after the second draw: a colour that is not negative goes to the painter
    // without asking the view.
    EXPECT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(PackedColorValue(fPainter->GetTextColor()), 0x00010203);
    // Recording is turned on again to begin a new log, since the draws of "T" above have left text
    // lines in the old one.
    kzplat::RecordPort(fWorld, true);
    VGridHeader empty(nullptr, nullptr);
    empty.Draw(&view, fPainter.get(), 1, 0, 0, 80, 20, false, true, 0);
    EXPECT_TRUE(Lines("DrawText").empty());
}

TEST_F(VGridHeaderDrawTest, AReloadTakesThePictureAgainAndNoViewIsSafe) {
    VGridHeader h(nullptr, nullptr);
    GivePicture(h);
    h.pictureKind = 9; // a kind that gives none
    // With a reload pending, the picture given above is let go and the kind is asked for another.
    // This kind has none, so the header ends without a picture, and the count returns to 0 so that
    // the next draw does not reload.
    h.reloadCount = 1;
    h.Draw(nullptr, fPainter.get(), 1, 0, 0, 80, 20, false, true, 0);
    EXPECT_EQ(h.picture, nullptr);
    EXPECT_EQ(h.reloadCount, 0);
    EXPECT_TRUE(Lines("DrawPicture").empty());
    // Without a view there are no sort questions, text colour or look to ask for, but the button
    // itself is still drawn.
    EXPECT_EQ(Buttons().size(), 1u);
    // With no painter either, there is nothing to record: the call only has to return.
    h.Draw(nullptr, nullptr, 1, 0, 0, 80, 20, false, true, 0);
}

// Kind 3: the application's picture resource whose id is the name's number, taken at the first
// drawing after a reload and kept for the next ones.
TEST_F(VGridHeaderDrawTest, AResourcePictureIsLoadedAtTheNextDrawing) {
    kztest::TempFolder folder{"gridheaders"};
    const std::string path = folder.Path("application.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    AddResource(kztest::NewHandleWith(kPicture), 0x50494354 /* PICT */, 300, kztest::PStr(""));
    VGridHeader h(nullptr, nullptr);
    h.pictureKind = kHeaderPictureResource;
    // The id is given as text, so "300" has to be turned into the number 300 to find the resource
    // added above.
    h.pictureName.FromString(kztest::Text("300"));
    h.reloadCount = 1;
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    ASSERT_NE(h.picture, nullptr);
    EXPECT_EQ(h.reloadCount, 0);
    EXPECT_EQ(h.picture->GetPlacement(), kPlaceAtTopLeft);
    EXPECT_EQ(h.picture->GetDrawingMode(), kPictureDrawTransparent);
    // Drawn transparent: through an offscreen copy.
    const auto pictures = Lines("CopyBits");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_NE(pictures[0].find("0,0,20,10 to 42,10,62,20"), std::string::npos) << pictures[0];
    // The same pointer after another draw shows that no second load took place, as reloadCount
    // went to 0 with the first.
    VPicture* kept = h.picture;
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    EXPECT_EQ(h.picture, kept);
    // A number with no resource gives none.
    h.pictureName.FromString(kztest::Text("301"));
    // The new name takes effect through the pending reload. The failed lookup must also drop the
    // picture of 300, not keep showing it under the new name.
    h.reloadCount = 1;
    h.Draw(&view, fPainter.get(), 1, 40, 5, 80, 20, false, true, 0);
    EXPECT_EQ(h.picture, nullptr);
    // The file is closed before folder, a local of this test, goes out of scope.
    CloseResFile(ref);
}

} // namespace
