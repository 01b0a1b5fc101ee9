// The run of the application: the start-up in its fixed order, the main loop that gives the
// first process and the cache process their turns (again on a fresh pair after the user chose
// another database), the quit and the teardown.
//
// The run's exit status: 0 when it did what was asked (the usage printed, the program
// installed set-uid, the database opened and quit, the compaction done), 1 when not, with one
// line on standard error naming the cause and its code, 2 for a compaction command line without
// its three paths.
#pragma once

class IShellMaintenance;

// The program's entry: answers the exit status. A session, when given, takes the maintenance
// window's place for the run: it is what the first process runs once the database is open (a
// tool made on the application, such as the data file check, gives its own); it is installed
// after the toolbox's start-up and removed before the teardown.
int RunApplication(int argc, char** argv, IShellMaintenance* session = nullptr);

// KzMender's top-level start-up: the database layers serve the shell's open of a structure, and
// the application runs. KzMender's entry and every tool that starts and quits as KzMender does
// go through it, so that they share one start-up, one wiring and one quit.
int RunKzMender(int argc, char** argv, IShellMaintenance* session = nullptr);

// The steps of the teardown, as they ran (for the tests of the order): the cached icon images,
// the database contexts with the process records and the scheduler tables, the tips manager,
// the tool bar, the security manager, the toolbox. Cleared when a run starts.
int CountTeardownSteps();
const char* GetTeardownStep(int n);
