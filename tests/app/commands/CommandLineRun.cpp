#include "CommandLineRun.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/CommandState.h"
#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/ExpressionEvaluator.h"
#include "language/LineTokens.h"
#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/SyntaxTable.h"
#include "language/Tokenizer.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/CommandLists.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace kztest {

namespace {

// The runtime error dialog's message, as it would show it.
class MessageDialogs final : public IShellDialogs {
public:
    bool RunFormDialogWithTexts(const unsigned char*, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange*) override {
        for (int32_t i = 0; i < count; ++i)
            if (texts[i].variable[0] == 5 && std::memcmp(texts[i].variable + 1, "mess0", 5) == 0)
                message.assign(reinterpret_cast<const char*>(texts[i].text + 1), texts[i].text[0]);
        return false;
    }
    std::string message;
};

MessageDialogs gDialogs;

} // namespace

void InstallCommandLines() {
    RegisterLanguageProcessGlobals();
    InstallBuiltinCommands();
    gLanguageRuntimeError = 0;
    gDialogs.message.clear();
    SetShellDialogs(&gDialogs);
    ForgetSyntaxTable();
    // The command names of the application's resources, for the tokenizer.
    BuildCommandAndThemeLists();
    ForgetCommandNameOffsets();
}

void RemoveCommandLines() {
    ResetCommandLists();
    ForgetCommandNameOffsets();
    SetShellDialogs(nullptr);
    ForgetSyntaxTable();
    SetCurrentMethodContext(nullptr);
    gLanguageRuntimeError = 0;
    ResetCompiledMode();
    RemoveBuiltinCommands();
    UnregisterLanguageProcessGlobals();
}

LineOutcome RunCommandLine(Handle line, const ValueCell& preset,
                           const std::function<void()>& beforeCall, void* defaultTable,
                           const MethodContext* shape) {
    LineOutcome outcome;
    gLanguageRuntimeError = 0;
    gDialogs.message.clear();
    MethodContext context = shape ? *shape : MethodContext{};
    context.currentLine = line;
    context.defaultTableContext = defaultTable;
    LineCursor cursor = MakeLineCursor(line, context);
    MethodToken command;
    ReadToken(&command, &cursor);
    EXPECT_EQ(TokenKindOf(command), kTokenCommand);
    gCurrentCommandNumber = TokenNumber(command);
    outcome.result = preset;
    if (beforeCall) beforeCall();
    CallBuiltinCommand(&outcome.result, &context, &cursor);
    outcome.error = gLanguageRuntimeError;
    gLanguageRuntimeError = 0;
    SetCurrentMethodContext(nullptr);
    return outcome;
}

std::string ShownCommandError() {
    return gDialogs.message;
}

void CommandLineTest::SetUp() {
    LanguageTest::SetUp();
    fRecord = new taskuser;
    fRecord->processVariables = new VKzVariables;
    fRecord->dialogsAllowed = 1;
    gCurrentProcessRecord = fRecord;
    InstallCommandLines();
}

void CommandLineTest::TearDown() {
    RemoveCommandLines();
    gCurrentProcessRecord = nullptr;
    fRecord->processVariables->Release();
    delete fRecord;
    LanguageTest::TearDown();
}

void CommandLineTest::PutVariable(const char* name, const ValueCell& cell) {
    ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, PStr(name), &cell));
}

LineOutcome CommandLineTest::Run(const std::string& text, const ValueCell& preset,
                                 const std::function<void()>& beforeCall) {
    Handle line = TokenizedLine(nullptr, text);
    const LineOutcome outcome = RunCommandLine(line, preset, beforeCall);
    DisposeHandle(line);
    return outcome;
}

std::string CommandLineTest::ShownError() const {
    return ShownCommandError();
}

void CommandLineTest::Line(const std::string& line) {
    EXPECT_EQ(0, Run(line, UndefinedCell()).error) << line;
}

std::string CommandLineTest::Text(const std::string& line) {
    LineOutcome out = Run(line, UndefinedCell());
    EXPECT_EQ(0, out.error) << line;
    uint8_t text[256] = {0};
    ValueToString255(out.result, text);
    DisposeValue(out.result);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

int32_t CommandLineTest::Long(const std::string& line) {
    const LineOutcome out = Run(line, LongCell(0));
    EXPECT_EQ(0, out.error) << line;
    return ValueToLong(out.result);
}

} // namespace kztest
