/*
 * Runs the same iterator expectations against an array list and a chain list by making the list
 * kind a test parameter, then adds a few tests for one iterator class alone. MakeList builds the
 * list through the common interface, and NewIterator returns an iterator that the test owns beside
 * it. Positions count from 1. Index 0 means off the end and comes with item 0, while -1 is the
 * fresh state before a first step. Many lists hold items equal to their own positions, so one
 * number checks both item and index.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VChainList.h"

using listtest::Fill;

namespace {

enum class Kind { Array, Chain };

// Gives the caller a filled list behind the base interface, so the parameterised tests use no
// class-specific call. An empty vector leaves the list empty.
std::unique_ptr<VListOf<int32_t>> MakeList(Kind kind, const std::vector<int32_t>& items) {
    std::unique_ptr<VListOf<int32_t>> list;
    if (kind == Kind::Array)
        list.reset(new VArrayListOf<int32_t>);
    else
        list.reset(new VChainListOf<int32_t>);
    Fill<int32_t>(*list, items);
    return list;
}

class IteratorTest : public ::testing::TestWithParam<Kind> {};

TEST_P(IteratorTest, NextWalksThenFallsOffTheEnd) {
    auto list = MakeList(GetParam(), {1, 2, 3});
    std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(-1));
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->GetIndex(), -1);
    // Item and one-based position are the same number here, so the loop variable serves for both
    // checks.
    for (int32_t expected : {1, 2, 3}) {
        EXPECT_EQ(it->Next(), expected);
        EXPECT_EQ(it->GetIndex(), expected);
    }
    EXPECT_EQ(it->Next(), 0);
    EXPECT_EQ(it->GetIndex(), 0);
    // The two classes differ after the end. The array iterator counts on from index 0 to 1, while
    // the chain iterator has no node left to step from.
    if (GetParam() == Kind::Array) { // starts again
        EXPECT_EQ(it->Next(), 1);
        EXPECT_EQ(it->GetIndex(), 1);
    } else { // stays off the end
        EXPECT_EQ(it->Next(), 0);
        EXPECT_EQ(it->GetIndex(), 0);
    }
    // Both kinds end at 0 by different ways: the array iterator steps back from 1, the chain
    // iterator is still off the end.
    EXPECT_EQ(it->Previous(), 0);
}

TEST_P(IteratorTest, StepsFromAFreshIterator) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        int32_t (*step)(VIteratorOf<int32_t>&);
        int32_t item;
        int32_t index;
    };
    const Case cases[] = {
        {"Previous", [](VIteratorOf<int32_t>& i) { return i.Previous(); }, 3, 3},
        {"Current", [](VIteratorOf<int32_t>& i) { return i.Current(); }, 1, 1},
        {"First", [](VIteratorOf<int32_t>& i) { return i.First(); }, 1, 1},
        {"Last", [](VIteratorOf<int32_t>& i) { return i.Last(); }, 3, 3},
        {"Last then Current",
         [](VIteratorOf<int32_t>& i) {
             i.Last();
             return i.Current();
         },
         3, 3},
        {"Last then Previous",
         [](VIteratorOf<int32_t>& i) {
             i.Last();
             return i.Previous();
         },
         2, 2},
        {"First then Previous",
         [](VIteratorOf<int32_t>& i) {
             i.First();
             return i.Previous();
         },
         0, 0},
        {"SetIndex 2 then Current",
         [](VIteratorOf<int32_t>& i) {
             i.SetIndex(2);
             return i.Current();
         },
         2, 2},
        {"SetIndex -1 then Next",
         [](VIteratorOf<int32_t>& i) {
             // Moves away from the fresh state first. Otherwise SetIndex(-1) would change nothing
             // and the case would pass without it.
             i.SetIndex(3);
             i.SetIndex(-1);
             return i.Next();
         },
         1, 1},
        {"FindItem 3 then Current",
         [](VIteratorOf<int32_t>& i) {
             i.FindItem(3);
             return i.Current();
         },
         3, 3},
        {"FindItem absent",
         [](VIteratorOf<int32_t>& i) {
             // A failed search does not keep the old position: item and index both become 0.
             i.FindItem(99);
             return i.Current();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        // A new list and iterator for each case, because a step moves the iterator and would
        // change the start of the next case.
        auto list = MakeList(GetParam(), {1, 2, 3});
        std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(-1));
        EXPECT_EQ(c.step(*it), c.item) << c.name;
        EXPECT_EQ(it->GetIndex(), c.index) << c.name;
    }
}

TEST_P(IteratorTest, SetIndexOutOfRangeIsOffTheEnd) {
    auto list = MakeList(GetParam(), {1, 2, 3});
    // With three items, 4 is the first position past the end. -5 stands for the negatives, since
    // -1 is the valid fresh state.
    for (int32_t position : {0, 4, -5, 100}) {
        std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(position));
        EXPECT_EQ(it->GetIndex(), 0) << position;
        EXPECT_EQ(it->Current(), 0) << position;
    }
    for (int32_t position : {1, 2, 3}) {
        std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(position));
        EXPECT_EQ(it->Current(), position);
    }
}

TEST_P(IteratorTest, EmptyListAnswersTheNullItem) {
    auto list = MakeList(GetParam(), {});
    int32_t (*steps[])(VIteratorOf<int32_t>&) = {
        [](VIteratorOf<int32_t>& i) { return i.First(); },
        [](VIteratorOf<int32_t>& i) { return i.Last(); },
        [](VIteratorOf<int32_t>& i) { return i.Next(); },
        [](VIteratorOf<int32_t>& i) { return i.Previous(); },
        [](VIteratorOf<int32_t>& i) { return i.Current(); },
    };
    for (auto step : steps) {
        // Each step needs its own iterator: the step before has already moved the index from -1 to
        // 0.
        std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(-1));
        EXPECT_EQ(step(*it), 0);
        EXPECT_EQ(it->GetIndex(), 0);
    }
}

TEST_P(IteratorTest, IteratorWithoutAListAnswersTheNullItem) {
    auto list = MakeList(GetParam(), {1, 2});
    std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(1));
    it->SetList(nullptr);
    EXPECT_EQ(it->Next(), 0);
    EXPECT_EQ(it->Previous(), 0);
    EXPECT_EQ(it->First(), 0);
    EXPECT_EQ(it->Last(), 0);
    EXPECT_EQ(it->Current(), 0);
    EXPECT_EQ(it->FindItem(1), 0);
    // Setting a position without a list has no effect that Current can see.
    it->SetIndex(1);
    EXPECT_EQ(it->Current(), 0);
    it->SetList(list.get());
    // The iterator stood at 1 before the list was taken away. Next gives 1 and not 2, so the old
    // position is not resumed.
    EXPECT_EQ(it->Next(), 1);
}

TEST_P(IteratorTest, IteratorSeesItemsAddedBehindIt) {
    auto list = MakeList(GetParam(), {1, 2});
    // Starts on what is then the last item. Next must look at the list as it is now, not at an end
    // noted when the iterator was made.
    std::unique_ptr<VIteratorOf<int32_t>> it(list->NewIterator(2));
    list->Add(3);
    EXPECT_EQ(it->Next(), 3);
}

INSTANTIATE_TEST_SUITE_P(BothLists, IteratorTest, ::testing::Values(Kind::Array, Kind::Chain),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == Kind::Array ? "Array" : "Chain");
                         });

TEST(VChainIterator, SetIndexReachesTheNodeFromTheNearerEnd) {
    VChainListOf<int32_t> list;
    Fill<int32_t>(list, {1, 2, 3, 4, 5});
    VChainIteratorOf<int32_t> it(&list);
    // Five items give positions in both halves and a middle one, and the reused iterator starts
    // each SetIndex from where the last one left it.
    for (int32_t position = 1; position <= 5; ++position) {
        it.SetIndex(position);
        EXPECT_EQ(it.Current(), position);
        EXPECT_EQ(it.GetIndex(), position);
    }
}

TEST(VChainIterator, AnArrayListIsTakenAsNoList) {
    VArrayListOf<int32_t> array;
    // The array holds a real item, so the 0 answers below come from the refused list and not from
    // an empty one.
    array.Add(1);
    VChainIteratorOf<int32_t> it(&array);
    EXPECT_EQ(it.Next(), 0);
    EXPECT_EQ(it.First(), 0);
}

TEST(VArrayIterator, ZeroItemsAreToldApartByTheIndex) {
    VArrayListOf<int32_t> list;
    Fill<int32_t>(list, {0, 7});
    VArrayIteratorOf<int32_t> it(&list);
    EXPECT_EQ(it.Next(), 0);
    // The item 0 at position 1 looks just like the null item; the index 1 shows that it is a real
    // one.
    EXPECT_EQ(it.GetIndex(), 1);
    EXPECT_EQ(it.Next(), 7);
    list.DeleteAll(true); // the list shrank under the iterator
    // The iterator stood at position 2 and the list is now empty, so both calls must check the
    // position against the present count before reading.
    EXPECT_EQ(it.Current(), 0);
    EXPECT_EQ(it.Previous(), 0);
}

} // namespace
