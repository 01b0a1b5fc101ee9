// Variables by reference and single array elements: element 0 to the count, the element syntax
// on variables that are no arrays, the accepted values per array kind, two-dimensional rows,
// resizing (fixed widths, booleans, BLOB arrays, refused sizes) and searches.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// Drives array reads, writes, resizes and searches in two ways: through a VariableRef onto a named
// variable in a process table rebuilt for each test, and directly on array cells the test holds
// itself. Table tests store a cell with Put, build a reference from a name and an index, write and
// read through it, then compare the cell and gLanguageRuntimeError. That error is shared and
// sticky, so a test sets it back to 0 before it expects another result. A cell given to Put
// belongs to the table afterwards; array cells kept out of the table are disposed by the test.
class ArrayElementsTest : public kztest::LanguageTest {
protected:
    // The base fixture is set up first and torn down last. The error, the strict option and the
    // current record are globals, so they are set here for each test instead of being inherited
    // from the one before.
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        SetStrictLanguageChecks(false);
    }
    void TearDown() override {
        // The global lets go of the record before the record is deleted, and the table is released
        // while the record still holds the pointer to it.
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        SetStrictLanguageChecks(false);
        kzplat::SetHeapScramble(false);
        kztest::LanguageTest::TearDown();
    }
    VKzVariables& Table() { return *fRecord->processVariables; }
    // A process variable holding the cell (the table takes it over).
    void Put(const char* name, const ValueCell& cell) {
        // ASSERT_TRUE in a void helper leaves the helper alone: a failed Put is reported, yet the
        // calling test goes on without the variable.
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr(name), &cell));
    }
    ValueCell Get(const char* name) {
        ValueCell out{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &out);
        return out;
    }
    taskuser* fRecord = nullptr;
};

// The type and the union member must agree, since readers choose the member by fType.
ValueCell Long(int32_t v) {
    ValueCell c{};
    c.fType = K::kLongint;
    c.uValue.fLongint = v;
    return c;
}

ValueCell Real(double v) {
    ValueCell c{};
    c.fType = K::kReal;
    c.uValue.fReal = v;
    return c;
}

// An array of count longs has count + 1 elements, because element 0 exists too. EXPECT is used
// since ASSERT cannot return from a function that has a result. The caller either hands the cell
// to Put or disposes it.
ValueCell LongArray(int32_t count) {
    ValueCell c{};
    EXPECT_TRUE(ResizeArrayValue(c, K::kLongint, count, true, 0, false));
    return c;
}

TEST_F(ArrayElementsTest, ElementZeroToTheCount) {
    Put("a", LongArray(3));
    // The bound is inclusive: a count of 3 gives the four elements 0 to 3, which receive 100 to
    // 103.
    for (int32_t i = 0; i <= 3; ++i) {
        VariableRef ref = MakeVariableRef(PStr("a"), i, 1);
        SetVariableThroughRef(ref, Long(100 + i));
        ValueCell out{};
        GetVariableThroughRef(ref, &out);
        EXPECT_EQ(out.fType, K::kLongint);
        // The unary plus makes a temporary copy, so EXPECT_EQ binds its reference to that and not
        // to the union member itself.
        EXPECT_EQ(+out.uValue.fLongint, 100 + i);
    }
    EXPECT_EQ(gLanguageRuntimeError, 0);
    // Taken after the good writes and compared after the loop: a refused write must leave the
    // variable's stamp as it was.
    const int32_t stamp = GetVariableStamp(Table(), PStr("a"));
    // 4 is the first index past the count and 65541 needs more than 16 bits. The loop leaves out
    // -1 because that index refers to the variable as a whole.
    for (int32_t i : {4, -2, 65541}) {
        gLanguageRuntimeError = 0;
        VariableRef ref = MakeVariableRef(PStr("a"), i, 1);
        ValueCell out{};
        GetVariableThroughRef(ref, &out);
        EXPECT_EQ(out.fType, K::kUndefined);
        EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange) << i;
        // Without this reset the check on the write would pass on the error the read left behind.
        gLanguageRuntimeError = 0;
        SetVariableThroughRef(ref, Long(1));
        EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange) << i;
    }
    EXPECT_EQ(GetVariableStamp(Table(), PStr("a")), stamp);
    // A raised error stays: the first of the line wins.
    gLanguageRuntimeError = 0;
    // Two different faults in a row with no reset between them: index 9 first, then a text for an
    // element of a long array. The check after them expects the first error to survive the second.
    VariableRef past = MakeVariableRef(PStr("a"), 9, 1);
    SetVariableThroughRef(past, Long(1));
    VariableRef wrong = MakeVariableRef(PStr("a"), 1, 1);
    ValueCell text{};
    ValueParamToText(PStr("t"), text);
    SetVariableThroughRef(wrong, text);
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange);
    DisposeValue(text);
}

