// The language's own line evaluator, which the process-wide table installs into the line
// execution (LineExecution.h) at start-up: an expression line is evaluated from its first token by
// the expression evaluator (ExpressionEvaluator.h) through a cursor made from the running
// context; a statement line goes to ExecuteStatement.
//
// The evaluator keeps nothing between lines, so one instance serves every start-up; a test may
// put its own in its place (SetLineEvaluator) and the table's reset puts this one back.
#pragma once

#include <cstdint>

#include "language/ExpressionEvaluator.h"

class ILineEvaluator;

// How ExecuteStatement runs: the statement at the cursor, or nothing (a line that is none).
constexpr int16_t kStatementRun = 0;
constexpr int16_t kStatementNone = 1;

// Runs the statement at the cursor: an assignment (a reference, with a character index when
// one follows, then ":=" and the value), a built-in command, a project method (whose pointer
// result followed by "->" names the place assigned to) or a plug-in routine. The line ends at
// its end, at a comment, or at an unresolved name (error 48). A reference that nothing is
// assigned to, and a call after a reference, raise 37. Once an error is raised nothing more of
// the line runs.
void ExecuteStatement(int16_t mode, LineCursor* cursor);

ILineEvaluator& LanguageLineEvaluator();
void InstallLanguageLineEvaluator();
// Takes it out when it is the one installed.
void RemoveLanguageLineEvaluator();
bool LanguageLineEvaluatorInstalled();
