// The segments of the open data file: opening segments 2 to n (finding moved files and asking
// for missing ones), adding, deleting and laying out new segments, the segments dialog
// ("selectsegs"), the lines of its list and the default names of new segment files.
//
// A data file is spread over up to 64 files; segment 1 is the data file itself. Segment n is
// state.fData.fSegments[n - 1]; its path is relative to the data file's folder (":" first)
// when it lies inside it, else a full path. Its open flag is set for a segment that belongs to
// the data file; it is clear for a segment added in the dialog until the dialog is validated
// (only such a segment may be deleted) and for a segment left out at open.
//
// New segment files: base name, the number n when n > 1, ".KzS" (Data.KzS, Data2.KzS, ...),
// in the last segment's folder; the base name is the structure's preference ('SGAN', -1), a
// single name component.
//
// Rules of a new file (a segment or a new data file):
//   N1 a file chosen for it may not be one of the database's own: the structure, its
//      companion, the data file, its companion, any segment, any file a new data file must keep
//      (DatabaseOpenState::fProtectedFiles) or one chosen for another new file: -48, compared
//      by name (without regard to case) and by device and inode;
//   N2 it is made under a temporary name in the chosen folder and takes its chosen name (the
//      old file of that name is replaced only then) once it is laid out; a creation given up
//      deletes the temporary file and leaves the chosen one as it was.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DataFileContext;
struct DatabaseOpenState;
class IDbFilesDialogSession;

// The structure's preference holding the segment base name.
constexpr ResType kSegmentBaseNameType = 0x5347414E; // 'SGAN'
constexpr int16_t kSegmentBaseNameId = -1;
// The application's resource that lets a missing segment be looked for in the data file's
// folder.
constexpr ResType kFindMovedSegmentsType = 0x54525543; // 'TRUC'
constexpr int16_t kFindMovedSegmentsId = 129;
// The open dialog's kind selector that lists every file.
constexpr OSType kAnyFileSelector = 0x24242424; // '$$$$'
// The extension of new segment files, with its dot.
constexpr char kSegmentFileExtension[] = ".KzS";
// The segments dialog and its objects.
constexpr char kSegmentsDialogForm[] = "selectsegs";
constexpr int16_t kSegmentsDialogLayer = 4;
// The name's results of DefaultSegmentName.
constexpr int16_t kNoSegmentYet = -1;
constexpr int16_t kSegmentFolderMissing = 100;
// A new segment file's end before it is laid out.
constexpr int32_t kAddedSegmentEnd = 16896;
// The file chosen is one of the database's own (N1).
constexpr OSErr kErrFileInUse = -48;

// Whether the application's resources hold (type, id).
bool HasApplicationResource(ResType type, int16_t id);

// Whether the file open as ref cannot be written: the 4 bytes at position 0 are read and
// written back.
bool WriteTestFails(FSIORefNum ref);

// Opens segments 2 to n of the data file of the state, whose segment table is read and whose
// segment 1 is open (state.fData.fSegments[0].fFile); segment 1's record takes the data file's
// FSSpec and path. Interactive: a segment that cannot be found is asked for (or left
// out, which marks the data file unusable); locatedFailed is set when a file the user chose
// could not be used, located when one was found anew. The error: 0, -9952 (not 128-byte
// blocks), -9950 (another segment's file), 3 (nothing chosen) or the file system's; on an
// error the segments opened are closed again.
[[nodiscard]] OSErr OpenDataSegments(DatabaseOpenState& state, bool interactive,
                                     bool* locatedFailed, bool* located);

// Adds a segment record after the previousCount segments kept so far: create makes a new file
// (laid out later by TruncateDataSegments), otherwise an existing file is chosen and opened.
// Silent takes the default name without asking. True when one was added.
[[nodiscard]] bool AddDataSegment(DatabaseOpenState& state, bool create, int32_t previousCount,
                                  bool silent);
// Removes segment number (1 to the count) when its open flag is clear: its file is closed (and
// deleted with deleteFile), the later segments move down and their files take their new
// numbers. True when removed.
[[nodiscard]] bool DeleteDataSegment(DatabaseOpenState& state, bool deleteFile, int32_t number);
// Ends a round of additions: cancelled, the segments above previousCount are closed (their
// files deleted in create mode) and dropped; validated, each is laid out as a new segment and
// belongs to the data file from then on (N2: its file takes its chosen name).
void TruncateDataSegments(DatabaseOpenState& state, int32_t previousCount, bool create,
                          bool cancelled);
