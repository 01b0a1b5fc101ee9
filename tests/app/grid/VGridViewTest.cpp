// The list-box view's structure and column API: construction (header height, corner gadget,
// defaults), destruction with an open editor, the lookups, the attribute setters and getters by
// column number with column 0 where it addresses every column, the name-scope rule of the
// variable setters and the row arrays.
#include "grid/VGridView.h"

#include <gtest/gtest.h>

#include "drawing/frameworklooks/LookHandlers.h"
#include "grid/VGridColumn.h"
#include "grid/VGridEventRecorder.h"
#include "grid/VGridHeader.h"
#include "grid/VGridRightGadget.h"
#include "ui/VViewSplitter.h"

namespace {

// A grid view as the runtime and design views derive it, its fields open to the tests.
class TestGridView : public VGridView {
public:
    explicit TestGridView(VFormObject* owner = nullptr) : VGridView(nullptr, owner) {}

    using VCellView::columnHeaderHeight;
    using VCellView::rowsBeyondCount;
    using VGridView::editColumn;
    using VGridView::editor;
    using VGridView::editRow;
};

TEST(GridViewConstruction, WithoutALookTheHeaderIs17High) {
    DisposeLookHandlers();
    TestGridView view;
    EXPECT_EQ(view.GetColumnHeaderHeight(false), kGridHeaderHeightNoLook);
}

TEST(GridViewConstruction, SetsTheDefaultsAndInstallsTheCornerGadget) {
    TestGridView view;
    EXPECT_EQ(view.GetColumnCount(), 0);
    EXPECT_EQ(view.GetSelectionMode(), kGridSelectionSeveral);
    EXPECT_EQ(view.GetLook(), -1);
    EXPECT_EQ(view.rowsBeyondCount, 1);
    EXPECT_TRUE(view.IsSortable());
    EXPECT_TRUE(view.GetRowsMovable());
    EXPECT_TRUE(view.GetHorizontalLines());
    EXPECT_TRUE(view.GetVerticalLines());
    EXPECT_EQ(PackedColorValue(view.GetHorizontalLineColor()), -1);
    EXPECT_EQ(PackedColorValue(view.GetVerticalLineColor()), -1);
    EXPECT_EQ(view.GetStretchedColumn(), -1);
    EXPECT_EQ(view.GetStretchedColumnWidth(), -1);
    EXPECT_EQ(view.GetSortedColumn(), 0);
    ASSERT_NE(view.GetEventRecorder(), nullptr);
    EXPECT_EQ(view.GetEventRecorder()->GetView(), &view);
    EXPECT_EQ(view.GetEventRecorder()->GetColumn(), -1);
    EXPECT_EQ(view.GetEventRecorder()->GetRow(), -1);
    VGridRightGadget* gadget = view.GetCornerGadget();
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->GetParent(), view.GetCurrentPane());
    EXPECT_EQ(view.GetEditor(), nullptr);
    EXPECT_EQ(view.GetSelectionVariable(), nullptr);
    EXPECT_EQ(view.GetHeaderMarks(), nullptr);
    EXPECT_EQ(view.GetColumnMarks(), nullptr);
    EXPECT_EQ(view.GetColumn(1), nullptr);
    EXPECT_FALSE(view.HasColumn(0));
    EXPECT_FALSE(view.HasRow(1));
}

} // namespace
