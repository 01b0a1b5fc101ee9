// Data compaction: every live record of every table is copied, table by table, into a new data
// file, where the records of a table take the numbers 0, 1, 2, ... in their old order (deleted
// numbers disappear); index pages are copied page by page with the record numbers in their keys
// translated to the new numbers, or, for a data file in the other byte order, rebuilt from the
// records. The compaction driver runs the structure compaction first when asked, then the data
// compaction, and makes sure the structure holds a 'Look' 128.
//
// Files: the new data file N and its companion are made in a private folder beside N's place
// (PrivateDataFile.h) and written whole, the companion with the compaction's date; only after
// every write succeeded are they renamed to their places (each move noted first in the folder's
// journal), N becomes the database's data file and is flushed to disk with its companions and
// its folder, and last the structure changes (its data path names N), in one step: a copy of it
// written and synced is renamed over it and its folder synced (WriteIntoStructureFile). Only
// then is the folder removed. The data file in use D and its segments are only read. A failure
// or a stop before the structure changed removes N and the folder: N stays absent, D in use,
// the structure as it was. A run killed on the way leaves its folder, with its journal; the next
// run removes both, with what the journal moved into place when the structure is still the old
// one (RemoveEndedCompactionLeftovers).
//
// The syncs a compaction makes: none in the private folder (its entries and its owner file are
// the run's bookkeeping, never synced); the companion's one, made as its resource map is written
// whole; then the flush before the structure names N: N's segments, the companions of N and of
// its companion, and the folders that received them; last the structure's copy and its folder.
//
// Segments: when the new file runs out of room and the structure's 'SGGA' is set or the command
// line names further segment paths, a segment is added to N (at most 64): at the next given
// path, else under the segment rule's next name beside N's last segment, with the size limit
// of the segment before it. It is made in a private folder too and moves to its place with N;
// the first addition that adds none ends the additions (the copy then fails for want of
// room, with the reason the segment could not be made).
//
// A new data file the caller prepared (CompactionJob::fPreparedDataFile) is written in its
// place instead; a failure deletes it with its segments.
//
// Refused before anything is made, with a line that names the file and the cause: a data file
// in damaged mode (-50, described as empty in memory: its copy would be an empty file); a data
// file another compaction is reading (-47, its job claim, kzmac/FileCommits.h); an N, a
// companion of N or a segment path naming a file of the open database, N itself, its companion
// or another segment path (-48); an N whose path the structure cannot keep so that it reads it
// back as N (-37: longer than it holds, or not in its character set).
//
// A live record whose block does not hold it (tag, table, number, length) ends the compaction
// with the damaged-record error (-10502), naming table and record: its number would otherwise be
// given to another record. Index pages are checked inside the page and its recorded size; a
// page that is not sound is dropped and its index rebuilt from the records, never copied with
// a hole.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/StructureCompaction.h"
#include "toolbox/system/FileFailure.h"

struct CompactionRequest;
struct DatabaseOpenState;

// Texts: 8005/1 the progress title before a table's name or the index title, 8009/1 the index
// title before its number; the per-table tool's status lines 8025/34 and 8025/38.
constexpr int16_t kCompactionTableTitleItem = 1;
constexpr int16_t kCompactionIndexTitleList = 8009;
constexpr int16_t kCompactionIndexTitleItem = 1;
constexpr int16_t kTableToolStatusList = 8025;
constexpr int16_t kTableToolDoneItem = 34;
constexpr int16_t kTableToolRunningItem = 38;
// The history stamps of a compaction and of the per-table tool.
constexpr int16_t kStampCompaction = 5;
constexpr int16_t kStampTableTool = 11;
// The per-table tool's dialog and its objects.
constexpr char kChooseTableForm[] = "ToolsSortTable";
constexpr char kChooseTableList[] = "vTables";
constexpr char kChooseTableOK[] = "vOK";
constexpr int16_t kChooseTableLayer = 4;

// The damaged mode of the data file refuses a compaction.
constexpr OSErr kErrCompactionDamagedMode = paramErr;
// A stop through the progress callback.
constexpr OSErr kErrCompactionStopped = userCanceledErr;

