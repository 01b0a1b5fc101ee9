// Host information, the preferences path, help-tip texts, the process and century answers and
// the named semaphores, through the dispatcher.
#include <gtest/gtest.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstddef>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/Semaphores.h"
#include "commands/CommandCall.h"
#include "commands/CommandTable.h"
#include "dbfiles/DatabaseOpenState.h"
#include "language/CompiledMode.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueConversions.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/processes/CpuAccounting.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/VKzEvent.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST(HostInfo, AnswersTheApplicationsResourceFile) {
    const int16_t saved = AppState().applicationResFileRef;
    AppState().applicationResFileRef = 23;
    EngineBlock block{};
    block.fLongint = -1;
    DispatchExternCall(-56, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(block.fLongint), 23);
    EXPECT_EQ(static_cast<uint32_t>(block.fParam2), 0xF0030807u);
    EXPECT_EQ(Value(block.fParam1) & (1 << 27), 0);
    AppState().applicationResFileRef = saved;
}

// Where the path goes: the caller's buffer at fParam3, else fString, never past either.
TEST(PreferencesLocation, ThePathStaysInsideItsBuffer) {
    struct Row {
        bool ownBuffer;
        int32_t capacity;
        int32_t limit; // bytes that may change
    };
    for (const Row& row : {Row{false, 1024, 82}, Row{false, 10, 10}, Row{true, 10, 10},
                           Row{true, 0, 0}, Row{false, -4, 0}}) {
        struct {
            EngineBlock block;
            char guard[64];
        } request;
        std::memset(&request, 0x6B, sizeof request);
        char buffer[64];
        std::memset(buffer, 0x6B, sizeof buffer);
        EngineBlock& block = request.block;
        block.fParam2 = 0x50415448; // 'PATH'
        block.fParam3 =
            row.ownBuffer ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(buffer)) : 0;
        block.fParam4 = row.capacity;
        if (row.ownBuffer && reinterpret_cast<uintptr_t>(buffer) > 0xFFFFFFFFu) continue;
        DispatchExternCall(-115, &block);
        EXPECT_EQ(+block.fError, 0);
        const uint8_t* written = row.ownBuffer ? reinterpret_cast<uint8_t*>(buffer) : block.fString;
        const size_t room = row.ownBuffer ? sizeof buffer : sizeof block.fString;
        for (size_t i = row.limit; i < room; ++i)
            EXPECT_EQ(written[i], 0x6B) << i;
        for (char c : request.guard)
            EXPECT_EQ(c, 0x6B);
        EXPECT_LT(Value(block.fParam4), std::max(row.limit, 1));
    }
}

TEST(HelpTips, TheTextComesFromTheNameWithTheTagElseFromAtMost81Characters) {
    EngineBlock block{};
    std::memset(block.fName, 'n', sizeof block.fName);
    block.fName[0] = 255;
    std::memset(block.fString, 's', sizeof block.fString);
    block.fString[0] = 255; // longer than the field
    Str255 text;
    TipTextOf(block, text);
    EXPECT_EQ(text[0], 81);
    EXPECT_EQ(Text(text), std::string(81, 's'));
    block.fLongint = 0x54495053; // 'TIPS'
    TipTextOf(block, text);
    EXPECT_EQ(Text(text), std::string(255, 'n'));
    DispatchExternCall(-305, &block);
    EXPECT_EQ(+block.fError, 0);
}

TEST(EngineAnswers, RowsOfConstantAnswers) {
    struct Row {
        int32_t selector;
        int16_t error;
        int32_t param1, param2, param3;
    };
    // Fields start at 7; -1 in the row means "left at 7".
    for (const Row& row : {Row{45, 0, 1, 7, 7}, Row{104, 0, 0, 7, 7}, Row{432, 0, 0, 7, 7},
                           Row{174, 0, -1, 0, 7}, Row{21, -1, 7, 7, 7}, Row{119, -1, 7, 10000, 7},
                           Row{186, -1, 7, 10000, 7}, Row{437, -1, 7, 7, 0}, Row{91, 0, 0, 7, 7}}) {
        EngineBlock block{};
        block.fParam1 = block.fParam2 = block.fParam3 = 7;
        DispatchExternCall(-row.selector, &block);
        EXPECT_EQ(+block.fError, row.error) << row.selector;
        EXPECT_EQ(Value(block.fParam1), row.param1) << row.selector;
        EXPECT_EQ(Value(block.fParam2), row.param2) << row.selector;
        EXPECT_EQ(Value(block.fParam3), row.param3) << row.selector;
    }
}

