// The maintenance sort of a table by one field, and the sorted index build that takes its keys:
// at both fill factors it gives the same entries in the same order as a record-by-record build
// of the same table, in a tree that keeps the tree rules.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "IndexBuildSupport.h"
#include "IndexFixture.h"
#include "RecordTestSupport.h"
#include "access/AccessProcessState.h"
#include "access/Selections.h"
#include "maintenance/TableSort.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "toolbox/core/Ref32.h"

namespace {

using Entry = std::pair<std::string, int32_t>; // key, record

// The page capacity follows from this length: 128 keys a page, which the build test asserts before
// it relies on page counts.
constexpr int16_t kAlphaLength = 20;

// Answers noErr to both calls without writing anything. It registers itself for as long as it
// lives. As a member of the fixture it is there before SetUp and until after TearDown.
class StructureWrites final : public IStorageStructureServices {
public:
    StructureWrites() { SetStorageStructureServices(this); }
    ~StructureWrites() { SetStorageStructureServices(nullptr); }
    OSErr ChangedResource(Handle) override { return noErr; }
    OSErr UpdateResourceFile(Handle) override { return noErr; }
};

class TableSortTest : public kzstoragetest::IndexFixture {
protected:
    void SetUp() override {
        IndexFixture::SetUp();
        InstallTableSortServices();
    }
    void TearDown() override {
        RemoveTableSortServices();
        RemoveAccessStorageServices();
        SetOpenDataFile(nullptr);
        // The global is cleared before the states are disposed of, so it never points at freed
        // memory.
        gCurrentTableStates = nullptr;
        if (states) DisposeProcessTableStates(states);
        // The fixture owns the descriptor handle and disposes of it itself, so the table entry
        // must let go of it before the base class takes the database down. The entry is tested
        // because MakeTable may have stopped before adding it.
        if (GetTableEntry(open.db.fTableList, 1))
            GetTableEntry(open.db.fTableList, 1)->fDescriptor = 0;
        if (table) DisposeHandle(table);
        IndexFixture::TearDown();
    }
    // A table of alpha records (20 characters: pages of 128 keys).
    void MakeTable(const std::vector<std::string>& values) {
        // The steps build on each other: files, then the table, then its descriptor and records,
        // and only then the process state and the services that work on the open database.
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        table = kzstoragetest::OneFieldTableDescriptor(FieldType::kAlpha, kAlphaLength);
        ASSERT_TRUE(kzstoragetest::PutAlphaRecords(open.db, 1, table, kAlphaLength, values));
        // The running process's table state of the access layer holds the sort's selection.
        states = NewProcessTableStateArray();
        // Tables are numbered from 1 and the array from 0, so table 1 has slot 0.
        states[0].set(NewProcessTableState(&open.db, 1));
        gCurrentTableStates = states;
        SetOpenDataFile(&open.db);
        InstallAccessStorageServices();
    }
    // Gives the record numbers in selection order. Positions count from 0, and a table without a
    // state gives an empty list.
    std::vector<int32_t> Selected() {
        std::vector<int32_t> out;
        const ProcessTableState* s = GetCurrentTableState(1);
        for (int32_t p = 0; s && p < s->fRecord.fSelectionSize; ++p)
            out.push_back(GetSelectedRecordNumber(p, 1));
        return out;
    }
    // Builds the field's index through a job and answers its entries.
    std::vector<Entry> Build(uint8_t sorted, int16_t fill, IndexTreeCensus* census) {
        // Queuing only registers the job, and RunIndexJobs does the build. The index number is
        // read from the descriptor afterwards. The checks here do not end the function, because it
        // has a result to return.
        EXPECT_TRUE(QueueIndexCreation(open.db, table, 1, 0, fill, sorted));
        RunIndexJobs(open.db);
        const int16_t n = GetFieldIndexNumber(table, 1);
        EXPECT_GT(n, 0);
        std::vector<Entry> out;
        if (!Begin(n)) return out;
        IndexTreeCheck check;
        check.fAllowUnderfull = true;
        // The lambda captures nothing and reaches the output through fContext, which must
        // therefore be set before CheckIndexTree runs. One walk thus checks the rules and collects
        // the entries.
        check.fVisit = [](const IndexKeyRecord& e, void* context) {
            static_cast<std::vector<Entry>*>(context)->push_back(
                {kzstoragetest::AlphaOf(e), e.fRecord});
        };
        check.fContext = &out;
        IndexTreeRuleBreak found;
        EXPECT_TRUE(CheckIndexTree(open.db, check, &found, census))
            << found.fRule << ": " << found.fWhere;
        EXPECT_TRUE(TreeHolds(true));
        End();
        return out;
    }

