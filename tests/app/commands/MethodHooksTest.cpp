// The method hook commands run from method lines inside processes of the scheduler: the error
// method installed, replaced and cleared; the event method starting one event process that runs
// the method for each event that comes, renamed and given a new method by a second install,
// stopped by an empty name; the compiled process started once with its creator's documents; a
// process that cannot be made. The language's side of the event process (its variables and the
// method run by name) is recorded through the shell's interface to it.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "CommandLineRun.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TestLineEvaluator.h"
#include "commands/CommandDialogs.h"
#include "commands/MethodHooks.h"
#include "commands/TextCells.h"
#include "language/ShellLanguageServices.h"
#include "language/ValueCells.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/HookProcesses.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

namespace {

using kztest::LineOutcome;

std::string Text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The text a result cell holds (an inline string or a text).
std::string ResultText(const ValueCell& cell) {
    const std::vector<uint8_t> bytes = TextBytesOf(cell);
    return std::string(bytes.begin(), bytes.end());
}

ValueCell InlineCell(int16_t capacity) {
    ValueCell c{};
    c.fType = ValueKind::kString;
    c.uValue.fString.fSize = capacity;
    return c;
}

// What the event process asks of the language: the methods it runs by name (with the process
// that ran each), and the event variables it sets.
class RecordingLanguage final : public IShellLanguage {
public:
    bool RunMethodByName(ConstStr255Param name) override {
        runs.push_back(Text(name));
        runners.push_back(gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0);
        return true;
    }
    void SetEventVariable(ConstStr255Param name, int32_t value) override {
        variables.push_back(Text(name) + "=" + std::to_string(value));
    }
    std::vector<std::string> runs;
    std::vector<int16_t> runners;
    std::vector<std::string> variables;
};

class Alerts final : public ICommandDialogs {
public:
    void ErrorAlertOS(int16_t item, OSErr err) override { shown.push_back({item, err}); }
    std::vector<std::pair<int16_t, OSErr>> shown;
};

class MethodHooksTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        // The processes start with the application's resources current.
        AppState().applicationResFileRef = fResources->RefNum();
        ASSERT_TRUE(EnsureAppSettingsBlock());
        kztest::InstallCommandLines();
        SetShellLanguage(&language);
        SetCommandDialogs(&alerts);
    }
    void TearDown() override {
        kztest::EndAllScriptedProcesses();
        SetCommandDialogs(nullptr);
        SetShellLanguage(nullptr);
        kztest::RemoveCommandLines();
        fResources.reset();
        ShellTest::TearDown();
    }

    // Runs the lines one a turn in a process of its own (its number in *process), which then
    // lives on until the test ends; answers the results.
    std::vector<LineOutcome> InProcess(std::vector<std::string> lines, const ValueCell& preset,
                                       int16_t* process = nullptr) {
        auto outcomes = std::make_shared<std::vector<LineOutcome>>();
        auto next = std::make_shared<size_t>(0);
        const int16_t n = kztest::StartScriptedProcess("runner", [=] {
            if (*next < lines.size()) {
                Handle line = kztest::TokenizedLine(nullptr, lines[(*next)++]);
                outcomes->push_back(kztest::RunCommandLine(line, preset));
                DisposeHandle(line);
            }
            YieldNow();
            return true;
        });
        EXPECT_GT(n, 0);
        if (process) *process = n;
        kztest::RunPassesUntil([&] { return *next == lines.size(); }, 200);
        kztest::RunPassesUntil({}, 3);
        return *outcomes;
    }
    // Passes until the event process runs (or no longer runs).
    void PassesUntilEventProcess(bool runs) {
        kztest::RunPassesUntil([&] { return (GetEventCallProcess() != 0) == runs; }, 200);
    }
    // Posts an event to the event process.
    void PostToEventProcess(const EventRecord& record) {
        VKzEvent* event = new VKzEvent(record);
        PostMessageNodeToProcess(event, GetEventCallProcess());
        event->Release();
        kztest::RunPassesUntil({}, 5);
    }
    static int32_t LiveProcessesNamed(const char* name) {
        int32_t count = 0;
        for (int16_t n = 1; n <= gProcessRecordCount; ++n)
            if (const taskuser* r = GetLiveProcessRecord(n); r && !r->free && Text(r->name) == name)
                ++count;
        return count;
    }

    RecordingLanguage language;
    Alerts alerts;

