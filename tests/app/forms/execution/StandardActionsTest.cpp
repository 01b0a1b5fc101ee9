// The standard actions a button runs before data entry's own: the entry ends for the record
// actions, the page turns for the page actions, the other numbers answer true; and the click
// event of an object through the form objects' interface.
#include <gtest/gtest.h>

#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"

namespace {

TEST(StandardActionsTest, TheRecordActionsEndTheEntryAndTheOthersAnswerTrue) {
    const struct {
        uint8_t action;
        uint8_t done;
        uint8_t cancelled;
        uint8_t stored;
    } cases[] = {
        {1, 1, 1, 1}, {2, 1, 0, 2}, {3, 1, 0, 3},  {4, 1, 0, 4},  {5, 1, 0, 5},  {6, 1, 0, 6},
        {7, 1, 1, 7}, {0, 0, 0, 0}, {12, 0, 0, 0}, {27, 0, 0, 0}, {99, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.action));
        saisierec context(Handle(nullptr));
        EXPECT_TRUE(PerformStandardAction(c.action, nullptr, &context));
        EXPECT_EQ(context.entryDone, c.done);
        EXPECT_EQ(context.entryCancelled, c.cancelled);
        EXPECT_EQ(context.action, c.stored);
    }
    // Without a context nothing happens.
    EXPECT_TRUE(PerformStandardAction(2, nullptr, nullptr));
}

TEST(StandardActionsTest, APageActionWithoutPagesToTurnToLeavesThePage) {
    saisierec context(Handle(nullptr));
    const int32_t page = context.GetCurrentPage();
    for (uint8_t action : {uint8_t(8), uint8_t(9), uint8_t(11)}) {
        EXPECT_TRUE(PerformStandardAction(action, nullptr, &context));
        EXPECT_EQ(context.GetCurrentPage(), page);
        EXPECT_EQ(context.entryDone, 0);
    }
}

TEST(StandardActionsTest, TheObjectsReachTheActionsThroughTheirInterface) {
    saisierec context(Handle(nullptr));
    InstallFormObjectContexts();
    EXPECT_TRUE(FormObjectContexts().RunStandardAction(1, nullptr, &context));
    EXPECT_EQ(context.entryCancelled, 1);
    // A click event in query mode runs nothing and keeps the entry as it is.
    context.queryMode = 1;
    context.entryRejected = 1;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 1);
    context.queryMode = 0;
    FormObjectContexts().RunObjectClickEvent(&context, nullptr, 4);
    EXPECT_EQ(context.entryRejected, 0);
    RemoveFormObjectContexts();
}

} // namespace
