// Parameters of built-in commands: variables read as longs, method parameters past the count,
// the text-array result and its appends, number array parameters, pictures into variables.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using K = ValueKind;
using kztest::PStr;

class ParameterAccessTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        // The errors raised here are recorded without the error dialog.
        fRecord->dialogsAllowed = 0;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        gLastError = noErr;
    }
    void TearDown() override {
        SetCurrentMethodParameters(nullptr, 0);
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        kzplat::SetHeapScramble(false);
        kztest::LanguageTest::TearDown();
    }
    VKzVariables& Table() { return *fRecord->processVariables; }
    // A call whose parameter 1 is the variable of that name (or the parsed parameter given).
    CommandParameters Call(const ParsedParameter& p) {
        fParameter = p;
        fList[0] = &fParameter;
        CommandParameters call;
        call.parameters = fList;
        call.count = 1;
        return call;
    }
    CommandParameters Variable(const char* name, int32_t element = -1) {
        ParsedParameter p;
        p.kind = 0;
        p.isVariable = 1;
        kztest::SetPascal(p.name, name);
        p.element = element;
        p.scope = kVariableScopeProcess;
        return Call(p);
    }
    ValueCell Get(const char* name) {
        ValueCell out{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &out);
        return out;
    }
    taskuser* fRecord = nullptr;
    ParsedParameter fParameter;
    const ParsedParameter* fList[1] = {nullptr};
};

ValueCell Real(double v) {
    ValueCell c{};
    c.fType = K::kReal;
    c.uValue.fReal = v;
    return c;
}

TEST_F(ParameterAccessTest, AVariableReadAsALong) {
    const struct {
        ValueCell value;
        bool numeric;
        int32_t answer;
    } cases[] = {
        {Real(-2.7), true, -2},
        {Real(2.7), true, 2},
        {Real(1e300), true, INT32_MAX},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("v"), &c.value));
        int32_t out = 0;
        EXPECT_EQ(GetParamVariableLong(Variable("v"), 1, &out), c.numeric);
        EXPECT_EQ(out, c.answer);
    }
    ValueCell text{};
    ValueParamToText(PStr("x"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("t"), &text));
    int32_t out = 0;
    EXPECT_FALSE(GetParamVariableLong(Variable("t"), 1, &out));
    // A parameter that is not a variable: error 30.
    ParsedParameter method;
    method.kind = kParameterMethod;
    method.number = 1;
    EXPECT_EQ(GetParamVariable(Call(method), 1), nullptr);
    EXPECT_EQ(gLanguageRuntimeError, kErrorNotAVariable);
}

TEST_F(ParameterAccessTest, AMethodParameterPastTheCountReadsUndefinedAndTakesNothing) {
    ValueCell cells[2] = {};
    cells[0].fType = K::kLongint;
    cells[0].uValue.fLongint = 4;
    cells[1].fType = K::kLongint;
    SetCurrentMethodParameters(cells, 1);
    ParsedParameter p;
    p.kind = kParameterMethod;
    p.number = -1; // its magnitude is used
    EXPECT_EQ(GetParamValueType(Call(p), 1), K::kLongint);
    SetParamLong(Call(p), 1, 9);
    EXPECT_EQ(+cells[0].uValue.fLongint, 9);
    p.number = 2;
    EXPECT_EQ(GetParamValueType(Call(p), 1), K::kUndefined);
    SetParamLong(Call(p), 1, 77);
    EXPECT_EQ(+cells[1].uValue.fLongint, 0);
    const size_t before = kzplat::ArenaBytesInUse();
    SetParamPictureOrBlob(Call(p), 1, NewHandle(16), K::kPicture);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    EXPECT_EQ(cells[1].fType, K::kLongint);
    // Parameter numbers outside the call.
    EXPECT_EQ(GetParamValueType(Call(p), 2), K::kUndefined);
}

TEST_F(ParameterAccessTest, ThreeAppendsAfterASizeOfZero) {
    ValueCell old{};
    ValueParamToText(PStr("old"), old);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("list"), &old));
    ResizeTextArrayResult(Variable("list"), 1, 0);
    for (const char* t : {"one", "two", "three"})
        ASSERT_TRUE(AppendTextArrayResult(PStr(t)));
    const ValueCell list = Get("list");
    ASSERT_EQ(list.fType, K::kArrayText);
    EXPECT_EQ(GetArraySize(list), 3);
    uint8_t s[256];
    GetTextArrayElement(list, 0, s, 255);
    EXPECT_EQ(s[0], 0);
    GetTextArrayElement(list, 3, s, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "three");
    // A fixed-width variable keeps its width.
    ValueCell strings{};
    ASSERT_TRUE(InitEmptyStringArray(strings, 6));
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("s"), &strings));
    ResizeTextArrayResult(Variable("s"), 1, 2);
    ASSERT_TRUE(AppendTextArrayResult(PStr("abcdefgh")));
    GetTextArrayElement(Get("s"), 3, s, 255);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "abcde");
    // While an error is set nothing is appended.
    gLanguageRuntimeError = 53;
    EXPECT_FALSE(AppendTextArrayResult(PStr("x")));
    EXPECT_EQ(GetArraySize(Get("s")), 3);
}

