// The table and field list selectors served in the host, through the dispatcher, over an open
// data file of three tables and a virtual structure of two: numbers translated both ways as
// rows, a field's relation by table number or by a descriptor the host handed out, and forged
// descriptors refused.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "RecordTestSupport.h"
#include "pluginhost/DispatchExternCall.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The two refusals expected below: the first for a table number that leads to no table, the second
// for a field number that the table found does not have.
constexpr int16_t kNoTable = 4001;
constexpr int16_t kNoField = 4003;

// Tables 1 (three long integers, the third related to table 2's field 1), 2 (two long integers,
// a subtable field of one long integer) and 3 (one long integer).
class TableListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The subtable's descriptor belongs to the fixture: table 2 only points to it, and
        // TearDown disposes it separately.
        fSub = kzaccesstest::MakeDescriptor({{FieldType::kLongInteger, 0, 0}}, 4, 0);
        Handle one = kzaccesstest::MakeDescriptor({{FieldType::kLongInteger, 0, 0},
                                                   {FieldType::kLongInteger, 0, 4},
                                                   {FieldType::kLongInteger, 0, 8}},
                                                  12, 1);
        // A raw pointer into the descriptor's block, used at once for the two stores. Fields count
        // from 1, and the numbers are stored high byte first.
        uint8_t* third = reinterpret_cast<uint8_t*>(*one) + FieldDescriptorOffset(3);
        Store16BE(third + kFdRelatedTable, 2);
        Store16BE(third + kFdRelatedField, 1);
        Handle two = kzaccesstest::MakeDescriptor(
            {{FieldType::kLongInteger, 0, 0}, {FieldType::kSubtable, 0, 4, 130}}, 8, 2, false,
            true);
        SetSubtableDescriptor(two, 2, fSub);
        Handle three = kzaccesstest::MakeDescriptor({{FieldType::kLongInteger, 0, 0}}, 4, 3);
        kzstoragetest::GiveTables(fDb, {one, two, three});
        ASSERT_TRUE(InitTitleLists(fDb));
        // The file becomes the open one only after its tables and title lists are complete.
        SetOpenDataFile(&fDb);
    }
    void TearDown() override {
        SetOpenDataFile(nullptr);
        DisposeTitleLists(fDb);
        // Table 2 lets go of the subtable's descriptor before the tables are disposed, since the
        // fixture disposes that handle itself on the last line.
        SetSubtableDescriptor(TableDescriptorOf(fDb, 2), 2, nullptr);
        kzstoragetest::DisposeTables(fDb);
        DisposeHandle(fSub);
    }
    // Virtual table 1 is table 3 with all its fields; virtual table 2 is table 1 showing its
    // fields 3 and 1, in that order.
    void MakeVirtualStructure() {
        // A field count of -1 stands for all the real fields, so nothing more is set. The second
        // entry announces two fields and fills both: its position 1 is real field 3, its position
        // 2 real field 1. The order of adding gives the virtual numbers.
        Handle first = NewTitleEntry(TableDescriptorOf(fDb, 3), kztest::PStr("Third"), -1);
        ASSERT_TRUE(AddTitleEntry(fDb, 0, first));
        Handle second = NewTitleEntry(TableDescriptorOf(fDb, 1), kztest::PStr("First"), 2);
        SetTitleEntryField(second, 1, 3, kztest::PStr("Link"));
        SetTitleEntryField(second, 2, 1, kztest::PStr("Key"));
        ASSERT_TRUE(AddTitleEntry(fDb, 0, second));
    }

    DataFileContext fDb;
    Handle fSub = nullptr;
};

struct NumberRow {
    int32_t selector;
    int16_t table, field;
    int16_t error, answerTable, answerField;
};

