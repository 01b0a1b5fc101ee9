#include "language/LanguageLineEvaluator.h"

#include "language/LineExecution.h"
#include "language/RuntimeErrors.h"

namespace {

class LanguageEvaluator final : public ILineEvaluator {
public:
    void RunLine(Handle line, bool statement, ValueCell& result, MethodContext& context) override {
        LineCursor cursor = MakeLineCursor(line, context);
        if (statement)
            ExecuteStatement(&cursor);
        else
            EvaluateExpression(&result, &cursor);
    }
};

// Stateless, so one static instance serves every start-up.
LanguageEvaluator gEvaluator;

} // namespace

void ExecuteStatement(LineCursor* cursor) {
    PeekTokenKind(cursor);
    RaiseRuntimeError(kErrorLineNotRunnable, 0, cursor->line, cursor->tokenPosition);
}

ILineEvaluator& LanguageLineEvaluator() {
    return gEvaluator;
}

void InstallLanguageLineEvaluator() {
    SetLineEvaluator(&gEvaluator);
}

void RemoveLanguageLineEvaluator() {
    if (LineEvaluator() == &gEvaluator) SetLineEvaluator(nullptr);
}

bool LanguageLineEvaluatorInstalled() {
    return LineEvaluator() == &gEvaluator;
}