private:
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
};

const ValueCell kNoResult{};

// ---- the error method -------------------------------------------------------------------

struct ErrorMethodRow {
    const char* lines[3];
    uint8_t flag;
    const char* stored;
    int16_t capacity; // of the result of Error Method Name, 0: a text
    const char* shown;
};

const ErrorMethodRow kErrorMethodRows[] = {
    {{"Install Error Method(\"Handler\")"}, 1, "Handler", 0, "Handler"},
    {{"Install Error Method(\"First\")", "Install Error Method(\"Second\")"},
     1,
     "Second",
     0,
     "Second"},
    {{"Install Error Method(\"Handler\")", "Install Error Method(\"\")"}, 0, "", 0, ""},
    // 40 characters keep their first 31; a result of capacity 10 takes 10 of them.
    {{"Install Error Method(\"abcdefghijklmnopqrstuvwxyz0123456789ABCD\")"},
     1,
     "abcdefghijklmnopqrstuvwxyz01234",
     10,
     "abcdefghij"},
};

TEST_F(MethodHooksTest, TheErrorMethodIsInstalledReplacedAndClearedForTheRunningProcess) {
    for (const ErrorMethodRow& row : kErrorMethodRows) {
        std::vector<std::string> lines;
        for (const char* l : row.lines)
            if (l) lines.push_back(l);
        lines.push_back("Error Method Name");
        const ValueCell preset = row.capacity ? InlineCell(row.capacity) : ValueCell{};
        int16_t process = 0;
        std::vector<LineOutcome> out = InProcess(lines, preset, &process);
        const taskuser* record = GetLiveProcessRecord(process);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->errorMethodFlag, row.flag) << row.lines[0];
        EXPECT_EQ(Text(record->errorMethodName), row.stored) << "the stored name is kept";
        ASSERT_EQ(out.size(), lines.size());
        EXPECT_EQ(ResultText(out.back().result), row.shown) << row.lines[0];
        if (!row.capacity) DisposeValue(out.back().result);
        // Another process, new, has none.
        out = InProcess({"Error Method Name"}, kNoResult);
        EXPECT_EQ(ResultText(out[0].result), "");
        DisposeValue(out[0].result);
        kztest::EndAllScriptedProcesses();
    }
}

TEST_F(MethodHooksTest, NamesAreCutWithoutSplittingATwoByteCharacter) {
    kzplat::SetTwoByteScript(true);
    InitTwoByteTextFlag(); // as the start-up reads the system script
    const std::string thirty(30, 'a');
    // Character 31 starts a two-byte character: the name keeps 30.
    int16_t process = 0;
    InProcess({"Install Error Method(\"" + thirty + "\x82\x60" "bbb\")"}, kNoResult, &process);
    EXPECT_EQ(Text(GetLiveProcessRecord(process)->errorMethodName), thirty);
    kztest::EndAllScriptedProcesses();
    // A result of capacity 10 whose 10th byte starts one takes 9.
    const std::vector<LineOutcome> out = InProcess(
        {"Install Error Method(\"aaaaaaaaa\x82\x60\")", "Error Method Name"}, InlineCell(10));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(ResultText(out[1].result), "aaaaaaaaa");
    kzplat::SetTwoByteScript(false);
    InitTwoByteTextFlag();
}

// ---- the event method -------------------------------------------------------------------

TEST_F(MethodHooksTest, TheEventMethodRunsInItsOwnProcessForEachEventThatComes) {
    int16_t installer = 0;
    InProcess({"Install Event Method(\"OnEvent\")"}, kNoResult, &installer);
    PassesUntilEventProcess(true);
    ASSERT_NE(GetEventCallProcess(), 0);
    const int16_t number = HookProcesses().eventCallProcessNumber;
    ASSERT_GT(number, 0);
    EXPECT_NE(number, installer);
    EXPECT_EQ(GetLiveProcessRecord(number)->fiberSlot, GetEventCallProcess());
    EXPECT_EQ(LiveProcessesNamed("Event process"), 1); // item 4 of the process names
    EXPECT_TRUE(language.runs.empty()) << "nothing runs before an event comes";

    EventRecord key{};
    key.what = keyDown;
    key.message = 0x2661; // key code 0x26, 'a'
    key.modifiers = shiftKey;
    PostToEventProcess(key);
    ASSERT_EQ(language.runs, std::vector<std::string>{"OnEvent"});
    EXPECT_EQ(language.runners, std::vector<int16_t>{number}) << "it runs in the event process";
    EXPECT_EQ(language.variables,
              (std::vector<std::string>{"Mousedown=0", "Keycode=97",
                                        "Modifiers=" + std::to_string(shiftKey)}));

    // A null event (the wait ran out) runs nothing.
    kztest::RunPassesUntil({}, 5);
    EXPECT_EQ(language.runs.size(), 1u);

    // Event Method Name gives the installed name.
    std::vector<LineOutcome> names = InProcess({"Event Method Name"}, kNoResult);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(ResultText(names[0].result), "OnEvent");
    DisposeValue(names[0].result);
}

