// Lines tokenized from text run through ExecuteLine with the language's own evaluator: expression
// lines give their value strictly from left to right, statement lines run, every
// faulty line leaves its error, element syntax on a variable without elements follows the strict
// checks, named constants read the constants table, and an alert shown while a line runs stops
// it as a raise would.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "EvaluatorTestSupport.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineExecution.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ShellLanguageServices.h"
#include "language/Statements.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/lifecycle/OpenPreferences.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;
using kztest::PStr;
using kztest::RealCell;
using kztest::TextOfCell;

class LanguageLineEvaluatorTest : public kztest::EvaluatorTest {
protected:
    void SetUp() override {
        kztest::EvaluatorTest::SetUp();
        // Without the strict checks "total" with an index names a variable of its own.
        const ValueCell one = RealCell(1), nine = RealCell(9), four = RealCell(4);
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("total"), &one));
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("total3"), &nine));
        ASSERT_TRUE(FindOrCreateVariable(Table(), PStr("totalx"), &four));
        InstallLanguageLineEvaluator();
    }
    void TearDown() override {
        RemoveLanguageLineEvaluator();
        SetStrictLanguageChecks(false);
        kztest::EvaluatorTest::TearDown();
    }

    struct NumberCase {
        const char* text;
        double value;
    };
    // Each line gives its real without error.
    template <size_t N> void ExpectNumbers(const NumberCase (&cases)[N]) {
        for (const NumberCase& c : cases) {
            SCOPED_TRACE(c.text);
            gLanguageRuntimeError = 0;
            ValueCell result = Run(c.text);
            EXPECT_EQ(gLanguageRuntimeError, 0);
            ASSERT_EQ(result.fType, K::kReal);
            EXPECT_DOUBLE_EQ(result.uValue.fReal, c.value);
            DisposeValue(result);
        }
    }
    // Runs the line tokenized from the text through ExecuteLine, in a method of three
    // parameters; the result is the caller's to release.
    ValueCell Run(const std::string& text, bool statement = false) {
        Handle line = kztest::TokenizedLine(nullptr, text);
        ValueCell result{};
        result.fType = K::kLongint;
        ExecuteLine(nullptr, nullptr, line, statement, &result, 0, 0, nullptr, 3, fParameters,
                    nullptr);
        DisposeHandle(line);
        return result;
    }
};

TEST_F(LanguageLineEvaluatorTest, ATestsOwnEvaluatorTakesItsPlaceForAWhile) {
    EXPECT_TRUE(LanguageLineEvaluatorInstalled());
    EXPECT_EQ(LineEvaluator(), &LanguageLineEvaluator());
    {
        // A test's own evaluator takes its place for a while.
        kztest::TestLineEvaluator own;
        EXPECT_FALSE(LanguageLineEvaluatorInstalled());
    }
    EXPECT_TRUE(LanguageLineEvaluatorInstalled());
    RemoveLanguageLineEvaluator();
    EXPECT_EQ(LineEvaluator(), nullptr);
}

TEST_F(LanguageLineEvaluatorTest, ExpressionLinesGiveTheirValue) {
    const NumberCase cases[] = {
        {"2+3*4", 20}, {"2+(3*4)", 14}, {"-5+2", -3},        {"--5", 5},
        {"$2+$3", 50}, {"arr", 2},      {"arr{3}-arr", 1.5}, {"(->arr{1})->*2", 3},
    };
    ExpectNumbers(cases);
}

TEST_F(LanguageLineEvaluatorTest, NothingToEvaluateIsUndefinedWithoutError) {
    for (const char* text : {"", "$5"}) {
        SCOPED_TRACE(text);
        ValueCell result = Run(text);
        EXPECT_EQ(gLanguageRuntimeError, 0);
        EXPECT_EQ(result.fType, K::kUndefined);
    }
}

TEST_F(LanguageLineEvaluatorTest, TextsAndTheirCharacters) {
    ValueCell result = Run("t\xB2"
                           "2\xB3"
                           "+t");
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(TextOfCell(result), "babc");
    DisposeValue(result);
}

TEST_F(LanguageLineEvaluatorTest, StatementsRunAndAReferenceAloneIsAnError) {
    gLanguageRuntimeError = 0;
    ValueCell result = Run("x:=1", true);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(result.fType, K::kUndefined);
    ValueCell x;
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("x"), &x));
    EXPECT_EQ(x.fType, K::kReal);
    EXPECT_DOUBLE_EQ(x.uValue.fReal, 1);
    result = Run("arr", true);
    EXPECT_EQ(gLanguageRuntimeError, kErrorReferenceWithoutAssignment);
    EXPECT_EQ(result.fType, K::kUndefined);
    gLanguageRuntimeError = 0;
}

// The running method's parameters as statements assign them: $0 is the result, a number past
// the count changes nothing, a computed number must be a number, and a typed parameter converts.
TEST_F(LanguageLineEvaluatorTest, ParametersTakeTheirValuesAndTypedOnesConvert) {
    const struct {
        const char* text;
        int16_t error;
    } lines[] = {
        {"$1:=7", 0},
        {"$0:=$2+1", 0},
        {"$9:=1", 0},
        {"${1+1}:=5", 0},
        {"${\"a\"}:=5", 46},
        {"$1\xB2"
         "1\xB3:=\"a\"",
         8},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.text);
        gLanguageRuntimeError = 0;
        Run(line.text, true);
        EXPECT_EQ(gLanguageRuntimeError, line.error);
    }
    auto cell = [&](int n) { return reinterpret_cast<ValueCell*>(*fParameters)[n]; };
    EXPECT_DOUBLE_EQ(double{cell(1).uValue.fReal}, 7);
    EXPECT_DOUBLE_EQ(double{cell(0).uValue.fReal}, 21);
    EXPECT_DOUBLE_EQ(double{cell(2).uValue.fReal}, 5);
    // $3 typed as a long.
    ValueCell typed{};
    typed.fType = K::kLongint;
    typed.fFiller = 1;
    typed.uValue.fLongint = 30;
    reinterpret_cast<ValueCell*>(*fParameters)[3] = typed;
    gLanguageRuntimeError = 0;
    Run("$3:=2.5", true);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(cell(3).fType, K::kLongint);
    EXPECT_EQ(cell(3).fFiller, 1);
    EXPECT_EQ(int32_t{cell(3).uValue.fLongint}, 2);
    Run("$3:=\"x\"", true);
    EXPECT_EQ(gLanguageRuntimeError, kErrorWrongElementType);
    EXPECT_EQ(int32_t{cell(3).uValue.fLongint}, 2);
    gLanguageRuntimeError = 0;
}