TEST_F(ArrayElementsTest, AnElementOfAVariableThatIsNoArrayNamesAnotherVariable) {
    for (bool strict : {false, true}) {
        SetStrictLanguageChecks(strict);
        gLanguageRuntimeError = 0;
        // The first pass creates total2, so the strict pass must delete it to prove that its own
        // write creates it again.
        DeleteVariable(Table(), PStr("total2"));
        Put("total", Long(1));
        VariableRef ref = MakeVariableRef(PStr("total"), 2, 1);
        SetVariableThroughRef(ref, Long(5));
        // The write changes the reference itself: index 2 is appended to the name. Names carry
        // their length in byte 0 and their characters from byte 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(ref.name + 1), ref.name[0]), "total2");
        EXPECT_EQ(+Get("total2").uValue.fLongint, 5);
        EXPECT_EQ(+Get("total").uValue.fLongint, 1);
        // The strict option adds the error but does not stop the write: total2 holds 5 in both
        // passes.
        EXPECT_EQ(gLanguageRuntimeError, strict ? kErrorNotAnArray : 0);
    }
    // The name is cut at 31 characters.
    Put("abcdefghijklmnopqrstuvwxyz01234", Long(1));
    // The name already has 31 characters, 26 letters and 5 digits. Appending 77 would make 33, so
    // the length has to stay 31.
    VariableRef ref = MakeVariableRef(PStr("abcdefghijklmnopqrstuvwxyz01234"), 77, 1);
    SetStrictLanguageChecks(false);
    SetVariableThroughRef(ref, Long(2));
    EXPECT_EQ(ref.name[0], 31);
}

// The 64-bit integer, time and BLOB arrays and a BLOB's bytes are indexed, never renamed.
TEST_F(ArrayElementsTest, EveryIndexableKindIsAnArray) {
    // valueType may be an element kind or an array kind; both lead to arrayKind. readAs can differ
    // from the kind written: the long 3600 comes back from a time array as a time.
    const struct {
        K valueType;
        K arrayKind;
        ValueCell value;
        K readAs;
    } cases[] = {
        {K::kInteger64, K::kArrayInteger64, Long(-9), K::kInteger64},
        {K::kArrayTime, K::kArrayTime, Long(3600), K::kTime},
        {K::kLongint, K::kArrayLongint, Long(12), K::kLongint},
    };
    for (const auto& c : cases) {
        ValueCell array{};
        ASSERT_TRUE(ResizeArrayValue(array, c.valueType, 3, true, 0, false));
        EXPECT_EQ(array.fType, c.arrayKind);
        Put("total", array);
        VariableRef ref = MakeVariableRef(PStr("total"), 3, 1);
        SetVariableThroughRef(ref, c.value);
        // A length of 5 means the name is still "total"; had the variable not counted as an array,
        // the reference would now say "total3".
        EXPECT_EQ(ref.name[0], 5);
        ValueCell out{};
        GetVariableThroughRef(ref, &out);
        EXPECT_EQ(out.fType, c.readAs);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        EXPECT_EQ(FindVariable(Table(), PStr("total3")), nullptr);
        DeleteVariable(Table(), PStr("total"));
    }
    // A BLOB's bytes.
    ValueCell blob{};
    blob.fType = K::kBlob;
    blob.uValue.fBlob.fHandle = NewHandleClear(4);
    // Bytes count from 0 with no extra element, so 4 bytes have the indexes 0 to 3 and index 4 is
    // already past the end, unlike an array of count 4.
    blob.uValue.fBlob.fSize = 4;
    Put("b", blob);
    VariableRef byte = MakeVariableRef(PStr("b"), 3, 1);
    // A byte keeps the low 8 bits: 0x1FF is stored as 0xFF and read back as the long 255.
    SetVariableThroughRef(byte, Long(0x1FF));
    ValueCell out{};
    GetVariableThroughRef(byte, &out);
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 0xFF);
    VariableRef past = MakeVariableRef(PStr("b"), 4, 1);
    GetVariableThroughRef(past, &out);
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange);
    // A BLOB array's element.
    gLanguageRuntimeError = 0;
    ValueCell blobs{};
    ASSERT_TRUE(ResizeArrayValue(blobs, K::kBlob, 2, true, 0, false));
    Put("bb", blobs);
    VariableRef element = MakeVariableRef(PStr("bb"), 2, 1);
    // The table has owned this handle since Put("b"), so it serves here as a source and is not
    // disposed. The element must get a handle of its own, or two variables would own the same one.
    SetVariableThroughRef(element, blob);
    GetVariableThroughRef(element, &out);
    EXPECT_EQ(out.fType, K::kBlob);
    EXPECT_EQ(+out.uValue.fBlob.fSize, 4);
    EXPECT_NE(out.uValue.fBlob.fHandle.get(), blob.uValue.fBlob.fHandle.get());
    ReleaseRefValue(element, &out);
    EXPECT_EQ(gLanguageRuntimeError, 0);
}

