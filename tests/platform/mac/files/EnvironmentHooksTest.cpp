// The file hooks a whole-program test gives its program through the environment.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace {

class EnvironmentHooks : public ::testing::Test {
protected:
    void SetUp() override { MakeDirRef(); }
    // The folder's reference, made again after each reset of the stand-ins.
    void MakeDirRef() {
        ASSERT_EQ(
            FSPathMakeRef(reinterpret_cast<const uint8_t*>(fFolder.Path().c_str()), &fDir, nullptr),
            noErr);
    }
    void TearDown() override {
        for (const char* name : {"KZ_FAIL_AT_FILE_STEP", "KZ_KILL_AT_FILE_STEP", "KZ_FILE_FAULT",
                                 "KZ_FILE_STEPS_OUT", "KZ_SYNC_COUNT_OUT"})
            ::unsetenv(name);
        kzplat::ResetForTest();
    }
    OSErr Create(UniChar letter) {
        FSRef file{};
        const UniChar name[] = {letter};
        return FSCreateFileUnicode(&fDir, 1, name, kFSCatInfoNone, nullptr, &file, nullptr);
    }
    // Writes 8 bytes at 0 into a new file: the open is one step, the write the next.
    OSErr WriteEight(UniChar letter) {
        FSRef file{};
        const UniChar name[] = {letter};
        OSErr err = FSCreateFileUnicode(&fDir, 1, name, kFSCatInfoNone, nullptr, &file, nullptr);
        // Errors before the write are returned as they are, so the caller sees the code of
        // whichever step failed.
        if (err != noErr) return err;
        FSIORefNum fork = 0;
        if ((err = FSOpenFork(&file, 0, nullptr, fsRdWrPerm, &fork)) != noErr) return err;
        ByteCount put = 0;
        err = FSWriteFork(fork, fsFromStart, 0, 8, "12345678", &put);
        // The result of the close is dropped on purpose: the caller wants the error of the write.
        FSCloseFork(fork);
        return err;
    }

    kztest::TempFolder fFolder{"kzenvhooks"};
    FSRef fDir{};
};

TEST_F(EnvironmentHooks, TheChosenStepFailsAndBadValuesAreIgnored) {
    ::setenv("KZ_FAIL_AT_FILE_STEP", "1", 1);
    kzplat::ApplyFileHooksFromEnvironment();
    EXPECT_EQ(Create('a'), ioErr);
    // The same name is used again, so this also shows that the failed creation left no file
    // behind, which would answer dupFNErr.
    EXPECT_EQ(Create('a'), noErr);
    kzplat::ResetForTest();
    MakeDirRef();
    // In turn: nothing, no digits, a negative number, digits with a letter after them, and a
    // number too large for 64 bits.
    for (const char* bad : {"", "x", "-3", "2x", "99999999999999999999999"}) {
        SCOPED_TRACE(bad);
        ::setenv("KZ_FAIL_AT_FILE_STEP", bad, 1);
        ::setenv("KZ_FILE_FAULT", bad, 1);
        kzplat::ApplyFileHooksFromEnvironment();
        EXPECT_EQ(Create('c'), noErr);
        FSRef file{};
        const UniChar name[] = {'c'};
        // The file is found again and deleted so that the next value can create the same name.
        ASSERT_EQ(FSMakeFSRefUnicode(&fDir, 1, name, 0, &file), noErr);
        ASSERT_EQ(FSDeleteObject(&file), noErr);
    }
}

TEST_F(EnvironmentHooks, TheFileFaultsTakeTheirKindAndOffset) {
    struct Case {
        const char* value;
        OSErr expected;
    };
    // The write covers offsets 0 to 7. A disk full at 4 cuts it short while one at 8 leaves just
    // enough room; an error at 7 hits the last byte while one at 8 lies past it. An unknown kind
    // and a kind without an offset set no fault.
    const Case cases[] = {
        {"diskfull:4", dskFulErr}, {"diskfull:8", noErr}, {"io:7", ioErr},
        {"io:8", noErr},           {"other:1", noErr},    {"io", noErr},
    };
    // The files stay in the folder from case to case, so each case needs a new letter.
    UniChar letter = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        kzplat::ResetForTest();
        MakeDirRef();
        ::setenv("KZ_FILE_FAULT", c.value, 1);
        kzplat::ApplyFileHooksFromEnvironment();
        EXPECT_EQ(WriteEight(letter++), c.expected);
    }
}

