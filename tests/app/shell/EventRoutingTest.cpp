// Event reception and routing: the queueing rules, the targets of clicks and keys, pending
// updates alternating with input, update handlers, the interrupt signal, high-level events and
// posted Carbon events of the text-input and keyboard classes.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/Test.h>

#include <csignal>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/WindowTable.h"

namespace {

WindowRef NewWindowOfClass(WindowClass c, const Rect& r) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(c, 0, &r, &w), noErr);
    ShowWindow(w);
    return w;
}

EventRecord Record(uint16_t what, uint32_t message = 0, uint16_t modifiers = 0,
                   Point where = {0, 0}) {
    EventRecord r{};
    r.what = what;
    r.message = message;
    r.modifiers = modifiers;
    r.where = where;
    r.when = TickCount();
    return r;
}

// The message of a queued event, read out of the packed record by value.
uint32_t MessageOf(const VKzEvent* e) {
    return e->GetEventRecord().message;
}

uint32_t Msg(WindowRef w) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w));
}

class EventRoutingTest : public kztest::ShellTest {
protected:
    // A live process that only yields; answers its slot.
    int16_t Process() { return kztest::StartYieldingProcess(); }
    VKzEventQueue* Queue(int16_t slot) { return GetSchedulerSlot(slot)->eventQueue; }
    std::vector<uint16_t> Kinds(int16_t slot) {
        std::vector<uint16_t> kinds;
        for (VKzEvent* e = Queue(slot)->GetHead(); e; e = e->GetNext())
            kinds.push_back(e->GetEventRecord().what);
        return kinds;
    }
    int16_t Target(const EventRecord& r) {
        VKzEvent* e = new VKzEvent(r);
        const int16_t target = GetEventTargetProcess(e);
        e->Release();
        return target;
    }
};

TEST_F(EventRoutingTest, AnActivateAndADeactivateOfOneWindowCancel) {
    const int16_t s = Process();
    WindowRef a = NewWindowOfClass(kDocumentWindowClass, Rect{100, 100, 200, 200});
    WindowRef b = NewWindowOfClass(kDocumentWindowClass, Rect{300, 300, 400, 400});
    for (uint16_t kind : {uint16_t(activateEvt), kActivationMessageKind}) {
        SCOPED_TRACE(kind);
        PostMessageToProcess(Record(kind, Msg(a), activeFlag), s);
        PostMessageToProcess(Record(kind, Msg(a), 0), s);
        EXPECT_TRUE(Kinds(s).empty());
        PostMessageToProcess(Record(kind, Msg(a), activeFlag), s);
        PostMessageToProcess(Record(kind, Msg(b), 0), s);          // another window
        PostMessageToProcess(Record(kind, Msg(a), activeFlag), s); // the same bit
        EXPECT_EQ(Kinds(s).size(), 3u);
        while (VKzEvent* e = Queue(s)->RemoveHead())
            e->Release();
    }
}

TEST_F(EventRoutingTest, AQueueKeepsAtMost200EventsDroppingItsOldestInputFirst) {
    const int16_t s = Process();
    for (int i = 0; i < 201; ++i)
        PostMessageToProcess(Record(keyDown, uint32_t(i)), s);
    EXPECT_EQ(Queue(s)->GetCount(), 200);
    EXPECT_EQ(MessageOf(Queue(s)->GetHead()), 1u);
    while (VKzEvent* e = Queue(s)->RemoveHead())
        e->Release();
    PostMessageToProcess(Record(mouseDown), s);
    for (int i = 0; i < 200; ++i)
        PostCommandToProcess(s, kQuitCommand, 1);
    EXPECT_EQ(Queue(s)->GetCount(), 200);
    EXPECT_EQ(Queue(s)->GetHead()->GetEventRecord().what, kCommandMessageKind);
}

TEST_F(EventRoutingTest, AnAutoKeyIsQueuedOnceWhateverElseWaits) {
    const int16_t s = Process();
    PostMessageToProcess(Record(nullEvent), s);
    PostMessageToProcess(Record(mouseUp), s);
    PostMessageToProcess(Record(autoKey, 'a'), s);
    PostMessageToProcess(Record(autoKey, 'a'), s);
    EXPECT_EQ(Kinds(s), (std::vector<uint16_t>{nullEvent, mouseUp, autoKey}));
}

