// Alias Manager: alias files are symbolic links.
#pragma once

#include <kzmac/Files.h>

extern "C" {

// A bit for mountFlags, which only FSResolveAliasFileWithMountFlags takes.
enum : unsigned long { kResolveAliasFileNoUI = 0x00000001 };

OSErr FSIsAliasFile(const FSRef* fileRef, Boolean* aliasFileFlag, Boolean* folderFlag);
// theRef is both the input and the result, so a caller that still needs the link itself must copy
// the FSRef first.
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains,
                                       Boolean* targetIsFolder, Boolean* wasAliased,
                                       unsigned long mountFlags);

} // extern "C"
