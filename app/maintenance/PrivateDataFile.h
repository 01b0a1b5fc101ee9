// New data files of the maintenance tools that write a whole data file (the compaction and the
// recovery by record scan), made where nothing can see them before they are complete.
//
// A new file is made in a private folder beside its final place (so that the final move stays
// on one volume): the folder is made with mode 0700 under a hidden name that no other item of
// its parent has ("." first, then a prefix and a random number), the files inside it created
// exclusively (never over an existing file, never through a link). A file is written, flushed
// to disk and closed; only then is it moved to its final place, and the folder removed. A
// failure or a stop removes the folder with everything in it.
//
// Every folder and file step goes through the File Manager, so that the file system's fault
// hooks see the creation of the folder, the files, their flushes and moves as well as their
// writes.
//
// A private folder says whose it is: its name holds the process id of the run that made it, and
// it holds a file of its own name with that process id, which that run keeps open for writing
// (the File Manager's claim on a file open for writing, seen by every process) until it removes
// the folder. A run that ended without removing its folder (killed) leaves it with the claim gone
// and its process id no longer alive, from the making of the folder on; the next run that makes
// files in that place, or checks the database there, removes such folders
// (RemoveEndedPrivateFolders). A folder is taken for an ended run's only when its name has the
// private folders' form, it is a folder (not a link), its process id (its name's, or for a name
// of the earlier form without one, its owner file's) is not this one's and no longer running, and
// the owner file, when there is one, is a regular file whose claim can be had; anything else is
// left alone.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/DataFile.h"

// The path of an existing file's FSSpec, or false.
bool PathOfFileSpec(const FSSpec& spec, std::string* path);
// The FSSpec of an existing file's path, or false.
bool FileSpecOfPath(const std::string& path, FSSpec* spec);
// Whether the item an FSSpec names is there.
bool FileSpecExists(const FSSpec& spec);
// The folder that holds the item an FSSpec names (the item need not exist).
[[nodiscard]] OSErr ParentFolderOf(const FSSpec& spec, FSRef* folder);

// A private folder and what it holds.
struct PrivateFolder {
    FSRef fRef = {};
    FSSpec fSpec = {};
    // Its directory id: the parent of the files made in it.
    int32_t fID = 0;
    bool fMade = false;
    // The owner file, open for writing while the folder is the run's (0 when not open).
    int16_t fOwner = 0;
};
// Makes a private folder in parent: "." + prefix + "-", this process's id, "-" and eight random
// hexadecimal digits, mode 0700, retried under another name while one is taken, with its owner file
// (the folder's name, holding this process's id) kept open. 0 or the File Manager's error, when
// nothing of it is left. The folder's entries and its owner file are never synced
// (kzmac/FileCommits.h): they are the run's bookkeeping, which the run or a later one removes.
[[nodiscard]] OSErr MakePrivateFolder(const FSRef& parent, const char* prefix,
                                      PrivateFolder* folder);

// A run's journal of what it moved into place before its structure names it, in the owner file
// of its first private folder after the process id: the structure's path with its identity on
// the disk (device and inode) as it was before the run changed it, then each file moved with its
// identity and its final path. A run that ends removes its folder and the journal with it. A run
// killed meanwhile leaves it: when the structure is still the same file (the run did not put its
// changed structure in place), the next run removes the files moved that are still the ones
// moved (RemoveEndedPrivateFolders); when the structure is another file, the moves stand.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
struct MoveJournal {
    std::string structure;
    FileIdentity structureBefore;
    struct Move {
        std::string path;
        FileIdentity identity;
    };
    std::vector<Move> moved;
};
// The journal's first line: the structure as it is now. The owner file's error.
[[nodiscard]] OSErr StartMoveJournal(PrivateFolder& folder, const std::string& structurePath);
// A file about to be moved from made to final.
[[nodiscard]] OSErr NoteMoveInJournal(PrivateFolder& folder, const FSSpec& made,
                                      const FSSpec& final);
// Closes the owner file, removes every item in the folder, then the folder (no subfolder is
// looked into); nothing for a folder not made.
void RemovePrivateFolder(PrivateFolder& folder);
// Removes the private folders (prefix) in parent that runs which ended without removing them
// left behind (see above), after the files their journal moved into place before the structure
// named them; the path of each folder and file removed is added to removed.
void RemoveEndedPrivateFolders(const FSRef& parent, const char* prefix,
                               std::vector<std::string>* removed);
// The FSSpec of name inside the folder; -48 when an item of that name is there.
[[nodiscard]] OSErr SpecInPrivateFolder(const PrivateFolder& folder, ConstStr255Param name,
                                        FSSpec* out);
