// A process of its own with process variables, for the method lines that call plug-in routines:
// the method-name lookups installed, a line's tokens and value, and the variables by name.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "PascalStrings.h"
#include "language/ExpressionEvaluator.h"
#include "language/MethodCalls.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace kztest {

class RoutineLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMethodNameLookups();
        fProcess = new taskuser;
        fProcess->processVariables = new VKzVariables;
        fSavedProcess = gCurrentProcessRecord;
        gCurrentProcessRecord = fProcess;
        gLanguageRuntimeError = 0;
    }
    void TearDown() override {
        gLanguageRuntimeError = 0;
        SetCurrentMethodContext(nullptr);
        gCurrentProcessRecord = fSavedProcess;
        fProcess->processVariables->Release();
        delete fProcess;
    }

    Handle Line(const std::string& text) {
        Handle line = NewHandleClear(kLineOverhead);
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text.data()),
                           int32_t(text.size()), false);
        return line;
    }
    // The expression's value, released by the caller.
    ValueCell EvaluateCell(const std::string& text) {
        Handle line = Line(text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        ValueCell result;
        EvaluateExpression(&result, &cursor);
        DisposeHandle(line);
        return result;
    }
    // The variable takes the cell; its old value is released.
    void Put(const std::string& name, const ValueCell& cell) {
        ValueCell old{};
        if (GetVariableValueByName(kVariableScopeProcess, PStr(name), &old)) DisposeValue(old);
        SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
    }
    void Clear(const std::string& name) {
        ValueCell undefined{};
        undefined.fType = ValueKind::kUndefined;
        Put(name, undefined);
    }
    // The variable's cell, still the variable's; false when there is none.
    static bool Peek(const std::string& name, ValueCell* cell) {
        return GetVariableValueByName(kVariableScopeProcess, PStr(name), cell);
    }

    taskuser* fProcess = nullptr;
    taskuser* fSavedProcess = nullptr;
    MethodContext fContext;
};

} // namespace kztest
