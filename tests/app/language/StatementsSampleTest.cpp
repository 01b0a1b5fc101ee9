// Statements over the sample's loaded records, tokenized from text and run through ExecuteLine
// with the language's own evaluator: every pair of a value's kind and a field's type of
// Customers and Products, stored or refused with error 18; assignments to variables, arrays,
// variables of a declared type and single characters; the typed store's conversions; and the
// sample's stored methods run whole, their record saved and read back.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "SampleDatabase.h"
#include "SampleOpenFixture.h"
#include "ShownCells.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/VSecurityManager.h"
#include "forms/definitions/MethodResources.h"
#include "language/ArrayElements.h"
#include "language/ExpressionEvaluator.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LanguageNames.h"
#include "language/LineExecution.h"
#include "language/MethodCalls.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/Statements.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;
using kztest::Real;
using kztest::Shown;
using kztest::TextOf;

constexpr int16_t kCustomers = 1, kOrders = 2, kProducts = 3;
// Customers' fields.
constexpr int16_t kId = 1, kName = 2, kNotes = 4, kPhoto = 5, kJoined = 6, kActive = 7, kRating = 8,
                  kVisits = 9, kSince = 10, kBig = 11, kFile = 13;
constexpr int16_t kCity = 3;
constexpr int16_t kPlaced = 3;
// A field number counts within its table: 1 is ID in Customers but Code in Products, so a field is
// named by its table and number together.
constexpr int16_t kCode = 1;

// The braces zero the whole cell, so a cell that gets no value afterwards has a zero size and a
// null handle instead of stray bytes.
ValueCell Cell(K kind) {
    ValueCell c{};
    c.fType = kind;
    return c;
}

