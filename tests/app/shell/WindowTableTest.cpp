// The window table: its growth, layer kinds, layered activation, ownership, showing and
// pending updates.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <vector>

#include "ShellTestSupport.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/windows/WindowTable.h"

namespace {

// The window is shown before the caller registers it, so this showing happens while the table does
// not know it. Tests that watch the showing itself call CreateNewWindow directly. The check is an
// EXPECT because a fatal assertion cannot stand in a function that returns a value.
WindowRef NewWindowOfClass(WindowClass c, const Rect& r = Rect{100, 100, 200, 200}) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(c, 0, &r, &w), noErr);
    ShowWindow(w);
    return w;
}

// The system keeps each class in its layer; a group of its own, placed right in front of the
// other window's group, puts a window of any class above it.
void PutRightInFront(WindowRef above, WindowRef below) {
    WindowGroupRef group = nullptr;
    ASSERT_EQ(CreateWindowGroup(0, &group), noErr);
    // The group that moves is the one of the window below: it goes behind the new group, which
    // leaves the new one directly in front of it.
    ASSERT_EQ(SendWindowGroupBehind(GetWindowGroup(below), group), noErr);
    ASSERT_EQ(SetWindowGroup(above, group), noErr);
    ASSERT_EQ(FrontWindow(), above);
}

class WindowTableTest : public kztest::ShellTest {
protected:
    int16_t Process() { return kztest::StartYieldingProcess(); }
    // The activation messages queued for a slot: +window for an activation, -window for a
    // deactivation.
    std::vector<int64_t> Activations(int16_t slot) {
        // Empties the whole queue and drops events of other kinds, so each call reports only what
        // came since the last one. The order is kept: a change from first to second in one process
        // reads {-first, +second}.
        std::vector<int64_t> out;
        VKzEventQueue* q = GetSchedulerSlot(slot)->eventQueue;
        while (VKzEvent* e = q->RemoveHead()) {
            const EventRecord& r = e->GetEventRecord();
            if (r.what == kActivationMessageKind)
                out.push_back((r.modifiers & activeFlag) ? int64_t(r.message)
                                                         : -int64_t(r.message));
            // An event taken off the queue belongs to the caller, which has to release it.
            e->Release();
        }
        return out;
    }
};

TEST_F(WindowTableTest, TheEleventhWindowGrowsTheTableTo20) {
    EXPECT_EQ(GetWindowTableCapacity(), 10);
    std::vector<WindowRef> windows;
    for (int i = 0; i < 11; ++i) {
        windows.push_back(NewWindowOfClass(kDocumentWindowClass));
        RegisterWindow(windows.back(), 0, 0, nullptr, 0);
        // The tenth window (i = 9) fills the table at 10; only the eleventh (i = 10) makes it grow
        // to 20.
        EXPECT_EQ(GetWindowTableCapacity(), i < 10 ? 10 : 20);
    }
    EXPECT_EQ(GetWindowTableCount(), 11);
    EXPECT_EQ(GetWindowTableEntry(11)->window, windows[10]);
    // Removing entry 1 moves the others down, so positions kept from before a removal no longer
    // name the same window.
    UnregisterWindow(windows[0]);
    EXPECT_EQ(GetWindowTableEntry(1)->window, windows[1]); // packed
}

TEST_F(WindowTableTest, LayerKindsFromTheGroupElseTheClass) {
    struct Case {
        WindowClass windowClass;
        // Expected both from the window itself and, once it is registered, from its table entry.
        // In these cases the kinds 1, 3 and 4 can be activated and 0, 2, 8 and 9 cannot.
        int32_t kind;
        bool activatable;
    };
    const Case cases[] = {
        {kDocumentWindowClass, 1, true},     {kPlainWindowClass, 1, true},
        {kFloatingWindowClass, 3, true},     {kAlertWindowClass, 4, true},
        {kMovableAlertWindowClass, 4, true}, {kModalWindowClass, 4, true},
        {kMovableModalWindowClass, 4, true}, {kSheetWindowClass, 4, true},
        {kUtilityWindowClass, 9, false},     {kHelpWindowClass, 8, false},
        {kToolbarWindowClass, 2, false},     {kOverlayWindowClass, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowClass);
        WindowRef w = NewWindowOfClass(c.windowClass);
        EXPECT_EQ(GetWindowLayerKind(w), c.kind);
        // A type of 0 leaves the table to work out the type, which then equals the layer kind just
        // checked.
        RegisterWindow(w, 0, 0, nullptr, 0);
        EXPECT_EQ(GetWindowTypeCode(w), c.kind);
        EXPECT_EQ(IsWindowActivatable(w), c.activatable);
    }
    // A document window put into the floating group is floating.
    WindowRef w = NewWindowOfClass(kDocumentWindowClass);
    // The group wins over the class: by its class alone this window would be of kind 1.
    SetWindowGroup(w, GetWindowGroupOfClass(kFloatingWindowClass));
    EXPECT_EQ(GetWindowLayerKind(w), 3);
    EXPECT_TRUE(IsAuxiliaryLayerWindow(w));
    // Class 21 is never registered.
    WindowRef skipped = NewWindowOfClass(kUnregisteredWindowClass);
    RegisterWindow(skipped, 0, 0, nullptr, 0);
    EXPECT_EQ(FindWindowRecord(skipped, nullptr, false), 0);
}

