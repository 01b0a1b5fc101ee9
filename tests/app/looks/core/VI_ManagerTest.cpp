// The look manager: seven distinct handlers by look number, the numbers they report, the
// default look for numbers outside 1..7, and the current look.
#include <gtest/gtest.h>

#include <set>

#include "looks/core/VI_Manager.h"

namespace {

// The handlers come back as pointers owned elsewhere: nothing here deletes them, and
// ResolveHandler turns a pointer back into the number it reports.
TEST(VI_ManagerTest, SevenHandlersReportTheirLooks) {
    VI_Manager manager;
    // Indexed by look number, with slot 0 as a filler because the loop starts at 1. The last two
    // looks report another look's number: look 6 gives 5 and look 7 gives 1.
    const int16_t reported[] = {0, 1, 2, 3, 4, 5, 5, 1};
    std::set<const VI_Handler*> distinct;
    for (int16_t look = 1; look <= 7; ++look) {
        SCOPED_TRACE(look);
        VI_Handler* handler = manager.GetHandler(look);
        ASSERT_NE(handler, nullptr);
        // The set compares addresses, so two looks sharing one handler object would leave fewer
        // than seven entries even with the right numbers reported.
        distinct.insert(handler);
        EXPECT_EQ(manager.ResolveHandler(handler), reported[look]);
    }
    EXPECT_EQ(distinct.size(), 7u);
}

TEST(VI_ManagerTest, NumbersOutsideTheLooksGiveTheDefaultLook) {
    VI_Manager manager;
    for (int16_t look : {0, -1, 8, 100}) {
        SCOPED_TRACE(look);
        EXPECT_EQ(manager.GetHandler(look), manager.GetHandler(kDefaultThemeLook));
    }
    EXPECT_EQ(manager.GetCurrent(), manager.GetHandler(kDefaultThemeLook));
    EXPECT_EQ(manager.ResolveHandler(nullptr), kThemeLook);
    EXPECT_EQ(manager.ResolveHandler(DefaultLookHandler()), kDefaultThemeLook);
    manager.SetCurrent(kWindows2000Look);
    // A null handler stands for the current look, so the call that gave kThemeLook above now
    // follows SetCurrent.
    EXPECT_EQ(manager.ResolveHandler(nullptr), kWindows2000Look);
    manager.SetCurrent(9);
    EXPECT_EQ(manager.GetCurrent(), manager.GetHandler(kDefaultThemeLook));
    EXPECT_EQ(manager.GetLookSetting(3), kDefaultThemeLook);
    EXPECT_EQ(manager.GetLookSetting(4), kDefaultThemeLook);
    EXPECT_EQ(manager.GetLookSetting(0), 5);
}

TEST(VI_ManagerTest, TheGlobalManagerAnswersTheLookNumbers) {
    EXPECT_EQ(GetLookNumber(nullptr), kThemeLook); // no manager: the default theme
    // The global outlives this test, so it is deleted and set back to null at the end; a later
    // null check would otherwise meet a dangling pointer.
    gLookManager = new VI_Manager;
    EXPECT_EQ(GetLookNumber(gLookManager->GetHandler(kPrintingLook)), kClassicLook);
    SetCurrentLook(kPlatinumLook);
    EXPECT_EQ(GetLookNumber(nullptr), kPlatinumLook);
    delete gLookManager;
    gLookManager = nullptr;
}

} // namespace
