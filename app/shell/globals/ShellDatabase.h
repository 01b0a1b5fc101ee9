// What the shell asks of the open database: the structure-open sequence, the data file's
// stored structure path, the cache, the index jobs, and the release of a process's or the
// whole database's state at the end. These belong to the database layers (the storage engine,
// the database files, the access layer), which keep the open database's state in their own
// context; the start-up installs their implementation (null uninstalls). Until then no
// database opens and there is nothing to flush or release. What is installed must outlive
// every call made while it is installed.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>
#include <string>

#include "toolbox/system/FileFailure.h"

class taskuser;

class IShellDatabase {
public:
    // The structure-open sequence for the structure file, with the chosen data file spec and
    // the compaction request of the command line in their globals (shell/lifecycle/StartFiles.h,
    // shell/lifecycle/CommandLine.h): sets gDatabaseOpen when the structure and its data file are open
    // and a user is logged in. Default: nothing opens (the file stays closed, gDatabaseOpen
    // false, the last error fnfErr).
    virtual void OpenStructure(const FSSpec& structure);
    // The structure path stored in a data file's preferences; the data file is closed again
    // and its header buffer and the last error cleared. Default: none.
    virtual bool ReadStructurePathOfDataFile(const FSSpec& dataFile, std::string* path);
    // Why the last OpenStructure failed (the file, the cause, the code); not set when the
    // open recorded none. Default: none.
    virtual FileFailure LastOpenFailure();

    // The cache: forced flushes now; not forced makes the next flush due at once and waits for
    // the cache process. The purge frees unlocked blocks until `bytes` are free.
    virtual void FlushDatabaseCache(bool forced);
    virtual void PurgeDatabaseCache(int32_t bytes);
    // Makes the cache process's next flush due at once (its flush timer set back by the
    // structure's flush interval and 5000 ticks; nothing without a structure).
    virtual void MakeCacheFlushDue();
    // The queued index jobs and the process that builds indexes (its process number, 0 none).
    virtual int32_t CountQueuedIndexJobs();
    virtual void DropQueuedIndexJobs();
    virtual int16_t GetIndexBuilderProcess();

    // What a process holds of the open database, released when its record closes: its table
    // locks and record locks, its named semaphores, and per table its cached items, current
    // record, selection, table context, subtable states, per-field block, sort and query
    // handles. The record is the current one meanwhile.
    virtual void ReleaseProcessDatabaseState(taskuser* record);
    // The close of the database at quit, after the processes stopped: the named semaphores,
    // the engine's spare blocks, the table entries and index handles, the engine's log, the
    // data segments and their table, the structure's resource files and header, the engine's
    // counters. The shell frees the cache region and clears gDatabaseOpen after it.
    virtual void CloseDatabase(bool final);
    // Logs every user out and releases the security provider (its password module with it).
    virtual void LogOutAllUsers();
    // Flushes every volume that holds database files.
    virtual void FlushDatabaseVolumes();

protected:
    ~IShellDatabase() = default;
};
void SetShellDatabase(IShellDatabase* database);
IShellDatabase& ShellDatabase();
