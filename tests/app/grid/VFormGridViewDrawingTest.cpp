// The runtime list box's drawing and measuring over real interprocess arrays in a shown
// window: the row colours by focus, window and system version, the edited cell's grid lines,
// the drop feedback and its indicator, scrolling while a drag is held over a margin, the best
// sizes of columns and headers, header tips, the header edge cursor, the row image of a drag
// (every allocation failing in turn), and two goldens of whole list boxes.
#include <gtest/gtest.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "FailEachStep.h"
#include "FrameTextEditTestSupport.h"
#include "GridVariableRefs.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridTextEditor.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/HelpTipWindow.h"
#include "shell/windows/HelpTips.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/SystemVersion.h"

namespace {

using gridtest::Ref;

constexpr int32_t kIp = kVariableScopeInterprocess;
// The view's default row height, asserted in the drop test; scroll steps and the height of the row
// image are counted in it.
constexpr int32_t kRowHeight = 20;

// The list box with its focus and window state in the test's hands, the scrolls it asks for
// counted, and the fields the tests set open to them.
class TestView final : public VFormGridView {
public:
    // There is no list-box object behind the view, so the questions about focus and window are
    // answered by the two flags below.
    explicit TestView(VView* parent) : VFormGridView(parent, nullptr) {}
    bool OwnerHasFocus() const override { return focused; }
    bool OwnerInActiveWindow() const override { return frontWindow; }
    // Notes the request as it was asked and then carries it out, so a test can compare both the
    // steps and the place reached. A test's own ScrollBy calls are noted as well, which is why
    // scrolls is cleared after positioning.
    void ScrollBy(int32_t dh, int32_t dv, int16_t paneRow, int16_t paneColumn,
                  bool redraw) override {
        scrolls.push_back({dh, dv});
        VFormGridView::ScrollBy(dh, dv, paneRow, paneColumn, redraw);
    }
    using VCellView::columnsResizable;
    using VCellView::defaultRowHeight;
    using VGridView::editColumn;
    using VGridView::editRow;
    using VGridView::headerMarks;
    using VGridView::horizontalLines;
    using VGridView::RowArraySlot;
    using VGridView::sortedColumn;
    bool focused = true;
    bool frontWindow = true;
    std::vector<std::pair<int32_t, int32_t>> scrolls;
};

// A picture 20 wide and 10 high that paints its whole frame.
const kztest::Bytes kPicture =
    kztest::Hex("0020 0000 0000 000A 0014 0011 02FF 0031 0000 0000 000A 0014 00FF");

// The measuring test counts on the picture's width: a header that is given it grows by 20.
void GivePicture(VGridHeader& header) {
    header.picture = new VPicture(new VPictData(kPicture.data(), int32_t(kPicture.size())));
    header.reloadCount = 0;
}

VStr<255> MacStr(const char* s) {
    VStr<255> t;
    t.FromString(kztest::Text(std::string(s)));
    return t;
}

void Store(const char* name, ValueCell& cell) {
    ASSERT_TRUE(SetVariable(nullptr, kIp, Ref(name).bytes, &cell));
}

// Elements of a language array are numbered from 1, so elements[0] becomes row 1. The same holds
// for Booleans and Texts.
void Longs(const char* name, const std::vector<int32_t>& elements) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyLongArray(c));
    for (int32_t x : elements)
        ASSERT_TRUE(AppendNumberArrayElement(c, x));
    Store(name, c);
}

void Booleans(const char* name, const std::vector<bool>& elements) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyBooleanArray(c));
    for (bool b : elements)
        ASSERT_TRUE(AppendBooleanArrayElement(c, b));
    Store(name, c);
}

void Texts(const char* name, const std::vector<std::string>& elements) {
    ValueCell c{};
    ASSERT_TRUE(InitEmptyTextArray(c));
    for (const std::string& s : elements)
        ASSERT_TRUE(AppendTextArrayElement(c, Ref(s.c_str()).bytes));
    Store(name, c);
}

// The array must have been stored under the name first, so that Refresh has something to look up.
// Name and scope are set before the binding, and Refresh comes last.
VGridVarData* Source(const char* name) {
    auto* source = new VGridVarData;
    source->SetVariableName(MacStr(name));
    source->SetScope(kIp);
    source->BindVariable(Ref(name).bytes, kIp);
    source->Refresh();
    return source;
}