// The segments dialog; true when the user validated it. addOneAtOnce adds a segment first.
bool EditDataSegments(DatabaseOpenState& state, bool create, bool addOneAtOnce);

// The list line of segment number: its path and, with a size limit, that limit in MB between
// items 1 and 2 of STR# 180; fitted to the width of the dialog's "listbase" less 20 pixels (no
// fitting without a dialog).
void SegmentListText(DatabaseOpenState& state, std::string& out, int32_t number,
                     IDbFilesDialogSession* dialog);
// The full path of the first segment file name that is free in the last segment's folder,
// trying the numbers from count on: 0, kNoSegmentYet or kSegmentFolderMissing.
[[nodiscard]] int16_t DefaultSegmentName(DatabaseOpenState& state, int32_t count, std::string& out);
// The same rule in a given folder (full path ending in ":"), for a data file that is not the
// database's (a new file being written): the names of taken (files chosen but not made yet)
// count as used, and a base name found from the last segment is not stored. 0 or
// kSegmentFolderMissing.
[[nodiscard]] int16_t DefaultSegmentNameIn(DatabaseOpenState& state, const std::string& folder,
                                           int32_t count, const std::vector<FSSpec>& taken,
                                           std::string& out);
// Adds the open, empty file ref (spec) as the next segment of a data file that is not the
// database's (a new file being written elsewhere): its first blocks zeroed, its number at
// position 0, its record naming storedPath, laid out as TruncateDataSegments lays out a new
// segment. The segment table is written later (it moves to a larger place then). 0 or the
// error, when nothing was added (the file is the caller's to close and delete).
[[nodiscard]] OSErr AppendNewSegment(DataFileContext& db, FSIORefNum ref, const FSSpec& spec,
                                     ConstStr255Param storedPath);
// The path, shortened from its second component on with "..." until it is at most width
// pixels wide by measure; a path that fits or has no ":" comes back unchanged.
void FitPathToWidth(std::string& out, const std::string& path, int32_t width,
                    const std::function<int32_t(const std::string&)>& measure);

// The segment base name in force: state's, else ('SGAN', -1), else the last segment's file
// name without its extension (then stored in ('SGAN', -1)); always one name component.
void EnsureSegmentBaseName(DatabaseOpenState& state);

// --- new files (N1, N2), shared with the creation of a data file ---

// A free temporary name (no file has it) in the folder of chosen, for a new file that takes
// chosen's name only once it is complete.
[[nodiscard]] OSErr TemporarySpec(const FSSpec& chosen, FSSpec* out);
// The database's own files, which no new file may be (N1): the structure and the data file
// with their companions, the segments, the protected and the pending files.
std::vector<FSSpec> OwnFiles(const DatabaseOpenState& state);
// N1: 0 when chosen may be made, else kErrFileInUse.
[[nodiscard]] OSErr CheckNewFileChoice(const DatabaseOpenState& state, const FSSpec& chosen);
// N2: makes the file under a temporary name beside chosen (creator DatabaseCreator, kind),
// opens it for reading and writing and writes blocks blocks of 1024 zero bytes; the pending
// file is remembered in the state. 0 and the open reference, or the error (nothing left).
[[nodiscard]] OSErr CreatePendingFile(DatabaseOpenState& state, const FSSpec& chosen, OSType kind,
                                      int32_t blocks, FSIORefNum* file);
// The pending file open as file: closed and deleted, forgotten.
void DiscardPendingFile(DatabaseOpenState& state, FSIORefNum file);
// Gives the pending file open as file its chosen name: the old file of that name is set aside
// first and deleted only once the new one has the name (a failure puts it back). 0 or the
// first error. On a failure the file stays pending (given up with the creation), or, with
// keepOnFailure, keeps its temporary name, which the segment's record then names.
[[nodiscard]] OSErr CommitPendingFile(DatabaseOpenState& state, FSIORefNum file,
                                      bool keepOnFailure);
