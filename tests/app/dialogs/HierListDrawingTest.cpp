// Hierarchical lists drawn as outlines: what one-row scrolls and selection changes draw (the
// port's call log), the marks, the drag image, and pixel goldens of both looks, a right-to-left
// owner, a disabled list and the closed pop-up box, compared with committed PNGs drawn with box
// glyphs on the fixed system.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "HierListViewTest.h"
#include "TempFolder.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"

namespace {

using kztest::HierListViewTest;

// The height in pixels of one row in these lists. Bounds, drag offsets and editor moves below are
// worked out from it, so a change of row height must be carried through to the literal distances
// in AnOpenEditorMovesWithTheRows as well.
constexpr int16_t kRow = 15;

// Tests either read the port's call log, to prove what was drawn and what was left alone, or
// compare the pixels with a golden. Recording is switched on just before the step under test, so
// the drawing that sets the list up stays out of the log.
class HierListDrawingTest : public HierListViewTest {
protected:
    void SetUp() override {
        HierListViewTest::SetUp();
        kzplat::SetBoxGlyphs(true);
    }
    // Recording is switched off here for every test, as none of them does it itself. This comes
    // before the base class's teardown, while Port() can still be asked for.
    void TearDown() override {
        kzplat::SetBoxGlyphs(false);
        kzplat::RecordPort(Port(), false);
        HierListViewTest::TearDown();
    }
    // Twenty top-level items "r1" to "r20", shown four whole rows and part of a fifth high.
    HListRef Long() {
        HListRef list = NewList();
        std::vector<std::string> names;
        for (int i = 1; i <= 20; ++i)
            names.push_back("r" + std::to_string(i));
        std::vector<const char*> texts;
        for (const std::string& n : names)
            texts.push_back(n.c_str());
        Add(list, nullptr, texts, 1);
        list->dialogMode = 0;
        // The height is 4 * 15 + 5 + 2 = 67, so the fifth row is cut. Tests count on both numbers:
        // five rows are drawn, but only four count as a page.
        Show(list, Rect{10, 10, int16_t(10 + 4 * kRow + 5 + 2), 150});
        return list;
    }
    // The texts the logged calls drew, in order.
    std::vector<std::string> DrawnTexts() const {
        std::vector<std::string> out;
        for (const std::string& line : kzplat::PortLog(Port())) {
            // The prefix with its opening quote is 10 characters long, so the text starts at index
            // 10 and runs to the next quote. A drawn text that holds a quote itself would come
            // back cut short.
            if (line.rfind("DrawText \"", 0) != 0) continue;
            const size_t end = line.find('"', 10);
            out.push_back(line.substr(10, end - 10));
        }
        return out;
    }
    size_t Logged(const char* verb) const {
        size_t n = 0;
        // Only the start of a line is compared, so a verb also counts calls whose names merely
        // begin with it.
        for (const std::string& line : kzplat::PortLog(Port()))
            if (line.rfind(verb, 0) == 0) ++n;
        return n;
    }
    // a five-row outline: "Invoices" expanded over "Number" (with an icon) and "Date",
    // "Customers" collapsed over "Name", "Notes" with the mark 3; "Date" is current.
    HListRef Outline(bool triangle) {
        HListRef list = NewList();
        list->triangleLook = triangle ? 1 : 0;
        list->dialogMode = 0;
        auto top = Add(list, nullptr, {"Invoices", "Customers", "Notes"}, 1);
        auto lines = Add(list, top[0], {"Number", "Date"}, 10);
        Add(list, top[1], {"Name"}, 20);
        (*lines[0])->picture = 881;
        (*top[2])->mark = 3;
        HListSetExpanded(top[0], list, true);
        Show(list, Rect{10, 10, 100, 190});
        EXPECT_TRUE(HListSelectItem(list, lines[1], false, -1));
        return list;
    }
    void Draw(HListRef list) {
        const Rect all{0, 0, 200, 300};
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        EraseRect(&all);
        HListRedraw(list);
        // The bar is a control and is drawn by its own call after the list; a list without one
        // skips this.
        if (ControlRef bar = HListScrollBarOf(list)) Draw1Control(bar);
    }
};

TEST_F(HierListDrawingTest, AOneRowScrollDrawsOnlyTheUncoveredRows) {
    HListRef list = Long();
    HListRedraw(list);
    kzplat::RecordPort(Port(), true);
    // topRow counts the rows scrolled off, from 0, while row numbers start at 1: topRow 1 puts row
    // 2 at the top. Row 5 was cut before the scroll, so it is drawn again along with the newly
    // shown row 6.
    HListScrollTowardEnd(list);
    EXPECT_EQ(list->topRow, 1);
    EXPECT_EQ(Logged("ScrollRect"), 1u);
    // The rows shown are 2 to 6 (the fifth partly): the last two are drawn, nothing else.
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"r5", "r6"}));
    // Starting the recording again also empties the log, so each check sees only the calls made
    // since.
    kzplat::RecordPort(Port(), true);
    // Going back uncovers row 1 alone. Row 5 is cut at the bottom again, but its pixels came along
    // with the scroll.
    HListScrollTowardStart(list);
    EXPECT_EQ(list->topRow, 0);
    EXPECT_EQ(Logged("ScrollRect"), 1u);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"r1"}));
    kzplat::RecordPort(Port(), true);
    HListScrollTowardStart(list);
    EXPECT_TRUE(kzplat::PortLog(Port()).empty()) << "nothing at the start";
    // A whole redraw draws every row in view.
    kzplat::RecordPort(Port(), true);
    HListRedraw(list);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));
    // A selection change redraws the two rows' texts only.
    list->currentRow = 2;
    // currentRow was set directly, which draws nothing, so both the row losing the selection and
    // the one gaining it must be asked for.
    kzplat::RecordPort(Port(), true);
    HListRedrawRowText(list, 1, false);
    HListRedrawRowText(list, 2, true);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(Logged("ScrollRect"), 0u);
}

