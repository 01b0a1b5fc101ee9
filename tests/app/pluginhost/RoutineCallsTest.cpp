// Plug-in routine calls from method lines, through the real host and a real plug-in module whose
// routines answer what each block held and change the block: every block type there and back,
// plain variables written back and expressions not, calls without parentheses, the refused
// routines and the forged handles a routine hands back.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "PascalStrings.h"
#include "PluginFolderFixture.h"
#include "RoutineLineFixture.h"
#include "language/ArrayCells.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageLineEvaluator.h"
#include "language/MethodCalls.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

ValueCell Real(double v) {
    ValueCell c{};
    c.fType = K::kReal;
    c.uValue.fReal = v;
    return c;
}

// The value goes into fLongint whatever the kind. Rows that ask for kTime depend on fLongint and
// fTime sharing the same storage, because Describe reads such a cell through fTime.
ValueCell Long(K kind, int32_t v) {
    ValueCell c{};
    c.fType = kind;
    c.uValue.fLongint = v;
    return c;
}

ValueCell Date(int16_t day, int16_t month, int16_t year) {
    ValueCell c{};
    c.fType = K::kDate;
    c.uValue.fDate = CellDate{day, month, year};
    return c;
}

// The cell gets a fresh handle of exactly the text's length, with no length byte and no
// terminator. fSize is 16 bits wide, so the text must not exceed 32767 bytes; the longest one used
// here is 300.
ValueCell Text(const std::string& text) {
    ValueCell c{};
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    c.fType = K::kText;
    c.uValue.fText.fSize = int16_t(text.size());
    c.uValue.fText.fHandle = h;
    return c;
}

// Only kPicture and kBlob make sense here: anything other than kPicture is written through the
// blob member. Both kinds keep a 32-bit size beside the handle, unlike the 16-bit one of a text.
ValueCell Sized(K kind, const std::string& bytes) {
    ValueCell c{};
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    c.fType = kind;
    CellSizedHandle& v = kind == K::kPicture ? c.uValue.fPicture : c.uValue.fBlob;
    v.fSize = int32_t(bytes.size());
    v.fHandle = h;
    return c;
}

// A cell as a short text: its kind's name and its value.
std::string Describe(const ValueCell& c) {
    char out[300];
    switch (c.fType) {
    case K::kReal:
        // Seventeen significant digits are enough to tell any two doubles apart, so a value that
        // lost precision on the way shows up. It is also why 1.1 is expected as
        // 1.1000000000000001.
        std::snprintf(out, sizeof out, "real %.17g", double{c.uValue.fReal});
        return out;
    case K::kLongint:
        return "long " + std::to_string(c.uValue.fLongint);
    case K::kTime:
        return "time " + std::to_string(c.uValue.fTime);
    case K::kInteger64:
        // The two halves are joined into one signed number: -6 is a high half of -1 and a low half
        // of 0xFFFFFFFA. The low half has to widen without a sign, or its top bits would overwrite
        // the high half.
        return "big " + std::to_string((int64_t(c.uValue.fInteger64.fHigh) << 32) |
                                       c.uValue.fInteger64.fLow);
    case K::kDate:
        std::snprintf(out, sizeof out, "date %d/%d/%d", c.uValue.fDate.fDay, c.uValue.fDate.fMonth,
                      c.uValue.fDate.fYear);
        return out;
    case K::kText: {
        Handle h = c.uValue.fText.fHandle.get();
        // Liveness is tested before the bytes are read, so a disposed or forged handle becomes a
        // readable mismatch instead of a stray read. A null handle is no error and gives "text "
        // with nothing after it.
        if (h && !kzplat::IsLiveHandle(h)) return "text with a dead handle";
        return "text " + (h ? std::string(*h, size_t(c.uValue.fText.fSize)) : std::string());
    }
    case K::kPicture:
    case K::kBlob: {
        // Only the size and the state of the handle are described, never the content: "picture 6"
        // for a live handle, "picture 0 none" for a null one. Tests that care about the bytes look
        // at them in another way.
        const CellSizedHandle& v = c.fType == K::kPicture ? c.uValue.fPicture : c.uValue.fBlob;
        Handle h = v.fHandle.get();
        return std::string(c.fType == K::kPicture ? "picture " : "blob ") +
               std::to_string(v.fSize) +
               (!h                        ? " none"
                : kzplat::IsLiveHandle(h) ? ""
                                          : " with a dead handle");
    }
    case K::kPointer: {
        Handle h = c.uValue.fPointer.get();
        if (!h) return "pointer none";
        // The record is copied out of the handle before its fields are used. fName is a Pascal
        // string, so the characters start at index 1 and byte 0 gives their number.
        PointerBlock b;
        std::memcpy(&b, *h, sizeof b);
        return "pointer " + std::to_string(b.fClass) + " " +
               std::string(reinterpret_cast<const char*>(b.uValue.fVariable.fName + 1),
                           b.uValue.fVariable.fName[0]) +
               " " + std::to_string(b.uValue.fVariable.fIndice);
    }
    case K::kUndefined:
        return "undefined";
    case K::kBoolean:
        return std::string("boolean ") + (c.uValue.fBoolean ? "true" : "false");
    default:
        return "kind " + std::to_string(int(c.fType));
    }
}