TEST(EngineAnswers, TheCenturyDefaultsTo30And19) {
    ClearDefaultCentury();
    EngineBlock block{};
    DispatchExternCall(531, &block);
    EXPECT_EQ(Value(block.fParam1), 30);
    EXPECT_EQ(Value(block.fParam2), 19);
    SetDefaultCentury(20, 50);
    DispatchExternCall(531, &block);
    EXPECT_EQ(Value(block.fParam1), 50);
    EXPECT_EQ(Value(block.fParam2), 20);
    ClearDefaultCentury();
}

TEST(EngineAnswers, TheStackCheck) {
    EngineBlock enough{};
    enough.fParam1 = 1024;
    DispatchExternCall(-255, &enough);
    EXPECT_EQ(+enough.fError, 0);
    EXPECT_GE(Value(enough.fParam2), 1024);

    kzplat::ScriptDialog(1);
    EngineBlock tooMuch{};
    tooMuch.fParam1 = 0x7FFFFFFF;
    DispatchExternCall(-255, &tooMuch);
    EXPECT_EQ(+tooMuch.fError, -9996);
}

TEST(EngineAnswers, ProcessesThatAreNotLiveAreRefused) {
    for (int32_t selector : {87, 88, 89}) {
        for (int32_t number : {0, -1, 1, 200, 0x7FFFFFFF}) {
            EngineBlock block{};
            block.fParam1 = number;
            block.fParam2 = 5;
            DispatchExternCall(-selector, &block);
            EXPECT_EQ(+block.fError, -1) << selector << " " << number;
        }
    }
}

TEST(Environment, NextWindowKindByLevel) {
    // Kind 6 is kept as 4 on this system version.
    const int32_t kinds[] = {0, 1, 3, 4, 4, 4, 5, 2, 7, 8, 4, 9};
    for (int32_t level = 0; level < 12; ++level) {
        SetNextWindowKind(0);
        EngineBlock block{};
        block.fParam1 = level;
        DispatchExternCall(-357, &block);
        EXPECT_EQ(GetNextWindowKind(), kinds[level]) << level;
    }
    SetNextWindowKind(5);
    for (int32_t level : {12, -1, 1000}) {
        EngineBlock block{};
        block.fParam1 = level;
        DispatchExternCall(-357, &block);
        EXPECT_EQ(GetNextWindowKind(), 5) << level;
    }
    SetNextWindowKind(0);
}

TEST(Environment, NamesComparedAsTheLanguageDoes) {
    struct Row {
        const char* a;
        uint8_t kindA;
        const char* b;
        uint8_t kindB;
        int32_t same;
    };
    for (const Row& row : {Row{"vTotal", 1, "vTotal", 1, 1}, Row{"vTotal", 1, "VTOTAL", 1, 1},
                           Row{"vTotal", 1, "vTotal", 2, 0}, Row{"vTotal", 1, "vTotals", 1, 0},
                           Row{"", 0, "", 0, 1}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.a);
        kztest::SetPascal(block.fString, row.b);
        block.fManyToOne = row.kindA;
        block.fOneToMany = row.kindB;
        DispatchExternCall(-566, &block);
        EXPECT_EQ(Value(block.fParam1), row.same) << row.a << " " << row.b;
    }
}

// The compiled code's variables: TOTAL and COUNT, each at its own place of the process's area,
// and the interprocess <>TOTAL at a third.
Ptr gCompiledArea = nullptr;
void AnswerCompiledNames(void*) {
    auto* request = static_cast<CompiledVariableRequest*>(gCompiledCodeData);
    const std::string name(reinterpret_cast<const char*>(request->name + 1), request->name[0]);
    request->address = name == "TOTAL"     ? gCompiledArea
                       : name == "COUNT"   ? gCompiledArea + 8
                       : name == "<>TOTAL" ? gCompiledArea + 16
                                           : nullptr;
}

