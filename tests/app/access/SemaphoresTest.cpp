// Named semaphores without the scheduler: names, owners, clearing, the released chain, and the
// calls from other threads (which never wait). The waits of cooperative processes are tested
// with the shell's scheduler (tests/app/shell/SemaphoreProcessesTest.cpp).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>

#include "PascalStrings.h"
#include "access/Semaphores.h"

namespace {

using kztest::PStr;

class SemaphoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        DestroySemaphoreList();
        MakeSemaphoreList();
        ASSERT_TRUE(SemaphoreListExists());
    }
    void TearDown() override {
        std::string report;
        EXPECT_TRUE(CheckSemaphoreList(&report)) << report;
        DestroySemaphoreList();
    }
};

TEST_F(SemaphoresTest, TheSameProcessObtainsTwiceAnotherIsTold) {
    EXPECT_FALSE(SemaphoreSet(PStr("printer"), 3));
    EXPECT_FALSE(SemaphoreSet(PStr("printer"), 3)) << "its own: obtained again";
    EXPECT_TRUE(SemaphoreSet(PStr("printer"), 4));
    EXPECT_EQ(SemaphoreOwner(PStr("printer")), 3);
    EXPECT_EQ(CountSemaphores().semaphores, 1);
}

TEST_F(SemaphoresTest, NamesDifferingInCaseAreDistinct) {
    EXPECT_FALSE(SemaphoreSet(PStr("Lock"), 1));
    EXPECT_FALSE(SemaphoreSet(PStr("lock"), 2));
    EXPECT_FALSE(SemaphoreSet(PStr("LOCK"), 3));
    EXPECT_EQ(SemaphoreOwner(PStr("Lock")), 1);
    EXPECT_EQ(SemaphoreOwner(PStr("lock")), 2);
    EXPECT_EQ(SemaphoreOwner(PStr("LOCK")), 3);
    EXPECT_EQ(CountSemaphores().semaphores, 3);
}

TEST_F(SemaphoresTest, ClearingFromAnotherProcessChangesNothing) {
    ASSERT_FALSE(SemaphoreSet(PStr("s"), 5));
    SemaphoreClear(PStr("s"), 6);
    SemaphoreClear(PStr("s"), 0);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 5);
    SemaphoreClear(PStr("missing"), 5);
    SemaphoreClear(PStr("s"), 5);
    EXPECT_EQ(SemaphoreOwner(PStr("s")), 0);
    EXPECT_EQ(CountSemaphores().semaphores, 0);
    EXPECT_FALSE(SemaphoreSet(PStr("s"), 6)) << "free for the next set";
}

// Owner 0 is no process: it never obtains a name, never makes a semaphore, and no semaphore in
// the list is left with it.
TEST_F(SemaphoresTest, OwnerZeroIsNoProcess) {
    EXPECT_TRUE(SemaphoreSet(PStr("zero"), 0));
    EXPECT_TRUE(SemaphoreSet(PStr("zero"), -3));
    EXPECT_EQ(CountSemaphores().semaphores, 0);
    EXPECT_FALSE(SemaphoreSet(PStr("zero"), 1));
    ReleaseProcessSemaphores(1);
    EXPECT_EQ(SemaphoreOwner(PStr("zero")), 0);
    EXPECT_FALSE(SemaphoreSet(PStr("zero"), 2)) << "a released name is free at once";
}

TEST_F(SemaphoresTest, NamesAreCutToThirtyOneAndAnEmptyNameIsTaken) {
    const std::string longName(40, 'n');
    EXPECT_FALSE(SemaphoreSet(PStr(longName), 1));
    EXPECT_EQ(SemaphoreOwner(PStr(longName.substr(0, 31))), 1);
    EXPECT_TRUE(SemaphoreSet(PStr(longName.substr(0, 31)), 2));
    EXPECT_TRUE(SemaphoreSet(PStr(""), 1));
    EXPECT_TRUE(SemaphoreSet(nullptr, 1));
    EXPECT_EQ(SemaphoreOwner(PStr("")), 0);
}