struct ErrorCase {
    const char* text;
    int16_t error;
};

TEST_F(LanguageLineEvaluatorTest, EachFaultyLineLeavesItsError) {
    SetStrictLanguageChecks(true);
    const ErrorCase cases[] = {
        {"t\xB2\"x\"\xB3", kErrorIndexNotNumber},
        {"5\xB2"
         "1\xB3",
         kErrorNotAText},
        {"arr{flag}", kErrorBadElementIndex},
        // A name longer than any name the tokenizer resolves.
        {"abcdefghijklmnopqrstuvwxyzabcdefgh+1", kErrorUnresolvedName},
        {"1:=2", kErrorAssignmentInExpression},
        {"/5", kErrorOperatorWithoutOperand},
        {"total{3}", kErrorNotAnArray},
        {"->total{3}", kErrorNotAnArray},
        {"t\xB2"
         "0\xB3",
         kErrorIndexOutOfRange},
        {"t\xB2"
         "4\xB3",
         kErrorIndexOutOfRange},
        {"arr{9}", kErrorIndexOutOfRange},
        {"->5", kErrorCannotPoint},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        gLanguageRuntimeError = 0;
        ValueCell result = Run(c.text);
        EXPECT_EQ(gLanguageRuntimeError, c.error);
        DisposeValue(result);
    }
}

TEST_F(LanguageLineEvaluatorTest, WithoutStrictChecksAnIndexExtendsTheName) {
    const NumberCase cases[] = {{"total{3}", 9},
                                {"total{1+2}+total", 10},
                                {"(->total{3})->", 9},
                                {"total", 1},
                                // A text index extends the name whatever the checks.
                                {"total{\"x\"}", 4}};
    ExpectNumbers(cases);
    // A variable of the extended name that does not exist is undefined.
    ValueCell result = Run("total{4}");
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(result.fType, K::kUndefined);
}

// A string list of the items, written from the 'STR#' layout.
kztest::Bytes StringList(const std::vector<std::string>& items) {
    kztest::Bytes bytes(2, 0);
    Store16BE(bytes.data(), static_cast<uint16_t>(items.size()));
    for (const std::string& item : items) {
        bytes.push_back(static_cast<uint8_t>(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

TEST_F(LanguageLineEvaluatorTest, NamedConstantsReadTheConstantsTable) {
    constexpr ResType kConstantGroups = 0x4B7A4B23; // 'KzK#'
    kztest::TopResourceFile file;
    file.Add(kConstantGroups, 14990, StringList({"Kz Blue:l:2"}));
    file.Add(kConstantGroups, 15000, StringList({"Kz Late:s:late", "Kz Half:r:1.5"}));
    // Without a table loaded a constant is undefined.
    ValueCell none = Run("Kz Blue");
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(none.fType, K::kUndefined);
    InstallShellLanguageServices();
    LoadConstantTables();
    ASSERT_NE(AppGlobals().constantTable, nullptr);
    ValueCell number = Run("Kz Blue+Kz Half");
    EXPECT_EQ(gLanguageRuntimeError, 0);
    ASSERT_EQ(number.fType, K::kReal);
    EXPECT_DOUBLE_EQ(number.uValue.fReal, 3.5);
    ValueCell text = Run("Kz Late+\"!\"");
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(TextOfCell(text), "late!");
    DisposeValue(text);
    // The table kept its own text.
    ValueCell again = Run("Kz Late");
    EXPECT_EQ(TextOfCell(again), "late");
    DisposeValue(again);
    RemoveShellLanguageServices();
}

// An evaluator that shows the system alert while the line runs, after raising `before` (0: no
// raise) first.
class AlertingEvaluator final : public ILineEvaluator {
public:
    void RunLine(Handle, bool, ValueCell&, MethodContext&) override {
        if (before != 0) RaiseRuntimeErrorAtLine(before);
        LanguageAlerts().ErrorAlertOS(1, -43);
        ran = true;
    }
    int16_t before = 0;
    bool ran = false;
};

TEST_F(LanguageLineEvaluatorTest, AnAlertWhileALineRunsIsItsError) {
    AlertingEvaluator alerting;
    SetLineEvaluator(&alerting);
    gLastError = 0;
    Run("1");
    EXPECT_TRUE(alerting.ran);
    EXPECT_EQ(gLastError, -43);
    // Kept as a raise keeps a negative code.
    EXPECT_EQ(gLanguageRuntimeError, 1043);
    // The first error of the line wins.
    gLanguageRuntimeError = 0;
    alerting.before = kErrorIndexNotNumber;
    Run("1");
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexNotNumber);
    // Outside a method run the alert only leaves the last error.
    gLanguageRuntimeError = 0;
    gLastError = 0;
    LanguageAlerts().ErrorAlertOS(1, -39);
    EXPECT_EQ(gLastError, -39);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    InstallLanguageLineEvaluator();
}

} // namespace
