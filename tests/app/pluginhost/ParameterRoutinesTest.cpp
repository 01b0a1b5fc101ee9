// Method lines that call the routines of a plug-in built on the plug-in API library, through
// the real loader and dispatcher: every parameter type is read, set and returned by the
// library's functions, and the pointer routine reads and sets its variable through the host.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "PluginFolderFixture.h"
#include "RoutineLineFixture.h"
#include "language/LanguageArrays.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// Also builds times: the number goes in through fLongint and is read as fTime, so the two must
// share storage.
ValueCell Number(K kind, int32_t v) {
    ValueCell c{};
    c.fType = kind;
    c.uValue.fLongint = v;
    return c;
}

// Copies the bytes into a new handle that the cell then carries. Text keeps its size in 16 bits,
// so it must stay within 32767 bytes; pictures and blobs have a 32-bit size, and a kind other than
// text or picture is filled in as a blob.
ValueCell Bytes(K kind, const std::string& bytes) {
    ValueCell c{};
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    c.fType = kind;
    if (kind == K::kText) {
        c.uValue.fText.fSize = int16_t(bytes.size());
        c.uValue.fText.fHandle = h;
    } else {
        CellSizedHandle& v = kind == K::kPicture ? c.uValue.fPicture : c.uValue.fBlob;
        v.fSize = int32_t(bytes.size());
        v.fHandle = h;
    }
    return c;
}

// The length comes from the handle and not from the cell's size field, so zero bytes and any
// trailer show up in the comparison. A null handle reads as "none", apart from an empty one, which
// gives an empty string.
std::string HandleBytes(Handle h) {
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("none");
}

// A cell as its kind and value.
std::string Describe(const ValueCell& c) {
    char out[64];
    switch (c.fType) {
    case K::kReal:
        // Seventeen significant digits tell any two doubles apart, while whole numbers stay short:
        // 42 prints as "42".
        std::snprintf(out, sizeof out, "real %.17g", double{c.uValue.fReal});
        return out;
    case K::kLongint:
        return "long " + std::to_string(c.uValue.fLongint);
    case K::kTime:
        return "time " + std::to_string(c.uValue.fTime);
    case K::kDate:
        std::snprintf(out, sizeof out, "date %d/%d/%d", c.uValue.fDate.fDay, c.uValue.fDate.fMonth,
                      c.uValue.fDate.fYear);
        return out;
    case K::kText:
        return "text " + HandleBytes(c.uValue.fText.fHandle.get());
    case K::kPicture:
        return "picture " + HandleBytes(c.uValue.fPicture.fHandle.get());
    case K::kBlob:
        return "blob " + HandleBytes(c.uValue.fBlob.fHandle.get());
    case K::kString:
        // A Pascal string: byte 0 is the length and the characters start at byte 1.
        return "string " + std::string(reinterpret_cast<const char*>(c.uValue.fString.fString + 1),
                                       c.uValue.fString.fString[0]);
    default:
        return "kind " + std::to_string(int(c.fType));
    }
}

// Fixture for running a method line against the plug-in. A test puts a variable under a name,
// evaluates a line that passes it to a routine, then reads the variable back, so that both the
// returned value and the change to the parameter are compared as text.
class ParameterRoutines : public kztest::RoutineLineTest {
protected:
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no line is
        // evaluated without the plug-in.
        ASSERT_EQ(1, fPlugins.Loaded());
        RoutineLineTest::SetUp();
    }

    std::string Evaluate(const std::string& text) {
        ValueCell result = EvaluateCell(text);
        // Described before it is disposed of, because the text is copied out of the handle the
        // result may hold.
        const std::string described = Describe(result);
        DisposeValue(result);
        return described;
    }
    static ValueCell Get(const std::string& name) {
        ValueCell cell{};
        Peek(name, &cell);
        return cell;
    }

    // A member, so it is constructed before SetUp runs and can be asked there what it loaded.
    kztest::PluginFolderFixture fPlugins{"kzparameterroutines", KZ_TEST_PARAMS_PLUGIN_BUNDLE,
                                         "ParamsApiPlugin"};
};

// The starting value is a function and not a cell, so that each call builds a fresh one with its
// own handle. The last two strings are the expected result and the expected content of v after the
// call.
struct Row {
    const char* line;
    ValueCell (*value)();
    const char* result;
    const char* after;
};

