// Cell ranges: the list operations' edge cases, the open end, the shift rules, and a seeded
// workload of additions and subtractions on a 12 x 12 grid against a bitset model.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <ostream>
#include <random>
#include <vector>

#include "grid/VCellRange.h"

namespace {

constexpr int32_t kOpen = kCellRangeOpenEnd;
using R = std::array<int32_t, 4>;

VCellRange Range(const R& r) {
    return VCellRange(r[0], r[1], r[2], r[3]);
}

// Copies the list out in list order, so a comparison with it checks order as well as content.
// Items count from 1, and a null item shows up as four zeros, which then fails the comparison
// instead of crashing.
std::vector<R> Ranges(const VCellRangeList& list) {
    std::vector<R> out;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        const VCellRange* range = CellRangeOf(list.GetItem(i));
        out.push_back(range ? R{range->left, range->top, range->right, range->bottom} : R{});
    }
    return out;
}

// ASSERT_TRUE returns from Fill only, so after a failed append the calling test still runs on,
// with a shorter list. The ranges passed in are temporaries, so the list has to keep copies of its
// own.
void Fill(VCellRangeList& list, const std::vector<R>& ranges) {
    for (const R& r : ranges)
        ASSERT_TRUE(AppendCellRange(list, Range(r)));
}

// The cells of a grid of kSide x kSide; the last line stands for every line past the closed
// edges that the workload uses, and an open end reaches it.
constexpr int kSide = 40;
constexpr int kGrid = 12;
using Model = std::bitset<(kSide + 1) * (kSide + 1)>;

// Lines count from 1, so row 0 and column 0 of the 41 x 41 bits stay clear. Cell (2, 3) is bit 3 *
// 41 + 2 = 125.
int Cell(int c, int r) {
    return r * (kSide + 1) + c;
}

// Only the open end is mapped. A closed edge above kSide would pass through unchanged and set bits
// of the next row, so the cases must keep their closed edges at 40 or below.
int ModelEdge(int32_t edge) {
    return edge == kOpen ? kSide : edge;
}

// Near edges below 1 are cut to 1, since the model has no cells there. With on false the same loop
// clears cells, which is how a subtraction is modelled.
void Paint(Model& model, const VCellRange& range, bool on) {
    if (range.IsEmpty()) return;
    for (int r = std::max(1, range.top); r <= ModelEdge(range.bottom); ++r)
        for (int c = std::max(1, range.left); c <= ModelEdge(range.right); ++c)
            model.set(Cell(c, r), on);
}

// Painting a cell twice leaves no trace, so equal models do not prove that the ranges are
// disjoint. That is why the tests also run CheckCellRangeList.
Model ModelOf(const VCellRangeList& list) {
    Model model;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        Paint(model, *CellRangeOf(list.GetItem(i)), true);
    return model;
}

// Rule 0 means that no rule is broken. EXPECT_EQ lets the test go on, so the comparison of the
// cells is still reported after a broken rule.
void ExpectRules(const VCellRangeList& list) {
    const CellRangeListFault fault = CheckCellRangeList(list);
    EXPECT_EQ(fault.rule, 0) << "rule " << fault.rule << " broken by range " << fault.first
                             << " and range " << fault.second;
}

struct ListCase {
    const char* name;
    std::vector<R> before;
    bool add;
    R range;
    std::vector<R> after; // exactly, in list order; kCellsOnly: only the cells are compared
};

// No expected result in the table has these edges, so the mark cannot be mistaken for one. An
// empty vector would not do as the mark: it already means that the list must end up empty, as in
// WholeOpenRangeMinusItself.
const R kCellsOnlyMark{-1, -1, -1, -1};
const std::vector<R> kCellsOnly{kCellsOnlyMark};

