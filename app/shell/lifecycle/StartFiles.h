// The start files and the first process: which database the application opens. The first
// process takes, once per run, the compaction request of the command line, else its structure
// path, else a pending open-document file (a data file leads to its structure through the path
// stored in its preferences); otherwise, and after a restart, it shows the open dialog until a
// database opens or the user cancels. It then runs the maintenance window's loop while the
// database is open.
//
// A structure path or compaction path of the command line that names no file, and a command
// line whose database does not open, end the run with a line on standard error and status 1.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>
#include <string>

// File types: structure files, data files, applications.
constexpr OSType kStructureFileType = 0x42415335;    // 'BAS5'
constexpr OSType kOldStructureFileType = 0x42415359; // 'BASY'
constexpr OSType kDataFileType = 0x64617435;         // 'dat5'
constexpr OSType kApplicationFileType = 0x4150504C;  // 'APPL'
// An application that carries its own structure has this resource.
constexpr ResType kOwnStructureResType = 0x53494723; // 'SIG#'
constexpr int16_t kOwnStructureResId = 308;
// The open dialog's selector of structure files.
constexpr OSType kStructureFileSelector = 0x21212121; // '!!!!'

void ClearPendingOpenDocument();

// A '/' path turned into the colon form (through a file URL), in place; false when it cannot
// be (the text stays).
bool PosixPathToHfsPath(std::string* text);
// A path text of either form as an FSSpec: colon paths (a ':' and no '/' at its
// start) through the database files' MakeFSSpecFromPath, others as '/' paths (relative to the
// working folder). noErr, or fnfErr with the FSSpec of a file that does not exist yet in
// an existing folder, or the error.
OSErr MakeFSSpecFromPathText(const std::string& path, FSSpec* spec);

struct DatabaseRequest;
struct RunRequest;

// What the command line (or a pending open-document file) leads to.
enum class StartChoice : uint8_t {
    kDialog, // nothing chosen: the open dialog
    kOpen,   // the request names the database to open
    kEnd,    // the command line was handled, or names nothing to open: the run ends
};
StartChoice FindStructureFromCommandLine(const RunRequest& run, DatabaseRequest* request);
// spec in: a data file; out: the structure its preferences name.
bool FindStructureOfDataFile(FSSpec* spec);
bool ChooseStructureByDialog(FSSpec* spec);
// True when a database is open and the run may go on; request tells what was opened.
bool ChooseAndOpenDatabase(const RunRequest& run, DatabaseRequest* request);

// The body of the first process; never returns.
void FirstProcessMain();

void ResetStartFiles();
