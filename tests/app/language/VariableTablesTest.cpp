// Variables by name in a process table: the sorted records, their growth, stamps and sizes.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// Gives each test an empty table and holds one reference to it, which TearDown releases. A test
// that releases fTable itself must put a new table there, or TearDown would use a table that is
// gone. Heap scrambling covers the table's whole life: it is switched on before the table is made
// and off after its release.
class VariableTablesTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        fTable = new VKzVariables;
    }
    void TearDown() override {
        fTable->Release();
        kzplat::SetHeapScramble(false);
        kztest::LanguageTest::TearDown();
    }
    // The records array is one handle with four bytes per entry, so 256 bytes mean room for 64
    // variables. This is the allotted room; fCount holds the number in use.
    int32_t Capacity() const { return GetHandleSize(fTable->fRecords) / 4; }
    VKzVariables* fTable = nullptr;
};

// The rest of the cell is zeroed first, so two cells made from the same number are alike in every
// byte.
ValueCell Long(int32_t v) {
    ValueCell c{};
    c.fType = K::kLongint;
    c.uValue.fLongint = v;
    return c;
}

// The array starts with room for 8 entries, is raised to 64 at the ninth variable, and then grows
// by 64 at a time. The branches look at both sides of these limits: 8 and 9, 64 and 65.
TEST_F(VariableTablesTest, TheRecordsArrayGrowsBySixtyFour) {
    bool found = true;
    // A name that is not there yields the position where it would be inserted, counted from 1, so
    // an empty table answers 1. A search alone allocates nothing: the array comes with the first
    // variable.
    EXPECT_EQ(fTable->FindPosition(PStr("a"), &found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(fTable->fRecords, nullptr);
    for (int i = 1; i <= 130; ++i) {
        char name[16];
        // Padding to three digits makes the sort order of the names equal the numeric order;
        // without it "v10" would sort before "v2".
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
        // The unary plus makes a temporary int of the field, so the macro binds its reference to
        // that value and not to the field inside the cell.
        EXPECT_EQ(+out.uValue.fLongint, i);
    }
}

// The stamp lets a reader notice that a value may have changed. An unforced store of an equal long
// leaves it alone, and a forced store or a different value adds 1. A text is not compared: both
// stores of the same empty text count, which takes the stamp from first + 2 to first + 4.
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
    // A record is cut to what its kind needs: the cell offset, two bytes for kind and filler, then
    // the payload listed here. An undefined value has no payload, and an array takes 10 bytes
    // however many elements it has, because these live behind the handle.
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
    // The declared size of 80 does not count: the payload is the two bytes of fSize, the length
    // byte and the three characters, 6 in all. The literal is split because "a" would otherwise be
    // read as part of the hex escape.
    str.uValue.fString.fSize = 80;
    std::memcpy(str.uValue.fString.fString,
                "\x03"
                "abc",
                4);
    EXPECT_EQ(VariableRecordSize(str), kVariableCellOffset + 2 + 6);
    ValueCell field{};
    field.fType = K::kStringField;
    // This kind has no size word, so its payload is the length byte and the characters alone, 1 +
    // 2.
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
    // Kept to follow ownership: the creation stores this very handle, not a copy, as the
    // comparison further down shows. From then on the table owns it and the test must not dispose
    // of it.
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
    // TearDown releases fTable, so it needs a live table again.
    fTable = new VKzVariables;
}

// Checks the access by scope and name, which finds its table through gCurrentProcessRecord.
TEST_F(VariableTablesTest, ByNameInTheRunningProcess) {
    taskuser* record = new taskuser;
    record->processVariables = fTable;
    // The record now refers to the same table as the fixture, so it takes a reference of its own.
    // The release at the end of the test gives back this one, and the fixture's remains for
    // TearDown.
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
    // A failed read leaves an undefined cell, not the 5 of the read before it, so a caller cannot
    // take an old value for the result.
    EXPECT_EQ(out.fType, K::kUndefined);
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeInterprocess, PStr("n"), &out));
    // Cleared before the record is deleted, so the global does not point at freed memory; the read
    // that follows shows that without a running process no variable is found.
    gCurrentProcessRecord = nullptr;
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr("n"), &out));
    record->processVariables->Release();
    delete record;
}