// The expected lists fix how a range is cut: HoleSplitsIntoFour gives the left column at full
// height, the piece above, the piece below, then the right column at full height. In MergeRunsOn,
// cell (2, 1) joins (1, 1), and the result must go on to join (3, 1). The rows copy kCellsOnly
// while the table is initialized, so it has to be defined before the table.
const ListCase kListCases[] = {
    {"SameColumnsTouchingRowsMerge", {{2, 5, 4, 6}}, true, {2, 2, 4, 4}, {{2, 2, 4, 6}}},
    {"SameRowsTouchingColumnsMerge", {{2, 2, 4, 4}}, true, {5, 2, 6, 4}, {{2, 2, 6, 4}}},
    {"CoveredRangeIsDisposed", {{2, 2, 2, 2}}, true, {1, 1, 3, 3}, {{1, 1, 3, 3}}},
    {"ContainedRangeAddsNothing", {{1, 1, 5, 5}}, true, {2, 2, 3, 3}, {{1, 1, 5, 5}}},
    {"PartialOverlapGivesDisjointPieces", {{3, 3, 6, 6}}, true, {1, 1, 4, 4}, kCellsOnly},
    {"MergeRunsOn", {{1, 1, 1, 1}, {3, 1, 3, 1}}, true, {2, 1, 2, 1}, {{1, 1, 3, 1}}},
    {"DisjointRangeIsAppended", {{1, 1, 1, 1}}, true, {3, 3, 3, 3}, {{1, 1, 1, 1}, {3, 3, 3, 3}}},
    {"HoleSplitsIntoFour",
     {{1, 1, 3, 3}},
     false,
     {2, 2, 2, 2},
     {{1, 1, 1, 3}, {2, 1, 2, 1}, {2, 3, 2, 3}, {3, 1, 3, 3}}},
    {"CoveringSubtractionRemovesRange",
     {{2, 2, 3, 3}, {8, 8, 8, 8}},
     false,
     {1, 1, 4, 4},
     {{8, 8, 8, 8}}},
    {"SameColumnsSubtractionCutsRows", {{1, 2, 2, 5}}, false, {1, 1, 2, 2}, {{1, 3, 2, 5}}},
    {"PartialSubtraction", {{1, 1, 4, 4}}, false, {3, 3, 6, 6}, kCellsOnly},
    {"OpenRowMinusOpenTail", {{1, 1, kOpen, 1}}, false, {3, 1, kOpen, 1}, {{1, 1, 2, 1}}},
    {"OpenColumnMinusMiddle",
     {{2, 1, 2, kOpen}},
     false,
     {2, 4, 2, 6},
     {{2, 1, 2, 3}, {2, 7, 2, kOpen}}},
    {"OpenEndedMergeAtTheLeft", {{5, 1, kOpen, 1}}, true, {1, 1, 6, 1}, {{1, 1, kOpen, 1}}},
    {"OpenEndedMergeAbove", {{1, 5, 1, kOpen}}, true, {1, 1, 1, 4}, {{1, 1, 1, kOpen}}},
    {"WholeOpenRangeMinusItself", {{1, 1, kOpen, kOpen}}, false, {1, 1, kOpen, kOpen}, {}},
};

// GoogleTest finds this overload through the namespace of ListCase and prints the name for a
// failing case. Without it the parameter would appear as a dump of its bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class CellRangeListCase : public testing::TestWithParam<ListCase> {};

TEST_P(CellRangeListCase, GivesTheCellsAndRanges) {
    const ListCase& c = GetParam();
    VCellRangeList list;
    Fill(list, c.before);
    // The expected cells are worked out before the operation, from the starting list and the
    // argument alone, so they don't depend on what AddTo or SubtractFrom does.
    Model expected = ModelOf(list);
    Paint(expected, Range(c.range), c.add);
    // Kept in a named variable because its address is compared with the list's items below.
    const VCellRange range = Range(c.range);
    if (c.add)
        range.AddTo(list);
    else
        range.SubtractFrom(list);
    ExpectRules(list);
    EXPECT_EQ(ModelOf(list), expected);
    if (c.after != kCellsOnly) {
        EXPECT_EQ(Ranges(list), c.after);
    }
    // The argument stays the caller's: the list holds copies only.
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        EXPECT_NE(list.GetItem(i), &range);
    list.DeleteAll(false);
}

