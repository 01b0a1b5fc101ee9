// Folder Manager: the special folders of each domain.
#pragma once

#include <kzmac/Files.h>

extern "C" {

// These values share the vRefNum parameter with real volume numbers, which start at -100 and go
// down, so a new one must stay clear of that range.
enum : int16_t {
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763,
    kClassicDomain = -32762,
};
enum : Boolean { kDontCreateFolder = 0, kCreateFolder = 1 };
enum : OSType {
    kDocumentsFolderType = 0x646F6373,          // 'docs'
    kPreferencesFolderType = 0x70726566,        // 'pref'
    kApplicationSupportFolderType = 0x61737570, // 'asup'
    kDesktopFolderType = 0x6465736B,            // 'desk'
    kTemporaryFolderType = 0x74656D70,          // 'temp'
};

// Answers one FSRef, where FindFolder splits the folder into the volume and directory numbers that
// FSMakeFSSpec takes.
OSErr FSFindFolder(int16_t vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
OSErr FindFolder(int16_t vRefNum, OSType folderType, Boolean createFolder, int16_t* foundVRefNum,
                 int32_t* foundDirID);

} // extern "C"