TEST_F(SemaphoresTest, WithoutAListEveryNameIsTaken) {
    DestroySemaphoreList();
    EXPECT_TRUE(SemaphoreSet(PStr("a"), 1));
    EXPECT_TRUE(SemaphoreWait(PStr("a"), 10, 1));
    EXPECT_EQ(SemaphoreOwner(PStr("a")), 0);
    SemaphoreClear(PStr("a"), 1);
    ReleaseProcessSemaphores(1);
    ClearAllSemaphores();
    MakeSemaphoreList();
}

// A process ending releases only what it owns.
TEST_F(SemaphoresTest, AnEndingProcessReleasesWhatItOwns) {
    for (const char* name : {"a", "b", "c"})
        ASSERT_FALSE(SemaphoreSet(PStr(name), 1));
    ASSERT_FALSE(SemaphoreSet(PStr("d"), 2));
    ReleaseProcessSemaphores(1);
    EXPECT_EQ(CountSemaphores().semaphores, 1);
    EXPECT_EQ(SemaphoreOwner(PStr("d")), 2);
    EXPECT_EQ(SemaphoreOwner(PStr("b")), 0);
    ClearAllSemaphores();
    EXPECT_EQ(CountSemaphores().semaphores, 0);
    EXPECT_EQ(CountSemaphores().released, 0);
}

// Off the application's thread a wait never waits: it answers as a set, for the process named
// (none by default there).
TEST_F(SemaphoresTest, AWaitOffTheApplicationsThreadAnswersAsASet) {
    ASSERT_FALSE(SemaphoreSet(PStr("t"), 3));
    bool taken = false, obtained = true, noProcess = false;
    std::thread other([&] {
        taken = SemaphoreWait(PStr("t"), 600, 4);
        obtained = SemaphoreWait(PStr("u"), 600, 4);
        noProcess = SemaphoreWait(PStr("v"), 600);
    });
    other.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(obtained);
    EXPECT_TRUE(noProcess);
    EXPECT_EQ(SemaphoreOwner(PStr("u")), 4);
    EXPECT_EQ(SemaphoreOwner(PStr("v")), 0);
    EXPECT_EQ(CountSemaphores().waiters, 0);
}

// Without a scheduler (the default services) a wait cannot wait: it answers at once.
TEST_F(SemaphoresTest, AWaitWithoutASchedulerAnswersAtOnce) {
    ASSERT_FALSE(SemaphoreSet(PStr("w"), 3));
    EXPECT_TRUE(SemaphoreWait(PStr("w"), 60, 4));
    EXPECT_FALSE(SemaphoreWait(PStr("w"), 60, 3));
    EXPECT_FALSE(SemaphoreWait(PStr("x"), 60, 4));
    EXPECT_EQ(CountSemaphores().waiters, 0);
    EXPECT_EQ(CountSemaphores().released, 0) << "nothing stays busy";
}

// A seeded workload of sets, clears, owners and releases, with the rules checked after every
// step against a model of who owns what.
TEST_F(SemaphoresTest, ASeededWorkloadKeepsTheRules) {
    std::mt19937 random(29);
    std::map<std::string, int16_t> model;
    for (int step = 0; step < 20000; ++step) {
        const std::string name = "n" + std::to_string(random() % 40);
        const int16_t process = static_cast<int16_t>(1 + random() % 5);
        switch (random() % 4) {
        case 0: {
            const bool taken = SemaphoreSet(PStr(name), process);
            const auto it = model.find(name);
            ASSERT_EQ(taken, it != model.end() && it->second != process) << step;
            if (it == model.end()) model[name] = process;
            break;
        }
        case 1:
            SemaphoreClear(PStr(name), process);
            if (model.count(name) && model[name] == process) model.erase(name);
            break;
        case 2:
            ASSERT_EQ(SemaphoreOwner(PStr(name)), model.count(name) ? model[name] : 0) << step;
            break;
        default:
            if (random() % 8 == 0) {
                ReleaseProcessSemaphores(process);
                std::erase_if(model, [process](const auto& e) { return e.second == process; });
            }
        }
        std::string report;
        ASSERT_TRUE(CheckSemaphoreList(&report)) << step << ": " << report;
        ASSERT_EQ(CountSemaphores().semaphores, int32_t(model.size())) << step;
    }
}

} // namespace