TEST_F(EventRoutingTest, PendingUpdatesAlternateWithMouseAndKeyEvents) {
    const int16_t s = Process();
    WindowRef w = NewWindowOfClass(kDocumentWindowClass, Rect{100, 100, 200, 200});
    RegisterWindow(w, s, 1, nullptr, 0);
    const Rect part{0, 0, 10, 10};
    InvalidateWindowRect(w, &part);
    PostMessageToProcess(Record(keyDown, 'a'), s);
    PostMessageToProcess(Record(keyDown, 'b'), s);
    std::string taken;
    for (int i = 0; i < 5; ++i) {
        VKzEvent* e = FindProcessEvent(s, kKzEveryEventMask, true);
        ASSERT_NE(e, nullptr);
        const EventRecord& r = e->GetEventRecord();
        taken += r.what == updateEvt ? 'u' : char(r.message);
        e->Release();
    }
    EXPECT_EQ(taken, "uaubu");
    // A mask without updates takes none.
    PostMessageToProcess(Record(keyDown, 'c'), s);
    VKzEvent* e = FindProcessEvent(s, keyDownMask, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(MessageOf(e), uint32_t('c'));
    e->Release();
    EXPECT_EQ(FindProcessEvent(s, keyDownMask, true), nullptr);
}

TEST_F(EventRoutingTest, KeysGoToTheActiveWindowsOwnerAndEscapeWithControlToNone) {
    const int16_t a = Process();
    const int16_t b = Process();
    WindowRef front = NewWindowOfClass(kDocumentWindowClass, Rect{100, 100, 200, 200});
    WindowRef back = NewWindowOfClass(kDocumentWindowClass, Rect{300, 300, 400, 400});
    RegisterWindow(front, a, 1, nullptr, 0);
    RegisterWindow(back, b, 1, nullptr, 0);
    SelectWindow(front);
    ASSERT_TRUE(SelectAppWindowLayered(back, false, true)); // b's window holds the activation
    MenuRef menu = NewMenu(300, reinterpret_cast<const unsigned char*>("\x04"
                                                                       "Edit"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x06"
                                                            "Knit/K"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x06"
                                                            "Copy/C"));
    InsertMenu(menu, 0);
    struct Case {
        const char* name;
        uint32_t message;
        uint16_t modifiers;
        int16_t target;
    };
    const Case cases[] = {
        {"a plain key", 'x', 0, b},
        {"escape", 0x1B, 0, b},
        {"escape with control", 0x1B, controlKey, 0},
        {"a menu shortcut", 'k', cmdKey, a}, // the front document window
        {"a shifted menu shortcut", 'K', cmdKey | shiftKey, a},
        {"an edit shortcut", 'c', cmdKey, b}, // A, C, V, X and Z stay with the active one
        {"command with option", 'k', cmdKey | optionKey, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Target(Record(keyDown, c.message, c.modifiers)), c.target);
    }
    // The event-call process takes every key until Command-Control-Shift with the key of code 8
    // or 40 cancels it.
    SetEventCallProcess(a);
    EXPECT_EQ(Target(Record(keyDown, 'x')), a);
    EXPECT_EQ(Target(Record(keyDown, 40, cmdKey | controlKey)), a);
    EXPECT_EQ(Target(Record(keyDown, 40, cmdKey | controlKey | shiftKey)), 0);
    EXPECT_TRUE(EventGlobals().eventCallCancelled);
    EXPECT_EQ(GetEventCallProcess(), 0);
    DisposeMenu(menu);
}

TEST_F(EventRoutingTest, AClickOutsideTheModalFocusWindowGoesToItsOwner) {
    const int16_t a = Process();
    const int16_t b = Process();
    WindowRef modal = NewWindowOfClass(kMovableModalWindowClass, Rect{100, 100, 200, 200});
    WindowRef other = NewWindowOfClass(kDocumentWindowClass, Rect{300, 300, 400, 400});
    // The document lies above the modal window (in a group of its own placed in front of the
    // modal layer), so that no modal window above it keeps its clicks back.
    WindowGroupRef group = nullptr;
    ASSERT_EQ(CreateWindowGroup(0, &group), noErr);
    ASSERT_EQ(SendWindowGroupBehind(GetWindowGroup(modal), group), noErr);
    ASSERT_EQ(SetWindowGroup(other, group), noErr);
    RegisterWindow(modal, a, 0, nullptr, 0);
    RegisterWindow(other, b, 0, nullptr, 0);
    const Point inOther{350, 350};
    EXPECT_EQ(Target(Record(mouseDown, 0, 0, inOther)), b);
    SetModalFocusWindow(modal);
    EXPECT_EQ(Target(Record(mouseDown, 0, 0, inOther)), a);
    EXPECT_EQ(Target(Record(kMouseDownLikeKind, 0, 0, Point{5, 500})), a); // the menu bar too
    EXPECT_EQ(Target(Record(keyDown, 'x')), a);
}

TEST_F(EventRoutingTest, ReceivedEventsReachTheQueueOfTheirTarget) {
    const int16_t s = Process();
    WindowRef w = NewWindowOfClass(kDocumentWindowClass, Rect{100, 100, 200, 200});
    RegisterWindow(w, s, 1, nullptr, 0);
    ASSERT_TRUE(SelectAppWindowLayered(w, false, false));
    EventGlobals().defaultProcess = s; // no menu-bar change to announce
    while (VKzEvent* e = Queue(s)->RemoveHead())
        e->Release();
    // The new window's own update comes first and is collected as a pending region.
    EXPECT_TRUE(ReceiveAndDispatchEvents(0));
    EXPECT_TRUE(HasPendingUpdate(w));
    EXPECT_TRUE(Kinds(s).empty());
    // With ticks 0 nothing is waited for.
    const uint32_t now = TickCount();
    EXPECT_FALSE(ReceiveAndDispatchEvents(0));
    EXPECT_EQ(TickCount(), now);
    kzplat::PostEvent(Record(keyDown, 'q'));
    EXPECT_TRUE(ReceiveAndDispatchEvents(0));
    EXPECT_EQ(Kinds(s), (std::vector<uint16_t>{keyDown}));
    // A wait ends with the deadline when nothing comes.
    EXPECT_FALSE(ReceiveAndDispatchEvents(5));
    EXPECT_EQ(TickCount(), now + 5);
}

class StopRecordingDialogs final : public IShellDialogs {
public:
    bool StopProgressWindow() override {
        ++stops;
        return true;
    }
    int stops = 0;
};

TEST_F(EventRoutingTest, AnInterruptSignalStopsTheProgressWindowAndPostsTheQuit) {
    const int16_t s = Process();
    struct sigaction previous {};
    sigaction(SIGINT, nullptr, &previous);
    InstallSignalHandlers();
    std::raise(SIGINT);
    sigaction(SIGINT, &previous, nullptr);
    EXPECT_EQ(gInterruptSignalPending, 1);
    StopRecordingDialogs dialogs;
    SetShellDialogs(&dialogs);
    ReceiveAndDispatchEvents(0);
    SetShellDialogs(nullptr);
    EXPECT_EQ(gInterruptSignalPending, 0);
    EXPECT_EQ(dialogs.stops, 1);
    EXPECT_EQ(GetDefaultProcess(false), s);
    // Becoming the default process announced itself first ('CHTB'), then the quit came.
    ASSERT_EQ(Kinds(s), (std::vector<uint16_t>{kCommandMessageKind, kCommandMessageKind}));
    EXPECT_EQ(MessageOf(Queue(s)->GetHead()), kChangeTableCommand);
    EXPECT_EQ(MessageOf(Queue(s)->GetTail()), kQuitCommand);
    EXPECT_EQ(Queue(s)->GetTail()->GetEventRecord().modifiers, 1);
    // Once seen, the flag is down: no second quit.
    ReceiveAndDispatchEvents(0);
    EXPECT_EQ(Queue(s)->GetCount(), 2);
}

TEST_F(EventRoutingTest, TheQuitAppleEventPostsTheQuitAndGoesToNoProcess) {
    const int16_t s = Process();
    EventRecord quit = Record(kKzHighLevelEventKind, 0x61657674); // 'aevt'
    quit.where.v = 0x7175;                                        // 'qu'
    quit.where.h = 0x6974;                                        // 'it'
    EventGlobals().defaultProcess = s;
    EXPECT_EQ(Target(quit), 0);
    ASSERT_EQ(Kinds(s), (std::vector<uint16_t>{kCommandMessageKind}));
    EXPECT_EQ(MessageOf(Queue(s)->GetHead()), kQuitCommand);
    EXPECT_EQ(Queue(s)->GetHead()->GetEventRecord().modifiers, 0);
}

int gHandlerRuns = 0;

void CountingHandler(WindowRef window, void*) {
    ++gHandlerRuns;
    BeginWindowUpdate(window);
    gLastError = -99; // the handler's error is not the process's
    EndWindowUpdate(window);
}

TEST_F(EventRoutingTest, AnUpdateHandlerRunsInsideTheWaitAndKeepsTheErrorWords) {
    gHandlerRuns = 0;
    WindowRef w = NewWindowOfClass(kDocumentWindowClass, Rect{100, 100, 200, 200});
    int16_t answer = -1;
    int16_t errorAfter = 0;
    const int16_t n = kztest::StartScriptedProcess("drawing", [&] {
        gLastError = 7;
        EventRecord r;
        answer = WaitProcessEvent(kKzEveryEventMask, &r, 5);
        errorAfter = gLastError;
        return false;
    });
    ASSERT_GT(n, 0);
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    RegisterWindow(w, slot, 1, nullptr, 0);
    SetWindowUpdateHandler(w, CountingHandler, nullptr, nullptr, nullptr);
    const Rect all{0, 0, 100, 100};
    InvalidateWindowRect(w, &all);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 20);
    EXPECT_EQ(gHandlerRuns, 1);
    EXPECT_EQ(answer, 0); // the update was consumed
    EXPECT_EQ(errorAfter, 7);
    EXPECT_FALSE(HasPendingUpdate(w));
}

