// The cell and grid views when memory runs out: each view made and deleted with every
// allocation failing in turn gives back every block, column headers shown over a split row and a
// pane's vertical bar with its split area are made whole or not at all, and columns deleted
// while their records cannot be removed leave the count and the records in step.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridView.h"
#include "ui/VViewSplitter.h"

namespace {

// Whether the frame is one of the view's children (a child the list could not take is not).
bool IsChildOf(const VView* parent, const VFrame* frame) {
    for (int32_t i = 1; i <= parent->CountChildren(); ++i)
        if (parent->GetChild(i) == frame) return true;
    return false;
}

// Every piece the view holds is one of its children, down the tree of panes.
void ExpectPiecesAreChildren(const VViewSplitter* splitter) {
    for (int16_t p = 0; p < VViewSplitter::kPlaceCount; ++p)
        if (VFrame* piece = splitter->GetPlace(static_cast<VViewSplitter::Place>(p))) {
            EXPECT_TRUE(IsChildOf(splitter, piece)) << "place " << p;
        }
    auto* scroller = const_cast<VViewSplitter*>(splitter);
    const VFrame* pieces[] = {scroller->VViewScroller::GetScrolledView(),
                              scroller->GetVerticalBar(), scroller->GetHorizontalBar(),
                              splitter->GetVerticalSplitArea(), splitter->GetHorizontalSplitArea()};
    for (const VFrame* piece : pieces)
        EXPECT_TRUE(!piece || IsChildOf(splitter, piece));
}

void ExpectSound(const VCellView& view) {
    for (VSplittedPane* pane : view.Panes()) {
        EXPECT_TRUE(IsChildOf(&view, pane));
        ExpectPiecesAreChildren(pane);
    }
}

// The grid view is made through its derived views only.
class MadeGridView : public VGridView {
public:
    MadeGridView() : VGridView(nullptr, nullptr) {}
};

struct ViewKind {
    const char* name;
    std::function<VCellView*()> make;
};

class MadeAndDeleted : public ::testing::TestWithParam<ViewKind> {};

TEST_P(MadeAndDeleted, EveryAllocationFailingInTurnLeaksNothing) {
    const ViewKind& kind = GetParam();
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VCellView* view = kind.make();
        if (!view) return false;
        // What the view kept of a failed construction is sound and goes with it.
        ExpectSound(*view);
        delete view;
        return true;
    };
    EXPECT_GT(kztest::FailEachStep(spec), 0);
}

INSTANTIATE_TEST_SUITE_P(
    GridAllocation, MadeAndDeleted,
    ::testing::Values(ViewKind{"CellView",
                               [] {
                                   return new VCellView(nullptr, true, true, true, true, 3, 4, true,
                                                        true, true);
                               }},
                      ViewKind{"BareCellView",
                               [] {
                                   return new VCellView(nullptr, false, false, false, false, 0, 0,
                                                        false, false, false);
                               }},
                      ViewKind{"GridView", [] { return new MadeGridView; }},
                      ViewKind{"FormGridView", [] { return new VFormGridView(nullptr, nullptr); }}),
    [](const ::testing::TestParamInfo<ViewKind>& info) { return std::string(info.param.name); });

// Fail-each-step over one call on an object made beforehand: for step 1, 2, … the object is
// made with nothing failing, the call runs with that allocation step failing, check looks at
// the object (true: the run reached its step), and the object goes; every block comes back.
template <typename T>
void FailEachStepOfCall(const std::function<std::unique_ptr<T>()>& make,
                        const std::function<void(T&)>& call,
                        const std::function<void(T&, bool failed)>& check) {
    for (long step = 1; step < 2000; ++step) {
        SCOPED_TRACE(testing::Message() << "allocation step " << step << " failing");
        const size_t blocks = kzplat::ArenaBlocksInUse();
        const size_t bytes = kzplat::ArenaBytesInUse();
        std::unique_ptr<T> object = make();
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        call(*object);
        const bool reached = kzplat::StepsCounted(kzplat::StepKind::Allocation) >= step;
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        check(*object, reached);
        object.reset();
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
        EXPECT_EQ(kzplat::ArenaBytesInUse(), bytes);
        if (!reached || testing::Test::HasFailure()) return;
    }
    ADD_FAILURE() << "the call never ended without reaching its failing step";
}

