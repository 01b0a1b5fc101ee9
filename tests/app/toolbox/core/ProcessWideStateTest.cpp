// The walk of the process-wide table: making in the order of the places whatever the order of
// registration, destroying in reverse, and the tests' reset.
#include <gtest/gtest.h>
#include <kzmac/KzAssert.h>

#include <string>
#include <vector>

#include "toolbox/core/ProcessWideState.h"

namespace {

std::vector<std::string> gCalls;

template <int N> void Make(const ProcessWideStart& start) {
    gCalls.push_back("make" + std::to_string(N) + ":" + std::to_string(start.languageId));
}
template <int N> void Destroy() {
    gCalls.push_back("destroy" + std::to_string(N));
}
template <int N> void Reset() {
    gCalls.push_back("reset" + std::to_string(N));
}

// Registered in two groups, neither in the order of its places.
constexpr ProcessWideEntry kHigher[] = {
    {ProcessWidePlace::kTextBoxFrames, "frames", Make<4>, Destroy<4>, nullptr},
    {ProcessWidePlace::kEngineBridge, "bridge", Make<2>, Destroy<2>, Reset<2>},
};
constexpr ProcessWideEntry kLower[] = {
    {ProcessWidePlace::kInternational, "international", Make<1>, Destroy<1>, nullptr},
    {ProcessWidePlace::kCursor, "cursor", nullptr, Destroy<3>, nullptr},
    {ProcessWidePlace::kMemory, "memory", Make<0>, nullptr, nullptr},
};
constexpr ProcessWideEntry kAgainAtTheBridge[] = {
    {ProcessWidePlace::kEngineBridge, "another bridge", Make<9>, Destroy<9>, nullptr},
};

using Calls = std::vector<std::string>;

class ProcessWideWalk : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        fTable.Register(kHigher, std::size(kHigher));
        fTable.Register(kLower, std::size(kLower));
    }
    ProcessWideTable fTable;
};

TEST_F(ProcessWideWalk, MakesByPlaceAndDestroysInReverse) {
    EXPECT_EQ(fTable.Entry(ProcessWidePlace::kEngineBridge), &kHigher[1]);
    EXPECT_EQ(fTable.Entry(ProcessWidePlace::kTip), nullptr);
    fTable.Make(ProcessWideStart{nullptr, 1036});
    EXPECT_EQ(gCalls, (Calls{"make0:1036", "make1:1036", "make2:1036", "make4:1036"}));
    for (ProcessWidePlace place :
         {ProcessWidePlace::kMemory, ProcessWidePlace::kCursor, ProcessWidePlace::kTextBoxFrames})
        EXPECT_TRUE(fTable.IsMade(place));
    EXPECT_FALSE(fTable.IsMade(ProcessWidePlace::kTip)); // no entry there

    // What is made is not made again.
    gCalls.clear();
    fTable.Make(ProcessWideStart{});
    EXPECT_TRUE(gCalls.empty());

    fTable.Destroy();
    EXPECT_EQ(gCalls, (Calls{"destroy4", "destroy3", "destroy2", "destroy1"}));
    EXPECT_FALSE(fTable.IsMade(ProcessWidePlace::kMemory));
    // A second walk, as after a second start-up.
    gCalls.clear();
    fTable.Make(ProcessWideStart{});
    fTable.Destroy();
    EXPECT_EQ(gCalls, (Calls{"make0:0", "make1:0", "make2:0", "make4:0", "destroy4", "destroy3",
                             "destroy2", "destroy1"}));
}

TEST_F(ProcessWideWalk, MakesUpToTheLastPlaceAsked) {
    fTable.Make(ProcessWideStart{}, ProcessWidePlace::kEngineBridge);
    EXPECT_EQ(gCalls, (Calls{"make0:0", "make1:0", "make2:0"}));
    EXPECT_TRUE(fTable.IsMade(ProcessWidePlace::kEngineBridge));
    EXPECT_FALSE(fTable.IsMade(ProcessWidePlace::kCursor));
    gCalls.clear();
    fTable.Make(ProcessWideStart{});
    EXPECT_EQ(gCalls, (Calls{"make4:0"}));
}

// An entry marked incomplete makes every later Make answer false until it is destroyed.
TEST_F(ProcessWideWalk, AnIncompleteEntryMakesTheWalkAnswerFalseUntilDestroyed) {
    EXPECT_TRUE(fTable.Make(ProcessWideStart{}, ProcessWidePlace::kMemory));
    fTable.MarkIncomplete(ProcessWidePlace::kEngineBridge);
    EXPECT_TRUE(fTable.Make(ProcessWideStart{}, ProcessWidePlace::kMemory)); // not reached yet
    EXPECT_FALSE(fTable.Make(ProcessWideStart{}));
    EXPECT_TRUE(fTable.IsIncomplete(ProcessWidePlace::kEngineBridge));
    EXPECT_FALSE(fTable.Make(ProcessWideStart{}));
    fTable.Destroy();
    EXPECT_FALSE(fTable.IsIncomplete(ProcessWidePlace::kEngineBridge));
    EXPECT_TRUE(fTable.Make(ProcessWideStart{}));
    fTable.Destroy();
}

// Before each test the made entries are reset and whatever else a test left is destroyed.
TEST_F(ProcessWideWalk, TheTestResetResetsWhatIsMadeAndDestroysTheRest) {
    fTable.Make(ProcessWideStart{}, ProcessWidePlace::kEngineBridge);
    gCalls.clear();
    fTable.ResetForTest();
    EXPECT_EQ(gCalls, (Calls{"destroy4", "destroy3", "reset2"}));
    EXPECT_TRUE(fTable.IsMade(ProcessWidePlace::kEngineBridge));
    EXPECT_FALSE(fTable.IsMade(ProcessWidePlace::kTextBoxFrames));
}

// One entry per place: the first registered keeps it; registering it again changes nothing.
TEST_F(ProcessWideWalk, APlaceKeepsItsFirstEntry) {
    fTable.Register(kHigher, std::size(kHigher));
    EXPECT_EQ(fTable.Entry(ProcessWidePlace::kEngineBridge), &kHigher[1]);
#if !KZ_ASSERTS_ON
    fTable.Register(kAgainAtTheBridge, std::size(kAgainAtTheBridge));
    EXPECT_EQ(fTable.Entry(ProcessWidePlace::kEngineBridge), &kHigher[1]);
#endif
}

#if KZ_ASSERTS_ON
TEST(ProcessWideWalkDeath, TwoEntriesAtOnePlaceAreAFault) {
    ProcessWideTable table;
    table.Register(kHigher, std::size(kHigher));
    EXPECT_DEATH(table.Register(kAgainAtTheBridge, std::size(kAgainAtTheBridge)),
                 "two process-wide entries at one place");
}
#endif

} // namespace