TEST_F(EnvironmentHooks, TheChosenStepKillsTheProcess) {
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, setup included, so it works in a folder of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends by itself only if no step killed it, with 3 or 0, and neither passes for a
    // SIGKILL.
    EXPECT_EXIT(
        {
            ::setenv("KZ_KILL_AT_FILE_STEP", "2", 1);
            kzplat::ApplyFileHooksFromEnvironment();
            if (Create('a') != noErr) std::_Exit(3);
            Create('b');
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
}

TEST_F(EnvironmentHooks, TheStepCountIsWrittenAtExit) {
    // The steps of one creation, counted here.
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    ASSERT_EQ(Create('z'), noErr);
    // Measured instead of written as a constant, so the test holds however many steps a creation
    // takes.
    const long perCreate = kzplat::StepsCounted(kzplat::StepKind::FileOperation);
    // The child is forked, so that it writes where the parent looks.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string out = fFolder.Path("steps");
    // The child must leave through std::exit: the count is written by an exit handler, which
    // std::_Exit would skip.
    EXPECT_EXIT(
        {
            ::setenv("KZ_FILE_STEPS_OUT", out.c_str(), 1);
            kzplat::ApplyFileHooksFromEnvironment();
            kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
            Create('a');
            Create('b');
            Create('c');
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, std::to_string(3 * perCreate));
}

// Each flush of a fork written to is one fsync, counted and written at exit; with the disk
// syncs turned off none is made. A child makes a file, writes it and flushes it `flushes` times:
// what it counts beyond the child that never flushes is the flushes.
TEST_F(EnvironmentHooks, TheSyncCountIsWrittenAtExit) {
    GTEST_FLAG_SET(death_test_style, "fast");
    UniChar letter = 'a';
    const auto count = [&](bool sync, int flushes) {
        const std::string out = fFolder.Path("syncs-" + std::to_string(letter));
        // The output name above uses the letter before this increment, so the first run has
        // "syncs-97" and the file "a". Each run thus gets a fresh file and a fresh output.
        const UniChar name[] = {letter++};
        EXPECT_EXIT(
            {
                ::setenv("KZ_SYNC_COUNT_OUT", out.c_str(), 1);
                kzplat::ApplyFileHooksFromEnvironment();
                kzplat::SetDiskSync(sync);
                FSRef file{};
                FSIORefNum fork = 0;
                ByteCount put = 0;
                if (FSCreateFileUnicode(&fDir, 1, name, kFSCatInfoNone, nullptr, &file, nullptr) !=
                        noErr ||
                    FSOpenFork(&file, 0, nullptr, fsRdWrPerm, &fork) != noErr)
                    std::_Exit(3);
                for (int i = 0; i < 3; ++i) {
                    // All three writes are made whatever `flushes` is, at offsets 0, 8 and 16, so
                    // that two runs differ in their flushes alone.
                    FSWriteFork(fork, fsFromStart, 8 * i, 8, "12345678", &put);
                    if (i < flushes && FSFlushFork(fork) != noErr) std::_Exit(4);
                }
                FSCloseFork(fork);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        std::ifstream in(out);
        // If the child wrote no output, the extraction leaves n at -1, which no expectation below
        // accepts.
        long n = -1;
        in >> n;
        return n;
    };
    // The baseline may hold syncs made by the creation itself, so the flushes are checked as a
    // difference from it.
    const long none = count(true, 0);
    EXPECT_GE(none, 0);
    EXPECT_EQ(count(true, 3), none + 3);
    EXPECT_EQ(count(false, 0), 0);
    EXPECT_EQ(count(false, 3), 0);
}

} // namespace
