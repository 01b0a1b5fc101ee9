// The process, plug-in window and digest selectors through the dispatcher: processes started
// for a plug-in function and asked about, window flags, a file's MD5 digest, and external
// windows opened, driven and closed through the real loader and an external-window plug-in
// whose area routines answer from a script.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ExternalWindowPlugin.h"
#include "PascalStrings.h"
#include "PluginFolderFixture.h"
#include "ShellTestSupport.h"
#include "ToolboxFiles.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/PluginFormServices.h"
#include "pluginhost/PluginPrintServices.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessYields.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowDisposal.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/VFile.h"

namespace {

// Exercises selectors by filling an EngineBlock, sending the negated selector number through
// DispatchExternCall and reading the answers back out of the same block. Output fields are often
// primed with an odd value first, so a field the handler wrote can be told from one it left alone.
// One fixture works on files in a test folder, one on scripted processes, and one loads a real
// plug-in bundle and opens its windows through the plug-in's own calls. The process and window
// tables, the launch state and the installed services are global, so the fixtures and tests put
// them back when they end. This helper and the unary plus give the checks a copy of a block field
// instead of a reference to it.
template <typename T> T Value(T v) {
    return v;
}

// Passed as the code format in fParam1 of selector 158; this is the one format these tests expect
// to start a process.
constexpr intptr_t kMach = 0x4D414348; // 'MACH'
// A second format value, used to show that selector 158 answers process number 0 for it and starts
// nothing.
constexpr intptr_t kTransitionVector = 0x54564543;

// Reads up to the terminating zero, so it suits fields answered as C strings, such as fString of
// selector 94 and the digest in fName. Fields holding a length byte first are read with PascalText
// instead.
std::string CText(const uint8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Copies the terminating zero too, hence size plus one. There is no bound check: the text with its
// zero must fit the block field it is written to.
void SetCText(uint8_t* out, const std::string& text) {
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// ---- The digest ----

using FileDigest = kztest::FileTestFolder;

// Each row hashes one file through selector 606. On success fName turns from a Pascal string into
// a C string of 32 hex digits; on an error it has to keep what it held before the call.
TEST_F(FileDigest, TheDigestOfAFileOrTheErrorThatStopsIt) {
    WriteBytes("empty", "");
    WriteBytes("abc", "abc");
    // 70000 bytes is more than two chunks of 32768, which leaves 4464 bytes for the third read.
    // This covers both the full chunks and the short last one.
    std::string big(70000, 'x');
    WriteBytes("big", big);
    struct Row {
        const char* name;
        int16_t error;
        const char* digest; // null: fName unchanged
    } const rows[] = {
        {"missing", -43, nullptr},
        {"empty", 0, "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", 0, "900150983cd24fb0d6963f7d28e17f72"},
        // Read in three chunks: 32768, 32768 and the rest.
        {"big", 0, "bbe08e77a44b51de811b3d30272b9916"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The selector gets the address of this object as a plain integer, so the object has to
        // outlive the call; it is rebuilt for each row.
        VFile file(Colon(row.name), 0x54455854, 0, 0);
        EngineBlock block{};
        block.fParam1 = reinterpret_cast<intptr_t>(&file);
        // Primed so that the missing file's row can show that the name field was not touched.
        kztest::SetPascal(block.fName, "unchanged");
        DispatchExternCall(-606, &block);
        EXPECT_EQ(+block.fError, row.error);
        // Compares the same error as an unsigned 16-bit word: -43 has to read as 65493, the bit
        // pattern a plug-in finds in the field.
        EXPECT_EQ(static_cast<uint16_t>(block.fError), static_cast<uint16_t>(row.error));
        if (row.digest)
            EXPECT_EQ(CText(block.fName), row.digest);
        else
            EXPECT_EQ(kztest::PascalText(block.fName), "unchanged");
    }
}

// The handler gets three addresses that are not live VFile objects: zero, the address of an int,
// and the address of a VFile already deleted. Each has to be answered with an error and an
// unchanged name.
TEST_F(FileDigest, OnlyALiveFileObjectIsRead) {
    WriteBytes("abc", "abc");
    int notAFile = 0;
    auto* gone = new VFile(Colon("abc"), 0x54455854, 0, 0);
    // The address is turned into an integer while the object still exists, because the pointer's
    // own value may not be used after the delete.
    const intptr_t stale = reinterpret_cast<intptr_t>(gone);
    delete gone;
    for (const intptr_t forged : {intptr_t{0}, reinterpret_cast<intptr_t>(&notAFile), stale}) {
        EngineBlock block{};
        block.fParam1 = forged;
        kztest::SetPascal(block.fName, "unchanged");
        DispatchExternCall(-606, &block);
        // 65428 is -108 seen as an unsigned 16-bit word.
        EXPECT_EQ(static_cast<uint16_t>(block.fError), 65428u);
        EXPECT_EQ(kztest::PascalText(block.fName), "unchanged");
    }
}

// ---- Processes ----

int gBodyRuns = 0;
// Its address is handed to the launch selectors as the plug-in function. The counter then tells
// whether the new process really called it, and how many times.
void PluginFunction() {
    ++gBodyRuns;
}

// Clears the launch state on both sides of a test, so that PluginLaunchStateAtStart can show that
// a launch left nothing behind.
class PluginProcesses : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gBodyRuns = 0;
        ResetPluginLaunchState();
    }
    // The launch state and the print session holders are reset before the shell itself is torn
    // down.
    void TearDown() override {
        ResetPluginLaunchState();
        ResetPrintSessionHolders();
        ShellTest::TearDown();
    }
    // Sends selector 158 or 85 with the same function address and a process name. The returned
    // block carries the new process number in fParam1, or 0 when no process was made.
    EngineBlock Launch(int32_t selector, intptr_t format, const std::string& name) {
        EngineBlock block{};
        block.fHandle = reinterpret_cast<PA_Handle>(&PluginFunction);
        block.fParam1 = format;
        block.fParam3 = 0x10000;
        SetCText(block.fString, name);
        DispatchExternCall(-selector, &block);
        return block;
    }
    // A process counts as ended both when its number has no record and when the record is still
    // there but marked free, so a number can be asked about after its process has gone.
    static bool Ended(int16_t n) {
        const TaskUserBasic* record = GetProcessRecord(n);
        return !record || record->free;
    }
};

// Follows one launch from start to end: the process number comes back at once, the record is of
// the plug-in kind, selector 94 gives its name, and the function has run exactly once when the
// process ends.
TEST_F(PluginProcesses, ADirectlyCallableFunctionRunsInAPluginProcessOfItsOwn) {
    const EngineBlock block = Launch(158, kMach, "plug-in work");
    const int16_t n = static_cast<int16_t>(block.fParam1);
    ASSERT_GT(n, 0);
    // The record is read before any scheduler pass is asked for, while the process is certain to
    // be live.
    const taskuser* record = GetLiveProcessRecord(n);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, kProcessKindPlugin);
    EngineBlock info{};
    info.fParam1 = n;
    DispatchExternCall(-94, &info);
    EXPECT_EQ(CText(info.fString), "plug-in work");
    EXPECT_GE(Value(info.fParam2), 0);
    // The body gets its turn only while the scheduler runs, so passes are made until the record is
    // gone or free.
    kztest::RunPassesUntil([&] { return Ended(n); });
    EXPECT_EQ(gBodyRuns, 1);
    EXPECT_TRUE(Ended(n));
    // The launch data must have been used up by the process that started, or a later launch would
    // find it still waiting.
    EXPECT_TRUE(PluginLaunchStateAtStart());
}

// Only code that can be called as it is starts: no glue is ever made for another format.
TEST_F(PluginProcesses, AnyOtherCodeFormatMakesNoProcess) {
    // The record count is compared as well as the answer, so a process made but not reported would
    // be noticed.
    const int16_t before = gProcessRecordCount;
    const EngineBlock block = Launch(158, kTransitionVector, "vector");
    EXPECT_EQ(Value(block.fParam1), 0);
    EXPECT_EQ(gProcessRecordCount, before);
    // The condition is never true, so the passes run to the limit of 5. That gives a process
    // started by mistake the time to call the function before the counter is checked.
    kztest::RunPassesUntil([] { return false; }, 5);
    EXPECT_EQ(gBodyRuns, 0);
    EXPECT_TRUE(PluginLaunchStateAtStart());
}

// The older form's process calls nothing and ends.
TEST_F(PluginProcesses, TheOlderFormsProcessCallsNothing) {
    // Selector 85 gets the same function address as 158 does, so a counter still at 0 shows that
    // the process ignored it.
    const EngineBlock block = Launch(85, 0, "older");
    const int16_t n = static_cast<int16_t>(block.fParam1);
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([&] { return Ended(n); });
    EXPECT_TRUE(Ended(n));
    EXPECT_EQ(gBodyRuns, 0);
    EXPECT_TRUE(PluginLaunchStateAtStart());
}

// The two selectors treat a number outside the table differently: 414 writes a 0 into fManyToOne,
// while 94 leaves the name and fParam2 as they were.
TEST_F(PluginProcesses, InformationAndTheAbortFlagOnlyOfNumbersInTheTable) {
    bool stop = false;
    // The script yields and goes on for as long as it returns true, which keeps the process live
    // until the test sets stop.
    const int16_t n = kztest::StartScriptedProcess("asked", [&] {
        YieldNow();
        return !stop;
    });
    ASSERT_GT(n, 0);
    // The flag is set straight in the record, so selector 414 has to answer from the process
    // table.
    GetLiveProcessRecord(n)->abort = 1;
    EngineBlock dying{};
    dying.fParam1 = n;
    DispatchExternCall(-414, &dying);
    EXPECT_EQ(+dying.fManyToOne, 1);
    // One number below the table, the first one past its count, and one far beyond it.
    for (const intptr_t outside :
         {intptr_t{-1}, intptr_t{gProcessRecordCount + 1}, intptr_t{9999}}) {
        EngineBlock block{};
        block.fParam1 = outside;
        // Primed with 7, so the 0 expected below must have been written by the handler.
        block.fManyToOne = 7;
        DispatchExternCall(-414, &block);
        EXPECT_EQ(+block.fManyToOne, 0) << outside;
        EngineBlock info{};
        info.fParam1 = outside;
        info.fParam2 = 55;
        SetCText(info.fString, "kept");
        DispatchExternCall(-94, &info);
        EXPECT_EQ(CText(info.fString), "kept") << outside;
        EXPECT_EQ(Value(info.fParam2), 55) << outside;
    }
    // The flag is taken back before stop is set, so the process ends by its own script and not by
    // an abort.
    GetLiveProcessRecord(n)->abort = 0;
    stop = true;
    kztest::RunPassesUntil([&] { return Ended(n); });
}

// Windows of another process that go into their close one after another, each well inside the
// span of the one before: the wait restarts for each, but is bounded at one span per window.
TEST_F(PluginProcesses, TheQuitWaitIsBoundedAtOneSpanPerWindow) {
    // With a step of 500 ticks the three windows are marked as closing 500, 1000 and 1500 ticks
    // after the start. The limit checked is three spans of kPluginWindowQuitWait, plus one tick
    // for each window.
    constexpr int kWindows = 3;
    constexpr uint32_t kStep = 500;
    // The script reads this by reference and the test sets it just before the quit begins. Until
    // then the elapsed time is meaningless, but with no entries in the table the script's loop has
    // nothing to mark.
    uint32_t start = 0;
    const int16_t n = kztest::StartScriptedProcess("closing late", [&] {
        const uint32_t elapsed = TickCount() - start;
        for (int16_t i = 1; i <= CountPluginWindows(); ++i)
            if (elapsed >= kStep * i) GetPluginWindowEntry(i)->state = kPluginWindowClosing;
        YieldNow();
        return true;
    });
    ASSERT_GT(n, 0);
    std::vector<WindowRef> windows;
    for (int i = 0; i < kWindows; ++i) {
        windows.push_back(kzplat::NewTestWindow(Rect{100, 100, 200, 300}));
        // Registered under the scripted process's fiber slot, so the windows belong to that
        // process and not to the one that waits for them.
        RegisterWindow(windows.back(), GetLiveProcessRecord(n)->fiberSlot, 1, nullptr, 0);
        // Entries are numbered from 1, so the first window has to get number 1, not 0.
        ASSERT_EQ(AddPluginWindowEntry(windows.back(), nullptr), i + 1);
    }
    start = TickCount();
    ClosePluginWindowsForQuit();
    EXPECT_LE(TickCount() - start, kWindows * (kPluginWindowQuitWait + 1));
    // The script changes only the state and disposes nothing, so the entries are all still there
    // when the wait gives up.
    EXPECT_EQ(CountPluginWindows(), kWindows);
    // The entries go before their windows, so the table does not refer to disposed windows in
    // between.
    DisposePluginWindowTable();
    for (WindowRef w : windows) {
        UnregisterWindow(w);
        DisposeWindow(w);
    }
}

// ---- Print sessions ----

class RecordingPrintSessions final : public IPluginPrintServices {
public:
    // These only count. The test compares the number of sessions begun with the number given back.
    void BeginSession() override { ++begun; }
    void EndSession() override { ++ended; }
    int begun = 0;
    int ended = 0;
};

// 556 and 558 always take the session and answer fParam2 1; 557 gives back only a session the
// calling process took.
TEST_F(PluginProcesses, APluginClosesOnlyThePrintSessionsItsProcessOpened) {
    // Two sessions are opened by the test's process, one close is tried from another process, then
    // three closes follow from the owner. Only two of these four closes may reach the service.
    RecordingPrintSessions sessions;
    SetPluginPrintServices(&sessions);
    for (const int32_t selector : {556, 558}) {
        EngineBlock open{};
        // Primed with 5, so the 0 expected in fParam1 has to come from the handler.
        open.fParam1 = 5;
        DispatchExternCall(-selector, &open);
        EXPECT_EQ(Value(open.fParam1), 0) << selector;
        EXPECT_EQ(Value(open.fParam2), 1) << selector;
    }
    EXPECT_EQ(sessions.begun, 2);
    bool closed = false;
    // This process took no session of its own, so its 557 must not end one that the test's process
    // holds.
    const int16_t other = kztest::StartScriptedProcess("other", [&] {
        EngineBlock close{};
        DispatchExternCall(-557, &close);
        closed = true;
        return false;
    });
    ASSERT_GT(other, 0);
    kztest::RunPassesUntil([&] { return closed; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(sessions.ended, 0);
    // One close more than there were opens: the third finds no session left and must not reach
    // EndSession, so the count stops at 2.
    for (int i = 0; i < 3; ++i) {
        EngineBlock close{};
        DispatchExternCall(-557, &close);
    }
    EXPECT_EQ(sessions.ended, 2);
    // The service object is a local of this test, so the installed pointer is cleared before the
    // object goes out of scope.
    SetPluginPrintServices(nullptr);
    EXPECT_TRUE(PrintSessionHoldersAtStart());
}

// ---- Window flags ----

TEST_F(PluginProcesses, WindowFlagsOnlyOfRegisteredWindows) {
    // The windows are looked up in the window table: a registered one gets its flags and error 0,
    // an unknown address or null gets -1 and a flag of 0.
    const Rect bounds{50, 50, 150, 250};
    WindowRef plain = NewCWindow(nullptr, &bounds, kztest::PStr("w"), true, 0,
                                 reinterpret_cast<WindowRef>(-1), false, 0);
    WindowRef modal = NewCWindow(nullptr, &bounds, kztest::PStr("m"), true, 0,
                                 reinterpret_cast<WindowRef>(-1), false, 0);
    RegisterWindow(plain, 0, kLayerDocument, nullptr, 0);
    RegisterWindow(modal, 0, kLayerModal, nullptr, 0);
    // The plain window is given a modal state but stays in the document layer. Its row still
    // expects focusable 1 and modal 0, so this state must not change either answer.
    SetWindowModalState(plain, true);
    int forged = 0;
    struct Row {
        PA_Handle window;
        int16_t error;
        uint8_t focusable, modal;
    } const rows[] = {
        {reinterpret_cast<PA_Handle>(plain), 0, 1, 0},
        {reinterpret_cast<PA_Handle>(modal), 0, 0, 1},
        {reinterpret_cast<PA_Handle>(&forged), -1, 0, 0},
        {nullptr, -1, 0, 0},
    };
    for (const Row& row : rows) {
        EngineBlock focusable{};
        focusable.fHandle = row.window;
        // Primed with 9, so the flag has to be written even for a refused window, where 0 is
        // expected.
        focusable.fManyToOne = 9;
        DispatchExternCall(-419, &focusable);
        EXPECT_EQ(+focusable.fError, row.error);
        EXPECT_EQ(+focusable.fManyToOne, row.focusable);
        EngineBlock isModal{};
        isModal.fHandle = row.window;
        isModal.fManyToOne = 9;
        DispatchExternCall(-422, &isModal);
        EXPECT_EQ(+isModal.fError, row.error);
        EXPECT_EQ(+isModal.fManyToOne, row.modal);
    }
    for (WindowRef w : {plain, modal}) {
        UnregisterWindow(w);
        DisposeWindow(w);
    }
}

// ---- External windows ----

// Counts the offscreen brackets of the updates.
class RecordingDrawing final : public IShellDrawing {
public:
    // Begin and end are counted apart, so a bracket opened and left open would show as unequal
    // counts.
    void BeginOffscreenDrawingInPort(const Rect*) override { ++begun; }
    void EndOffscreenDrawing() override { ++ended; }
    int begun = 0;
    int ended = 0;
};

// Runs windows through a real loaded bundle, so a call passes from the test into the plug-in, from
// there to the dispatcher, and back to the plug-in's area routine. The fixture owns the loaded
// plug-in and the drawing recorder.
class ExternalWindows : public kztest::ShellTest {
protected:
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        // The platform is reset before the shell is set up, so that what the shell sets up is not
        // wiped again.
        kzplat::ResetForTest();
        ShellTest::SetUp();
        InitWindowKindRegistry();
        fPlugins = std::make_unique<kztest::PluginFolderFixture>(
            "kzextwindows", KZ_EXTERNAL_WINDOW_PLUGIN_BUNDLE, "ExternalWindowPlugin");
        // Exactly one plug-in has to load; without it the opening routine used by Open and Act
        // would not be there to call.
        ASSERT_EQ(1, fPlugins->Loaded());
        InstallPluginHostShellServices();
        SetShellDrawing(&fDrawing);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so its pointer is taken out first and the
        // closing below does not draw into it.
        SetShellDrawing(nullptr);
        // Goes from the last entry to the first, so the numbers still to be visited stay right if
        // an entry goes away with its window.
        for (int16_t n = CountPluginWindows(); n >= 1; --n) {
            WindowRef w = GetPluginWindowEntry(n)->window;
            DisposeHandle(GetPluginWindowEntry(n)->areaRecord);
            // Cleared once the handle is disposed, so nothing that runs while the window is
            // disposed finds a dead handle in the entry.
            GetPluginWindowEntry(n)->areaRecord = nullptr;
            HideAndDisposeWindow(w);
        }
        DisposePluginWindowTable();
        PurgeDeadWindows();
        RemovePluginHostShellServices();
        // The bundle is unloaded only after its windows, the window table and the host services
        // are gone, since those may still refer to its code.
        fPlugins.reset();
        ShellTest::TearDown();
        ::unsetenv("KZ_APP_RSRC");
    }
    // Opens a window for the routine through the plug-in's own PA_OpenPluginWindow, which sends
    // 67; answers the window (null when refused).
    WindowRef Open(const std::string& routine, const std::string& title = "Ext") {
        // The request starts zeroed and the copies stop one byte short of each buffer, so an
        // overlong name is cut but still ends in a zero.
        kzwindowplugin::OpenRequest request{};
        std::strncpy(request.areaRoutine, routine.c_str(), sizeof request.areaRoutine - 1);
        std::strncpy(request.title, title.c_str(), sizeof request.title - 1);
        request.top = 100;
        request.left = 100;
        request.bottom = 200;
        request.right = 300;
        // Primed with -7, so the 0 checked after the call shows that the plug-in stored a last
        // error. This holds for a refused opening too, which answers a null window with error 0.
        request.lastError = -7;
        void* parameters[] = {&request, nullptr};
        CallPluginCommand(kzwindowplugin::kOpenRoutine, parameters, 0, nullptr, false);
        EXPECT_EQ(request.lastError, 0);
        return static_cast<WindowRef>(request.window);
    }
    // Titles or closes the window through the plug-in's own PA_SetPluginWindowTitle or
    // PA_ClosePluginWindow; answers the library's last error.
    int16_t Act(kzwindowplugin::WindowAction action, WindowRef window, const std::string& title) {
        // Uses the same plug-in routine as Open; the action in the request selects titling or
        // closing.
        kzwindowplugin::OpenRequest request{};
        request.action = action;
        request.window = window;
        std::strncpy(request.title, title.c_str(), sizeof request.title - 1);
        request.lastError = -7;
        void* parameters[] = {&request, nullptr};
        CallPluginCommand(kzwindowplugin::kOpenRoutine, parameters, 0, nullptr, false);
        return request.lastError;
    }
    // The last event the window's area heard (its reference is 1000 plus the event).
    static int32_t LastHeard(WindowRef w) {
        // The area data changes with each event, so only the latest one can be seen: 1020 means
        // event 20. A window without an entry gives -1, which is no event.
        const PluginWindowEntry* e = GetPluginWindowEntry(FindPluginWindowIndex(w));
        return e ? static_cast<int32_t>(e->areaData) - 1000 : -1;
    }
    // Queues a press and a release and takes only the press out. The release stays queued, so the
    // code that tracks the drag finds it and ends.
    static EventRecord Drag(Point from, Point to) {
        const uint32_t now = TickCount();
        EventRecord down{};
        down.what = mouseDown;
        down.when = now + 1;
        down.where = from;
        EventRecord up = down;
        up.what = mouseUp;
        up.when = now + 5;
        up.where = to;
        kzplat::PostEvent(down);
        kzplat::PostEvent(up);
        // The press is stamped one tick ahead, so the clock is moved by one to make it due; the
        // release at five ticks is still in the future.
        kzplat::AdvanceTicks(1);
        EventRecord got{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &got));
        return got;
    }
    std::unique_ptr<kztest::PluginFolderFixture> fPlugins;
    RecordingDrawing fDrawing;
};

// Covers the entry made by an opening and the two ways selector 66 finds a window: by its
// reference in fHandle, or by its area data in fLongint when the handle is null.
TEST_F(ExternalWindows, AnOpenedWindowHasItsEntryAndItsTitle) {
    WindowRef w = Open("EW_Plain", "Chart");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsValidWindowPtr(w));
    ASSERT_EQ(CountPluginWindows(), 1);
    const PluginWindowEntry* e = GetPluginWindowEntry(1);
    EXPECT_EQ(e->window, w);
    EXPECT_EQ(kztest::PascalText(e->routineName), "EW_Plain");
    EXPECT_EQ(e->state, kPluginWindowOpen);
    EXPECT_EQ(e->offscreen, 0);
    // The last event after the init was the focus query.
    EXPECT_EQ(LastHeard(w), kPluginEventFocusQuery);
    Str255 title;
    GetWTitle(w, title);
    EXPECT_EQ(kztest::PascalText(title), "Chart");
    // 66 by the window, then by the area data with an empty title.
    EngineBlock byWindow{};
    byWindow.fHandle = reinterpret_cast<PA_Handle>(w);
    kztest::SetPascal(byWindow.fName, "Renamed");
    DispatchExternCall(-66, &byWindow);
    EXPECT_EQ(+byWindow.fShort, 1);
    GetWTitle(w, title);
    EXPECT_EQ(kztest::PascalText(title), "Renamed");
    EngineBlock byData{};
    // fName is left empty here, so this call has to put the default title in place of "Renamed".
    byData.fLongint = static_cast<int32_t>(GetPluginWindowEntry(1)->areaData);
    DispatchExternCall(-66, &byData);
    EXPECT_EQ(+byData.fShort, 1);
    GetWTitle(w, title);
    EXPECT_EQ(kztest::PascalText(title), kztest::PascalText(kPluginWindowDefaultTitle));
    int forged = 0;
    EngineBlock none{};
    none.fHandle = reinterpret_cast<PA_Handle>(&forged);
    none.fLongint = 424242;
    // Neither the forged handle nor 424242 matches a window, so the primed 5 has to become 0, the
    // answer for nothing titled.
    none.fShort = 5;
    DispatchExternCall(-66, &none);
    EXPECT_EQ(+none.fShort, 0);
}

