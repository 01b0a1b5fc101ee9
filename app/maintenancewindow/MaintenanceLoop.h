// The first process's life while a database is open: the maintenance cycle's start (the damage
// assessment, the start-up damages dialog, the maintenance window) and the event loop that routes
// every event of the process until the user quits, asks for another database or closes the
// window, or until the shell ends the database cycle.
//
// Flags, plain bytes read and set between two passes (processes switch only at yield points):
//   - the leave flag ends the loop at the end of the current pass; only the loop's start
//     clears it;
//   - AppState().restartRequested (shell/globals/AppState.h): at the end of the cycle the shell
//   starts a
//     new one that asks for a database;
//   - AppState().shuttingDown, the closing flag: the application is quitting;
//   - AppState().firstProcessDone: the first process has left its loop.
// The loop ends with the closing and first-process-done flags set.
//
// Once the maintenance window is gone (closed, or never opened: the user quit from the damages
// dialog, or the command line's compaction ran) the start counts as failed, and the next event
// ends the loop: with a restart when the closing flag is clear, else the application quits.
//
// Headless with nothing to feed events (no screen, no event script: DialKzHasEventSource is
// off) the loop has nobody to wait for: after the start it ends as a quit, without taking an
// event.
//
// A compaction that the command line asked for runs in the cycle's start, without a window; its
// result is the run's: done, the run succeeds; otherwise the run fails with one line on
// standard error naming the cause and the code.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "maintenancewindow/MaintenanceContext.h"
#include "maintenancewindow/MaintenanceLoopState.h"

struct CompactionRequest;
struct CompactionResult;
struct DatabaseOpenState;

// The menus of the maintenance menu bar and the items the loop serves.
constexpr int16_t kMaintenanceMenuBarSet = 1;
constexpr int16_t kMaintenanceEditMenu = 262;
constexpr int16_t kMaintenancePreferencesItem = 12;
constexpr int16_t kMaintenanceFileMenu = 8000;
constexpr int16_t kMaintenanceOpenOtherItem = 1;
constexpr int16_t kMaintenanceQuitItem = 3;
constexpr int16_t kMaintenancePagesMenu = 8001;
constexpr int16_t kMaintenanceLastPageItem = 4;
// ShowMaintenancePage's items: 1 the preferences, 2 to 5 the window's pages 1 to 4.
constexpr int16_t kShowPreferencesItem = 1;
constexpr int16_t kShowFirstPageItem = 2;
constexpr int16_t kShowLastPageItem = 5;
// The wait of one pass.
constexpr uint16_t kMaintenanceEventMask = 0xFFFF;
constexpr int32_t kMaintenanceWaitTicks = 3;
// A key event reaches the menus only with the command key held.
constexpr EventModifiers kMaintenanceCommandKey = 0x0100;
// The direct object of a command event: an HICommand ('hcmd') of 14 bytes: attributes (32),
// command id (32), menu reference (32), menu item (16).
constexpr EventParamType kHICommandParamType = 0x68636D64; // 'hcmd'
constexpr ByteCount kHICommandSize = 14;
constexpr ByteCount kHICommandIdAt = 4;

// The one context of the run (the cycle's start clears it); the leave flag and the window are
// MaintenanceLoopState.h's.
MaintenanceContext& TheMaintenanceContext();

// Whether the context carries the command line's compaction.
bool InCommandLineCompaction(const MaintenanceContext& context);

// Runs the maintenance cycle (see above); returns when it ends. A request that is the command
// line's compaction travels in the context to the cycle's start, which runs it; the loop
// forgets it at its end.
void MaintenanceEventLoop(const DatabaseRequest& request = DatabaseRequest{});
// Menu bar set 1, given the menus 8000 and 8001 of the application's 'MENU' resources when it
// lacks them, installed for the running process.
void InstallMaintenanceMenuBar();
// The menu choice (menu id in the high word, item in the low word) after the shell's standard
// menu handler had its turn; the menu bar is unhighlighted at the end.
void DoMaintenanceMenuCommand(int32_t choice);
// Sets the compiled-code flag, clears the rest of the context (the compaction request aside),
// then runs the command line's compaction (no dialog is shown in that mode), or assesses the
// damage (the damages dialog when there is any) and opens the window; true only when the window
// was opened.
bool StartMaintenanceCycle();
// Item 1 the tools preferences, items 2 to 5 the window's pages 1 to 4 (nothing without a
// window); others nothing.
void ShowMaintenancePage(int16_t item);
// Makes the maintenance window on the context, keeps it and opens it modeless; answers true.
bool OpenMaintenanceWindow(MaintenanceContext& context);
// A copy of the event to the open dialogs, then *windowGone = whether the window is gone.
void DispatchMaintenanceWindowEvent(const EventRecord& event, bool* windowGone);

// One pass's handling of an event that came (the flags the loop reads are set here); the loop
// and the tests call it. startFailed: the start failed or the window is gone.
void HandleMaintenanceEvent(EventRecord& event, bool* startFailed);

// The application's command handler: 'pref' posts 'PREF' (value 0) to the default process and
// answers 0; any other command eventNotHandledErr.
OSStatus HandlePreferencesHICommand(EventHandlerCallRef call, EventRef event);
// Enables the application menu's Preferences command.
void EnablePreferencesCommand();

void InstallShellMaintenance();
void RemoveShellMaintenance();
// Back to the start state: no window, no compaction, flags and context cleared.
void ResetMaintenanceLoop();
// No database, report, compaction or window kept, and no leave asked.
bool IsMaintenanceLoopAtStart();

// The line and status of a command-line compaction's result (nothing for 0); the request's
// paths name the files concerned.
void ReportCompactionResult(const DatabaseOpenState& database, const CompactionRequest& request,
                            const CompactionResult& result);
