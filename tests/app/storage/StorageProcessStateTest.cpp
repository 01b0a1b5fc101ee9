// The storage engine's least state: the modal-dialog marks and their count, cache blocks.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include "storage/StorageServices.h"

namespace {

// One byte for each process number from 0 to 3, kept here so that a test can read what the storage
// code wrote.
uint8_t gMarks[4];

// Gives null for a number outside 0 to 3, so -1 and 9 have no byte that could be marked.
uint8_t* Locate(int16_t process) {
    return process >= 0 && process < 4 ? &gMarks[process] : nullptr;
}

class StorageProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStorageProcessState();
        std::fill(std::begin(gMarks), std::end(gMarks), 0);
    }
    void TearDown() override {
        // The count test begins by relying on no locator being set, so none may stay behind.
        SetModalDialogMarkLocator(nullptr);
        ResetStorageProcessState();
    }
};

TEST_F(StorageProcessStateTest, TheCountChangesOnlyWhenAMarkDoes) {
    SetProcessInModalDialog(1, true); // no locator yet: nothing
    EXPECT_EQ(0, CountProcessesInModalDialog());
    SetModalDialogMarkLocator(Locate);
    SetProcessInModalDialog(1, true);
    // Process 1 is already marked, so it counts once: processes 1 and 2 give 2, not 3.
    SetProcessInModalDialog(1, true);
    SetProcessInModalDialog(2, true);
    EXPECT_EQ(2, CountProcessesInModalDialog());
    EXPECT_EQ(1, gMarks[1]);
    SetProcessInModalDialog(1, false);
    SetProcessInModalDialog(1, false);
    // Process 3 was never marked, so the count stays at 1 instead of dropping to 0.
    SetProcessInModalDialog(3, false);
    EXPECT_EQ(1, CountProcessesInModalDialog());
    SetProcessInModalDialog(-1, true); // below 0
    SetProcessInModalDialog(9, true);  // past the table
    EXPECT_EQ(1, CountProcessesInModalDialog());
}

TEST_F(StorageProcessStateTest, CacheBlocksAreSystemBlocksYet) {
    Handle h = CacheNewHandle(100, 3);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(100, GetHandleSize(h));
    DisposeHandle(h);
    // A negative size still gives a handle, an empty one, not null.
    h = CacheNewHandle(-5, 3);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0, GetHandleSize(h));
    DisposeHandle(h);
}

} // namespace