TEST_F(ArrayElementsTest, WhatEachArrayKindTakes) {
    ValueCell text{};
    ValueParamToText(PStr("text"), text);
    ValueCell date{};
    date.fType = K::kDate;
    date.uValue.fDate = CellDate{7, 4, 2004};
    ValueCell boolean{};
    boolean.fType = K::kBoolean;
    boolean.uValue.fBoolean = 1;
    ValueCell wide{};
    wide.fType = K::kInteger64;
    // 70000 does not fit in 16 bits, so the kInteger case below shows that a value too wide is
    // accepted, not refused.
    wide.uValue.fInteger64 = CellInteger64{0, 70000};
    const struct {
        K valueType;
        const ValueCell* value;
        bool accepted;
    } cases[] = {
        {K::kReal, &text, false},      {K::kReal, &wide, true},     {K::kReal, &boolean, false},
        {K::kInteger, &wide, true},    {K::kLongint, &date, false}, {K::kDate, &date, true},
        {K::kDate, &text, false},      {K::kText, &text, true},     {K::kText, &wide, false},
        {K::kBoolean, &boolean, true}, {K::kBoolean, &text, false}, {K::kPicture, &text, false},
    };
    for (const auto& c : cases) {
        ValueCell array{};
        ASSERT_TRUE(ResizeArrayValue(array, c.valueType, 2, true, 0, false));
        gLanguageRuntimeError = 0;
        // The second index is -1 for an array with one dimension. A refusal shows twice, in the
        // result and in the global error.
        EXPECT_EQ(SetArrayElementAt(array, 1, -1, *c.value), c.accepted) << int(c.valueType);
        EXPECT_EQ(gLanguageRuntimeError, c.accepted ? 0 : kErrorWrongElementType);
        DisposeValue(array);
    }
    // An integer array takes the low 16 bits of a long, a real rounded.
    ValueCell integers{};
    ASSERT_TRUE(ResizeArrayValue(integers, K::kInteger, 2, true, 0, false));
    ASSERT_TRUE(SetArrayElementAt(integers, 1, -1, Long(0x12345)));
    ASSERT_TRUE(SetArrayElementAt(integers, 2, -1, Real(2.5)));
    // 0x12345 loses its upper bits and leaves 0x2345. The real 2.5 lies halfway and becomes 2, not
    // 3.
    EXPECT_EQ(GetIntegerArrayElement(integers, 1), 0x2345);
    EXPECT_EQ(GetIntegerArrayElement(integers, 2), 2);
    DisposeValue(integers);
    DisposeValue(text);
}

