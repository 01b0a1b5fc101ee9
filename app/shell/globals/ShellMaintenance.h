// What the shell asks of the maintenance engine and window above it: the maintenance settings
// read before a database is chosen, and the maintenance window's event loop, which the first
// process runs while the database is open (it also runs a compaction that the command line
// asked for, and returns when the user quits or opens another database). The owners install
// their implementation at start-up (null uninstalls). Default: the settings keep their
// defaults, the database opens as usual and the loop returns at once.
#pragma once

struct DatabaseRequest;

class IShellMaintenance {
public:
    virtual void LoadToolsSettings();
    // The session only reads the database (a check): it is opened for reading, and nothing the
    // open would write reaches its files. Default: false.
    virtual bool OpensDatabaseReadOnly();
    // The request the database was opened with (shell/globals/ShellDatabase.h).
    virtual void MaintenanceEventLoop(const DatabaseRequest& request);
    // The session is a job of the command line that shows nothing (the check of kzcheck, the
    // compaction of -compdata): no window is made or drawn for it, its progress shows on the
    // terminal's line alone. Default: false.
    virtual bool ShowsNothing();

protected:
    ~IShellMaintenance() = default;
};
void SetShellMaintenance(IShellMaintenance* maintenance);
IShellMaintenance& ShellMaintenance();
