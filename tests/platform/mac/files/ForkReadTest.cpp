/*
 * Checks FSReadFork on a fork holding ten digits, once for the data fork and once for the resource
 * fork of a fresh temporary file. SetUp opens and fills the fork before each test, and TearDown
 * closes it. The table's reads share that open fork, so the mark carries over from one to the
 * next; the other test passes bad references, a null buffer and a closed fork.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "Bytes.h"
#include "TempFolder.h"

namespace {

// A read of a 10-byte fork: where it starts, how much it asks -> result, bytes, mark.
struct Case {
    uint16_t mode;
    int64_t offset;
    ByteCount request;
    OSErr result;
    ByteCount done;
    // Not compared in the posErr row, where the mark must stay where it was before the call.
    int64_t mark;
};
// Row order matters: the first read leaves the mark at 4, the second takes 3 bytes to 7, the third
// skips 1 and reads bytes 8 and 9, ending at 10.
const Case kCases[] = {
    {fsFromStart, 0, 4, noErr, 4, 4},    {fsAtMark, 0, 3, noErr, 3, 7},
    {fsFromMark, 1, 2, noErr, 2, 10},    {fsAtMark, 0, 1, eofErr, 0, 10},
    {fsFromStart, 8, 4, eofErr, 2, 10},  {fsFromStart, 10, 4, eofErr, 0, 10},
    {fsFromStart, 15, 4, eofErr, 0, 10}, {fsFromStart, 3, 0, noErr, 0, 3},
    {fsFromStart, 15, 0, noErr, 0, 10},  {fsFromLEOF, -2, 2, noErr, 2, 10},
    {fsFromLEOF, -12, 1, posErr, 0, 10}, {fsFromStart, 0, 10, noErr, 10, 10},
};

class ForkRead : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fPath = fFolder.Path("f");
        ASSERT_TRUE(kztest::WriteFileText(fPath, ""));
        FSRef ref;
        Boolean isDir = false;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(fPath.c_str()), &ref, &isDir),
                  noErr);
        HFSUniStr255 name{};
        // With false the name keeps length 0, which selects the data fork.
        if (GetParam()) FSGetResourceForkName(&name);
        ASSERT_EQ(FSOpenFork(&ref, name.length, name.unicode, fsRdWrPerm, &fFork), noErr);
        ByteCount done = 0;
        ASSERT_EQ(FSWriteFork(fFork, fsFromStart, 0, 10, "0123456789", &done), noErr);
    }
    void TearDown() override { FSCloseFork(fFork); }
    kztest::TempFolder fFolder{"kzread"};
    std::string fPath;
    FSIORefNum fFork = 0;
};

TEST_P(ForkRead, ResultsBytesAndTheMark) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.offset) + " " +
                     std::to_string(c.request));
        int64_t before = 0;
        FSGetForkPosition(fFork, &before);
        char buf[16] = {};
        // No row expects 99, so a count left unset fails the check.
        ByteCount done = 99;
        EXPECT_EQ(FSReadFork(fFork, c.mode, c.offset, c.request, buf, &done), c.result);
        EXPECT_EQ(done, c.done);
        int64_t mark = -1;
        FSGetForkPosition(fFork, &mark);
        EXPECT_EQ(mark, c.result == posErr ? before : c.mark);
        if (c.done) {
            // The bytes end at the mark: offset 8, request 4 gives mark 10 less 2 done, so start 8
            // and "89".
            const int64_t start = c.mark - int64_t(c.done);
            EXPECT_EQ(std::string(buf, c.done), std::string("0123456789").substr(start, c.done));
        }
    }
}

TEST_P(ForkRead, ForgedReferencesAreRefused) {
    char buf[4];
    ByteCount done = 7;
    for (FSIORefNum bad : {FSIORefNum(0), FSIORefNum(-1), FSIORefNum(fFork + 100)}) {
        EXPECT_EQ(FSReadFork(bad, fsFromStart, 0, 4, buf, &done), rfNumErr);
        EXPECT_EQ(done, 0u);
    }
    EXPECT_EQ(FSReadFork(fFork, fsFromStart, 0, 4, nullptr, &done), paramErr);
    FSCloseFork(fFork);
    EXPECT_EQ(FSReadFork(fFork, fsFromStart, 0, 4, buf, &done), rfNumErr);
    // Keeps TearDown from closing the same reference number again.
    fFork = 0;
}

INSTANTIATE_TEST_SUITE_P(Forks, ForkRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Resource" : "Data";
                         });

} // namespace