TEST_F(VariableTablesTest, ACreationWithoutMemoryLeavesTheTableAsItWas) {
    const ValueCell v = Long(1);
    // The operation has to hold its expectations whichever step fails, and reports true only when
    // both variables were created. It builds and releases a table of its own, so one run leaves
    // nothing behind for the next.
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VKzVariables* table = new VKzVariables;
        // The allocation of the table can be the step that fails; then there is nothing to check
        // or to release.
        if (!table) return false;
        const bool first = FindOrCreateVariable(*table, PStr("m"), &v);
        bool ok = false;
        if (first) {
            // "a" goes before "m": the entries move when it is inserted.
            ok = FindOrCreateVariable(*table, PStr("a"), &v);
            // Whether or not "a" got in, "m" must still be found and the count must agree with the
            // entries. A failure halfway through the insertion would show here as a lost "m" or as
            // a count of 2 without an "a".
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

// Every kind, with its payload bytes set: a record holds exactly what copying the cell writes,
// and gives back what the copy gives.
TEST_F(VariableTablesTest, ARecordHoldsWhatTheCopyWritesForEveryKind) {
    // Runs through all 256 values of the kind byte, so values that name no kind must keep record
    // and copy in step too. The lengths lie below, at and above the 81 characters to which a
    // string of kind kStringField is cut.
    for (int kind = 0; kind < 256; ++kind) {
        for (int length : {3, 81, 200}) {
            ValueCell source{};
            source.fType = static_cast<K>(kind);
            source.fFiller = 0x11;
            // The pattern depends on the position and on the kind, so bytes that were moved, or
            // left over from another kind, don't match by chance.
            for (size_t j = 0; j < sizeof source.uValue; ++j)
                source.uValue.fBytes[j] = static_cast<uint8_t>(j * 7 + kind + 1);
            // For the two string kinds the pattern would set the length at random; it is replaced
            // by the length under test.
            if (source.fType == K::kStringField)
                source.uValue.fStringField.fString[0] = static_cast<uint8_t>(length);
            if (source.fType == K::kString) {
                source.uValue.fString.fSize = 255;
                source.uValue.fString.fString[0] = static_cast<uint8_t>(length);
            }
            const int32_t payload = VariableRecordSize(source) - kVariableCellOffset - 2;
            ASSERT_GE(payload, 0);
            // By the sizes checked earlier, the longest string needs 2 bytes of size, 1 of length
            // and 255 characters, which makes 258.
            ASSERT_LE(payload, 258);
            // What the copy writes stays inside the payload the record keeps.
            ValueCell written;
            // Filled with a marker so that each byte the copy writes can be told from one it
            // leaves alone.
            std::memset(&written, 0xAA, sizeof written);
            CopyValueCell(source, written);
            const auto* bytes = reinterpret_cast<const uint8_t*>(&written);
            // The check begins after kind, filler and payload. A copy that wrote further would
            // lose those bytes in a record, which ends there.
            for (size_t j = 2 + static_cast<size_t>(payload); j < sizeof written; ++j)
                ASSERT_EQ(bytes[j], 0xAA) << "kind " << kind << " byte " << j;
            // A stored value reads back as its copy.
            ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("v"), &source));
            Handle record = FindVariable(*fTable, PStr("v"));
            ASSERT_EQ(GetHandleSize(record), VariableRecordSize(source)) << kind;
            ValueCell out;
            ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("v"), &out));
            ValueCell expected{};
            CopyValueCell(source, expected);
            EXPECT_EQ(out.fType, expected.fType);
            // Only the payload is compared; what lies behind it in the cell is not part of the
            // value.
            EXPECT_EQ(std::memcmp(&out.uValue, &expected.uValue, static_cast<size_t>(payload)), 0)
                << "kind " << kind;
            // The payload is no real handle: the variable goes without releasing it.
            ValueCell undefined{};
            undefined.fType = K::kUndefined;
            ASSERT_TRUE(StoreVariableValue(record, &undefined, true));
            ASSERT_TRUE(DeleteVariable(*fTable, PStr("v")));
        }
    }
    EXPECT_EQ(fTable->fCount, 0);
}

TEST_F(VariableTablesTest, AKindZeroStringHoldsEightyOneCharacters) {
    ValueCell field{};
    field.fType = K::kStringField;
    field.uValue.fStringField.fString[0] = 200;
    std::memset(field.uValue.fStringField.fString + 1, 'x', 200);
    // A length byte of 200 is cut to 81, and the length byte itself takes one more, hence 82. The
    // copy must write 81 as its length, or a reader would go past the characters that were kept.
    EXPECT_EQ(VariableRecordSize(field), kVariableCellOffset + 2 + 82);
    ValueCell copy{};
    CopyValueCell(field, copy);
    EXPECT_EQ(copy.uValue.fStringField.fString[0], 81);
}

// Covers the last two arguments of a store: a mark and a stamp, where std::nullopt means "leave
// the mark as it is" or "count the stamp up as usual". With a null cell the value stays untouched.
TEST_F(VariableTablesTest, StampsMarksAndGivenStamps) {
    const ValueCell one = Long(1);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("x"), &one));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), 1); // the forced store of the creation
    Handle record = FindVariable(*fTable, PStr("x"));
    // The mark alone raises the stamp once; the same mark again changes nothing.
    EXPECT_TRUE(StoreVariableValue(record, nullptr, false, true, std::nullopt));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), 2);
    EXPECT_TRUE(StoreVariableValue(record, nullptr, false, true, std::nullopt));
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), 2);
    // The starting 9 is neither 0 nor 1, so both flags must have been written by the read.
    uint8_t declared = 9, mark = 9;
    int32_t stamp = 0;
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("x"), &out, &declared, &mark, &stamp));
    EXPECT_EQ(declared, 0);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(stamp, 2);
    // The same value with a new mark raises it; a given stamp is taken as it is.
    EXPECT_TRUE(StoreVariableValue(record, &one, false, false, std::nullopt));
    // Value 1 is stored over value 1 without force, which alone would leave the stamp at 2. The
    // mark going from true to false is what raises it to 3.
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), 3);
    EXPECT_TRUE(StoreVariableValue(record, &one, true, std::nullopt, 77));
    // A given stamp replaces the count even when the store is forced: the result is 77, not 78.
    // The creation below follows the same rule and keeps 500.
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("x")), 77);
    // A creation with a stamp and a mark.
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("y"), &one, true, 500));
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("y"), &out, &declared, &mark, &stamp));
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(stamp, 500);
}

TEST_F(VariableTablesTest, AssignmentsConvertUnlessTheTypeIsDeclared) {
    const ValueCell seven = Long(7);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("n"), &seven));
    ValueCell real{};
    real.fType = K::kReal;
    // With its fraction above one half, 2.6 tells rounding (3) from cutting off (2).
    real.uValue.fReal = 2.6;
    // A real into a long variable: it stays long, rounded.
    ASSERT_TRUE(AssignVariable(*fTable, PStr("n"), &real, false, true));
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("n"), &out));
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 3);
    // A text: the undeclared variable becomes a text; the cell stays the caller's.
    ValueCell text{};
    ValueParamToText(PStr("abc"), text);
    ASSERT_TRUE(AssignVariable(*fTable, PStr("n"), &text, false, true));
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("n"), &out));
    EXPECT_EQ(out.fType, K::kText);
    // Different handles prove that the variable holds a copy. The cell's own handle stays with the
    // test, which uses it for two more assignments and disposes of it at the end.
    EXPECT_NE(out.uValue.fText.fHandle.get(), text.uValue.fText.fHandle.get());
    // Declared long: the text is refused and the value stays.
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("d"), &seven));
    ASSERT_TRUE(MarkVariableDeclared(*fTable, PStr("d")));
    // Taken before the refused assignment, so the comparison below can show that a refusal leaves
    // the stamp alone, along with the kind and the value.
    const int32_t stamp = GetVariableStamp(*fTable, PStr("d"));
    EXPECT_FALSE(AssignVariable(*fTable, PStr("d"), &text, false, true));
    uint8_t declared = 0;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("d"), &out, &declared, nullptr, nullptr));
    EXPECT_EQ(declared, 1);
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 7);
    EXPECT_EQ(GetVariableStamp(*fTable, PStr("d")), stamp);
    // A new variable gets its own copy.
    ASSERT_TRUE(AssignVariable(*fTable, PStr("t"), &text, false, true));
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("t"), &out));
    EXPECT_NE(out.uValue.fText.fHandle.get(), text.uValue.fText.fHandle.get());
    DisposeValue(text);
}

