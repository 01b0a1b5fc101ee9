// Opening and creating files and resource maps named by FSSpecs.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/Resources.h>

// The reference number of the file's resource map, or -1. With permission 0 a map already open
// is reused; otherwise the resource fork is opened, and when that fails the data fork.
int16_t OpenResourceFileOfSpec(const FSSpec* spec, SignedByte permission);
// Creates the file with its Finder type and creator; the system's error.
OSErr CreateFileOfSpec(const FSSpec* spec, OSType creator, OSType type);
// Creates the file, or (dataFork clear) uses the one that exists, or (dataFork set) replaces it,
// then gives it an empty resource map in the data fork (dataFork set) or the resource fork.
OSErr CreateResourceFileOfSpec(const FSSpec* spec, OSType creator, OSType type, ScriptCode script,
                               bool dataFork);
