// A new, empty data file for the open structure (a compaction copies the records into it): the
// user names it (or the command line does), as a single file or through the segments dialog;
// its segment files are laid out, its companion resource file made, and the structure's link
// stamp carried into its preference document.
//
// Layout of a new data file, block size B = 128 (DataFileLayout.h): header at 0, the first
// entry of segment 1's bitmap page table at 640, the first bitmap page at 17,024 (blocks 0 to
// 140 in use), the segment table at 17,536, the table directory at 17,920, the end at 18,048
// for one segment; the file is first written as 18 blocks of 1024 zero bytes. Segments 2 to n
// are laid out as new segments (DataSegments.h).
//
// The files are made as DataSegments.h's rules N1 and N2 say: none of the database's own files
// (nor the old data file's, which the caller names in fProtectedFiles) can be chosen, and each
// new file takes its chosen name only once the layout is written.
#pragma once

#include <kzmac/MacTypes.h>

struct DatabaseOpenState;

// The user cancelled the save dialog.
constexpr OSErr kErrNewDataFileCancelled = 1;
// The segments dialog was cancelled: the save dialog is shown again.
constexpr OSErr kErrAskAgain = 2;

// Makes the new data file in state.fData, whose old context the caller has moved aside (the
// files it names are kept from being chosen). The engine's last error: 0, 1 (cancelled), -1 (no
// segment chosen), -48 (one of the database's own files chosen) or the file system's. On
// success state.fDataSpec names segment 1 and the state holds its preference object.
void CreateDataFile(DatabaseOpenState& state);
// The dialog part: fills the segment records and leaves their files made and open (under
// their temporary names until laid out). 0, 1, 2 (ask again) or the error.
[[nodiscard]] OSErr AskAndCreateDataFile(DatabaseOpenState& state);
