// What the tests of expressions share: a running process whose variables are an array "arr"
// (1.5, 2.5, 3.5, its current element 2), a text "t" ("abc") and a boolean "flag" (true), and a
// method context of three parameters (10, 20 and 30).
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "language/LanguageArrays.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace kztest {

// The buffer starts as zeros, so its length byte reads as an empty text if the conversion writes
// nothing.
inline std::string TextOfCell(const ValueCell& c) {
    uint8_t s[256] = {0};
    ValueToString255(c, s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class EvaluatorTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        // The record and its variable table must exist before PutVariables, which reaches the
        // table through fRecord.
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        PutVariables();
        // Four cells serve three parameters: parameter n sits at index n, so $1 to $3 are cells 1
        // to 3, and cell 0 stays zeroed.
        fParameters = NewHandleClear(4 * Size(sizeof(ValueCell)));
        for (int i = 1; i <= 3; ++i)
            reinterpret_cast<ValueCell*>(*fParameters)[i] = RealCell(10.0 * i);
        fContext.parameters = fParameters;
        fContext.parameterCount = 3;
    }
    void TearDown() override {
        DisposeHandle(fParameters);
        // The global is cleared before the record is deleted, so it does not keep pointing at
        // freed memory.
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        LanguageTest::TearDown();
    }
    // A failed ASSERT_TRUE returns from this helper only; SetUp still goes on to build the
    // parameters, so TearDown finds its handle.
    void PutVariables() {
        ValueCell array{};
        ASSERT_TRUE(InitEmptyRealArray(array));
        for (double v : {1.5, 2.5, 3.5})
            ASSERT_TRUE(AppendRealArrayElement(array, v));
        // Element numbers start at 1. The bare name "arr" evaluates to this number, 2, and not to
        // the element's value 2.5.
        array.uValue.fArray.fCurrent = 2;
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("arr"), &array));
        ValueCell text{};
        ValueParamToText(PStr("abc"), text);
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("t"), &text));
        ValueCell flag{};
        flag.fType = ValueKind::kBoolean;
        flag.uValue.fBoolean = 1;
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("flag"), &flag));
    }
    VKzVariables& Table() { return *fRecord->processVariables; }

    taskuser* fRecord = nullptr;
    Handle fParameters = nullptr;
    MethodContext fContext;
};

} // namespace kztest