// Gives each test a TestView in the window of the base class, with the resources, default fonts
// and looks that drawing needs. A test stores its arrays first, then calls Columns, then Selection
// if it wants one, and only then draws or measures.
class ListBoxDrawing : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        // True only if the defaults were missing and this call made them, so TearDown disposes
        // just what SetUp created. The looks in the next line follow the same rule.
        fOwnDefaults = DefaultColumnFont() == nullptr && InitGridDefaults();
        fOwnLooks = !GetPainterLookHandler(FrameworkLook::kTheme) && CreateLookHandlers();
        CreateTextBoxFrames();
        fView = new TestView(fWindow.get());
        fView->SetPosition(10, 10, false);
        fView->SetSize(390, 200, false);
    }
    // The view goes first, while the text frames, looks, default fonts and resources it may use
    // still exist.
    void TearDown() override {
        delete fView;
        fView = nullptr;
        DeleteTextBoxFrames();
        if (fOwnLooks) DisposeLookHandlers();
        if (fOwnDefaults) DisposeGridDefaults();
        fResources.reset();
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        TextEditInputTest::TearDown();
    }
    // Columns bound to the named arrays, each 100 wide, rows as the shortest array holds.
    void Columns(const std::vector<const char*>& names) {
        fView->InsertColumns(1, int32_t(names.size()), false);
        for (size_t i = 0; i < names.size(); ++i) {
            VGridColumn* column = fView->GetColumn(int32_t(i + 1));
            ASSERT_NE(column, nullptr);
            column->SetDataSource(Source(names[i]));
            // Fixed widths let the tests work out places by hand: with all columns shown, column c
            // covers 100 * (c - 1) up to 100 * c of the content.
            fView->SetColumnWidth(int32_t(i + 1), 100);
        }
        // Comes after the loop because the row count depends on all the arrays bound.
        fView->SynchronizeRows();
    }
    void Selection(const std::vector<bool>& rows) {
        Booleans("aPicked", rows);
        fView->BindSelectionVariable(Ref("aPicked").bytes, kIp);
        fView->RenameSelectionVariable(Ref("aPicked").bytes, kGridVariableReferenceSize);
        fView->SynchronizeRows();
    }
    // The cell controls follow the formats given since the columns were bound.
    void ActivateControls() {
        for (int32_t c = 1; c <= fView->GetColumnCount(); ++c) {
            fView->GetColumn(c)->SetControlsActive(false);
            fView->GetColumn(c)->SetControlsActive(true);
        }
    }
    VCellScrolledView* Content() { return VCellView::ContentViewOf(fView->GetPane(1, 1)); }
    // Sets the theme look, whose colour numbers the tests name. Each use must end in
    // fWindow->ReleasePainter, as LogOf and DrawAll do.
    VPainter* Painter() {
        VPainter* painter = fWindow->GetPainter();
        painter->SetLook(FrameworkLookNumber(FrameworkLook::kTheme));
        return painter;
    }
    CGrafPtr Port() { return GetWindowPort(fWindow->GetWindowRef()); }
    // Draws the whole window into the port that CheckGolden reads afterwards, so it has to come
    // first. PopClip balances PushClip before the painter is released.
    void DrawAll() {
        VPainter* painter = Painter();
        painter->PushClip(true);
        fWindow->Draw(*painter);
        painter->PopClip();
        fWindow->ReleasePainter();
    }
    // Runs draw while the port is recording and keeps the log lines that start with prefix; an
    // empty prefix keeps them all. The log is copied before recording is switched off, and the
    // painter is released here, so draw must not hold on to it.
    std::vector<std::string> LogOf(const std::function<void(VPainter&)>& draw, const char* prefix) {
        VPainter* painter = Painter();
        kzplat::RecordPort(Port(), true);
        draw(*painter);
        std::vector<std::string> out;
        for (const std::string& l : kzplat::PortLog(Port()))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        kzplat::RecordPort(Port(), false);
        fWindow->ReleasePainter();
        return out;
    }
    // Compares the PNG files byte for byte, so a single changed pixel fails. When KZ_GOLDEN_OUT
    // names a folder, the new picture is copied there before the comparison and is thus at hand
    // even when the test fails.
    void CheckGolden(const char* name) {
        kztest::TempFolder folder("kzlistbox");
        const std::string path = folder.Path(name);
        ASSERT_EQ(kzplat::WritePortPNG(Port(), path.c_str()), noErr);
        if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
            kztest::WriteFileBytes(std::string(out) + "/" + name, kztest::ReadFileBytes(path));
        EXPECT_EQ(kztest::ReadFileBytes(path),
                  kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/grid/" + name));
    }

    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    bool fOwnDefaults = false;
    bool fOwnLooks = false;
    TestView* fView = nullptr;
};

// ---- colours ----

struct ColourCase {
    const char* name;
    bool focused, frontWindow;
    // In the system's hexadecimal form, where 0x1040 is 10.4.0.
    int32_t version;
    bool selected;
    int32_t given;    // the cell's own colour
    int32_t backLook; // look colour expected, or -1 for the literal
    int32_t back;
    int32_t textLook;
    int32_t text;
};

