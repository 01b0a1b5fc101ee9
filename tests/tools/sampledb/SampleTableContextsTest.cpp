// Table contexts over the sample database: Customers walked both ways over its selection of
// every record, its "Contacts" subtable over each customer's sub-records, a subtable without a
// parent record, the position of a deleted record, the only record of a selection deleted, and
// a record appended in record order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/Selections.h"
#include "access/TableContexts.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

using kzsampletest::kSampleTestRecords;
using kzsampletest::SampleOpen;

constexpr int16_t kCustomers = 1;
constexpr int32_t kIdField = 1;
constexpr int32_t kContactsField = 14;
constexpr int32_t kPhoneField = 2;

int32_t LongOf(Handle d, Handle b, int32_t n) {
    int32_t v = 0;
    GetFieldValue(d, b, n, &v);
    return v;
}

std::string AlphaOf(Handle d, Handle b, int32_t n) {
    uint8_t v[kFieldValueBlockSize] = {0};
    GetFieldValue(d, b, n, v);
    return std::string(reinterpret_cast<const char*>(v + 1), v[0]);
}

// The live customers in record order: record i - 1 holds customer i.
std::vector<int32_t> LiveCustomers() {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= kSampleTestRecords; ++i)
        if (!IsSampleRecordDeleted(i)) out.push_back(i);
    return out;
}

class SampleTableContexts : public SampleOpen {};

TEST_F(SampleTableContexts, CustomersAndTheirContactsAreWalkedBothWays) {
    Make();
    Opened([](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        ASSERT_NE(nullptr, customers);
        Handle contacts = SubtableDescriptor(customers, kContactsField);
        ASSERT_NE(nullptr, contacts);
        SelectAllRecords(*GetOpenDataFile(), kCustomers);
        UnloadCurrentRecord(state.fData, kCustomers);
        VDBTableContext* table = MakeTableContext(GetOpenDataFile(), customers);
        VDBTableContext* sub = MakeTableContext(GetOpenDataFile(), contacts);
        ASSERT_NE(nullptr, table);
        ASSERT_NE(nullptr, sub);
        EXPECT_EQ(kContactsField, sub->Number());
        EXPECT_EQ(kCustomers, sub->TopTable());

        // No customer is current: the subtable has nothing.
        EXPECT_EQ(0, sub->CountRecords());
        EXPECT_EQ(0, sub->GotoPosition(0, false, false));

        const std::vector<int32_t> live = LiveCustomers();
        const int32_t size = int32_t(live.size());
        ASSERT_EQ(size, table->CountRecords());
        EXPECT_FALSE(table->HasPrevious());
        for (int32_t p = 0; p < size; ++p) {
            ASSERT_EQ(1, table->GotoPosition(p, false, false)) << p;
            const SampleCustomer c = SampleCustomerRecord(live[p], false);
            Handle buffer = table->CurrentRecordBuffer();
            ASSERT_NE(nullptr, buffer);
            EXPECT_EQ(c.id, LongOf(customers, buffer, kIdField)) << p;
            EXPECT_EQ(p > 0, table->HasPrevious()) << p;
            EXPECT_EQ(p + 1 < size, table->HasNext()) << p;
            // Its contacts, forth and back.
            const int32_t n = int32_t(c.contacts.size());
            ASSERT_EQ(n, sub->CountRecords()) << p;
            for (int32_t k = 0; k < n; ++k) {
                ASSERT_EQ(1, sub->GotoPosition(k, false, false));
                EXPECT_EQ(c.contacts[k].phone,
                          AlphaOf(contacts, sub->CurrentRecordBuffer(), kPhoneField));
                EXPECT_EQ(k > 0, sub->HasPrevious());
                EXPECT_EQ(k + 1 < n, sub->HasNext());
            }
            for (int32_t k = n - 1; k >= 0; --k) {
                ASSERT_EQ(1, sub->GotoPosition(k, false, false));
                EXPECT_EQ(c.contacts[k].phone,
                          AlphaOf(contacts, sub->CurrentRecordBuffer(), kPhoneField));
            }
            EXPECT_EQ(0, sub->GotoPosition(n, false, false));
        }
        EXPECT_FALSE(table->HasNext()) << "at the last position";
        for (int32_t p = size - 1; p >= 0; --p) {
            ASSERT_EQ(1, table->GotoPosition(p, false, false)) << p;
            EXPECT_EQ(live[p] - 1, GetCurrentRecordNumber(kCustomers));
        }
        EXPECT_FALSE(table->HasPrevious()) << "at the first position";
        // The bad position of "none", and one past the end.
        EXPECT_EQ(0, table->GotoPosition(-1, false, false));
        EXPECT_EQ(0, table->GotoPosition(size, false, false));
        EXPECT_EQ(0, table->CurrentPosition());

        // A deleted customer is in no position; the others are where their number puts them.
        EXPECT_EQ(-1, PositionOfRecord(table, 2));
        EXPECT_EQ(2, PositionOfRecord(table, 3));
        sub->Release();
        table->Release();
    });
}

TEST_F(SampleTableContexts, TheOnlyCustomerOfASelectionIsDeletedAndOneIsAppendedInOrder) {
    Make();
    Opened([](DatabaseOpenState& state) {
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        VDBTableContext* table = MakeTableContext(GetOpenDataFile(), customers);
        ASSERT_NE(nullptr, table);
        // Every customer, in bitmap form; record 4 (after the deleted record 2) is deleted at
        // its position and a new record takes its number and its place.
        SelectAllRecords(*GetOpenDataFile(), kCustomers);
        ProcessTableState* s = GetCurrentTableState(kCustomers);
        ASSERT_EQ(1, s->fBitmap);
        ASSERT_EQ(3, PositionOfRecord(table, 4));
        ASSERT_EQ(1, table->DeleteAtPosition(3, false));
        EXPECT_EQ(-1, PositionOfRecord(table, 4));
        const int32_t size = table->CountRecords();
        EXPECT_EQ(1, AppendRecord(table, 5)) << "a record selected already";
        EXPECT_EQ(size, table->CountRecords());
        // The new customer takes the number just freed, and the position that number has in
        // the bitmap, not the last one.
        EXPECT_EQ(1, table->CreateRecord());
        EXPECT_EQ(size + 1, table->CountRecords());
        EXPECT_EQ(4, GetCurrentRecordNumber(kCustomers));
        EXPECT_EQ(3, table->CurrentPosition());
        EXPECT_EQ(3, PositionOfRecord(table, 4));
        // One customer alone, deleted: the selection is empty.
        SelectSingleRecord(*GetOpenDataFile(), kCustomers, 0);
        ASSERT_EQ(1, table->GotoPosition(0, false, false));
        EXPECT_EQ(1, table->DeleteAtPosition(0, false));
        EXPECT_EQ(0, table->CountRecords());
        EXPECT_EQ(-1, table->CurrentPosition());
        table->Release();
    });
}

} // namespace