TEST_F(ArrayElementsTest, FixedWidthsAndResizedBooleans) {
    // An element is a length byte plus the width, rounded up to an even size, and the padding byte
    // is usable. Width 79 takes 80 bytes and keeps 79 characters; width 80 needs 81, takes 82 and
    // so keeps 81.
    const struct {
        int32_t width;
        int32_t elementBytes;
        int32_t kept;
    } widths[] = {{79, 80, 79}, {80, 82, 81}, {82, 84, 83}, {78, 80, 79}};
    for (const auto& w : widths) {
        ValueCell strings{};
        ASSERT_TRUE(ResizeArrayValue(strings, K::kStringField, 2, true, w.width, false));
        ASSERT_EQ(strings.fType, K::kArrayString);
        EXPECT_EQ(ArrayElementSize(strings.fType, strings.uValue.fArray.fData.get()),
                  w.elementBytes);
        // Two bytes precede the elements, and a count of 2 has three of them: width 79 gives 2 + 3
        // * 80 = 242.
        EXPECT_EQ(GetHandleSize(strings.uValue.fArray.fData.get()), 2 + 3 * w.elementBytes);
        ValueCell text{};
        ValueParamToText(PStr(std::string(300, 'x')), text);
        ASSERT_TRUE(SetArrayElementAt(strings, 2, -1, text));
        ValueCell out{};
        GetArrayElement(strings, 2, -1, true, &out);
        EXPECT_EQ(out.fType, K::kText);
        EXPECT_EQ(+out.uValue.fText.fSize, std::min(w.kept, 255));
        DisposeValue(out);
        DisposeValue(text);
        DisposeValue(strings);
    }
    // Without a width a string value makes a text array.
    ValueCell texts{};
    ASSERT_TRUE(ResizeArrayValue(texts, K::kStringField, 2, true, 0, false));
    EXPECT_EQ(texts.fType, K::kArrayText);
    DisposeValue(texts);

    ValueCell booleans{};
    ASSERT_TRUE(ResizeArrayValue(booleans, K::kBoolean, 10, true, 0, false));
    for (int32_t i = 0; i <= 10; ++i) {
        ValueCell on{};
        on.fType = K::kBoolean;
        on.uValue.fBoolean = 1;
        ASSERT_TRUE(SetArrayElementAt(booleans, i, -1, on));
    }
    // Bits past the count that a plug-in left set do not come back.
    (*booleans.uValue.fArray.fData.get())[1] = static_cast<char>(0xFF);
    // Byte 1 holds the bits of elements 8 to 15, so 0xFF also set 11 to 15, past the count of 10.
    // Growing to 20 makes those elements real, and they must then read false.
    for (int32_t i = 0; i <= 10; ++i) {
        ValueCell on{};
        on.fType = K::kBoolean;
        on.uValue.fBoolean = 1;
        SetArrayElementAt(booleans, i, -1, on);
    }
    ASSERT_TRUE(ResizeArrayValue(booleans, K::kBoolean, 20, true, 0, false));
    EXPECT_EQ(GetArraySize(booleans), 20);
    for (int32_t i = 1; i <= 10; ++i)
        EXPECT_TRUE(GetBooleanArrayElement(booleans, i)) << i;
    for (int32_t i = 11; i <= 20; ++i)
        EXPECT_FALSE(GetBooleanArrayElement(booleans, i)) << i;
    DisposeValue(booleans);
}

TEST_F(ArrayElementsTest, AResizedBlobArrayKeepsItsBlobs) {
    for (K valueType : {K::kBlob, K::kArrayBlob}) {
        ValueCell blobs{};
        ASSERT_TRUE(ResizeArrayValue(blobs, valueType, 2, true, 0, false));
        ASSERT_EQ(blobs.fType, K::kArrayBlob);
        ValueCell blob{};
        blob.fType = K::kBlob;
        blob.uValue.fBlob.fHandle = NewHandle(5);
        std::memcpy(*blob.uValue.fBlob.fHandle.get(), "12345", 5);
        blob.uValue.fBlob.fSize = 5;
        ASSERT_TRUE(SetArrayElementAt(blobs, 2, -1, blob));
        // The source goes before the element is read back, so the checks below hold only if the
        // array made its own copy.
        DisposeValue(blob);
        ASSERT_TRUE(ResizeArrayValue(blobs, valueType, 6, true, 0, false));
        EXPECT_EQ(blobs.fType, K::kArrayBlob);
        EXPECT_EQ(GetArraySize(blobs), 6);
        ValueCell out{};
        GetArrayElement(blobs, 2, -1, false, &out);
        ASSERT_EQ(out.fType, K::kBlob);
        ASSERT_EQ(+out.uValue.fBlob.fSize, 5);
        EXPECT_EQ(std::memcmp(*out.uValue.fBlob.fHandle.get(), "12345", 5), 0);
        // Element 6 came with the growth from 2 to 6 and has no handle until something is written
        // to it.
        GetArrayElement(blobs, 6, -1, false, &out);
        EXPECT_EQ(out.uValue.fBlob.fHandle.get(), nullptr);
        // Shrinking releases the BLOBs it drops.
        const size_t before = kzplat::ArenaBytesInUse();
        // The BLOB written sits in element 2, so a count of 1 drops it and the arena must shrink.
        ASSERT_TRUE(ResizeArrayValue(blobs, valueType, 1, true, 0, false));
        EXPECT_LT(kzplat::ArenaBytesInUse(), before);
        DisposeValue(blobs);
    }
}