// FindPosition remembers the last name it looked for and its position. Names that sort as equal
// name one variable, but the memory is used only when all bytes agree, so "TOTAL" and "total"
// reach the same position by separate searches.
TEST_F(VariableTablesTest, SortOrderEqualNamesNameOneVariableTheCacheOnlyByteIdentical) {
    const ValueCell v = Long(1);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("Total"), &v));
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("alpha"), &v));
    bool found = false;
    // "alpha" was created second but sorts first, which puts "Total" at position 2.
    EXPECT_EQ(fTable->FindPosition(PStr("TOTAL"), &found), 2);
    EXPECT_TRUE(found);
    // The cache keeps the name as it was asked for, not the variable's own spelling "Total". Six
    // bytes are compared: the length and five characters.
    EXPECT_EQ(std::memcmp(fTable->fCachedName, "\x05TOTAL", 6), 0);
    // A cache that names another position serves only its own bytes: "total" is searched.
    fTable->fCachedPosition = 1;
    // The position was set to 1 by hand, which is where "alpha" stands. An answer of 2 therefore
    // proves that the table was searched, and the lines below show that the cache was then
    // replaced.
    EXPECT_EQ(fTable->FindPosition(PStr("total"), &found), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(fTable->fCachedPosition, 2);
    EXPECT_EQ(std::memcmp(fTable->fCachedName, "\x05total", 6), 0);
    // A creation of a sort-order-equal name stores into the same variable.
    const ValueCell two = Long(2);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("TOTAL"), &two));
    EXPECT_EQ(fTable->fCount, 2);
    // A deletion clears the cache.
    EXPECT_TRUE(DeleteVariable(*fTable, PStr("alpha")));
    // Deleting "alpha" moves "Total" from position 2 to 1, so a remembered position would name the
    // wrong entry. Position 0 stands for an empty cache, since real positions start at 1.
    EXPECT_EQ(fTable->fCachedPosition, 0);
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("total"), &out));
    EXPECT_EQ(+out.uValue.fLongint, 2);
    EXPECT_FALSE(DeleteVariable(*fTable, PStr("alpha")));
}

// Stands in for the alert display. The message numbers are kept in order, so the test can check
// how many came and which; of the errors only the last is kept.
class RecordingAlerts final : public ILanguageAlerts {
public:
    void ErrorAlertLanguage(int16_t message, OSErr error) override {
        fMessages.push_back(message);
        fError = error;
    }
    std::vector<int16_t> fMessages;
    OSErr fError = noErr;
};

TEST_F(VariableTablesTest, AllocationFailuresShowTheLanguageAlert) {
    RecordingAlerts alerts;
    // The alerts object is a local of this test, so it has to be uninstalled before the test
    // returns.
    SetLanguageAlerts(&alerts);
    const ValueCell v = Long(1);
    // Count 1 makes the next allocation fail and count 0 switches the failure off again. The
    // creation that follows must succeed, or the test would not have a variable to grow.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_FALSE(FindOrCreateVariable(*fTable, PStr("a"), &v));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(fTable->fCount, 0);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("a"), &v));
    // A store that must grow the record.
    ValueCell longString{};
    longString.fType = K::kString;
    longString.uValue.fString.fSize = 255;
    // The record now has a payload of 4 bytes for the long and would need 2 + 1 + 250 = 253 for
    // this string. A budget of only 16 bytes above the present use cannot cover the growth.
    longString.uValue.fString.fString[0] = 250;
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + 16);
    EXPECT_FALSE(FindOrCreateVariable(*fTable, PStr("a"), &longString));
    kzplat::SetMemoryBudget(0);
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("a"), &out));
    // The record could not grow, so the old long must still be there: the value is not given up
    // before room for the new one exists.
    EXPECT_EQ(out.fType, K::kLongint);
    // One alert for each failure, with different numbers: a variable that could not be created and
    // a value that could not be stored.
    ASSERT_EQ(alerts.fMessages.size(), 2u);
    EXPECT_EQ(alerts.fMessages[0], kAlertNoMemoryForVariable);
    EXPECT_EQ(alerts.fMessages[1], kAlertNoMemoryForValue);
    EXPECT_EQ(alerts.fError, memFullErr);
    SetLanguageAlerts(nullptr);
    // Without installed alerts the current error becomes 10001.
    gLanguageRuntimeError = 0;
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_FALSE(FindOrCreateVariable(*fTable, PStr("b"), &v));
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(gLanguageRuntimeError, kErrorAlertShown);
    // The error is a global, so it is put back for whatever runs next.
    gLanguageRuntimeError = 0;
}