// Creates an empty file at spec with its creator and kind, never over an existing item (-48).
[[nodiscard]] OSErr CreateExclusiveFile(const FSSpec& spec, OSType creator, OSType kind);

// Gives an item its name in its own folder, never over an existing item (-48).
[[nodiscard]] OSErr RenameNoReplace(const FSSpec& spec, ConstStr255Param name);
// Moves a file made in a private folder to its final place, whose name it already has; a
// regular file at the final place goes first (a new file takes its final name; standard error
// names it), anything else there is refused with -48. 0 or the error; on an error the made
// file stays where it was.
[[nodiscard]] OSErr MoveIntoPlace(const FSSpec& made, const FSSpec& final);

// A new data file in a private folder beside its final place. Segments the writing adds are
// made in a private folder too (the file's own, or one beside a segment's final folder) and
// move to their places with the file.
struct PrivateDataFile {
    // The file's final place, and where it is made; with a file prepared by the caller, both
    // name the prepared file, already in its place.
    FSSpec fFinal = {};
    FSSpec fMade = {};
    bool fPrepared = false;
    // A prepared file's own files (its segments and companion), deleted when the writing fails.
    std::vector<FSSpec> fPreparedFiles;
    // The private folders (the first one holds the file unless it was prepared).
    std::vector<PrivateFolder> fFolders;
    // The segments added, from segment 2 on: where each was made and where it goes.
    struct AddedSegment {
        FSSpec fMade = {};
        FSSpec fFinal = {};
    };
    std::vector<AddedSegment> fAdded;
    DataFileContext fDb;
    bool fFileMade = false;

    PrivateDataFile();
    ~PrivateDataFile();
    PrivateDataFile(const PrivateDataFile&) = delete;
    PrivateDataFile& operator=(const PrivateDataFile&) = delete;
    // Closes every open segment file; the first close's error (a write still on its way that
    // failed).
    OSErr Close();
    // Closes the files and frees what the engine keeps for the file (address tables, bitmaps,
    // record images, the table list and index descriptors it owns).
    void Dispose();
    // Dispose, then removes the private folders with the files in them; a prepared file, its
    // companion and its segments are deleted.
    void Remove();
    // The private folder in the folder that holds item (made when there is none yet).
    [[nodiscard]] OSErr FolderBeside(const FSSpec& item, const char* prefix, PrivateFolder** out);
};

// Makes the private folder (prefix) beside final and, in it, a data file named as final, laid
// out with one segment in the host's order and an empty table directory of the sort order. 0
// or the error; on an error the caller removes what was made (Remove).
[[nodiscard]] OSErr MakePrivateDataFile(const FSSpec& final, const char* prefix, int16_t sortOrder,
                                        PrivateDataFile& file);
// Takes a data file the caller made (its state, which the caller's context gives up, and its
// FSSpec) as the new file: written in its place, its added segments in a private
// folder (prefix) beside it.
void TakePreparedDataFile(DataFileContext& prepared, const FSSpec& spec, PrivateDataFile& file);

// Adds the next segment to the new file: made in the private folder beside final's folder
// (prefix) under final's name, numbered and laid out; its record in the segment table names
// final, relative to the data file's folder when inside it. 0 or the error (nothing added).
[[nodiscard]] OSErr AddPrivateSegment(PrivateDataFile& file, const FSSpec& final,
                                      const char* prefix);
// Moves the added segments, then the file, to their final places, each move noted first in the
// journal's owner file (when given); the folders stay. 0 or the first error, when what was moved
// already is removed again (the file's final place may then be empty).
[[nodiscard]] OSErr MovePrivateDataFileIntoPlace(PrivateDataFile& file, PrivateFolder* journal);

// Makes the open file ref (spec, named name) the only segment of a new native data file and
// fills its first blocks with zeros, as the layout of a new data file expects.
[[nodiscard]] OSErr StartOneSegmentFile(DataFileContext& db, int16_t ref, const FSSpec& spec,
                                        const std::string& name);
// Gives the new file's directory count tables (a zeroed 16,384-byte address directory each,
// record slots from slots[table]), moves the directory to space of its size and writes it
// with the header. The table list it makes belongs to the file.
[[nodiscard]] OSErr PrepareNewTables(DataFileContext& db, int32_t count,
                                     const std::vector<int32_t>& slots);

// Writes everything the new file holds in memory (address tables, index page tables and
// descriptors when it has indexes, bitmaps, directory, segment table, the header marked
// consistent) and closes every segment, flushed to disk first with sync (a caller that flushes
// the volume before anything names the file leaves it: the file is synced there once). The
// first error, a failed write still on its way included.
[[nodiscard]] OSErr FinishPrivateDataFile(PrivateDataFile& file, bool sync);
