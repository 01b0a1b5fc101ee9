#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "BridgeServices.h"
#include "toolbox/system/DialogEngineServices.h"
#include "toolbox/system/EngineCallback.h"
#include "ui/VEngine.h"

namespace {

struct Request {
    int32_t selector;
    int32_t param1;
    PA_Handle handle;
};
std::vector<Request> gRequests;
int32_t gStackLeft = 0;

void Host(int32_t selector, EngineBlock* block) {
    gRequests.push_back({selector, block->fParam1, block->fHandle});
    if (selector == -255) block->fLongint = gStackLeft;
}

class EngineDialogServices : public ::testing::Test {
protected:
    void SetUp() override { gRequests.clear(); }
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(EngineDialogServices, EachServiceSendsItsSelectorAndArguments) {
    VEngine engine(Host);
    gRequests.clear(); // the bridge asks for the host's information when it is made
    gStackLeft = 9000;
    EXPECT_EQ(engine.CheckFreeStack(kDialogStackBytes), 9000);
    engine.BeginSystemDialog();
    engine.EndSystemDialog();
    int process = 0;
    engine.SleepProcess(kDialogSleepTicks, &process);
    engine.Yield(3);
    engine.Yield(0);
    engine.Yield(-4);
    const Request expected[] = {
        {-255, kDialogStackBytes, nullptr},
        {-147, 0, nullptr},
        {-148, 0, nullptr},
        {-89, kDialogSleepTicks, reinterpret_cast<PA_Handle>(&process)},
        {-93, 3, nullptr},
        {-122, 0, nullptr},
        {-122, 0, nullptr},
    };
    ASSERT_EQ(gRequests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(gRequests[i].selector, expected[i].selector) << i;
        EXPECT_EQ(gRequests[i].param1, expected[i].param1) << i;
        EXPECT_EQ(gRequests[i].handle, expected[i].handle) << i;
    }
}

TEST_F(EngineDialogServices, TheSystemLibraryReachesTheBridgeOnlyWhileItsServicesAreInPlace) {
    // No bridge: the stack counts as enough and nothing is sent.
    EXPECT_EQ(GetDialogEngineServices(), nullptr);
    EXPECT_EQ(DialogCheckFreeStack(kDialogStackBytes), std::numeric_limits<int32_t>::max());
    DialogBeginSystemDialog();
    DialogSleepProcess(kDialogSleepTicks);
    EXPECT_TRUE(gRequests.empty());
    {
        VEngine engine(Host);
        gRequests.clear(); // the bridge asks for the host's information when it is made
        DialogBeginSystemDialog();
        EXPECT_TRUE(gRequests.empty()); // not yet in place
        kzuitest::BridgeServices services(engine);
        gStackLeft = 100;
        EXPECT_EQ(DialogCheckFreeStack(kDialogStackBytes), 100);
        DialogBeginSystemDialog();
        DialogSleepProcess(kDialogSleepTicks);
        DialogYield(kDialogYieldCount);
        DialogEndSystemDialog();
        std::vector<int32_t> selectors;
        for (const Request& r : gRequests)
            selectors.push_back(r.selector);
        EXPECT_EQ(selectors, (std::vector<int32_t>{-255, -147, -89, -93, -148}));
        EXPECT_EQ(gRequests[2].handle, nullptr); // the current process
    }
    // The bridge's services are gone: the defaults again.
    EXPECT_EQ(GetDialogEngineServices(), nullptr);
    gRequests.clear();
    EXPECT_EQ(DialogCheckFreeStack(kDialogStackBytes), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(EngineDialogServices, AnEngineThatDoesNotAnswerLeavesTheStackUnlimited) {
    VEngine engine(nullptr); // every request answers "not implemented"
    EXPECT_EQ(engine.CheckFreeStack(kDialogStackBytes), std::numeric_limits<int32_t>::max());
}

} // namespace