// SetErrorVariable writes into a variable that is already numeric in that variable's own kind. One
// that is missing or holds a text becomes a real.
TEST_F(VariableTablesTest, TheErrorVariableKeepsItsNumericKind) {
    taskuser* record = new taskuser;
    record->processVariables = fTable;
    fTable->Retain();
    gCurrentProcessRecord = record;
    const struct {
        K kind;
        K after;
        double value;
    } cases[] = {
        {K::kUndefined, K::kReal, -43}, {K::kLongint, K::kLongint, -43},
        {K::kReal, K::kReal, -43},      {K::kInteger64, K::kInteger64, -43},
        {K::kText, K::kReal, -43},
    };
    for (const auto& c : cases) {
        // Each row starts without the variable. In the first round there is nothing to delete, so
        // the result is not checked.
        DeleteVariable(*fTable, kErrorVariable);
        ValueCell start{};
        start.fType = c.kind;
        if (c.kind == K::kText) ValueParamToText(PStr("old"), start);
        // Any value other than -43 would do; the read below has to show that it was replaced.
        if (c.kind == K::kInteger64) start.uValue.fInteger64 = CellInteger64{1, 2};
        // For the undefined row no variable is made at all, so SetErrorVariable has to create it.
        if (c.kind != K::kUndefined) {
            ASSERT_TRUE(FindOrCreateVariable(*fTable, kErrorVariable, &start));
        }
        // Measured after the start value was stored, so the text's handle is included. Later use
        // must be lower, which shows that replacing the text gave its memory back.
        const size_t before = kzplat::ArenaBytesInUse();
        SetErrorVariable(-43);
        ValueCell out;
        ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("error"), &out));
        EXPECT_EQ(out.fType, c.after) << int(c.kind);
        if (c.after == K::kReal) {
            EXPECT_EQ(double{out.uValue.fReal}, c.value);
        }
        if (c.after == K::kLongint) {
            EXPECT_EQ(+out.uValue.fLongint, -43);
        }
        if (c.after == K::kInteger64) {
            EXPECT_EQ(Int64Value(out.uValue.fInteger64), -43);
        }
        // The text's handle went with it.
        if (c.kind == K::kText) {
            EXPECT_LT(kzplat::ArenaBytesInUse(), before);
        }
    }
    gCurrentProcessRecord = nullptr;
    record->processVariables->Release();
    delete record;
}

// gLastVariableDeclared reports on the last read by name, not on a variable: a read that fails
// must set it back to 0, or it would still describe the variable read before.
TEST_F(VariableTablesTest, TheLastDeclaredFlagFollowsTheLastReadByName) {
    taskuser* record = new taskuser;
    record->processVariables = fTable;
    fTable->Retain();
    gCurrentProcessRecord = record;
    const ValueCell v = Long(1);
    ASSERT_TRUE(FindOrCreateVariable(*fTable, PStr("d"), &v));
    ASSERT_TRUE(MarkVariableDeclared(*fTable, PStr("d")));
    ValueCell out;
    EXPECT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("d"), &out));
    EXPECT_EQ(gLastVariableDeclared, 1);
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr(""), &out));
    EXPECT_EQ(gLastVariableDeclared, 0);
    EXPECT_EQ(out.fType, K::kUndefined);
    // Raises the flag to 1 again, so that the 0 after the read of "missing" comes from that read
    // and not from the empty name before it.
    EXPECT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("d"), &out));
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr("missing"), &out));
    EXPECT_EQ(gLastVariableDeclared, 0);
    // Scopes outside 0 to 2 name no table.
    EXPECT_EQ(GetVariableTable(3), nullptr);
    EXPECT_EQ(GetVariableTable(-1), nullptr);
    gCurrentProcessRecord = nullptr;
    record->processVariables->Release();
    delete record;
}

// A context with a process table of its own.
class OwnTableContext final : public IVariableContext {
public:
    // Only the process scope has a table here. Null for the other scopes, or for the process scope
    // while fTable is null, sends the lookup on to the process's own tables.
    VKzVariables* OwnVariableTable(int16_t scope) override {
        return scope == kVariableScopeProcess ? fTable : nullptr;
    }
    int16_t OwnerFiberSlot() override { return fSlot; }
    VKzVariables* fTable = nullptr;
    int16_t fSlot = 0;
};

