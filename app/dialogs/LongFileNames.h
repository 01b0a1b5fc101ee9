// Files named by paths whose last name may be longer than an FSSpec holds: the path
// split into its folder part and its name, and the file's FSSpec made, a file created or
// a folder created through the name's Unicode form in a folder that must exist.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

// The folder part: the path up to and including its last colon (the system script has no
// double-byte characters, so every colon counts); the name part: the rest. Without a colon the
// folder part is empty and the name part is the whole path. Both hold 256 bytes.
void SplitLongPath(ConstStr255Param path, Str255 folderPart, Str255 namePart);

// The FSSpec of the item the path names in the folder (volume, folder id and the
// path's folder part), which must exist (-43). The item's reference goes to *ref when given. Any
// step's error is the answer.
OSErr MakeFSSpecFromLongName(int16_t volume, int32_t folder, ConstStr255Param path, FSSpec* spec,
                             FSRef* ref = nullptr);
// Creates the file the path names (its folder must exist: -43) and gives it the type and
// creator. An existing file is deleted and made again with replace set, and taken as it is (the
// answer -48) without. *spec names the file whenever it exists; the first error met is the
// answer, else that of setting the type and creator.
OSErr CreateFileWithLongName(int16_t volume, int32_t folder, ConstStr255Param path, bool replace,
                             OSType type, OSType creator, FSSpec* spec);
// Creates the folder the path names in its parent folder (-43 when that is missing); the
// platform's result.
OSErr CreateFolderWithLongName(int16_t volume, int32_t folder, ConstStr255Param path);
