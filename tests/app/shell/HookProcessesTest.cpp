// The event-call and compiled-code process bodies on the scheduler: what each asks of the
// language and of compiled code from its start to its end, the event variables and the method
// run for each event, the events handed on to the process they belong to, the hidden window
// beside other processes, and the ends (stop flag, cancel, shutting down).
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/HookProcesses.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

using kztest::PStr;

std::string Text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The language as the hook processes see it: every request written down in order.
class RecordingLanguage final : public IShellLanguage {
public:
    void CallCompiledCode(int16_t request) override { log.push_back("compiled " + N(request)); }
    void SetDelimiters(uint8_t field, uint8_t record) override {
        log.push_back("delimiters " + N(field) + " " + N(record));
    }
    void SetEventVariable(ConstStr255Param name, int32_t value) override {
        log.push_back(Text(name) + "=" + N(value));
    }
    bool RunMethodByName(ConstStr255Param name) override {
        const taskuser* r = gCurrentProcessRecord;
        log.push_back("run " + Text(name));
        hiddenWindow = r ? FromRef32As<OpaqueWindowPtr>(r->currentFormWindow) : nullptr;
        return true;
    }
    static std::string N(int32_t v) { return std::to_string(v); }
    std::vector<std::string> log;
    WindowRef hiddenWindow = nullptr;
};

EventRecord Record(uint16_t what, uint32_t message = 0, uint16_t modifiers = 0,
                   Point where = {0, 0}) {
    EventRecord r{};
    r.what = what;
    r.message = message;
    r.modifiers = modifiers;
    r.where = where;
    return r;
}

class HookProcessesTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetShellLanguage(&language);
    }
    void TearDown() override {
        kztest::EndAllScriptedProcesses();
        SetShellLanguage(nullptr);
        ShellTest::TearDown();
    }
    // Another process that yields on every turn (so the hook process is not alone); its slot.
    int16_t Other() { return kztest::StartYieldingProcess(); }
    // A shown document window of the process, in front.
    static void FrontWindowOf(int16_t process, WindowRef* window) {
        const Rect bounds{100, 100, 300, 400};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, window), noErr);
        ShowWindow(*window);
        RegisterWindow(*window, process, 1, nullptr, 0);
        SelectWindow(*window);
    }
    // A hook process made as the commands make it, from inside a process; its number.
    int16_t Start(ProcessEntry body) {
        auto made = std::make_shared<int16_t>(-1);
        kztest::StartScriptedProcess("creator", [made, body] {
            if (*made < 0) *made = CreateProcess(body, 1, 0x10000, PStr("hook"), 0, -10);
            YieldNow();
            return true;
        });
        kztest::RunPassesUntil([&] { return *made >= 0; }, 50);
        return *made;
    }
    void Post(const EventRecord& r) {
        VKzEvent* e = new VKzEvent(r);
        PostMessageNodeToProcess(e, GetEventCallProcess());
        e->Release();
        kztest::RunPassesUntil({}, 5);
    }
    // Passes until process n has ended, the clock moving on a wait's length each pass.
    void UntilEnded(int16_t n) {
        kztest::RunPassesUntil(
            [&] {
                kzplat::AdvanceTicks(kEventCallWaitTicks + 1);
                return !IsLiveProcess(n);
            },
            50);
    }

    RecordingLanguage language;
};

TEST_F(HookProcessesTest, TheEventCallProcessRunsTheMethodForEachEventAndEndsOnItsStopFlag) {
    const int16_t other = Other();
    WindowRef window = nullptr;
    ASSERT_NO_FATAL_FAILURE(FrontWindowOf(other, &window));

    std::memcpy(HookProcesses().eventCallMethodName, "\x07OnEvent", 8);
    EventGlobals().eventCallCancelled = true; // left from an earlier cancel
    const int16_t n = Start(EventCallProcessMain);
    ASSERT_GT(n, 0);
    HookProcesses().eventCallProcessNumber = n;
    kztest::RunPassesUntil([] { return GetEventCallProcess() != 0; }, 50);
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    EXPECT_EQ(GetEventCallProcess(), slot);
    EXPECT_FALSE(EventGlobals().eventCallCancelled);
    EXPECT_EQ(language.log, (std::vector<std::string>{"compiled 11", "delimiters 9 13"}));
    language.log.clear();

    struct Row {
        const char* name;
        EventRecord event;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {"a click in the other process's window",
         Record(mouseDown, 0, optionKey, Point{150, 130}),
         {"Mousex=30", "Mousey=50", "Mouseproc=" + std::to_string(other), "Mousedown=1",
          "Keycode=0", "Modifiers=" + std::to_string(optionKey), "run OnEvent"}},
        {"a key",
         Record(keyDown, 0x0C71, 0),
         {"Mousedown=0", "Keycode=113", "Modifiers=0", "run OnEvent"}},
        {"a function key",
         Record(autoKey, 0x6010, 0),
         {"Mousedown=0", "Keycode=-96", "Modifiers=0", "run OnEvent"}},
        {"an update",
         Record(updateEvt, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))),
         {}},
        {"a mouse up", Record(mouseUp), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        language.log.clear();
        Post(row.event);
        EXPECT_EQ(language.log, row.log);
    }
    // Beside another process the method runs with a hidden window of its own.
    ASSERT_NE(language.hiddenWindow, nullptr);
    EXPECT_FALSE(IsWindowVisible(language.hiddenWindow));
    EXPECT_EQ(GetWindowProcess(language.hiddenWindow), slot);

    language.log.clear();
    HookProcesses().eventCallStopFlag = 1;
    UntilEnded(n);
    EXPECT_FALSE(IsLiveProcess(n));
    EXPECT_EQ(language.log, std::vector<std::string>{"compiled 12"});
    EXPECT_EQ(GetEventCallProcess(), 0);
    EXPECT_EQ(HookProcesses().eventCallProcessNumber, 0);
    EXPECT_FALSE(IsValidWindowPtr(language.hiddenWindow)) << "the hidden window goes with it";
}