// Runs real processes in the shell, with an interprocess table made for each test. TearDown goes
// backwards: the table is released and its pointer cleared while the shell's globals still exist,
// and the language's process globals are unregistered only after the shell is down.
class VariableScopesTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        AppGlobals().interprocessVariables = new VKzVariables;
    }
    void TearDown() override {
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = nullptr;
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

// Puts three outcomes into one number: the value, -1 when no variable was found, -2 when its kind
// is not a long. The values used by the tests must therefore not be negative.
int32_t ReadLong(IVariableContext* context, int16_t scope, const char* name) {
    ValueCell out;
    if (!GetVariable(context, scope, PStr(name), &out)) return -1;
    return out.fType == K::kLongint ? out.uValue.fLongint : -2;
}

// Both processes use the name "x" in each scope. Local and process values must stay apart although
// both are reached through the same globals, while the interprocess value is shared. Expected are
// 10 and 11 for the first, 20 and 21 for the second, and 30 for both.
TEST_F(VariableScopesTest, ThreeScopesAcrossTwoProcesses) {
    struct Seen {
        int32_t local = 0, process = 0, interprocess = 0;
    } seen[2];
    int16_t slots[2] = {0, 0};
    int turns[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        ASSERT_GT(kztest::StartScriptedProcess(
                      p == 0 ? "first" : "second",
                      [p, &seen, &slots, &turns] {
                          // p is captured by value, since the loop variable is gone when the
                          // process runs. The arrays are captured by reference, which holds
                          // because the test waits below until no process is live.
                          int& turn = turns[p];
                          const int32_t base = (p + 1) * 10;
                          // Scopes 0 and 1 get base + scope, so each stored number tells both its
                          // process and its scope. The table for the local scope has to be made
                          // first.
                          if (turn == 0) {
                              slots[p] = GetCurrentProcessSlot();
                              gLocalVariables = new VKzVariables;
                              for (int16_t scope = 0; scope < 2; ++scope) {
                                  const ValueCell v = Long(base + scope);
                                  EXPECT_TRUE(SetVariable(nullptr, scope, PStr("x"), &v));
                              }
                              if (p == 0) {
                                  const ValueCell v = Long(3);
                                  EXPECT_TRUE(SetVariable(nullptr, kVariableScopeInterprocess,
                                                          PStr("x"), &v));
                              }
                          } else if (turn == 1 && p == 1) {
                              // By its second turn the first process has had its first one and
                              // stored the 3. Writing 30 over it must then be seen by both.
                              EXPECT_EQ(ReadLong(nullptr, kVariableScopeInterprocess, "x"), 3);
                              const ValueCell v = Long(30);
                              EXPECT_TRUE(
                                  SetVariable(nullptr, kVariableScopeInterprocess, PStr("x"), &v));
                          } else if (turn == 3) {
                              // Read on the fourth turn, after both processes have finished
                              // writing. Values that were not swapped on a process switch would
                              // show as the other process's numbers.
                              seen[p] = {ReadLong(nullptr, 0, "x"), ReadLong(nullptr, 1, "x"),
                                         ReadLong(nullptr, 2, "x")};
                              gLocalVariables->Release();
                              gLocalVariables = nullptr;
                              return false;
                          }
                          // Counted up before the yield, so the state is complete while other
                          // processes run. Returning true asks for another call and false ends the
                          // process.
                          ++turn;
                          YieldNow();
                          return true;
                      }),
                  0);
    }
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(seen[0].local, 10);
    EXPECT_EQ(seen[0].process, 11);
    EXPECT_EQ(seen[0].interprocess, 30);
    EXPECT_EQ(seen[1].local, 20);
    EXPECT_EQ(seen[1].process, 21);
    EXPECT_EQ(seen[1].interprocess, 30);
}

// The same name in the same scope reaches two tables: with the context the 5 goes to the context's
// own, without it the 6 goes to the process's. Reading both back shows that neither store touched
// the other.
TEST_F(VariableScopesTest, AContextNamesItsOwnTablesFirst) {
    int32_t own = 0, fromProcess = 0, local = 0;
    ASSERT_GT(
        kztest::StartScriptedProcess("owner",
                                     [&] {
                                         OwnTableContext context;
                                         context.fTable = new VKzVariables;
                                         context.fSlot = GetCurrentProcessSlot();
                                         const ValueCell five = Long(5);
                                         const ValueCell six = Long(6);
                                         EXPECT_TRUE(SetVariable(&context, 1, PStr("v"), &five));
                                         EXPECT_TRUE(SetVariable(nullptr, 1, PStr("v"), &six));
                                         own = ReadLong(&context, 1, "v");
                                         fromProcess = ReadLong(nullptr, 1, "v");
                                         // The local scope falls back to the process's: none.
                                         local = ReadLong(&context, 0, "v");
                                         context.fTable->Release();
                                         return false;
                                     }),
        0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_EQ(own, 5);
    EXPECT_EQ(fromProcess, 6);
    EXPECT_EQ(local, -1);
}

// The compiled code's own variables as a stand-in keeps them: one variable "CV" per block, which
// it converts nothing into; it notes the scope and block of each request.
class FakeCompiledVariables final : public ICompiledVariables {
public:
    // The result says whether the name is one of the compiled code's, not whether there was a
    // value. A request is noted before the name is checked, so refused names count as asked too.
    bool GetCompiledVariable(int16_t scope, ConstStr255Param name, void* block, ValueCell* out,
                             uint8_t*, int32_t*) override {
        asked.push_back({scope, block});
        if (!Mine(name)) return false;
        if (out) *out = Long(values[block]);
        return true;
    }
    bool SetCompiledVariable(int16_t scope, ConstStr255Param name, void* block,
                             const ValueCell* cell, std::optional<bool>,
                             std::optional<int32_t>) override {
        asked.push_back({scope, block});
        if (!Mine(name)) return false;
        // A cell of another kind is not stored, yet the name still counts as handled, so the
        // caller does not go on to the tables.
        if (cell && cell->fType == K::kLongint) values[block] = cell->uValue.fLongint;
        return true;
    }
    // Has two answers: the result tells that the name belongs here, and *stored that the value was
    // taken. A real for "CV" gives true with *stored false.
    bool SetCompiledVariableConverted(int16_t scope, ConstStr255Param name, void* block,
                                      const ValueCell* cell, bool, bool, std::optional<bool>,
                                      std::optional<int32_t>, bool* stored) override {
        asked.push_back({scope, block});
        *stored = false;
        if (!Mine(name)) return false;
        *stored = cell && cell->fType == K::kLongint;
        if (*stored) values[block] = cell->uValue.fLongint;
        return true;
    }
    static bool Mine(ConstStr255Param name) { return kztest::PascalText(name) == "CV"; }
    std::vector<std::pair<int16_t, void*>> asked;
    // Keyed by block, so the process's "CV" and the interprocess "CV" keep separate values.
    std::map<void*, int32_t> values;
};

// Does nothing when called. Its use is to make gCompiledCodeCallback non-null, which is what marks
// the run as compiled.
void NoCompiledCode(void*) {}

// Compiled, the process and interprocess scopes ask the compiled code first, with the running
// process's block or the interprocess block; what it handles never reaches the tables, what it
// does not goes on to them. The local scope, a context's own table and interpreted runs never
// ask it.
TEST_F(VariableScopesTest, CompiledVariablesAreAskedFirst) {
    FakeCompiledVariables compiled;
    // Only the two addresses matter: they stand for the process's block and the interprocess
    // block, and let the test see which of them a request named.
    int32_t area[2] = {0, 0};
    // The expectations run inside the process. This flag proves that its function got to the end,
    // since one that did not run would fail nothing.
    bool checked = false;
    ASSERT_GT(
        kztest::StartScriptedProcess(
            "compiled",
            [&] {
                SetCompiledVariables(&compiled);
                gCompiledCodeCallback = NoCompiledCode;
                gCompiledVariableBlock = &area[0];
                gCompiledInterprocessBlock = &area[1];
                const ValueCell seven = Long(7), eight = Long(8), nine = Long(9);
                EXPECT_TRUE(SetVariable(nullptr, 1, PStr("CV"), &seven));
                EXPECT_TRUE(SetVariable(nullptr, 2, PStr("CV"), &eight));
                uint8_t declared = 0;
                ValueCell out{};
                EXPECT_TRUE(GetVariable(nullptr, 1, PStr("CV"), &out, &declared));
                EXPECT_EQ(declared, 1);
                EXPECT_EQ(+out.uValue.fLongint, 7);
                EXPECT_EQ(ReadLong(nullptr, 2, "CV"), 8);
                EXPECT_GE(compiled.asked.size(), 2u);
                // An ASSERT returns without a value, which this function cannot do because it
                // returns bool. The size is therefore tested again before indexing.
                if (compiled.asked.size() >= 2) {
                    // The first two requests are the two stores above, in their order: scope 1
                    // with the process's block, then scope 2 with the interprocess block.
                    EXPECT_EQ(compiled.asked[0], (std::pair<int16_t, void*>{1, &area[0]}));
                    EXPECT_EQ(compiled.asked[1], (std::pair<int16_t, void*>{2, &area[1]}));
                }
                // Handled by the compiled code: the tables never saw it.
                EXPECT_EQ(FindVariable(*gCurrentProcessRecord->processVariables, PStr("CV")),
                          nullptr);
                EXPECT_EQ(FindVariable(*AppGlobals().interprocessVariables, PStr("CV")), nullptr);
                // A kind the compiled variable does not take: handled, not stored.
                const ValueCell real = [] {
                    ValueCell c{};
                    c.fType = K::kReal;
                    c.uValue.fReal = 1.5;
                    return c;
                }();
                // False although the name was handled: the result follows *stored. The long after
                // it is taken, and 9 replaces the 7.
                EXPECT_FALSE(AssignVariableInScope(nullptr, 1, PStr("CV"), &real, true, false));
                EXPECT_TRUE(AssignVariableInScope(nullptr, 1, PStr("CV"), &nine, true, false));
                EXPECT_EQ(ReadLong(nullptr, 1, "CV"), 9);
                // Other names go on to the tables.
                EXPECT_TRUE(SetVariable(nullptr, 1, PStr("plain"), &seven));
                EXPECT_NE(FindVariable(*gCurrentProcessRecord->processVariables, PStr("plain")),
                          nullptr);
                // Never asked: the local scope, a context's own table, interpreted.
                const size_t before = compiled.asked.size();
                ReadLong(nullptr, 0, "CV");
                OwnTableContext context;
                context.fTable = new VKzVariables;
                context.fSlot = GetCurrentProcessSlot();
                // The context's own table is empty and answers for this scope, so the result is -1
                // and not the 9 held by the compiled code.
                EXPECT_EQ(ReadLong(&context, 1, "CV"), -1);
                context.fTable->Release();
                gCompiledCodeCallback = nullptr;
                // Interpreted, the lookup goes to the process's table, which has no "CV" because
                // the compiled code kept it.
                EXPECT_EQ(ReadLong(nullptr, 1, "CV"), -1);
                EXPECT_EQ(compiled.asked.size(), before);
                // A context of the running process asks with the running block.
                gCompiledCodeCallback = NoCompiledCode;
                OwnTableContext shared;
                // This context has no table, so the process scope falls back to the process in its
                // slot. That is the running one, and its block is the current one.
                shared.fSlot = GetCurrentProcessSlot();
                EXPECT_EQ(ReadLong(&shared, 1, "CV"), 9);
                EXPECT_FALSE(compiled.asked.empty());
                if (!compiled.asked.empty()) {
                    EXPECT_EQ(compiled.asked.back(), (std::pair<int16_t, void*>{1, &area[0]}));
                }
                gCompiledCodeCallback = nullptr;
                gCompiledVariableBlock = nullptr;
                gCompiledInterprocessBlock = nullptr;
                SetCompiledVariables(nullptr);
                checked = true;
                return false;
            }),
        0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; });
    EXPECT_TRUE(checked);
}

// --- compiled variable references ---

// A stand-in for the compiled code: it answers the storage of the names it knows (upper case)
// and notes the requests it was sent.
struct CompiledNames {
    std::string known;
    void* storage = nullptr;
    std::vector<int16_t> requests;
    std::vector<std::string> names;
};
// The callback gets no pointer to the fixture, so it finds the test's names through this global.
// It must be set whenever AnswerCompiledName can be called.
CompiledNames* gCompiledNames = nullptr;

// Plays the compiled side of a request: the number and the data come in through globals, and the
// answer goes back in the request's address, null for a name it does not know.
void AnswerCompiledName(void*) {
    gCompiledNames->requests.push_back(gCompiledCodeRequest);
    auto* request = static_cast<CompiledVariableRequest*>(gCompiledCodeData);
    // The name is a Pascal string: byte 0 holds the length and the characters follow.
    const std::string name(reinterpret_cast<const char*>(request->name + 1), request->name[0]);
    gCompiledNames->names.push_back(name);
    request->address = name == gCompiledNames->known ? gCompiledNames->storage : nullptr;
}

// Sets up a compiled run with a process area of 64 bytes and an interprocess area of 32. The sizes
// differ so that a check against the wrong area shows.
class CompiledVariablesTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        // Taken from the heap and not from the stack, because a cell holds an address in 32-bit
        // form, which only storage inside the arena has.
        fProcessArea = NewPtrClear(64);
        fInterprocessArea = NewPtrClear(32);
        ASSERT_NE(fProcessArea, nullptr);
        ASSERT_NE(fInterprocessArea, nullptr);
        gCompiledNames = &fNames;
        gCompiledCodeCallback = AnswerCompiledName;
        gCompiledVariableBlock = fProcessArea;
        gCompiledVariableBlockSize = 64;
        gCompiledInterprocessBlock = fInterprocessArea;
        gCompiledInterprocessBlockSize = 32;
        gVariableRefState = VariableRefState{};
    }
    void TearDown() override {
        // Ends the compiled run first, so that no callback or block is in use when the names and
        // the two areas go away.
        ResetCompiledMode();
        gCompiledVariableBlock = nullptr;
        gVariableRefState = VariableRefState{};
        gCompiledNames = nullptr;
        DisposePtr(fInterprocessArea);
        DisposePtr(fProcessArea);
        kztest::LanguageTest::TearDown();
    }
    // The 5-character reference of the code and offset.
    static std::string Reference(uint8_t code, uint32_t offset) {
        // The code byte is followed by the offset's four bytes in native order. These may be zero,
        // so the string is built with an explicit length and not from a C string.
        std::string name(1, char(code));
        name.append(reinterpret_cast<const char*>(&offset), 4);
        return name;
    }
    static uint32_t Payload(const ValueCell& cell) { return LoadU32Native(cell.uValue.fBytes); }
    Ptr fProcessArea = nullptr;
    Ptr fInterprocessArea = nullptr;
    CompiledNames fNames;
};