// The lambda makes the case name the last part of the test's name. GoogleTest accepts only
// letters, digits and underscores there, and each name must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Table, CellRangeListCase, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CellRange, EmptinessRule) {
    EXPECT_TRUE(VCellRange().IsEmpty());
    EXPECT_TRUE(VCellRange(1, 1, 0, 5).IsEmpty());
    // The one case here whose far edges are not below its near edges: right is 0, and that alone
    // makes it empty, because cells count from 1.
    EXPECT_TRUE(VCellRange(-5, -5, 0, 9).IsEmpty());
    EXPECT_TRUE(VCellRange(1, 1, 5, 0).IsEmpty());
    EXPECT_TRUE(VCellRange(3, 1, 2, 1).IsEmpty());
    EXPECT_TRUE(VCellRange(1, 3, 1, 2).IsEmpty());
    EXPECT_FALSE(VCellRange(2, 3, 2, 3).IsEmpty());
    EXPECT_FALSE(VCellRange(1, 1, kOpen, kOpen).IsEmpty());
    VCellRange copy;
    copy.CopyFrom(VCellRange(1, 2, 3, 4));
    // Each edge gets a decimal digit of its own, 1 + 20 + 300 + 4000 = 4321, so two swapped edges
    // would change the sum.
    EXPECT_EQ(copy.left + copy.top * 10 + copy.right * 100 + copy.bottom * 1000, 4321);
}

// The Part's own count for the overlap of (1,1,4,4) and (3,3,6,6), and empty ranges.
TEST(CellRange, OverlapLeavesThreeRangesAndEmptyOnesAreAppended) {
    // The two blocks share cells (3, 3) to (4, 4). Keeping one block whole and cutting that corner
    // out of the other leaves an L shape of two rectangles, which makes three ranges.
    VCellRangeList list;
    AppendCellRange(list, VCellRange(3, 3, 6, 6));
    VCellRange(1, 1, 4, 4).AddTo(list);
    EXPECT_EQ(list.GetCount(), 3);
    ExpectRules(list);
    // An empty range that no range contains is appended as it is; one inside a range is not.
    VCellRange(9, 9, 8, 8).AddTo(list);
    EXPECT_EQ(list.GetCount(), 4);
    // Containment goes by the edges even for an empty range: 4, 4, 3, 3 fit inside a range already
    // listed, so nothing is appended, while 9, 9, 8, 8 above lay outside them all.
    VCellRange(4, 4, 3, 3).AddTo(list);
    EXPECT_EQ(list.GetCount(), 4);
    // Subtracting an empty range changes nothing.
    VCellRange(1, 1, 6, 0).SubtractFrom(list);
    EXPECT_EQ(list.GetCount(), 4);
    list.DeleteAll(false);
}

struct ShiftCase {
    const char* name;
    bool insert;
    bool rows;
    int32_t first;
    int32_t count;
    R before;
    R after;
};

// Column shifts move left and right; the same cases on rows move top and bottom.
const ShiftCase kShiftCases[] = {
    {"DeleteEndInside", false, false, 3, 2, {1, 1, 5, 1}, {1, 1, 3, 1}},
    {"DeleteAfterBlock", false, false, 3, 2, {4, 1, 6, 1}, {3, 1, 4, 1}},
    {"DeleteWholly", false, false, 3, 2, {3, 1, 4, 1}, {0, 1, 0, 1}},
    {"DeleteTail", false, false, 3, 2, {1, 1, 4, 1}, {1, 1, 2, 1}},
    {"DeleteOpenKept", false, false, 3, 2, {1, 1, kOpen, 1}, {1, 1, kOpen, 1}},
    {"DeleteStartInsideOpen", false, false, 3, 2, {4, 1, kOpen, 1}, {3, 1, kOpen, 1}},
    {"DeleteAfterOpen", false, false, 3, 2, {6, 1, kOpen, 1}, {4, 1, kOpen, 1}},
    {"DeleteBefore", false, false, 3, 2, {1, 1, 2, 1}, {1, 1, 2, 1}},
    {"DeleteHugeBlock", false, false, 2, kOpen, {5, 1, 9, 1}, {0, 1, 0, 1}},
    {"DeleteNoCount", false, false, 3, 0, {4, 1, 6, 1}, {4, 1, 6, 1}},
    {"InsertInside", true, false, 3, 2, {1, 1, 3, 1}, {1, 1, 5, 1}},
    {"InsertAtStart", true, false, 3, 2, {3, 1, 3, 1}, {5, 1, 5, 1}},
    {"InsertBeforeOpen", true, false, 3, 2, {4, 1, kOpen, 1}, {6, 1, kOpen, 1}},
    {"InsertAfter", true, false, 3, 2, {1, 1, 2, 1}, {1, 1, 2, 1}},
    {"InsertSpanningOpen", true, false, 3, 2, {1, 1, kOpen, 1}, {1, 1, kOpen, 1}},
    {"InsertNearTheOpenEnd",
     true,
     false,
     1,
     10,
     {2147483640, 1, 2147483645, 1},
     {2147483646, 1, 2147483646, 1}},
    {"InsertHugeCount", true, false, 1, kOpen, {5, 1, 9, 1}, {2147483646, 1, 2147483646, 1}},
    {"InsertNoCount", true, false, 1, -4, {5, 1, 9, 1}, {5, 1, 9, 1}},
    {"RowsDeleteEndInside", false, true, 3, 2, {1, 1, 1, 5}, {1, 1, 1, 3}},
    {"RowsDeleteWholly", false, true, 3, 2, {1, 3, 1, 4}, {1, 0, 1, 0}},
    {"RowsInsertInside", true, true, 3, 2, {1, 1, 1, 3}, {1, 1, 1, 5}},
    {"RowsInsertBeforeOpen", true, true, 3, 2, {1, 4, 1, kOpen}, {1, 6, 1, kOpen}},
};

