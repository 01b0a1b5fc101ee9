// Structure compaction: every resource of the open structure file is copied, type by type, into
// a new structure file, and every resource of its companion resource file (".RSR") into the new
// file's companion; the new file then becomes the database's structure. The first phase of a
// compaction (CompactionJob); progress goes through the compaction's progress callback.
//
// The new files are made under temporary names beside their final places and take those names
// only once both are complete (a file that was at a final name is replaced only then); a failure
// deletes them and leaves the structure in use as it was. A new structure or companion that
// names a file of the open database is refused (-48) before anything is made or deleted.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

struct DataFileContext;
struct DatabaseOpenState;

// The request of a compaction (fields in order), as far as the structure phase reads it.
struct CompactionJob {
    // The structure is compiled: its new file gets type 'BASY' and extension "KzC" (a compiled
    // structure whose name holds ".KzB" counts as not compiled).
    uint8_t fCompiled = 0;
    uint8_t fCompactStructure = 0;
    // The new structure file; an empty name makes the phase propose one (and ask for it in
    // interactive mode).
    FSSpec fNewStructure = {};
    uint8_t fCompactData = 0;
    // Compiled code resources are left out of the copy.
    uint8_t fDropCompiledCode = 0;
    // The new data file; an empty name makes the data phase take the command line's path, or
    // propose one (and ask for it in interactive mode).
    FSSpec fNewDataFile = {};
    // Its path as the user gave it (the command line's), for the causes a refusal tells; empty
    // when the path came otherwise.
    std::string fNewDataPathGiven;
    // A new data file the caller already made (through the data file creation): its state,
    // which the data phase takes over (the caller's context is left empty), and its
    // FSSpec. An empty name: none; the data phase makes the new file itself.
    struct PreparedDataFile {
        DataFileContext* fState = nullptr;
        FSSpec fSpec = {};
    } fPreparedDataFile;
    // Every segment path of the command line becomes a segment of the new file: the copy takes
    // them as it runs out of room, and adds those it did not need before the file takes its
    // place (so that a failure leaves none of them).
    uint8_t fAllSegmentPaths = 0;
    // Output: a resource could not be read.
    uint8_t fStructureCopyFailed = 0;
};

// The progress callback of a compaction: kind 0 opens the window with the title, 1 updates it
// (answering 5 to go on, anything else to stop), 2 closes it.
// Kind 3 gives the open window a new title (the data phase's tables and indexes).
using CompactionProgressProc = int16_t (*)(int16_t kind, int32_t value, int32_t maximum,
                                           ConstStr255Param title);
constexpr int16_t kCompactionProgressOpen = 0;
constexpr int16_t kCompactionProgressUpdate = 1;
constexpr int16_t kCompactionProgressClose = 2;
constexpr int16_t kCompactionProgressTitle = 3;
constexpr int16_t kCompactionProgressGoOn = 5;
constexpr int16_t kCompactionProgressStop = 3;

// File types of the new structure.
constexpr OSType kCompiledStructureType = 0x42415359; // 'BASY'
constexpr OSType kStructureType = 0x42415335;         // 'BAS5'
// 'STR#' 8004 item 6: the prompt for the new structure's name; 8005 item 2: the progress title.
constexpr int16_t kCompactionPromptList = 8004;
constexpr int16_t kCompactionPromptItem = 6;
constexpr int16_t kCompactionProgressList = 8005;
constexpr int16_t kStructureCopyTitleItem = 2;

// Whether the drop-compiled-code rules leave (type, id) out of the copy: 'MPPC' and 'MX86'
// always, 'CPEL' and 'CRCM' with id 0, 'KzKz' with id 2 or 3, 'VART' with id 0 or 1, 'XXKz' with
// id 256.
bool IsCompiledCodeResource(ResType type, int16_t id);

// The name proposed for the new structure: the current name without its extension (a '.' among
// its last four characters and what follows), "2", and ".KzC" or ".KzB".
void ProposeStructureName(ConstStr255Param current, bool compiled, Str255 out);

// The structure phase of a compaction of the open database: 0 (also when the phase was switched
// off: no name without interaction, a cancelled dialog, the current structure chosen), -48 for a
// new file naming one of the database's, -128 when the progress callback stopped it, or the
// pseudo resource file's or Resource Manager's error. The request's compact structure flag is
// cleared when the phase was switched off.
[[nodiscard]] OSErr CompactStructure(DatabaseOpenState& state, CompactionJob& job,
                                     CompactionProgressProc progress, bool interactive);