TEST(Environment, WhileCompiledNamesAreTheSameVariableWhenTheyResolveAlike) {
    gCompiledArea = NewPtrClear(64);
    ASSERT_NE(gCompiledArea, nullptr);
    gCompiledCodeCallback = AnswerCompiledNames;
    struct Row {
        const char* a;
        uint8_t kindA;
        const char* b;
        uint8_t kindB;
        int32_t same;
    };
    for (const Row& row : {Row{"total", 1, "Total", 1, 1}, Row{"total", 1, "count", 1, 0},
                           Row{"total", 1, "total", 3, 1}, Row{"other", 1, "other", 1, 0},
                           Row{"total", 1, "total", 2, 0}, Row{"total", 2, "Total", 2, 1},
                           Row{"<>total", 2, "total", 2, 1}, Row{"<>total", 1, "total", 2, 1},
                           Row{"count", 2, "count", 2, 0}}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, row.a);
        kztest::SetPascal(block.fString, row.b);
        block.fManyToOne = row.kindA;
        block.fOneToMany = row.kindB;
        DispatchExternCall(-566, &block);
        EXPECT_EQ(Value(block.fParam1), row.same) << row.a << " " << row.b;
    }
    ResetCompiledMode();
    DisposePtr(gCompiledArea);
    gCompiledArea = nullptr;
}

TEST(Environment, NoSpellCheckKit) {
    EngineBlock block{};
    block.fParam1 = 0x55534944; // 'USID'
    block.fParam3 = 0;
    block.fHandle = reinterpret_cast<PA_Handle>(&block);
    DispatchExternCall(-565, &block);
    EXPECT_EQ(Value(block.fHandle), nullptr);
    EXPECT_EQ(Value(block.fParam1), 0);
}

TEST(Environment, EvaluatesATimeFromAtMost81Characters) {
    EngineBlock block{};
    block.fParam1 = 11;
    kztest::SetPascal(block.fString, "01:02:03");
    DispatchExternCall(61, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(block.fLongint), 3723);
    // A kind without a conversion does nothing.
    block.fParam1 = 2;
    DispatchExternCall(61, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(block.fLongint), 3723);
}

class Semaphores : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MakeSemaphoreList();
    }
    void TearDown() override {
        DestroySemaphoreList();
        ShellTest::TearDown();
    }
};

TEST_F(Semaphores, OwnersMustBeLiveProcesses) {
    for (int32_t owner : {0, -1, 1, 300}) {
        EngineBlock block{};
        kztest::SetPascal(block.fName, "lock");
        block.fParam2 = owner;
        DispatchExternCall(602, &block);
        EXPECT_EQ(+block.fError, -2) << owner;
        EXPECT_EQ(Value(block.fParam1), 1) << owner;
    }
    EXPECT_EQ(SemaphoreOwner(kztest::PStr("lock")), 0);
}

// The text views type only within the event message the running process handles: 561 answers
// it, and null while there is none (also outside every process).
TEST_F(Semaphores, TheCurrentEventMessageIsTheRunningProcesss) {
    EngineBlock outside{};
    outside.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0x1234});
    DispatchExternCall(-561, &outside);
    EXPECT_EQ(Value(outside.fHandle), nullptr);
    EventRecord key{};
    key.what = keyDown;
    key.message = 'a';
    auto* message = new VKzEvent(key);
    std::vector<VKzEvent*> answers;
    bool done = false;
    int turns = 0;
    const int16_t n = kztest::StartScriptedProcess("typist", [&] {
        // The first turn runs while the process is being created.
        if (turns++ == 0) return true;
        SchedulerSlot* slot = GetSchedulerSlot(GetCurrentProcessSlot());
        // The test's passes run the process's turns without marking it alive as the
        // application's scheduler does.
        const uint8_t keptAlive = slot->alive;
        slot->alive = 1;
        for (VKzEvent* current : {static_cast<VKzEvent*>(nullptr), message}) {
            VKzEvent* const kept = slot->currentEvent;
            slot->currentEvent = current;
            EngineBlock block{};
            block.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0x1234});
            DispatchExternCall(-561, &block);
            answers.push_back(reinterpret_cast<VKzEvent*>(block.fHandle));
            slot->currentEvent = kept;
        }
        slot->alive = keptAlive;
        done = true;
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([&] { return done; });
    EXPECT_EQ((std::vector<VKzEvent*>{nullptr, message}), answers);
    VKzEvent::Release(message);
}

