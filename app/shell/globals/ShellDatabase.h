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

#include "shell/lifecycle/CommandLine.h"
#include "toolbox/system/FileFailure.h"

class taskuser;

// What the first process asks of the database, made by the start files from the run's request
// (shell/lifecycle/StartFiles.h); the open and the maintenance session take it.
struct DatabaseRequest {
    FSSpec structure = {};
    // The chosen data file: the compaction's, or the data file given as the document to open
    // (an empty name: none).
    FSSpec dataFile = {};
    // The command line's compaction, with its paths as given: the open names its data file,
    // opens it for reading and asks for the designer's password instead of the login dialog;
    // the session runs it.
    bool compaction = false;
    CompactionRequest paths;
    // The compaction's new data file (an empty name: its folder is missing, which the
    // compaction refuses, naming it).
    FSSpec newDataFile = {};
};

class IShellDatabase {
public:
    // The structure-open sequence for the request's structure file: sets AppState().databaseOpen
    // when the structure and its data file are open and a user is logged in. Default: nothing opens
    // (the file stays closed, AppState().databaseOpen false, the last error fnfErr).
    virtual void OpenStructure(const DatabaseRequest& request);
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
    // counters. The shell frees the cache region and clears AppState().databaseOpen after it.
    virtual void CloseDatabase(bool final);
    // Logs every user out and releases the security provider (its password module with it).
    virtual void LogOutAllUsers();
    // Flushes every volume that holds database files; answers the first error (a write-out
    // the disk refused). The default answers noErr.
    virtual OSErr FlushDatabaseVolumes();

protected:
    ~IShellDatabase() = default;
};
void SetShellDatabase(IShellDatabase* database);
IShellDatabase& ShellDatabase();
