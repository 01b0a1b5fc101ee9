// Activation, update and idle of a running record form: a compiled two-variable form whose form
// method hears events 11, 12, 27 and 35 to 37, driven through its event handler on the virtual
// clock, with the mouse moved by posted mouse-moved events.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "access/VSecurityManager.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormMouse.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "shell/globals/AppState.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/VKzEvent.h"

namespace kztest {
namespace {

// Events 10, 11, 12, 27 and 29 in the first word, 35, 36 and 37 in the second.
const char* const kHoverForm =
    "form formObjectName=\"Entry\" eventMask=0x28001C00,0x00000038\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12\n"
    "variable bounds=50,20,70,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12\n";

std::string Event(int code) {
    return "method " + std::to_string(kFormMethodId) + " event " + std::to_string(code);
}

class FormIdleTest : public FormObjectsFixture {
protected:
    const char* FormText() const override { return kHoverForm; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(FormObjectsFixture::SetUp());
        Open();
        SelectWindow(fWindow);
        fTrace.clear();
    }

    // Moves the mouse to the point of the form's window (local coordinates) from now on.
    void MoveMouseTo(int16_t v, int16_t h) {
        const Point where = WindowToGlobal(Point{v, h});
        // A mouse-moved event moves the mouse when it is delivered.
        EventRecord e{};
        e.what = osEvt;
        e.message = uint32_t(mouseMovedMessage) << 24;
        e.when = TickCount();
        e.where = where;
        kzplat::PostEvent(e);
    }
    std::vector<VFormObject*> Objects() const {
        std::vector<VFormObject*> objects;
        for (FormRecordHandle r = fContext->GetPageObjects(); r; r = FormRecordFromRef((*r)->next))
            if (auto* o = FromRef32As<VFormObject>((*r)->runtimeObject)) objects.push_back(o);
        return objects;
    }
    // Clicks the box of the window part (its centre, global) and releases the mouse inside it
    // or beside it, through the form's event handler. The window gets a close box and a zoom
    // box first.
    void ClickBox(WindowPartCode part, uint16_t modifiers, bool releaseInside = true,
                  WindowRef window = nullptr) {
        if (!window) window = fWindow;
        ASSERT_EQ(noErr, ChangeWindowAttributes(
                             window, kWindowCloseBoxAttribute | kWindowFullZoomAttribute, 0));
        Rect s{};
        ASSERT_EQ(noErr, GetWindowBounds(window, kWindowStructureRgn, &s));
        const int16_t left = part == inGoAway ? kCloseBoxLeft : kZoomBoxLeft;
        const Point where{int16_t(s.top + kZoomBoxTop + kZoomBoxSize / 2),
                          int16_t(s.left + left + kZoomBoxSize / 2)};
        WindowRef hit = nullptr;
        const WindowPartCode found = FindWindow(where, &hit);
        ASSERT_EQ(window, hit);
        if (part == inGoAway)
            ASSERT_EQ(inGoAway, found);
        else
            ASSERT_TRUE(found == inZoomIn || found == inZoomOut) << found;
        EventRecord up{};
        up.what = mouseUp;
        up.when = TickCount() + 2;
        up.where = releaseInside ? where : Point{int16_t(where.v + 100), int16_t(where.h + 100)};
        up.modifiers = btnState;
        kzplat::PostEvent(up);
        EventRecord e = MakeEvent(mouseDown, 0, modifiers);
        e.where = where;
        HandleFormWindowEvent(fContext, &e);
        EventRecord rest;
        while (GetNextEvent(everyEvent, &rest)) {
        }
    }
    int Count(int code) const {
        int n = 0;
        for (const std::string& line : fTrace)
            n += line == Event(code);
        return n;
    }
};

TEST_F(FormIdleTest, TheTimerFiresOnItsInterval) {
    struct Row {
        int32_t interval;
        std::vector<uint32_t> advances; // ticks before each pass
        int expected;
    };
    const Row rows[] = {
        {0, {0, 10, 100}, 0},
        {-1, {0, 0, 0, 0}, 4},          // every pass, the clock standing still
        {60, {30, 30, 1, 1, 59, 1}, 2}, // more than 60 ticks since it last fired, twice
        {60, {61, 61, 61}, 3},
    };
    for (const Row& row : rows) {
        fTrace.clear();
        fContext->timerInterval = row.interval;
        fContext->timerLastTick = int32_t(TickCount());
        for (uint32_t ticks : row.advances) {
            kzplat::AdvanceTicks(ticks);
            Send(FormMessage::IdleForm);
        }
        EXPECT_EQ(row.expected, Count(27)) << "interval " << row.interval;
    }
}

TEST_F(FormIdleTest, TheTimerRemembersWhenItFired) {
    fContext->timerInterval = 60;
    fContext->timerLastTick = int32_t(TickCount());
    kzplat::AdvanceTicks(61);
    const uint32_t fired = TickCount();
    Send(FormMessage::IdleForm);
    EXPECT_EQ(int32_t(fired), fContext->timerLastTick);
}

TEST_F(FormIdleTest, MovingFromOneObjectToAnotherLeavesTheFirstBeforeEnteringTheSecond) {
    const std::vector<VFormObject*> objects = Objects();
    ASSERT_EQ(2u, objects.size());
    MoveMouseTo(30, 50);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(objects[0], fContext->objectUnderMouse);
    fTrace.clear();
    MoveMouseTo(60, 50);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(objects[1], fContext->objectUnderMouse);
    const std::vector<std::string> expected = {Event(36), Event(35), Event(37)};
    EXPECT_EQ(expected, fTrace);
    // Resting there: nothing more.
    fTrace.clear();
    Send(FormMessage::IdleForm);
    EXPECT_TRUE(fTrace.empty());
    // Off the objects: the second is left, and the move runs event 37 for the form.
    MoveMouseTo(150, 300);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(nullptr, fContext->objectUnderMouse);
    const std::vector<std::string> off = {Event(36), Event(37)};
    EXPECT_EQ(off, fTrace);
}

TEST_F(FormIdleTest, AKeptObjectNoLongerOnThePageHearsNothing) {
    // A pointer that names no object of the page (a page change or a rebuilt form) is dropped,
    // not called.
    VFormObject* stale = reinterpret_cast<VFormObject*>(uintptr_t(0x10));
    fContext->objectUnderMouse = stale;
    MoveMouseTo(30, 50);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(Objects().at(0), fContext->objectUnderMouse);
    EXPECT_FALSE(IsObjectOnCurrentPage(fContext, stale));
    EXPECT_FALSE(IsObjectOnCurrentPage(nullptr, Objects().at(0)));
}

TEST_F(FormIdleTest, AnInactiveWindowTracksNoObject) {
    const Rect bounds = {40, 40, 500, 700};
    fOther = NewCWindow(nullptr, &bounds, PStr("Front"), true, 0, reinterpret_cast<WindowRef>(-1),
                        false, 0);
    ASSERT_NE(fOther, nullptr);
    SelectWindow(fOther);
    MoveMouseTo(30, 50);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(nullptr, fContext->objectUnderMouse);
    EXPECT_EQ(0, Count(35));
}

TEST_F(FormIdleTest, ActivationRunsEventsElevenAndTwelveOnlyForRealEvents) {
    struct Row {
        uint16_t what;
        uint16_t modifiers;
        bool suspended;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {activateEvt, activeFlag, false, {Event(11)}},
        {activateEvt, 0, false, {Event(12)}},
        // The application's own window layering: no form event.
        {FormMessage::ActivateWindow, 0, false, {}},
        {FormMessage::ActivateWindow, activeFlag, false, {}},
        // Suspended events: nothing.
        {activateEvt, activeFlag, true, {}},
    };
    for (const Row& row : rows) {
        fContext->eventsSuspended = row.suspended;
        fContext->timerInterval = 0;
        fTrace.clear();
        Send(row.what, uint32_t(uintptr_t(fWindow)), row.modifiers);
        // The idle pass after the activation may add mouse events; only 11 and 12 count here.
        std::vector<std::string> seen;
        for (const std::string& line : fTrace)
            if (line == Event(11) || line == Event(12)) seen.push_back(line);
        EXPECT_EQ(row.expected, seen) << "kind " << row.what << " modifiers " << row.modifiers;
    }
    fContext->eventsSuspended = 0;
}

// The update of another window empties its update region: a window no form owns all the same,
// one another live form shows through that form, which draws it.
TEST_F(FormIdleTest, AnUpdateOfAnotherWindowEmptiesItsRegion) {
    const Rect bounds = {400, 400, 500, 600};
    fOther = NewCWindow(nullptr, &bounds, PStr("Other"), true, 0, reinterpret_cast<WindowRef>(-1),
                        false, 0);
    ASSERT_NE(fOther, nullptr);
    RgnHandle region = NewRgn();
    for (const bool owned : {false, true}) {
        TestRecordForm* other = nullptr;
        if (owned) {
            other = new TestRecordForm(fDescriptor);
            other->window = fOther;
            other->formNumber = 1;
            EventRecord open = MakeEvent(FormMessage::OpenForm);
            HandleFormWindowEvent(other, &open);
            EXPECT_TRUE(other->live);
        }
        const Rect all = {0, 0, 100, 200};
        InvalWindowRect(fOther, &all);
        GetWindowRegion(fOther, kWindowUpdateRgn, region);
        EXPECT_FALSE(EmptyRgn(region)) << "owned " << owned;
        Send(updateEvt, uint32_t(uintptr_t(fOther)));
        GetWindowRegion(fOther, kWindowUpdateRgn, region);
        EXPECT_TRUE(EmptyRgn(region)) << "owned " << owned;
        if (other) {
            EventRecord close = MakeEvent(FormMessage::CloseForm);
            HandleFormWindowEvent(other, &close);
            delete other;
        }
    }
    DisposeRgn(region);
}

TEST_F(FormIdleTest, AnUpdateOfTheFormsWindowEmptiesItsRegion) {
    RgnHandle region = NewRgn();
    Rect all = {0, 0, 300, 400};
    InvalWindowRect(fWindow, &all);
    Send(updateEvt, uint32_t(uintptr_t(fWindow)));
    GetWindowRegion(fWindow, kWindowUpdateRgn, region);
    EXPECT_TRUE(EmptyRgn(region));
    DisposeRgn(region);
}

// --- window parts ---

TEST_F(FormIdleTest, ADeskClickCancelsAFormOnlyWhileAWindowHoldsTheModalFocus) {
    struct Row {
        bool modal;
        uint8_t done;
    };
    const Row rows[] = {{false, 0}, {true, 1}};
    for (const Row& row : rows) {
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        SetModalFocusWindow(row.modal ? fWindow : nullptr);
        EventRecord e = MakeEvent(mouseDown);
        e.where = Point{700, 1000}; // on the desk, beside every window
        HandleFormWindowEvent(fContext, &e);
        EXPECT_EQ(row.done, fContext->entryDone) << "modal " << row.modal;
        EXPECT_EQ(row.done, fContext->entryCancelled) << "modal " << row.modal;
        EXPECT_EQ(1, fContext->menuStatesDirty);
        SetModalFocusWindow(nullptr);
    }
}

// A click in the menu bar runs the chosen item's standard action on the form, as its Command key
// would; a tool bar button's choice comes in the event itself. The title is highlighted no longer.
TEST_F(FormIdleTest, AMenuBarClickRunsTheChosenItemsStandardAction) {
    struct Clipboard final : IFormClipboardWindow {
        void ShowClipboardWindow() override { ++shown; }
        int shown = 0;
    } clipboard;
    SetFormClipboardWindow(&clipboard);
    MenuRef edit = NewMenu(kEditMenuId, PStr("Edit").buf);
    AppendMenu(edit, PStr("Undo;-;-;Cut;Copy;Paste;Clear;Select All;-;Show Clipboard").buf);
    InsertMenu(edit, 0);
    struct Row {
        const char* name;
        uint16_t item;
        bool tool;
        int shown;
    };
    const Row rows[] = {
        {"the clipboard item", 10, false, 1},
        {"dismissed", 0, false, 1},
        {"a tool bar button", 10, true, 2},
    };
    for (const Row& row : rows) {
        fContext->menuStatesDirty = 0;
        EventRecord e = MakeEvent(mouseDown);
        e.where = Point{5, 40}; // in the menu bar
        if (row.tool) {
            e.message = kToolBarChoiceMessage;
            e.when = (uint32_t(kEditMenuId) << 16) | row.item;
        } else {
            kzplat::PopUpChoice choice;
            choice.menu = kEditMenuId;
            choice.item = row.item;
            kzplat::ScriptPopUp(choice);
        }
        HandleFormWindowEvent(fContext, &e);
        EXPECT_EQ(row.shown, clipboard.shown) << row.name;
        EXPECT_EQ(0u, kzplat::PopUpChoicesLeft()) << row.name;
        EXPECT_EQ(0, kzplat::HilitedMenuID()) << row.name;
        EXPECT_EQ(1, fContext->menuStatesDirty) << row.name;
    }
    // The tool bar's choice opened no menu.
    EXPECT_EQ(2u, kzplat::MenuRuns().size());
    // While another window holds the modal focus the bar counts as the desk: no menu opens.
    WindowRef other = kzplat::NewTestWindow(Rect{400, 600, 500, 800});
    ASSERT_NE(other, nullptr);
    SetModalFocusWindow(other);
    EventRecord e = MakeEvent(mouseDown);
    e.where = Point{5, 40};
    HandleFormWindowEvent(fContext, &e);
    SetModalFocusWindow(nullptr);
    kzplat::DisposeTestWindow(other);
    EXPECT_EQ(2u, kzplat::MenuRuns().size());
    EXPECT_EQ(2, clipboard.shown);
    ClearMenuBar();
    DisposeMenu(edit);
    SetFormClipboardWindow(nullptr);
}

// Zooming stops at the form's maximum size when that is smaller than the screen; the window
// then lies within the form's limits.
TEST_F(FormIdleTest, ZoomingStopsAtTheFormsMaximumSize) {
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->sizeOption = 1;
    SetFormWidthResizable(fContext, true);
    SetFormHeightResizable(fContext, true);
    SetFormWidthLimits(fContext, 200, 420);
    SetFormHeightLimits(fContext, 150, 320);
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(fContext, &minW, &maxW, &minH, &maxH);
    ASSERT_GT(maxW, 0);
    ASSERT_GT(maxH, 0);
    ASSERT_LT(maxW, 1000);
    ASSERT_LT(maxH, 700);
    SizeWindow(fWindow, int16_t(maxW / 2 + 1), int16_t(maxH / 2 + 1), true);
    ClickBox(inZoomOut, 0);
    Rect port{};
    GetPortBounds(GetWindowPort(fWindow), &port);
    EXPECT_EQ(std::clamp<int16_t>(maxW, minW, maxW), port.right - port.left);
    EXPECT_EQ(std::clamp<int16_t>(maxH, minH, maxH), port.bottom - port.top);
    EXPECT_EQ(1, fContext->menuStatesDirty);
}

// The close box of a record form: the named method of the top form-stack entry runs form
// event 22 (the method as its extra method) when the user may run it; a method that is not
// found or that the user may not run leaves the form open and runs nothing; without a name the
// form's own event 22 runs when the form enables it, else the entry ends cancelled; a release
// outside the box, or no form stack, does nothing.
TEST_F(FormIdleTest, TheCloseBoxRunsItsMethodOrEndsTheEntry) {
    struct Row {
        const char* name;
        const char* method; // the entry's close-box method, "" none
        bool event22;       // the form enables event 22
        bool stack;
        bool inside;
        uint8_t done;
        bool ran; // event 22 was dispatched (the form method hears it)
    };
    const Row rows[] = {
        {"no name", "", false, true, true, 1, false},
        {"no name, event 22 on", "", true, true, true, 0, true},
        {"a method everybody may run", "Closer", true, true, true, 0, true},
        {"a method outside the user's group", "Guarded", true, true, true, 0, false},
        {"a method that does not exist", "Missing", true, true, true, 0, false},
        {"released outside", "", false, true, false, 0, false},
        {"no form stack", "", false, false, true, 0, false},
    };
    FormEventMask& mask = RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->eventMask;
    // Three project methods: the fixture's, one for everybody and one for group 7.
    Handle methods = NewHandleClear(3 * kProjectMethodEntrySize);
    ASSERT_NE(methods, nullptr);
    auto put = [&](int index, const char* name, int16_t group) {
        uint8_t* m = reinterpret_cast<uint8_t*>(*methods) + index * kProjectMethodEntrySize;
        m[0] = uint8_t(std::strlen(name));
        std::memcpy(m + 1, name, m[0]);
        Store16BE(m + kProjectMethodIdOffset, uint16_t(kErrorMethodId));
        Store16BE(m + kProjectMethodGroupOffset, uint16_t(group));
    };
    put(0, "OnErr", 0);
    put(1, "Closer", 0);
    put(2, "Guarded", 7);
    SetProjectMethodList(methods, 3);
    BuildMethodNameIndex(true);
    // No security manager: the user belongs to no group.
    DestroySecurityManager();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        fContext->action = 0;
        mask.Set(22, row.event22);
        if (row.stack) {
            ASSERT_TRUE(PushFormStackWindow(fRecord, fWindow, PStr("Entry")));
            FormStackEntry* top = GetFormStackEntry(fRecord, fRecord->formStackCount);
            top->fCloseBoxMethod[0] = uint8_t(std::strlen(row.method));
            std::memcpy(top->fCloseBoxMethod + 1, row.method, top->fCloseBoxMethod[0]);
        }
        fTrace.clear();
        ClickBox(inGoAway, 0, row.inside);
        if (row.stack) PopFormStackWindow(fRecord);
        EXPECT_EQ(row.done, fContext->entryDone);
        EXPECT_EQ(row.done, fContext->entryCancelled);
        EXPECT_EQ(row.done ? 1 : 0, fContext->action);
        EXPECT_EQ(row.ran ? 1 : 0, Count(22));
    }
    mask.Set(22, false);
    MakeSecurityManager();
    SetProjectMethodList(fMethods, 1);
    BuildMethodNameIndex(true);
    DisposeHandle(methods);
}

// A dialog's close box cancels it; Option-clicked in the design process it also posts "cALL"
// with value 0 to that process, and never from another process or without Option.
TEST_F(FormIdleTest, OptionClosingADialogInTheDesignProcessPostsCall) {
    InitScheduler();
    const int16_t slot = kztest::StartYieldingProcess();
    ASSERT_GT(slot, 0);
    gCurrentProcessRecord = fRecord;
    const int16_t savedNumber = fRecord->processNumber;
    const int16_t savedSlot = fRecord->fiberSlot;
    fRecord->processNumber = 90;
    fRecord->fiberSlot = slot;
    struct Row {
        const char* name;
        int16_t designProcess;
        uint16_t modifiers;
        bool posted;
    };
    const Row rows[] = {
        {"Option in the design process", 90, optionKey, true},
        {"without Option", 90, 0, false},
        {"another process", 91, optionKey, false},
        {"no design process", 0, optionKey, false},
    };
    uint8_t dialog[1024] = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppState().designProcessNumber = row.designProcess;
        fContext->dialogRecord = reinterpret_cast<DialKzRecord*>(dialog);
        fContext->entryDone = 0;
        fContext->entryCancelled = 0;
        ClickBox(inGoAway, row.modifiers);
        fContext->dialogRecord = nullptr;
        EXPECT_EQ(1, fContext->entryDone);
        EXPECT_EQ(1, fContext->entryCancelled);
        bool posted = false;
        while (VKzEvent* e = FindProcessEvent(slot, kKzEveryEventMask, true)) {
            const EventRecord& r = e->GetEventRecord();
            if (r.what == kCommandMessageKind && r.message == 0x63414C4Cu && r.modifiers == 0)
                posted = true;
            e->Release();
        }
        EXPECT_EQ(row.posted, posted);
    }
    AppState().designProcessNumber = 0;
    fRecord->processNumber = savedNumber;
    fRecord->fiberSlot = savedSlot;
    kztest::EndAllScriptedProcesses();
    gCurrentProcessRecord = fRecord;
}