TEST_F(ParameterAccessTest, NegativeAndHugeSizesChangeNothing) {
    for (int32_t size : {-1, INT32_MIN, 0x7FFFFFFF, 0x20000000}) {
        ValueCell old{};
        ValueParamToText(PStr("keep"), old);
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("v"), &old));
        gLastError = noErr;
        ResizeTextArrayResult(Variable("v"), 1, size);
        EXPECT_EQ(gLastError, memFullErr) << size;
        ValueCell now = Get("v");
        EXPECT_EQ(now.fType, K::kText);
        EXPECT_EQ(now.uValue.fText.fHandle.get(), old.uValue.fText.fHandle.get());
        ValueCell cell{};
        gLastError = noErr;
        EXPECT_TRUE(ResizeNumberArrayParam(Variable("v"), 1, size, &cell));
        now = Get("v");
        EXPECT_EQ(now.fType, K::kText);
        EXPECT_EQ(now.uValue.fText.fHandle.get(), old.uValue.fText.fHandle.get());
        DisposeValue(now);
        DeleteVariable(Table(), PStr("v"));
    }
    // A number array parameter keeps its kind; a text becomes a real array.
    ValueCell longs{};
    ASSERT_TRUE(InitEmptyLongArray(longs));
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("l"), &longs));
    ValueCell cell{};
    EXPECT_FALSE(ResizeNumberArrayParam(Variable("l"), 1, 5, &cell));
    EXPECT_EQ(Get("l").fType, K::kArrayLongint);
    EXPECT_EQ(GetArraySize(Get("l")), 5);
    ValueCell text{};
    ValueParamToText(PStr("x"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("t"), &text));
    EXPECT_FALSE(ResizeNumberArrayParam(Variable("t"), 1, 2, &cell));
    EXPECT_EQ(Get("t").fType, K::kArrayReal);
}

TEST_F(ParameterAccessTest, AppendsThatCannotGrowKeepTheResult) {
    kztest::FailEachStepSpec spec;
    spec.operation = [&] {
        VKzVariables* table = new VKzVariables;
        if (!table) return false;
        VKzVariables* kept = fRecord->processVariables;
        fRecord->processVariables = table;
        bool ok = true;
        auto done = [&] {
            fRecord->processVariables = kept;
            table->Release();
            ParameterCell().fType = K::kUndefined;
            return ok;
        };
        gLastError = noErr;
        ResizeTextArrayResult(Variable("r"), 1, 1);
        if (Get("r").fType != K::kArrayText) {
            ok = false;
            return done();
        }
        for (const char* t : {"a", "bb", "ccc"}) {
            const int32_t count = GetArraySize(Get("r"));
            gLastError = noErr;
            if (!AppendTextArrayResult(PStr(t))) {
                EXPECT_EQ(GetArraySize(Get("r")), count);
                EXPECT_EQ(GetArraySize(ParameterCell()), count);
                ok = false;
                break;
            }
        }
        return done();
    };
    kztest::FailEachStep(spec);
    gLastError = noErr;
}

TEST_F(ParameterAccessTest, PicturesIntoVariables) {
    ValueCell text{};
    ValueParamToText(PStr("text"), text);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("u"), &text));
    Handle picture = NewHandle(20);
    SetParamPictureOrBlob(Variable("u"), 1, picture, K::kPicture);
    EXPECT_EQ(Get("u").fType, K::kPicture);
    EXPECT_EQ(Get("u").uValue.fPicture.fHandle.get(), picture);
    EXPECT_EQ(gLanguageRuntimeError, 0);

    ValueCell declared{};
    ValueParamToText(PStr("text"), declared);
    ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("d"), &declared));
    ASSERT_TRUE(MarkVariableDeclared(Table(), PStr("d")));
    Handle refused = NewHandle(20);
    const size_t before = kzplat::ArenaBytesInUse();
    SetParamPictureOrBlob(Variable("d"), 1, refused, K::kPicture);
    EXPECT_EQ(gLanguageRuntimeError, kErrorCannotTakeHandle);
    EXPECT_LT(kzplat::ArenaBytesInUse(), before);
    EXPECT_FALSE(kzplat::IsLiveHandle(refused));
    EXPECT_EQ(Get("d").fType, K::kText);
    ValueCell cell{};
    EXPECT_EQ(GetParamPictureOrBlob(Variable("u"), 1, K::kPicture, &cell), picture);
    EXPECT_EQ(GetParamPictureOrBlob(Variable("d"), 1, K::kPicture, &cell), nullptr);
}

} // namespace