TEST_F(Semaphores, SetClearAndStateForALiveProcess) {
    const int16_t n = kztest::StartScriptedProcess("holder", [] {
        YieldNow();
        return true;
    });
    ASSERT_GT(n, 0);
    EngineBlock set{};
    kztest::SetPascal(set.fName, "lock");
    set.fParam2 = n;
    DispatchExternCall(602, &set);
    EXPECT_EQ(+set.fError, 0);
    EXPECT_EQ(Value(set.fParam1), 0);
    DispatchExternCall(602, &set);
    EXPECT_EQ(Value(set.fParam1), 0); // already its own

    EngineBlock state{};
    kztest::SetPascal(state.fName, "lock");
    DispatchExternCall(604, &state);
    EXPECT_EQ(+state.fError, 0);
    EXPECT_EQ(Value(state.fParam2), n);

    EngineBlock clear{};
    kztest::SetPascal(clear.fName, "lock");
    clear.fParam2 = n;
    DispatchExternCall(603, &clear);
    EXPECT_EQ(+clear.fError, 0);
    EXPECT_EQ(SemaphoreOwner(kztest::PStr("lock")), 0);
    kztest::EndAllScriptedProcesses();
}

} // namespace

namespace {

// A process record made current for one test, and the open database's state installed.
class HostState {
public:
    HostState() {
        InitDatabaseOpenState(fDatabase);
        fSavedRecord = gCurrentProcessRecord;
    }
    ~HostState() {
        SetOpenDatabase(nullptr);
        gCurrentProcessRecord = fSavedRecord;
    }
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;
    void UseProcess(bool use) { gCurrentProcessRecord = use ? &fRecord : nullptr; }
    void UseDatabase(bool use) { SetOpenDatabase(use ? &fDatabase : nullptr); }
    taskuser fRecord;
    DatabaseOpenState fDatabase;

private:
    taskuser* fSavedRecord = nullptr;
};

void SetName(Str255 name, const std::string& text) {
    name[0] = static_cast<uint8_t>(text.size());
    std::memcpy(name + 1, text.data(), text.size());
}

} // namespace

// The flags and the data file's name: messages, compiled and locked, each on its own.
TEST(HostInfo, FlagsAndTheDataFilesName) {
    struct Row {
        const char* what;
        bool process, hidesMessages, database, compiled, readOnly, dataReadOnly;
        uint32_t param1;
        uint64_t handle;
    };
    const Row rows[] = {
        {"nothing current", false, false, false, false, false, false, 0, 0},
        {"a process that shows messages", true, false, false, false, false, false, 1u << 28, 0},
        {"a process that hides them", true, true, false, false, false, false, 0, 0},
        {"a compiled structure", false, false, true, true, false, false, 1u << 27, 0},
        {"a read-only open", false, false, true, false, true, false, 0, 1u << 30},
        {"data that could not be written", false, false, true, false, false, true, 0, 1u << 30},
        {"all of them", true, false, true, true, true, false, (1u << 28) | (1u << 27), 1u << 30},
    };
    for (const Row& row : rows) {
        HostState state;
        state.UseProcess(row.process);
        state.fRecord.hideMessages = row.hidesMessages;
        state.fDatabase.fHasDataFile = true;
        state.fDatabase.fCompiled = row.compiled;
        state.fDatabase.fReadOnly = row.readOnly;
        state.fDatabase.fDataReadOnly = row.dataReadOnly;
        SetName(state.fDatabase.fDataSpec.name, "Orders.data");
        state.UseDatabase(row.database);
        EngineBlock block{};
        block.fParam1 = -1;
        block.fHandle = reinterpret_cast<PA_Handle>(uintptr_t{0xFFFF});
        std::memcpy(block.fString, "\x03old", 4);
        DispatchExternCall(-56, &block);
        EXPECT_EQ(+block.fError, 0) << row.what;
        EXPECT_EQ(static_cast<uint32_t>(block.fParam1), row.param1) << row.what;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Value(block.fHandle)), row.handle) << row.what;
        EXPECT_EQ(Text(block.fString), row.database ? "Orders.data" : "") << row.what;
        EXPECT_EQ(+block.fOneToMany, 0) << row.what;
    }

    // A data file's name longer than the string field holds is cut to its 81 characters.
    HostState state;
    state.fDatabase.fHasDataFile = true;
    SetName(state.fDatabase.fDataSpec.name, std::string(200, 'd'));
    state.UseDatabase(true);
    EngineBlock block{};
    DispatchExternCall(-56, &block);
    EXPECT_EQ(Text(block.fString), std::string(81, 'd'));
}