TEST_F(MethodHooksTest, ASecondInstallRenamesTheOneEventProcessAndChangesItsMethod) {
    // Both in one turn, before the new process has registered itself: still one process.
    bool done = false;
    kztest::StartScriptedProcess("runner", [&] {
        for (const char* text :
             {"Install Event Method(\"First\")", "Install Event Method(\"Second\"; \"Watcher\")"}) {
            if (done) break;
            Handle line = kztest::TokenizedLine(nullptr, text);
            kztest::RunCommandLine(line, kNoResult);
            DisposeHandle(line);
        }
        done = true;
        YieldNow();
        return true;
    });
    kztest::RunPassesUntil([&] { return done; }, 50);
    PassesUntilEventProcess(true);
    EXPECT_EQ(LiveProcessesNamed("Event process") + LiveProcessesNamed("Watcher"), 1);
    EXPECT_EQ(LiveProcessesNamed("Watcher"), 1);
    EventRecord key{};
    key.what = keyDown;
    key.message = 0x7A10; // a function key: character 16, key code 0x7A
    PostToEventProcess(key);
    EXPECT_EQ(language.runs, std::vector<std::string>{"Second"});
    EXPECT_EQ(language.variables[1], "Keycode=-122");
}

TEST_F(MethodHooksTest, AnEmptyNameStopsTheEventProcessAndTheNameGoesEmpty) {
    InProcess({"Install Event Method(\"OnEvent\")"}, kNoResult);
    PassesUntilEventProcess(true);
    const int16_t number = HookProcesses().eventCallProcessNumber;
    std::vector<LineOutcome> out =
        InProcess({"Install Event Method(\"\")", "Event Method Name"}, kNoResult);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(ResultText(out[1].result), "");
    DisposeValue(out[1].result);
    EXPECT_EQ(Text(HookProcesses().eventCallMethodName), "OnEvent") << "the old name stays";
    kztest::RunPassesUntil(
        [&] {
            kzplat::AdvanceTicks(kEventCallWaitTicks + 1);
            return !IsLiveProcess(number);
        },
        50);
    EXPECT_FALSE(IsLiveProcess(number)) << "it ends after its current wait";
    EXPECT_EQ(GetEventCallProcess(), 0);
    EXPECT_EQ(HookProcesses().eventCallProcessNumber, 0);
    // A new install after it ended makes a new process.
    InProcess({"Install Event Method(\"Again\")"}, kNoResult);
    PassesUntilEventProcess(true);
    EXPECT_NE(GetEventCallProcess(), 0);
    EXPECT_EQ(LiveProcessesNamed("Event process"), 1);
}

TEST_F(MethodHooksTest, AMethodThatDoesNotExistRunsNothingAndTheEventGoesOn) {
    // The language's own run by name: no structure, so no method of that name.
    InstallShellLanguageServices();
    InProcess({"Install Event Method(\"NoSuchMethod\")"}, kNoResult);
    PassesUntilEventProcess(true);
    EventRecord key{};
    key.what = keyDown;
    key.message = 0x0061;
    PostToEventProcess(key);
    EXPECT_NE(GetEventCallProcess(), 0) << "the process goes on waiting";
    EXPECT_TRUE(alerts.shown.empty());
}

// Each allocation of the install in turn fails; where the process cannot be made the alert
// shows once with its message and -9958, no process is recorded and the method stays installed.
struct FailedStartRow {
    const char* line;
    int16_t message;
    const unsigned char* (*method)();
    int16_t (*number)();
};

