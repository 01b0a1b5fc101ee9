// The maintenance cycle's shared records: the context that the cycle start, the damages dialog,
// the maintenance window and the command-line compaction pass to each other, and the report
// that the dialog showing an operation's results owns while it exists.
//
// Report: a stream of bytes, one line per operation text, each line ended by a CR. The
// maintenance engine receives the stream itself (its requests' report stream) and appends its
// closing texts there; the window appends its headings through ReportAppendPString. While a
// report exists the report-active flag is set, so the engine writes into it rather than
// showing alerts. Only the text below kReportShownLimit is shown; a longer one is cut after
// its last whole line within kReportCutLength bytes, so that a check that found much damage
// still shows its first lines; so does one between the two limits.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "shell/globals/ShellDatabase.h"

class VDialKz;
struct DataFileContext;
struct DatabaseOpenState;

// Damage levels of an area.
constexpr int32_t kDamageNone = 0;
constexpr int32_t kDamageFew = 1;
constexpr int32_t kDamageMany = 2;
constexpr int32_t kDamageNeedsCompaction = 3; // data and index only
// Repair choices of an area.
constexpr int32_t kRepairNothing = 0;
constexpr int32_t kRepairRegistered = 1;
constexpr int32_t kRepairAll = 2;
constexpr int32_t kRepairCompact = 3; // data and index only
// The start-up damages dialog's outcome.
constexpr int32_t kStartupQuit = 0;
constexpr int32_t kStartupRepaired = 1;
constexpr int32_t kStartupOtherOperations = 2;

// A report stream of this size or more is not shown as it stands.
constexpr int32_t kReportShownLimit = 32768;
// What is shown of a longer one: its whole lines within this many bytes.
constexpr int32_t kReportCutLength = 32000;
// A string appended by ReportAppendString is cut to this many bytes.
constexpr int32_t kReportStringLimit = 32767;

struct MaintenanceReport {
    VDialKz* fOwner = nullptr; // the dialog that shows the report
    int16_t fReportPage = 0;   // its report page
    int16_t fSavedPage = 0;    // the page shown before the report was brought up
    Handle fStream = nullptr;  // the report text, CR-ended lines
};

struct MaintenanceContext {
    // The database the cycle works on, as its start found it open (null: none).
    DatabaseOpenState* fDatabase = nullptr;
    // The compaction the command line asks for (compaction false: none), a copy of the shell's
    // request for the run's one cycle.
    DatabaseRequest fCompaction;
    uint8_t fCompiled = 0; // the structure holds 'VART' 0: it carries compiled code
    int32_t fStartupAction = kStartupQuit;
    int32_t fStructureLevel = kDamageNone;
    int32_t fStructureChoice = kRepairNothing;
    int32_t fDataLevel = kDamageNone;
    int32_t fDataChoice = kRepairNothing;
    int32_t fIndexLevel = kDamageNone;
    int32_t fIndexChoice = kRepairNothing;
    MaintenanceReport* fReport = nullptr;
};

// The data file of the context's database (null without one).
DataFileContext* DataFileOf(const MaintenanceContext& context);

// A report of the owner's with an empty stream (null without memory); sets the report-active
// flag. The caller disposes of it with DisposeMaintenanceReport.
MaintenanceReport* NewMaintenanceReport(VDialKz* owner, int16_t reportPage, int16_t savedPage);
// Frees the stream and the report and clears the report-active flag; null does nothing.
void DisposeMaintenanceReport(MaintenanceReport* report);
// Discards the report's text: a new, empty stream.
void RestartMaintenanceReport(MaintenanceReport& report);

// Whether a report exists (the engine then writes into it instead of showing alerts).
bool IsReportActive();

// Append the string and a CR to the report's stream (null report: nothing).
void ReportAppendPString(MaintenanceReport* report, ConstStr255Param text);
void ReportAppendString(MaintenanceReport* report, const std::string& text);

// The report's text as shown: the whole stream up to kReportCutLength bytes, else its whole
// lines within them. CRs stay.
std::string ReportShownText(const MaintenanceReport& report);
