// The shell's services for the storage engine (storage/StorageServices.h): its lock bits in
// the global work block, the running process's number, waiting and yielding through the
// scheduler, memory without the reserve, the cache process's start, looks and end, the index
// builder's start, quit request and end, the running process's every-other-pass flag, the switch
// of sorted index builds (shell/lifecycle/StartupPreferences.h), and the engine's per-process
// globals (the record-load and save errors among them) kept per process.
#pragma once

// Installs the services and registers the engine's per-process globals with the scheduler's
// registry; removing puts the engine's defaults back and drops the two error globals (the
// engine's own registrations stay).
void InstallStorageProcessServices();
void RemoveStorageProcessServices();