class RoutineCalls : public kztest::RoutineLineTest {
protected:
    void SetUp() override {
        // The plug-in fixture is a member, so it has done its loading before SetUp runs. Calls()
        // reads plug-in entry 1, which is this plug-in only as long as exactly one is loaded; a
        // failure here also keeps the test body from running.
        ASSERT_EQ(1, fPlugins.Loaded());
        RoutineLineTest::SetUp();
    }

    // The expression's value, described; the value is released.
    std::string Evaluate(const std::string& text) {
        ValueCell result = EvaluateCell(text);
        // The description has to be taken first: for texts, pictures and pointers it looks into
        // the handle that DisposeValue gives up.
        const std::string described = Describe(result);
        DisposeValue(result);
        return described;
    }
    // The line, a routine call, run as a statement.
    void Statement(const std::string& text) {
        Handle line = Line(text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        // This proves that the tokenizer recognised the name as a plug-in routine, so that a
        // misspelt or unloaded routine is reported with its line. A failed assertion leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(kTokenRoutine, PeekTokenKind(&cursor)) << text;
        ExecuteStatement(kStatementRun, &cursor);
        DisposeHandle(line);
    }
    std::string Variable(const std::string& name) {
        ValueCell cell{};
        // A variable that cannot be read answers "missing", which differs from one that exists but
        // holds "undefined". Unlike Evaluate, nothing is released here, so a variable can be
        // looked at repeatedly between calls.
        if (!Peek(name, &cell)) return "missing";
        return Describe(cell);
    }
    // The routine calls the plug-in received (its data slot counts them).
    intptr_t Calls() const { return GetPluginEntry(1)->fDataSlot; }

    kztest::PluginFolderFixture fPlugins{"kzroutinecalls", KZ_TEST_ROUTINE_PLUGIN_BUNDLE,
                                         "TestRoutinePlugin"};
};

struct ExpressionRow {
    const char* line;
    const char* result;
};

TEST_F(RoutineCalls, EveryBlockTypeCarriesItsValueThereAndBack) {
    // Each routine answers what its block held; the results come back in the result type's
    // value kind.
    const ExpressionRow rows[] = {
        {"TR_Short(41)", "real 41"},
        {"TR_Short(-7.4)", "real -7"},
        {"TR_Long(2.5)", "real 2"},
        {"TR_Long(3.5)", "real 4"},
        {"TR_Long(-2)", "real -2"},
        {"TR_Minus", "real -2"},
        {"TR_Real(1.1)", "real 1.1000000000000001"},
        {"TR_Real(3)", "real 3"},
        {"TR_String(\"abc\")", "real 3"},
        {"TR_String(12)", "real 0"},
        {"TR_Text(\"hello\")", "text Zello"},
        {"TR_Text(12)", "text "},
        {"TR_Date(1)", "date 1/0/0"},
        {"TR_Pointer(1)", "real 0"},
        {"TR_Big(7)", "big 14"},
        {"TR_Big(2.6)", "big 6"},
        {"TR_Big(-3)", "big -6"},
        {"TR_Extended(1.5)", "real 1.5"},
        {"TR_Extended(-0.1)", "real -0.10000000000000001"},
        {"TR_Double(1.5)", "real 3"},
        {"TR_Time(5)", "time 1"},
        {"TR_Picture(1)", "real -1"},
        {"TR_Blob(1)", "real -1"},
        {"TR_Twenty(9)", "real 9"},
        {"TR_Three(1;\"ab\";3)", "real 321"},
        {"TR_Three(1;\"ab\")", "real 21"},
        {"TR_Three", "real 0"},
        {"TR_Three+5", "real 5"},
    };
    for (const ExpressionRow& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.result, Evaluate(row.line));
        EXPECT_EQ(0, gLanguageRuntimeError);
        // The error is global and would otherwise make every later row fail with it.
        gLanguageRuntimeError = 0;
    }
}