// The top form's idle pass runs a pending outside call (form event 10) once, or else a
// requested redraw; either flag is cleared. A dialog's pass runs neither.
TEST_F(FormIdleTest, TheIdlePassRunsAPendingOutsideCallOrARedrawOnce) {
    struct Row {
        const char* name;
        bool dialog;
        uint8_t call;
        uint8_t redraw;
        int events;
        uint8_t callAfter;
        uint8_t redrawAfter;
    };
    const Row rows[] = {
        {"an outside call", false, 1, 0, 1, 0, 0},
        {"a call before a redraw", false, 1, 1, 1, 0, 1},
        {"a redraw", false, 0, 1, 0, 0, 0},
        {"a dialog", true, 1, 1, 0, 1, 1},
    };
    uint8_t dialog[1024] = {};
    fContext->timerInterval = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRecord->outsideCallPending = row.call;
        fRecord->redrawRequested = row.redraw;
        fContext->dialogRecord = row.dialog ? reinterpret_cast<DialKzRecord*>(dialog) : nullptr;
        fTrace.clear();
        IdlePass(fContext);
        fContext->dialogRecord = nullptr;
        EXPECT_EQ(row.events, Count(10));
        EXPECT_EQ(row.callAfter, fRecord->outsideCallPending);
        EXPECT_EQ(row.redrawAfter, fRecord->redrawRequested);
    }
    fRecord->outsideCallPending = 0;
    fRecord->redrawRequested = 0;
}