// The answer comes back in the fields that carried the question, so a row also tells which numbers
// a refusal leaves as they were.
void ExpectRows(const std::vector<NumberRow>& rows) {
    for (const NumberRow& row : rows) {
        EngineBlock block{};
        block.fTable = row.table;
        block.fField = row.field;
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(+block.fError, row.error) << row.selector << " " << row.table << " " << row.field;
        EXPECT_EQ(+block.fTable, row.answerTable) << row.selector << " " << row.table;
        EXPECT_EQ(+block.fField, row.answerField) << row.selector << " " << row.field;
    }
}

// With no virtual structure 302, 382 and 383 succeed and hand the numbers back, while 303 refuses
// with the table error.
TEST_F(TableListsTest, WithoutAVirtualStructureOnly303Answers) {
    ExpectRows({
        {302, 2, 5, 0, 2, 5},
        {382, 2, 5, 0, 2, 5},
        {383, 2, 5, 0, 2, 5},
        {303, 1, 1, kNoTable, 1, 1},
    });
}

TEST_F(TableListsTest, NumbersTranslateBothWays) {
    MakeVirtualStructure();
    // The table is translated before the field is looked up: 303 for table 2, field 3 answers real
    // table 1 along with the field error. In the 383 rows 513 is 0x201, which cut to a byte would
    // be the listed field 1, so it must be compared whole.
    ExpectRows({
        // virtual to real
        {302, 1, 0, 0, 3, 0},
        {302, 2, 0, 0, 1, 0},
        {302, 3, 0, kNoTable, 3, 0},
        {302, 0, 0, kNoTable, 0, 0},
        {303, 2, 1, 0, 1, 3},
        {303, 2, 2, 0, 1, 1},
        {303, 2, 3, kNoField, 1, 3},
        {303, 2, 0, kNoField, 1, 0},
        {303, 1, 7, 0, 3, 7}, // all the real fields: the number stays
        {303, 9, 1, kNoTable, 9, 1},
        // real to virtual
        {382, 3, 0, 0, 1, 0},
        {382, 1, 0, 0, 2, 0},
        {382, 2, 0, kNoTable, 2, 0}, // no virtual table shows table 2
        {382, 4, 0, kNoTable, 4, 0},
        {383, 1, 3, 0, 2, 1},
        {383, 1, 1, 0, 2, 2},
        {383, 1, 2, kNoField, 2, 2}, // not listed
        {383, 1, 513, kNoField, 2, 513},
        {383, 3, 9, 0, 1, 9},
        {383, 2, 1, kNoTable, 2, 1},
    });
}

TEST_F(TableListsTest, AFieldsRelationByTableOrByAHandedOutDescriptor) {
    struct Row {
        int16_t table;
        Handle descriptor;
        int16_t field;
        int16_t error;
        intptr_t relatedTable, relatedField;
    };
    int32_t onStack[16] = {0};
    Handle forged = reinterpret_cast<Handle>(onStack);
    // A live handle that is no table's descriptor. Its refusal shows that being a real handle is
    // not enough, while fSub is accepted though it is reached only through table 2.
    Handle stray = NewHandleClear(200);
    // With table 0 the descriptor decides; a table number of 1 to 3 is enough without one.
    const Row rows[] = {
        {1, nullptr, 3, 0, 2, 1},
        {1, nullptr, 1, 0, 0, 0},
        {2, nullptr, 2, 0, 0, 0}, // a subtable field
        {1, nullptr, 4, kNoField, 9, 9},
        {4, nullptr, 1, kNoTable, 9, 9},
        {-1, nullptr, 1, kNoTable, 9, 9},
        {0, TableDescriptorOf(fDb, 1), 3, 0, 2, 1},
        {0, fSub, 1, 0, 0, 0},
        {0, nullptr, 1, kNoTable, 9, 9},
        {0, forged, 1, kNoTable, 9, 9},
        {0, stray, 1, kNoTable, 9, 9},
    };
    for (const Row& row : rows) {
        EngineBlock block{};
        block.fTable = row.table;
        block.fField = row.field;
        block.fHandle = reinterpret_cast<PA_Handle>(row.descriptor);
        kztest::SetPascal(block.fName, "old");
        // The nines show what a call writes: a refusal leaves all three, and an answer replaces
        // them, with zeros for a field without a relation. The name is emptied in both cases.
        block.fParam1 = block.fParam2 = block.fParam3 = 9;
        DispatchExternCall(-353, &block);
        EXPECT_EQ(+block.fError, row.error) << row.table << " " << row.field;
        EXPECT_EQ(block.fName[0], 0);
        EXPECT_EQ(+block.fParam1, row.relatedTable) << row.table << " " << row.field;
        EXPECT_EQ(+block.fParam2, row.relatedField) << row.table << " " << row.field;
        EXPECT_EQ(+block.fParam3, row.error ? 9 : 0);
    }
    EXPECT_EQ(onStack[0], 0);
    DisposeHandle(stray);
}

