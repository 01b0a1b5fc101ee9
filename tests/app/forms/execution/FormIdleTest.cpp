// Activation, update and idle of a running record form: a compiled two-variable form whose form
// method hears events 11, 12, 27 and 35 to 37, driven through its event handler on the virtual
// clock, with the mouse moved by posted mouse-moved events.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "PascalStrings.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace kztest {
namespace {

// Events 11, 12, 27 and 29 in the first word, 35, 36 and 37 in the second.
const char* const kHoverForm =
    "form formObjectName=\"Entry\" eventMask=0x28001800,0x00000038\n"
    "page\n"
    "page\n"
    "variable bounds=20,20,40,200 name=\"vFirst\" variableName=\"vFirst\" fontSize=12\n"
    "variable bounds=50,20,70,200 name=\"vSecond\" variableName=\"vSecond\" fontSize=12\n";

std::string Event(int code) {
    return "method " + std::to_string(kFormMethodId) + " event " + std::to_string(code);
}

class FormIdleTest : public FormEventFixture {
protected:
    const char* FormText() const override { return kHoverForm; }

    void SetUp() override {
        InstallFormObjectServices();
        InstallFormObjectContexts();
        FormEventFixture::SetUp();
        ASSERT_NE(fContext, nullptr);
        ASSERT_TRUE(InitWindowTable());
        Open();
        SelectWindow(fWindow);
        fTrace.clear();
    }
    void TearDown() override {
        FormEventFixture::TearDown();
        DisposeWindowTable();
        RemoveFormObjectContexts();
        RemoveFormObjectServices();
    }

    // Moves the mouse to the point of the form's window (local coordinates) from now on.
    void MoveMouseTo(int16_t v, int16_t h) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(GetWindowPort(fWindow));
        Point where{v, h};
        LocalToGlobal(&where);
        SetPort(saved);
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

TEST_F(FormIdleTest, AnUpdateOfAWindowNoFormOwnsEmptiesItsRegion) {
    const Rect bounds = {400, 400, 500, 600};
    fOther = NewCWindow(nullptr, &bounds, PStr("Other"), true, 0, reinterpret_cast<WindowRef>(-1),
                        false, 0);
    ASSERT_NE(fOther, nullptr);
    RgnHandle region = NewRgn();
    GetWindowRegion(fOther, kWindowUpdateRgn, region);
    ASSERT_FALSE(EmptyRgn(region));
    Send(updateEvt, uint32_t(uintptr_t(fOther)));
    GetWindowRegion(fOther, kWindowUpdateRgn, region);
    EXPECT_TRUE(EmptyRgn(region));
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

} // namespace
} // namespace kztest