TEST_F(HierListDrawingTest, TheScrollBarPagesAndTracksTheThumb) {
    HListRef list = Long();
    ControlRef bar = HListScrollBarOf(list);
    ASSERT_NE(bar, nullptr);
    // The largest value is the last possible topRow: 20 rows less the 4 whole ones in view.
    EXPECT_EQ(GetControl32BitMaximum(bar), 16);
    gHListCurrent = list;
    // The steps run on one list, each starting from the row the last one left. A page is 4 rows: 1
    // goes to 5, then 9. The ends hold: a line down at 16 stays at 16 and a line up at 0 stays at
    // 0.
    struct Step {
        ControlPartCode part;
        int32_t thumbTo; // the bar's value before a thumb step
        int16_t top;
    } const steps[] = {
        {kControlDownButtonPart, 0, 1},  {kControlPageDownPart, 0, 5},
        {kControlPageDownPart, 0, 9},    {kControlUpButtonPart, 0, 8},
        {kControlPageUpPart, 0, 4},      {kControlIndicatorPart, 12, 12},
        {kControlIndicatorPart, 12, 12}, {kControlPageDownPart, 0, 16},
        {kControlDownButtonPart, 0, 16}, {kControlPageUpPart, 0, 12},
        {kControlIndicatorPart, 0, 0},   {kControlUpButtonPart, 0, 0},
    };
    gHListThumbValue = GetControl32BitValue(bar);
    for (const Step& s : steps) {
        // The thumb part carries no distance. The bar's value is set first, as dragging the thumb
        // would, and the action then brings the list to it.
        if (s.part == kControlIndicatorPart) SetControl32BitValue(bar, s.thumbTo);
        HListScrollBarAction(bar, s.part);
        EXPECT_EQ(list->topRow, s.top) << s.part;
        EXPECT_EQ(GetControl32BitValue(bar), s.top) << s.part;
    }
    // The action finds its list through this global and not through the bar, so with none set the
    // same call moves nothing.
    gHListCurrent = nullptr;
    HListScrollBarAction(bar, kControlDownButtonPart);
    EXPECT_EQ(list->topRow, 0) << "no list being tracked";
}

