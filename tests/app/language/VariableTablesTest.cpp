// Variables by name in a process table: the sorted records, their growth, stamps and sizes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using K = ValueKind;
using kztest::PStr;

class VariableTablesTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        fTable = new VKzVariables;
    }
    void TearDown() override {
        fTable->Release();
        kztest::LanguageTest::TearDown();
    }
    int32_t Capacity() const { return GetHandleSize(fTable->fRecords) / 4; }
    VKzVariables* fTable = nullptr;
};

ValueCell Long(int32_t v) {
    ValueCell c{};
    c.fType = K::kLongint;
    c.uValue.fLongint = v;
    return c;
}

TEST_F(VariableTablesTest, TheRecordsArrayGrowsBySixtyFour) {
    bool found = true;
    EXPECT_EQ(FindVariablePosition(*fTable, PStr("a"), &found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(fTable->fRecords, nullptr);
    for (int i = 1; i <= 130; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "v%03d", i);
        const ValueCell v = Long(i);
        ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr(name), &v));
        if (i == 1) {
            EXPECT_EQ(Capacity(), 8);
        } else if (i == 8) {
            EXPECT_EQ(Capacity(), 8);
        } else if (i == 9) {
            EXPECT_EQ(Capacity(), 64);
        } else if (i == 64) {
            EXPECT_EQ(Capacity(), 64);
        } else if (i == 65) {
            EXPECT_EQ(Capacity(), 128);
        }
    }
    EXPECT_EQ(fTable->fCount, 130);
    // Sorted by name: every variable is found with its value.
    for (int i = 1; i <= 130; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "V%03d", i); // names compare without regard to case
        ValueCell out;
        ASSERT_TRUE(GetTableVariableValue(*fTable, PStr(name), &out)) << name;
        EXPECT_EQ(+out.uValue.fLongint, i);
    }
}

TEST_F(VariableTablesTest, StampsRiseOnChangesOnly) {
    const ValueCell one = Long(1);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("x"), &one));
    const int32_t first = GetVariableStamp(*fTable, PStr("x"));
    Handle record = FindVariable(*fTable, PStr("x"));
    EXPECT_TRUE(StoreVariableValue(record, &one, false));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), first); // the same long
    EXPECT_TRUE(StoreVariableValue(record, &one, true));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), first + 1); // forced
    const ValueCell two = Long(2);
    EXPECT_TRUE(StoreVariableValue(record, &two, false));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), first + 2);
    ValueCell text{};
    text.fType = K::kText;
    EXPECT_TRUE(StoreVariableValue(record, &text, false));
    EXPECT_TRUE(StoreVariableValue(record, &text, false));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), first + 4); // texts always change
}

TEST_F(VariableTablesTest, RecordsKeepEveryKindsValue) {
    const struct {
        K kind;
        int32_t payload;
    } sizes[] = {
        {K::kReal, 8},
        {K::kPicture, 8},
        {K::kInteger64, 8},
        {K::kBlob, 8},
        {K::kText, 6},
        {K::kDate, 6},
        {K::kLongint, 4},
        {K::kTime, 4},
        {K::kPointer, 4},
        {K::kBoolean, 2},
        {K::kUndefined, 0},
        {K::kArrayReal, 10},
        {K::kArrayText, 10},
        // An integer keeps its value, and the arrays of 64-bit integers, BLOBs and times keep
        // their count, handle and current element.
        {K::kInteger, 2},
        {K::kArrayInteger64, 10},
        {K::kArrayBlob, 10},
        {K::kArrayTime, 10},
    };
    for (const auto& s : sizes) {
        ValueCell c{};
        c.fType = s.kind;
        EXPECT_EQ(VariableRecordSize(c), kVariableCellOffset + 2 + s.payload) << int(s.kind);
    }
    ValueCell str{};
    str.fType = K::kString;
    str.uValue.fString.fSize = 80;
    std::memcpy(str.uValue.fString.fString,
                "\x03"
                "abc",
                4);
    EXPECT_EQ(VariableRecordSize(str), kVariableCellOffset + 2 + 6);
    ValueCell field{};
    field.fType = K::kStringField;
    std::memcpy(field.uValue.fStringField.fString,
                "\x02"
                "ab",
                3);
    EXPECT_EQ(VariableRecordSize(field), kVariableCellOffset + 2 + 3);

    ValueCell i{};
    i.fType = K::kInteger;
    i.uValue.fInteger = -1234;
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("i"), &i));
    ValueCell times{};
    times.fType = K::kArrayTime;
    times.uValue.fArray.fNbElements = 0;
    times.uValue.fArray.fData = NewHandleClear(4);
    times.uValue.fArray.fCurrent = 0;
    Handle elements = times.uValue.fArray.fData.get();
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("t"), &times));
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("i"), &out));
    EXPECT_EQ(out.uValue.fInteger, -1234);
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("t"), &out));
    EXPECT_EQ(out.fType, K::kArrayTime);
    EXPECT_EQ(out.uValue.fArray.fData.get(), elements);
    // Releasing the table releases the array's handle.
    fTable->Release();
    EXPECT_FALSE(kzplat::IsLiveHandle(elements));
    fTable = new VKzVariables;
}

TEST_F(VariableTablesTest, ByNameInTheRunningProcess) {
    taskuser* record = new taskuser;
    record->processVariables = fTable;
    fTable->Retain();
    gCurrentProcessRecord = record;
    const ValueCell v = Long(5);
    SetVariableValueByName(kVariableScopeProcess, PStr("n"), &v);
    SetVariableValueByName(kVariableScopeProcess, PStr(""), &v); // an empty name: nothing
    EXPECT_EQ(fTable->fCount, 1);
    ValueCell out;
    EXPECT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("N"), &out));
    EXPECT_EQ(+out.uValue.fLongint, 5);
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr(""), &out));
    EXPECT_EQ(out.fType, K::kUndefined);
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeInterprocess, PStr("n"), &out));
    gCurrentProcessRecord = nullptr;
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr("n"), &out));
    record->processVariables->Release();
    delete record;
}

TEST_F(VariableTablesTest, ACreationWithoutMemoryLeavesTheTableAsItWas) {
    const ValueCell v = Long(1);
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VKzVariables* table = new VKzVariables;
        if (!table) return false;
        const bool first = FindOrCreateVariable(*table, PStr("m"), &v);
        bool ok = false;
        if (first) {
            // "a" goes before "m": the entries move when it is inserted.
            ok = FindOrCreateVariable(*table, PStr("a"), &v);
            EXPECT_EQ(table->fCount, ok ? 2 : 1);
            EXPECT_NE(FindVariable(*table, PStr("m")), nullptr);
            EXPECT_EQ(FindVariable(*table, PStr("a")) != nullptr, ok);
        } else {
            EXPECT_EQ(table->fCount, 0);
        }
        table->Release();
        return first && ok;
    };
    kztest::FailEachStep(spec);
}

} // namespace
