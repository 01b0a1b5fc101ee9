// Records loaded through every layer that takes part: the engine reads and unpacks the
// hand-written blocks of a data file of each order (tests/fixtures/records), the access layer
// makes the empty buffers and reads the values, its security manager grants the reading, and
// the maintenance window's register notes what is damaged.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CacheRegion.h"
#include "RecordTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "access/AccessProcessState.h"
#include "access/RecordBuffers.h"
#include "access/VSecurityManager.h"
#include "maintenancewindow/DamageRegisters.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kztest::Bytes;

// Builds a one-table data file in the byte order the parameter picks, places hand-made record
// blocks in it, then writes it back and opens it again so the tests load from the reopened
// database. SetUp installs the storage services, the damage register and the security manager
// before any record is loaded, and TearDown takes them away after the file is closed. The tests
// call LoadCurrentRecord and read the outcome from the first entry of the process's table states,
// through State, Buffer and Alpha.
class LoadingThroughTheLayers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        kzplat::UseVirtualClock(false);
        ASSERT_TRUE(region.Ok());
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
        InstallAccessStorageServices();
        InstallDamageRegisterServices();
        MakeSecurityManager();
        paths = kzstoragetest::DataFilePaths(folder.Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, GetParam()));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        kzstoragetest::SetRecordSlots(open.db, 1, 10);
        Put(kztest::FixtureHex("records/record-be.hex"), 5);
        Put(kztest::FixtureHex("records/record-le.hex"), 6);
        Bytes damaged = kztest::FixtureHex("records/record-le.hex");
        // One flipped bit, in byte 134 of an otherwise good block, is all that sets record 7 apart
        // from record 6.
        damaged[14 + 120] ^= 0x08;
        Put(damaged, 7);
        // Number 2 gets a negative address, -10, and a length of 0, so no block stands behind it;
        // the test of a free number loads this one.
        SetRecordAddress(open.db, 2, 1, -(9 + 1), 0);
        ASSERT_EQ(noErr, kzstoragetest::WriteBack(open.db));
        ASSERT_EQ(noErr, kzstoragetest::OpenDataFiles(open, paths));
        // Attached after the reopening, to the table entry of the database the tests will use.
        GetTableEntry(open.db.fTableList, 1)->fDescriptor = ToRef32(f.table);
        SetDescriptorTableNumber(f.table, 1);
        SetOpenDataFile(&open.db);
        states = NewProcessTableStateArray();
        // Table 1 has its state at index 0, the entry State reads.
        states[0].set(NewProcessTableState(&open.db, 1));
        gCurrentTableStates = states;
    }
    void TearDown() override {
        // Cleared before the array is disposed of, so the global never points at freed states.
        gCurrentTableStates = nullptr;
        DisposeProcessTableStates(states);
        SetOpenDataFile(nullptr);
        open.Close();
        DestroySecurityManager();
        RemoveDamageRegisterServices();
        RemoveAccessStorageServices();
        DisposeSwapTemplates();
        // Checked last, once the file, the states and the templates have been given up.
        CacheZoneRuleBreak broken;
        EXPECT_TRUE(CheckCacheZone(&broken)) << broken.fRule << broken.fWhere;
    }
    // Stores a block as record n of table 1. The seek must precede the write, which is given no
    // address, only the current file; the record's address and length are entered once the bytes
    // are written.
    void Put(const Bytes& block, int32_t n) {
        const DataAddress a = AllocateDataSpace(open.db, int32_t(block.size()), 0, 0);
        ASSERT_GE(a, 0);
        ASSERT_EQ(noErr, SeekDataAddress(open.db, a, 0));
        ASSERT_EQ(noErr, DataFileWrite(open.db, block.data(), int32_t(block.size()),
                                       open.db.fCurrentFile));
        SetRecordAddress(open.db, n, 1, a, int32_t(block.size()));
    }
    TableRecordState& State() { return states[0].get()->fRecord; }
    Handle Buffer() { return FromRef32As<char*>(State().fBuffer); }
    // The value is a length byte followed by the text: "Smith" is 5 and then five letters, so v[0]
    // counts the bytes taken from v + 1.
    std::string Alpha(int32_t n) {
        uint8_t v[kFieldValueBlockSize];
        GetFieldValue(f.table, Buffer(), n, v);
        return std::string(reinterpret_cast<char*>(v + 1), v[0]);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    kzstoragetest::CacheRegion region{4 << 20};
    kzstoragetest::FixtureDescriptors f;
    kztest::TempFolder folder{"loading"};
    std::vector<std::string> paths;
    kzstoragetest::OpenSegments open;
    // Still null if SetUp stops at an earlier assertion; TearDown runs then too.
    ProcessTableStateArray* states = nullptr;
};

