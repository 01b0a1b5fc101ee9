// kzcheck <structure>: the data file check of a database, run by KzMender's own start-up and
// quit. The database opens as KzMender opens it (its data file where the open finds it), but for
// reading only: the check changes no file of it, and opens none outside it for writing. What a
// compaction or a save that did not end left beside it, it removes first, as the compaction's
// next run would. Then the check verifies every table, record and index, without its window,
// with a report of its own in the window's place, and its closing text goes to standard output. The
// status is 0 only when the check found the data file sound; otherwise, or when the database did
// not open, it is 1 with the cause on standard error (the file concerned and the cause in words).
// -h or --help prints the usage on standard output.
#include <kzmac/MacMemory.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/DataCheck.h"
#include "maintenance/DataCompaction.h"
#include "maintenance/PrivateDataFile.h"
#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/lifecycle/RunStatus.h"
#include "startup/Application.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"

namespace {

constexpr char kUsage[] = "usage: kzcheck structure_path\n";

// Writes the report stream's lines (each ended by a CR) to standard output.
void PrintReport(Handle report) {
    if (!report) return;
    const Size size = GetHandleSize(report);
    std::string text(reinterpret_cast<const char*>(*report), static_cast<size_t>(size));
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// What the check answered, as main reads it: whether it ran, whether it found the data file
// sound, and otherwise the cause in words (read while the application's texts are there).
struct CheckVerdict {
    bool fChecked = false;
    bool fSound = false;
    std::string fCause;
    std::string fFile; // the data file checked, for the result line
};

CheckVerdict VerdictOf(const DataCheckOutcome& outcome) {
    CheckVerdict verdict;
    verdict.fChecked = true;
    verdict.fSound = outcome.fResult == kResultClean && !outcome.fStopped;
    if (verdict.fSound) return verdict;
    verdict.fCause = "The data file check was stopped";
    if (outcome.fResult != 0 && !outcome.fStopped) {
        Str255 text;
        GetIndStringCached(text, kCheckResultTexts, outcome.fResult);
        verdict.fCause.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        if (verdict.fCause.empty()) verdict.fCause = "The data file is not sound";
    }
    return verdict;
}

// In the maintenance window's place: the check of the open data file, then the quit.
class DataCheckSession final : public IShellMaintenance {
public:
    void LoadToolsSettings() override { ::LoadToolsSettings(); }
    // The check changes nothing it checks: the database opens for reading only.
    bool OpensDatabaseReadOnly() override { return true; }
    // Its report goes to standard output: nothing is shown in a window.
    bool ShowsNothing() override { return true; }

    void MaintenanceEventLoop(const DatabaseRequest&) override {
        DataFileContext* db = GetOpenDataFile();
        if (!db) {
            ReportRunFailure("No data file is open", -1);
            return;
        }
        // What a compaction or a save that did not end left beside the database goes first.
        if (const DatabaseOpenState* database = OpenDatabase())
            RemoveEndedCompactionLeftovers({database->fStructureSpec, database->fDataSpec});
        // In damaged mode the open describes an empty data file in memory in place of the one
        // it could not read: that is no data file to call sound.
        if (db->fUnusable) {
            const FileFailure failure = ShellDatabase().LastOpenFailure();
            if (failure.IsSet())
                ReportFileFailure(failure);
            else
                ReportRunFailure("The data file could not be read: it opened in damaged mode", -1);
            return;
        }
        DataCheckRequest request;
        request.fRepair = false;
        request.fCheckRecords = true;
        request.fAllTables = true;
        request.fCheckIndexes = true;
        request.fAllIndexes = true;
        // A report of its own in the window's place: the engine writes its closing texts into
        // it rather than showing alerts, and they go to standard output.
        MaintenanceReport* report = NewMaintenanceReport(nullptr, 0, 0);
        request.fReportStream = report ? report->fStream : nullptr;
        const DataCheckOutcome outcome = CheckDataFile(*db, request);
        if (report) PrintReport(report->fStream);
        DisposeMaintenanceReport(report);
        fVerdict = VerdictOf(outcome);
        // The file the verdict concerns: the segment that could not be read, else the data file.
        const int32_t unread = outcome.fUnreadSegment;
        const bool segment = unread > 0 && unread < DataSegmentCount(*db);
        PathOfFileSpec(db->fSegments[segment ? unread : 0].fSpec, &fVerdict.fFile);
    }

    const CheckVerdict& Verdict() const { return fVerdict; }

private:
    CheckVerdict fVerdict;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return kRunSucceeded;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(kUsage, stderr);
        return kRunUsageError;
    }
    DataCheckSession session;
    const int status = RunKzMender(argc, argv, &session);
    // A database that did not open was reported with its cause by the run.
    const CheckVerdict& verdict = session.Verdict();
    if (!verdict.fChecked || verdict.fSound) return status;
    // The last line names the data file and what is wrong with it.
    if (verdict.fFile.empty())
        std::fprintf(stderr, "kzcheck: %s\n", verdict.fCause.c_str());
    else
        std::fprintf(stderr, "kzcheck: %s: %s\n", verdict.fFile.c_str(), verdict.fCause.c_str());
    return kRunFailed;
}