// The same given colour is passed once as the cell's back colour and once as its text colour. On a
// selected row in a focused list box of the front window both are ignored. Without focus, or in a
// back window, the back still comes from the look but the text keeps its own colour unless that is
// -1.
TEST_F(ListBoxDrawing, RowColoursFollowTheFocusTheWindowAndTheSystem) {
    const ColourCase cases[] = {
        {"selected, focused, front, 10.4", true, true, 0x1040, true, 0x123456, 62, 0, 61, 0},
        {"selected, focused, front, 10.2", true, true, 0x1020, true, 0x123456, 30, 0, 28, 0},
        {"selected, unfocused, front", false, true, 0x1040, true, 0x123456, 60, 0, -1, 0x123456},
        {"selected, unfocused, own text none", false, true, 0x1040, true, -1, 60, 0, 63, 0},
        {"selected, focused, back window", true, false, 0x1040, true, -1, 60, 0, 64, 0},
        {"selected, focused, back window, 10.2", true, false, 0x1020, true, 5, 60, 0, -1, 5},
        {"unselected, own colours", true, true, 0x1040, false, 0x00FF00, -1, 0x00FF00, -1,
         0x00FF00},
        {"unselected, -255 is white", true, true, 0x1040, false, -255, -1, 0xFFFFFF, 63, 0},
        {"unselected, back window", false, false, 0x1040, false, -1, -1, 0xFFFFFF, 64, 0},
    };
    VPainter* painter = Painter();
    // The look colours the table names are real and tell the cases apart.
    for (int32_t a : {28, 30, 60, 61, 62, 63, 64})
        EXPECT_GE(PackedColorValue(painter->GetLookColor(a)), 0) << a;
    EXPECT_NE(painter->GetLookColor(62), painter->GetLookColor(60));
    EXPECT_NE(painter->GetLookColor(62), painter->GetLookColor(30));
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is set for the platform and the remembered number is then dropped; otherwise
        // the colours could still follow the version of the case before.
        kzplat::SetSystemVersion(c.version);
        ForgetSystemVersion();
        fView->focused = c.focused;
        fView->frontWindow = c.frontWindow;
        // The cast keeps the bits of negative numbers. On rows that are not selected, -1 and -255
        // both end as white for the back and as a look colour for the text.
        const PackedColor given = MakePackedColor(uint32_t(c.given));
        const PackedColor back = fView->RowBackColor(painter, c.selected, given);
        const PackedColor text = fView->RowTextColor(painter, c.selected, given);
        EXPECT_EQ(back, c.backLook >= 0 ? painter->GetLookColor(c.backLook)
                                        : MakePackedColor(uint32_t(c.back)));
        EXPECT_EQ(text, c.textLook >= 0 ? painter->GetLookColor(c.textLook)
                                        : MakePackedColor(uint32_t(c.text)));
    }
    fWindow->ReleasePainter();
    // Drops the version remembered from the last case, so the next reader asks again.
    ForgetSystemVersion();
}

// ---- cells ----

TEST_F(ListBoxDrawing, TheEditedCellDrawsOnlyItsTwoLinesAndNoRowShowsSelected) {
    Texts("aName", {"Ann", "Bob", "Cy"});
    Texts("aTown", {"Oslo", "Rome", "Lima"});
    Columns({"aName", "aTown"});
    // Rows 1 and 2 are selected in the array, and row 2 is the one edited next, so a highlight
    // would show if the drawing still followed the array.
    Selection({true, true, false});
    ASSERT_TRUE(fView->BeginEditing(1, 2));
    ASSERT_NE(fView->GetEditor(), nullptr);
    VSplittedPane* pane = fView->GetPane(1, 1);
    const auto edited = LogOf(
        [&](VPainter& p) {
            fView->DrawCell(p, nullptr, pane, 1, 2, 0, 17, 100, 17, true, 1, false);
        },
        "");
    std::vector<std::string> lines, fills;
    // Sorts the log in two: the two grid lines must be there, while a PaintRect or DrawText would
    // mean that the cell drew its own background or text although it is being edited.
    for (const std::string& l : edited) {
        if (l.rfind("Line", 0) == 0 || l.find(" Line") != std::string::npos) lines.push_back(l);
        if (l.rfind("PaintRect", 0) == 0 || l.rfind("DrawText", 0) == 0) fills.push_back(l);
    }
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(fills.empty());
    // Row 1 is selected in the array, yet while a cell is edited it is painted unselected.
    fView->focused = true;
    // Draws the cell of column 2 in row 1 and returns the colour of its first PaintRect, cut from
    // the last "fore " to the end of the line. The result is empty if nothing was painted.
    auto backOfRow1 = [&] {
        const auto fills = LogOf(
            [&](VPainter& p) {
                fView->DrawCell(p, nullptr, pane, 2, 1, 100, 0, 100, 17, true, 1, false);
            },
            "PaintRect");
        return fills.empty() ? std::string() : fills[0].substr(fills[0].rfind("fore "));
    };
    // With focus in the front window a row taken as selected would get a highlight colour, so
    // white shows that the row is drawn as unselected.
    EXPECT_EQ(backOfRow1(), "fore FFFF,FFFF,FFFF");
    fView->EndEditing(1, false);
    // The same cell is drawn once more after the editing. The two assertions make sure that row 1
    // is still selected in the array and that no cell is edited, so the end of the editing is what
    // changes the colour.
    ASSERT_TRUE(fView->IsRowSelectedInArray(1));
    ASSERT_FALSE(fView->GetEditCell(nullptr, nullptr));
    const std::string selected = backOfRow1();
    EXPECT_NE(selected, "fore FFFF,FFFF,FFFF");
    // Needed beside the check above, which an empty string, meaning no PaintRect at all, would
    // pass.
    EXPECT_NE(selected, "");
}

// ---- drop feedback ----

struct DropCase {
    const char* name;
    int32_t mode;
    int32_t y; // in the view, below the header
    // The first number is what the call hands back, the other two are what the view keeps for
    // drawing. In mode 2 a drop falls between rows, so the lower half of row 3 yields 4, the row
    // it would land before; -1 means no row.
    int32_t row, dropRow, dropMode;
    int32_t top, height;
};