// An init that leaves the area data at 0, or a routine nobody serves, opens nothing.
TEST_F(ExternalWindows, ARefusedOpeningLeavesNoEntryAndNoWindow) {
    // Both counts and the front window are noted first, so a window made and then given up has to
    // be completely gone again.
    const int16_t windows = GetWindowTableCount();
    WindowRef front = FrontWindow();
    for (const char* routine : {"EW_NoInit", "EW_Nobody"}) {
        SCOPED_TRACE(routine);
        EXPECT_EQ(Open(routine), nullptr);
        EXPECT_EQ(CountPluginWindows(), 0);
        // Dead windows are purged before counting, so a window already disposed but not yet
        // cleared out is not taken for a leak.
        PurgeDeadWindows();
        EXPECT_EQ(GetWindowTableCount(), windows);
        EXPECT_EQ(FrontWindow(), front);
    }
}

// Selector 68 gives three answers in fLongint: 1 when the plug-in refused, 2 when the window
// closed, 0 when the handle is no external window.
TEST_F(ExternalWindows, ARefusedCloseSendsActivationAndKeepsTheWindowOpen) {
    WindowRef refusing = Open("EW_Refuses");
    ASSERT_NE(refusing, nullptr);
    EngineBlock close{};
    close.fHandle = reinterpret_cast<PA_Handle>(refusing);
    DispatchExternCall(-68, &close);
    EXPECT_EQ(+close.fLongint, 1);
    EXPECT_TRUE(IsValidWindowPtr(refusing));
    ASSERT_EQ(CountPluginWindows(), 1);
    EXPECT_EQ(LastHeard(refusing), kPluginEventActivated);
    EXPECT_EQ(GetPluginWindowEntry(1)->state, kPluginWindowOpen);

    WindowRef plain = Open("EW_Plain");
    ASSERT_NE(plain, nullptr);
    EngineBlock closePlain{};
    closePlain.fHandle = reinterpret_cast<PA_Handle>(plain);
    DispatchExternCall(-68, &closePlain);
    EXPECT_EQ(+closePlain.fLongint, 2);
    EXPECT_FALSE(IsValidWindowPtr(plain));
    EXPECT_EQ(CountPluginWindows(), 1);
    // A window that is no external one closes nothing.
    int forged = 0;
    // Primed with 9, so the 0 for a forged handle must be written; the refusing window's entry has
    // to stay.
    EngineBlock closeForged{};
    closeForged.fHandle = reinterpret_cast<PA_Handle>(&forged);
    closeForged.fLongint = 9;
    DispatchExternCall(-68, &closeForged);
    EXPECT_EQ(+closeForged.fLongint, 0);
    EXPECT_EQ(CountPluginWindows(), 1);
}

