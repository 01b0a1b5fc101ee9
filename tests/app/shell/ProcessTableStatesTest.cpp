// The table states of a process: made for the tables after a given one, each with its
// per-field information block and the copy of its table entry's three values.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "RecordTestSupport.h"
#include "shell/processes/ProcessTableStates.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "toolbox/core/Ref32.h"

namespace {

TEST(ProcessTableStates, StatesAreMadeForTheTablesAfterOneAndFreedWithTheArray) {
    kzplat::ResetForTest();
    kzstoragetest::FixtureDescriptors f;
    DataFileContext db;
    kzstoragetest::GiveTables(db, {f.sub1, f.table, nullptr}, {"One", "Two", "Three"});
    GetTableEntry(db.fTableList, 2)->fStateValues[0] = 9001;
    SetOpenDataFile(&db);
    const size_t bytes = kzplat::ArenaBytesInUse();
    ProcessTableStateArray* states = NewProcessTableStateArray();
    ASSERT_NE(nullptr, states);
    EXPECT_EQ(kProcessTableStateCount * 4, GetPtrSize(reinterpret_cast<Ptr>(states)));
    ASSERT_TRUE(AllocProcessTableStates(states, 1, 3));
    EXPECT_EQ(nullptr, states[0].get());
    ASSERT_NE(nullptr, states[1].get());
    ASSERT_NE(nullptr, states[2].get());
    EXPECT_EQ(nullptr, states[3].get());
    // Table 2's state: the entry's values and a block of its descriptor, with the table's name.
    const ProcessTableState* two = states[1].get();
    EXPECT_EQ(9001, two->fTableValues[0]);
    EXPECT_EQ(1, two->fTableValues[1]);
    EXPECT_EQ(10, two->fTableValues[2]);
    Handle info = FromRef32As<char*>(two->fFieldInfo);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(f.table, FieldInfoDescriptor(info));
    EXPECT_EQ(13, FieldInfoCount(info));
    EXPECT_EQ(std::string("\x03Two"),
              std::string(reinterpret_cast<const char*>(
                              reinterpret_cast<const FieldInfoHeader*>(*info)->fTableName),
                          4));
    FieldInfoRuleBreak broken;
    EXPECT_TRUE(CheckTableFieldInfo(info, &broken)) << broken.fRule << broken.fWhere;
    EXPECT_EQ(0u, states[2].get()->fFieldInfo) << "a table without a descriptor has no block";
    EXPECT_EQ(kNoCurrentRecord, states[1].get()->fRecord.fCurrentRecord);
    // States that exist stay.
    ProcessTableState* kept = states[2].get();
    ASSERT_TRUE(AllocProcessTableStates(states, 0, 3));
    EXPECT_EQ(kept, states[2].get());
    EXPECT_NE(nullptr, states[0].get());
    // At most 255 tables.
    EXPECT_TRUE(AllocProcessTableStates(states, 0, 1000));
    EXPECT_NE(nullptr, states[254].get());
    DisposeProcessTableStates(states);
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
    EXPECT_FALSE(AllocProcessTableStates(nullptr, 0, 3));
    EXPECT_FALSE(AllocProcessTableStates(0)) << "no running process";
    SetOpenDataFile(nullptr);
    kzstoragetest::DisposeTables(db);
}

} // namespace