// Carbon events of the text-input and keyboard classes travel in event objects posted to a
// process: the queue holds the very object with its Carbon event, parameters and record, and
// lets go of the Carbon event when the object goes.
TEST_F(EventRoutingTest, PostedTextInputAndKeyboardEventsKeepTheirCarbonEvent) {
    const int16_t s = Process();
    while (VKzEvent* e = Queue(s)->RemoveHead())
        e->Release();
    struct Posted {
        uint32_t eventClass, kind;
        uint16_t what; // the record handed with it; 0: converted from the event
    };
    const Posted posted[] = {
        {0x74657874 /* 'text' */, 2, keyDown}, // Unicode for a key, record of its raw key
        {0x74657874, 1, 44},                   // the inline-input update, kind 44
        {kEventClassKeyboard, kEventRawKeyDown, 0},
    };
    std::vector<EventRef> refs;
    for (const Posted& p : posted) {
        EventRef ref = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, p.eventClass, p.kind, 0, 0, &ref), noErr);
        const UniChar unit = 0x00EA;
        ASSERT_EQ(SetEventParameter(ref, 0x6B756E69 /* 'kuni' */, 0x75747874 /* 'utxt' */,
                                    sizeof unit, &unit),
                  noErr);
        const char ch = 'e';
        SetEventParameter(ref, kEventParamKeyMacCharCodes, typeChar, 1, &ch);
        EventRecord record = Record(p.what, 'e');
        VKzEvent* e = p.what ? new VKzEvent(ref, &record) : new VKzEvent(ref, nullptr);
        ASSERT_NE(e, nullptr);
        PostMessageNodeToProcess(e, s);
        e->Release(); // the queue keeps its own reference
        refs.push_back(ref);
    }
    ASSERT_EQ(Queue(s)->GetCount(), 3);
    const uint16_t kinds[] = {keyDown, 44, keyDown};
    size_t i = 0;
    for (VKzEvent* e = Queue(s)->GetHead(); e; e = e->GetNext(), ++i) {
        EXPECT_EQ(e->GetCarbonEvent(), refs[i]);
        EXPECT_EQ(GetEventClass(e->GetCarbonEvent()), posted[i].eventClass);
        EXPECT_EQ(GetEventKind(e->GetCarbonEvent()), posted[i].kind);
        EXPECT_EQ(e->GetEventRecord().what, kinds[i]);
        EXPECT_EQ(MessageOf(e) & charCodeMask, uint32_t('e'));
        UniChar unit = 0;
        EXPECT_EQ(GetEventParameter(e->GetCarbonEvent(), 0x6B756E69, 0x75747874, nullptr,
                                    sizeof unit, nullptr, &unit),
                  noErr);
        EXPECT_EQ(unit, 0x00EA);
        EXPECT_EQ(GetEventRetainCount(refs[i]), 2u);
    }
    while (VKzEvent* e = Queue(s)->RemoveHead())
        e->Release();
    for (EventRef ref : refs) {
        EXPECT_EQ(GetEventRetainCount(ref), 1u);
        ReleaseEvent(ref);
    }
}

} // namespace