TEST_F(ListBoxDrawing, DropsBetweenAndOnRowsAndTheirIndicator) {
    std::vector<int32_t> numbers(8);
    for (int i = 0; i < 8; ++i)
        numbers[size_t(i)] = i + 1;
    Longs("aNumber", numbers);
    Columns({"aNumber"});
    fView->ShowColumnHeaders(true, true);
    const int32_t header = fView->GetColumnHeaderHeight(true);
    const int32_t h = fView->GetDefaultRowHeight();
    ASSERT_EQ(h, kRowHeight);
    // With h = 20 the first point is at 52, which is 12 into row 3 and so in its lower half: row
    // 4, a rectangle from 50, 9 high. At 42 it is the upper half: row 3, from 40, 9 high. Mode 1
    // takes the whole of row 3, from 40, 20 high. At 180 the point lies past the 8 rows, which end
    // at 160.
    const DropCase cases[] = {
        {"mode 2, lower half of row 3", 2, 2 * h + h / 2 + 2, 4, 4, 2, 2 * h + h / 2, h / 2 - 1},
        {"mode 2, upper half of row 3", 2, 2 * h + 2, 3, 3, 2, 2 * h, h / 2 - 1},
        {"mode 1, lower half of row 3", 1, 2 * h + h / 2 + 2, 3, 3, 1, 2 * h, h},
        {"mode 2, below the rows", 2, 9 * h, -1, -1, 0, 0, 0},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t row = 0, column = 0;
        VRect rect;
        // The point is in view coordinates, so the header's height is added to the y of the table.
        fView->TrackDropTarget(VPoint(20, header + c.y), false, c.mode, &row, &column, &rect);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(fView->GetDropRow(), c.dropRow);
        EXPECT_EQ(fView->GetDropMode(), c.dropMode);
        // Without a row the column and the rectangle are not looked at, and there is no indicator
        // to expect.
        if (c.row < 0) continue;
        EXPECT_EQ(column, 1);
        EXPECT_EQ(rect.GetTop(), header + c.top);
        EXPECT_EQ(rect.GetHeight(), c.height);
        // TrackDropTarget only stores the target; EndCellsPass paints it, as one filled bar in
        // mode 2 and as one frame round the row in mode 1.
        const auto drawn = LogOf(
            [&](VPainter& p) {
                fView->EndCellsPass(p, nullptr, fView->GetPane(1, 1), 0, 0, 0, 0, 1, true);
            },
            c.mode == 2 ? "PaintRect" : "FrameRect");
        ASSERT_EQ(drawn.size(), 1u);
        // Content coordinates: left, top, right, bottom across the visible width.
        const int32_t top = (c.dropRow - 1) * h;
        // For drop row 4 in mode 2 the bar runs from 60 to 62, for row 3 in mode 1 the frame from
        // 40 to 59. The header is not counted here, unlike in the rectangle handed back.
        const int32_t bottom = c.mode == 2 ? top + 2 : top + h - 1;
        // The closing space ends the last number, so that 62 cannot match a longer number such as
        // 620.
        const std::string where =
            std::string(c.mode == 2 ? "PaintRect 0," : "FrameRect 0,") + std::to_string(top) + "," +
            std::to_string(Content()->GetWidth()) + "," + std::to_string(bottom) + " ";
        EXPECT_EQ(drawn[0].rfind(where, 0), 0u) << drawn[0];
    }
    fView->ClearDropTarget();
    EXPECT_EQ(fView->GetDropRow(), -1);
    EXPECT_EQ(fView->GetDropMode(), 0);
    EXPECT_TRUE(LogOf(
                    [&](VPainter& p) {
                        fView->EndCellsPass(p, nullptr, fView->GetPane(1, 1), 0, 0, 0, 0, 1, true);
                    },
                    "PaintRect")
                    .empty());
    // With the cell flag only the outs are set, inset by 1.
    int32_t row = 0, column = 0;
    VRect rect;
    // 23 below the header is in row 2, which starts at 20. The rectangle starts at 21 and is 17
    // high, and the view's own drop row stays -1, so there is no target to paint.
    fView->TrackDropTarget(VPoint(20, header + h + 3), true, 2, &row, &column, &rect);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(fView->GetDropRow(), -1);
    EXPECT_EQ(rect.GetTop(), header + h + 1);
    EXPECT_EQ(rect.GetHeight(), h - 3);
}

struct ScrollCase {
    const char* name;
    int32_t x, y; // in the view
    int32_t startV;
    // The scrolls that must come first; more may follow. An empty list means that none may come at
    // all.
    std::vector<std::pair<int32_t, int32_t>> firstSteps;
    bool scrollsToEnd;
};