TEST_F(TableListsTest, ANamedSelectionOfATableOutsideTheStructureIsRefused) {
    // Numbers before the first table and just past the third.
    for (int16_t table : {0, 4, -2}) {
        EngineBlock block{};
        block.fTable = table;
        block.fManyToOne = 1;
        kztest::SetPascal(block.fName, "kept");
        DispatchExternCall(-354, &block);
        EXPECT_EQ(+block.fError, kNoTable) << table;
    }
}

// The request block of 504: first position, count, main table, then its pairs.
Ptr SelectionRequest(int16_t main, const std::vector<int16_t>& pairs) {
    // The numbers are copied in the machine's own byte order, unlike those in the descriptors. Two
    // pairs are four numbers, so they make a block of 12 + 8 = 20 bytes with a pair count of 2.
    // The caller disposes the block.
    Ptr p = NewPtrClear(Size(12 + 2 * pairs.size()));
    const int32_t count = 5;
    std::memcpy(p + 4, &count, 4);
    std::memcpy(p + 8, &main, 2);
    const int16_t n = int16_t(pairs.size() / 2);
    std::memcpy(p + 10, &n, 2);
    std::memcpy(p + 12, pairs.data(), 2 * pairs.size());
    return p;
}

TEST_F(TableListsTest, ASelectionRequestNamingNothingLoadsNothing) {
    struct Row {
        const char* what;
        int16_t main;
        std::vector<int16_t> pairs;
        int16_t error;
    };
    // Where there are two pairs the first is valid, so the refusal must come from the second:
    // table 2 has two fields, and field 3 is one too many.
    const Row rows[] = {
        {"no main table", 0, {1, 1}, kNoTable},
        {"a main table past the structure", 4, {1, 1}, kNoTable},
        {"a pair's table past the structure", 1, {1, 1, 4, 1}, kNoTable},
        {"a pair's field past its table", 1, {1, 1, 2, 3}, kNoField},
        {"a negative field", 1, {1, -1}, kNoField},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Ptr request = SelectionRequest(row.main, row.pairs);
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(request);
        DispatchExternCall(-504, &block);
        EXPECT_EQ(+block.fError, row.error);
        // The block's handle is cleared on refusal, so the request is disposed through the test's
        // own pointer.
        EXPECT_EQ(+block.fHandle, nullptr);
        DisposePtr(request);
    }
    // A request that is no live block, or one too short for its pairs, is not read.
    uint8_t onStack[32] = {0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    Ptr cut = SelectionRequest(1, {1, 1});
    // 200 pairs would need 12 + 800 = 812 bytes, but the block has 16, so the count must be
    // checked against the block's size before the pairs are read.
    int16_t many = 200;
    std::memcpy(cut + 10, &many, 2);
    for (void* address : std::vector<void*>{onStack, cut, nullptr}) {
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(address);
        DispatchExternCall(-504, &block);
        EXPECT_EQ(+block.fError, kNoTable);
        EXPECT_EQ(+block.fHandle, nullptr);
    }
    DisposePtr(cut);
}

} // namespace
