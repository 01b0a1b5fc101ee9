#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MappedForks.h>
#include <kzmac/Test.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

constexpr int64_t kFileBytes = 64 * 1024;

class MappedForks : public ::testing::Test {
protected:
    void SetUp() override {
        fPath = fFolder.Path("mapped file é");
        ASSERT_TRUE(kztest::WriteFileText(fPath, std::string(size_t(kFileBytes), 'k')));
        FSRef ref;
        Boolean isDir = false;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fPath.c_str()), &ref, &isDir),
                  noErr);
        ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fFork), noErr);
    }
    void TearDown() override { FSCloseFork(fFork); }
    kztest::TempFolder fFolder{"kzmapped"};
    std::string fPath;
    FSIORefNum fFork = 0;
};

TEST_F(MappedForks, TheBytesAreTheFilesAndStayAfterTheForkCloses) {
    int64_t mapped = 0;
    const uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes * 2, &mapped);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(mapped, kFileBytes); // no more than the file holds
    FSCloseFork(fFork);
    fFork = 0;
    EXPECT_EQ(bytes[0], 'k');
    EXPECT_EQ(bytes[kFileBytes - 1], 'k');
    KzUnmapForkBytes(bytes, mapped);
}

// A mapping keeps its open file, and that file's claim, until it is given back: once the fork
// that was mapped is closed, its file is open to a writer's claim at once, every time.
TEST_F(MappedForks, AClosedForkWhoseMappingWentBackIsClaimedAgainAtOnce) {
    FSCloseFork(fFork);
    fFork = 0;
    FSRef ref;
    Boolean isDir = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fPath.c_str()), &ref, &isDir), noErr);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        FSIORefNum fork = 0;
        ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
        int64_t mapped = 0;
        const uint8_t* bytes = KzMapForkBytes(fork, kFileBytes, &mapped);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[kFileBytes / 2], 'k');
        KzUnmapForkBytes(bytes, mapped);
        ASSERT_EQ(FSCloseFork(fork), noErr);
    }
}

// Holds the layer's giving back of mappings, and ends the hold from another thread once `after`
// has passed (or the test is done): a close that waits for a held mapping then ends all the same.
class HeldGivingBack {
public:
    explicit HeldGivingBack(std::chrono::milliseconds after) {
        kzplat::HoldMappingsGivenBack(true);
        fThread = std::thread([this, after] {
            std::unique_lock<std::mutex> guard(fLock);
            fDoneCalled.wait_for(guard, after, [this] { return fDone; });
            fEnded = true;
            kzplat::HoldMappingsGivenBack(false);
        });
    }
    ~HeldGivingBack() { End(); }
    // Whether the hold had ended before this call.
    bool End() {
        const bool ended = fEnded;
        {
            std::lock_guard<std::mutex> guard(fLock);
            fDone = true;
        }
        fDoneCalled.notify_all();
        if (fThread.joinable()) fThread.join();
        return ended;
    }

private:
    std::mutex fLock;
    std::condition_variable fDoneCalled;
    bool fDone = false;
    std::atomic<bool> fEnded{false};
    std::thread fThread;
};

// A fork closes without waiting for the mappings of another file that wait to be given back.
TEST_F(MappedForks, AForkClosesWithoutWaitingForAnotherFilesMappingsToGoBack) {
    const std::string other = fFolder.Path("other");
    ASSERT_TRUE(kztest::WriteFileText(other, "other"));
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(other.c_str()), &ref, nullptr), noErr);
    FSIORefNum otherFork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &otherFork), noErr);
    HeldGivingBack held(std::chrono::seconds(20));
    for (int k = 0; k < 3; ++k) {
        int64_t mapped = 0;
        const uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes, &mapped);
        ASSERT_NE(bytes, nullptr);
        KzUnmapForkBytes(bytes, mapped);
    }
    EXPECT_EQ(FSCloseFork(otherFork), noErr);
    EXPECT_FALSE(held.End()) << "the close waited for the other file's mappings";
}

// A fork's close still waits for its own file's mappings to go back, so that its claims are free.
TEST_F(MappedForks, AForksCloseWaitsForItsOwnFilesMappingsToGoBack) {
    HeldGivingBack held(std::chrono::milliseconds(100));
    int64_t mapped = 0;
    const uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes, &mapped);
    ASSERT_NE(bytes, nullptr);
    KzUnmapForkBytes(bytes, mapped);
    EXPECT_EQ(FSCloseFork(fFork), noErr);
    fFork = 0;
    EXPECT_TRUE(held.End()) << "the close did not wait for its file's mapping";
}