// Makes a text cell with a new handle, which belongs to whoever gets the cell. The size is kept in
// 16 bits, so the text must stay under 32768 bytes. An empty text still gets a handle, of size
// zero, and so differs from a cell without one, which Shown marks "none".
ValueCell TextCell(const std::string& text) {
    ValueCell c = Cell(K::kText);
    Handle h = NewHandle(Size(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    c.uValue.fText.fSize = int16_t(text.size());
    c.uValue.fText.fHandle = h;
    return c;
}

// The capacity and the length are separate: InlineString("Inline", 20) has fSize 20 and a length
// byte of 6. The typed store cuts at the capacity, so the text given here should be no longer than
// that. There is no handle to dispose of.
ValueCell InlineString(const std::string& text, int16_t capacity) {
    ValueCell c = Cell(K::kString);
    c.uValue.fString.fSize = capacity;
    c.uValue.fString.fString[0] = uint8_t(text.size());
    std::memcpy(c.uValue.fString.fString + 1, text.data(), text.size());
    return c;
}

// Serves pictures and BLOBs alike: it fills fBlob while Shown reads both kinds through fPicture,
// which works because the two share the places of size and handle. The bytes are zero, which the
// test of single BLOB bytes counts on.
ValueCell BytesCell(K kind, int32_t size) {
    ValueCell c = Cell(kind);
    Handle h = NewHandleClear(size);
    c.uValue.fBlob.fSize = size;
    c.uValue.fBlob.fHandle = h;
    return c;
}

// Puts v into the member that belongs to the kind. The casts cut any fraction, so rounding seen in
// a test comes from the language and not from here. A time is written through fLongint, whose
// place it shares. A kind not listed comes back with its type set and its value zero.
ValueCell Number(K kind, double v) {
    ValueCell c = Cell(kind);
    switch (kind) {
    case K::kReal:
        c.uValue.fReal = v;
        break;
    case K::kLongint:
    case K::kTime:
        c.uValue.fLongint = int32_t(v);
        break;
    case K::kInteger:
        c.uValue.fInteger = int16_t(v);
        break;
    case K::kInteger64:
        c.uValue.fInteger64 = Int64Halves(int64_t(v));
        break;
    case K::kBoolean:
        c.uValue.fBoolean = v != 0;
        break;
    default:
        break;
    }
    return c;
}

ValueCell DateCell(int16_t d, int16_t m, int16_t y) {
    ValueCell c = Cell(K::kDate);
    c.uValue.fDate = CellDate{d, m, y};
    return c;
}

// The process variable takes the cell (its handles too).
void Put(const char* name, ValueCell cell) {
    Str255 n;
    kztest::SetPascal(n, name);
    // The variable keeps the handles of this copy, so the caller must not dispose of the cell it
    // passed.
    SetVariableValueByName(kVariableScopeProcess, n, &cell);
}

// Answers the kind along with the value, so a change of kind shows as well: a long of 2 gives
// "long 2" and a real of 2 gives "real 2".
std::string VariableShown(const char* name) {
    Str255 n;
    kztest::SetPascal(n, name);
    ValueCell cell;
    GetVariableValueByName(kVariableScopeProcess, n, &cell);
    return Shown(cell);
}

// Records and field blocks keep handles as 32-bit references. FromRef32As wants the type pointed
// to, so one pointer level is taken off Handle and comes back in the result.
Handle HandleFromRef(uint32_t ref) {
    return FromRef32As<std::remove_pointer_t<Handle>>(ref);
}

// The table's current record buffer, or null when the table has no state or no record is loaded.
// It is asked for at each use instead of being kept, because loading and unloading change the
// answer.
Handle Buffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    return state && state->fRecord.fLoaded ? HandleFromRef(state->fRecord.fBuffer) : nullptr;
}

// Writes a field directly, past the language, to set a known starting value. The bytes of v are
// copied raw, so T must be the type the field is stored as: int16_t for Visits, double for Rating,
// int32_t for Since. A plain 7 would be an int and fill four bytes instead of two. The rest of the
// block stays zero.
template <typename T> void PutNumber(Handle d, int16_t t, int16_t n, T v) {
    uint8_t block[kFieldValueBlockSize] = {};
    std::memcpy(block, &v, sizeof v);
    SetFieldValue(d, Buffer(t), n, block);
}

// Reads the field the way a line of the language does, through a field token, so the kind shown is
// the language's and not the storage type: Visits, stored in 16 bits, reads back as "real 7", and
// the alpha field Code as a text. The string is made before DisposeValue, which ends the cell's
// value.
std::string FieldShown(int16_t table, int16_t field) {
    MethodToken token;
    MakeFieldTokenValue(token, field, table, 0, nullptr);
    ValueCell back = Cell(K::kUndefined);
    FieldValueToCellOp(token, &back);
    const std::string shown = Shown(back);
    DisposeValue(back);
    return shown;
}

// Runs lines with the language's own evaluator over an opened sample. The line evaluator and the
// current error are global, so the fixture sets both before each test and puts them back
// afterwards.
class StatementsSampleTest : public kzsampletest::SampleOpen {
protected:
    void SetUp() override {
        SampleOpen::SetUp();
        // Kept before the next line replaces it; in the other order TearDown would restore the
        // test's own evaluator.
        fKept = LineEvaluator();
        SetLineEvaluator(&LanguageLineEvaluator());
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        gLanguageRuntimeError = 0;
        SetLineEvaluator(fKept);
        SampleOpen::TearDown();
    }
    // Runs the statement tokenized against the sample's structure (unqualified fields belong to
    // `fields`, the line's default table); answers the error it left.
    static int16_t Ran(DatabaseOpenState& state, const std::string& text, Handle fields = nullptr) {
        const StructureNames names = StructureNamesOf(state.fData, 0);
        // Begins as an empty line, just the zeroed overhead, which the tokenizer then fills with
        // the statement's tokens.
        Handle line = NewHandleClear(kLineOverhead);
        TokenizeMethodLine(&names, fields, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), true);
        // Cleared after tokenizing and right before the run, so the answer is the error of this
        // execution alone.
        gLanguageRuntimeError = 0;
        // Holds back what a statement that fails on purpose writes to stderr; the captured text is
        // dropped.
        testing::internal::CaptureStderr();
        ExecuteLine(fields, nullptr, line, true, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        DisposeHandle(line);
        // Read first and then cleared. The first error raised is the one kept, so one left
        // standing would hide the error of the next statement.
        const int16_t error = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return error;
    }

    ILineEvaluator* fKept = nullptr;
};

// The variables of every kind a field row assigns.
void PutValues() {
    Put("vBlob", BytesCell(K::kBlob, 3));
    Put("vPict", BytesCell(K::kPicture, 12));
    Put("vStr", InlineString("Inline", 20));
    Put("vText", TextCell("A text"));
    Put("vTime", Number(K::kTime, 77));
    // Too large for 16 bits on purpose: in Visits it reads back as 70000 - 65536 = 4464, while the
    // wider fields keep 70000.
    Put("vLong", Number(K::kLongint, 70000));
    // The same check for an 8-byte value: 65545 leaves its low 16 bits, 9, in Visits and stays
    // whole in Big, ID and Since.
    Put("vBig", Number(K::kInteger64, 65536 + 9));
    // Halfway between two integers: the whole-number fields get 2 and not 3, and Rating, a real,
    // keeps 2.5.
    Put("vReal", Number(K::kReal, 2.5));
    Put("vDate", DateCell(29, 2, 2024));
    Put("vTrue", Number(K::kBoolean, 1));
    Put("vFalse", Number(K::kBoolean, 0));
    // A cell of the integer kind, which no row of the assignment accepts or refuses: Visits stays
    // 7 and no error is raised.
    Put("vInt", Number(K::kInteger, 5));
}

// The field as a line names it.
std::string FieldText(int16_t table, int16_t field) {
    // Indexed by field number, and since fields count from 1 the first entry is empty. The index
    // is not checked, so a new constant for a Customers field needs its name here.
    static const char* const customers[] = {"",      "ID",     "Name",   "City",   "Notes",
                                            "Photo", "Joined", "Active", "Rating", "Visits",
                                            "Since", "Big",    "Tag",    "File"};
    // Products answers Code whatever the field number, as the rows use no other field of that
    // table.
    if (table == kProducts) return "[Products]Code";
    return std::string("[Customers]") + customers[field];
}

// One assignment and what it leaves. A row without an error expects 0, so accepted stores, and
// those that quietly do nothing, leave it out.
struct FieldRow {
    const char* value;
    int16_t table, field;
    std::string after; // the field read back
    int16_t error = 0;
};

// Builds one assignment from each row, runs it and reads the field back. Every Customers field the
// rows use, except Notes, is reset first, so a refused row proves that the starting value
// survived, and rows can be added or moved without depending on the one before.
TEST_F(StatementsSampleTest, EachValueKindGoesIntoTheFieldTypesItsRowListsAndNoOther) {
    Make();
    const std::string hundred(100, 'x');
    // Each row starts from Visits 7, Active false, Rating 1.5, Since 60, Big 5, Id 4.
    const FieldRow rows[] = {
        {"vBlob", kCustomers, kFile, "blob 3"},
        {"vBlob", kCustomers, kPhoto, "picture 0 none", 18},
        {"vPict", kCustomers, kPhoto, "picture 12"},
        {"vPict", kCustomers, kFile, "blob 0 none", 18},
        {"vStr", kCustomers, kName, "text 'Inline'"},
        {"vStr", kCustomers, kNotes, "text 'Inline'"},
        {"vStr", kCustomers, kVisits, Real(7), 18},
        {"vText", kCustomers, kName, "text 'A text'"},
        {"vText", kCustomers, kNotes, "text 'A text'"},
        {"vText", kCustomers, kRating, Real(1.5), 18},
        {"vText", kProducts, kCode, "text 'A text'"},
        {"vTime", kCustomers, kId, Real(77)},
        {"vTime", kCustomers, kSince, "time 77"},
        {"vTime", kCustomers, kBig, Real(77)},
        {"vTime", kCustomers, kRating, Real(77)},
        {"vTime", kCustomers, kVisits, Real(7), 18},
        {"vTime", kCustomers, kActive, "boolean false", 18},
        {"vLong", kCustomers, kBig, Real(70000)},
        {"vLong", kCustomers, kVisits, Real(4464)},
        {"vLong", kCustomers, kId, Real(70000)},
        {"vLong", kCustomers, kSince, "time 70000"},
        {"vLong", kCustomers, kRating, Real(70000)},
        {"vLong", kCustomers, kActive, "boolean false", 18},
        {"vLong", kCustomers, kJoined, kztest::Date(0, 0, 0), 18},
        {"vBig", kCustomers, kBig, Real(65545)},
        {"vBig", kCustomers, kVisits, Real(9)},
        {"vBig", kCustomers, kId, Real(65545)},
        {"vBig", kCustomers, kSince, "time 65545"},
        {"vBig", kCustomers, kRating, Real(65545)},
        {"vBig", kCustomers, kActive, "boolean false", 18},
        {"vReal", kCustomers, kBig, Real(2)},
        {"vReal", kCustomers, kVisits, Real(2)},
        {"vReal", kCustomers, kId, Real(2)},
        {"vReal", kCustomers, kSince, "time 2"},
        {"vReal", kCustomers, kRating, Real(2.5)},
        {"vReal", kCustomers, kName, "text ''", 18},
        {"vDate", kCustomers, kJoined, kztest::Date(29, 2, 2024)},
        {"vDate", kCustomers, kRating, Real(1.5), 18},
        {"vTrue", kCustomers, kActive, "boolean true"},
        {"vTrue", kCustomers, kVisits, Real(1)},
        {"vFalse", kCustomers, kVisits, Real(0)},
        {"vTrue", kCustomers, kRating, Real(1.5), 18},
        {"vTrue", kCustomers, kSince, "time 60", 18},
        // A kind no row lists stores nothing, and nothing is refused.
        {"vInt", kCustomers, kVisits, Real(7)},
        {"vMissing", kCustomers, kVisits, Real(7)},
    };
    Opened([&](DatabaseOpenState& state) {
        // Both tables need a loaded record: Buffer answers null without one, and an assignment to
        // a field would then store nothing and raise nothing.
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        LoadCurrentRecord(state.fData, 0, kProducts, false, false);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        PutValues();
        for (const FieldRow& row : rows) {
            const std::string text = FieldText(row.table, row.field) + ":=" + row.value;
            SCOPED_TRACE(text);
            // The explicit types match how each field is stored, as PutNumber copies the bytes as
            // they are.
            PutNumber(customers, kCustomers, kVisits, int16_t(7));
            PutNumber(customers, kCustomers, kActive, int16_t(0));
            PutNumber(customers, kCustomers, kRating, 1.5);
            PutNumber(customers, kCustomers, kSince, int32_t(60));
            PutNumber(customers, kCustomers, kBig, Int64Halves(5));
            PutNumber(customers, kCustomers, kId, int32_t(4));
            // An all-zero block empties the fields that hold no plain number: Name then reads as
            // "text ''", Joined as 0/0/0, and Photo and File as size 0 without a handle. Those are
            // the values the refused rows expect.
            uint8_t block[kFieldValueBlockSize] = {};
            SetFieldValue(customers, Buffer(kCustomers), kName, block);
            SetFieldValue(customers, Buffer(kCustomers), kJoined, block);
            SetFieldValue(customers, Buffer(kCustomers), kPhoto, block);
            SetFieldValue(customers, Buffer(kCustomers), kFile, block);
            EXPECT_EQ(Ran(state, text), row.error);
            EXPECT_EQ(FieldShown(row.table, row.field), row.after);
        }
    });
}

// Covers what happens around a store: evaluation order, lines that assign nothing, a table without
// a record, the change marks, the default table, and the cutting of a long text. The steps share
// one open sample and its variables, so their order matters.
TEST_F(StatementsSampleTest, TheStatementsEdgeCases) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        LoadCurrentRecord(state.fData, 0, kProducts, false, false);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        // Strictly from left to right.
        EXPECT_EQ(Ran(state, "a:=2+3*4"), 0);
        // Operators have no precedence: 2+3 is 5 and 5*4 is 20, where the usual rules would give
        // 14.
        EXPECT_EQ(VariableShown("a"), Real(20));
        // A variable alone, a field alone, a call after a reference.
        EXPECT_EQ(Ran(state, "a"), kErrorReferenceWithoutAssignment);
        EXPECT_EQ(Ran(state, "[Customers]Visits"), kErrorReferenceWithoutAssignment);
        // Neither refused line touched the variable, which still has the 20 of the first
        // statement.
        EXPECT_EQ(VariableShown("a"), Real(20));
        // A comment ends the line; an empty line runs nothing.
        EXPECT_EQ(Ran(state, ""), 0);
        // No current record: nothing stored, nothing marked, nothing raised.
        UnloadCurrentRecord(state.fData, kOrders);
        // Needed before the next line, so that vDate has a value and the missing record is the one
        // reason nothing is stored.
        PutValues();
        EXPECT_EQ(Ran(state, "[Orders]Placed:=vDate"), 0);
        EXPECT_EQ(GetCurrentTableState(kOrders)->fRecord.fChanged, 0);
        // A store marks the record and the field changed, also when it is refused.
        ClearBufferBit(BufferHeader(Buffer(kCustomers))->fChangeBits, kVisits);
        ClearBufferBit(BufferHeader(Buffer(kCustomers))->fModifiedBits, kVisits);
        // With the two bits above, this clears all the marks an assignment sets; one left over
        // from earlier would let the checks below pass even if the refused store marked nothing.
        GetCurrentTableState(kCustomers)->fRecord.fChanged = 0;
        EXPECT_EQ(Ran(state, "[Customers]Visits:=vTime"), 18);
        EXPECT_TRUE(TestBufferBit(BufferHeader(Buffer(kCustomers))->fChangeBits, kVisits));
        EXPECT_TRUE(TestBufferBit(BufferHeader(Buffer(kCustomers))->fModifiedBits, kVisits));
        EXPECT_EQ(GetCurrentTableState(kCustomers)->fRecord.fChanged, 1);
        // A field of the line's default table.
        GetCurrentTableState(kCustomers)->fRecord.fChanged = 0;
        // Visits has no table in front, so it is found only through the descriptor passed as the
        // default table. The value is vLong again, 70000 cut to 4464.
        EXPECT_EQ(Ran(state, "Visits:=vLong", customers), 0);
        EXPECT_EQ(FieldShown(kCustomers, kVisits), Real(4464));
        // 100 characters into Code (20): 20, or 19 when the 20th would split a character.
        Put("hundred", TextCell(std::string(100, 'x')));
        EXPECT_EQ(Ran(state, "[Products]Code:=hundred"), 0);
        EXPECT_EQ(FieldShown(kProducts, kCode), "text '" + std::string(20, 'x') + "'");
        // Both switches are global and both are turned on for this one statement, then put back so
        // that later text is not read as two-byte characters.
        kzplat::SetTwoByteScript(true);
        gTwoByteText = true;
        // The two-byte character takes bytes 20 and 21. A cut at 20 would keep its first half
        // alone, so the whole character is dropped and 19 letters remain.
        Put("split", TextCell(std::string(19, 'y') + "\x82\xA0" + std::string(10, 'y')));
        EXPECT_EQ(Ran(state, "[Products]Code:=split"), 0);
        gTwoByteText = false;
        kzplat::SetTwoByteScript(false);
        EXPECT_EQ(FieldShown(kProducts, kCode), "text '" + std::string(19, 'y') + "'");
    });
}