// The top accessories of the panes in the first row.
std::vector<VFrame*> HeaderRow(const VCellView& view) {
    std::vector<VFrame*> headers;
    for (VSplittedPane* pane : view.Panes())
        if (pane->GetRow() == 1) headers.push_back(pane->GetTopAccessory());
    return headers;
}

std::unique_ptr<VCellView> SplitCellView() {
    auto view =
        std::make_unique<VCellView>(nullptr, true, true, true, true, 3, 4, false, false, false);
    view->SetSize(400, 300, false);
    EXPECT_TRUE(view->AddSplit(false, 1, 200, false, false));
    EXPECT_EQ(HeaderRow(*view).size(), 2u);
    return view;
}

TEST(GridAllocation, ColumnHeadersOverASplitRowAreMadeWholeOrNotAtAll) {
    FailEachStepOfCall<VCellView>(
        SplitCellView, [](VCellView& view) { view.ShowColumnHeaders(true, false); },
        [](VCellView& view, bool failed) {
            const std::vector<VFrame*> headers = HeaderRow(view);
            EXPECT_TRUE(failed || view.AreColumnHeadersShown());
            if (view.AreColumnHeadersShown()) {
                for (VFrame* header : headers) {
                    ASSERT_NE(header, nullptr);
                    EXPECT_TRUE(header->IsVisible());
                }
            } else {
                for (VFrame* header : headers)
                    EXPECT_EQ(header, nullptr);
            }
            ExpectSound(view);
        });
}

TEST(GridAllocation, APanesVerticalBarComesWithItsSplitAreaOrNotAtAll) {
    FailEachStepOfCall<VSplittedPane>(
        [] {
            auto pane = std::make_unique<VSplittedPane>(nullptr);
            pane->SetVerticalSplitArea(true, false);
            return pane;
        },
        [](VSplittedPane& pane) { pane.SetVerticalBar(true, false); },
        [](VSplittedPane& pane, bool failed) {
            EXPECT_TRUE(failed || pane.GetVerticalBar() != nullptr);
            EXPECT_EQ(pane.GetVerticalBar() != nullptr, pane.GetVerticalSplitArea() != nullptr);
            ExpectPiecesAreChildren(&pane);
        });
}

// Column k of the records is a column record with its width k * 10.
std::unique_ptr<VCellView> RecordedColumns() {
    auto view =
        std::make_unique<VCellView>(nullptr, true, true, false, false, 6, 3, false, false, false);
    for (int32_t k = 1; k <= 6; ++k)
        view->SetColumnWidth(k * 10, k, false);
    return view;
}

TEST(GridAllocation, DeletedColumnsKeepTheCountAndTheRecordsInStep) {
    FailEachStepOfCall<VCellView>(
        RecordedColumns, [](VCellView& view) { view.DeleteColumns(2, 2, true, true); },
        [](VCellView& view, bool failed) {
            const int32_t count = view.GetColumnCount();
            std::vector<int32_t> widths;
            for (int32_t k = 1; k <= 6; ++k)
                widths.push_back(view.GetColumnWidth(k, false));
            EXPECT_TRUE(failed || count == 4);
            if (count == 4) {
                EXPECT_EQ(widths, (std::vector<int32_t>{10, 40, 50, 60, 0, 0}));
            } else if (count == 6) {
                EXPECT_EQ(widths, (std::vector<int32_t>{10, 20, 30, 40, 50, 60}));
            } else {
                ADD_FAILURE() << "count " << count;
            }
            EXPECT_EQ(view.GetVisibleColumnCount(), count);
        });
}

} // namespace
