#include "startup/DatabaseOpening.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <utility>
#include <vector>

#include "access/AccessProcessState.h"
#include "access/DbFilesSecurity.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/StructureOpen.h"
#include "dialogs/DatabaseFileDialogs.h"
#include "drawing/OffscreenBuffer.h"
#include "drawing/TextRendering.h"
#include "forms/definitions/FormsForStructureCheck.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/MethodText.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/ToolsSettings.h"
#include "pluginhost/PluginLoader.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ConfirmMessages.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/ShellStructureOpen.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/HelpTips.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "ui/VEngine.h"

namespace {

class DisplayForStructureOpen final : public IStructureOpenDisplay {
public:
    void RefreshHostInfo() override {
        if (gEngine) gEngine->RefreshHostInfo();
    }
    void CreateDesignTipsManager() override { ::CreateDesignTipsManager(); }
    void SetOffscreenBufferMode(int16_t mode) override { ::SetOffscreenBufferMode(mode); }
    void SetSmoothTextRendering(bool smooth) override { ::SetSmoothTextRendering(smooth); }
};

class MaintenanceForStructureOpen final : public IStructureOpenMaintenance {
public:
    int16_t CheckAtOpenSetting() override {
        LoadToolsSettings();
        return int16_t(gToolsSettings.checkStructureAtOpen);
    }
    // A check with a login first, started without waiting for the dialog's button.
    int16_t CheckStructureResources() override {
        DatabaseOpenState* db = OpenDatabase();
        if (!db) return 0;
        StructureCheckRequest request;
        request.autoStart = 1;
        request.askLogin = 1;
        request.mode = kCheckMode;
        return ::CheckStructureResources(*db, request);
    }
};

// The language's method checker and token walk for the structure check.
class LanguageForStructureCheck final : public IStructureCheckLanguage {
public:
    int16_t CheckMethodResource(const DatabaseOpenState& db, int16_t id, Handle) override {
        const StructureNames names = StructureNamesOf(db.fData, 0);
        return ::CheckMethodResource(&names, nullptr, id);
    }
    void LineTokens(const uint8_t* line, int32_t size,
                    std::vector<std::pair<int32_t, uint8_t>>* tokens) override {
        // The walk reads a copy of the stored line through the language's own reader.
        if (size < 16) return;
        Handle h = NewHandle(size);
        if (!h) return;
        std::memcpy(*h, line, size_t(size));
        HLock(h);
        int32_t position = 0;
        for (;;) {
            const int32_t start = position;
            const uint8_t* token = PeekLineToken(h, &position);
            if (!token || token[0] == 8 || position <= start) break;
            tokens->push_back({16 + start, token[0]});
        }
        DisposeHandle(h);
    }
    Handle BuildMethodFromText(const DatabaseOpenState& db, const std::string& text) override {
        const StructureNames names = StructureNamesOf(db.fData, 0);
        std::vector<Handle> lines = TextToTokenizedLines(
            &names, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
        if (lines.empty()) return nullptr;
        return BuildMethodResource(lines, true);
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
        AppState().databaseOpen = fState.fDatabaseOpen;
        if (!AppState().databaseOpen) {
            SetOpenDataFile(nullptr);
            SetOpenDatabase(nullptr);
            return;
        }
        // The structure names who may run each plug-in.
        ReadPluginAccessGroups();
    }
    FileFailure LastOpenFailure() override { return fState.fFailure; }
    // A flush the disk refused leaves the data file marked for a check; the cause is shown.
    void FlushDatabaseCache(bool forced) override {
        if (!AppState().databaseOpen) return;
        if (const OSErr flushed = ::FlushDatabaseCache(fState.fData, forced); flushed != noErr)
            StorageAlertServices().ErrorAlertOS(kAlertContextWrite, flushed);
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

// What the opening installs for the layers below it; the database is made at the first
// installation and goes with the removal.
struct OpeningServices {
    DisplayForStructureOpen display;
    MaintenanceForStructureOpen maintenance;
    LanguageForStructureCheck structureCheckLanguage;
    DatabaseForShell* database = nullptr;
};
OpeningServices gOpening;

} // namespace

void InstallDatabaseOpening() {
    if (!gOpening.database) gOpening.database = new DatabaseForShell;
    SetShellDatabase(gOpening.database);
    SetStructureOpenDisplay(&gOpening.display);
    SetStructureOpenMaintenance(&gOpening.maintenance);
    SetStructureCheckLanguage(&gOpening.structureCheckLanguage);
    InstallStructureCheckForms();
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
    RemoveStructureCheckForms();
    SetStructureCheckLanguage(nullptr);
    SetStructureOpenMaintenance(nullptr);
    SetStructureOpenDisplay(nullptr);
    SetShellDatabase(nullptr);
    delete gOpening.database;
    gOpening.database = nullptr;
}