// Offset references resolve inside their area only: an offset at or past the area's size (or an
// area that is missing) forms no address.
TEST_F(CompiledVariablesTest, AnOffsetReferenceIsCheckedAgainstItsArea) {
    // The limits are tried on both sides: 63 is the last byte of 64, and 64 is the first one
    // outside. 0xFFFFFFF0 would be -16 if taken as signed and would point before the area.
    // Interprocess offset 40 would fit the process area but not its own 32 bytes.
    const struct {
        uint8_t code;
        uint32_t offset;
        bool resolves;
    } cases[] = {
        {kCompiledRefProcess, 0, true},           {kCompiledRefProcess, 63, true},
        {kCompiledRefProcess, 64, false},         {kCompiledRefProcess, 0x7FFFFFFF, false},
        {kCompiledRefProcess, 0xFFFFFFF0, false}, {kCompiledRefInterprocess, 31, true},
        {kCompiledRefInterprocess, 32, false},    {kCompiledRefInterprocess, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.offset));
        ValueCell out{};
        // A filled cell shows that both outcomes reset it: the kind becomes undefined, and a
        // refusal clears filler and payload too.
        out.fType = K::kLongint;
        out.uValue.fLongint = 99;
        const bool resolved =
            ResolveCompiledVariable(PStr(Reference(c.code, c.offset)), &out, false);
        EXPECT_EQ(resolved, c.resolves);
        EXPECT_EQ(out.fType, K::kUndefined);
        if (!c.resolves) {
            EXPECT_EQ(out.fFiller, 0);
            EXPECT_EQ(Payload(out), 0u);
            continue;
        }
        EXPECT_EQ(out.fFiller, kCompiledRefPointer);
        const Ptr base = c.code == kCompiledRefProcess ? fProcessArea : fInterprocessArea;
        EXPECT_EQ(FromRef32(Payload(out)), base + c.offset);
    }
    // Offsets are resolved from the block and its size alone, without a call into the compiled
    // code.
    EXPECT_TRUE(fNames.requests.empty());
    // A reference cut short, and an area that is missing.
    ValueCell out{};
    EXPECT_FALSE(ResolveCompiledVariable(PStr("\x07\x01\x02"), &out, false));
    gCompiledVariableBlock = nullptr;
    EXPECT_FALSE(ResolveCompiledVariable(PStr(Reference(kCompiledRefProcess, 0)), &out, false));
    gCompiledVariableBlock = fProcessArea;
    // With the block present but its size 0, even offset 0 lies outside.
    gCompiledVariableBlockSize = 0;
    EXPECT_FALSE(ResolveCompiledVariable(PStr(Reference(kCompiledRefProcess, 0)), &out, false));
}