TEST_F(ParameterRoutines, EveryParameterTypeIsReadSetAndReturned) {
    // The length is given because a string built from the literal alone would end at its first
    // zero byte.
    const std::string trailer("\0\0\0\0\0\0", 6);
    static std::string picture;
    // Static, so that the lambda in the picture row can use it without a capture; one with a
    // capture would not convert to the plain function pointer in Row.
    picture = "PICT" + trailer;
    // Result and new value differ in each row, so mixing them up would show. PP_Short gets 21,
    // returns 42 and leaves 22 in v; the date 2/3/2004 comes back a day later and is left a year
    // later.
    const Row rows[] = {
        {"PP_Short(v)", [] { return Number(K::kLongint, 21); }, "real 42", "long 22"},
        {"PP_Long(v)", [] { return Number(K::kLongint, -7); }, "real -14", "long -6"},
        {"PP_Real(v)",
         [] {
             ValueCell c{};
             c.fType = K::kReal;
             c.uValue.fReal = 1.5;
             return c;
         },
         "real 3", "real 0.75"},
        {"PP_String(v)", [] { return Bytes(K::kText, "abc"); }, "real 3", "text cba"},
        {"PP_Text(v)", [] { return Bytes(K::kText, "hello"); }, "text got hello", "text HELLO"},
        {"PP_Date(v)",
         [] {
             ValueCell c{};
             c.fType = K::kDate;
             c.uValue.fDate = CellDate{2, 3, 2004};
             return c;
         },
         "date 3/3/2004", "date 2/3/2005"},
        {"PP_Time(v)", [] { return Number(K::kTime, 30); }, "time 60", "time 90"},
        {"PP_Picture(v)", [] { return Bytes(K::kPicture, picture); },
         "picture PICT"
         "\0\0\0\0\0\0",
         "picture NEW"
         "\0\0\0\0\0\0"},
        {"PP_Blob(v)", [] { return Bytes(K::kBlob, "xyz"); }, "blob zyx", "blob blob!"},
        {"PP_Variable(v)", [] { return Number(K::kLongint, 5); }, "real 9005", "long 6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        Put("v", row.value());
        // Some results hold zero bytes: compare them whole.
        const std::string result = Evaluate(row.line);
        const std::string after = Describe(Get("v"));
        // strlen stops at the first zero byte, so picture rows add the six trailer bytes by hand:
        // "picture PICT" is 12 characters and is compared as 18.
        EXPECT_EQ(std::string(row.result,
                              std::strlen(row.result) + (row.value().fType == K::kPicture ? 6 : 0)),
                  result);
        EXPECT_EQ(std::string(row.after,
                              std::strlen(row.after) + (row.value().fType == K::kPicture ? 6 : 0)),
                  after);
        EXPECT_EQ(0, gLanguageRuntimeError);
        // Reset so that an error in one row is not reported again for the rows after it.
        gLanguageRuntimeError = 0;
        Clear("v");
    }
}

TEST_F(ParameterRoutines, AShortResultOfMinusTwoStaysMinusTwo) {
    // As 16 bits, -2 is 0xFFFE; widened without its sign it would arrive as 65534.
    EXPECT_EQ("real -2", Evaluate("PP_Minus"));
}

TEST_F(ParameterRoutines, AnArrayParameterIsReadAndSet) {
    ValueCell array{};
    ASSERT_TRUE(InitEmptyLongArray(array));
    for (int32_t v : {7, 8, 9})
        ASSERT_TRUE(AppendNumberArrayElement(array, v));
    Put("a", array);
    EXPECT_EQ("real 16003", Evaluate("PP_Variable(a)"));
    const ValueCell after = Get("a");
    // Fatal, since the element reads below make sense only for a long array. Elements count from
    // 1: the first goes from 7 to 100 and the second keeps its 8.
    ASSERT_EQ(K::kArrayLongint, after.fType);
    EXPECT_EQ(100, GetNumberArrayElement(after, 1));
    EXPECT_EQ(8, GetNumberArrayElement(after, 2));
    Clear("a");
}

TEST_F(ParameterRoutines, APointerParameterReadsAndSetsItsVariableThroughTheHost) {
    Put("n", Number(K::kLongint, 4));
    Handle h = NewHandleClear(kPointerBlockSize);
    PointerBlock b{};
    b.fClass = kPointerClassVariable;
    b.fScope = 1;
    // The name is a Pascal string, a length byte of 1 and then the letter; the rest of the block
    // is already zero.
    std::memcpy(b.uValue.fVariable.fName, "\x01n", 2);
    b.uValue.fVariable.fIndice = -1;
    std::memcpy(*h, &b, sizeof b);
    ValueCell p{};
    p.fType = K::kPointer;
    p.uValue.fPointer = h;
    Put("p", p);
    EXPECT_EQ("real 4", Evaluate("PP_Pointer(p)"));
    // Read by its own name and not through p, which shows that the routine's write reached the
    // variable: 4 was returned and 40 left behind.
    EXPECT_EQ("long 40", Describe(Get("n")));
    Clear("p");
}

} // namespace