// Follows assignments whose target is more than a plain name: an array, an element, a variable of
// a declared type, one character of a text and one byte of a BLOB. Variables made early, such as
// arr, loose and typed, are used again further down, so moving a step can change what a later one
// expects.
TEST_F(StatementsSampleTest, ArraysTypedVariablesAndSingleCharacters) {
    Make();
    Opened([&](DatabaseOpenState& state) {
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        Handle customers = TableDescriptorOf(state.fData, kCustomers);
        // An array takes a number as its current element; a text changes nothing.
        ValueCell array = Cell(K::kUndefined);
        // Five real elements; the array cell is then handed to the variable and no longer belongs
        // to the test.
        ASSERT_TRUE(ResizeArrayValue(array, K::kReal, 5, true, 0, true));
        Put("arr", array);
        EXPECT_EQ(Ran(state, "arr:=3"), 0);
        Str255 name;
        kztest::SetPascal(name, "arr");
        ValueCell seen;
        GetVariableValueByName(kVariableScopeProcess, name, &seen);
        EXPECT_EQ(seen.uValue.fArray.fCurrent, 3);
        // Assigning a text to the whole array raises no error, so the unchanged current element 3
        // is the sole sign that it was ignored.
        EXPECT_EQ(Ran(state, "arr:=\"x\""), 0);
        GetVariableValueByName(kVariableScopeProcess, name, &seen);
        EXPECT_EQ(seen.uValue.fArray.fCurrent, 3);
        // An element, and a variable without elements under the strict checks.
        EXPECT_EQ(Ran(state, "arr{2}:=8.5"), 0);
        ValueCell element = Cell(K::kUndefined);
        GetVariableValueByName(kVariableScopeProcess, name, &seen);
        GetArrayElement(seen, 2, -1, false, &element);
        EXPECT_EQ(Shown(element), Real(8.5));
        // One character of a text element; a number element has none.
        ValueCell texts = Cell(K::kUndefined);
        ASSERT_TRUE(ResizeArrayValue(texts, K::kText, 3, true, 0, true));
        ValueCell abc = TextCell("abc");
        // The source cell is disposed of right after the store, and the element must still read
        // "abc" for the character assignment below to give "Zbc".
        ASSERT_TRUE(SetArrayElementAt(texts, 2, -1, abc));
        DisposeValue(abc);
        Put("texts", texts);
        // The bytes B2 and B3 enclose the character's position, counted from 1. The literal is
        // split after \xB2 because a hex escape takes every hex digit that follows: written in one
        // piece, \xB21 would be a single escape too large for a char.
        EXPECT_EQ(Ran(state, "texts{2}\xB2"
                             "1\xB3:=\"Z\""),
                  0);
        kztest::SetPascal(name, "texts");
        GetVariableValueByName(kVariableScopeProcess, name, &seen);
        element = Cell(K::kUndefined);
        GetArrayElement(seen, 2, -1, false, &element);
        EXPECT_EQ(Shown(element), "text 'Zbc'");
        EXPECT_EQ(Ran(state, "arr{2}\xB2"
                             "1\xB3:=\"Z\""),
                  kErrorNotAText);
        // The setting is global, so its value is kept here and restored once both modes have been
        // tried.
        const bool strict = StrictLanguageChecks();
        SetStrictLanguageChecks(false);
        Put("plain", Number(K::kReal, 1));
        // Without the strict checks, an index on a variable that is no array becomes part of the
        // name: plain{4} is the variable plain4, and plain itself is not the target.
        EXPECT_EQ(Ran(state, "plain{4}:=2"), 0);
        EXPECT_EQ(VariableShown("plain4"), Real(2));
        SetStrictLanguageChecks(true);
        // The same form under the strict checks is an error. That plain4 still holds 2 afterwards
        // shows the 3 was not stored on the way.
        EXPECT_EQ(Ran(state, "plain{4}:=3"), kErrorNotAnArray);
        SetStrictLanguageChecks(strict);
        EXPECT_EQ(VariableShown("plain4"), Real(2));
        // A typed long rounds a real; a text raises 54 and leaves it as it was.
        Put("typed", Number(K::kLongint, 9));
        kztest::SetPascal(name, "typed");
        // Marks the existing variable as declared, which fixes its type to the long it holds now;
        // from here on values are converted to a long or refused.
        ASSERT_TRUE(MarkVariableDeclared(*GetVariableTable(kVariableScopeProcess), name));
        EXPECT_EQ(Ran(state, "typed:=2.5"), 0);
        EXPECT_EQ(VariableShown("typed"), "long 2");
        EXPECT_EQ(Ran(state, "typed:=\"text\""), kErrorWrongElementType);
        EXPECT_EQ(VariableShown("typed"), "long 2");
        // A variable without a declared type takes the value's type.
        Put("loose", Number(K::kLongint, 9));
        // The contrast to typed: loose also began as the long 9 but was not declared, so the text
        // replaces both value and kind.
        EXPECT_EQ(Ran(state, "loose:=\"text\""), 0);
        EXPECT_EQ(VariableShown("loose"), "text 'text'");
        // One character of a variable, of a field, of an alpha; outside the text nothing.
        EXPECT_EQ(Ran(state, "loose\xB2"
                             "2\xB3:=\"ZZ\""),
                  0);
        // Just the first character of "ZZ" is used, and the length does not change: position 2 of
        // "text" gives "tZxt".
        EXPECT_EQ(VariableShown("loose"), "text 'tZxt'");
        EXPECT_EQ(Ran(state, "loose\xB2"
                             "9\xB3:=\"Q\""),
                  0);
        // Position 9 lies past the four characters, so the text is neither changed nor made
        // longer, and no error is raised.
        EXPECT_EQ(VariableShown("loose"), "text 'tZxt'");
        // A text as the position is an error even though the target is a text. This literal needs
        // no split, since the quote after \xB2 is no hex digit.
        EXPECT_EQ(Ran(state, "loose\xB2\"a\"\xB3:=\"Q\""), kErrorIndexNotNumber);
        EXPECT_EQ(Ran(state, "typed\xB2"
                             "1\xB3:=\"Q\""),
                  kErrorNotAText);
        Put("t", TextCell("Notes"));
        EXPECT_EQ(Ran(state, "[Customers]Notes:=t"), 0);
        EXPECT_EQ(Ran(state, "[Customers]Notes\xB2"
                             "1\xB3:=\"B\""),
                  0);
        EXPECT_EQ(FieldShown(kCustomers, kNotes), "text 'Botes'");
        EXPECT_EQ(Ran(state, "[Customers]City:=\"Paris\""), 0);
        EXPECT_EQ(Ran(state, "[Customers]City\xB2"
                             "5\xB3:=\"a\""),
                  0);
        EXPECT_EQ(FieldShown(kCustomers, kCity), "text 'Paria'");
        // A number puts the first character of the plain text of values without their own.
        Str255 plain;
        // Read from the resources instead of written out, so the check on loose below follows the
        // text if it changes.
        GetIndStringCached(plain, kPlainTextList, kPlainTextItem);
        ASSERT_GT(plain[0], 0);
        // The field refuses a number as its character, while the variable loose in the next
        // statement takes the first character of the plain text in its place.
        EXPECT_EQ(Ran(state, "[Customers]City\xB2"
                             "1\xB3:=5"),
                  kErrorFieldTypeRefused);
        EXPECT_EQ(Ran(state, "loose\xB2"
                             "1\xB3:=5"),
                  0);
        EXPECT_EQ(VariableShown("loose"), "text '" + std::string(1, char(plain[1])) + "Zxt'");
        // A byte of a BLOB field.
        Put("blob", BytesCell(K::kBlob, 3));
        EXPECT_EQ(Ran(state, "[Customers]File:=blob"), 0);
        // BLOB bytes count from 0, unlike characters: {1} is the second byte, and 65.4 goes in as
        // 65, an 'A'.
        EXPECT_EQ(Ran(state, "[Customers]File{1}:=65.4"), 0);
        // With three bytes the last one is {2}, so {3} is outside; it stores nothing and raises
        // nothing, and no 'B' appears in the bytes compared below.
        EXPECT_EQ(Ran(state, "[Customers]File{3}:=66"), 0);
        uint8_t block[kFieldValueBlockSize] = {};
        GetFieldValue(customers, Buffer(kCustomers), kFile, block);
        // In the field's value block the handle reference follows two other bytes and need not be
        // aligned, hence the load from an address.
        Handle stored = HandleFromRef(LoadU32Native(block + 2));
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(GetHandleSize(stored), 3);
        // Both strings are given their length, because the bytes hold zeros at which a plain C
        // string would end: the first byte 0, then 'A', then 0.
        EXPECT_EQ(std::string(*stored, 3), std::string("\0A\0", 3));
    });
}