TEST_F(HierListDrawingTest, MarksAndTheirSides) {
    HListRef list = NewList();
    // A positive mark is drawn as a number, -1 as "Default", and another negative one as the
    // character of its negated code, so -'*' gives "*". At -300 the code would be 300, beyond one
    // byte. Each row logs its text before its mark.
    auto items = Add(list, nullptr, {"a", "b", "c", "d"}, 1);
    (*items[0])->mark = 12;
    (*items[1])->mark = -1;
    (*items[2])->mark = -int16_t('*');
    (*items[3])->mark = -300; // no character of one byte: nothing
    list->dialogMode = 0;
    Show(list, Rect{10, 10, 100, 150});
    kzplat::RecordPort(Port(), true);
    HListRedraw(list);
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"a", "12", "b", "Default", "c", "*", "d"}));
    // Right to left: the mark goes to the left edge, the text to the right.
    auto drawnAt = [&](const std::string& text) {
        for (const std::string& line : kzplat::PortLog(Port()))
            if (line.rfind("DrawText \"" + text + "\" at ", 0) == 0)
                return std::stoi(line.substr(line.find(" at ") + 4));
        return -1;
    };
    const int16_t cl = list->content.left, cr = list->content.right;
    EXPECT_GT(drawnAt("12"), cr - 40);
    EXPECT_LT(drawnAt("a"), cl + 10);
    fOwner.rightToLeft = true;
    HListAttachOwner(list, &fOwner);
    kzplat::RecordPort(Port(), true);
    HListRedraw(list);
    EXPECT_EQ(drawnAt("12"), cl + 2);
    EXPECT_GT(drawnAt("a"), cr - 20);
}

TEST_F(HierListDrawingTest, TheDragImageHoldsTheSelectedRows) {
    HListRef list = Long();
    // A negative count scrolls toward the end, leaving row 3 at the top.
    HListScrollBy(list, -2);
    list->multiAllowed = 1;
    list->multiActive = 1;
    (*HListGetItem(list, 4))->selected = 1;
    (*HListGetItem(list, 5))->selected = 1;
    int16_t offset = -1;
    CGImageRef image = HListMakeDragImage(list, 5, &offset);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), size_t(list->content.right - list->content.left));
    EXPECT_EQ(CGImageGetHeight(image), size_t(list->content.bottom - list->content.top));
    // Row 5 is the third row in view, so its top lies two rows, 30 pixels, below the top of the
    // image. Row 3 further down is the first in view and gives 0.
    EXPECT_EQ(offset, 2 * kRow);
    // The caller owns the returned image and must release each one.
    CGImageRelease(image);
    kzplat::RecordPort(Port(), true);
    image = HListMakeDragImage(list, 3, &offset);
    EXPECT_TRUE(kzplat::PortLog(Port()).empty()) << "drawn into its own buffer";
    EXPECT_EQ(offset, 0);
    CGImageRelease(image);
    EXPECT_EQ(HListMakeDragImage(nullptr, 1, &offset), nullptr);
}

TEST_F(HierListDrawingTest, TheTriangleLookGolden) {
    Draw(Outline(true));
    ExpectGolden("hierlist_triangle.png");
}

TEST_F(HierListDrawingTest, TheLinesLookGolden) {
    Draw(Outline(false));
    ExpectGolden("hierlist_lines.png");
}

TEST_F(HierListDrawingTest, ARightToLeftOwnerGolden) {
    fOwner.rightToLeft = true;
    HListRef list = NewList();
    HListAttachOwner(list, &fOwner);
    HListDispose(list);
    // The disposed list is taken out of fLists too, so that no dead reference stays there. Outline
    // then adds a list of its own.
    fLists.pop_back();
    list = Outline(true);
    HListAttachOwner(list, &fOwner);
    Draw(list);
    ExpectGolden("hierlist_right_to_left.png");
}

TEST_F(HierListDrawingTest, ADisabledListIsEngravedWithItsBarDimmedGolden) {
    HListRef list = NewList();
    list->dialogMode = 0;
    // Cleared before the list is shown, so that the bar is already inactive when it is first
    // checked, before any drawing.
    list->enabled = 0;
    auto top = Add(list, nullptr,
                   {"Invoices", "Customers", "Notes", "Lines", "Parts", "Stock", "Orders"}, 1);
    Add(list, top[0], {"Number"}, 10);
    // Seven collapsed top-level rows need 105 pixels and the bounds give 90, so there is something
    // to scroll and a bar to dim.
    Show(list, Rect{10, 10, 100, 190}, true);
    EXPECT_EQ(GetControlHilite(HListScrollBarOf(list)), kControlInactivePart);
    Draw(list);
    ExpectGolden("hierlist_disabled.png");
}

