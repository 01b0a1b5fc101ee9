// Application windows, least form: the window kind registry, the front-window searches, the
// palette groups and the click that selects a window. Making windows (CreateAppWindow), the
// kind handlers and the size and title routines come with the rest of the windows.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

typedef struct OpaqueWindowPtr* WindowRef;
struct WindowRecord;

// The kind registry: four-character codes with a handler each (none yet) and a flag.
struct WindowKindEntry {
    OSType code;
    uint8_t flag;
};
constexpr int16_t kWindowKindCount = 4;
void InitWindowKindRegistry();
// The zero-based index of the kind, -1 when it is not registered.
int16_t FindWindowKind(OSType code);
int16_t CountWindowKinds();

// The reference constant of drop-down list windows.
constexpr int32_t kDropDownWindowRefCon = -1111;

// Front windows, visible ones only, front to back; null when none.
// The first window that is not collapsed and whose window type is 1 or 4.
WindowRef GetFrontDocumentWindow();
// The first window whose window type is not 2 (the tool bar window).
WindowRef GetFrontWindowExceptToolBar();
// The first window of type 1 or 4.
WindowRef GetFrontDocumentOrPopupWindow();

// Set while the application is in the background (a suspend event came, no resume yet).
extern bool gApplicationInBackground;

// Palette groups: windows with a group are shown only while a window of that kind code is the
// front document window; a group of -1 hides every grouped window.
void ApplyPaletteGroup(WindowRecord* record, int32_t group);
void HideAllPaletteGroups();
// Runs on every event pass (never re-entered); force forgets the last front window seen.
void SwitchPalettesForFrontWindow(bool force);
// A window that goes is forgotten as the last front window seen.
void ForgetLastFrontWindow(WindowRef window);

// A click that selected a registered window goes to its kind handler or its form context;
// none exist yet, so it goes nowhere.
void ForwardSelectingClick(WindowRef window, const EventRecord& event);

void ResetAppWindows();
