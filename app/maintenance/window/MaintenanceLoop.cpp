/*
 * Runs the compaction that a command line asked for and turns its result into at most one failure
 * report. The shell calls the loop through gMaintenanceForShell; the loop starts the session,
 * which compacts the open database and passes the result to ReportCompactionResult. That function
 * either words the cause itself or hands a file failure with its path to the general report.
 */
#include "maintenance/window/MaintenanceLoop.h"

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/engine/DataCompaction.h"
#include "maintenance/engine/ToolsSettings.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "storage/records/RecordImages.h"
#include "storage/tables/AddressTables.h"

#include <string>

#include "toolbox/system/FileFailure.h"

namespace {

class MaintenanceForShell final : public IShellMaintenance {
public:
    // The leading :: reaches the free function; without it the method would call itself.
    void LoadToolsSettings() override { ::LoadToolsSettings(); }
    void MaintenanceEventLoop(const DatabaseRequest& request) override {
        ::MaintenanceEventLoop(request);
    }
};

MaintenanceForShell gMaintenanceForShell;

} // namespace

namespace {

// The failure of the new data file (the command line's N), or of the compaction of the data
// file D when the code does not tell which file refused.
FileFailure CompactionFailure(const CompactionRequest& request, OSErr err) {
    FileFailure failure;
    failure.fCode = err;
    switch (err) {
    case dirNFErr:
    case fnfErr:
    case permErr:
    case wrPermErr:
    case afpAccessDenied:
    case wPrErr:
    case vLckdErr:
    case bdNamErr:
        // A missing folder or file, denied access, a locked volume and a bad name are all reported
        // against the path of the new data file.
        failure.fAction = FileAction::kMakeNewData;
        failure.fPath = request.newDataPath;
        break;
    case dskFulErr:
        failure.fAction = FileAction::kWriteNewData;
        failure.fPath = request.newDataPath;
        break;
    default:
        failure.fAction = FileAction::kCompactData;
        failure.fPath = request.dataPath;
        break;
    }
    return failure;
}

} // namespace

void ReportCompactionResult(const DatabaseOpenState& database, const CompactionRequest& request,
                            const CompactionResult& result) {
    const OSErr err = result.fError;
    if (err == noErr) return;
    // Tested first because the failure recorded by the open says more than the code. When the open
    // recorded none, the same code gets the general damaged mode line further down.
    if (err == kErrCompactionDamagedMode && database.fFailure.IsSet() &&
        (database.fDataFileUnusable || database.fData.fUnusable)) {
        // What made the data file unusable, as the open found it.
        ReportFileFailure(database.fFailure);
        return;
    }
    const CompactionState& last = result.fData;
    std::string cause;
    // Each branch asks for the code and also for the details its sentence needs. A damaged record
    // code with record number -1, for example, passes the first branches by and ends as a file
    // failure, unless the structure could not be written.
    if (err == kErrCompactionStopped) {
        cause = "The compaction was stopped";
    } else if (err == kErrDamagedRecord && last.fDamagedRecord >= 0) {
        // The record, its table by number and name, the file and what is wrong; a repair of
        // the data file comes first.
        cause = "The compaction failed: record " + std::to_string(last.fDamagedRecord) +
                " of table " + std::to_string(last.fDamagedTable);
        // Name, file and cause are added only when known, so the line may read "record 7 of table
        // 2 [Orders] is damaged; repair the data file first" after its opening words.
        if (!last.fDamagedTableName.empty()) cause += " [" + last.fDamagedTableName + "]";
        if (!last.fDamagedFile.empty()) cause += " in " + last.fDamagedFile;
        cause += " is damaged";
        if (!last.fDamagedCause.empty()) cause += " (" + last.fDamagedCause + ")";
        cause += "; repair the data file first";
    } else if (err == kErrDamagedRecordAddress && last.fDamagedTable > 0) {
        cause = "The compaction failed: the record addresses of table " +
                std::to_string(last.fDamagedTable) +
                " are damaged (fewer live records than the table counts; repair the data file)";
    } else if (err == kErrCompactionDamagedMode &&
               (database.fDataFileUnusable || database.fData.fUnusable)) {
        cause = "The compaction refused the data file: it is open in damaged mode";
    } else if (err == dupFNErr && !last.fRefusedPlace.empty()) {
        cause = "The compaction refused the new file " + last.fRefusedPlace +
                ": it is not a regular file";
    } else if (err == dupFNErr) {
        // Reached only when no refused place was given, since the branch above takes the same code
        // with one. The order of the two matters.
        cause = "The compaction refused the new data file: it names a file of the database";
    } else if (last.fStructureWriteFailed) {
        // This flag is tested without regard to the code, so it has to follow the branches that
        // know their code.
        cause =
            "The compaction failed: the structure " + request.structurePath + " cannot be written";
    } else {
        // This call does the whole report. Going on to the end would report a second time, with an
        // empty cause.
        ReportFileFailure(CompactionFailure(request, err));
        return;
    }
    ReportRunFailure(cause.c_str(), err);
}

void StartMaintenanceCycle(const DatabaseRequest& request) {
    if (!request.compaction) return;
    DatabaseOpenState* database = OpenDatabase();
    // The pointer is tested before its field, and a database open without its data file counts as
    // one that cannot be compacted.
    if (!database || !database->fHasDataFile) {
        ReportRunFailure("The compaction did not run", -1);
        return;
    }
    MaintenanceStartState start;
    start.fCompiled = database->fCompiled ? 1 : 0;
    const CompactionResult result =
        RunCommandLineCompaction(*database, start, request.paths, request.newDataFile);
    ReportCompactionResult(*database, request.paths, result);
}

void MaintenanceEventLoop(const DatabaseRequest& request) {
    StartMaintenanceCycle(request);
}

void InstallShellMaintenance() {
    SetShellMaintenance(&gMaintenanceForShell);
}

void RemoveShellMaintenance() {
    if (&ShellMaintenance() == &gMaintenanceForShell) SetShellMaintenance(nullptr);
}

// Does not own the window: forgetting it deletes nothing, which lets the window's destructor do so
// while it is being destroyed.
AMaintainDial* gMaintenanceWindow = nullptr;

void ForgetMaintenanceWindow() {
    gMaintenanceWindow = nullptr;
}