// The platform look: the open structure's look setting while a process is current, none for a
// setting of 15 or more.
TEST(EngineAnswers, ThePlatformLook) {
    struct Row {
        bool process;
        bool database;
        uint8_t look;
        int32_t answer;
    };
    for (const Row& row : {Row{false, true, 3, -1}, Row{true, false, 3, 0}, Row{true, true, 3, 3},
                           Row{true, true, 14, 14}, Row{true, true, 15, -1},
                           Row{true, true, 255, -1}, Row{true, true, 0, 0}}) {
        HostState state;
        state.fDatabase.fLook = row.look;
        state.UseDatabase(row.database);
        state.UseProcess(row.process);
        EngineBlock block{};
        block.fParam1 = 77;
        DispatchExternCall(-164, &block);
        EXPECT_EQ(+block.fError, 0);
        EXPECT_EQ(Value(block.fParam1), row.answer) << +row.look << " " << row.process;
    }
}

// Around a system modal dialog updates are not collected and the nesting is counted; the end
// collects them again, one level at a time.
TEST(EngineAnswers, SystemModalDialogsHoldTheUpdates) {
    ASSERT_TRUE(InitWindowTable());
    const int16_t saved = WindowGlobals().updateInhibitCount;
    WindowGlobals().updateInhibitCount = 0;
    const int16_t inhibit = 0;
    ASSERT_TRUE(PendingUpdatesLive());
    EngineBlock block{};
    DispatchExternCall(-147, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_FALSE(PendingUpdatesLive());
    EXPECT_EQ(WindowGlobals().updateInhibitCount, inhibit + 1);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 1);
    DispatchExternCall(-147, &block);
    EXPECT_EQ(WindowGlobals().updateInhibitCount, inhibit + 2);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 2);
    DispatchExternCall(-148, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_TRUE(PendingUpdatesLive());
    EXPECT_EQ(WindowGlobals().updateInhibitCount, inhibit + 1);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 1);
    DispatchExternCall(-148, &block);
    EXPECT_EQ(WindowGlobals().updateInhibitCount, inhibit);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 0);
    // One end too many lowers nothing.
    DispatchExternCall(-148, &block);
    EXPECT_EQ(WindowGlobals().updateInhibitCount, inhibit);
    EXPECT_EQ(GetSchedulerSwitchLockCount(), 0);
    WindowGlobals().updateInhibitCount = saved;
    DisposeWindowTable();
}

namespace {

// What the stand-in for the aggregate commands saw, and what it answers.
struct AggregateRun {
    int runs = 0;
    int16_t command = 0;
    int16_t parameterCount = 0;
    int16_t parameterKind = 0;
    int16_t table = 0;
    int16_t field = 0;
    ValueCell answer{};
};
AggregateRun gAggregate;

// The meter's category while the stand-in ran.
int16_t gCategoryServing = -1;

void AggregateStandIn(CommandCall* call) {
    gCategoryServing = GetCpuAccountingCategory();
    ++gAggregate.runs;
    gAggregate.command = call->commandNumber;
    gAggregate.parameterCount = call->parameterCount;
    const ParsedParameter field = ReadParameterRecord(call->parameters[0]);
    gAggregate.parameterKind = field.kind;
    gAggregate.table = field.field.fTable;
    gAggregate.field = field.field.fField;
    *call->result = gAggregate.answer;
}

double RealOf(const EngineBlock& block, bool extended) {
    if (!extended) return Value(block.fReal);
    extended80 x80;
    std::memcpy(&x80, reinterpret_cast<const uint8_t*>(&block) + offsetof(EngineBlock, fReal),
                sizeof x80);
    return x80tod(&x80);
}

} // namespace

