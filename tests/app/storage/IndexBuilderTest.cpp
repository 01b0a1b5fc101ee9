// The index builder over a data file of long-integer records: record-by-record builds, the
// bottom-up load at both fill factors, the "StopIndexing" answers, a record saved while a build
// runs, deletion jobs, and the cache process's start of the builder.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ByValue.h"
#include "IndexBuildSupport.h"
#include "IndexFixture.h"
#include "RecordTestSupport.h"
#include "SelectionStandIn.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::IndexSpec;
using kzstoragetest::LongKey;

namespace {

using Pair = std::pair<int32_t, int32_t>; // key, record

// Structure writes succeed and are counted.
class CountedStructureWrites final : public IStorageStructureServices {
public:
    CountedStructureWrites() { SetStorageStructureServices(this); }
    ~CountedStructureWrites() { SetStorageStructureServices(nullptr); }
    OSErr ChangedResource(Handle) override { return ++changes, noErr; }
    OSErr UpdateResourceFile(Handle) override { return ++updates, noErr; }
    int changes = 0;
    int updates = 0;
};

// The progress window: the stop button is pressed when the value reaches stopAt, and a hook
// runs at every value.
class ScriptedProgress final : public IStorageProgressServices {
public:
    ScriptedProgress() { SetStorageProgressServices(this); }
    ~ScriptedProgress() { SetStorageProgressServices(nullptr); }
    void ProgressOpen(ConstStr255Param title) override {
        titles.push_back(Text(title));
        if (openHook) openHook(titles.back());
    }
    void ProgressSetText(ConstStr255Param text) override { texts.push_back(Text(text)); }
    void ProgressSetValue(int32_t value, int32_t, bool) override {
        if (stopAt > 0 && value == stopAt) stopped = true;
        if (hook) hook(value);
    }
    bool ProgressIsStopped() override {
        const bool was = stopped;
        stopped = false;
        return was;
    }
    static std::string Text(ConstStr255Param p) {
        return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
    }
    int32_t stopAt = 0;
    bool stopped = false;
    std::function<void(int32_t)> hook;
    // The titles of the windows opened and the texts shown, in order.
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::function<void(const std::string&)> openHook;
};

// The builder's process: whether another process can be given a turn, the record-lock waits,
// and the quit request, which the builder may take away for a while.
class BuilderProcess final : public IStorageProcessServices {
public:
    BuilderProcess() { SetStorageProcessServices(this); }
    ~BuilderProcess() { SetStorageProcessServices(nullptr); }
    bool YieldNow() override { return othersRun; }
    void EnterLockWait() override {
        ++lockWaits;
        ++waiting;
    }
    void LeaveLockWait() override { --waiting; }
    bool ProcessAskedToQuit() override { return quit; }
    int32_t SuspendQuitRequest() override {
        ++suspensions;
        const int32_t was = quit ? 1 : 0;
        quit = false;
        return was;
    }
    void RestoreQuitRequest(int32_t saved) override {
        if (saved != 0) quit = true;
    }
    bool othersRun = true;
    int lockWaits = 0;
    int waiting = 0;
    bool quit = false;
    int suspensions = 0;
};

class ScriptedStopDialog final : public IIndexStopDialog {
public:
    ScriptedStopDialog() { SetIndexStopDialog(this); }
    ~ScriptedStopDialog() { SetIndexStopDialog(nullptr); }
    StopIndexingAnswer AskStopIndexing() override {
        ++asked;
        return answer;
    }
    StopIndexingAnswer answer = StopIndexingAnswer::kContinue;
    int asked = 0;
};

class IndexBuilderTest : public kzstoragetest::IndexFixture {
public:
    void TearDown() override {
        for (Handle d : descriptors)
            DisposeHandle(d);
        descriptors.clear();
        IndexFixture::TearDown();
    }
    // A data file of tables of long-integer records, no index yet.
    void MakeTables(const std::vector<std::vector<int32_t>>& tables) {
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, int32_t(tables.size())));
        for (size_t t = 0; t < tables.size(); ++t) {
            descriptors.push_back(kzstoragetest::LongFieldTableDescriptor());
            ASSERT_TRUE(kzstoragetest::PutLongRecords(open.db, int16_t(t + 1), descriptors.back(),
                                                      tables[t]));
        }
        states.Make(open.db);
    }
    Handle Table(int16_t t) { return descriptors[size_t(t - 1)]; }
    // The pairs of the index of table t's field, checked against the tree rules.
    std::vector<Pair> Pairs(int16_t t) {
        const int16_t n = FieldIndexNumber(Table(t), 1);
        EXPECT_GT(n, 0);
        std::vector<Pair> out;
        if (!Begin(n)) return out;
        for (const IndexKeyRecord& e : Entries(true))
            out.push_back({e.fKey.fLong, e.fRecord});
        EXPECT_TRUE(TreeHolds(true));
        End();
        return out;
    }
    static std::vector<Pair> Expected(const std::vector<int32_t>& values) {
        std::vector<Pair> out;
        for (size_t n = 0; n < values.size(); ++n)
            out.push_back({values[n], int32_t(n)});
        std::sort(out.begin(), out.end());
        return out;
    }
    bool Queue(int16_t t, uint8_t sorted) {
        return QueueIndexCreation(open.db, Table(t), 1, 0, 50, sorted);
    }
    static std::vector<int32_t> Values(int32_t count, uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<int32_t> v(static_cast<size_t>(count));
        for (int32_t& x : v)
            x = int32_t(random() % 5000) - 2500;
        return v;
    }

    kzstoragetest::TableStates states;
    kzstoragetest::SelectionStandIn selections;
    CountedStructureWrites structure;
    std::vector<Handle> descriptors;
};

