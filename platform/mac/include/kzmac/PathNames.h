// The names of an item's full path in one look-up, beside the File Manager's FSpGetFullName,
// which names one item: a walk up the folders that names each with FSpGetFullName and steps to
// its parent with FSMakeFSSpec looks every folder of the path up again, twice.
#pragma once

#include <kzmac/Files.h>

extern "C" {

// Each name of the path, the volume's first and the item's last, as FSpGetFullName gives it,
// with whether it is the whole name (false: a stand-in, which leads to its item again in this
// run but is no name to store).
typedef void (*KzPathNameProc)(ConstStr255Param name, Boolean exact, void* refCon);
// The names of the full path of the item an FSSpec names (it need not exist; its folder
// must), passed to proc in order. The item's folder is looked up once; the folders above it are
// named from there. An error of the look-up (the folder gone: -120) is answered before proc is
// called.
OSErr KzGetPathNames(const FSSpec* spec, KzPathNameProc proc, void* refCon);

// The catalog names of an item and of the folders above it, each as FSGetCatalogInfo names it,
// passed to proc from the item up to its volume's root folder (named as its volume), found from
// one look-up of the item rather than one of each folder with its parent. -120 (dirNFErr) when
// the walk up leaves every volume; the look-up's error when the item is gone (-43, fnfErr).
typedef void (*KzCatalogNameProc)(const HFSUniStr255* name, void* refCon);
OSErr KzGetCatalogNamesUp(const FSRef* item, KzCatalogNameProc proc, void* refCon);

// The folder that count names (Mac Roman, as a colon path gives them) lead to from the folder
// base, each name the exact form of its on-disk name: one check of each folder on the way rather
// than a look-up of its name in the one above. -120 (dirNFErr) when a name is not exactly the
// name of a folder there (missing, another case or form of it, a link, a file): FSMakeFSSpec
// then looks it up name by name, as it finds any form of a name.
OSErr KzFolderOfExactNames(const FSRef* base, const unsigned char* const* names, uint32_t count,
                           FSRef* folder);

// The number of the volume that PBHGetVInfoSync finds by this name (Mac Roman, a ':' after it
// allowed), without the volume's counts and space, which that call gathers: -35 (nsvErr) when no
// volume has the name.
OSErr KzVolumeOfName(ConstStr255Param name, FSVolumeRefNum* volume);

} // extern "C"