// Called from plug-in code, the dispatcher leaves the plug-in's CPU category while it serves and
// resumes it on exit; any other category it leaves alone.
TEST(AggregateCommands, TheHostsServiceIsNotCountedAsPluginCode) {
    const CommandProc kept = ReplaceCommandImplementation(1, AggregateStandIn);
    struct Row {
        int16_t before, serving;
    };
    for (const Row row : {Row{kCpuCategoryPluginCode, kCpuCategoryNone},
                          Row{kCpuCategoryNone, kCpuCategoryNone}, Row{5, 5}}) {
        gAggregate = AggregateRun{};
        gAggregate.answer.fType = ValueKind::kReal;
        gCategoryServing = -1;
        SetCpuAccountingCategory(row.before);
        EngineBlock block{};
        block.fParam1 = 1;
        block.fTable = 3;
        block.fField = 2;
        DispatchExternCall(-510, &block);
        EXPECT_EQ(gAggregate.runs, 1) << row.before;
        EXPECT_EQ(gCategoryServing, row.serving) << row.before;
        EXPECT_EQ(GetCpuAccountingCategory(), row.before);
    }
    SetCpuAccountingCategory(kCpuCategoryNone);
    ReplaceCommandImplementation(1, kept);
}

// The aggregate commands through the real dispatcher and the command dispatcher: the field is
// the one parameter, the numeric result comes back in fReal, anything else is 0.
TEST(AggregateCommands, TheResultComesBackAsAReal) {
    CommandProc kept[4];
    for (int16_t n = 1; n <= 4; ++n)
        kept[n - 1] = ReplaceCommandImplementation(n, AggregateStandIn);
    const int16_t keptNumber = gCurrentCommandNumber;
    ValueCell* const keptResult = gCommandResultCell;

    struct Row {
        const char* what;
        int32_t command;
        ValueKind kind;
        double value;
        double expected;
        bool runs;
    };
    const Row rows[] = {
        {"sum as a real", 1, ValueKind::kReal, 12.5, 12.5, true},
        {"average of an integer", 2, ValueKind::kInteger, -7, -7, true},
        {"minimum as a long", 3, ValueKind::kLongint, 100000, 100000, true},
        {"maximum as a date", 4, ValueKind::kDate, 1, 0, true},
        {"command 5", 5, ValueKind::kReal, 3, 0, false},
        {"command 0", 0, ValueKind::kReal, 3, 0, false},
        {"a negative command", -1, ValueKind::kReal, 3, 0, false},
    };
    for (const Row& row : rows) {
        for (bool extended : {false, true}) {
            gAggregate = AggregateRun{};
            gAggregate.answer.fType = row.kind;
            if (row.kind == ValueKind::kReal) gAggregate.answer.uValue.fReal = row.value;
            if (row.kind == ValueKind::kInteger)
                gAggregate.answer.uValue.fInteger = static_cast<int16_t>(row.value);
            if (row.kind == ValueKind::kLongint)
                gAggregate.answer.uValue.fLongint = static_cast<int32_t>(row.value);
            EngineBlock block{};
            block.fParam1 = row.command;
            block.fTable = 3;
            block.fField = 2;
            block.fReal = 99;
            DispatchExternCall(extended ? 510 : -510, &block);
            EXPECT_EQ(+block.fError, 0) << row.what;
            EXPECT_EQ(RealOf(block, extended), row.expected) << row.what;
            EXPECT_EQ(gAggregate.runs, row.runs ? 1 : 0) << row.what;
            if (row.runs) {
                EXPECT_EQ(gAggregate.command, row.command) << row.what;
                EXPECT_EQ(gAggregate.parameterCount, 1) << row.what;
                EXPECT_EQ(gAggregate.parameterKind, kParameterField) << row.what;
                EXPECT_EQ(gAggregate.table, 3) << row.what;
                EXPECT_EQ(gAggregate.field, 2) << row.what;
            }
            // The caller's command number and result cell are its own again.
            EXPECT_EQ(gCurrentCommandNumber, keptNumber) << row.what;
            EXPECT_EQ(gCommandResultCell, keptResult) << row.what;
        }
    }
    for (int16_t n = 1; n <= 4; ++n)
        ReplaceCommandImplementation(n, kept[n - 1]);
}