TEST_P(LoadingThroughTheLayers, EveryRecordLoadsAsTheCurrentRecord) {
    // The same values are expected from the -be block and the -le one, whichever order the file
    // has.
    for (int32_t n : {5, 6}) {
        SCOPED_TRACE(n);
        LoadCurrentRecord(open.db, n, 1, false, false);
        ASSERT_EQ(1, State().fLoaded);
        EXPECT_EQ(n, State().fCurrentRecord);
        EXPECT_EQ(0, State().fLocked);
        EXPECT_EQ("Smith", Alpha(1));
        uint8_t v[kFieldValueBlockSize];
        GetFieldValue(f.table, Buffer(), 2, v);
        EXPECT_EQ(2.5, LoadF64Native(v));
        GetFieldValue(f.table, Buffer(), 5, v);
        // A date is three 16-bit numbers, day, month and year, at offsets 0, 2 and 4.
        EXPECT_EQ(25, LoadS16Native(v));
        EXPECT_EQ(12, LoadS16Native(v + 2));
        EXPECT_EQ(2004, LoadS16Native(v + 4));
        GetFieldValue(f.table, Buffer(), 9, v);
        EXPECT_EQ(100000, LoadS32Native(v));
        GetFieldValue(f.table, Buffer(), 3, v);
        // A text is a 16-bit length, then at offset 2 a 32-bit reference to the handle with its
        // characters; the length bounds the copy.
        EXPECT_EQ(10, LoadS16Native(v));
        EXPECT_EQ("Notes here", std::string(*FromRef32As<char*>(LoadU32Native(v + 2)), 10));
        GetFieldValue(f.table, Buffer(), 7, v);
        Handle sub = FromRef32As<char*>(LoadU32Native(v));
        std::vector<int16_t> quantities;
        // The field refers to the first subrecord's buffer, and each buffer's fAllLink to the
        // next, until a null one; the quantities are compared in that order.
        for (; sub; sub = FromRef32As<char*>(BufferHeader(sub)->fAllLink)) {
            GetFieldValue(f.sub1, sub, 1, v);
            quantities.push_back(LoadS16Native(v));
        }
        EXPECT_EQ((std::vector<int16_t>{1, 2, 3}), quantities);
        BufferRuleBreak broken;
        EXPECT_TRUE(CheckRecordBuffer(Buffer(), &broken)) << broken.fRule << broken.fWhere;
    }
}

TEST_P(LoadingThroughTheLayers, AFreeNumberIsAnEmptyLockedBuffer) {
    // Cleared first, so the check below shows that loading a free number raises no flag.
    gStorageFlag = 0;
    LoadCurrentRecord(open.db, 2, 1, false, false);
    EXPECT_EQ(1, State().fLoaded);
    EXPECT_EQ(2, State().fCurrentRecord);
    EXPECT_EQ(1, State().fLocked);
    EXPECT_EQ(1, State().fNewRecord);
    EXPECT_EQ(0, gStorageFlag);
    ASSERT_NE(nullptr, Buffer());
    EXPECT_EQ(13, BufferHeader(Buffer())->fFieldCount) << "every field of the table, empty";
    EXPECT_EQ("", Alpha(1));
    // A new record: empty and changed.
    LoadCurrentRecord(open.db, kNewRecordNumber, 1, false, false);
    EXPECT_EQ(1, State().fChanged);
    EXPECT_TRUE(TestBufferBit(BufferHeader(Buffer())->fChangeBits, 0)) << "a new record";
}

TEST_P(LoadingThroughTheLayers, ADamagedRecordIsRegisteredAndLoadsEmptyAndLocked) {
    LoadCurrentRecord(open.db, 7, 1, false, false);
    EXPECT_EQ(1, State().fLocked);
    EXPECT_EQ(kErrDamagedRecord, gRecordLoadError);
    ASSERT_NE(nullptr, Buffer());
    EXPECT_EQ("", Alpha(1));
    // Room for two numbers where one is expected.
    int32_t slots[2];
    EXPECT_EQ(1, ReadDamagedRecords(&open.db, 1, slots, 2));
    EXPECT_EQ(7, slots[0]);
}

// False gives OtherOrderFile and true HostOrderFile, so every test runs once on each.
INSTANTIATE_TEST_SUITE_P(BothOrders, LoadingThroughTheLayers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "HostOrderFile" : "OtherOrderFile";
                         });

} // namespace