// The library's title and close on live windows: the title is set (the default one for an empty
// title), a plain window closes and leaves its entry, a refusing one stays open and heard the
// activation; a window that is no external one changes nothing.
TEST_F(ExternalWindows, TheLibrarysTitleAndCloseOnLiveWindows) {
    // The same operations as selectors 66 and 68, but called from inside the plug-in, whose last
    // error is what Act returns.
    WindowRef plain = Open("EW_Plain", "First");
    WindowRef refusing = Open("EW_Refuses", "Second");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(refusing, nullptr);
    Str255 title;
    const struct {
        WindowRef window;
        const char* title;
        std::string shown;
    } titles[] = {{plain, "Renamed", "Renamed"},
                  {refusing, "Other", "Other"},
                  {plain, "", kztest::PascalText(kPluginWindowDefaultTitle)}};
    for (const auto& row : titles) {
        EXPECT_EQ(Act(kzwindowplugin::kTitleWindow, row.window, row.title), 0) << row.title;
        GetWTitle(row.window, title);
        EXPECT_EQ(kztest::PascalText(title), row.shown) << row.title;
    }
    int forged = 0;
    const int16_t windows = GetWindowTableCount();
    // What Act returns for a forged window is not checked; the window and entry counts have to
    // stay as they were.
    Act(kzwindowplugin::kTitleWindow, reinterpret_cast<WindowRef>(&forged), "Forged");
    Act(kzwindowplugin::kCloseWindow, reinterpret_cast<WindowRef>(&forged), "");
    EXPECT_EQ(GetWindowTableCount(), windows);
    EXPECT_EQ(CountPluginWindows(), 2);

    // A refusal is no error for the library: the answer is 0, and only the window that is still
    // valid shows that the close did not happen.
    EXPECT_EQ(Act(kzwindowplugin::kCloseWindow, refusing, ""), 0);
    EXPECT_TRUE(IsValidWindowPtr(refusing));
    EXPECT_EQ(LastHeard(refusing), kPluginEventActivated);
    EXPECT_EQ(Act(kzwindowplugin::kCloseWindow, plain, ""), 0);
    EXPECT_FALSE(IsValidWindowPtr(plain));
    ASSERT_EQ(CountPluginWindows(), 1);
    // The refusing window was opened second; once the plain one is gone it is found under number
    // 1.
    EXPECT_EQ(GetPluginWindowEntry(1)->window, refusing);
    GetWTitle(refusing, title);
    EXPECT_EQ(kztest::PascalText(title), "Other");
}