// What the driver keeps for CompactDataFile (and what it reports back).
struct CompactionState {
    DatabaseOpenState* fDatabase = nullptr;
    // The data file in use before the compaction.
    FSSpec fOldDataFile = {};
    uint8_t fFailed = 0;
    // The first error (0 for a stop without one) and, for a damaged record, its table and
    // number (0 and -1 otherwise).
    OSErr fError = noErr;
    bool fStopped = false;
    int16_t fDamagedTable = 0;
    int32_t fDamagedRecord = -1;
    // For a damaged record: its table's name, what is wrong with its block (in words) and the
    // path of the file that holds it.
    std::string fDamagedTableName;
    std::string fDamagedCause;
    std::string fDamagedFile;
    // What was done: records copied, index pages copied, indexes queued for a rebuild.
    int32_t fRecordsCopied = 0;
    int32_t fIndexPagesCopied = 0;
    int32_t fIndexesRebuilt = 0;
    // The new data file's path once it is in place.
    std::string fNewDataPath;
    // A new file's place that holds something other than a regular file (refused with -48).
    std::string fRefusedPlace;
    // The structure could not be written (it would not name the new data file).
    bool fStructureWriteFailed = false;
    // The structure names the new data file (its look was stored with its path).
    bool fStructureNamesNew = false;
    // The file whose call failed and what was being done to it, when the run knows it.
    FileFailure fFailure;
    // A refusal before anything was made: the whole cause, naming the files concerned.
    std::string fRefusal;
    // What the new file lacks of the old one's, told when it is done (a companion of the old
    // file that could not be read).
    std::string fLeftOut;
};

// The progress callback both callers pass: kind 0 opens the progress window with the title and
// clears the stop request, 1 sets value of maximum and answers 3 when a stop was asked for (else
// 5), 2 closes it, 3 gives it the title; other kinds answer 5.
int16_t CompactionProgress(int16_t kind, int32_t value, int32_t maximum, ConstStr255Param title);

// What a compaction answers: 0 or the error (-128 after a stop), and what its data phase did
// (as it was made when the phase did not run).
struct CompactionResult {
    OSErr fError = noErr;
    CompactionState fData;
};

// The driver: the structure phase (when asked), the data phase (when asked and nothing failed),
// then 'Look' 128.
[[nodiscard]] CompactionResult CompactDatabase(DatabaseOpenState& database, CompactionJob& job,
                                               CompactionProgressProc progress, bool interactive);
// The data phase; the state's failed flag and error tell how it ended.
void CompactDataFile(CompactionState& state, const CompactionJob& job,
                     CompactionProgressProc progress, bool interactive);

// Removes what compactions and saves that did not end left in the folders that hold the given
// items (each folder once): the private folders of ended runs with the files their journal moved
// into place (RemoveEndedPrivateFolders) and the file layer's saves of ended processes
// (KzRemoveEndedSaves), saying on standard error what was removed. kzcheck and the compaction
// call it before anything else is done there.
void RemoveEndedCompactionLeftovers(const std::vector<FSSpec>& items);

// The maintenance start record the command line's compaction reads.
struct MaintenanceStartState {
    uint8_t fCompiled = 0;
};
// The compaction the command line asked for, with its new data file as the start files
// resolved it (an empty name: its folder is missing): data only, not interactive, through
// CompactionProgress; the copy takes the segment paths it needs in order, and on success the
// segments the request names that it did not take are added (each given path once; the first
// addition that adds none ends them, the paths left unused are named on standard error).
[[nodiscard]] CompactionResult RunCommandLineCompaction(DatabaseOpenState& database,
                                                        const MaintenanceStartState& start,
                                                        const CompactionRequest& request,
                                                        const FSSpec& newDataFile);

// The per-table tool.
struct TableChoice {
    Str31 fName = {0};
    int16_t fTable = 0;
};
// Ascending by name with the environment's text comparison (mode 0); not stable.
void SortTableChoices(int32_t count, TableChoice* entries);
// The table chosen in "ToolsSortTable", or -1.
int16_t ChooseTableDialog(DatabaseOpenState& database);
// Asks for a table and sorts and renumbers it.
void MaintainChosenTable(DatabaseOpenState& database);