TEST_F(HierListDrawingTest, TheClosedPopUpBoxGolden) {
    HListRef list = NewList();
    auto top = Add(list, nullptr, {"January", "February"}, 1);
    // The box needs only bounds, a current row and up-to-date rows; the list is never shown. Row 2
    // is "February", the text the box holds.
    list->bounds = Rect{20, 20, 40, 140};
    list->currentRow = 2;
    HListUpdateRows(list);
    const Rect all{0, 0, 200, 300};
    EraseRect(&all);
    HListDrawPopupBox(list);
    ExpectGolden("hierlist_popup_box.png");
    // Without a current row the box is empty.
    list->currentRow = 0;
    kzplat::RecordPort(Port(), true);
    // Either no text call at all or calls with an empty text will pass.
    HListDrawPopupBox(list);
    for (const std::string& text : DrawnTexts())
        EXPECT_TRUE(text.empty()) << text;
    (void)top;
}

TEST_F(HierListDrawingTest, TheResourceSwitcherRunsInThePreviousFileAndPutsAllBack) {
    HListRef list = NewList();
    taskuser process;
    process.dialogFlags2[0] = 1;
    process.dialogFlags2[1] = 2;
    process.dialogFlags2[2] = 3;
    taskuser* savedProcess = gCurrentProcessRecord;
    const int16_t savedStructure = gStructureResFile;
    gCurrentProcessRecord = &process;
    // With a database open the previous file is the database resource file.
    gStructureResFile = fResources;
    AppState().databaseOpen = true;
    // Starts from a file other than the database's, so that a switch can be told from no change.
    UseResFile(kSystemResFile);
    {
        // The switcher works by scope: what its constructor changes, its destructor puts back. The
        // inner blocks exist to end that scope before the checks that follow.
        QListResSwitcher off(list);
        EXPECT_EQ(CurResFile(), kSystemResFile) << "the flag clear: nothing changes";
        EXPECT_EQ(process.dialogFlags2[1], 2);
    }
    list->switchResources = 1;
    {
        QListResSwitcher on(list);
        EXPECT_EQ(CurResFile(), fResources) << "the previous file: the database's";
        EXPECT_EQ(process.dialogFlags2[0], 0);
        EXPECT_EQ(process.dialogFlags2[1], 0);
        EXPECT_EQ(process.dialogFlags2[2], 0);
    }
    EXPECT_EQ(CurResFile(), kSystemResFile);
    EXPECT_EQ(process.dialogFlags2[0], 1);
    EXPECT_EQ(process.dialogFlags2[1], 2);
    EXPECT_EQ(process.dialogFlags2[2], 3);
    // A new item clears the flag.
    Add(list, nullptr, {"a"}, 1);
    EXPECT_EQ(list->switchResources, 0);
    UseResFile(fResources);
    AppState().databaseOpen = false;
    gStructureResFile = savedStructure;
    // The record is a local of this test, so the global must stop pointing at it before the test
    // returns.
    gCurrentProcessRecord = savedProcess;
}

// What the editing code was asked to do with its editor while the list scrolled.
class EditorMoves final : public IHListEditing {
public:
    std::vector<std::string> seen;
    // A negative distance means that the rows moved up, toward the end of the list.
    void MoveEditor(HListRef, int16_t dv) override { seen.push_back("move " + std::to_string(dv)); }
    void ShowEditor(HListRef, bool show) override { seen.push_back(show ? "show" : "hide"); }
};

TEST_F(HierListDrawingTest, AnOpenEditorMovesWithTheRows) {
    HListRef list = Long();
    EditorMoves moves;
    SetHListEditing(&moves);
    int editorStandIn = 0;
    list->editor = &editorStandIn; // only its presence counts here
    // Row 9 is outside the five rows in view, yet the editor is still told of each scroll.
    list->currentRow = 9;
    HListScrollTowardEnd(list);
    HListScrollTowardStart(list);
    gHListCurrent = list;
    ControlRef bar = HListScrollBarOf(list);
    gHListThumbValue = 0;
    SetControl32BitValue(bar, 5);
    HListScrollBarAction(bar, kControlIndicatorPart);
    EXPECT_EQ(list->topRow, 5);
    // One-row scrolls hide the editor, move it by one row and show it again. The thumb step only
    // moves it, by the whole way at once: from topRow 0 to 5 is 5 * 15 = 75 pixels up.
    EXPECT_EQ(moves.seen, (std::vector<std::string>{"hide", "move -15", "show", "hide", "move 15",
                                                    "show", "move -75"}));
    list->editor = nullptr;
    SetHListEditing(nullptr);
    gHListCurrent = nullptr;
}

} // namespace