TEST_F(HookProcessesTest, WhatTheEventCallProcessHandsOnReachesTheProcessItBelongsTo) {
    const int16_t other = Other();
    WindowRef window = nullptr;
    ASSERT_NO_FATAL_FAILURE(FrontWindowOf(other, &window));
    const int16_t n = Start(EventCallProcessMain);
    HookProcesses().eventCallProcessNumber = n;
    kztest::RunPassesUntil([] { return GetEventCallProcess() != 0; }, 50);
    // The router gives the key to the event-call process, which hands it on.
    VKzEvent* key = new VKzEvent(Record(keyDown, 'x'));
    EventGlobals().typedKeys[0] = 0;
    EXPECT_EQ(GetEventTargetProcess(key), GetEventCallProcess());
    Post(key->GetEventRecord());
    key->Release();
    EXPECT_EQ(Text(EventGlobals().typedKeys), "x") << "typed once";
    std::vector<uint32_t> keys;
    for (VKzEvent* e = GetSchedulerSlot(other)->eventQueue->GetHead(); e; e = e->GetNext()) {
        const EventRecord r = e->GetEventRecord(); // out of the packed record, by value
        const uint32_t message = r.message;
        if (r.what == keyDown) keys.push_back(message);
    }
    EXPECT_EQ(keys, std::vector<uint32_t>{'x'}) << "the key reached the window's owner";
}

struct EndRow {
    const char* name;
    void (*end)();
};

const EndRow kEndRows[] = {
    {"the stop flag", [] { HookProcesses().eventCallStopFlag = 1; }},
    {"a cancel from the keyboard",
     [] {
         EventGlobals().eventCallCancelled = true;
         SetEventCallProcess(0);
     }},
    {"shutting down", [] { AppState().shuttingDown = true; }},
};

TEST_F(HookProcessesTest, TheEventCallProcessEndsWhenStoppedCancelledOrShuttingDown) {
    for (const EndRow& row : kEndRows) {
        SCOPED_TRACE(row.name);
        const int16_t n = Start(EventCallProcessMain);
        HookProcesses().eventCallProcessNumber = n;
        kztest::RunPassesUntil([] { return GetEventCallProcess() != 0; }, 50);
        ASSERT_TRUE(EventCallProcessRuns());
        row.end();
        UntilEnded(n);
        EXPECT_FALSE(EventCallProcessRuns());
        EXPECT_EQ(GetEventCallProcess(), 0);
        AppState().shuttingDown = false;
        HookProcesses().eventCallStopFlag = 0;
        kztest::EndAllScriptedProcesses();
        language.log.clear();
    }
}

TEST_F(HookProcessesTest, TheCompiledProcessHandsItselfToCompiledCodeWithItsCreatorsDocuments) {
    HookProcesses().compiledProcessDocuments[0] = 21;
    HookProcesses().compiledProcessDocuments[1] = 22;
    class DocumentsLanguage final : public IShellLanguage {
    public:
        void CallCompiledCode(int16_t request) override {
            requests.push_back(request);
            if (gCurrentProcessRecord) {
                documents.push_back(gCurrentProcessRecord->documentNumbers[0]);
                documents.push_back(gCurrentProcessRecord->documentNumbers[1]);
            }
        }
        std::vector<int16_t> requests;
        std::vector<int16_t> documents;
    } compiled;
    SetShellLanguage(&compiled);
    const int16_t n = Start(CompiledProcessMain);
    ASSERT_GT(n, 0);
    UntilEnded(n);
    EXPECT_FALSE(IsLiveProcess(n));
    EXPECT_EQ(compiled.requests, (std::vector<int16_t>{11, 12}));
    // Its own documents while compiled code has it; given back before the record closes.
    EXPECT_EQ(compiled.documents, (std::vector<int16_t>{21, 22, 0, 0}));
    SetShellLanguage(&language);
}

TEST_F(HookProcessesTest, WithoutCompiledCodeTheCompiledProcessDoesNoWorkAndEnds) {
    SetShellLanguage(nullptr);
    HookProcesses().compiledProcessDocuments[0] = -6;
    HookProcesses().compiledProcessDocuments[1] = -7;
    const int32_t liveBefore = gLiveProcessCount;
    const int16_t n = Start(CompiledProcessMain);
    ASSERT_GT(n, 0);
    UntilEnded(n);
    EXPECT_FALSE(IsLiveProcess(n));
    EXPECT_EQ(gLiveProcessCount, liveBefore + 1); // only the creator is left
}

} // namespace
