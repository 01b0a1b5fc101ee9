// A small line evaluator for the tests of method runs: constants, variables of the three scopes,
// assignment, + and -, comparisons and parentheses. A leading flow keyword (If, While, the case
// branch, Until) is skipped, so a flow line evaluates its condition. Two names have a meaning of
// their own: an assignment to "raise" raises the runtime error of its value, and a name alone
// as a statement is handed to the test's statement hook (no hook: nothing happens). A read of a
// name for which the read hook answers true takes the hook's cell.
#pragma once

#include <kzmac/MacTypes.h>

#include <functional>
#include <string>
#include <vector>

#include "language/LanguageNames.h"
#include "language/LineExecution.h"

namespace kztest {

class TestLineEvaluator final : public ILineEvaluator {
public:
    // Installs itself, and puts back the evaluator it replaced when it goes.
    TestLineEvaluator();
    ~TestLineEvaluator();
    TestLineEvaluator(const TestLineEvaluator&) = delete;
    TestLineEvaluator& operator=(const TestLineEvaluator&) = delete;

    void RunLine(Handle line, bool statement, ValueCell& result, MethodContext& context) override;

    std::function<void(const std::string& name)> onStatement;
    std::function<bool(const std::string& name, ValueCell& out)> onRead;
    int statements = 0;
    int expressions = 0;

private:
    ILineEvaluator* fKept;
};

// Method lines from texts (a handle of 4-byte line references), tokenized against the structure
// names (may be null); freed with DisposeMethodLines.
Handle MethodLinesOf(const StructureNames* names, const std::vector<std::string>& texts);
// One tokenized line.
Handle TokenizedLine(const StructureNames* names, const std::string& text);
void DisposeMethodLines(Handle lines);

} // namespace kztest