void PrintTo(const ShiftCase& c, std::ostream* os) {
    *os << c.name;
}

class CellRangeShiftCase : public testing::TestWithParam<ShiftCase> {};

// Exactly one of the four conditions holds for a case, so the range is shifted once, in place.
TEST_P(CellRangeShiftCase, MovesTheEdges) {
    const ShiftCase& c = GetParam();
    VCellRange range = Range(c.before);
    if (c.insert && c.rows) range.ShiftForInsertedRows(c.first, c.count);
    if (c.insert && !c.rows) range.ShiftForInsertedColumns(c.first, c.count);
    if (!c.insert && c.rows) range.ShiftForDeletedRows(c.first, c.count);
    if (!c.insert && !c.rows) range.ShiftForDeletedColumns(c.first, c.count);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((R{range.left, range.top, range.right, range.bottom}), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, CellRangeShiftCase, testing::ValuesIn(kShiftCases),
                         [](const testing::TestParamInfo<ShiftCase>& info) {
                             return std::string(info.param.name);
                         });

// A random edge within the grid, or the open end for a far edge now and then.
R RandomRange(std::mt19937& rng) {
    std::uniform_int_distribution<int> edge(1, kGrid);
    std::uniform_int_distribution<int> percent(0, 99);
    int l = edge(rng), r = edge(rng), t = edge(rng), b = edge(rng);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    R out{l, t, r, b};
    // The open end is put in after the swaps, so it can land only on a far edge and the near edges
    // stay within 1..12. Each far edge is opened in about 15 of 100 draws, independently of the
    // other.
    if (percent(rng) < 15) out[2] = kOpen;
    if (percent(rng) < 15) out[3] = kOpen;
    return out;
}

// What a deletion or insertion does to the cells, on the model. Along columns unless rows.
Model ShiftModel(const Model& old, const VCellRangeList& list, bool insert, bool rows,
                 int32_t first, int32_t count) {
    Model out;
    for (int a = 1; a <= kSide; ++a) {     // the shifted axis
        for (int o = 1; o <= kSide; ++o) { // the other axis
            bool on = false;
            auto at = [&](int line) {
                line = std::min(line, kSide);
                return old.test(rows ? Cell(o, line) : Cell(line, o));
            };
            if (!insert) {
                on = at(a < first ? a : a + count);
            } else if (a < first) {
                on = at(a);
            } else if (a >= first + count) {
                on = at(a - count);
            } else {
                // A new line is selected where one range held both of its old neighbours.
                for (int32_t i = 1; i <= list.GetCount(); ++i) {
                    const VCellRange& e = *CellRangeOf(list.GetItem(i));
                    const int32_t lo = rows ? e.top : e.left, hi = rows ? e.bottom : e.right;
                    const int32_t olo = rows ? e.left : e.top, ohi = rows ? e.right : e.bottom;
                    // The ranges are needed here because the cells alone can't decide. With (1, 1,
                    // 2, 1) and (3, 1, 4, 2), inserting at column 3 leaves the new columns clear,
                    // though row 1 is selected on both sides. A single range (1, 1, 4, 1) would
                    // fill them.
                    if (!e.IsEmpty() && lo < first && hi >= first && o >= olo &&
                        o <= ModelEdge(ohi))
                        on = true;
                }
            }
            if (on) out.set(rows ? Cell(o, a) : Cell(a, o));
        }
    }
    return out;
}

// The cell view's way: every range taken out, shifted, and the non-empty ones added back.
void ShiftList(VCellRangeList& list, bool insert, bool rows, int32_t first, int32_t count) {
    std::vector<VCellRange*> taken;
    // All ranges come out before any goes back, because AddTo merges and cuts against what is
    // listed. After deleting columns 1 and 2, a range at 3..4 moves to 1..2 and would meet the
    // unshifted range that was there.
    while (!list.IsEmpty()) {
        taken.push_back(CellRangeOf(list.GetFirst()));
        // Passing true leaves the range object alive, so the pointer just stored stays valid and
        // the object now belongs to this function.
        list.DeleteItem(1, true);
    }
    for (VCellRange* range : taken) {
        if (insert && rows) range->ShiftForInsertedRows(first, count);
        if (insert && !rows) range->ShiftForInsertedColumns(first, count);
        if (!insert && rows) range->ShiftForDeletedRows(first, count);
        if (!insert && !rows) range->ShiftForDeletedColumns(first, count);
        // Empty ranges are dropped here since AddTo can append them as they are. Adding back also
        // joins ranges that a deletion brings together: 1..2 and 5..6 in one row become 1..4 once
        // columns 3 and 4 are gone.
        if (!range->IsEmpty()) range->AddTo(list);
        // AddTo put only copies into the list, so the range taken out must still be deleted.
        delete range;
    }
}

TEST(CellRangeWorkload, TenThousandStepsKeepTheListDisjointAndExact) {
    // The fixed seed repeats the run with the same standard library. The distributions may map the
    // same generator output to other numbers in another library, so a failing step number need not
    // carry over.
    std::mt19937 rng(19101);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> line(1, kGrid + 1);
    std::uniform_int_distribution<int> lines(1, 6);
    VCellRangeList list;
    Model model;
    for (int step = 0; step < 10000; ++step) {
        const VCellRange range = Range(RandomRange(rng));
        const bool add = coin(rng) == 1;
        if (add)
            range.AddTo(list);
        else
            range.SubtractFrom(list);
        Paint(model, range, add);
        ASSERT_EQ(CheckCellRangeList(list).rule, 0) << "step " << step;
        ASSERT_EQ(ModelOf(list), model) << "step " << step;

        // Every 50th step the shift rules run on a copy against the same model.
        if (step % 50 != 0) continue;
        const bool insert = coin(rng) == 1, rows = coin(rng) == 1;
        // first can be 13, one line past the grid, where only ranges with an open end are
        // affected.
        const int32_t first = line(rng), count = lines(rng);
        VCellRangeList copy;
        for (int32_t i = 1; i <= list.GetCount(); ++i)
            AppendCellRange(copy, *CellRangeOf(list.GetItem(i)));
        const Model shifted = ShiftModel(model, list, insert, rows, first, count);
        ShiftList(copy, insert, rows, first, count);
        ASSERT_EQ(CheckCellRangeList(copy).rule, 0) << "shift at step " << step;
        ASSERT_EQ(ModelOf(copy), shifted)
            << "shift at step " << step << (insert ? " insert " : " delete ")
            << (rows ? "rows " : "columns ") << first << "+" << count;
        copy.DeleteAll(false);
    }
    list.DeleteAll(false);
}

// Ranges of every shape, inverted and outside the grid included, never crash the operations.
TEST(CellRangeWorkload, MalformedRangesNeverCrash) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> edge(-3, 8);
    std::uniform_int_distribution<int> pick(0, 9);
    VCellRangeList list;
    for (int step = 0; step < 3000; ++step) {
        auto e = [&] {
            const int p = pick(rng);
            // One draw in ten gives the open end and one in ten INT32_MIN, for near edges as well
            // as far ones. The extremes are there to exercise edge arithmetic close to the limits
            // of int32_t.
            return p == 0 ? kOpen : p == 1 ? INT32_MIN : edge(rng);
        };
        const VCellRange range(e(), e(), e(), e());
        if (pick(rng) < 5)
            range.AddTo(list);
        else
            range.SubtractFrom(list);
        // Empty ranges that no range contains are appended, so the list can fill up with them.
        // Clearing it above 200 items keeps the steps short.
        if (list.GetCount() > 200) list.DeleteAll(false);
    }
    list.DeleteAll(false);
    // The resulting cells are not compared with anything here; getting through all 3000 steps is
    // the whole check.
    SUCCEED();
}

} // namespace
