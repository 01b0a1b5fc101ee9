// The shared test helpers themselves.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Bytes.h"
#include "FailEachStep.h"
#include "PascalStrings.h"
#include "TempFolder.h"

namespace {

using namespace kztest;
namespace fs = std::filesystem;

TEST(Hex, ReadsPairsAroundSpacesAndComments) {
    EXPECT_EQ(Hex("00 1a\tFF # a comment 12\n 7f"), (Bytes{0x00, 0x1A, 0xFF, 0x7F}));
    EXPECT_EQ(ToHex(Bytes{0x00, 0x1A, 0xFF}), "00 1A FF");
    // The macro wants exactly one failure holding this text. Hex reports it and must also return
    // nothing, or the inner EXPECT_TRUE would add a second failure.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Hex("0g").empty()), "bad hex character");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(Hex("123").empty()), "odd number");
}

TEST(PascalStrings, HoldTheLengthFirstAndCutAt255) {
    PStr p("abc");
    EXPECT_EQ(ToHex(p.buf, 4), "03 61 62 63");
    EXPECT_EQ(PascalText(p), "abc");
    // 300 characters are cut to 255, the largest length one byte can hold.
    EXPECT_EQ(PStr(std::string(300, 'x')).buf[0], 255);
    EXPECT_EQ(PascalText(nullptr), "");
}

TEST(TempFolder, LiesUnderTmpdirAndGoesWithItsReadOnlyContents) {
    TempFolder root("kzroot");
    const char* saved = std::getenv("TMPDIR");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::setenv("TMPDIR", (root.Path() + "/").c_str(), 1);
    std::string inner;
    {
        TempFolder folder("kzinner");
        inner = folder.Path();
        EXPECT_EQ(fs::path(inner).parent_path().string(), root.Path());
        EXPECT_EQ(folder.Colon("f"), ColonPathOf(inner) + ":f");
        // A read-only file in a folder of mode 0500: an ordinary user cannot delete it until the
        // folder is writable again, so the destructor at the end of this block has to change the
        // mode first.
        ASSERT_TRUE(fs::create_directory(folder.Path("sub")));
        ASSERT_TRUE(WriteFileText(folder.Path("sub/f"), "x", 0444));
        ::chmod(folder.Path("sub").c_str(), 0500);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"sub"});
    }
    EXPECT_FALSE(fs::exists(inner));
    ::unsetenv("TMPDIR");
    EXPECT_EQ(TemporaryRoot(), "/tmp");
    if (saved) ::setenv("TMPDIR", keep.c_str(), 1);
    EXPECT_EQ(ColonPathOf("/tmp/a/b"), "Disk:tmp:a:b");
}

// An operation of three allocations that forgets the first block when the third fails.
bool LeakyOperation() {
    Ptr a = NewPtr(8);
    Ptr b = NewPtr(8);
    Ptr c = NewPtr(8);
    const bool ok = a && b && c;
    // With only the third allocation failing, c is null and a is not, so the condition is false
    // and the first block stays allocated.
    if (c || !a) DisposePtr(a);
    DisposePtr(b);
    DisposePtr(c);
    return ok;
}

bool TidyOperation() {
    Ptr a = NewPtr(8);
    // The second allocation is tried only after the first succeeded, so a failure at step 1 means
    // step 2 is never reached.
    Ptr b = a ? NewPtr(8) : nullptr;
    DisposePtr(a);
    DisposePtr(b);
    return a && b;
}

TEST(FailEachStep, FailsEachStepInTurnUntilNoneIsReached) {
    std::vector<long> failing;
    FailEachStepSpec spec;
    spec.operation = TidyOperation;
    spec.verify = [&](const StepRun& run) {
        failing.push_back(run.failingStep);
        EXPECT_EQ(run.succeeded, !run.reached);
    };
    EXPECT_EQ(FailEachStep(spec), 2);
    // Run 0 succeeds, runs 1 and 2 each fail one of the two allocations, and run 3 finds no third
    // one to fail and succeeds, which ends the series with 2 as the answer.
    EXPECT_EQ(failing, (std::vector<long>{0, 1, 2, 3}));
}

TEST(FailEachStep, ReportsTheStepThatLeaked) {
    FailEachStepSpec spec;
    spec.operation = LeakyOperation;
    EXPECT_NONFATAL_FAILURE(FailEachStep(spec), "leaked with allocation step 3 failing");
}

TEST(FailEachStep, TellsTheOldFileAndTheNewOneFromAnythingElse) {
    TempFolder folder("kzfiles");
    const std::string path = folder.Path("f");
    // No file exists yet, and nullopt as the old content makes that absence the old state.
    EXPECT_TRUE(FileIsOldOrNew(path, std::nullopt, BytesOf("new")));
    ASSERT_TRUE(WriteFileText(path, "new"));
    EXPECT_TRUE(FileIsOldOrNew(path, BytesOf("old"), BytesOf("new")));
    // "ne" stands for a half-written file, which is neither the old content nor the new.
    ASSERT_TRUE(WriteFileText(path, "ne"));
    EXPECT_FALSE(FileIsOldOrNew(path, BytesOf("old"), BytesOf("new")));
}

} // namespace
