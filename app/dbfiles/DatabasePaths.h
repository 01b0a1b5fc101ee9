// Paths of the database files: a path text made into a file specification.
#pragma once

#include <kzmac/Files.h>

// The file specification of a colon path (a C string). Clears the name of out first; answers
// the system's code: 0, -37 for a name that cannot be one (also a path of 255 characters or
// more) and -43 when the folder is not found. With create set, a file that does not exist is
// made (kind 'TEXT', creator four blanks); the code answered is still the earlier one.
OSErr MakeFSSpecFromPath(const char* path, FSSpec* out, bool create);