TEST_F(RoutineCalls, TheBooleanTrueAndLongTextsPassAsTheirBlocksHoldThem) {
    ValueCell flag{};
    flag.fType = K::kBoolean;
    flag.uValue.fBoolean = 1;
    Put("flag", flag);
    EXPECT_EQ("real 1", Evaluate("TR_Short(flag)"));
    // A Pascal string counts its characters in one byte, so of the 300 characters 255 reach the
    // routine. The write-back replaces the whole variable, not just the part that was passed.
    Put("long", Text(std::string(300, 'x')));
    EXPECT_EQ("real 255", Evaluate("TR_String(long)"));
    EXPECT_EQ("text pong", Variable("long"));
    Clear("long");
}

struct WriteBackRow {
    const char* line;
    // A function rather than a cell, because each row puts its value into the variable more than
    // once and a kind with a handle needs a new handle each time. Lambdas without captures convert
    // to this pointer type.
    ValueCell (*value)();
    const char* result;
    const char* after;
};

TEST_F(RoutineCalls, APlainVariableIsWrittenBackAndAnExpressionIsNot) {
    // The result is computed from the value before the routine changes its block, so TR_Short(v)
    // with 41 answers 41 and leaves 42. The variable keeps its own kind whatever the block type: a
    // real 2.5 given to TR_Long is 2 in the block, is raised to 3 and comes back as real 3, and a
    // long given to TR_Big stays a long. In the TR_Text row the text goes out with the result and
    // the variable ends up empty. The picture and blob results are the codes of their first bytes,
    // 80 for P and 98 for b.
    const WriteBackRow rows[] = {
        {"TR_Short(v)", [] { return Long(K::kLongint, 41); }, "real 41", "long 42"},
        {"TR_Long(v)", [] { return Long(K::kLongint, 7); }, "real 7", "long 8"},
        {"TR_Long(v)", [] { return Real(2.5); }, "real 2", "real 3"},
        {"TR_Real(v)", [] { return Real(1.1); }, "real 1.1000000000000001",
         "real 2.2000000000000002"},
        {"TR_Extended(v)", [] { return Real(1.5); }, "real 1.5", "real -1.5"},
        {"TR_Double(v)", [] { return Real(1.5); }, "real 3", "real 2.5"},
        {"TR_Big(v)", [] { return Long(K::kLongint, 7); }, "big 14", "long 8"},
        {"TR_Time(v)", [] { return Long(K::kTime, 5); }, "time 6", "time 10"},
        {"TR_Date(v)", [] { return Date(2, 3, 2004); }, "date 3/3/2004", "date 2/3/2005"},
        {"TR_String(v)", [] { return Text("abc"); }, "real 3", "text pong"},
        {"TR_Text(v)", [] { return Text("hello"); }, "text Zello", "text "},
        {"TR_Picture(v)", [] { return Sized(K::kPicture, "PICT--"); }, "real 80", "picture 6"},
        {"TR_Blob(v)", [] { return Sized(K::kBlob, "blob"); }, "real 98", "blob 4"},
    };
    for (const WriteBackRow& row : rows) {
        SCOPED_TRACE(row.line);
        Put("v", row.value());
        EXPECT_EQ(row.result, Evaluate(row.line));
        EXPECT_EQ(row.after, Variable("v"));
        // The same value in an expression is written nowhere.
        Put("v", row.value());
        const std::string before = Variable("v");
        std::string expression = row.line;
        // TR_Short(v) becomes TR_Short(v+0), which has the same value but is no longer a plain
        // variable. Each line in the table must contain "(v)" literally, since replace throws when
        // find has no match.
        expression.replace(expression.find("(v)"), 3, "(v+0)");
        // Pictures, blobs and texts sit this part out. For the numbers, times and dates only the
        // variable is compared afterwards; the result of the call is ignored.
        if (row.value().fType != K::kPicture && row.value().fType != K::kBlob &&
            row.value().fType != K::kText) {
            Evaluate(expression);
            EXPECT_EQ(before, Variable("v"));
        }
        EXPECT_EQ(0, gLanguageRuntimeError);
        gLanguageRuntimeError = 0;
    }
    Clear("v");
}