// Keeps the last alert. The test sets fMessage to 0 before a call, so 0 afterwards means that no
// alert came.
class RecordingAlerts final : public ILanguageAlerts {
public:
    void ErrorAlertOS(int16_t message, OSErr error) override {
        fMessage = message;
        fError = error;
    }
    int16_t fMessage = 0;
    OSErr fError = noErr;
};

TEST_F(ArrayElementsTest, NegativeAndHugeSizesAreRefusedWithNothingChanged) {
    RecordingAlerts alerts;
    SetLanguageAlerts(&alerts);
    // Besides negative counts, these are sizes whose byte total passes 32-bit limits: 0x20000000
    // longs of 4 bytes need 0x80000000 bytes, and 0x7FFFFFFF has no room for element 0 in the
    // count.
    const struct {
        K valueType;
        int32_t size;
        int32_t width;
    } cases[] = {
        {K::kLongint, -1, 0},        {K::kLongint, INT32_MIN, 0},
        {K::kReal, 0x7FFFFFFF, 0},   {K::kLongint, 0x20000000, 0},
        {K::kPointer, 0x4000000, 0}, {K::kStringField, 0x1000000, 1000},
        {K::kDate, 0x7FFFFFFF, 0},   {K::kText, 0x20000000, 0},
    };
    for (const auto& c : cases) {
        for (bool recreate : {false, true}) {
            ValueCell array = LongArray(2);
            SetArrayElementAt(array, 2, -1, Long(42));
            // Kept to prove that a refusal leaves the same handle in place, even when recreate is
            // true and the old contents were to be given up.
            Handle h = array.uValue.fArray.fData.get();
            alerts.fMessage = 0;
            EXPECT_FALSE(ResizeArrayValue(array, c.valueType, c.size, false, c.width, recreate))
                << c.size;
            EXPECT_EQ(alerts.fMessage, kAlertNoMemoryForArray);
            EXPECT_EQ(alerts.fError, memFullErr);
            EXPECT_EQ(array.fType, K::kArrayLongint);
            EXPECT_EQ(array.uValue.fArray.fData.get(), h);
            EXPECT_EQ(GetArraySize(array), 2);
            EXPECT_EQ(GetNumberArrayElement(array, 2), 42);
            DisposeValue(array);
        }
    }
    // Quiet: no alert.
    ValueCell array = LongArray(1);
    alerts.fMessage = 0;
    EXPECT_FALSE(ResizeArrayValue(array, K::kLongint, -5, true, 0, false));
    EXPECT_EQ(alerts.fMessage, 0);
    DisposeValue(array);
    // The alerts object lives on this test's stack, so it must be unregistered before the test
    // returns.
    SetLanguageAlerts(nullptr);
}