TEST_F(IndexBuilderTest, ARecordByRecordBuildIndexesEveryStoredRecordOnce) {
    const std::vector<int32_t> values = Values(3000, 1);
    MakeTables({values});
    ASSERT_TRUE(Queue(1, 0));
    open.db.fIndexBuilder.fProcess = 7;
    RunIndexJobs(open.db);
    EXPECT_EQ(IndexJobCount(open.db), 0);
    EXPECT_EQ(open.db.fIndexBuilder.fProcess, 0);
    EXPECT_EQ(FieldAttributes(Table(1), 1) & (kFieldIndexed | kFieldIndexBeingBuilt),
              kFieldIndexed);
    EXPECT_EQ(GetFieldIndexNumber(Table(1), 1), 1);
    EXPECT_EQ(Pairs(1), Expected(values));
    EXPECT_EQ(IndexBeingBuilt(open.db), 0);
    EXPECT_EQ(IndexBuildPosition(open.db), -1);
    EXPECT_GT(structure.updates, 0);
    EXPECT_TRUE(alerts.fAlerts.empty());
}

TEST_F(IndexBuilderTest, AnEmptyTableIsBuiltRecordByRecordIntoAnEmptyIndex) {
    MakeTables({{}});
    ASSERT_TRUE(Queue(1, 1));
    RunIndexJobs(open.db);
    const int16_t n = GetFieldIndexNumber(Table(1), 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(kztest::ByValue(Descriptor(n)->fRoot), -1);
    EXPECT_EQ(Descriptor(n)->fKeyType, kKeyTypeLongInteger);
}

TEST_F(IndexBuilderTest, TheFillAndTheLevelPlan) {
    EXPECT_EQ(SortedBuildFill(128, 50), 96);
    EXPECT_EQ(SortedBuildFill(128, 100), 127);
    EXPECT_EQ(SortedBuildFill(128, 48), 94);
    EXPECT_EQ(PlanSortedLevels(10000, 96), (std::vector<int32_t>{104, 2, 1}));
    EXPECT_EQ(PlanSortedLevels(96, 96), (std::vector<int32_t>{1}));
    EXPECT_EQ(PlanSortedLevels(97, 96), (std::vector<int32_t>{2, 1}));
    EXPECT_TRUE(PlanSortedLevels(0, 96).empty());
}

struct LoadCase {
    int32_t keys;
    int16_t fill;
    int32_t depth;
};

TEST_F(IndexBuilderTest, ABottomUpLoadKeepsTheKeyOrderAndTheTreeRules) {
    const LoadCase cases[] = {
        {10000, 50, 3}, {10000, 100, 2}, {1, 50, 1},       {96, 50, 1},
        {97, 50, 2},    {194, 50, 2},    {97 * 97, 50, 3}, {97 * 97 + 97, 50, 3},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " keys, q = " << c.fill);
        TearDown();
        SetUp();
        Make({IndexSpec{kKeyTypeLongInteger, 64}});
        std::vector<IndexKeyRecord> keys;
        for (int32_t k = 0; k < c.keys; ++k) {
            IndexKeyRecord r{};
            r.fRecord = k;
            r.fChild = -1;
            r.fKey.fLong = k / 3;
            keys.push_back(r);
        }
        ASSERT_TRUE(Begin());
        ASSERT_TRUE(LoadSortedKeys(open.db, keys.data(), c.keys, SortedBuildFill(128, c.fill)));
        IndexTreeCensus census;
        IndexTreeRuleBreak found;
        std::vector<Pair> seen;
        IndexTreeCheck check;
        check.fAllowUnderfull = true;
        check.fVisit = [](const IndexKeyRecord& e, void* context) {
            static_cast<std::vector<Pair>*>(context)->push_back({e.fKey.fLong, e.fRecord});
        };
        check.fContext = &seen;
        EXPECT_TRUE(CheckIndexTree(open.db, check, &found, &census))
            << found.fRule << ": " << found.fWhere;
        EXPECT_EQ(census.fDepth, c.depth);
        ASSERT_EQ(seen.size(), keys.size());
        for (size_t k = 0; k < keys.size(); ++k)
            EXPECT_EQ(seen[k], (Pair{keys[k].fKey.fLong, keys[k].fRecord})) << k;
        // Every page is written once: the pages the census counts, none free.
        EXPECT_EQ(census.fFreePages, 0);
        EXPECT_EQ(census.fPages, kztest::ByValue(Descriptor()->fPageCount));
        End();
        EXPECT_TRUE(alerts.fAlerts.empty());
    }
}

