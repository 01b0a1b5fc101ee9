// The commands that give the mounted volumes, a volume's size and free space, the folders or
// the documents inside a folder, create a folder and tell what a path names. Paths are colon
// path texts of at most 255 bytes: a volume name and folder names each followed by ":", a path
// that starts with ":" lies in the default folder (the open structure's), and so does a name
// without any ":". A name the classic calls refuse is looked up again by its long name
// (commands/CommandDialogs.h); listed names are the whole names in the system script.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kListVolumesCommand = 471;
constexpr int16_t kVolumeSpaceCommand = 472;
constexpr int16_t kListFoldersCommand = 473;
constexpr int16_t kListDocumentsCommand = 474;
constexpr int16_t kCreateFolderCommand = 475;
constexpr int16_t kPathKindCommand = 476;

// The file-error message items of these commands' alerts.
constexpr int16_t kFolderCreateAlert = 103;
constexpr int16_t kFolderListAlert = 104;

// What 476 answers for a folder and for a document (an error answers its negative code).
constexpr int32_t kPathIsFolder = 0;
constexpr int32_t kPathIsDocument = 1;

// Replaces the catalogue name of an item in the folder by its whole name in the system script's
// encoding (at most 255 characters); leaves it unchanged when any step fails and answers that
// step's status.
OSErr LongNameInSystemScript(int16_t volume, int32_t folder, Str255 name);

// The path made full: a path that starts with ":" follows the default folder's full path, with
// one ":" between them and one at its end. -37 when the joined path passes 255 bytes (a cut
// path would name another folder), -43 without a default folder. Other paths stay as they are.
OSErr FullFolderPathText(ConstStr255Param path, Str255 full);

// 471: the names of the mounted volumes into the text array of parameter 1.
void ListVolumesCommand(CommandCall* call);
// 472: the size, used and free bytes of the volume named by parameter 1 into variables 2 to 4.
void VolumeSpaceCommand(CommandCall* call);
// 473 and 474: the names of the folders (473) or documents (474) in the folder of parameter 1
// into the text array of parameter 2.
void ListFolderItemsCommand(CommandCall* call);
// 475: creates the folder of parameter 1.
void CreateFolderCommand(CommandCall* call);
// 476: what parameter 1 names: 0 a folder, 1 a document, else the (negative) error.
void PathKindCommand(CommandCall* call);
