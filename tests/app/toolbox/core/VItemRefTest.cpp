#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ListTestSupport.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VItemRef.h"

using listtest::Fill;
using listtest::NoMoreMemory;

namespace {

struct Where {
    int32_t top;
    int32_t sub; // 0 without a sub-reference
    int32_t subSub;
    int16_t level;
    bool outOfRange;
    bool operator==(const Where&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Where& w) {
    return os << "{" << w.top << "," << w.sub << "," << w.subSub << " level " << w.level
              << (w.outOfRange ? " out" : "") << "}";
}

Where Describe(const VItemRef& ref) {
    const VItemRef* sub = ref.GetSubRef();
    const VItemRef* subSub = sub ? sub->GetSubRef() : nullptr;
    return {ref.GetPosition(), sub ? sub->GetPosition() : 0, subSub ? subSub->GetPosition() : 0,
            ref.GetLevel(), ref.IsOutOfRange()};
}

// Five items; item 2 has three children, the third of which has two.
class Hierarchy : public ::testing::Test {
protected:
    void SetUp() override {
        Fill<int32_t>(top, {1, 2, 3, 4, 5});
        Fill<int32_t>(child, {21, 22, 23});
        Fill<int32_t>(grandchild, {231, 232});
        topEntries.Add(VChildListEntry{2, &child});
        childEntries.Add(VChildListEntry{3, &grandchild});
        top.SetChildList(&topEntries);
        child.SetChildList(&childEntries);
    }
    std::unique_ptr<VItemRef> At(int32_t position, int32_t mode) {
        return std::unique_ptr<VItemRef>(top.NewItemRefAt(position, mode));
    }