TEST_F(ArrayElementsTest, TwoDimensionalRows) {
    ValueCell rows{};
    rows.fType = K::kArrayOfArray;
    // Three rows for a count of 2, as row 0 exists here too. Each row starts with its type byte,
    // which the loop sets to kUndefined.
    rows.uValue.fArray.fData = NewHandleClear(3 * kArrayRowElementSize);
    for (int i = 0; i < 3; ++i)
        (*rows.uValue.fArray.fData.get())[i * kArrayRowElementSize] =
            static_cast<char>(K::kUndefined);
    rows.uValue.fArray.fNbElements = 2;
    Put("grid", rows);
    // A whole row written with an array value, then one element of it.
    VariableRef row = MakeVariableRef(PStr("grid"), 1, 1);
    ValueCell holder = LongArray(4);
    SetVariableThroughRef(row, holder);
    DisposeValue(holder);
    VariableRef cell = MakeVariableRef(PStr("grid"), 1, 1);
    // second picks the element inside the row. A reference that leaves it alone, such as row or
    // whole, means the row itself.
    cell.second = 3;
    SetVariableThroughRef(cell, Long(33));
    ValueCell out{};
    GetVariableThroughRef(cell, &out);
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 33);
    VariableRef whole = MakeVariableRef(PStr("grid"), 1, 1);
    GetVariableThroughRef(whole, &out);
    EXPECT_EQ(out.fType, K::kArrayLongint);
    EXPECT_EQ(GetArraySize(out), 4);
    EXPECT_EQ(GetNumberArrayElement(out, 3), 33);
    ReleaseRefValue(whole, &out); // a shared row is not released
    // A row past its count.
    cell.second = 5;
    // The row was written from a four-element array, so 5 is past its count although row 1 exists.
    GetVariableThroughRef(cell, &out);
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange);
    // A scalar over a row: error 52 with the strict option, else the row is replaced.
    gLanguageRuntimeError = 0;
    SetStrictLanguageChecks(true);
    SetVariableThroughRef(whole, Long(7));
    EXPECT_EQ(gLanguageRuntimeError, kErrorNotAnArray);
    gLanguageRuntimeError = 0;
    SetStrictLanguageChecks(false);
    SetVariableThroughRef(whole, Long(7));
    GetVariableThroughRef(whole, &out);
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(gLanguageRuntimeError, 0);
}

TEST_F(ArrayElementsTest, ThroughReferencesAndSearches) {
    Put("n", Long(1));
    VariableRef n = MakeVariableRef(PStr("n"), -1, 1);
    // A long written to an existing number keeps the variable's kind: n stays a long, r stays a
    // real.
    SetLongThroughRef(n, 5);
    EXPECT_EQ(Get("n").fType, K::kLongint);
    Put("r", Real(1));
    VariableRef r = MakeVariableRef(PStr("r"), -1, 1);
    SetLongThroughRef(r, 5);
    EXPECT_EQ(Get("r").fType, K::kReal);
    VariableRef t = MakeVariableRef(PStr("t"), -1, 1);
    // No variable t exists yet; the write creates it.
    SetTextThroughRef(t, PStr("hello"));
    EXPECT_EQ(Get("t").fType, K::kText);
    const size_t before = kzplat::ArenaBytesInUse();
    SetTextThroughRef(t, PStr("hello")); // the old text goes
    // The second text has the same length, so equal totals mean the first one was freed.
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    // Into a text array's element, converting.
    ValueCell texts{};
    ASSERT_TRUE(ResizeArrayValue(texts, K::kText, 3, true, 0, false));
    Put("ta", texts);
    VariableRef e = MakeVariableRef(PStr("ta"), 2, 1);
    SetTextThroughRef(e, PStr("two"));
    ValueCell two{};
    ValueParamToText(PStr("TWO"), two);
    int32_t count = 0;
    // "TWO" finds "two": the search ignores case.
    EXPECT_EQ(FindInArray(Get("ta"), two, 0, nullptr), 2);
    EXPECT_EQ(FindInArray(Get("ta"), two, 0, &count), 2);
    EXPECT_EQ(count, 1);
    ValueCell empty{};
    ValueParamToText(PStr(""), empty);
    // The search begins after the start index: element 1 is empty too, yet the answer is 3. The
    // count covers the whole array except element 0, so it is 2, for elements 1 and 3.
    EXPECT_EQ(FindInArray(Get("ta"), empty, 1, &count), 3);
    EXPECT_EQ(count, 2);
    // A long matches nothing in a text array: the result is -1 and the count is set back to 0.
    EXPECT_EQ(FindInArray(Get("ta"), Long(2), 0, &count), -1);
    EXPECT_EQ(count, 0);
    DisposeValue(two);
    DisposeValue(empty);
    // AssignThroughRef converts into the element's kind.
    Put("la", LongArray(2));
    VariableRef l = MakeVariableRef(PStr("la"), 1, 1);
    // The real is rounded, not cut: 2.6 is stored as 3.
    EXPECT_TRUE(AssignThroughRef(l, Real(2.6), false));
    EXPECT_EQ(GetNumberArrayElement(Get("la"), 1), 3);
    ValueCell word{};
    ValueParamToText(PStr("word"), word);
    EXPECT_FALSE(AssignThroughRef(l, word, false));
    DisposeValue(word);
    // The refused text left element 1 at 3, and a real finds an equal long.
    EXPECT_EQ(FindInArray(Get("la"), Real(3.0), 0, nullptr), 1);
}

} // namespace
