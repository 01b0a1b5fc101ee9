// Where the expression evaluator finds the call of a built-in command: the evaluator meets
// command tokens, and the command call (CommandCall.h) stands on the evaluator to read their
// parameters, so the call is installed here (by LanguageState's process-wide entry) instead of
// being named by the evaluator.
#pragma once

struct LineCursor;
struct MethodContext;
struct ValueCell;

class ICommandCaller {
public:
    // Runs the command whose number is in gCurrentCommandNumber, its parameters read from the
    // cursor, which stands after the command token; the result goes into *result. Answers
    // whether a call was installed: the default answers false, having done nothing, and the
    // evaluator raises error 48 at the token.
    virtual bool CallBuiltinCommand(ValueCell* result, MethodContext* context, LineCursor* cursor);

protected:
    ~ICommandCaller() = default;
};

// Null puts the default back. The object must outlive its installation.
void SetCommandCaller(ICommandCaller* caller);
ICommandCaller& CommandCaller();
