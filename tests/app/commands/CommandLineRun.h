// Runs built-in commands as a method line does: the line tokenized from text, the command's
// parameters parsed through the application's syntax table and the command run through the real
// dispatcher, into a result cell of the kind the test presets. Process variables given by the
// test can stand in the lines as parameters of a kind no constant has (longs, dates, 8-byte
// integers).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LanguageTestSupport.h"
#include "OperatorCells.h"
#include "toolbox/core/ValueCell.h"

struct MethodContext;
struct taskuser;

namespace kztest {

// What one line gave: the result cell after the command and the runtime error of the call.
struct LineOutcome {
    ValueCell result{};
    int16_t error = 0;
};

// What running command lines needs besides a process: the built-in commands, the language's
// process globals, the command names of the application's resources and the syntax table read
// afresh, and the runtime error dialog's message kept for ShownCommandError. Removed in the
// reverse order.
void InstallCommandLines();
void RemoveCommandLines();
// Runs the tokenized line (a command call and its parameter list) with the result cell preset
// in a method context whose default table descriptor is `defaultTable` (null: none), the
// rest of the context as `shape` has it (null: an empty one); `beforeCall` runs just before
// the call. The line stays the caller's.
LineOutcome RunCommandLine(Handle line, const ValueCell& preset,
                           const std::function<void()>& beforeCall = {},
                           void* defaultTable = nullptr, const MethodContext* shape = nullptr);
// The text the runtime error dialog showed of the last error, "" when none was shown.
std::string ShownCommandError();

class CommandLineTest : public LanguageTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A process variable of that value, for the lines to name.
    void PutVariable(const char* name, const ValueCell& cell);
    // Runs the line (a command call and its parameter list) with the result cell preset;
    // `beforeCall` runs once the line is tokenized, just before the call.
    LineOutcome Run(const std::string& text, const ValueCell& preset,
                    const std::function<void()>& beforeCall = {});
    // The text the runtime error dialog showed of the last error, "" when none was shown.
    std::string ShownError() const;
    // The line run with no runtime error: nothing kept, its text result, its number result.
    void Line(const std::string& line);
    std::string Text(const std::string& line);
    int32_t Long(const std::string& line);

private:
    taskuser* fRecord = nullptr;
};

} // namespace kztest