    VArrayListOf<int32_t> top;
    VChainListOf<int32_t> child;
    VArrayListOf<int32_t> grandchild;
    VArrayListOf<VChildListEntry> topEntries;
    VArrayListOf<VChildListEntry> childEntries;
};

TEST(VItemRef, PositionsInAListWithoutChildren) {
    VArrayListOf<int32_t> list;
    Fill<int32_t>(list, {1, 2, 3, 4, 5});
    VArrayListOf<int32_t> empty;
    struct Case {
        VValueMultiple* list;
        int32_t position;
        int32_t mode;
        Where expected;
    };
    const Case cases[] = {
        {&list, 3, kMoveFlatPosition, {3, 0, 0, 1, false}},
        {&list, 9, kMoveFlatPosition, {5, 0, 0, 1, true}},
        {&list, 0, kMovePosition, {1, 0, 0, 1, true}},
        {&list, -4, kMovePosition, {1, 0, 0, 1, true}},
        {&list, 5, kMovePosition, {5, 0, 0, 1, false}},
        {&list, 0, kMoveLastAtDepth, {5, 0, 0, 1, false}},
        {&list, 0, kMoveFirstChild, {0, 0, 0, 1, true}},
        {&list, 0, 99, {0, 0, 0, 1, false}},
        {&empty, 1, kMoveFlatPosition, {0, 0, 0, 1, true}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VItemRef> ref(c.list->NewItemRefAt(c.position, c.mode));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(Describe(*ref), c.expected) << c.position << " mode " << c.mode;
        EXPECT_EQ(ref->GetList(), c.list);
        EXPECT_EQ(ref->GetListKind(), kDefaultListKind);
        EXPECT_FALSE(ref->HasChildList());
    }
}

TEST_F(Hierarchy, TotalCountCountsEveryRow) {
    EXPECT_EQ(grandchild.GetTotalCount(), 2);
    EXPECT_EQ(child.GetTotalCount(), 5);
    EXPECT_EQ(top.GetTotalCount(), 10);
}

TEST_F(Hierarchy, FlatPositionsDescendIntoChildLists) {
    const Where expected[] = {
        {1, 0, 0, 1, true}, // row 0
        {1, 0, 0, 1, false}, {2, 0, 0, 1, false}, {2, 1, 0, 2, false}, {2, 2, 0, 2, false},
        {2, 3, 0, 2, false}, {2, 3, 1, 3, false}, {2, 3, 2, 3, false}, {3, 0, 0, 1, false},
        {4, 0, 0, 1, false}, {5, 0, 0, 1, false}, {5, 0, 0, 1, true}, // row 11
    };
    for (int32_t row = 0; row <= 11; ++row)
        EXPECT_EQ(Describe(*At(row, kMoveFlatPosition)), expected[row]) << "row " << row;
}

TEST_F(Hierarchy, RowStepsWalkTheExpandedHierarchy) {
    std::vector<Where> rows;
    for (int32_t row = 1; row <= 10; ++row)
        rows.push_back(Describe(*At(row, kMoveFlatPosition)));
    std::unique_ptr<VItemRef> ref = At(1, kMoveFlatPosition);
    for (size_t i = 1; i < rows.size(); ++i) {
        ref->Move(0, kMoveNextRow);
        EXPECT_EQ(Describe(*ref), rows[i]) << "next row " << i + 1;
    }
    ref->Move(0, kMoveNextRow);
    EXPECT_EQ(Describe(*ref), (Where{5, 0, 0, 1, true}));
    ref = At(10, kMoveFlatPosition);
    for (size_t i = rows.size() - 1; i-- > 0;) {
        ref->Move(0, kMovePreviousRow);
        EXPECT_EQ(Describe(*ref), rows[i]) << "previous row " << i + 1;
    }
    ref->Move(0, kMovePreviousRow);
    EXPECT_EQ(Describe(*ref), (Where{1, 0, 0, 1, true}));
}

TEST_F(Hierarchy, MovesByMode) {
    struct Case {
        int32_t row; // start, as a flat row
        int32_t position;
        int32_t mode;
        Where expected;
    };
    const Case cases[] = {
        {4, 0, kMoveNextSibling, {2, 3, 0, 2, false}},
        {5, 0, kMoveNextSibling, {2, 3, 0, 2, true}},
        {3, 0, kMovePreviousSibling, {2, 1, 0, 2, true}},
        {5, 0, kMoveNextAtDepth, {3, 0, 0, 1, false}},
        {4, 0, kMoveNextAtDepth, {2, 3, 0, 2, false}},
        {6, 0, kMoveNextAtDepth, {2, 3, 2, 3, false}},
        {3, 0, kMovePreviousAtDepth, {1, 0, 0, 1, false}},
        {2, 0, kMoveFirstChild, {2, 1, 0, 2, false}},
        {1, 0, kMoveFirstChild, {1, 0, 0, 1, true}},
        {2, 0, kMoveLastDescendant, {2, 3, 2, 3, false}},
        {7, 0, kMoveUp, {2, 3, 0, 2, false}},
        {3, 0, kMoveUp, {2, 0, 0, 1, false}},
        {2, 0, kMoveUp, {2, 0, 0, 1, true}},
        {7, 0, kMoveTopFirst, {1, 0, 0, 1, false}},
        {5, 0, kMoveFirstAtDepth, {2, 1, 0, 2, false}},
        {3, 0, kMoveLastAtDepth, {2, 3, 0, 2, false}},
        {3, 2, kMoveDeepPosition, {2, 2, 0, 2, false}},
        {3, 9, kMoveDeepPosition, {2, 3, 0, 2, true}},
        {3, 4, kMoveDeepFlatPosition, {2, 3, 1, 3, false}},
        {3, 4, kMovePosition, {4, 0, 0, 1, false}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VItemRef> ref = At(c.row, kMoveFlatPosition);
        ref->Move(c.position, c.mode);
        EXPECT_EQ(Describe(*ref), c.expected) << "row " << c.row << " mode " << c.mode;
    }
}

TEST_F(Hierarchy, QueriesOfTheChain) {
    std::unique_ptr<VItemRef> ref = At(5, kMoveFlatPosition); // last child of item 2
    EXPECT_FALSE(ref->IsLast());                              // by the top position only
    EXPECT_FALSE(ref->IsFirst());
    EXPECT_TRUE(ref->HasChildList()); // the deepest sits on the child's item 3
    EXPECT_EQ(ref->GetLevel(), 2);
    child.SetListKind(7);
    EXPECT_EQ(ref->GetListKind(), 7);
    EXPECT_TRUE(At(2, kMoveFlatPosition)->HasChildList());
    EXPECT_FALSE(At(3, kMoveFlatPosition)->HasChildList());
    EXPECT_TRUE(At(10, kMoveFlatPosition)->IsLast());
    EXPECT_TRUE(At(1, kMoveFlatPosition)->IsFirst());
}

TEST_F(Hierarchy, CloneCopiesTheWholeChain) {
    std::unique_ptr<VItemRef> ref = At(7, kMoveFlatPosition);
    std::unique_ptr<VItemRef> copy(ref->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Describe(*copy), Describe(*ref));
    EXPECT_NE(copy->GetSubRef(), ref->GetSubRef());
    copy.reset();
    EXPECT_EQ(Describe(*ref), (Where{2, 3, 2, 3, false})); // the original's chain is intact
    std::unique_ptr<VItemRef> out = At(11, kMoveFlatPosition);
    std::unique_ptr<VItemRef> outCopy(out->Clone());
    EXPECT_TRUE(outCopy->IsOutOfRange());
}

TEST_F(Hierarchy, ChildEntriesOutsideTheListAreNotDescended) {
    VArrayListOf<int32_t> empty;
    VArrayListOf<VChildListEntry> entries;
    entries.Add(VChildListEntry{1, &child});
    empty.SetChildList(&entries);
    std::unique_ptr<VItemRef> ref(empty.NewItemRefAt(0, kMoveTopFirst));
    EXPECT_EQ(ref->GetPosition(), 1);
    EXPECT_FALSE(ref->HasChildList());
    ref->Move(0, kMoveFirstChild);
    EXPECT_EQ(ref->GetSubRef(), nullptr);
    EXPECT_TRUE(ref->IsOutOfRange());
    ref->Move(0, kMoveLastDescendant);
    EXPECT_EQ(ref->GetSubRef(), nullptr);
    ref->Move(0, kMoveNextRow);
    EXPECT_EQ(ref->GetSubRef(), nullptr);
    // An entry behind the last item of a non-empty list.
    topEntries.Add(VChildListEntry{6, &grandchild});
    std::unique_ptr<VItemRef> last = At(0, kMoveLastAtDepth);
    EXPECT_EQ(last->GetPosition(), 5);
    last->Move(0, kMoveNextSibling);
    last->Move(0, kMoveFirstChild);
    EXPECT_EQ(last->GetSubRef(), nullptr);
}

TEST_F(Hierarchy, NoMemoryMakesNoReferences) {
    std::unique_ptr<VItemRef> ref = At(7, kMoveFlatPosition);
    std::unique_ptr<VItemRef> plain = At(2, kMoveFlatPosition);
    NoMoreMemory guard;
    EXPECT_EQ(top.NewItemRefAt(1, kMoveFlatPosition), nullptr);
    EXPECT_EQ(ref->Clone(), nullptr);
    plain->Move(0, kMoveFirstChild);
    EXPECT_EQ(plain->GetSubRef(), nullptr);
    EXPECT_TRUE(plain->IsOutOfRange());
    EXPECT_EQ(Describe(*ref), (Where{2, 3, 2, 3, false}));
}

// Three items; the first has two children. Every mode from the places the tree offers, with
// the ends of each level.
class TwoLevels : public ::testing::Test {
protected:
    void SetUp() override {
        Fill<int32_t>(top, {10, 20, 30});
        Fill<int32_t>(child, {11, 12});
        entries.Add(VChildListEntry{1, &child});
        top.SetChildList(&entries);
    }
    VArrayListOf<int32_t> top;
    VArrayListOf<int32_t> child;
    VArrayListOf<VChildListEntry> entries;
};

TEST_F(TwoLevels, TheModeTable) {
    struct Case {
        int32_t row; // start, as a flat row: 1 is item 1, 2 and 3 its children, 4 item 2
        int32_t value;
        int32_t mode;
        Where expected;
    };
    const Case cases[] = {
        // 0: a flat position inside the sub-array makes the chain down to it.
        {4, 3, kMoveFlatPosition, {1, 2, 0, 2, false}},
        {1, 6, kMoveFlatPosition, {3, 0, 0, 1, true}},
        // 1: the child goes; 0 gives 1 and above the count the count, both out of range.
        {3, 0, kMovePosition, {1, 0, 0, 1, true}},
        {3, 4, kMovePosition, {3, 0, 0, 1, true}},
        {3, 2, kMovePosition, {2, 0, 0, 1, false}},
        // 2 and 3: modes 0 and 1 at the innermost cursor.
        {2, 2, kMoveDeepFlatPosition, {1, 2, 0, 2, false}},
        {4, 2, kMoveDeepFlatPosition, {1, 1, 0, 2, false}},
        {2, 5, kMoveDeepPosition, {1, 2, 0, 2, true}},
        {2, 0, kMoveDeepPosition, {1, 1, 0, 2, true}},
        // 4: into the sub-array, through it, and out to the next item.
        {1, 0, kMoveNextRow, {1, 1, 0, 2, false}},
        {2, 0, kMoveNextRow, {1, 2, 0, 2, false}},
        {3, 0, kMoveNextRow, {2, 0, 0, 1, false}},
        {5, 0, kMoveNextRow, {3, 0, 0, 1, true}},
        // 5: from the first child to the element that owns the sub-array; from an item after one
        // with children to that one's last child; at the first item, clamped there.
        {2, 0, kMovePreviousRow, {1, 0, 0, 1, false}},
        {3, 0, kMovePreviousRow, {1, 1, 0, 2, false}},
        {4, 0, kMovePreviousRow, {1, 2, 0, 2, false}},
        {1, 0, kMovePreviousRow, {1, 0, 0, 1, true}},
        // 6 and 7: the innermost position, clamped.
        {2, 0, kMoveNextSibling, {1, 2, 0, 2, false}},
        {3, 0, kMoveNextSibling, {1, 2, 0, 2, true}},
        {2, 0, kMovePreviousSibling, {1, 1, 0, 2, true}},
        {5, 0, kMovePreviousSibling, {2, 0, 0, 1, false}},
        // 8 and 9: at the innermost level; running out drops the child and moves the parent.
        {2, 0, kMoveNextAtDepth, {1, 2, 0, 2, false}},
        {3, 0, kMoveNextAtDepth, {2, 0, 0, 1, false}},
        {2, 0, kMovePreviousAtDepth, {1, 0, 0, 1, true}},
        {3, 0, kMovePreviousAtDepth, {1, 1, 0, 2, false}},
        {4, 0, kMovePreviousAtDepth, {1, 0, 0, 1, false}},
        // 10: enter at the first element; a cursor with a child gets a new one at this level;
        // without a sub-array, out of range.
        {1, 0, kMoveFirstChild, {1, 1, 0, 2, false}},
        {3, 0, kMoveFirstChild, {1, 1, 0, 2, false}},
        {4, 0, kMoveFirstChild, {2, 0, 0, 1, true}},
        // 11: enter at the end.
        {1, 0, kMoveLastDescendant, {1, 2, 0, 2, false}},
        {5, 0, kMoveLastDescendant, {3, 0, 0, 1, true}},
        // 12: leave the innermost level; without a child, out of range.
        {3, 0, kMoveUp, {1, 0, 0, 1, false}},
        {4, 0, kMoveUp, {2, 0, 0, 1, true}},
        // 13: the child goes, position 1.
        {3, 0, kMoveTopFirst, {1, 0, 0, 1, false}},
        {5, 0, kMoveTopFirst, {1, 0, 0, 1, false}},
        // 14 and 15: the innermost cursor's first and last element.
        {3, 0, kMoveFirstAtDepth, {1, 1, 0, 2, false}},
        {2, 0, kMoveLastAtDepth, {1, 2, 0, 2, false}},
        {4, 0, kMoveLastAtDepth, {3, 0, 0, 1, false}},
        {5, 0, kMoveFirstAtDepth, {1, 0, 0, 1, false}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VItemRef> ref(top.NewItemRefAt(c.row, kMoveFlatPosition));
        ASSERT_NE(ref, nullptr);
        ref->Move(c.value, c.mode);
        EXPECT_EQ(Describe(*ref), c.expected) << "row " << c.row << " mode " << c.mode;
    }
}

// A move clears the cursor's own flag first: a cursor left out of range by one move is in
// range after the next that lands.
TEST_F(TwoLevels, EachMoveClearsTheOutOfRangeFlagFirst) {
    std::unique_ptr<VItemRef> ref(top.NewItemRefAt(0, kMovePosition));
    EXPECT_TRUE(ref->IsOutOfRange());
    ref->Move(0, kMoveNextRow);
    EXPECT_EQ(Describe(*ref), (Where{1, 1, 0, 2, false}));
    ref->Move(0, kMoveNextSibling);
    ref->Move(0, kMoveNextSibling);
    EXPECT_TRUE(ref->IsOutOfRange());
    ref->Move(0, kMovePreviousSibling);
    EXPECT_EQ(Describe(*ref), (Where{1, 1, 0, 2, false}));
}

} // namespace
