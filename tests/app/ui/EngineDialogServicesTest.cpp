/*
 * Runs the engine bridge and the free Dialog functions against a fake host that logs each request,
 * then compares the log with the selectors and parameters expected. The log and the host's stack
 * answer are globals shared by the tests. Constructing a VEngine with this host also adds to the
 * log, so a test clears it after construction and before the calls it means to check.
 */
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
    int32_t param2;
};
std::vector<Request> gRequests;
// Not reset by SetUp, so a test that expects a stack answer sets it first.
int32_t gStackLeft = 0;
constexpr int32_t kRunningProcess = 6;

// Logs the parameters before writing any answer into the block. A stack request is therefore
// logged with a second parameter of 0, even when 9000 is then returned in that same field.
void Host(int32_t selector, EngineBlock* block) {
    gRequests.push_back(
        {selector, static_cast<int32_t>(block->fParam1), static_cast<int32_t>(block->fParam2)});
    if (selector == -255) block->fParam2 = gStackLeft;
    if (selector == -91) block->fParam1 = kRunningProcess;
}

class EngineDialogServices : public ::testing::Test {
protected:
    void SetUp() override { gRequests.clear(); }
    // The callback is global, so clearing it keeps one test's host out of the next.
    void TearDown() override { EngineCallback = nullptr; }
};

TEST_F(EngineDialogServices, EachServiceSendsItsSelectorAndArguments) {
    VEngine engine(Host);
    gRequests.clear(); // the bridge asks for the host's information when it is made
    gStackLeft = 9000;
    EXPECT_EQ(engine.CheckFreeStack(kDialogStackBytes), 9000);
    engine.BeginSystemModal();
    engine.EndSystemModal();
    // The arguments change places on the way: the process, 3, travels in fParam1 and the ticks in
    // fParam2.
    engine.SleepProcess(kDialogSleepTicks, 3);
    // A positive count sends -93 that many times, here three; 0 and -4 each send a single -122
    // instead.
    engine.Yield(3);
    engine.Yield(0);
    engine.Yield(-4);
    // fParam1 and fParam2 as sent.
    const Request expected[] = {
        {-255, kDialogStackBytes, 0},
        {-147, 0, 0},
        {-148, 0, 0},
        {-89, 3, kDialogSleepTicks},
        {-93, 0, 0},
        {-93, 0, 0},
        {-93, 0, 0},
        {-122, 0, 0},
        {-122, 0, 0},
    };
    // A length mismatch ends the test here, which keeps the indexing below within the log.
    ASSERT_EQ(gRequests.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(gRequests[i].selector, expected[i].selector) << i;
        EXPECT_EQ(gRequests[i].param1, expected[i].param1) << i;
        EXPECT_EQ(gRequests[i].param2, expected[i].param2) << i;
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
        // Declared after the engine, so it is destroyed first and the services are removed while
        // the engine still exists.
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
        // DialogSleepProcess accounts for two entries, -91 to learn the process and then -89,
        // which puts the sleep at index 3.
        EXPECT_EQ(selectors, (std::vector<int32_t>{-255, -147, -91, -89, -93, -148}));
        // The current process, asked first.
        EXPECT_EQ(gRequests[3].param1, kRunningProcess);
        EXPECT_EQ(gRequests[3].param2, kDialogSleepTicks);
    }
    // The bridge's services are gone: the defaults again.
    EXPECT_EQ(GetDialogEngineServices(), nullptr);
    gRequests.clear();
    EXPECT_EQ(DialogCheckFreeStack(kDialogStackBytes), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(gRequests.empty());
}

TEST_F(EngineDialogServices, AnEngineThatDoesNotAnswerLeavesTheStackUnlimited) {
    VEngine engine(nullptr); // every request answers "not implemented"
    // Called on the engine directly with no services installed, so the maximum comes from VEngine
    // itself and not from the Dialog function's default.
    EXPECT_EQ(engine.CheckFreeStack(kDialogStackBytes), std::numeric_limits<int32_t>::max());
}

} // namespace