// The idle pass lays the form out for its window: form event 29 runs once after the window
// changed size and not while it keeps its size; a process without a user interface lays out
// nothing and hears nothing.
TEST_F(FormIdleTest, TheIdlePassHearsAWindowSizeChangeOnce) {
    fContext->timerInterval = 0;
    // The first pass may lay out what the opening left.
    IdlePass(fContext);
    fTrace.clear();
    IdlePass(fContext);
    IdlePass(fContext);
    EXPECT_EQ(0, Count(29));
    Rect port{};
    GetPortBounds(GetWindowPort(fWindow), &port);
    SizeWindow(fWindow, int16_t(port.right - port.left + 40), int16_t(port.bottom - port.top + 30),
               true);
    IdlePass(fContext);
    IdlePass(fContext);
    EXPECT_EQ(1, Count(29));
    fTrace.clear();
    fRecord->noUserInterface = 1;
    SizeWindow(fWindow, int16_t(port.right - port.left), int16_t(port.bottom - port.top), true);
    IdlePass(fContext);
    IdlePass(fContext);
    fRecord->noUserInterface = 0;
    EXPECT_EQ(0, Count(29));
}

// A mouse resting on an object shows its help tip once, after the rest; a move starts a new
// rest.
TEST_F(FormIdleTest, AMouseRestingOnAnObjectShowsItsHelpTip) {
    struct TipObject final : VFormObject_Control {
        using VFormObject_Control::VFormObject_Control;
        void ShowHelpTip(int32_t row) override { rows.push_back(row); }
        std::vector<int32_t> rows;
    };
    FormRecordHandle record = fContext->GetPageObjects();
    ASSERT_NE(record, nullptr);
    const uint32_t original = (*record)->runtimeObject;
    auto* made = new TipObject(fContext, record, 1);
    TipObject& tip = *made;
    (*record)->runtimeObject = ToRef32(static_cast<VFormObject*>(made));
    MoveMouseTo(30, 50);
    Send(FormMessage::IdleForm);
    EXPECT_EQ(&tip, fContext->objectUnderMouse);
    const struct {
        uint32_t ticks;
        size_t shown;
    } steps[] = {{10, 0}, {30, 1}, {60, 1}};
    for (const auto& step : steps) {
        kzplat::AdvanceTicks(step.ticks);
        Send(FormMessage::IdleForm);
        EXPECT_EQ(step.shown, tip.rows.size()) << step.ticks;
    }
    // Moving within the object starts a new rest.
    MoveMouseTo(32, 52);
    Send(FormMessage::IdleForm);
    kzplat::AdvanceTicks(31);
    Send(FormMessage::IdleForm);
    EXPECT_EQ((std::vector<int32_t>{-1, -1}), tip.rows);
    fContext->objectUnderMouse = nullptr;
    (*record)->runtimeObject = original;
    delete made;
}