TEST_F(RoutineCalls, APointerCrossesAsItsRecord) {
    Handle h = NewHandleClear(kPointerBlockSize);
    PointerBlock b{};
    b.fClass = kPointerClassVariable;
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow,
    // and a, b and c are such digits. The four bytes are the length 3 and the three characters.
    std::memcpy(b.uValue.fVariable.fName,
                "\x03"
                "abc",
                4);
    b.uValue.fVariable.fIndice = -1;
    std::memcpy(*h, &b, sizeof b);
    ValueCell p{};
    p.fType = K::kPointer;
    p.uValue.fPointer = h;
    Put("p", p);
    EXPECT_EQ("real 103", Evaluate("TR_Pointer(p)"));
    // Class and name return as they were sent and only the index has changed, from -1 to 7, so the
    // variable received the routine's record and not a copy of the old one.
    EXPECT_EQ("pointer 1 abc 7", Variable("p"));
    Clear("p");
}

TEST_F(RoutineCalls, VariableParametersCrossInTheirLayouts) {
    // Type 10 gives reals as extended reals (the routine flips their sign bit), type 15 as
    // doubles (the routine negates them); both write the variable back.
    Put("x", Real(1.5));
    Statement("TR_Var(x)");
    EXPECT_EQ("real -1.5", Variable("x"));
    Statement("TR_Cell(x)");
    EXPECT_EQ("real 1.5", Variable("x"));
    Put("n", Long(K::kLongint, 4));
    Statement("TR_Var(n)");
    Statement("TR_Cell(n)");
    // Each of the two calls adds 1, so 4 ends as 6; a write-back missing in either layout would
    // leave 5.
    EXPECT_EQ("long 6", Variable("n"));
    Put("t", Text("abc"));
    Statement("TR_Var(t)");
    EXPECT_EQ("text Zbc", Variable("t"));

    ValueCell array{};
    ASSERT_TRUE(InitEmptyRealArray(array));
    for (double v : {1.5, 2.5, 3.5})
        ASSERT_TRUE(AppendRealArrayElement(array, v));
    Put("arr", array);
    Statement("TR_Var(arr)");
    // Array elements count from 1 in the language, so arr{2} is the 2.5 appended second and arr{3}
    // the 3.5.
    EXPECT_EQ("real -2.5", Evaluate("arr{2}"));
    EXPECT_EQ("real -3.5", Evaluate("arr{3}"));

    // An expression is evaluated and dropped; nothing is written.
    Statement("TR_Var(x+1)");
    EXPECT_EQ("real 1.5", Variable("x"));
    // Two parameters, a plain long and a variable; and none at all.
    Put("k", Long(K::kLongint, 1));
    Statement("TR_Set(k;x)");
    EXPECT_EQ("long 99", Variable("k"));
    // x was a real until here and is now a long: a variable parameter takes over the kind the
    // routine writes, while the typed parameters convert back to the variable's own kind.
    EXPECT_EQ("long 5", Variable("x"));
    const intptr_t before = Calls();
    Statement("TR_Set");
    EXPECT_EQ(before + 1, Calls());
    EXPECT_EQ(0, gLanguageRuntimeError);
    for (const char* name : {"t", "arr", "x", "n", "k"})
        Clear(name);
}

