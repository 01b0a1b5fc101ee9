// The language's own line evaluator, which the process-wide table installs into the line
// execution (LineExecution.h) at start-up: an expression line is evaluated from its first token by
// the expression evaluator (ExpressionEvaluator.h) through a cursor made from the running
// context; a statement line goes to ExecuteStatement.
//
// The evaluator keeps nothing between lines, so one instance serves every start-up; a test may
// put its own in its place (SetLineEvaluator) and the table's reset puts this one back.
#pragma once

#include "language/ExpressionEvaluator.h"

class ILineEvaluator;

// Runs the line at the cursor as a statement. No statement can be run yet: every one raises
// kErrorLineNotRunnable at its first token, so that no statement passes as done unrun.
void ExecuteStatement(LineCursor* cursor);

ILineEvaluator& LanguageLineEvaluator();
void InstallLanguageLineEvaluator();
// Takes it out when it is the one installed.
void RemoveLanguageLineEvaluator();
bool LanguageLineEvaluatorInstalled();
