// The window commands: a method names a window by its reference as a 32-bit number (0: none), or
// an external window by the area-data reference its plug-in knows. 435 shows and 436 hides a
// window; 442 lists the listed windows into an array, 447 answers the front one and 448 the next
// behind a window; 445 answers a window's kind, 446 its process, 449 the window under a point,
// 450 its title; 213 sets the title; 827 answers the window of the current form context.
//
// A listed window is one of the platform's list that is visible, is neither the tool bar's
// window nor the help tip and is not of class 21; without `*`, windows on the auxiliary layers
// (floating, plain and sheet layer) are left out too. A number is checked against the live
// windows and the external windows' table before it is used: one that names neither resolves to
// no window.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

class taskuser;
typedef struct OpaqueWindowPtr* WindowRef;

constexpr int16_t kSetWindowTitleCommand = 213;
constexpr int16_t kShowWindowCommand = 435;
constexpr int16_t kHideWindowCommand = 436;
constexpr int16_t kWindowListCommand = 442;
constexpr int16_t kWindowKindCommand = 445;
constexpr int16_t kWindowProcessCommand = 446;
constexpr int16_t kFrontWindowCommand = 447;
constexpr int16_t kNextWindowCommand = 448;
constexpr int16_t kWindowAtPointCommand = 449;
constexpr int16_t kWindowTitleCommand = 450;
constexpr int16_t kCurrentFormWindowCommand = 827;

// The kinds 445 answers: an external window, and by the window's type 1, 2 or 3, 4 to 6.
constexpr int32_t kExternalWindowKind = 5;
constexpr int32_t kPlainTypeWindowKind = 8;
constexpr int32_t kPaletteTypeWindowKind = 14;
constexpr int32_t kDialogTypeWindowKind = 9;

// The window parameter n names: a live window of that reference, else the first external
// window whose area-data reference is the number, else none. An absent parameter gives
// DefaultCommandWindow of the running process.
WindowRef ResolveWindowParameter(const CommandCall* call, int16_t n);
// Inside a form dialog's context the current form context's window (or none); otherwise the
// process's output window, else its base window. None without a process.
WindowRef DefaultCommandWindow(const taskuser* process);
// The first listed window, the auxiliary layers' included when asked; null when none.
WindowRef GetFrontListedWindow(bool includeAuxiliary);
// The process's output window (the top window of its form stack) and its base window (the
// window its form stack returns to when it empties).
WindowRef ProcessOutputWindow(const taskuser* process);
WindowRef ProcessBaseWindow(const taskuser* process);

void SetWindowTitleCommand(CommandCall* call);
// 435 and 436, by the call's command number.
void ShowOrHideWindowCommand(CommandCall* call);
void WindowListCommand(CommandCall* call);
void WindowKindCommand(CommandCall* call);
void WindowProcessCommand(CommandCall* call);
void FrontWindowCommand(CommandCall* call);
void NextWindowCommand(CommandCall* call);
void WindowAtPointCommand(CommandCall* call);
void WindowTitleCommand(CommandCall* call);
void CurrentFormWindowCommand(CommandCall* call);