// Element i of an array cell as a short text, read from its bytes.
std::string ElementText(const ValueCell& row, int32_t i) {
    char out[300];
    // Boolean elements are read through GetBooleanArrayElement below, so no byte address is asked
    // for them; every other kind handled here starts from its element address.
    const uint8_t* e = row.fType == K::kArrayBoolean ? nullptr : arraycells::ElementAt(row, i);
    switch (row.fType) {
    case K::kArrayReal:
        std::snprintf(out, sizeof out, "%.17g", LoadF64Native(e));
        return out;
    case K::kArrayInteger:
        return std::to_string(LoadS16Native(e));
    case K::kArrayLongint:
        return std::to_string(LoadS32Native(e));
    case K::kArrayDate:
        // A date element is three 16-bit numbers in a row, day, month and year, at offsets 0, 2
        // and 4.
        std::snprintf(out, sizeof out, "%d/%d/%d", LoadS16Native(e), LoadS16Native(e + 2),
                      LoadS16Native(e + 4));
        return out;
    case K::kArrayText:
    case K::kArrayString: {
        // Room for a length byte and the 255 characters that both getters are given as their
        // limit.
        uint8_t text[256];
        if (row.fType == K::kArrayText)
            GetTextArrayElement(row, i, text, 255);
        else
            GetStringArrayElement(row, i, text, 255);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    case K::kArrayPicture: {
        Handle h = arraycells::HandleAt(e);
        if (!h || !kzplat::IsLiveHandle(h)) return "none";
        return std::string(1, **h) + " " + std::to_string(GetHandleSize(h));
    }
    case K::kArrayPointer: {
        // A pointer array holds the whole record in the element itself, whereas a single pointer
        // cell holds a handle to it.
        PointerBlock b;
        std::memcpy(&b, e, sizeof b);
        return std::string(reinterpret_cast<const char*>(b.uValue.fVariable.fName + 1),
                           b.uValue.fVariable.fName[0]) +
               " " + std::to_string(b.uValue.fVariable.fIndice);
    }
    case K::kArrayBoolean:
        return GetBooleanArrayElement(row, i) ? "true" : "false";
    default:
        return "kind " + std::to_string(int(row.fType));
    }
}

// A two-dimensional array of three rows of the kind: row 0 empty, rows 1 and 2 each holding
// the two values.
ValueCell Grid(K kind, const std::vector<ValueCell>& values) {
    ValueCell grid{};
    grid.fType = K::kArrayOfArray;
    // Three row records are allocated although fNbElements is set to 2 below: row 0 takes up space
    // but is not counted, so row r lies at r times the record size.
    Handle rows = NewHandleClear(3 * kArrayRowElementSize);
    for (int32_t r = 0; r < 3; ++r) {
        ValueCell row{};
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns nothing.
        EXPECT_TRUE(InitEmptyArrayOfKind(row, kind, 10));
        for (int32_t n = 0; r > 0 && n < int32_t(values.size()); ++n)
            EXPECT_TRUE(AppendValueToArray(row, values[size_t(n)])) << int(kind);
        // The row is stored in its short form only after its elements are appended, because the
        // copy takes the element count and the data handle as they stand at that moment. From then
        // on the grid refers to the row's data, so the local cell is not disposed.
        ShortValueCell cell{};
        cell.fType = row.fType;
        cell.uValue.fArray = row.uValue.fArray;
        std::memcpy(*rows + r * kArrayRowElementSize, &cell, sizeof cell);
    }
    grid.uValue.fArray.fNbElements = 2;
    grid.uValue.fArray.fData = rows;
    return grid;
}

struct GridRow {
    K kind;
    std::vector<ValueCell> values;
    std::vector<std::string> afterPluginLayout; // after the type-10 routine
    std::vector<std::string> afterHostLayout;   // then after the type-15 routine
};

// fSize is the capacity of 255 and byte 0 of fString the actual length, so the text may have at
// most 255 characters.
ValueCell StringValue(const std::string& text) {
    ValueCell c{};
    c.fType = K::kString;
    c.uValue.fString.fSize = 255;
    c.uValue.fString.fString[0] = uint8_t(text.size());
    std::memcpy(c.uValue.fString.fString + 1, text.data(), text.size());
    return c;
}

ValueCell PointerValue(const std::string& name) {
    PointerBlock b{};
    b.fClass = kPointerClassVariable;
    b.fScope = 1;
    b.uValue.fVariable.fName[0] = uint8_t(name.size());
    std::memcpy(b.uValue.fVariable.fName + 1, name.data(), name.size());
    b.uValue.fVariable.fIndice = -1;
    ValueCell c{};
    c.fType = K::kPointer;
    Handle h = NewHandleClear(kPointerBlockSize);
    std::memcpy(*h, &b, sizeof b);
    c.uValue.fPointer = h;
    return c;
}

ValueCell Boolean(bool v) {
    ValueCell c{};
    c.fType = K::kBoolean;
    c.uValue.fBoolean = v;
    return c;
}

// A two-dimensional array of each kind its rows may have goes to a routine as a variable, in
// the plug-in's layout (its real rows as extended reals) and in the host's, and comes back with
// what the routine wrote into each row.
TEST_F(RoutineCalls, TwoDimensionalArraysOfEveryRowKindCrossBothWays) {
    // The second list builds on the first: the integer 3 becomes 4 and then 5, and a real negated
    // twice is back at its start. Dates have only their day number raised, with no calendar
    // applied, so 28/2/2001 goes to 29/2/2001 and 30/2/2001. Texts, strings, pictures and pointers
    // get a fixed value written, which is why both of their lists are equal.
    const GridRow rows[] = {
        {K::kArrayReal, {Real(1.5), Real(-2.25)}, {"-1.5", "2.25"}, {"1.5", "-2.25"}},
        {K::kArrayInteger, {Long(K::kLongint, 3), Long(K::kLongint, -4)}, {"4", "-3"}, {"5", "-2"}},
        {K::kArrayLongint,
         {Long(K::kLongint, 70000), Long(K::kLongint, -1)},
         {"70001", "0"},
         {"70002", "1"}},
        {K::kArrayDate,
         {Date(1, 2, 2003), Date(28, 2, 2001)},
         {"2/2/2003", "29/2/2001"},
         {"3/2/2003", "30/2/2001"}},
        {K::kArrayText, {Text("abc"), Text("x")}, {"Zbc", "Z"}, {"Zbc", "Z"}},
        {K::kArrayPicture,
         {Sized(K::kPicture, "abcdefgh"), Sized(K::kPicture, "qrstuvwx")},
         {"Z 8", "Z 8"},
         {"Z 8", "Z 8"}},
        {K::kArrayPointer, {PointerValue("p"), PointerValue("q")}, {"p 7", "q 7"}, {"p 7", "q 7"}},
        {K::kArrayString,
         {StringValue("hello"), StringValue("ok")},
         {"Zello", "Zk"},
         {"Zello", "Zk"}},
        {K::kArrayBoolean, {Boolean(true), Boolean(false)}, {"false", "true"}, {"true", "false"}},
    };
    for (const GridRow& row : rows) {
        SCOPED_TRACE(int(row.kind));
        Put("g", Grid(row.kind, row.values));
        // The grid is still used after this, so its elements must not share handles with these
        // values. DisposeValue needs a cell it can change, hence the copy; the values in the table
        // must not be used again afterwards.
        for (const ValueCell& v : row.values) {
            ValueCell given = v;
            DisposeValue(given);
        }
        for (int pass = 0; pass < 2; ++pass) {
            Statement(pass == 0 ? "TR_Grid(g)" : "TR_GridCell(g)");
            EXPECT_EQ(0, gLanguageRuntimeError);
            const std::vector<std::string>& expected =
                pass == 0 ? row.afterPluginLayout : row.afterHostLayout;
            ValueCell grid{};
            ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kztest::PStr("g"), &grid));
            ASSERT_EQ(K::kArrayOfArray, grid.fType);
            ASSERT_EQ(2, int32_t{grid.uValue.fArray.fNbElements});
            for (int32_t r = 1; r <= 2; ++r) {
                ShortValueCell cell;
                std::memcpy(&cell, *grid.uValue.fArray.fData.get() + r * kArrayRowElementSize,
                            sizeof cell);
                // A full cell is rebuilt from the short form in the row, since ElementText takes a
                // full one. Kind and count are asserted before any element is read, so that a
                // damaged row is not read past its end.
                ValueCell line{};
                line.fType = cell.fType;
                line.uValue.fArray = cell.uValue.fArray;
                ASSERT_EQ(row.kind, line.fType);
                ASSERT_EQ(2, int32_t{line.uValue.fArray.fNbElements}) << "row " << r;
                EXPECT_EQ(expected,
                          (std::vector<std::string>{ElementText(line, 1), ElementText(line, 2)}))
                    << "pass " << pass << ", row " << r;
            }
        }
        Clear("g");
    }
}