// A plain name goes to the compiled code in upper case (the lookup to write when writing); the
// other codes below 8 and every name while interpreted stay names.
TEST_F(CompiledVariablesTest, NamesAreLookedUpOrCopied) {
    fNames.known = "TOTAL";
    fNames.storage = fProcessArea + 8;
    ValueCell out{};
    ASSERT_TRUE(ResolveCompiledVariable(PStr("total"), &out, false));
    EXPECT_EQ(out.fFiller, kCompiledRefPointer);
    // The cell holds the storage address the callback returned, as a 32-bit reference.
    EXPECT_EQ(FromRef32(Payload(out)), fProcessArea + 8);
    ASSERT_TRUE(ResolveCompiledVariable(PStr("Total"), &out, true));
    // The last argument of ResolveCompiledVariable chooses the request: false only looks the
    // variable up, true announces a write. Both spellings arrived as "TOTAL".
    EXPECT_EQ(fNames.requests, (std::vector<int16_t>{kCompiledRequestFindVariable,
                                                     kCompiledRequestFindVariableToWrite}));
    EXPECT_EQ(fNames.names, (std::vector<std::string>{"TOTAL", "TOTAL"}));
    // A name it does not know; storage outside the arena.
    EXPECT_FALSE(ResolveCompiledVariable(PStr("other"), &out, false));
    EXPECT_EQ(out.fFiller, 0);
    int onTheStack = 0;
    fNames.storage = &onTheStack;
    EXPECT_FALSE(ResolveCompiledVariable(PStr("total"), &out, false));
    // Code 3 (already a pointer's name) stays a name.
    ASSERT_TRUE(ResolveCompiledVariable(PStr("\x03"
                                             "abcd"),
                                        &out, false));
    EXPECT_EQ(out.fFiller, kCompiledRefName);
    // The name is kept as a Pascal string: the code byte and four letters make a length of 5.
    EXPECT_EQ(out.uValue.fBytes[0], 5);
    // Interpreted: the name, cut at 31 characters.
    ResetCompiledMode();
    const std::string longName(40, 'n');
    ASSERT_TRUE(ResolveCompiledVariable(PStr(longName), &out, false));
    EXPECT_EQ(out.fType, K::kUndefined);
    EXPECT_EQ(out.fFiller, kCompiledRefName);
    EXPECT_EQ(out.uValue.fBytes[0], 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.uValue.fBytes + 1), 31),
              longName.substr(0, 31));
    // The form that gave an address while compiled is now copied like a plain name.
    ASSERT_TRUE(ResolveCompiledVariable(PStr(Reference(kCompiledRefProcess, 4)), &out, false));
    EXPECT_EQ(out.fFiller, kCompiledRefName);
    // The four are "total", "Total", "other" and "total" again. Neither the name with code 3 nor
    // the interpreted lookups added one.
    EXPECT_EQ(fNames.requests.size(), 4u);
}