// The rows depend on their order: where a choice is not sent, the event expected is the one left
// by the row before.
TEST_F(ExternalWindows, EditItemsAndCommandMenusReachTheFrontWindow) {
    WindowRef w = Open("EW_Plain");
    ASSERT_NE(w, nullptr);
    struct Row {
        int16_t menu, item;
        bool sent;
        int32_t heard;
    } const rows[] = {
        {262, 8, true, kPluginEventSelectAll},    {262, 3, false, kPluginEventSelectAll},
        {262, 1, true, kPluginEventUndo},         {1500, 2, true, kPluginEventRedo},
        {1500, 6, true, kPluginEventPaste},       {8192, 4, true, kPluginEventMenuCommand},
        {300, 1, false, kPluginEventMenuCommand},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.menu) + "/" + std::to_string(row.item));
        // A menu choice holds the menu in its high word and the item in its low word: 262 and 8
        // give 17170440.
        const int32_t choice = (int32_t{row.menu} << 16) | row.item;
        EXPECT_EQ(SendEditCommandToPluginWindow(choice), row.sent);
        EXPECT_EQ(LastHeard(w), row.heard);
    }
}

// The size query: 121 with 200 × 150 limits the grow, -1 refuses it.
TEST_F(ExternalWindows, TheSizeQueryAnswerLimitsOrRefusesTheGrow) {
    // The window opens 200 wide and 100 high. The drag towards the top left asks for less than the
    // allowed 200 × 150, so the width stays and the height grows from 100 to 150; the refusing
    // window keeps 200 × 100.
    struct Row {
        const char* routine;
        bool resizes;
        int16_t width, height;
    } const rows[] = {
        {"EW_SmallestSize", true, 200, 150},
        {"EW_FixedSize", false, 200, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.routine);
        WindowRef w = Open(row.routine);
        ASSERT_NE(w, nullptr);
        // Point takes the vertical value first, so the press lies 5 short of the corner at 200,
        // 300.
        EXPECT_EQ(GrowPluginWindow(w, Drag(Point{195, 295}, Point{0, 0})), row.resizes);
        Rect content{};
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_EQ(content.right - content.left, row.width);
        EXPECT_EQ(content.bottom - content.top, row.height);
        // A refused grow tracks nothing and can leave the release in the queue. Moving the clock
        // past its time and flushing keeps it out of the next row.
        kzplat::AdvanceTicks(10);
        FlushEvents(everyEvent, 0);
        EXPECT_TRUE(ClosePluginWindow(w, false));
    }
}

