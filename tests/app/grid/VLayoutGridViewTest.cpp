// The list box as the form editor shows it: the array references down to the bottom of the
// view, the design visibility under showAllColumns, copies without object methods in view and
// design object, clicks that do nothing, the editor hooks of a list box in no form editor, and
// a golden of the design view with a marked column and a marked header.
#include "grid/VLayoutGridView.h"

#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FailEachStep.h"
#include "FrameTextEditTestSupport.h"
#include "GridChunkSupport.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/VKzVariables.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VStream.h"
#include "toolbox/core/VTypedArrays.h"
#include "ui/VClic.h"

namespace {

VMacText Mac(const std::string& s) {
    VMacText text;
    text.SetFromBlock(reinterpret_cast<const uint8_t*>(s.data()), 0, int32_t(s.size()), kCharSetMac,
                      nullptr);
    return text;
}

// The form holder a list box's columns need.
class Holder final : public LayoutObjectOwner {
public:
    uint8_t GetCurrentLayer() const override { return 0; }
    void MakeUniqueObjectName(LayoutObject*) override {}
    int16_t GetFormTableNumber() const override { return 0; }
    int32_t GetDatabaseTableCount() const override { return 0; }
    Handle GetTableDescriptor(int16_t) const override { return nullptr; }
    Handle GetMethodResource(int16_t, int32_t* error) override {
        *error = -192;
        return nullptr;
    }
};

// A list box of the holder and its design view in the test window; either is null when it
// could not be made.
struct DesignListBox {
    DesignListBox(Holder* holder, VView* parent) {
        if (void* block = NewZeroedLayoutObject(sizeof(VLayoutGrid)))
            grid = new (block) VLayoutGrid(holder);
        view = new VLayoutGridView(parent, grid);
        if (!view) return;
        view->SetPosition(10, 10, false);
        view->SetSize(300, 150, false);
    }
    ~DesignListBox() {
        if (grid)
            delete grid;
        else
            delete view;
    }
    DesignListBox(const DesignListBox&) = delete;
    DesignListBox& operator=(const DesignListBox&) = delete;

    VLayoutGrid* grid = nullptr;
    VLayoutGridView* view = nullptr;
};

class LayoutGridViewTest : public kztextedit::TextEditInputTest {
protected:
    void SetUp() override {
        TextEditInputTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
        ASSERT_TRUE(CreateLookHandlers());
        CreateTextBoxFrames();
        ASSERT_TRUE(InitGridDefaults());
    }
    void TearDown() override {
        fBoxes.clear();
        DisposeGridDefaults();
        DeleteTextBoxFrames();
        DisposeLookHandlers();
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        UnregisterLanguageProcessGlobals();
        TextEditInputTest::TearDown();
    }
    // A list box whose columns are bound to "<>arr" (interprocess), "pv" (process) and none,
    // titled "First", "Second" and "Third".
    DesignListBox& NewListBox(int32_t columns = 3) {
        fBoxes.push_back(std::make_unique<DesignListBox>(&fHolder, fWindow.get()));
        DesignListBox& box = *fBoxes.back();
        // As a stored list box shows them.
        box.view->ShowColumnHeaders(true, false);
        box.grid->InsertColumns(1, columns);
        const char* variables[] = {"<>arr", "pv"};
        const char* titles[] = {"First", "Second", "Third"};
        for (int32_t n = 1; n <= std::min(columns, 3); ++n) {
            if (n <= 2) box.view->SetColumnVariable(n, Mac(variables[n - 1]), kGridScopeUnbound);
            box.view->SetHeaderTitle(n, Mac(titles[n - 1]));
        }
        return box;
    }
    CGrafPtr Port() { return GetWindowPort(Window()); }
    void DrawAll() {
        VPainter* painter = fWindow->GetPainter();
        ASSERT_NE(painter, nullptr);
        painter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
        painter->PushClip(true);
        fWindow->Draw(*painter);
        painter->PopClip();
        fWindow->ReleasePainter();
    }
    // The texts drawn, in order.
    std::vector<std::string> DrawnTexts() {
        kzplat::RecordPort(Port(), true);
        DrawAll();
        std::vector<std::string> out;
        for (const std::string& line : kzplat::PortLog(Port())) {
            if (line.rfind("DrawText \"", 0) != 0) continue;
            const size_t end = line.find('"', 10);
            out.push_back(line.substr(10, end - 10));
        }
        kzplat::RecordPort(Port(), false);
        return out;
    }
    std::vector<uint32_t> Pixels() {
        DrawAll();
        std::vector<uint32_t> out;
        for (int16_t v = 0; v < 240; ++v)
            for (int16_t h = 0; h < 420; ++h)
                out.push_back(kzplat::PortPixel(Port(), h, v));
        return out;
    }