    ProcessTableStateArray* states = nullptr;
    StructureWrites structure;
    Handle table = nullptr;
};

std::vector<std::string> Texts(int32_t count) {
    // A fixed seed gives the same texts on every run. They have 1 to 12 letters out of five, in
    // both cases, so they fit the field and short ones repeat often. Equal keys are then told
    // apart only by their record numbers.
    std::mt19937 random(21);
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i) {
        std::string s;
        const int n = 1 + int(random() % 12);
        for (int k = 0; k < n; ++k)
            s += char("abcAB"[random() % 5]);
        out.push_back(s);
    }
    return out;
}

TEST_F(TableSortTest, TheSortGivesTheKeysInIndexOrderAndTheSelectionWithThem) {
    MakeTable({"pear", "Apple", "fig", "apple", "Fig"});
    Handle keys = nullptr;
    bool heap = false;
    int32_t element = 0;
    ASSERT_TRUE(SortTableByField(open.db, 1, 1, &keys, &heap, &element));
    EXPECT_TRUE(heap);
    // The key array is read as IndexKeyRecord below, so the element size is checked first, and
    // then that the handle holds exactly five of them.
    ASSERT_EQ(element, int32_t(sizeof(IndexKeyRecord)));
    ASSERT_EQ(GetHandleSize(keys), 5 * element);
    std::vector<Entry> sorted;
    for (int32_t i = 0; i < 5; ++i) {
        const IndexKeyRecord& r = reinterpret_cast<const IndexKeyRecord*>(*keys)[i];
        sorted.push_back({kzstoragetest::AlphaOf(r), r.fRecord});
    }
    // The caller owns the handle that the sort gives back.
    DisposeHandle(keys);
    // Letters without regard to case first, then the bytes.
    EXPECT_EQ(sorted, (std::vector<Entry>{
                          {"Apple", 1}, {"apple", 3}, {"Fig", 4}, {"fig", 2}, {"pear", 0}}));
    // Record numbers follow the order of the values from 0, so "Apple" is 1 and "apple" is 3. The
    // two differ only in case, and the byte of "A" is the smaller one. The selection must follow
    // the same order as the keys.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3, 4, 2, 0}));
}

TEST_F(TableSortTest, AnEmptyTableGivesNothing) {
    MakeTable({});
    Handle keys = nullptr;
    bool heap = false;
    int32_t element = 0;
    // The answer is false and the handle stays null, so there is nothing to dispose of.
    EXPECT_FALSE(SortTableByField(open.db, 1, 1, &keys, &heap, &element));
    EXPECT_EQ(keys, nullptr);
}

TEST_F(TableSortTest, SortedBuildsAtBothFillsEqualARecordByRecordBuild) {
    const std::vector<std::string> values = Texts(10000);
    MakeTable(values);
    IndexTreeCensus byRecords;
    // A first argument of 0 inserts record by record, which gives the reference for both sorted
    // builds.
    const std::vector<Entry> expected = Build(0, 50, &byRecords);
    ASSERT_EQ(expected.size(), values.size());
    ASSERT_EQ(IndexPageCapacity(kKeyTypeAlpha, kAlphaLength), 128);
    struct Case {
        int16_t fill;
        int32_t depth;
        int32_t pages;
    };
    // q = 50: 96 keys a page, 104 leaves, 2 pages above them and the root.
    for (const Case& c : {Case{50, 3, 104 + 2 + 1}, Case{100, 2, 79 + 1}}) {
        SCOPED_TRACE(c.fill);
        IndexTreeCensus census;
        // Entries include the record number, so the order among equal keys must match too.
        EXPECT_EQ(Build(1, c.fill, &census), expected);
        EXPECT_EQ(census.fDepth, c.depth);
        EXPECT_EQ(census.fPages, c.pages);
        EXPECT_LT(census.fPages, byRecords.fPages);
    }
    // Each build replaced the one before it.
    EXPECT_EQ(IndexDescriptorCount(open.db.fIndexDescriptors), 1);
    EXPECT_TRUE(alerts.fAlerts.empty());
}

} // namespace
