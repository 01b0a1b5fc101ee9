// Methods of lines tokenized from text run headless with the language's own evaluator: the If
// and While conditions on variables decide which lines run, and the first failing line ends the
// method with its error, which the runtime error dialog, having nobody to answer it, writes on
// standard error.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/FormDialogs.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineExecution.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/Statements.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/Ref32.h"

namespace {

// The language's evaluator, counting the lines it is given.
class CountingEvaluator final : public ILineEvaluator {
public:
    void RunLine(Handle line, bool statement, ValueCell& result, MethodContext& context) override {
        ++(statement ? statements : conditions);
        LanguageLineEvaluator().RunLine(line, statement, result, context);
    }
    int statements = 0;
    int conditions = 0;
};

class MethodErrorsHeadlessTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialogShellServices();
        DialKzSetUnscriptedHandler(nullptr);
        DialKzSetEventSource(false);
        fKept = LineEvaluator();
        SetLineEvaluator(&fEvaluator);
        gLanguageRuntimeError = 0;
        SetProcessLong("a", 2);
        SetProcessLong("b", 0);
    }
    void TearDown() override {
        gLanguageRuntimeError = 0;
        SetLineEvaluator(fKept);
        DialKzSetEventSource(true);
        RemoveDialogShellServices();
        DialKzFixture::TearDown();
    }
    // Runs the method of these lines; answers what it wrote on standard error.
    std::string Run(const std::vector<std::string>& texts) {
        fEvaluator = CountingEvaluator{};
        gLanguageRuntimeError = 0;
        Handle lines = NewHandleClear(Size(texts.size() * 4));
        for (size_t i = 0; i < texts.size(); ++i) {
            Handle line = NewHandleClear(kLineOverhead);
            TokenizeMethodLine(nullptr, nullptr, line,
                               reinterpret_cast<const uint8_t*>(texts[i].data()),
                               int32_t(texts[i].size()), false);
            reinterpret_cast<KzRef32<Handle>*>(*lines)[i].set(line);
        }
        testing::internal::CaptureStderr();
        RunMethodLines(lines, static_cast<int16_t>(-int32_t(texts.size())), nullptr, 0,
                       kNoParameterCells, nullptr, 1);
        std::string said = testing::internal::GetCapturedStderr();
        int32_t count = int32_t(texts.size());
        DisposeHandleList(&lines, &count);
        return said;
    }

    CountingEvaluator fEvaluator;
    ILineEvaluator* fKept = nullptr;
};

struct RunCase {
    const char* what;
    std::vector<std::string> lines;
    int conditions;
    int statements;
    bool fails;
};

TEST_F(MethodErrorsHeadlessTest, ConditionsOnVariablesDecide) {
    const RunCase cases[] = {
        {"an If that holds runs its branch", {"If (a>1)", "a", "End if"}, 1, 1, true},
        {"an If that fails skips it", {"If (a<1)", "a", "End if"}, 1, 0, false},
        {"an Else after a failing If", {"If (a=b)", "a", "Else", "b", "End if"}, 1, 1, true},
        {"a While that fails at once", {"While (b>0)", "b", "End while"}, 1, 0, false},
        {"a While that holds", {"While (a>b)", "b", "End while"}, 1, 1, true},
        {"nested", {"If (a>b)", "While (b#0)", "b", "End while", "End if"}, 2, 0, false},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = Run(c.lines);
        EXPECT_EQ(fEvaluator.conditions, c.conditions);
        EXPECT_EQ(fEvaluator.statements, c.statements);
        EXPECT_EQ(gLanguageRuntimeError, c.fails ? kErrorReferenceWithoutAssignment : 0);
        EXPECT_EQ(!said.empty(), c.fails) << said;
    }
}

// One line on standard error: the report of the first error.
void ExpectOneReport(const std::string& said) {
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST_F(MethodErrorsHeadlessTest, AFailingLineEndsTheMethodWithItsErrorOnStandardError) {
    // The condition fails on a faulty expression: nothing after it runs.
    const std::string first = Run({"If (a+(1:=2))", "a", "End if", "b"});
    EXPECT_EQ(fEvaluator.conditions, 1);
    EXPECT_EQ(fEvaluator.statements, 0);
    EXPECT_EQ(gLanguageRuntimeError, kErrorAssignmentInExpression);
    ExpectOneReport(first);
    // A statement fails at the second line: the third is never given, and the report says why.
    const std::string second = Run({"If (a>1)", "a", "b", "End if"});
    EXPECT_EQ(fEvaluator.statements, 1);
    EXPECT_EQ(gLanguageRuntimeError, kErrorReferenceWithoutAssignment);
    ExpectOneReport(second);
    Str255 message;
    RuntimeErrorMessage(kErrorReferenceWithoutAssignment, 0, nullptr, 0, message);
    const std::string expected(reinterpret_cast<const char*>(message + 1), message[0]);
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(second.find(expected), std::string::npos) << second;
}

} // namespace
