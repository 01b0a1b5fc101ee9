// The state of the one open database, as far as the data file, its segments, its link to the
// structure and its stored preferences need it: the structure's files, the data file's
// FSSpec and in-memory state, the preference object stored in the data file, the
// segment base name, and what a compaction from the command line supplies. The opening of the
// structure completes it with the rest of its state.
//
// Lifetime: InitDatabaseOpenState gives the state of no database; the open code fills it;
// CloseDataSegments closes the data side. Everything is passed explicitly; SetOpenDatabase
// names the state that the services of the lower layers (the allocator's new segments, the
// folders of the open files) work on while it is installed.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbfiles/TableDefinitions.h"
#include "storage/DataFile.h"
#include "toolbox/system/FileFailure.h"

class VPrefsXMLData;

// A segment file made under a temporary name in its folder; it takes its chosen name once it
// is laid out, and is deleted when its creation is given up.
struct PendingSegmentFile {
    FSIORefNum fFile = 0;
    FSSpec fTemporary = {};
    FSSpec fChosen = {};
};

struct DatabaseOpenState {
    // --- the request ---
    // The open only reads (a check, the source of a compaction from the command line): the
    // structure, its companions, the data file, its segments and its companion are opened for
    // reading, and what the open would write (the in-use mark, creators, counters, header words,
    // the preference document, added tables, the cache's changes) is kept in memory only. The
    // caller sets it after InitDatabaseOpenState; the data file context carries it on.
    bool fReadOnly = false;

    // --- the structure ---
    bool fHasStructure = false;
    FSSpec fStructureSpec = {};
    Str255 fStructureName = {0};
    // The structure opened as a pseudo resource file, -1 when none; its companion resource
    // file in the resource chain, -1 when none.
    int16_t fStructureResFile = -1;
    int16_t fStructureCompanion = -1;
    // A user was logged in while the structure opened.
    bool fUserLoggedIn = false;
    // The two refusals of the open that make the structure check refuse the structure as well:
    // a structure of the older format in the native byte order (the open's error 4), and one
    // in the other byte order, which needs a conversion (error 5).
    bool fOlderStructureRefused = false;
    bool fOlderStructureSwapped = false;
    // The structure's preferences record ('PRKz', 0), owned by the structure file; null when
    // not read. Its table count (0 to 255, checked against the record's size at open).
    Handle fStructurePrefs = nullptr;
    int32_t fTableCount = 0;
    // The structure's table names ('WNKz', 0), owned by the structure file.
    Handle fTableNamesResource = nullptr;
    // The open succeeded (the structure, its data file and a user).
    bool fDatabaseOpen = false;
    // The structure holds compiled code only (CompiledStructure.h).
    bool fCompiled = false;
    // The password tables could not be read.
    bool fPasswordTablesDamaged = false;
    // The structure companion is the application's own resource file (not closed with the
    // structure).
    bool fCompanionIsApplication = false;
    // Read from the structure for the runtime: the language option (bit 0 of the record's flags
    // clear), byte 9 of the record for the forms, the look ('Look', 128), and the runtime
    // preferences ('creg', 'FEc3', 'FEsu', 'afgn', 'umod' of id -1).
    bool fLanguageOption = false;
    uint8_t fFormRuntimeByte = 0;
    uint8_t fLook = 0;
    int32_t fRegistrationPref = 0;
    bool fFEc3 = false;
    bool fFEsu = false;
    int32_t fAfgn = 2;
    int32_t fUserModeGroup = 0;
    // The folder of temporary files: the structure's folder unless 'tmpm'/'tmpf' name another.
    int16_t fTemporaryVolume = 0;
    int32_t fTemporaryFolder = 0;
    StructureListDefaults fStructureLists;
    // The project methods, the menu bars and the abort flag of the definitions' loading
    // (dbfiles/TableDefinitions.h).
    StructureDefinitions fDefinitions;

    // --- the data file ---
    bool fHasDataFile = false;
    FSSpec fDataSpec = {};
    DataFileContext fData;
    // The data file could not be accepted; the open goes on in damaged mode.
    bool fDataFileUnusable = false;
    // The database's preference document stored in the data file; owned, null when none.
    VPrefsXMLData* fPreferences = nullptr;
    // The name new segment files are named from (a single name component).
    Str255 fSegmentBaseName = {0};
    // The data fork could not be written at open: it is open read only.
    bool fDataReadOnly = false;
    // The open reached the segment table (damaged mode is offered only before it).
    bool fSegmentsReached = false;
    // A segment the user located anew could not be used.
    bool fLocatedSegmentFailed = false;
    // What storing the structure's path at the last open answered (0, or the store's or the
    // flush's error): the open goes on without it, a caller that needs it durable tests it.
    int16_t fStructurePathStored = 0;
    // The data file had an older format, and its conversion was agreed.
    bool fOldDataFormat = false;
    bool fConversionAgreed = false;
    // The user accepted the re-index question: the indexes are emptied and rebuilt once the
    // table definitions are loaded.
    bool fReindexAccepted = false;
    // ('RWDB', -1): 0 asks for every segment to be writable.
    int32_t fReadWriteDatabase = 1;
    // The pattern-comparison settings ('cmps' -1 in force, -2 chosen, low bytes) and whether
    // they differ (the indexes are then rebuilt).
    uint8_t fComparisonInForce = 0;
    uint8_t fComparisonChosen = 0;
    bool fComparisonDiffers = false;
    // The data file path the command line names (a colon path, empty: none); it serves one open.
    std::string fCommandLineDataPath;
    // Why the last open failed: the file concerned (the structure, the data file or a
    // segment), the part of it where damage was found and the first code, which the open's
    // answer (3 after an alert, 1 when it gave up) no longer tells. Cleared when an open starts.
    FileFailure fFailure;

    // --- a new data file or a compaction ---
    // The data file being made is not laid out yet: its segment files keep their temporary
    // names and the allocator may not use it.
    bool fCreatingDataFile = false;
    // A compaction of the data file runs (its new file's name is proposed by the compaction
    // rule), started from the command line when fCommandLine is set.
    bool fCompacting = false;
    bool fCommandLine = false;
    // From the command line: the new data file's path and the segment paths after it (colon
    // paths); the segments made so far take them in order.
    std::string fNewDataPath;
    std::vector<std::string> fSegmentPaths;
    // Files a new data file may never replace besides the open ones (the old data file's
    // segments and companion, while a new file is made).
    std::vector<FSSpec> fProtectedFiles;
    std::vector<PendingSegmentFile> fPendingFiles;
};

// The state of no database: nothing open, a new data file context.
void InitDatabaseOpenState(DatabaseOpenState& state);
// Closes the data side (CloseDataSegments), frees the data file context and forgets the
// structure's files (it closes none of them).
void DisposeDatabaseOpenState(DatabaseOpenState& state);

// Closes the file of every segment that is open, frees each segment's allocation tables, sets
// the segment count to 0 (the segment records stay) and deletes the preference object.
void CloseDataSegments(DatabaseOpenState& state);

// Replaces the preference object by a new one of the access mode (VPrefsXMLData.h) on the
// state's data file; false without memory (the state then has none).
[[nodiscard]] bool ReplacePreferences(DatabaseOpenState& state, uint8_t mode);

// Installs the state as the open database of the lower layers' services (the folders of the
// open structure and data file, the segments the allocator adds); null uninstalls.
void SetOpenDatabase(DatabaseOpenState* state);
// The installed state when its data file context is db, else null.
DatabaseOpenState* FindOpenDatabase(const DataFileContext& db);
DatabaseOpenState* OpenDatabase();