// Two tables' fields queued; the user stops the first build at slot 700 and answers.
class IndexBuilderStopTest : public IndexBuilderTest,
                             public testing::WithParamInterface<StopIndexingAnswer> {};

TEST_P(IndexBuilderStopTest, TheStopDialogsAnswer) {
    const StopIndexingAnswer answer = GetParam();
    const std::vector<int32_t> first = Values(1500, 2), second = Values(300, 3);
    MakeTables({first, second});
    ScriptedProgress progress;
    ScriptedStopDialog dialog;
    dialog.answer = answer;
    progress.stopAt = 700;
    selections.designer = true;
    ASSERT_TRUE(Queue(1, 0));
    ASSERT_TRUE(Queue(2, 0));
    open.db.fIndexBuilder.fProcess = 9;
    RunIndexJobs(open.db);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(IndexJobCount(open.db), 0);
    EXPECT_EQ(open.db.fIndexBuilder.fProcess, 0);
    EXPECT_FALSE(open.db.fIndexBuilder.fStopAll);
    const uint8_t marks = kFieldIndexed | kFieldIndexBeingBuilt;
    if (answer == StopIndexingAnswer::kContinue) {
        EXPECT_EQ(Pairs(1), Expected(first));
        EXPECT_EQ(FieldAttributes(Table(1), 1) & marks, kFieldIndexed);
    } else {
        // This index is left unindexed.
        EXPECT_EQ(FieldIndexNumber(Table(1), 1), -1);
        EXPECT_EQ(FieldAttributes(Table(1), 1) & marks, 0);
        BitmapRuleBreak bitmap;
        EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
    }
    if (answer == StopIndexingAnswer::kStopAll) {
        // Its storage is freed, and the queued field only has its marks cleared.
        EXPECT_EQ(Descriptor(1)->fKeyType, kDeletedIndexKeyType);
        EXPECT_EQ(kztest::ByValue(Descriptor(1)->fCachedPages), 0u);
        EXPECT_EQ(FieldIndexNumber(Table(2), 1), -1);
        EXPECT_EQ(FieldAttributes(Table(2), 1) & marks, 0);
        EXPECT_EQ(IndexDescriptorCount(open.db.fIndexDescriptors), 1);
    } else {
        // After "bStop" the next job reuses the freed descriptor.
        EXPECT_EQ(FieldIndexNumber(Table(2), 1), answer == StopIndexingAnswer::kStop ? 1 : 2);
        EXPECT_EQ(Pairs(2), Expected(second));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, IndexBuilderStopTest,
                         testing::Values(StopIndexingAnswer::kContinue, StopIndexingAnswer::kStop,
                                         StopIndexingAnswer::kStopAll),
                         [](const testing::TestParamInfo<StopIndexingAnswer>& info) {
                             switch (info.param) {
                             case StopIndexingAnswer::kContinue:
                                 return std::string("bContinue");
                             case StopIndexingAnswer::kStop:
                                 return std::string("bStop");
                             default:
                                 return std::string("bStopAll");
                             }
                         });

TEST_F(IndexBuilderTest, ARecordSavedDuringARecordByRecordBuildIsIndexedOnce) {
    std::vector<int32_t> values = Values(2000, 4);
    MakeTables({values});
    ScriptedProgress progress;
    // While the build stands at slot 1000, records 10 and 1500 are saved with new keys: the
    // saving process indexes 10 itself, and leaves 1500 to the build.
    progress.hook = [&](int32_t value) {
        if (value != 1001) return;
        for (int32_t n : {10, 1500}) {
            const int32_t old = values[size_t(n)];
            values[size_t(n)] = old + 100000;
            ASSERT_TRUE(kzstoragetest::PutLongRecord(open.db, 1, n, values[size_t(n)]));
            ASSERT_TRUE(Begin(1));
            IndexDeleteKey(open.db, LongKey(old), n);
            IndexInsertKey(open.db, LongKey(values[size_t(n)]), n);
            End();
        }
    };
    ASSERT_TRUE(Queue(1, 0));
    RunIndexJobs(open.db);
    EXPECT_EQ(Pairs(1), Expected(values));
}

TEST_F(IndexBuilderTest, ACreateJobForAnExistingIndexFirstDeletesItAndADeleteJobFreesIt) {
    const std::vector<int32_t> values = Values(800, 5);
    MakeTables({values});
    ASSERT_TRUE(Queue(1, 0));
    RunIndexJobs(open.db);
    ASSERT_EQ(GetFieldIndexNumber(Table(1), 1), 1);
    // The same index once more: the old one goes first, its slot is reused.
    ASSERT_TRUE(Queue(1, 0));
    RunIndexJobs(open.db);
    EXPECT_EQ(IndexDescriptorCount(open.db.fIndexDescriptors), 1);
    EXPECT_EQ(Pairs(1), Expected(values));
    // A deletion frees the storage and clears the marks.
    ASSERT_TRUE(QueueIndexDeletion(open.db, 1));
    RunIndexJobs(open.db);
    EXPECT_EQ(Descriptor(1)->fKeyType, kDeletedIndexKeyType);
    EXPECT_EQ(FieldAttributes(Table(1), 1) & kFieldIndexed, 0);
    BitmapRuleBreak bitmap;
    EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
    EXPECT_TRUE(alerts.fAlerts.empty());
}

// A delete job whose cleared marks the disk refuses to take: the failure is alerted and left
// in the engine error, and the index keeps its storage (its pages are not freed for reuse while
// the structure on the disk may still name them); the descriptor is given back unused.
TEST_F(IndexBuilderTest, ADeleteJobWhoseFlushFailsKeepsTheStorageAndSaysSo) {
    MakeTables({Values(800, 7)});
    ASSERT_TRUE(Queue(1, 0));
    RunIndexJobs(open.db);
    ASSERT_EQ(GetFieldIndexNumber(Table(1), 1), 1);
    const int32_t pages = Descriptor(1)->fPageCount;
    ASSERT_GT(pages, 0);
    alerts.fAlerts.clear();
    ASSERT_TRUE(QueueIndexDeletion(open.db, 1));
    // Something written since the last flush, for the flush to make durable.
    ASSERT_EQ(WriteTableDirectory(open.db), noErr);
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    RunIndexJobs(open.db);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(alerts.CountOf(ioErr), 1);
    EXPECT_NE(Descriptor(1)->fKeyType, kDeletedIndexKeyType);
    EXPECT_EQ(Descriptor(1)->fPageCount, pages);
    EXPECT_LT(Descriptor(1)->fUse, kIndexInUse);
    BitmapRuleBreak bitmap;
    EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
}

// The sort of the long-integer keys the sorted build takes: the values of each table, in key
// order then record number.
class LongKeySort final : public IIndexSortServices {
public:
    LongKeySort() { SetIndexSortServices(this); }
    ~LongKeySort() { SetIndexSortServices(nullptr); }
    bool SortTableByField(DataFileContext&, int16_t t, int16_t, Handle* keys, bool* heapBlock,
                          int32_t* elementSize) override {
        const std::vector<Pair> pairs = IndexBuilderTest::Expected(values[t]);
        *keys = NewHandleClear(Size(pairs.size() * sizeof(IndexKeyRecord)));
        *heapBlock = true;
        *elementSize = int32_t(sizeof(IndexKeyRecord));
        for (size_t k = 0; k < pairs.size(); ++k) {
            IndexKeyRecord r{};
            r.fRecord = pairs[k].second;
            r.fChild = -1;
            r.fKey.fLong = pairs[k].first;
            std::memcpy(**keys + k * sizeof r, &r, sizeof r);
        }
        return !pairs.empty();
    }
    std::map<int16_t, std::vector<int32_t>> values;
};

TEST_F(IndexBuilderTest, TheBuildsAndTheFreeingShowTheirTitles) {
    const std::vector<int32_t> first = Values(300, 6), second = Values(200, 10);
    MakeTables({first, second});
    kzstoragetest::GiveTables(open.db, {Table(1), Table(2)}, {"People", "Places"});
    ScriptedProgress progress;
    LongKeySort sort;
    sort.values[2] = second;
    ASSERT_TRUE(Queue(1, 0));
    ASSERT_TRUE(Queue(2, 1));
    RunIndexJobs(open.db);
    EXPECT_EQ(Pairs(1), Expected(first));
    EXPECT_EQ(Pairs(2), Expected(second));
    ASSERT_TRUE(QueueIndexDeletion(open.db, 1));
    RunIndexJobs(open.db);
    // The record-by-record build's window; the sort's, then the sorted load's; the freeing's.
    EXPECT_EQ(progress.titles,
              (std::vector<std::string>{"Indexing People.F1", "", "Indexing Places.F1",
                                        "Deleting the index"}));
    DisposeHandle(open.db.fTableNames);
    open.db.fTableNames = nullptr;
}

// Record 5's lock is refused; the build waits for it as the case says.
struct LockWaitCase {
    const char* name;
    int32_t refusals;   // -1: for ever
    bool othersRun;     // another process can be given a turn
    bool stopWhileWait; // the user (the designer) stops and answers "bStop"
    bool quitWhileWait;
    bool built;
};

TEST_F(IndexBuilderTest, ARefusedRecordLockIsAwaited) {
    const LockWaitCase cases[] = {
        {"granted after three refusals", 3, true, false, false, true},
        {"refused until the user stops", -1, true, true, false, false},
        {"refused while quitting", -1, true, false, true, false},
        {"refused with no other process to give it back", -1, false, false, false, false},
    };
    const uint8_t marks = kFieldIndexed | kFieldIndexBeingBuilt;
    for (const LockWaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::vector<int32_t> values = Values(40, 7);
        MakeTables({values});
        ScriptedProgress progress;
        ScriptedStopDialog dialog;
        BuilderProcess process;
        dialog.answer = StopIndexingAnswer::kStop;
        selections.designer = true;
        selections.lockedRecord = 5;
        selections.refusals = c.refusals;
        selections.lockTries = 0;
        selections.locksHeld.clear();
        process.othersRun = c.othersRun;
        progress.hook = [&](int32_t) {
            if (selections.lockTries < 3) return;
            if (c.stopWhileWait) progress.stopped = true;
            if (c.quitWhileWait) process.quit = true;
        };
        ASSERT_TRUE(Queue(1, 0));
        RunIndexJobs(open.db);
        EXPECT_EQ(process.lockWaits, 1);
        EXPECT_EQ(process.waiting, 0);
        EXPECT_TRUE(selections.locksHeld.empty());
        ASSERT_GE(progress.texts.size(), 2u);
        EXPECT_EQ(progress.texts[0], "Waiting for a locked record: 5");
        EXPECT_EQ(progress.texts[1], "");
        if (c.built) {
            EXPECT_EQ(selections.lockTries, 4);
            EXPECT_EQ(Pairs(1), Expected(values));
            EXPECT_EQ(FieldAttributes(Table(1), 1) & marks, kFieldIndexed);
        } else {
            EXPECT_EQ(FieldIndexNumber(Table(1), 1), -1);
            // A quit keeps the marks, so that the field is queued again at the next start.
            EXPECT_EQ(FieldAttributes(Table(1), 1) & marks, c.quitWhileWait ? marks : 0);
            EXPECT_EQ(Descriptor(1)->fKeyType, kDeletedIndexKeyType);
        }
        EXPECT_EQ(dialog.asked, c.stopWhileWait ? 1 : 0);
    }
}

TEST_F(IndexBuilderTest, ABuildCutOffByQuittingFreesItsStorageWithTheQuitHeldBack) {
    const std::vector<int32_t> first = Values(1500, 8), second = Values(100, 9);
    MakeTables({first, second});
    ScriptedProgress progress;
    BuilderProcess process;
    progress.hook = [&](int32_t value) {
        if (value == 700) process.quit = true;
    };
    bool quitWhileFreeing = true;
    progress.openHook = [&](const std::string& title) {
        if (title == "Deleting the index") quitWhileFreeing = process.ProcessAskedToQuit();
    };
    ASSERT_TRUE(Queue(1, 0));
    ASSERT_TRUE(Queue(2, 0));
    RunIndexJobs(open.db);
    EXPECT_EQ(process.suspensions, 1);
    EXPECT_FALSE(quitWhileFreeing);
    EXPECT_TRUE(process.quit) << "the quit request is given back";
    // The field keeps its marks (queued again at the next start); its storage is freed.
    const uint8_t marks = kFieldIndexed | kFieldIndexBeingBuilt;
    EXPECT_EQ(FieldIndexNumber(Table(1), 1), -1);
    EXPECT_EQ(FieldAttributes(Table(1), 1) & marks, marks);
    EXPECT_EQ(Descriptor(1)->fKeyType, kDeletedIndexKeyType);
    BitmapRuleBreak bitmap;
    EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
    // The builder ends with the second job left.
    EXPECT_EQ(IndexJobCount(open.db), 1);
    EXPECT_EQ(open.db.fIndexBuilder.fProcess, 0);
}

// --- the cache process starts the builder ---

class BuilderStarts final : public IStorageProcessServices {
public:
    BuilderStarts() { SetStorageProcessServices(this); }
    ~BuilderStarts() { SetStorageProcessServices(nullptr); }
    int16_t StartIndexBuilder() override {
        ++started;
        alive = true;
        return 40;
    }
    bool ProcessAlive(int16_t number) override { return number == 40 && alive; }
    bool ApplicationShuttingDown() override { return shuttingDown; }
    bool DatabaseOpen() override { return true; }
    bool CacheProcessMayEnd() override { return true; }
    int started = 0;
    bool alive = false;
    bool shuttingDown = false;
};

TEST_F(IndexBuilderTest, QueuedJobsStartOneBuilderUnlessShuttingDownOrTheDataFileIsUnusable) {
    MakeTables({{1, 2, 3}});
    BuilderStarts process;
    // No job: nothing starts.
    CacheProcessStartIndexBuilder(&open.db);
    EXPECT_EQ(process.started, 0);
    ASSERT_TRUE(Queue(1, 0));
    struct Case {
        const char* name;
        bool shuttingDown;
        bool unusable;
    };
    for (const Case& c :
         {Case{"quitting or closing", true, false}, Case{"the data file unusable", false, true}}) {
        SCOPED_TRACE(c.name);
        process.shuttingDown = c.shuttingDown;
        open.db.fUnusable = c.unusable;
        CacheProcessStartIndexBuilder(&open.db);
        EXPECT_EQ(process.started, 0);
        EXPECT_EQ(open.db.fIndexBuilder.fProcess, 0);
    }
    process.shuttingDown = false;
    open.db.fUnusable = false;
    // One builder, however often the cache process looks.
    CacheProcessStartIndexBuilder(&open.db);
    CacheProcessStartIndexBuilder(&open.db);
    EXPECT_EQ(process.started, 1);
    EXPECT_EQ(open.db.fIndexBuilder.fProcess, 40);
    // It ended with jobs left: it is forgotten and another one starts.
    process.alive = false;
    CacheProcessStartIndexBuilder(&open.db);
    EXPECT_EQ(process.started, 2);
    // The cache process's loop does the same look.
    process.alive = false;
    SetOpenDataFile(&open.db);
    CacheProcessMain();
    SetOpenDataFile(nullptr);
    EXPECT_EQ(process.started, 3);
}

} // namespace
