// The places where the maintenance tools make new files (a new data file, its companion, its
// segments): only a free name or a regular file may be taken. Anything else standing at the
// name (a folder, a symbolic link, a device, a pipe, a socket) is refused, never replaced, and a
// regular file that is replaced is named on standard error.
//
// Every look goes through the File Manager, whose catalog answers the item itself (a link is
// not followed).
#pragma once

#include <kzmac/Files.h>

#include <string>

// What stands at a new file's place.
enum class NewFilePlace { kFree, kRegularFile, kOther };

// 0 and what stands at spec, or the File Manager's error when the place cannot be looked at.
[[nodiscard]] OSErr FindNewFilePlace(const FSSpec& spec, NewFilePlace* place);
// -48 when something other than a regular file stands at spec (named on standard error); 0
// for a free place or a regular file; the File Manager's error when it cannot be looked at.
[[nodiscard]] OSErr CheckNewFilePlace(const FSSpec& spec);
// The path of the existing item spec names, as the file system knows it; its name when it
// cannot be had.
std::string ExistingItemPath(const FSSpec& spec);
// Says on standard error that the existing file at spec is being replaced.
void NoteReplacedFile(const FSSpec& spec);