TEST_F(WindowTableTest, LayerKindsOfWindowDefinitions) {
    struct Case {
        int16_t procID;
        // A kind given by the caller; 0 means that the procID decides.
        int32_t given;
        int32_t kind;
    };
    // The floating ranges are 720 to 735 and 1984 to 1999, with their neighbours 736 and 1983
    // falling back to 1, as negative numbers do. The last case shows that a given kind wins:
    // procID 1 alone yields 4, but with 7 given the result is 7.
    const Case cases[] = {{1, 0, 4},    {5, 0, 4},    {255, 0, 8},  {720, 0, 3},
                          {735, 0, 3},  {1984, 0, 3}, {1999, 0, 3}, {736, 0, 1},
                          {1983, 0, 1}, {-3, 0, 1},   {0, 0, 1},    {1, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(LayerKindFromProcID(c.procID, c.given), c.kind) << c.procID;
}

TEST_F(WindowTableTest, OnlySmallerTypesAboveAWindowKeepItFromBecomingActive) {
    const int16_t a = Process();
    const int16_t b = Process();
    struct Case {
        const char* name;
        WindowClass above;
        WindowClass below;
        bool becomesActive;
    };
    // The types decide. A document (1) above a modal (4) is smaller and blocks it; a floating
    // window (3) or a modal (4) above a document (1) is larger and does not.
    const Case cases[] = {
        {"a document above a modal", kDocumentWindowClass, kMovableModalWindowClass, false},
        {"a floating window above a document", kFloatingWindowClass, kDocumentWindowClass, true},
        {"a modal above a document", kMovableModalWindowClass, kDocumentWindowClass, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRef below = NewWindowOfClass(c.below);
        WindowRef above = NewWindowOfClass(c.above);
        PutRightInFront(above, below);
        RegisterWindow(below, b, 0, nullptr, 0);
        RegisterWindow(above, a, 0, nullptr, 0);
        // Throws away whatever the setting up queued, so that the lists below hold only the
        // effects of the selections.
        Activations(a);
        Activations(b);
        // Without force the call may refuse; its result says whether the window became active.
        EXPECT_EQ(SelectAppWindowLayered(below, false, false), c.becomesActive);
        EXPECT_EQ(IsActiveWindow(below), c.becomesActive);
        if (c.becomesActive) {
            EXPECT_EQ(GetActiveWindow(), below);
            EXPECT_EQ(GetUserFocusWindow(), below);
            EXPECT_EQ(Activations(b), (std::vector<int64_t>{int64_t(uintptr_t(below))}));
        }
        // Forced, it becomes active in any case; the one active before is told first.
        ASSERT_TRUE(SelectAppWindowLayered(above, false, true));
        EXPECT_TRUE(IsActiveWindow(above));
        EXPECT_FALSE(IsActiveWindow(below));
        if (c.becomesActive) {
            // The queue of b was emptied after its activation, so the deactivation stands alone
            // here.
            EXPECT_EQ(Activations(b), (std::vector<int64_t>{-int64_t(uintptr_t(below))}));
        }
        // This list covers everything since the queues were emptied, so it also shows that a was
        // sent nothing while the window below was being selected.
        EXPECT_EQ(Activations(a), (std::vector<int64_t>{int64_t(uintptr_t(above))}));
        // Both windows go before the next case, whose own pair would otherwise be stacked among
        // leftovers.
        HideAndDisposeWindow(above);
        HideAndDisposeWindow(below);
        PurgeDeadWindows();
    }
}

TEST_F(WindowTableTest, TheModalFocusWindowIsTheActiveOne) {
    WindowRef doc = NewWindowOfClass(kDocumentWindowClass);
    WindowRef modal = NewWindowOfClass(kMovableModalWindowClass);
    RegisterWindow(doc, 0, 0, nullptr, 0);
    RegisterWindow(modal, 0, 0, nullptr, 0);
    SetModalFocusWindow(modal);
    EXPECT_EQ(GetActiveWindow(), modal);
    // Even a forced selection is refused while another window has the modal focus; the modal
    // window itself needs no force.
    EXPECT_FALSE(SelectAppWindowLayered(doc, false, true));
    EXPECT_TRUE(SelectAppWindowLayered(modal, false, false));
    // Unregistering the window also clears the modal focus, so no window that has left the table
    // goes on blocking the others.
    UnregisterWindow(modal);
    EXPECT_EQ(GetModalFocusWindow(), nullptr);
}

TEST_F(WindowTableTest, ChangingAnOwnerChangesOnlyThatWindow) {
    const int16_t a = Process();
    const int16_t b = Process();
    WindowRef first = NewWindowOfClass(kDocumentWindowClass);
    WindowRef second = NewWindowOfClass(kDocumentWindowClass);
    RegisterWindow(first, a, 0, nullptr, 0);
    RegisterWindow(second, a, 0, nullptr, 0);
    SetWindowOwner(second, b);
    EXPECT_EQ(GetWindowProcess(first), a);
    EXPECT_EQ(GetWindowProcess(second), b);
    // A window of a slot that is not alive has no owner.
    GetSchedulerSlot(b)->alive = 0;
    // The owner's slot is looked at when the question is asked, and 0 stands for no owner.
    EXPECT_EQ(GetWindowProcess(second), 0);
    // The process was only marked as dead, so its slot is put back as it was for what runs after
    // this test.
    GetSchedulerSlot(b)->alive = 1;
}

TEST_F(WindowTableTest, AWindowOfAHiddenProcessStaysHidden) {
    const int16_t a = Process();
    WindowRef w = nullptr;
    const Rect r{100, 100, 200, 200};
    // Created directly because NewWindowOfClass would show it, and the test needs a window that
    // has not been shown yet.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    RegisterWindow(w, a, 0, nullptr, 0);
    // Set beforehand so that its clearing can be seen: ShowAppWindow drops this mark even when the
    // hidden process keeps the window from appearing.
    SetWindowPaletteHidden(w, true);
    GetSchedulerSlot(a)->hidden = 1;
    ShowAppWindow(w);
    EXPECT_FALSE(IsWindowVisible(w));
    WindowRecord copy;
    ASSERT_TRUE(GetWindowRecordCopy(w, &copy));
    EXPECT_EQ(copy.hiddenByPaletteSwitch, 0);
    GetSchedulerSlot(a)->hidden = 0;
    ShowAppWindow(w);
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(WindowTableTest, TheWindowsOfAProcessGoWithItButTheHiddenMainWindow) {
    const int16_t a = Process();
    WindowRef main = NewWindowOfClass(kDocumentWindowClass);
    WindowRef own = NewWindowOfClass(kDocumentWindowClass);
    // Must be set before RemoveProcessWindows, which takes this window out of the table like the
    // others but does not dispose of it.
    gHiddenMainWindow = main;
    RegisterWindow(main, a, 0, nullptr, 0);
    RegisterWindow(own, a, 0, nullptr, 0);
    // An event that names the window about to go; it must leave the queue together with the
    // window.
    PostMessageToProcess(EventRecord{activateEvt, uint32_t(uintptr_t(own)), 0, {0, 0}, 1}, a);
    RemoveProcessWindows(a);
    EXPECT_EQ(GetWindowTableCount(), 0);
    EXPECT_TRUE(IsValidWindowPtr(main));
    EXPECT_FALSE(IsValidWindowPtr(own));
    // The queued event of the window went. The system activates the hidden main window when
    // the other one goes, which makes its process the default one: that command stays.
    std::vector<std::pair<uint16_t, uint32_t>> queued;
    // Walks the queue without taking anything off, and keeps every kind of event, where
    // Activations would drop the command looked for here.
    for (VKzEvent* e = GetSchedulerSlot(a)->eventQueue->GetHead(); e; e = e->GetNext()) {
        const EventRecord r = e->GetEventRecord();
        queued.push_back({r.what, uint32_t(r.message)});
    }
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {
        {kCommandMessageKind, kChangeTableCommand}};
    EXPECT_EQ(queued, expected);
    // The global outlives the test, so it is cleared for the next one.
    gHiddenMainWindow = nullptr;
}

// The table follows the system: a registered window that the system shows in front, or that
// is selected by the system's own call, becomes the active one and is told so; one shown
// behind stays inactive; when the active window closes, the front document window follows.
TEST_F(WindowTableTest, TheSystemsActivationOfAWindowMakesItTheActiveOne) {
    const int16_t a = Process();
    const Rect r{100, 100, 200, 200};
    WindowRef first = nullptr, second = nullptr;
    // Both windows are created hidden and registered before they are shown, so that the table is
    // already following when the system activates them.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &first), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &second), noErr);
    RegisterWindow(first, a, 0, nullptr, 0);
    RegisterWindow(second, a, 0, nullptr, 0);
    const auto m = [](WindowRef w) { return int64_t(uintptr_t(w)); };

    ShowWindow(first);
    EXPECT_TRUE(IsActiveWindow(first));
    EXPECT_EQ(Activations(a), (std::vector<int64_t>{m(first)}));
    ShowWindow(second);
    EXPECT_TRUE(IsActiveWindow(second));
    EXPECT_FALSE(IsActiveWindow(first));
    // The window losing its place is told before the one taking it.
    EXPECT_EQ(Activations(a), (std::vector<int64_t>{-m(first), m(second)}));
    SelectWindow(first);
    EXPECT_TRUE(IsActiveWindow(first));
    EXPECT_EQ(Activations(a), (std::vector<int64_t>{-m(second), m(first)}));
    // Hidden, moved and only then shown, the second window is never visible in front, so nothing
    // is activated and no message is queued.
    HideWindow(second);
    SendBehind(second, first);
    ShowWindow(second);
    EXPECT_TRUE(IsActiveWindow(first));
    EXPECT_FALSE(IsActiveWindow(second));
    EXPECT_EQ(Activations(a), std::vector<int64_t>{});

    // The closing of the active window leaves the table and activates the one behind it.
    DisposeWindow(first);
    EXPECT_EQ(GetWindowTableCount(), 1);
    EXPECT_TRUE(IsActiveWindow(second));
    // The closed window gets no deactivation message; only its successor is told.
    EXPECT_EQ(Activations(a), (std::vector<int64_t>{m(second)}));
    DisposeWindow(second);
    EXPECT_EQ(GetWindowTableCount(), 0);
}

TEST_F(WindowTableTest, PendingUpdatesKeepToThePortAndGoToTheSystemWhenDrawn) {
    WindowRef w = NewWindowOfClass(kDocumentWindowClass);
    RegisterWindow(w, 0, 0, nullptr, 0);
    // An empty update uses up what the system collected when the window was shown, so the test
    // starts with nothing to draw.
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_FALSE(WindowNeedsUpdate(w));
    // The window is 100 by 100 and the rectangle is in its own coordinates, so one that starts at
    // 200 lies wholly outside and is dropped.
    const Rect outside{200, 200, 250, 250};
    InvalidateWindowRect(w, &outside);
    EXPECT_FALSE(HasPendingUpdate(w));
    const Rect inside{10, 10, 20, 30};
    InvalidateWindowRect(w, &inside);
    EXPECT_TRUE(HasPendingUpdate(w));
    EXPECT_TRUE(WindowNeedsUpdate(w));
    // Beginning the update hands the region to the system, which the update then empties.
    BeginWindowUpdate(w);
    EXPECT_FALSE(HasPendingUpdate(w));
    // The count is 1 between the two calls and back at 0 after the second, so each begin needs its
    // end.
    EXPECT_EQ(WindowGlobals().updateNestingCount, 1);
    EndWindowUpdate(w);
    EXPECT_EQ(WindowGlobals().updateNestingCount, 0);
    EXPECT_FALSE(WindowNeedsUpdate(w));
    // Suspended, nothing is collected.
    SuspendPendingUpdates();
    InvalidateWindowRect(w, &inside);
    EXPECT_FALSE(HasPendingUpdate(w));
    ResumePendingUpdates();
    // The rectangle is given again after the resume, and this time it is collected.
    InvalidateWindowRect(w, &inside);
    EXPECT_TRUE(HasPendingUpdate(w));
    // Drops the update without drawing, and nothing is left for the system to ask for either.
    DiscardWindowUpdate(w);
    EXPECT_FALSE(WindowNeedsUpdate(w));
}

TEST_F(WindowTableTest, HandlersAndHoldsAreKeptPerWindow) {
    WindowRef w = NewWindowOfClass(kDocumentWindowClass);
    // Only the address matters: it must come back together with the handler it was set with.
    static int data = 0;
    WindowUpdateHandler old = nullptr;
    void* oldData = nullptr;
    auto handler = [](WindowRef, void*) {};
    SetWindowUpdateHandler(w, handler, &data, &old, &oldData); // registers the window
    EXPECT_EQ(old, nullptr);
    // Setting a handler hands back the former one and its data, so a caller can put them back
    // later; null takes the handler out.
    SetWindowUpdateHandler(w, nullptr, nullptr, &old, &oldData);
    EXPECT_EQ(old, handler);
    EXPECT_EQ(oldData, &data);
    EXPECT_TRUE(MayRunUpdateHandlerNow(nullptr)); // unregistered
    ChangeWindowUpdateHold(w, false);
    // Setting the hold returns the former value: the change with false left it at 1, and this call
    // sets it to 0.
    EXPECT_EQ(SetWindowUpdateHold(w, 0), 1);
}

} // namespace