// The elements of rows 1 and 2 of the process variable, row by row.
std::vector<std::vector<std::string>> GridRows(const std::string& name) {
    ValueCell grid{};
    // Any loss gives an empty list: a missing variable, another kind, a wrong number of rows or,
    // further down, one row that is not two reals. The caller needs to check only the number of
    // rows.
    if (!GetVariableValueByName(kVariableScopeProcess, kztest::PStr(name), &grid) ||
        grid.fType != K::kArrayOfArray || grid.uValue.fArray.fNbElements != 2)
        return {};
    std::vector<std::vector<std::string>> rows;
    for (int32_t r = 1; r <= 2; ++r) {
        ShortValueCell cell;
        std::memcpy(&cell, *grid.uValue.fArray.fData.get() + r * kArrayRowElementSize, sizeof cell);
        ValueCell line{};
        line.fType = cell.fType;
        line.uValue.fArray = cell.uValue.fArray;
        if (line.fType != K::kArrayReal || line.uValue.fArray.fNbElements != 2) return {};
        rows.push_back({ElementText(line, 1), ElementText(line, 2)});
    }
    return rows;
}

// Whatever allocation fails, a variable given to a routine keeps its value or takes the
// routine's, row by row; it is never left undefined or empty, and nothing leaks.
TEST_F(RoutineCalls, AVariableWhoseCrossingRunsShortOfMemoryKeepsItsValue) {
    const std::vector<std::string> before = {"1.5", "-2.25"};
    const std::vector<std::string> after = {"-1.5", "2.25"};
    for (const char* line : {"TR_Grid(g)", "TR_GridCell(g)"}) {
        SCOPED_TRACE(line);
        // Both routines negate the reals, in either layout.
        const std::vector<std::string>& changed = after;
        kztest::FailEachStepSpec spec;
        // The grid is built anew for each run. The routines negate, so a value left over from an
        // earlier run would make changed and unchanged rows impossible to tell apart.
        spec.prepare = [&] {
            Put("g", Grid(K::kArrayReal, {Real(1.5), Real(-2.25)}));
            gLanguageRuntimeError = 0;
        };
        // Tokenized once: the run fails the steps of the call, not those of the tokenizer.
        Handle tokens = Line(line);
        spec.operation = [&] {
            LineCursor cursor = MakeLineCursor(tokens, fContext);
            ExecuteStatement(kStatementRun, &cursor);
            // The operation always reports success; whether the shortage was handled well is
            // judged in verify from the state of the variable.
            return true;
        };
        spec.verify = [&](const kztest::StepRun& run) {
            const std::vector<std::vector<std::string>> rows = GridRows("g");
            ASSERT_EQ(2u, rows.size()) << "step " << run.failingStep;
            // Each row is judged by itself, so row 1 may carry the new values while row 2 still
            // has the old ones. A row that mixes old and new elements fails.
            for (const auto& row : rows)
                EXPECT_TRUE(row == before || row == changed) << "step " << run.failingStep;
            // For step 0 the old value is not accepted, otherwise a call that never wrote anything
            // back would pass.
            if (run.failingStep == 0) {
                EXPECT_EQ(changed, rows[0]);
            }
            gLanguageRuntimeError = 0;
        };
        kztest::FailEachStep(spec);
        // The tokenized line is shared by all the runs, so it can only go once FailEachStep has
        // returned.
        DisposeHandle(tokens);
    }
    Clear("g");
}