// 60 rows of 20 make 1200 of content in a view 200 high, so there is plenty to scroll. Each case
// sets a start position, holds the button over one margin and compares the requests and the place
// reached.
TEST_F(ListBoxDrawing, HoldingADragOverAMarginScrollsARowHeightAPass) {
    std::vector<int32_t> numbers(60);
    for (int i = 0; i < 60; ++i)
        numbers[size_t(i)] = i;
    Longs("aNumber", numbers);
    Columns({"aNumber"});
    fView->ShowColumnHeaders(true, true);
    VCellScrolledView* content = Content();
    ASSERT_NE(content, nullptr);
    const int32_t header = fView->GetColumnHeaderHeight(true);
    const int32_t visibleH = content->GetHeight();
    // The last two cases hold the drag over a margin with nothing left to scroll on that side, so
    // the view must not ask for a single step.
    const ScrollCase cases[] = {
        {"bottom margin", 50, header + visibleH - 5, 0, {{0, kRowHeight}}, true},
        {"top margin, scrolled", 50, header + 3, 5 * kRowHeight, {{0, -kRowHeight}}, false},
        {"left margin, not scrolled across", 3, header + 60, 0, {}, false},
        {"top margin, not scrolled", 50, header + 3, 0, {}, false},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves by the difference to the wanted start, wherever the last case ended; the request
        // is then forgotten, as it is not part of the drag.
        fView->ScrollBy(0, c.startV - content->GetScrollV(), 1, 1, false);
        fView->scrolls.clear();
        int32_t gh = 0, gv = 0;
        fView->GetScreenOrigin(&gh, &gv);
        EventRecord down{};
        down.what = mouseDown;
        down.when = TickCount();
        down.where = Point{int16_t(gv + c.y), int16_t(gh + c.x)};
        // The posted press makes the button count as held, on which the scrolling depends: the
        // check after the loop tracks the bottom margin without it.
        kzplat::PostEvent(down);
        int32_t row = 0;
        // The release is posted only after this call, so the passes inside it end by themselves
        // once nothing is left to scroll. From 100 the top margin goes back to 0 in steps of 20.
        // The outs for column and rectangle may be null.
        fView->TrackDropTarget(VPoint(c.x, c.y), false, 2, &row, nullptr, nullptr);
        EventRecord up = down;
        up.what = mouseUp;
        up.when = TickCount();
        kzplat::PostEvent(up);
        // Empties the queue so that the next case does not meet this press or release.
        FlushEvents(everyEvent, 0);
        ASSERT_GE(fView->scrolls.size(), c.firstSteps.size());
        for (size_t i = 0; i < c.firstSteps.size(); ++i)
            EXPECT_EQ(fView->scrolls[i], c.firstSteps[i]);
        // Every pass asks for a whole row height, the last one too, even if less is left to the
        // end.
        for (const auto& s : fView->scrolls)
            EXPECT_EQ(std::abs(s.second), kRowHeight);
        if (c.firstSteps.empty()) {
            EXPECT_TRUE(fView->scrolls.empty());
        }
        if (c.scrollsToEnd) {
            EXPECT_EQ(content->GetScrollV() + visibleH, content->GetContentHeight());
        }
        if (!c.scrollsToEnd && !c.firstSteps.empty()) {
            EXPECT_EQ(content->GetScrollV(), 0);
        }
    }
    // Without the button nothing scrolls.
    fView->ScrollBy(0, -content->GetScrollV(), 1, 1, false);
    fView->scrolls.clear();
    fView->TrackDropTarget(VPoint(50, header + visibleH - 5), false, 2, nullptr, nullptr, nullptr);
    EXPECT_TRUE(fView->scrolls.empty());
}

// ---- measures ----

int32_t TextWidth(VView* frame, const VString& text) {
    // Measures with an editor of its own in the default column font, so the expected widths follow
    // the font instead of being fixed numbers. Columns and headers with a text come out 4 wider
    // than this.
    const VRect nowhere(0, 0, 0, 0);
    VGridTextEditor editor(frame, 0x20000, &nowhere, ValueKind::kText);
    editor.SetGridFont(*DefaultColumnFont(), 0x3E);
    int32_t w = 0, h = 0;
    editor.MeasureText(&w, &h, &text);
    return w;
}