// However often the bytes of a mapping are asked ahead, no more than 1 GiB of it is read ahead.
TEST_F(MappedForks, AMappingIsReadAheadNoFurtherThanItsLimitHoweverOftenAsked) {
    int64_t mapped = 0;
    const uint8_t* bytes = KzMapForkBytesToPlan(fFork, kFileBytes, &mapped);
    ASSERT_NE(bytes, nullptr);
    const int64_t before = kzplat::MappedBytesAskedAhead();
    constexpr int64_t kLimit = int64_t(1) << 30;
    const int64_t asks = kLimit / (kFileBytes / 4) + 1000; // a quarter of the file each
    for (int64_t k = 0; k < asks; ++k) // apart and joined parts, as a plan asks them
        KzReadMappedBytesAhead(
            bytes, mapped, k % 3 == 0 ? kFileBytes / 2 : (k % 3) * kFileBytes / 4, kFileBytes / 4);
    const int64_t asked = kzplat::MappedBytesAskedAhead() - before;
#ifdef MADV_POPULATE_READ
    EXPECT_EQ(asked, kLimit);
#else
    EXPECT_EQ(asked, 0);
#endif
    KzUnmapForkBytes(bytes, mapped);
}

// The mapped bytes are the reader's to read only: a write into them never reaches the file or
// a copy, it ends the run.
TEST_F(MappedForks, TheMappedBytesAreReadOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ended by the fault (a signal, or the address sanitizer's report), never by either exit.
    const auto faulted = [](int status) {
        return !WIFEXITED(status) || (WEXITSTATUS(status) != 3 && WEXITSTATUS(status) != 5);
    };
    EXPECT_EXIT(
        {
            int64_t mapped = 0;
            const uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes, &mapped);
            if (!bytes || mapped != kFileBytes) std::_Exit(3);
            *const_cast<volatile uint8_t*>(bytes) = 'w';
            std::_Exit(5);
        },
        faulted, "");
    EXPECT_EQ(kztest::ReadFileText(fPath), std::string(size_t(kFileBytes), 'k'));
}

// Another program shortens the file while it is mapped: touching the lost bytes ends the run with
// the file's name and the cause, not with a bare bus error.
TEST_F(MappedForks, AFileMadeShorterWhileMappedEndsTheRunWithItsNameAndTheCause) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int64_t mapped = 0;
            const volatile uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes, &mapped);
            if (!bytes || mapped != kFileBytes) std::_Exit(3);
            if (::truncate(fPath.c_str(), 0) != 0) std::_Exit(4);
            (void)bytes[kFileBytes - 1];
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(1),
        "mapped file é: the file was made shorter by another program while it was being read");
}

// A large mapping is read ahead by the layer while the reader goes on: its bytes are the file's,
// and a mapping given back while it is read ahead goes at once, again and again.
TEST_F(MappedForks, AMappingReadAheadHoldsTheFilesBytesAndGoesBackAtAnyTime) {
    constexpr size_t kLarge = size_t(48) << 20;
    std::string text(kLarge, '\0');
    for (size_t i = 0; i < kLarge; ++i)
        text[i] = char((i * 2654435761u) >> 24);
    const std::string path = fFolder.Path("large");
    ASSERT_TRUE(kztest::WriteFileText(path, text));
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr), noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    for (int round = 0; round < 8; ++round) {
        int64_t mapped = 0;
        const uint8_t* bytes = KzMapForkBytes(fork, int64_t(kLarge), &mapped);
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(mapped, int64_t(kLarge));
        // Given back at once, after a few pages, or once read through.
        size_t differ = 0;
        const size_t upTo = round % 3 == 0 ? 0 : round % 3 == 1 ? size_t(1) << 20 : kLarge;
        for (size_t i = 0; i < upTo; ++i)
            differ += bytes[i] != uint8_t(text[i]);
        EXPECT_EQ(differ, 0u) << round;
        KzUnmapForkBytes(bytes, mapped);
    }
    EXPECT_EQ(FSCloseFork(fork), noErr);
}

// A bus error outside any mapped file is not taken for one: the signal keeps its usual end.
TEST_F(MappedForks, OtherBusErrorsKeepTheirUsualEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports a bus error itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int64_t mapped = 0;
    const uint8_t* bytes = KzMapForkBytes(fFork, kFileBytes, &mapped);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EXIT(::raise(SIGBUS), ::testing::KilledBySignal(SIGBUS), "");
    KzUnmapForkBytes(bytes, mapped);
}

} // namespace
