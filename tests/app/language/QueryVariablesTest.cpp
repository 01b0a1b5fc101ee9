#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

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
    void TearDown() override {
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        kztest::LanguageTest::TearDown();
    }
    static AccessVariableReference Named(const char* name) {
        AccessVariableReference r;
        r.fScope = kVariableScopeProcess;
        std::memcpy(r.fName, PStr(name), std::strlen(name) + 1);
        return r;
    }
    taskuser* fRecord = nullptr;
};

TEST_F(QueryVariablesTest, TheOKValueGoesToTheOKVariable) {
    AccessLanguageServices().StoreOKVariable(1);
    ValueCell out;
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
    EXPECT_EQ(out.fType, K::kLongint);
    EXPECT_EQ(+out.uValue.fLongint, 1);
    AccessLanguageServices().StoreOKVariable(0);
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, kOKVariableName, &out));
    EXPECT_EQ(+out.uValue.fLongint, 0);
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