TEST_F(ListBoxDrawing, ColumnsMeasureByTheirKindsAndControls) {
    // Column 1 shows check boxes through the boolean format, column 3 holds longs and gets them
    // through its control kind further down; both must measure alike.
    Booleans("aDone", {true, false});
    Longs("aCount", {1, 22});
    Longs("aTick", {1, 2});
    Texts("aWord", {"a", "a much longer word"});
    Columns({"aDone", "aCount", "aTick", "aWord"});
    // Check boxes: 14, the title and 2, then 4; the title's height, at least 16, then 4. At
    // size 14 "ab" measures 20 by 18; at size 9 "abc" 18 by less than 16.
    struct BoxCase {
        int16_t size;
        const char* title;
        int32_t titleWidth, width, height;
    };
    // Size 14 gives 14 + 20 + 2 + 4 = 40 wide and 18 + 4 = 22 high. Size 9 gives 14 + 18 + 2 + 4 =
    // 38, and its low title counts as 16, so 20 high. Without a title the 2 falls away as well: 14
    // + 4 = 18.
    const BoxCase boxes[] = {{14, "ab", 20, 40, 22}, {9, "abc", 18, 38, 20}, {9, "", 0, 18, 20}};
    int32_t w = 0, h = 0;
    for (const BoxCase& b : boxes) {
        SCOPED_TRACE(b.title);
        VGridFormat format;
        format.SetBooleanDisplay(kGridBooleanCheckBox);
        format.SetCheckBoxTitle(MacStr(b.title));
        VGridFont font;
        font.Merge(*DefaultColumnFont(), kGridFontAll);
        font.SetSize(b.size);
        for (int32_t c : {1, 3}) {
            fView->GetColumn(c)->SetFormat(format, kGridFormatAll);
            fView->GetColumn(c)->SetFont(font, kGridFontAll);
        }
        fView->GetColumn(3)->controlKind = kGridControlCheckBox;
        fView->MeasureColumn(1, &w, &h);
        EXPECT_EQ(w, b.width);
        EXPECT_EQ(h, b.height);
        fView->MeasureColumn(3, &w, &h);
        EXPECT_EQ(w, b.width);
        EXPECT_EQ(h, b.height);
    }
    fView->GetColumn(1)->SetFont(*DefaultColumnFont(), kGridFontAll);
    // Numbers and strings take the widest row.
    fView->MeasureColumn(2, &w, &h);
    // The 22 stands in row 2, so a measure that stopped at row 1 would come out too narrow.
    EXPECT_EQ(w, TextWidth(fView, MacStr("22")) + 4);
    fView->MeasureColumn(4, &w, &h);
    EXPECT_EQ(w, TextWidth(fView, MacStr("a much longer word")) + 4);
    // A choice list adds 9, also to a check box column (which otherwise drops the flag).
    int32_t plain = 0;
    fView->MeasureColumn(4, &plain, &h);
    fView->GetColumn(4)->choiceList = 3;
    fView->MeasureColumn(4, &w, &h);
    EXPECT_EQ(w, plain + 9);
    fView->GetColumn(1)->requiredList = 3;
    fView->MeasureColumn(1, &w, &h);
    EXPECT_EQ(w, 18);
    // No column, or no data source: nothing.
    fView->MeasureColumn(9, &w, &h);
    // The width still held 18 from the check above, so 0 shows that the outs are written even when
    // the column does not exist.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Here the column is still there and only its data is gone; the result must be the same as for
    // a missing column.
    fView->GetColumn(2)->SetDataSource(nullptr);
    fView->MeasureColumn(2, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(ListBoxDrawing, TimesMeasureTheirFirstRowAndDatesEveryRow) {
    // Time format 7 has no leading zeros: one second is short, a hundred hours long.
    Longs("aShortFirst", {1, 360000 + 3599});
    // 360000 seconds are 100 hours and 3599 more are 59 minutes 59, so this element reads
    // 100:59:59.
    Longs("aLongFirst", {360000 + 3599, 1});
    Columns({"aShortFirst", "aLongFirst"});
    // The arrays hold plain longs; it is the data kind set here that makes the columns times and
    // brings the time format into play.
    for (int32_t c = 1; c <= 2; ++c) {
        auto* source = dynamic_cast<VGridVarData*>(fView->GetColumn(c)->GetDataSource());
        ASSERT_NE(source, nullptr);
        source->SetDataKind(uint8_t(GridDataKind::Time));
    }
    VGridFormat format;
    format.SetTimeFormatCode(7);
    fView->GetColumn(1)->SetFormat(format, kGridFormatAll);
    fView->GetColumn(2)->SetFormat(format, kGridFormatAll);
    int32_t shortFirst = 0, longFirst = 0, h = 0;
    fView->MeasureColumn(1, &shortFirst, &h);
    fView->MeasureColumn(2, &longFirst, &h);
    // Row 2 of this column is much longer, yet the first row decides. With the same two values
    // swapped the long text sets the width, whereas a column of numbers would take the widest row
    // in both.
    EXPECT_EQ(shortFirst, TextWidth(fView, MacStr("0:0:1")) + 4);
    EXPECT_EQ(longFirst, TextWidth(fView, MacStr("100:59:59")) + 4);
}

TEST_F(ListBoxDrawing, HeadersMeasureTheirTitleAndAnEmptyOneNothing) {
    Texts("aName", {"Ann"});
    Columns({"aName", "aName"});
    fView->SetHeaderTitle(1, MacStr("Surname"));
    fView->SetHeaderTitle(2, MacStr(""));
    // Starting from -1 shows that both outs are written, a zero included.
    int32_t w = -1, h = -1;
    fView->MeasureHeader(1, &w, &h);
    EXPECT_EQ(w, TextWidth(fView, MacStr("Surname")) + 4);
    EXPECT_EQ(h, fView->GetColumnHeaderHeight(false));
    fView->MeasureHeader(2, &w, &h);
    // An empty title gives 0 and not the margin of 4, while the height is the header's all the
    // same.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, fView->GetColumnHeaderHeight(false));
    fView->MeasureHeader(7, &w, &h);
    EXPECT_EQ(w, 0);
    // A picture adds its width.
    GivePicture(*fView->GetHeader(1));
    GivePicture(*fView->GetHeader(2));
    fView->MeasureHeader(1, &w, &h);
    EXPECT_EQ(w, TextWidth(fView, MacStr("Surname")) + 20 + 4);
    fView->MeasureHeader(2, &w, &h);
    // The margin of 4 is back as soon as there is a picture, even without a title.
    EXPECT_EQ(w, 20 + 4);
}

// ---- tips and cursors ----

TEST_F(ListBoxDrawing, AHeaderTipOfAScrolledListBoxIsShownWhereTheHeaderIs) {
    Texts("aName", {"Ann"});
    Columns({"aName", "aName", "aName", "aName", "aName"});
    fView->ShowColumnHeaders(true, true);
    VGridHeader* second = fView->GetHeader(2);
    ASSERT_NE(second, nullptr);
    second->tipNumber = 1;
    second->tipListId = 122;
    second->tipItem = 1;
    // Scrolled by 50, the point at 60 lies over content 110, in column 2, which covers 100 to 200.
    // The hot rectangle must lie where that header is seen, from 50 to 150, and not where it is in
    // the content.
    fView->ScrollBy(50, 0, 1, 1, false);
    ASSERT_EQ(Content()->GetScrollH(), 50);
    // Removes a tip left over, whose text could otherwise pass for the new one.
    HideHelpTip();
    fView->ShowHeaderTip(VPoint(60, 5)); // content 110: column 2
    int32_t oh = 0, ov = 0;
    fView->GetWindowOrigin(&oh, &ov);
    const Rect hot = GetHelpTipHotRect();
    const int32_t headerHeight = fView->GetColumnHeaderHeight(true);
    // Byte 0 is the length of the text. Without a text the rectangle would say nothing, so the
    // missing text is reported instead.
    if (GetHelpTipText()[0] != 0) {
        EXPECT_EQ(hot.left, oh + 100 - 50);
        EXPECT_EQ(hot.right, oh + 200 - 50);
        EXPECT_EQ(hot.top, ov);
        EXPECT_EQ(hot.bottom, ov + headerHeight);
    } else {
        ADD_FAILURE() << "no tip text for list 122 item 1";
    }
    // Below the header, or a header without a tip: nothing new.
    HideHelpTip();
    fView->ShowHeaderTip(VPoint(60, headerHeight + 5));
    EXPECT_EQ(GetHelpTipText()[0], 0);
    fView->ShowHeaderTip(VPoint(160, 5)); // column 3
    EXPECT_EQ(GetHelpTipText()[0], 0);
}

struct CursorCase {
    const char* name;
    bool hideThird;
    bool thirdResizable, secondResizable;
    // 9008 where the edge resizes a column, 0 where it does not.
    int32_t cursor;
};

// The edge belongs to the nearest shown column on its left. If that column is fixed the search
// ends there; hidden columns are stepped over whatever their own flag says, so in the last case
// column 2 is found although column 3 is both hidden and fixed.
TEST_F(ListBoxDrawing, ColumnFoursLeftEdgeResizesTheNearestResizableColumnShown) {
    Texts("aName", {"Ann"});
    Columns({"aName", "aName", "aName", "aName", "aName"});
    const CursorCase cases[] = {
        {"column 3", false, true, true, 9008},
        {"column 3 not resizable: column 2 is not searched", false, false, true, 0},
        {"column 3 hidden: column 2", true, true, true, 9008},
        {"column 3 hidden, column 2 not resizable", true, true, false, 0},
        {"column 3 hidden and not resizable: column 2", true, false, true, 9008},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before x is read, because hiding column 3 can move the left edge of column 4. The
        // point then lies 2 pixels inside column 4.
        fView->SetColumnVisible(3, !c.hideThird);
        fView->GetColumn(3)->resizable = c.thirdResizable;
        fView->GetColumn(2)->resizable = c.secondResizable;
        const int32_t x = fView->GetColumnLeft(4, true) + 2;
        EXPECT_EQ(fView->GetColumnHeaderCursor(nullptr, VPoint(x, 5)), c.cursor);
    }
    // Column 3 is shown again and both columns can be resized, so the 0 below can come only from
    // columnsResizable.
    fView->SetColumnVisible(3, true);
    fView->GetColumn(3)->resizable = 1;
    fView->GetColumn(2)->resizable = 1;
    fView->columnsResizable = 0;
    EXPECT_EQ(fView->GetColumnHeaderCursor(nullptr, VPoint(fView->GetColumnLeft(4, true) + 2, 5)),
              0);
}

// ---- the row image ----

TEST_F(ListBoxDrawing, TheRowImageIsTheVisibleRowAndNoneOverNoRow) {
    // The point 23 down is in row 2 of two. The caller owns the image it gets and has to release
    // it.
    Texts("aName", {"Ann", "Bob"});
    Columns({"aName", "aName", "aName"});
    CGImageRef image = fView->MakeRowDragImage(VPoint(20, kRowHeight + 3));
    ASSERT_NE(image, nullptr);
    VCellScrolledView* content = Content();
    // As wide as what can be seen of the row: the smaller of the pane's width and the content's,
    // here three columns of 100.
    EXPECT_EQ(CGImageGetWidth(image),
              size_t(std::min(content->GetWidth(), content->GetContentWidth())));
    // One less than the row height, as the horizontal line under the row is left out; a height of
    // 1 therefore leaves no image, as checked at the end.
    EXPECT_EQ(CGImageGetHeight(image), size_t(kRowHeight - 1));
    CGImageRelease(image);
    // 100 down would be row 6 of two, and the next point lies above the first row.
    EXPECT_EQ(fView->MakeRowDragImage(VPoint(20, 5 * kRowHeight)), nullptr);
    EXPECT_EQ(fView->MakeRowDragImage(VPoint(20, -40)), nullptr);
    // A default row height of 1 with horizontal lines leaves nothing to show.
    fView->defaultRowHeight = 1;
    EXPECT_EQ(fView->MakeRowDragImage(VPoint(20, 0)), nullptr);
}

TEST_F(ListBoxDrawing, TheRowImageFailingEachAllocationLeaksNothing) {
    Texts("aName", {"Ann", "Bob"});
    Columns({"aName", "aName"});
    kztest::FailEachStepSpec spec;
    // Run again and again with another allocation failing, so it must start afresh each time.
    // False stands for a failed run, here a null image; a finished image is released at once, or
    // it would itself count as leaked.
    spec.operation = [&] {
        CGImageRef image = fView->MakeRowDragImage(VPoint(20, 3));
        if (!image) return false;
        CGImageRelease(image);
        return true;
    };
    // More than 0 shows that at least one allocation was made to fail, so the test did not pass
    // for want of steps.
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

// ---- goldens ----

// Three columns with headers, sorted by the first, a picture in the second's header, odd rows
// in their own colour and a check box column.
TEST_F(ListBoxDrawing, ThreeColumnsWithHeadersMatchTheGolden) {
    Texts("aName", {"Ann", "Bob", "Cy", "Dee", "Eve"});
    Longs("aAge", {31, 42, 27, 55, 19});
    Booleans("aMember", {true, false, true, false, true});
    Columns({"aName", "aAge", "aMember"});
    fView->ShowColumnHeaders(true, true);
    fView->SetHeaderTitle(1, MacStr("Name"));
    fView->SetHeaderTitle(2, MacStr("Age"));
    fView->SetHeaderTitle(3, MacStr("Member"));
    GivePicture(*fView->GetHeader(2));
    // The mark and the sorted column are set by hand, so only the header's look changes and
    // nothing sorts the arrays.
    fView->GetHeader(1)->value = kHeaderSortAscending;
    fView->sortedColumn = 1;
    VGridColor odd;
    odd.SetColors(MakePackedColor(0xFFFFFF), MakePackedColor(0xEEDDCC));
    fView->SetColumnColors(0, odd, 3);
    VGridFormat box;
    box.SetBooleanDisplay(kGridBooleanCheckBox);
    fView->SetColumnFormat(3, box, kGridFormatAll);
    // Comes after the format, because the controls of column 3 have to be made for check boxes.
    ActivateControls();
    DrawAll();
    CheckGolden("list-box-three-columns.png");
}

// Builds one list box for two goldens that differ only in the focus. It brings together a selected
// row, a row with its own back colour, a sort mark, check boxes and a drop indicator.
class RunningListBox : public ListBoxDrawing {
protected:
    void Build() {
        Texts("aName", {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay"});
        Longs("aAge", {31, 42, 27, 55, 19, 60});
        Booleans("aMember", {true, false, true, false, true, false});
        // Row 4 alone has another colour number, 5; -255 is drawn as white on a row that is not
        // selected, as in the colour table above.
        Longs("aBack", {-255, -255, -255, 5, -255, -255});
        Columns({"aName", "aAge", "aMember"});
        Selection({false, true, false, false, false, false});
        // Bound and refreshed first and then put into the view's slot for row back colours, so it
        // colours the rows without being a column.
        auto* back = new VGridVarData;
        back->BindVariable(Ref("aBack").bytes, kIp);
        back->Refresh();
        *fView->RowArraySlot(kRowArrayBackColor) = back;
        fView->ShowColumnHeaders(true, true);
        fView->SetHeaderTitle(1, MacStr("Name"));
        fView->SetHeaderTitle(2, MacStr("Age"));
        fView->SetHeaderTitle(3, MacStr("Member"));
        // Only the mark is set: the ages stay in the order given, which does not fall from row to
        // row.
        fView->GetHeader(2)->value = kHeaderSortDescending;
        fView->sortedColumn = 2;
        VGridFormat box;
        box.SetBooleanDisplay(kGridBooleanCheckBox);
        fView->SetColumnFormat(3, box, kGridFormatAll);
        ActivateControls();
        // 3 into row 6 is its upper half, so the drop lies before row 6. The view keeps this
        // target, and the drawing later shows the bar at the top of that row.
        fView->TrackDropTarget(VPoint(20, fView->GetColumnHeaderHeight(true) + 5 * kRowHeight + 3),
                               false, 2, nullptr, nullptr, nullptr);
        // Checked here because without a drop row the picture would lack its bar and the golden
        // would fail with less to go by.
        ASSERT_EQ(fView->GetDropRow(), 6);
    }
};

TEST_F(RunningListBox, FocusedInTheFrontWindowMatchesTheGolden) {
    Build();
    // Both flags must be set before DrawAll, as the row colours are chosen while drawing.
    fView->focused = true;
    fView->frontWindow = true;
    DrawAll();
    CheckGolden("list-box-focused.png");
}

TEST_F(RunningListBox, UnfocusedMatchesTheGolden) {
    Build();
    // The window stays in front and only the focus is gone, so the selected row 2 takes the
    // unfocused back colour of the look.
    fView->focused = false;
    fView->frontWindow = true;
    DrawAll();
    CheckGolden("list-box-unfocused.png");
}

} // namespace