// The texts the statements show: the plain text of values without one, the alert of a copy
// into a field that failed, and the memory alert of the array sorts.
TEST_F(StatementsSampleTest, TheTextsOfTheStatementsAlertsAreTheirOwn) {
    Str255 plain, copy, sort;
    GetIndStringCached(plain, kPlainTextList, kPlainTextItem);
    GetIndStringCached(copy, 91, kAlertFieldCopyFailed);
    GetIndStringCached(sort, 91, 68);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain + 1), plain[0]), "?");
    EXPECT_GT(copy[0], 0);
    EXPECT_GT(sort[0], 0);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(copy + 1), copy[0]),
              std::string(reinterpret_cast<const char*>(sort + 1), sort[0]));
}

// A target and a value for the typed store. Both cells are made when the table is built, and the
// loop uses them up, so a row can run once.
struct TypedRow {
    const char* what;
    ValueCell target;
    ValueCell value;
    std::string after; // the target, or "54" when refused (and the target unchanged)
};

// Calls TypedStore directly, without a line, and checks for each pair the answer, the error, the
// target and what is left of the value. A refusal must leave the target as it was; a store must
// keep the target's kind, so a long given 2.5 becomes the long 2.
TEST_F(StatementsSampleTest, TheTypedStoreConvertsIntoTheTargetsKind) {
    TypedRow rows[] = {
        {"a real takes a long", Number(K::kReal, 1), Number(K::kLongint, -3), Real(-3)},
        {"a real takes a time", Number(K::kReal, 1), Number(K::kTime, 60), Real(60)},
        {"a real takes an 8-byte number", Number(K::kReal, 1), Number(K::kInteger64, 1e10),
         Real(1e10)},
        {"a real refuses a boolean", Number(K::kReal, 1), Number(K::kBoolean, 1), "54"},
        {"a text takes an inline string", TextCell("old"), InlineString("new", 20), "text 'new'"},
        {"a text takes a text", TextCell("old"), TextCell("moved"), "text 'moved'"},
        {"a text refuses a real", TextCell("old"), Number(K::kReal, 1), "54"},
        {"a long takes a real, rounded", Number(K::kLongint, 0), Number(K::kReal, 2.5), "long 2"},
        {"a long takes an 8-byte number", Number(K::kLongint, 0), Number(K::kInteger64, 70000),
         "long 70000"},
        {"a long takes a time", Number(K::kLongint, 0), Number(K::kTime, 61), "long 61"},
        {"a time takes a long", Number(K::kTime, 0), Number(K::kLongint, 62), "time 62"},
        {"a time refuses a date", Number(K::kTime, 0), DateCell(1, 1, 2000), "54"},
        {"an inline string cuts a text", InlineString("", 4), TextCell("abcdef"), "string 'abcd'"},
        {"an inline string cuts an inline string", InlineString("", 2), InlineString("xyz", 20),
         "string 'xy'"},
        {"an inline string refuses a long", InlineString("k", 4), Number(K::kLongint, 1), "54"},
        {"an 8-byte number takes a real", Number(K::kInteger64, 0), Number(K::kReal, -4.5),
         "int64 -4"},
        {"an 8-byte number keeps a long's value", Number(K::kInteger64, 0),
         Number(K::kLongint, 70000), "int64 70000"},
        {"an 8-byte number keeps a time's value", Number(K::kInteger64, 0), Number(K::kTime, 3600),
         "int64 3600"},
        {"a boolean takes a boolean", Number(K::kBoolean, 0), Number(K::kBoolean, 1),
         "boolean true"},
        {"a boolean refuses a real", Number(K::kBoolean, 0), Number(K::kReal, 1), "54"},
        {"a date takes a date", DateCell(1, 1, 2000), DateCell(2, 3, 2001), "date 2/3/2001"},
        {"a picture refuses a BLOB", BytesCell(K::kPicture, 2), BytesCell(K::kBlob, 5), "54"},
    };
    // An empty cursor will do, as there is no line behind these stores.
    LineCursor cursor;
    for (TypedRow& row : rows) {
        SCOPED_TRACE(row.what);
        gLanguageRuntimeError = 0;
        const std::string before = Shown(row.target);
        // A copy of the cell that still holds the target's old handle, so it can be compared and
        // disposed of after the store has replaced it.
        ValueCell old = row.target;
        testing::internal::CaptureStderr();
        const bool stored = TypedStore(row.value, row.target, &cursor);
        testing::internal::GetCapturedStderr();
        const bool refused = row.after == "54";
        EXPECT_EQ(stored, !refused);
        EXPECT_EQ(gLanguageRuntimeError, refused ? kErrorWrongElementType : 0);
        EXPECT_EQ(Shown(row.target), refused ? before : row.after);
        // The value is used up in either case, refused or stored, so the loop has nothing to
        // dispose of for it.
        EXPECT_EQ(row.value.fType, K::kUndefined);
        // The old value is disposed of only when the target now has another handle. If the handle
        // is the same, the target still uses it, and disposing of both cells would free it twice.
        if (stored && old.uValue.fText.fHandle.get() != row.target.uValue.fText.fHandle.get())
            DisposeValue(old);
        DisposeValue(row.target);
    }
    gLanguageRuntimeError = 0;
}

