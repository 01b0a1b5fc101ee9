// New data files of the maintenance tools that write a whole data file (the compaction and the
// recovery by record scan), made where nothing can see them before they are complete.
//
// A new file is made in a private folder beside its final place (so that the final rename stays
// on one file system): the folder is made with mode 0700 under a hidden name that no other
// folder has ("." first), the file inside it with O_EXCL and without following links. The file
// is written, flushed to disk and closed; only then is it renamed to its final place, and the
// folder removed. A failure or a stop removes the folder with everything in it.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/DataFileContext.h"

// The path of an existing file's FSSpec, or false.
bool PathOfFileSpec(const FSSpec& spec, std::string* path);
// The FSSpec of an existing file's path, or false.
bool FileSpecOfPath(const std::string& path, FSSpec* spec);
// The folder part of a '/' path ("." when none) and its last component.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// Renames without ever replacing a file: -48 when the target exists.
OSErr RenameNoReplace(const std::string& from, const std::string& to);
// Renames over whatever file the target names (a new file taking its final name); the file's
// companion ("._" and its name) goes with it.
OSErr RenameReplacing(const std::string& from, const std::string& to);

// Makes a private folder in folder: "<folder>/.<prefix>-XXXXXX", mode 0700. 0, -34 without
// room, or -36.
OSErr MakePrivateFolder(const std::string& folder, const char* prefix, std::string* made);
// Removes the folder and every file in it (no subfolder is looked into).
void RemovePrivateFolder(const std::string& folder);
// Makes an empty file at path: O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600. 0, -48 when one is
// there, or -36.
OSErr CreateExclusiveFile(const std::string& path);

// A new data file of one segment, in the host's order, in a private folder.
struct PrivateDataFile {
    std::string fFolder;
    std::string fPath;
    DataFileContext fDb;
    bool fMade = false;

    PrivateDataFile();
    ~PrivateDataFile();
    PrivateDataFile(const PrivateDataFile&) = delete;
    PrivateDataFile& operator=(const PrivateDataFile&) = delete;
    // Closes every open segment file.
    void Close();
    // Closes the files and frees what the engine keeps for the file (address tables, bitmaps,
    // record images, the table list and index descriptors it owns).
    void Dispose();
    // Dispose, then removes the folder with the files.
    void Remove();
};

// Makes the private folder (prefix) beside finalPath and, in it, a data file named as
// finalPath, laid out with one segment in the host's order and an empty table directory of the
// sort order. 0 or the error; on an error the caller removes what was made (Remove).
OSErr MakePrivateDataFile(const std::string& finalPath, const char* prefix, int16_t sortOrder,
                          PrivateDataFile& file);

// Makes the open file ref (spec, named name) the only segment of a new native data file and
// fills its first blocks with zeros, as the layout of a new data file expects.
OSErr StartOneSegmentFile(DataFileContext& db, int16_t ref, const FSSpec& spec,
                          const std::string& name);
// Gives the new file's directory count tables (a zeroed 16,384-byte address directory each,
// record slots from slots[table]), moves the directory to space of its size and writes it
// with the header. The table list it makes belongs to the file.
OSErr PrepareNewTables(DataFileContext& db, int32_t count, const std::vector<int32_t>& slots);

// Writes everything the new file holds in memory (address tables, index page tables and
// descriptors when it has indexes, bitmaps, directory, segment table, the header marked
// consistent), flushes every segment to disk and closes them. The first error.
OSErr FinishPrivateDataFile(PrivateDataFile& file);
