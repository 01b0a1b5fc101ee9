// Running one tokenized line: the framing every line gets (its result preset, its method context
// made current and its line stored there, the abort check, the compiled hand-over) around the
// statement and expression step, which belongs to the evaluator installed here.
//
// The evaluator is the language's statement and expression machinery; until one is installed a
// line cannot be run and raises error 48, so that no line ever passes as done unrun.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/MethodContext.h"
#include "toolbox/core/ValueCell.h"

// The line cannot be run (no evaluator for it).
constexpr int16_t kErrorLineNotRunnable = 48;
// The process is being aborted.
constexpr int16_t kErrorProcessAborting = 4448;

// The statement and expression step of a line. Errors go to the current error code
// (RuntimeErrors.h); the first one of a line wins.
class ILineEvaluator {
public:
    // statement: run the line as a statement, result stays undefined. Otherwise evaluate it as
    // an expression into result (preset undefined; what the evaluator puts there is the
    // caller's to release). The line and context are the running ones.
    virtual void RunLine(Handle line, bool statement, ValueCell& result,
                         MethodContext& context) = 0;

protected:
    ~ILineEvaluator() = default;
};
// Null: none (every line raises kErrorLineNotRunnable). The evaluator must outlive its
// installation.
void SetLineEvaluator(ILineEvaluator* evaluator);
ILineEvaluator* LineEvaluator();

// Runs the line: presets the result cell to undefined, makes `context` current (one built from
// the other arguments when it is null, its default table number made positive and the form
// context also the one methods run in) with the line as its current line, and puts the previous
// current context back on return. An aborted process gets kErrorProcessAborting. With no error
// pending the line runs: a compiled line (used count -1, current line null while it runs)
// through the compiled-code callback, handed the word at 20 and then the word at 16, any other
// through the evaluator. A null line runs nothing and raises nothing. result may be null in
// statement mode.
void ExecuteLine(void* defaultTableContext, void* secondContext, Handle line, bool statement,
                 ValueCell* result, int16_t contextNumber, uint8_t eventCode, void* entryContext,
                 int16_t parameterCount, Handle parameters, MethodContext* context);
// The same with every context argument taken from the context.
void ExecuteLineInContext(MethodContext& context, Handle line, bool statement, ValueCell* result);
