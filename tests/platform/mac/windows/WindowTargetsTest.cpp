// The window events a window's own target hears: its activation and deactivation, its showing
// and its closing, each with the window as the direct object; the target goes with the window.
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacWindows.h>

#include <vector>

namespace {

// One event as Listen saw it. The defaulted comparison checks kind and window, so comparing two
// vectors of these also checks the order in which events came.
struct Heard {
    uint32_t kind;
    WindowRef window;
    bool operator==(const Heard&) const = default;
};

// Adds each event to the vector that came in as the handler's user data. It answers
// eventNotHandledErr so that the event goes on to the handlers below it and the window behaves as
// if nobody listened.
OSStatus Listen(EventHandlerCallRef, EventRef event, void* data) {
    WindowRef window = nullptr;
    EXPECT_EQ(GetEventClass(event), kEventClassWindow);
    EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr,
                                sizeof window, nullptr, &window),
              noErr);
    // The window is still live when its handlers hear of it, its closing included.
    EXPECT_TRUE(IsValidWindowPtr(window));
    static_cast<std::vector<Heard>*>(data)->push_back({GetEventKind(event), window});
    return eventNotHandledErr;
}

const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, kEventWindowActivated},
                                       {kEventClassWindow, kEventWindowDeactivated},
                                       {kEventClassWindow, kEventWindowShown},
                                       {kEventClassWindow, kEventWindowClosed}};

// Creating a window does not show it, so the handler is in place before the first activation or
// showing. The 4 is the number of entries in kWindowEvents and has to change with that array.
WindowRef Listened(std::vector<Heard>* heard, EventHandlerRef* handler) {
    const Rect content{100, 100, 200, 300};
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &w), noErr);
    EXPECT_EQ(
        InstallEventHandler(GetWindowEventTarget(w), Listen, 4, kWindowEvents, heard, handler),
        noErr);
    return w;
}

TEST(WindowTargets, AWindowHearsItsActivationShowingAndClosing) {
    std::vector<Heard> heard;
    EventHandlerRef handlerA = nullptr, handlerB = nullptr;
    WindowRef a = Listened(&heard, &handlerA);
    WindowRef b = Listened(&heard, &handlerB);
    ASSERT_TRUE(a && b);
    struct Step {
        const char* what;
        void (*run)(WindowRef a, WindowRef b);
        std::vector<Heard> expected;
    };
    // The steps share two windows, and each starts from the state the one before it left, so their
    // order matters. "select a again" expects nothing because a is already active. Hiding a
    // reports only the change of activation, as no hiding event is among those asked for.
    const Step steps[] = {
        {"show a",
         [](WindowRef a, WindowRef) { ShowWindow(a); },
         {{kEventWindowActivated, a}, {kEventWindowShown, a}}},
        {"show b in front",
         [](WindowRef, WindowRef b) { ShowWindow(b); },
         {{kEventWindowDeactivated, a}, {kEventWindowActivated, b}, {kEventWindowShown, b}}},
        {"select a",
         [](WindowRef a, WindowRef) { SelectWindow(a); },
         {{kEventWindowDeactivated, b}, {kEventWindowActivated, a}}},
        {"select a again", [](WindowRef a, WindowRef) { SelectWindow(a); }, {}},
        {"hilite alone", [](WindowRef, WindowRef b) { HiliteWindow(b, true); }, {}},
        {"unhilite alone", [](WindowRef, WindowRef b) { HiliteWindow(b, false); }, {}},
        {"hide a",
         [](WindowRef a, WindowRef) { HideWindow(a); },
         {{kEventWindowDeactivated, a}, {kEventWindowActivated, b}}},
        {"dispose b", [](WindowRef, WindowRef b) { DisposeWindow(b); }, {{kEventWindowClosed, b}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        heard.clear();
        step.run(a, b);
        EXPECT_EQ(heard, step.expected);
    }
    // The target and its handler went with the window.
    EXPECT_EQ(GetWindowEventTarget(b), nullptr);
    // Disposing b ended its handler, so the old reference is refused with paramErr. Window a is
    // still alive, so its handler can be removed by hand before the window goes.
    EXPECT_EQ(RemoveEventHandler(handlerB), paramErr);
    EXPECT_EQ(RemoveEventHandler(handlerA), noErr);
    DisposeWindow(a);
}

} // namespace