    Holder fHolder;
    std::vector<std::unique_ptr<DesignListBox>> fBoxes;
};

int32_t CountOf(const std::vector<std::string>& texts, const std::string& text) {
    return int32_t(std::count(texts.begin(), texts.end(), text));
}

TEST_F(LayoutGridViewTest, ConstructionMakesEmptyMarksAndShowsAllColumns) {
    DesignListBox& box = NewListBox(0);
    VLayoutGridView& view = *box.view;
    EXPECT_EQ(box.grid->GetView(), static_cast<ILayoutGridView*>(&view));
    EXPECT_EQ(view.GetDesignObject(), box.grid);
    EXPECT_EQ(view.GetOwner(), nullptr);
    ASSERT_NE(view.GetHeaderMarks(), nullptr);
    ASSERT_NE(view.GetColumnMarks(), nullptr);
    EXPECT_EQ(view.GetHeaderMarks()->GetCount(), 0);
    EXPECT_EQ(view.GetColumnMarks()->GetCount(), 0);
    EXPECT_TRUE(view.GetShowAllColumns());
    EXPECT_TRUE(view.IsDesignView());
    EXPECT_EQ(view.GetHeaderDisplayMode(), 1);
    EXPECT_EQ(view.GetRowCount(), 0);
}

// Every row down to the bottom shows each column's array reference: the lozenge and the name of
// an interprocess array, a process array's bare name, "Array undefined" without a variable.
TEST_F(LayoutGridViewTest, CellsShowTheArrayReferenceInEveryRowToTheBottom) {
    DesignListBox& box = NewListBox();
    VCellScrolledView* content = VCellView::ContentViewOf(box.view->GetCurrentPane());
    ASSERT_NE(content, nullptr);
    const int32_t rowHeight = box.view->GetRowHeight(0, false);
    ASSERT_GT(rowHeight, 0);
    const int32_t rows = (content->GetHeight() + rowHeight - 1) / rowHeight;
    ASSERT_GT(rows, 3);
    const std::vector<std::string> texts = DrawnTexts();
    struct Row {
        std::string prefix;
    } columns[] = {{"\xD7"
                    "arr{"},
                   {"pv{"}};
    for (const Row& c : columns) {
        for (int32_t row = 1; row <= rows; ++row)
            EXPECT_EQ(CountOf(texts, c.prefix + std::to_string(row) + "}"), 1)
                << c.prefix << row << "}";
        EXPECT_EQ(CountOf(texts, c.prefix + std::to_string(rows + 1) + "}"), 0) << c.prefix;
    }
    EXPECT_EQ(CountOf(texts, "Array undefined"), rows);
    for (const char* title : {"First", "Second", "Third"})
        EXPECT_EQ(CountOf(texts, title), 1) << title;
}

// Design visibility and what is shown, as showAllColumns says.
TEST_F(LayoutGridViewTest, ShowAllColumnsShowsColumnsMarkedInvisible) {
    struct Case {
        const char* what;
        bool showAll;        // SetShowAllColumns before column 2 is set invisible
        bool toggleAfter;    // SetShowAllColumns without a value afterwards
        bool shown;          // column 2 drawn
        int32_t lastVisible; // LastVisibleColumn
    };
    const Case cases[] = {
        {"all shown", true, false, true, 3},
        {"all shown, then toggled off", true, true, false, 3},
        {"not all shown", false, false, false, 3},
        {"not all shown, then toggled on", false, true, true, 3},
    };
    for (const Case& c : cases) {
        DesignListBox& box = NewListBox();
        VLayoutGridView& view = *box.view;
        view.SetShowAllColumns(c.showAll);
        view.SetColumnVisible(2, false);
        if (c.toggleAfter) view.SetShowAllColumns();
        EXPECT_FALSE(view.IsColumnVisible(2)) << c.what;
        EXPECT_TRUE(view.IsColumnVisible(1)) << c.what;
        EXPECT_FALSE(view.IsColumnVisible(4)) << c.what;
        EXPECT_EQ(view.VCellView::IsColumnVisible(2), c.shown) << c.what;
        EXPECT_EQ(view.LastVisibleColumn(), c.lastVisible) << c.what;
        const std::vector<std::string> texts = DrawnTexts();
        EXPECT_EQ(CountOf(texts, "Second"), c.shown ? 1 : 0) << c.what;
        EXPECT_EQ(CountOf(texts, "pv{1}"), c.shown ? 1 : 0) << c.what;
        fBoxes.clear();
    }
    // With all shown the last column counts even when it is marked invisible.
    DesignListBox& box = NewListBox();
    box.view->SetColumnVisible(3, false);
    EXPECT_EQ(box.view->LastVisibleColumn(), 3);
    box.view->SetShowAllColumns(false);
    EXPECT_EQ(box.view->LastVisibleColumn(), 2);
    // Column 0 sets every column.
    box.view->SetColumnVisible(0, true);
    for (int32_t n = 1; n <= 3; ++n)
        EXPECT_TRUE(box.view->VCellView::IsColumnVisible(n)) << n;
}

TEST_F(LayoutGridViewTest, AColumnSetInvisibleWhileAllAreShownChangesNothingOnScreen) {
    DesignListBox& box = NewListBox();
    const std::vector<uint32_t> before = Pixels();
    box.view->SetColumnVisible(2, false);
    EXPECT_EQ(Pixels(), before);
    box.view->SetShowAllColumns(false);
    EXPECT_NE(Pixels(), before);
}

// A copy takes the columns through its design object; a column whose source has an object
// method gets none, in the view and in the design object.
TEST_F(LayoutGridViewTest, ACopyHasNoObjectMethods) {
    DesignListBox& source = NewListBox();
    source.view->SetColumnScriptId(2, 7);
    source.grid->SetColumnMethodId(2, 7);
    source.view->SetColumnScriptId(3, 9);
    source.grid->SetColumnMethodId(3, 9);
    source.view->SetVerticalLines(false);
    source.view->SetHorizontalLineColor(MakePackedColor(0x0000FF));
    source.view->SetRowHeight(25, 0, false);
    struct Case {
        const char* what;
        int32_t columnsBefore;
    };
    for (const Case& c : {Case{"into an empty list box", 0}, Case{"over two columns", 2},
                          Case{"over five columns", 5}}) {
        fBoxes.push_back(std::make_unique<DesignListBox>(&fHolder, fWindow.get()));
        DesignListBox& copy = *fBoxes.back();
        copy.grid->InsertColumns(1, c.columnsBefore);
        for (int32_t n = 1; n <= c.columnsBefore; ++n)
            copy.grid->SetColumnMethodId(n, 5);
        copy.view->CopyFrom(*source.view);
        ASSERT_EQ(copy.view->GetColumnCount(), 3) << c.what;
        EXPECT_EQ(copy.grid->GetColumnCount(), 3) << c.what;
        for (int32_t n = 1; n <= 3; ++n) {
            EXPECT_EQ(copy.view->GetColumnScriptId(n), 0) << c.what << " column " << n;
            EXPECT_EQ(copy.grid->GetColumnMethodId(n), 0) << c.what << " column " << n;
        }
        VMacText name;
        copy.view->GetColumnVariableDisplayName(1, name);
        EXPECT_EQ(name.GetLength(), 4) << c.what;
        EXPECT_EQ(name.GetUniChar(1), 0x25CA) << c.what;
        EXPECT_EQ(copy.view->GetColumnVariableScope(1), 2) << c.what;
        EXPECT_FALSE(copy.view->GetVerticalLines()) << c.what;
        EXPECT_EQ(PackedColorValue(copy.view->GetHorizontalLineColor()), 0x0000FF) << c.what;
        EXPECT_EQ(copy.view->GetRowHeight(0, false), 25) << c.what;
        EXPECT_EQ(copy.view->GetHeaderMarks()->GetCount(), 3) << c.what;
        EXPECT_EQ(copy.view->GetColumnMarks()->GetCount(), 3) << c.what;
    }
    // The source keeps its methods.
    EXPECT_EQ(source.view->GetColumnScriptId(2), 7);
    EXPECT_EQ(source.grid->GetColumnMethodId(2), 7);
    // Copying a view into itself changes nothing.
    source.view->CopyFrom(*source.view);
    EXPECT_EQ(source.view->GetColumnCount(), 3);
    EXPECT_EQ(source.view->GetColumnScriptId(2), 7);
}

// A column stretched over the free width is copied with its own width, which the copy then
// stretches in turn.
TEST_F(LayoutGridViewTest, AStretchedColumnIsCopiedWithItsOwnWidth) {
    DesignListBox& source = NewListBox(1);
    // Not the width a new column has.
    source.view->SetColumnWidth(1, 60);
    ASSERT_EQ(source.view->GetStretchedColumn(), 1);
    ASSERT_EQ(source.view->GetStretchedColumnWidth(), 60);
    const int32_t shown = source.view->GetColumnWidth(1, false);
    ASSERT_GT(shown, 60);
    fBoxes.push_back(std::make_unique<DesignListBox>(&fHolder, fWindow.get()));
    DesignListBox& copy = *fBoxes.back();
    copy.view->CopyFrom(*source.view);
    EXPECT_EQ(copy.view->GetStretchedColumn(), 1);
    EXPECT_EQ(copy.view->GetStretchedColumnWidth(), 60);
    EXPECT_EQ(copy.view->GetColumnWidth(1, false), shown);
}

// Whatever allocation fails while a view is copied, nothing leaks and the design object keeps
// as many columns as its view. The copy is made before the count, with what a copy keeps
// (its header row, its method list and marks) made once.
TEST_F(LayoutGridViewTest, ACopyThatRunsOutOfMemoryKeepsTheDesignObjectInStep) {
    DesignListBox& source = NewListBox();
    source.view->SetColumnScriptId(2, 7);
    std::unique_ptr<DesignListBox> copy;
    const long steps = kztest::FailEachStep(
        {.prepare =
             [&] {
                 copy = std::make_unique<DesignListBox>(&fHolder, fWindow.get());
                 copy->view->ShowColumnHeaders(true, false);
                 copy->grid->InsertColumns(1, 3);
                 copy->grid->RemoveColumns(1, 3);
             },
         .operation =
             [&] {
                 copy->view->CopyFrom(*source.view);
                 const bool inStep = copy->grid->GetColumnCount() == copy->view->GetColumnCount();
                 EXPECT_TRUE(inStep);
                 EXPECT_EQ(copy->view->GetColumnScriptId(2), 0);
                 const bool whole = copy->view->GetColumnCount() == 3;
                 copy->grid->RemoveColumns(1, 3);
                 return inStep && whole;
             },
         .verify = nullptr});
    copy.reset();
    EXPECT_GT(steps, 10);
}

// A runtime-kind view whose row arrays the test sets, to be saved as a stream record.
class RowArrayView final : public VGridView {
public:
    RowArrayView() : VGridView(nullptr, nullptr) {}
    void SetRowArray(int32_t k, const char* name, int32_t scope) {
        auto* reference = new VGridVarData;
        reference->SetVariableName(Mac(name));
        reference->SetScope(scope);
        VGridVarData** slot = RowArraySlot(k);
        delete *slot;
        *slot = reference;
    }
};

std::string Plain(const VString& s) {
    Str255 p = {0};
    s.ToPString(p, 255, kCharSetMac);
    return kztest::PascalText(p);
}

// The design object reaches the view's chunks and stream record through its interface: what one
// list box writes another reads back, and a copy takes the row arrays' bindings it loaded.
TEST_F(LayoutGridViewTest, TheViewsChunksAndStreamThroughTheDesignObject) {
    DesignListBox& source = NewListBox();
    source.view->SetColumnScriptId(2, 7);
    int32_t result = -1;
    const kztest::Bytes members = gridtest::WrittenMembers(
        [&](IffContext* c) { return source.grid->GetView()->WriteChunks(c); }, &result);
    ASSERT_EQ(result, 0);
    ASSERT_FALSE(members.empty());
    kztest::Bytes form;
    const auto put = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            form.push_back(uint8_t(v >> shift));
    };
    put(0x464F524D); // 'FORM'
    put(uint32_t(members.size() + 4));
    put(0x54455354); // 'TEST'
    form.insert(form.end(), members.begin(), members.end());
    fBoxes.push_back(std::make_unique<DesignListBox>(&fHolder, fWindow.get()));
    DesignListBox& read = *fBoxes.back();
    EXPECT_EQ(
        gridtest::ReadFirstChunk(
            form, [&](IffContext* c) { return read.grid->GetView()->ReadChunks(nullptr, c); }),
        0);
    ASSERT_EQ(read.view->GetColumnCount(), 3);
    EXPECT_EQ(read.view->GetColumnScriptId(2), 7);
    VMacText name;
    read.view->GetColumnVariableDisplayName(1, name);
    EXPECT_EQ(Plain(name), "\xD7"
                           "arr");

