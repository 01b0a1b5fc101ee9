// The end of a process through the installed database side: the table and record locks it held
// are free for the other processes, and the locks of the others stay.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include "ShellTestSupport.h"
#include "access/AccessProcessState.h"
#include "shell/lifecycle/OpenPreferences.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "startup/DatabaseOpening.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

class ProcessEndTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        db.fTableList = NewTableList(2);
        ASSERT_NE(nullptr, db.fTableList);
        SetOpenDataFile(&db);
        InstallDatabaseOpening();
    }
    void TearDown() override {
        ShellTest::TearDown();
        RemoveDatabaseOpening();
        SetOpenDataFile(nullptr);
        DisposeHandle(db.fTableList);
    }
    int16_t Counter(int16_t t) { return GetTableEntry(db.fTableList, t)->fLockCounter; }

    DataFileContext db;
};

// The running process takes the next lock of table t: its state notes the counter's value.
void TakeTableLock(DataFileContext& db, int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    ASSERT_NE(nullptr, state);
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    state->fTableLockFlag = 1;
    state->fTableLockNumber = entry->fLockCounter++;
}

int16_t Running() {
    return gCurrentProcessRecord->processNumber;
}

// What the test and its processes share. The process bodies end inside their step, so each
// captures only a pointer to it (a capture that fits the function object itself).
struct Shared {
    DataFileContext* db = nullptr;
    bool otherReady = false;
    bool otherStop = false;
    bool held = false;
};

TEST_F(ProcessEndTest, TheLocksOfAProcessThatEndsAreFreeForTheOthers) {
    Shared shared;
    shared.db = &db;
    Shared* s = &shared;
    // Another process first takes table 2 and record 4 of table 1, and keeps them.
    const int16_t other = kztest::StartScriptedProcess("other", [s] {
        if (!s->otherReady) {
            EXPECT_TRUE(EnsureProcessTableStates());
            TakeTableLock(*s->db, 2);
            EXPECT_TRUE(SetRecordLockEntry(1, 4, Running()));
            s->otherReady = true;
        }
        YieldNow();
        if (s->otherStop) {
            CloseProcessRecord(Running());
            EndCurrentProcess();
        }
        return true;
    });
    ASSERT_GT(other, 0);
    kztest::RunPassesUntil([s] { return s->otherReady; }, 10);
    ASSERT_TRUE(shared.otherReady);

    // The holder takes both tables and a record of each, then ends as a process body does.
    const int16_t holder = kztest::StartScriptedProcess("holder", [s] {
        EXPECT_TRUE(EnsureProcessTableStates());
        TakeTableLock(*s->db, 1);
        TakeTableLock(*s->db, 2);
        EXPECT_TRUE(SetRecordLockEntry(1, 3, Running()));
        EXPECT_TRUE(SetRecordLockEntry(2, 600, -Running()));
        s->held = GetTableEntry(s->db->fTableList, 1)->fLockCounter == 1 &&
                  GetTableEntry(s->db->fTableList, 2)->fLockCounter == 2 &&
                  GetRecordLockHolder(1, 3) == Running();
        CloseProcessRecord(Running());
        EndCurrentProcess();
        return false;
    });
    ASSERT_GT(holder, 0);
    kztest::RunPassesUntil([holder] { return GetLiveProcessRecord(holder) == nullptr; }, 10);
    ASSERT_TRUE(shared.held);
    ASSERT_EQ(nullptr, GetLiveProcessRecord(holder));

    EXPECT_EQ(0, Counter(1));
    EXPECT_EQ(1, Counter(2)) << "the other process's lock of table 2 stays";
    EXPECT_TRUE(db.fLockTablesChanged);
    EXPECT_EQ(0, GetRecordLockHolder(1, 3));
    EXPECT_EQ(0, GetRecordLockHolder(2, 600));
    EXPECT_EQ(other, GetRecordLockHolder(1, 4));

    // The other process ends too: nothing is held any more.
    shared.otherStop = true;
    kztest::RunPassesUntil([other] { return GetLiveProcessRecord(other) == nullptr; }, 10);
    ASSERT_EQ(nullptr, GetLiveProcessRecord(other));
    EXPECT_EQ(0, Counter(2));
    EXPECT_EQ(0, GetRecordLockHolder(1, 4));
}

} // namespace
