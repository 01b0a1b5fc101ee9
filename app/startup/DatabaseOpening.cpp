#include "startup/DatabaseOpening.h"

#include "access/AccessProcessState.h"
#include "access/DbFilesSecurity.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/TextRendering.h"
#include "maintenance/engine/ToolsSettings.h"
#include "pluginhost/PluginLoader.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/HelpTips.h"
#include "storage/btree/IndexJobs.h"
#include "storage/cache/CacheFlush.h"
#include "storage/file/DataFileIO.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageProcessState.h"
#include "ui/VEngine.h"

namespace {

class DisplayForStructureOpen final : public IStructureOpenDisplay {
public:
    void RefreshHostInfo() override {
        if (gEngine) gEngine->RefreshHostInfo();
    }
    void CreateDesignTipsManager() override { ::CreateDesignTipsManager(); }
    void SetOffscreenBufferMode(int16_t mode) override { ::SetOffscreenBufferMode(mode); }
    void SetTextFontMapped(bool smooth) override { ::SetTextFontMapped(smooth); }
};

class MaintenanceForStructureOpen final : public IStructureOpenMaintenance {
public:
    int16_t CheckAtOpenSetting() override {
        LoadToolsSettings();
        return int16_t(gToolsSettings.checkStructureAtOpen);
    }
};

// The shell's calls over the one open database.
class DatabaseForShell final : public IShellDatabase {
public:
    DatabaseForShell() { InitDatabaseOpenState(fState); }

    void OpenStructure(const DatabaseRequest& request) override {
        CloseStructure(fState);
        InitDatabaseOpenState(fState);
        // The compaction of the command line names the data file to open and asks for the
        // designer's password instead of the login dialog.
        fState.fCommandLine = request.compaction;
        fState.fCompacting = fState.fCommandLine;
        // A check, and the compaction's source, only read the database: it opens for reading,
        // and the compaction writes its new files alone.
        fState.fReadOnly = ShellMaintenance().OpensDatabaseReadOnly() || fState.fCommandLine;
        // The open takes that path in the colon form; the shell resolved the command line's text
        // (either form) to the chosen data file.
        if (fState.fCommandLine) {
            fState.fCommandLineDataPath = FullPathOfSpec(request.dataFile);
            if (fState.fCommandLineDataPath.empty())
                fState.fCommandLineDataPath = request.paths.dataPath;
        }
        SetOpenDatabase(&fState);
        // Named before the open: the open makes the running (first) process's table states
        // for the open data file.
        SetOpenDataFile(&fState.fData);
        ::OpenStructure(fState, request.structure);
        gDatabaseOpen = fState.fDatabaseOpen;
        if (!gDatabaseOpen) {
            SetOpenDataFile(nullptr);
            SetOpenDatabase(nullptr);
            return;
        }
        // The structure names who may run each plug-in.
        ReadPluginAccessGroups();
    }
    FileFailure LastOpenFailure() override { return fState.fFailure; }
    void FlushDatabaseCache(bool forced) override {
        if (gDatabaseOpen) ::FlushDatabaseCache(fState.fData, forced);
    }
    // The locks the process holds; its table states and the rest of what it holds go with its
    // record (shell/lifecycle/Quit.h). No named semaphore exists yet to release.
    void ReleaseProcessDatabaseState(taskuser* record) override {
        DataFileContext* db = GetOpenDataFile();
        if (db && record) ReleaseProcessLocks(*db, record->tableStates, record->processNumber);
    }
    int32_t CountQueuedIndexJobs() override { return IndexJobCount(fState.fData); }
    void DropQueuedIndexJobs() override { DisposeIndexJobs(fState.fData); }
    void CloseDatabase(bool) override {
        ClearPluginAccessGroups();
        SetOpenDataFile(nullptr);
        CloseStructure(fState);
        SetOpenDatabase(nullptr);
    }
    OSErr FlushDatabaseVolumes() override { return ::FlushDatabaseVolumes(&fState.fData); }

private:
    DatabaseOpenState fState;
};

DisplayForStructureOpen gDisplay;
MaintenanceForStructureOpen gMaintenance;
DatabaseForShell* gDatabase = nullptr;

} // namespace

void InstallDatabaseOpening() {
    if (!gDatabase) gDatabase = new DatabaseForShell;
    SetShellDatabase(gDatabase);
    SetStructureOpenDisplay(&gDisplay);
    SetStructureOpenMaintenance(&gMaintenance);
    InstallShellStructureOpen();
    InstallShellDbFilesServices();
    InstallDbFilesSecurity();
    InstallDatabaseFileDialogs();
    InstallFormVariableRecords();
}

void RemoveDatabaseOpening() {
    RemoveFormVariableRecords();
    RemoveDatabaseFileDialogs();
    RemoveDbFilesSecurity();
    RemoveShellDbFilesServices();
    RemoveShellStructureOpen();
    SetStructureOpenMaintenance(nullptr);
    SetStructureOpenDisplay(nullptr);
    SetShellDatabase(nullptr);
    delete gDatabase;
    gDatabase = nullptr;
}
