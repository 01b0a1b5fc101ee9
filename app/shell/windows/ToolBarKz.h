// The application tool bar. Its switch is off in this program, so the tool bar window is never
// made: the kind stays -1 (none), the height 0, and the window placement rules that depend on a
// shown tool bar stay inactive. Only what the rest of the shell reads of it exists, and the
// least window of a test (AdoptWindow) through which those rules can be tried.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

typedef struct OpaqueWindowPtr* WindowRef;

class ToolBarKz : public VObject {
public:
    ToolBarKz() = default;
    ~ToolBarKz() override = default;
    ToolBarKz(const ToolBarKz&) = delete;
    ToolBarKz& operator=(const ToolBarKz&) = delete;

    // -1 none, 0, 1 or 2.
    int16_t GetKind() const { return fKind; }
    WindowRef GetWindow() const { return fWindow; }
    // The drop-down list window of a tool bar pop-up while one is open, else null.
    WindowRef GetDropDownWindow() const { return fDropDownWindow; }
    // Hides and disposes of the drop-down window.
    void CloseDropDownWindow();
    // 30 for kind 2, 55 for kinds 0 and 1, 0 otherwise; -1 asks for the current kind.
    int16_t GetHeight(int16_t kind) const;
    bool IsActive() const { return fActive != 0; }
    void SetActive(bool on) { fActive = on ? 1 : 0; }
    // Marked busy while a structure opens: its buttons are not to be acted on meanwhile.
    bool IsBusy() const { return fBusy != 0; }
    void SetBusy(bool on) { fBusy = on ? 1 : 0; }
    // Closes the tool bar window when there is one.
    void CloseWindow();
    // The shown flag, set here without being kept as a preference.
    bool IsShown() const { return fShown != 0; }
    void SetShown(bool shown) { fShown = shown ? 1 : 0; }
    // Shows the tool bar window unless it is visible; this program makes none to show.
    void ShowWindow();
    // Takes the window as the tool bar window, shown as the kind (0, 1 or 2); the tool bar
    // itself never makes one in this program. The window goes with CloseWindow.
    void AdoptWindow(WindowRef window, int16_t kind);
    // The update of the tool bar window ('TBKz'): its port is painted plain.
    void DrawWindow(WindowRef window);
    // Clears the re-evaluation mark, the settings bytes, the placement byte and the space.
    void ResetFlags();

private:
    int16_t fKind = -1;
    WindowRef fWindow = nullptr;
    WindowRef fDropDownWindow = nullptr;
    int16_t fReevaluatePending = 0;
    uint8_t fSettings[3] = {};
    uint8_t fCountsAsAbsent = 0;
    int16_t fSpace = 0;
    uint32_t fLastTick = 0;
    uint8_t fActive = 1;
    uint8_t fBusy = 0;
    uint8_t fShown = 0;
};

// The one tool bar of the run, made by start-up (null before and after).
extern ToolBarKz* gToolBar;

// The message of the mouse-down a tool bar button posts: its when field carries the button's
// menu choice.
constexpr uint32_t kToolBarChoiceMessage = 0x546F6F6C; // 'Tool'
// The menu choice (menu id << 16 | item, 0 for none) of a mouse-down in the menu bar: a 'Tool'
// event's when field, else the system's menu selection at the event's point. 0 for no event.
int32_t MenuSelectWithToolBar(const EventRecord* event);