    RowArrayView rows;
    rows.SetRowArray(kRowArrayStyle, "rs", 2);
    rows.SetRowArray(kRowArrayBackColor, "bc", 1);
    Handle handle = nullptr;
    {
        VHandleStream out(&handle);
        out.OpenWriting();
        ASSERT_EQ(rows.SaveToStream(&out, 0), 0);
        out.CloseWriting(true);
    }
    {
        VHandleStream in(&handle);
        in.OpenReading();
        EXPECT_EQ(source.grid->GetView()->LoadFromStream(&in, 0), 0);
        in.CloseReading();
    }
    DisposeHandle(handle);
    ASSERT_EQ(source.view->GetRowArrayScope(kRowArrayStyle), 2);
    fBoxes.push_back(std::make_unique<DesignListBox>(&fHolder, fWindow.get()));
    DesignListBox& copy = *fBoxes.back();
    copy.view->CopyFrom(*source.view);
    struct Row {
        int32_t k;
        const char* name;
        int32_t scope;
    };
    for (const Row& r : {Row{kRowArrayStyle, "rs", 2}, Row{kRowArrayTextColor, "", 10},
                         Row{kRowArrayBackColor, "bc", 1}}) {
        copy.view->GetRowArrayVariable(r.k, name);
        EXPECT_EQ(Plain(name), r.name) << r.k;
        EXPECT_EQ(copy.view->GetRowArrayScope(r.k), r.scope) << r.k;
    }
}

