// The folders and paths the commands and the plug-in host give: the environment's own folders by
// kind, the platform's special folders and the temporary folder, the structure file's, the data
// segments' and the application's paths. Paths are colon-separated full paths ending in ":" for
// a folder (or POSIX paths ending in "/" when asked), in the Mac character set and at most 255
// bytes: a longer path answers the empty text rather than a cut one, which would name another
// folder.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kHostFolderPathCommand = 485;
constexpr int16_t kTemporaryFolderCommand = 486;
constexpr int16_t kSpecialFolderCommand = 487;
constexpr int16_t kStructurePathCommand = 489;
constexpr int16_t kSegmentPathCommand = 490;
constexpr int16_t kApplicationPathCommand = 491;
constexpr int16_t kSegmentPathsCommand = 527;

// The plug-in API's folder selectors that GetHostFolderPath serves.
constexpr int32_t kHostFolderActive = 0;
constexpr int32_t kHostFolderExtras = 2;
constexpr int32_t kHostFolderClientDatabase = 3; // served by no one: the text stays as it is
constexpr int32_t kHostFolderStructure = 4;
constexpr int32_t kHostFolderStructurePosix = 5;

// The full path of the folder of that kind (dbfiles/SpecialFolders.h), created when asked, as a
// POSIX path ending in "/" with posix; empty when there is none.
void GetFolderPathOfKind(Str255 destination, int32_t kind, bool create, bool posix);
// The path of the folder a plug-in selector names (0 the active folder, 2 the extras folder,
// always created, 4 the structure's folder, 5 the same as a POSIX path); the destination is
// left untouched for any other selector.
void GetHostFolderPath(Str255 destination, int32_t selector, bool create);
// The structure file's folder path, ending in ":"; empty without an open structure.
void GetStructureFolderPath(Str255 destination);
// The full path of the application package, the folder two above the executable's.
void GetApplicationPath(Str255 destination);

// 485: GetHostFolderPath of the selector (default 0), nothing created; OK 1 when not empty.
void HostFolderPathCommand(CommandCall* call);
// 486 and 487: the temporary folder's path, and a special folder's by selector 0 to 11.
void PlatformFolderCommand(CommandCall* call);
// 489, 490 and 491: the structure file's path, a data segment's (default 1) and the
// application's.
void DatabasePathCommand(CommandCall* call);
// 527: the paths of every data segment, in order, into the text array of parameter 1.
void SegmentPathsCommand(CommandCall* call);