// A 1 in the second byte of the answer to event 20 sends the updates offscreen.
TEST_F(ExternalWindows, TheFocusQueryAnswerSendsUpdatesOffscreen) {
    struct Row {
        const char* routine;
        uint8_t offscreen;
        int brackets;
    } const rows[] = {{"EW_Plain", 0, 0}, {"EW_Offscreen", 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.routine);
        // Clears the counts for each row. The assignment keeps the object at its address, so the
        // pointer given to SetShellDrawing stays valid.
        fDrawing = RecordingDrawing{};
        WindowRef w = Open(row.routine);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetPluginWindowEntry(FindPluginWindowIndex(w))->offscreen, row.offscreen);
        UpdatePluginWindow(w);
        EXPECT_EQ(LastHeard(w), kPluginEventUpdate);
        EXPECT_EQ(fDrawing.begun, row.brackets);
        EXPECT_EQ(fDrawing.ended, row.brackets);
        // The update event of the window, through the event handler.
        EventRecord update{};
        update.what = updateEvt;
        // The message has room for only the low 32 bits of the window's address, so the handler
        // has to recognise the window from those.
        update.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w));
        // The current port is noted before the event, because handling an update must leave the
        // caller's port as it was.
        GrafPtr before = nullptr;
        GetPort(&before);
        EXPECT_TRUE(HandlePluginWindowEvent(&update));
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before);
        // Two updates have run by now, one direct and one as an event, so the offscreen window
        // shows 2 brackets and the plain one still 0.
        EXPECT_EQ(fDrawing.begun, 2 * row.brackets);
        EXPECT_TRUE(ClosePluginWindow(w, false));
    }
}