const FailedStartRow kFailedStartRows[] = {
    {"Install Event Method(\"OnEvent\"; \"Watcher\")", kEventCallProcessFailedMessage,
     [] { return static_cast<const unsigned char*>(HookProcesses().eventCallMethodName); },
     [] { return HookProcesses().eventCallProcessNumber; }},
    {"Start Compiled Process(\"OnEvent\"; \"Watcher\")", kCompiledProcessFailedMessage,
     [] { return static_cast<const unsigned char*>(HookProcesses().compiledProcessMethodName); },
     [] { return HookProcesses().compiledProcessNumber; }},
};

TEST_F(MethodHooksTest, AProcessThatCannotBeMadeShowsTheAlertAndKeepsTheMethod) {
    for (const FailedStartRow& row : kFailedStartRows) {
        SCOPED_TRACE(row.line);
        bool refused = false;
        // The first run fails no allocation: what a command keeps from its first run (its
        // syntax) is made then.
        for (long step = 0; step <= 400 && !refused; ++step) {
            alerts.shown.clear();
            ResetHookProcesses();
            bool done = false;
            kztest::StartScriptedProcess("installer", [&] {
                if (!done) {
                    Handle line = kztest::TokenizedLine(nullptr, row.line);
                    kzplat::FailStep(kzplat::StepKind::Allocation, step);
                    kztest::RunCommandLine(line, kNoResult);
                    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
                    DisposeHandle(line);
                    done = true;
                }
                YieldNow();
                return true;
            });
            kztest::RunPassesUntil([&] { return done; }, 50);
            refused = !alerts.shown.empty();
            if (row.number() != 0) {
                EXPECT_TRUE(alerts.shown.empty());
            }
            if (refused) {
                EXPECT_EQ(Text(row.method()), "OnEvent");
                EXPECT_EQ(alerts.shown, (std::vector<std::pair<int16_t, OSErr>>{
                                            {row.message, kHookProcessFailedError}}));
                EXPECT_EQ(row.number(), 0);
                EXPECT_EQ(LiveProcessesNamed("Watcher"), 0);
            }
            // Whatever was made goes before the next step.
            HookProcesses().eventCallStopFlag = 1;
            kztest::EndAllScriptedProcesses();
            HookProcesses().eventCallStopFlag = 0;
        }
        EXPECT_TRUE(refused) << "some allocation of the process's making failed";
    }
}

// ---- the compiled process ---------------------------------------------------------------

struct CompiledRow {
    int16_t documents[2];
    int16_t handed[2];
};

const CompiledRow kCompiledRows[] = {
    {{0, 0}, {-6, -7}},
    {{12, 14}, {12, 14}},
};

TEST_F(MethodHooksTest, TheCompiledProcessGetsItsCreatorsDocumentsAndMayStartAgain) {
    for (const CompiledRow& row : kCompiledRows) {
        std::vector<int16_t> seen;
        auto documents = std::make_shared<std::vector<int16_t>>();
        const int16_t n = kztest::StartScriptedProcess("creator", [=] {
            gCurrentProcessRecord->documentNumbers[0] = row.documents[0];
            gCurrentProcessRecord->documentNumbers[1] = row.documents[1];
            for (int i = 0; i < 2; ++i) {
                Handle line = kztest::TokenizedLine(nullptr, "Start Compiled Process(\"Run\")");
                kztest::RunCommandLine(line, kNoResult);
                DisposeHandle(line);
                documents->push_back(HookProcesses().compiledProcessDocuments[0]);
                documents->push_back(HookProcesses().compiledProcessDocuments[1]);
            }
            return false;
        });
        ASSERT_GT(n, 0);
        kztest::RunPassesUntil([&] { return documents->size() == 4; }, 200);
        // Without compiled code the process does no work: it has ended by the time its
        // creator goes on, so a second start makes a new one with the same documents.
        EXPECT_EQ(*documents, (std::vector<int16_t>{row.handed[0], row.handed[1], row.handed[0],
                                                    row.handed[1]}));
        EXPECT_EQ(HookProcesses().compiledProcessNumber, 0);
        EXPECT_EQ(LiveProcessesNamed("Compiled process"), 0);
        EXPECT_EQ(HookProcesses().compiledProcessStopFlag, 0);
        kztest::EndAllScriptedProcesses();
    }
    InProcess({"Start Compiled Process(\"\")"}, kNoResult);
    EXPECT_EQ(HookProcesses().compiledProcessStopFlag, 1);
    EXPECT_EQ(Text(HookProcesses().compiledProcessMethodName), "Run");
}

} // namespace
