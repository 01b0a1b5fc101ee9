/*
 * Checks how the language services of queries write numbers into process variables, and which kind
 * the variable has afterwards. The fixture makes a fresh process record with its own variable
 * table and publishes it in gCurrentProcessRecord, so a variable made in one test does not reach
 * the next. Each test puts a cell of a known kind under a name, calls StoreOKVariable or
 * SetVariableLongThroughRef, then reads the variable back by name. Both the kind and the value are
 * compared, since a right number in the wrong kind is a failure too.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "access/AccessServices.h"
#include "language/QueryVariables.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using K = ValueKind;
using kztest::PStr;

class QueryVariablesTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        InstallQueryLanguageServices();
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
    }
    // Undoes SetUp backwards: the global lets go of the record before it is freed, and the table
    // is released while the record still holds the pointer to it.
    void TearDown() override {
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        kztest::LanguageTest::TearDown();
    }
    // Builds a reference by name in the process scope. The one added to strlen is for the Pascal
    // length byte, not for a terminator: "n" copies two bytes, 1 and 'n'. The name must fit fName,
    // as no length is checked here.
    static AccessVariableReference Named(const char* name) {
        AccessVariableReference r;
        r.fScope = kVariableScopeProcess;
        std::memcpy(r.fName, PStr(name), std::strlen(name) + 1);
        return r;
    }
    taskuser* fRecord = nullptr;
};

TEST_F(QueryVariablesTest, TheOKValueGoesToTheOKVariable) {
    // A new OK variable is a real; once it is a long it stays one.
    AccessLanguageServices().StoreOKVariable(1);
    ValueCell out;
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
    EXPECT_EQ(out.fType, K::kReal);
    // Copied out before comparing, because EXPECT_EQ takes its arguments by reference and the cell
    // packs its double; the unary plus on the integer members below makes a temporary for the same
    // reason.
    const double one = out.uValue.fReal;
    EXPECT_EQ(one, 1.0);
    ValueCell longValue{};
    longValue.fType = K::kLongint;
    SetVariableValueByName(kVariableScopeProcess, kOKVariableName, &longValue);
    AccessLanguageServices().StoreOKVariable(1);
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 1);
    AccessLanguageServices().StoreOKVariable(0);
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
    EXPECT_EQ(+out.uValue.fLongint, 0);
}

// "OK" keeps the numeric kind it has: a long stays long, a real a real, an 8-byte integer is
// cleared; anything else becomes a real and its old value goes.
TEST_F(QueryVariablesTest, TheOKVariableKeepsItsKind) {
    const struct {
        K kind;
        K after;
    } cases[] = {
        {K::kLongint, K::kLongint}, {K::kReal, K::kReal},    {K::kInteger64, K::kInteger64},
        {K::kText, K::kReal},       {K::kBoolean, K::kReal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        ValueCell start{};
        start.fType = c.kind;
        if (c.kind == K::kText) ValueParamToText(PStr("old"), start);
        // Both halves start non-zero, so a store that wrote the low half and left the high one
        // alone would show.
        if (c.kind == K::kInteger64) start.uValue.fInteger64 = CellInteger64{1, 2};
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, kOKVariableName, &start));
        // Taken once the variable holds its text, so the drop checked below can come from the old
        // text being freed.
        const size_t before = kzplat::ArenaBytesInUse();
        AccessLanguageServices().StoreOKVariable(1);
        ValueCell out;
        ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
        EXPECT_EQ(out.fType, c.after);
        if (c.after == K::kLongint) {
            EXPECT_EQ(+out.uValue.fLongint, 1);
        }
        if (c.after == K::kReal) {
            const double value = out.uValue.fReal;
            EXPECT_EQ(value, 1.0);
        }
        if (c.after == K::kInteger64) {
            EXPECT_EQ(+out.uValue.fInteger64.fHigh, 0u);
            EXPECT_EQ(+out.uValue.fInteger64.fLow, 1u);
        }
        if (c.kind == K::kText) {
            EXPECT_LT(kzplat::ArenaBytesInUse(), before);
        }
        // Removed so that the next case starts from a new variable of its own kind.
        DeleteVariable(*fRecord->processVariables, kOKVariableName);
    }
}

TEST_F(QueryVariablesTest, ALongVariableStaysLongAndAnyOtherBecomesAReal) {
    ValueCell longValue{};
    longValue.fType = K::kLongint;
    SetVariableValueByName(kVariableScopeProcess, PStr("n"), &longValue);
    AccessLanguageServices().SetVariableLongThroughRef(Named("n"), 42);
    ValueCell out;
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("n"), &out));
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 42);
    // A text variable: its text goes, the value is a real.
    ValueCell text{};
    ValueParamToText(PStr("abc"), text);
    ASSERT_EQ(text.fType, K::kText);
    SetVariableValueByName(kVariableScopeProcess, PStr("t"), &text);
    AccessLanguageServices().SetVariableLongThroughRef(Named("t"), 7);
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("t"), &out));
    EXPECT_EQ(out.fType, K::kReal);
    const double seven = out.uValue.fReal; // a copy: the cell packs its double
    EXPECT_EQ(seven, 7.0);
    // A variable not yet made.
    AccessLanguageServices().SetVariableLongThroughRef(Named("fresh"), -3);
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("fresh"), &out));
    EXPECT_EQ(out.fType, K::kReal);
    const double minusThree = out.uValue.fReal;
    EXPECT_EQ(minusThree, -3.0);
}

} // namespace