// False tells the caller that the event is still its own to handle. The last event heard shows
// that the external window was not told of it either.
TEST_F(ExternalWindows, EventsOfOtherWindowsAreNotTaken) {
    WindowRef w = Open("EW_Plain");
    ASSERT_NE(w, nullptr);
    const Rect bounds{400, 400, 500, 600};
    WindowRef plain =
        NewCWindow(nullptr, &bounds, kztest::PStr("plain"), true, 0, nullptr, false, 0);
    EventRecord update{};
    update.what = updateEvt;
    update.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plain));
    EXPECT_FALSE(HandlePluginWindowEvent(&update));
    EventRecord click{};
    click.what = mouseDown;
    // Vertical 450, horizontal 500: inside the plain window and outside the external one, which
    // covers 100 to 200 by 100 to 300.
    click.where = Point{450, 500};
    EXPECT_FALSE(HandlePluginWindowEvent(&click));
    EXPECT_EQ(LastHeard(w), kPluginEventFocusQuery);
    // A click in the external window's content reaches it at the local point.
    click.where = Point{150, 200};
    EXPECT_TRUE(HandlePluginWindowEvent(&click));
    EXPECT_EQ(LastHeard(w), kPluginEventMouseDown);
    DisposeWindow(plain);
}

// A window whose plug-in keeps refusing its close: the quit asks, waits at most its bound and
// ends; the idle's close is refused and the window is open again (not left closing).
TEST_F(ExternalWindows, AQuitWithARefusingWindowEndsWithinTheBound) {
    // The state goes from open to close requested during the quit, and back to open once
    // ServicePluginWindows has asked the plug-in and been refused.
    WindowRef w = Open("EW_Refuses");
    ASSERT_NE(w, nullptr);
    const uint32_t start = TickCount();
    ClosePluginWindowsForQuit();
    const uint32_t waited = TickCount() - start;
    // Two ticks of allowance cover the clock moving on around the wait itself.
    EXPECT_LE(waited, kPluginWindowQuitWait + 2);
    ASSERT_EQ(CountPluginWindows(), 1);
    EXPECT_EQ(GetPluginWindowEntry(1)->state, kPluginWindowCloseRequested);
    ServicePluginWindows();
    ASSERT_EQ(CountPluginWindows(), 1);
    EXPECT_EQ(GetPluginWindowEntry(1)->state, kPluginWindowOpen);
    EXPECT_EQ(LastHeard(w), kPluginEventActivated);
    // Asked again, it is not taken for one that is closing, and the wait stays bounded.
    const uint32_t again = TickCount();
    ClosePluginWindowsForQuit();
    EXPECT_LE(TickCount() - again, kPluginWindowQuitWait + 2);
}

} // namespace