// The clipboard window's close box closes it and its zoom box zooms it without the form's
// limits; the form's entry goes on.
TEST_F(FormIdleTest, TheClipboardWindowsBoxesAreItsOwn) {
    struct Clipboard final : IFormClipboardWindow {
        WindowRef ClipboardWindowRef() override { return window; }
        void CloseClipboardWindow() override { ++closed; }
        WindowRef window = nullptr;
        int closed = 0;
    } clipboard;
    const Rect bounds = {420, 520, 500, 640};
    fOther = NewCWindow(nullptr, &bounds, PStr("Clipboard"), true, 0,
                        reinterpret_cast<WindowRef>(-1), false, 0);
    ASSERT_NE(fOther, nullptr);
    SelectWindow(fOther);
    clipboard.window = fOther;
    SetFormClipboardWindow(&clipboard);
    ClickBox(inGoAway, 0, true, fOther);
    EXPECT_EQ(1, clipboard.closed);
    ClickBox(inZoomOut, 0, true, fOther);
    Rect port{};
    GetPortBounds(GetWindowPort(fOther), &port);
    EXPECT_GT(port.right - port.left, 120);
    EXPECT_GT(port.bottom - port.top, 80);
    SetFormClipboardWindow(nullptr);
    EXPECT_EQ(0, fContext->entryDone);
}

// The form's cursor: where no object is under the mouse the arrow of 'CURS' 502 is set.
TEST_F(FormIdleTest, TheFormsCursorIsThere) {
    CursHandle cursor = GetCursor(502);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(*cursor, nullptr);
    EXPECT_EQ(Size(sizeof(Cursor)), GetHandleSize(reinterpret_cast<Handle>(cursor)));
}

} // namespace
} // namespace kztest