// A pointer cell goes back to the offset form of the loaded reference's scope, only when its
// storage lies in that area.
TEST_F(CompiledVariablesTest, APointerCellGoesBackToItsOffset) {
    ValueCell cell{};
    ASSERT_TRUE(ResolveCompiledVariable(PStr(Reference(kCompiledRefProcess, 12)), &cell, false));
    // The cell holds only an address, so the area to measure it against comes from the scope in
    // gVariableRefState.
    gVariableRefState.scope = kVariableScopeProcess;
    ASSERT_TRUE(UnresolveCompiledVariable(&cell));
    EXPECT_EQ(cell.fFiller, kCompiledRefProcess);
    EXPECT_EQ(Payload(cell), 12u);
    // Not a pointer cell any more.
    EXPECT_FALSE(UnresolveCompiledVariable(&cell));
    ASSERT_TRUE(
        ResolveCompiledVariable(PStr(Reference(kCompiledRefInterprocess, 30)), &cell, false));
    gVariableRefState.scope = kVariableScopeInterprocess;
    ASSERT_TRUE(UnresolveCompiledVariable(&cell));
    EXPECT_EQ(cell.fFiller, kCompiledRefInterprocess);
    EXPECT_EQ(Payload(cell), 30u);
    // Storage of the process area under the interprocess scope, and storage of neither.
    ASSERT_TRUE(ResolveCompiledVariable(PStr(Reference(kCompiledRefProcess, 40)), &cell, false));
    // Kept to show that a refusal changes no byte of the cell, and to bring the pointer form back
    // for the interpreted case below.
    const ValueCell pointer = cell;
    EXPECT_FALSE(UnresolveCompiledVariable(&cell));
    EXPECT_EQ(std::memcmp(&cell, &pointer, sizeof cell), 0);
    // The first address after the process area: an offset of 64 would not resolve again, so it
    // must not be formed.
    Store32Native(cell.uValue.fBytes, ToRef32(fProcessArea + 64));
    gVariableRefState.scope = kVariableScopeProcess;
    EXPECT_FALSE(UnresolveCompiledVariable(&cell));
    EXPECT_EQ(cell.fFiller, kCompiledRefPointer);
    // Interpreted: nothing changes.
    ResetCompiledMode();
    cell = pointer;
    EXPECT_FALSE(UnresolveCompiledVariable(&cell));
    EXPECT_EQ(cell.fFiller, kCompiledRefPointer);
}

} // namespace

namespace {

// A variable's cell read without a copy shares the variable's handles; storing it back (with
// its current element changed, as a list's selection is) must copy from those handles before
// the variable's old value is released.
TEST_F(VariableTablesTest, ACellSharingTheVariablesHandlesIsStoredBackWhole) {
    ValueCell text{};
    ValueParamToText(PStr("kept text"), text);
    ASSERT_TRUE(AssignVariable(*fTable, PStr("t"), &text, false, true)); // stores a copy
    DisposeValue(text);
    // This cell only borrows the variable's handle, so the test does not dispose of it; text and
    // texts are its own and are disposed of once the table has its copy.
    ValueCell shared;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("t"), &shared));
    ASSERT_TRUE(AssignVariable(*fTable, PStr("t"), &shared, false, true));
    ValueCell out;
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("t"), &out));
    ASSERT_EQ(out.fType, K::kText);
    // Checked before the text is read: had the old value been released before the copy was made,
    // the handle or its contents would be gone.
    ASSERT_TRUE(kzplat::IsLiveHandle(out.uValue.fText.fHandle.get()));
    uint8_t s[256];
    ASSERT_TRUE(ValueToString255(out, s));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "kept text");

    ValueCell texts{};
    ASSERT_TRUE(InitEmptyTextArray(texts));
    for (const char* item : {"one", "two", "three"})
        ASSERT_TRUE(AppendTextArrayElement(texts, PStr(item)));
    ASSERT_TRUE(AssignVariable(*fTable, PStr("list"), &texts, false, true));
    DisposeValue(texts);
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("list"), &shared));
    // Changes the borrowed cell only. Storing it back has to take over the new current element and
    // keep the elements, which come from the variable's own handle.
    shared.uValue.fArray.fCurrent = 2;
    ASSERT_TRUE(AssignVariable(*fTable, PStr("list"), &shared, false, true));
    ASSERT_TRUE(GetTableVariableValue(*fTable, PStr("list"), &out));
    ASSERT_EQ(out.fType, K::kArrayText);
    EXPECT_EQ(GetArraySize(out), 3);
    EXPECT_EQ(+out.uValue.fArray.fCurrent, 2);
    // Elements count from 1. All three are read, since an array that lost its contents could still
    // report a size of 3.
    for (int32_t i = 1; i <= 3; ++i) {
        uint8_t element[256];
        GetTextArrayElement(out, i, element, 255);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(element + 1), element[0]),
                  (std::vector<std::string>{"one", "two", "three"}[size_t(i - 1)]));
    }
}

} // namespace
