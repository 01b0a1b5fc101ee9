// What a program that rewrites a user's files needs beyond the File Manager's calls, so that
// every change it makes is whole or absent for the user, whenever it fails or is killed:
//
//   - A fork copy: a file rewritten where nobody sees it and put in the file's place in one step.
//     KzOpenForkCopy opens a data fork on a copy of the file made beside it, under a hidden name
//     of the file layer's (".kzsave-" + this process's id + "-" + a number, made exclusively, with
//     the file's mode and, where the process may give it, its owner). Reads and writes go to the
//     copy; the file itself is untouched. KzCommitForkCopy syncs the copy, renames it over the
//     file in one step and syncs the folder; only once it answers noErr does the file hold the
//     new bytes, on the disk. Closing a fork copy that was not committed removes the copy. The
//     file's companion ("._" file: its type, creator and resource fork) stays the file's.
//   - The leftovers of a run that died: a fork copy, or a whole file being saved, lies under such
//     a name until it takes its place; KzRemoveEndedSaves removes those of a folder whose process
//     is no longer running (never one of a running process, never anything else).
//   - A job's claim on a file: a long job on a file (a compaction reading it whole) claims its
//     fork; another fork's claim on the same file, in this process or another, is refused with
//     fBsyErr until the first fork gives it up or closes.
//   - Items that need no sync: a run's own bookkeeping (a private folder, the file in it that says
//     whose it is) is removed by the run or by a later one, so that what the disk keeps of it after
//     a power loss does not matter. KzLeaveUnsynced drops such an item from what the next FlushVol
//     makes durable, and keeps it out from then on: a file's bytes and its companion, a folder's
//     entries (not the items inside it, which are synced when they are written). Its removal
//     leaves its own folder's entries to sync as they were.
#pragma once

#include <kzmac/Files.h>

extern "C" {

// Opens spec's data fork on a copy (read and write). notAFileErr for an item that is no regular
// file; the File Manager's errors otherwise (nothing is left on an error).
OSErr KzOpenForkCopy(const FSSpec* spec, FSIORefNum* forkRefNum);
// Puts the copy in the file's place (see above). paramErr for a fork that is no uncommitted copy.
// On an error the file holds its old bytes (a failed sync of the folder puts the old file back)
// and the copy is still the fork's, removed when it closes.
OSErr KzCommitForkCopy(FSIORefNum forkRefNum);

// Removes the fork copies and saves left in the folder by processes no longer running; proc, when
// given, hears the path of each one removed.
typedef void (*KzRemovedItemProc)(const char* path, void* context);
void KzRemoveEndedSaves(const FSRef* folder, KzRemovedItemProc proc, void* context);

// The job's claim on the fork's file (see above): noErr, or fBsyErr when another fork holds one;
// rfNumErr for an unknown or resource fork.
OSErr KzClaimForkForJob(FSIORefNum forkRefNum);
// Gives the claim back (nothing for a fork that holds none).
void KzEndForkJob(FSIORefNum forkRefNum);

// The item (a file or a folder) needs no sync from now on (see above).
OSErr KzLeaveUnsynced(const FSRef* item);

} // extern "C"
