// Catalog records of items, shared by the item, iterator and classic calls. Internal.
#pragma once

#include "FileState.h"

namespace kzplat::files {

// Finder information in host order (FInfo+FXInfo or DInfo+DXInfo), with the flags that the
// name and the kind of item imply.
void ReadFinderInfo(const std::string& vpath, const os::FileStat& st, uint8_t out[32]);
// Stores the 32 bytes of host-order Finder information in the companion.
OSErr WriteFinderInfo(const std::string& vpath, bool isDir, const uint8_t info[32]);
int64_t CreateDateUnix(const std::string& vpath, const os::FileStat& st);
uint64_t ResourceForkSize(const std::string& vpath);

OSErr FillCatalog(const std::string& vpath, const os::FileStat& st, FSCatalogInfoBitmap which,
                  FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* spec, FSRef* parentRef);
void FillSpec(const std::string& vpath, FSSpec& spec);
// The same, with the parent's id known.
void FillSpecInParent(const std::string& vpath, uint32_t parentId, FSSpec& spec);
// Local seconds since 1904, as classic calls report dates.
uint32_t LocalSeconds1904(int64_t unixSeconds);

// The item an FSSpec names: the folder itself for an empty name.
OSErr ItemForSpec(const FSSpec* spec, std::string& vpath, os::FileStat& st);
OSErr ParentForSpec(const FSSpec* spec, std::string& dirVPath);
// The folder and on-disk name an FSSpec names (the item need not exist).
OSErr FolderAndNameOfSpec(const FSSpec* spec, std::string& dirVPath, std::string& disk);
// A new file of that on-disk name in a folder: -48 when it or a case variant exists, -37 when
// the name leaves no room for its companion.
OSErr CreateFileNamed(const std::string& dirVPath, const std::string& disk,
                      FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                      FSRef* newRef, FSSpec* newSpec);
// The FSSpec of a child of a folder by its on-disk name: noErr when it exists,
// fnfErr with the FSSpec filled when it does not.
OSErr SpecOfChild(int16_t vRefNum, uint32_t dirID, const std::string& dirVPath,
                  const std::string& disk, FSSpec* spec);
// Renames an item to that on-disk name in its folder.
OSErr RenameTo(const FSRef* ref, const std::string& disk, FSRef* newRef);

} // namespace kzplat::files