TEST_F(LayoutGridViewTest, ClicksOnCellsAndHeadersDoNothing) {
    DesignListBox& box = NewListBox();
    VCellScrolledView* content = VCellView::ContentViewOf(box.view->GetCurrentPane());
    VClic click;
    box.view->CellClicked(content, 1, 2, click);
    box.view->ColumnHeaderClicked(content, 2, 0, click);
    EXPECT_EQ(box.view->GetSelection().GetCount(), 0);
    EXPECT_EQ(box.view->GetCurrentColumn(), 0);
    EXPECT_EQ(box.view->GetCurrentRow(), 0);
    EXPECT_EQ(box.view->GetSortedColumn(), 0);
}

// In no form editor the clip is empty and invalidation reaches nothing; a view whose design
// object forgot it, or that has none, clips to nothing as well.
TEST_F(LayoutGridViewTest, TheEditorHooksOfAListBoxInNoFormEditor) {
    DesignListBox& box = NewListBox();
    VRect clip(5, 5, 100, 100);
    box.view->ClipRectHook(clip);
    EXPECT_TRUE(clip.IsEmpty());
    box.view->InvalidateRectHook(VRect(0, 0, 20, 20));
    box.view->InvalidateFrameHook(box.view);
    box.view->InvalidateFrameHook(nullptr);
    VLayoutGridView alone(nullptr, nullptr);
    VRect other(1, 1, 10, 10);
    alone.ClipRectHook(other);
    EXPECT_TRUE(other.IsEmpty());
    alone.InvalidateRectHook(VRect(0, 0, 5, 5));
    // A view that goes first leaves its design object without one.
    auto* list = new (NewZeroedLayoutObject(sizeof(VLayoutGrid))) VLayoutGrid(&fHolder);
    auto* view = new VLayoutGridView(nullptr, list);
    delete view;
    EXPECT_EQ(list->GetView(), nullptr);
    list->InsertColumns(1, 2);
    EXPECT_EQ(list->GetColumnCount(), 0);
    delete list;
}

// Three columns, the second one marked and the first header marked: the marked cells and the
// pressed header in the look's colours, every row showing its array reference (box glyphs).
TEST_F(LayoutGridViewTest, TheDesignViewWithAMarkedColumnMatchesTheGolden) {
    DesignListBox& box = NewListBox();
    box.view->SetColumnWidth(1, 90);
    box.view->SetColumnWidth(2, 90);
    ASSERT_EQ(box.view->GetColumnMarks()->GetCount(), 3);
    ASSERT_EQ(box.view->GetHeaderMarks()->GetCount(), 3);
    box.view->GetColumnMarks()->FromBoolean(true, 2);
    box.view->GetHeaderMarks()->FromBoolean(true, 1);
    DrawAll();
    kztest::TempFolder folder("kzlayoutgrid");
    const std::string path = folder.Path("layout-grid-view-design.png");
    ASSERT_EQ(kzplat::WritePortPNG(Port(), path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    EXPECT_EQ(
        kztest::ReadFileBytes(path),
        kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/grid/layout-grid-view-design.png"));
}

} // namespace