// The language's alerts, recorded.
class RecordedAlerts final : public ILanguageAlerts {
public:
    // Notes each alert as its message and error, in order, so a test can compare the whole list
    // and notice an alert too many as well as one missing.
    void ErrorAlertOS(int16_t message, OSErr error) override { alerts.push_back({message, error}); }
    std::vector<std::pair<int16_t, OSErr>> alerts;
};

// Runs stored methods by name on a loaded record, saves it and reads it again, then tries a method
// limited to a group with and without the security manager. City tells which method has written:
// 'Methods' after SetCustomer, 'Refused' after GroupOnly.
TEST_F(StatementsSampleTest, TheStoredMethodsRunWholeAndTheirRecordIsSavedAndReadBack) {
    Make({"--methods"});
    Opened([&](DatabaseOpenState& state) {
        InstallMethodResourceLoader();
        LoadRecordAndSelect(state.fData, 0, kCustomers, true);
        ASSERT_NE(Buffer(kCustomers), nullptr);
        RecordedAlerts alerts;
        SetLanguageAlerts(&alerts);
        Str255 name;
        kztest::SetPascal(name, "SetCustomer");
        uint8_t ran = 0;
        testing::internal::CaptureStderr();
        RunMethodByName(name, &ran);
        const std::string said = testing::internal::GetCapturedStderr();
        // An empty stderr is checked besides the error code, so a method that complained on its
        // way and still finished would fail here.
        EXPECT_EQ(said, "");
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        SaveRecordAndSelect(state.fData, kCustomers);
        // The record is unloaded, and its buffer checked to be gone, before it is loaded again;
        // otherwise the values below could come from the buffer in memory and prove nothing about
        // the save.
        UnloadCurrentRecord(state.fData, kCustomers);
        ASSERT_EQ(Buffer(kCustomers), nullptr);
        LoadCurrentRecord(state.fData, 0, kCustomers, false, false);
        EXPECT_EQ(FieldShown(kCustomers, kCity), "text 'Methods'");
        EXPECT_EQ(FieldShown(kCustomers, kVisits), Real(42));
        // Without a password system everybody is in every group: the group's method runs for
        // the user the security checks know; without them (a user outside the group) it is
        // refused, with its alert, and changes nothing.
        VSecurityManager* const manager = gSecurityManager;
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(CurrentUserInGroup(1));
        // Taken away for the refused runs alone. The pointer kept above must be put back, as the
        // later run needs the manager.
        gSecurityManager = nullptr;
        kztest::SetPascal(name, "GroupOnly");
        ran = 0;
        RunMethodByName(name, &ran);
        EXPECT_EQ(ran, 0);
        // The second refused attempt, this time as a statement. It leaves no runtime error, and
        // the two attempts together give the one alert compared next.
        EXPECT_EQ(Ran(state, "GroupOnly"), 0);
        EXPECT_EQ(alerts.alerts, (std::vector<std::pair<int16_t, OSErr>>{
                                     {kAlertMethodRefused, kErrorMethodRefused}}));
        EXPECT_EQ(FieldShown(kCustomers, kCity), "text 'Methods'");
        gSecurityManager = manager;
        EXPECT_EQ(Ran(state, "GroupOnly"), 0);
        // In spite of the word, this is the sign of success: it is the text GroupOnly writes when
        // it is allowed to run.
        EXPECT_EQ(FieldShown(kCustomers, kCity), "text 'Refused'");
        // The recorder is a local object, so the global must let go of it before this function
        // returns.
        SetLanguageAlerts(nullptr);
        RemoveMethodResourceLoader();
        gLanguageRuntimeError = 0;
    });
}

} // namespace
