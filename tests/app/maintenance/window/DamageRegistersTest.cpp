// The register of damaged records: what the storage engine notes there when it meets a damaged
// record, through the service the maintenance window installs.
#include <gtest/gtest.h>
#include <kzmac/Test.h>

#include <vector>

#include "dialogs/ErrorAlerts.h"
#include "maintenance/engine/MaintenanceServices.h"
#include "maintenance/window/DamageRegisters.h"
#include "storage/records/RecordServices.h"

namespace {

// Notes damage through the installed services or the free functions and reads it back through
// Read, which keeps the stored slots apart from the count. The services are installed before each
// test and removed after it, so the tests lean on empty registers at their start. Records are kept
// per table, table 0 being the marker register, and damaged indexes have a register that is
// cleared separately.
class DamageRegisters : public ::testing::Test {
protected:
    void SetUp() override { InstallDamageRegisterServices(); }
    void TearDown() override { RemoveDamageRegisterServices(); }
    // The slots start as zeros, so a -1 in the result was written by ReadDamagedRecords after the
    // last stored record.
    static std::vector<int32_t> Read(int32_t table, int32_t n, int32_t* count) {
        std::vector<int32_t> slots(static_cast<size_t>(n));
        *count = ReadDamagedRecords(table, slots.data(), n);
        return slots;
    }
};

TEST_F(DamageRegisters, RecordsAreNotedOnceWithTheMarkerRegister) {
    StorageDamageServices().RegisterDamagedRecord(3, 17);
    StorageDamageServices().RegisterDamagedRecord(3, 17);
    StorageDamageServices().RegisterDamagedRecord(3, 4);
    int32_t count = 0;
    EXPECT_EQ((std::vector<int32_t>{17, 4, -1}), Read(3, 3, &count));
    EXPECT_EQ(2, count);
    // One marker, record 0, stands in table 0 although three notes were made for table 3.
    EXPECT_EQ((std::vector<int32_t>{0, -1}), Read(0, 2, &count)) << "the marker register";
    EXPECT_EQ(1, count);
    EXPECT_EQ((std::vector<int32_t>{-1}), Read(9, 1, &count));
    EXPECT_EQ(0, count);
}

TEST_F(DamageRegisters, TemporaryRecordsAreLeftOutButTheMarkerIsNoted) {
    RegisterDamagedRecord(2, kFirstTemporaryRecord - 1);
    RegisterDamagedRecord(2, kFirstTemporaryRecord);
    int32_t count = 0;
    EXPECT_EQ((std::vector<int32_t>{kFirstTemporaryRecord - 1, -1}), Read(2, 2, &count));
    EXPECT_EQ(1, count);
    ClearDamageRegisters(1);
    RegisterDamagedRecord(5, kFirstTemporaryRecord);
    Read(0, 1, &count);
    EXPECT_EQ(1, count);
    Read(5, 1, &count);
    EXPECT_EQ(0, count);
}

// Records 100 to 150 are noted: slot 49 holds 149, slot 50 the closing -1, and 150 shows in the
// count alone.
TEST_F(DamageRegisters, TheFiftyFirstRecordIsCountedNotStored) {
    for (int32_t n = 0; n < 51; ++n)
        RegisterDamagedRecord(1, 100 + n);
    int32_t count = 0;
    const std::vector<int32_t> slots = Read(1, 60, &count);
    EXPECT_EQ(51, count);
    EXPECT_EQ(149, slots[49]);
    EXPECT_EQ(-1, slots[50]);
    // The count may exceed the slots asked for: one slot is read here and 51 comes back.
    RegisterDamagedRecord(1, 100); // already noted
    Read(1, 1, &count);
    EXPECT_EQ(51, count);
}

// The maintenance engine's check notes damaged indexes and empties the registers of the kinds
// it checked.
TEST_F(DamageRegisters, TheChecksRegistersByKind) {
    MaintenanceWindowServices().RegisterDamagedIndex(4);
    MaintenanceWindowServices().RegisterDamagedIndex(4);
    StorageDamageServices().RegisterDamagedRecord(2, 9);
    EXPECT_TRUE(IsIndexRegisteredDamaged(4));
    EXPECT_EQ(1, CountDamagedIndexes());
    // Clearing one kind must leave the other, so the record of table 2 is still counted
    // afterwards.
    MaintenanceWindowServices().ClearDamageRegisters(kDamagedIndexesRegister);
    EXPECT_EQ(0, CountDamagedIndexes());
    int32_t count = 0;
    Read(2, 1, &count);
    EXPECT_EQ(1, count);
    MaintenanceWindowServices().ClearDamageRegisters(kDamagedRecordsRegister);
    Read(2, 1, &count);
    EXPECT_EQ(0, count);
}

} // namespace