struct RefusedRow {
    const char* line;
    // Tells how the line is run: as a statement, or as an expression whose value must then be
    // undefined. The same routine can be right in one place and refused in the other: TR_Long has
    // a result and TR_Var has none.
    bool statement;
    int16_t error;
};

TEST_F(RoutineCalls, RefusedRoutinesRaiseTheirErrorAndAreNotCalled) {
    const RefusedRow rows[] = {
        {"TR_Seven(1)", false, kErrorUnknownRoutine},
        {"TR_Seven(1)", true, kErrorUnknownRoutine},
        {"TR_Long(1)", true, kErrorRoutineResultInStatement},
        {"TR_Var(x)", false, kErrorRoutineWithoutResult},
    };
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.line);
        // The counter is compared afterwards to show that the refusal came before the plug-in was
        // entered, and not from the routine itself.
        const intptr_t before = Calls();
        gLanguageRuntimeError = 0;
        if (row.statement)
            Statement(row.line);
        else
            EXPECT_EQ("undefined", Evaluate(row.line));
        EXPECT_EQ(row.error, gLanguageRuntimeError);
        EXPECT_EQ(before, Calls());
    }
    // A routine token whose name no routine has.
    MethodToken token;
    MakeNameToken(token, kTokenRoutine, kztest::PStr("TR_Nobody"));
    Handle line = Line("1");
    LineCursor cursor = MakeLineCursor(line, fContext);
    // The result starts as a real on purpose: finding it undefined afterwards proves that the
    // refused call reset it and did not merely leave it alone.
    ValueCell result = Real(3);
    gLanguageRuntimeError = 0;
    CallExternalRoutine(token, &result, &cursor);
    EXPECT_EQ(kErrorUnknownRoutine, gLanguageRuntimeError);
    EXPECT_EQ(K::kUndefined, result.fType);
    DisposeHandle(line);
}

TEST_F(RoutineCalls, ForgedHandlesInTheResultAreNone) {
    // Describe would add "with a dead handle" if the forged handle had been kept, so "none" and an
    // empty text show that it was dropped, for the picture together with its size.
    EXPECT_EQ("picture 0 none", Evaluate("TR_ForgedPicture(\"abc\")"));
    EXPECT_EQ("text ", Evaluate("TR_ForgedText(\"abc\")"));
    EXPECT_EQ(0, gLanguageRuntimeError);
}

TEST_F(RoutineCalls, AHandleHandedBackTwiceHasOneOwner) {
    Put("t", Text("abc"));
    // The result keeps the handle and the variable is emptied. Evaluate disposes of its result
    // before the variable is looked at, so a handle still shared would be described as dead there
    // and released a second time by Clear.
    EXPECT_EQ("text abc", Evaluate("TR_Twice(t)"));
    EXPECT_EQ("text ", Variable("t"));
    Clear("t");
}

} // namespace
