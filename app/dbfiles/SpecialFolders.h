// The application's companion folders, found by kind: the application's own folder, the
// folders of the open structure and data file, the extensions, components and plug-in
// folders, and the application data folder. Folder names users may see come from the
// application's string list 10135.
//
// New folders get owner write only; the application data folder is usable only when this
// process may write it.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "toolbox/system/AppFolders.h"

class VFolder;

// Folder kinds; every kind not listed, and every number above 27, gives none. Kinds 0 (the
// folder that holds the application file) and 6 (the extensions folder) are the system
// services' (toolbox/system/AppFolders.h).
constexpr int32_t kFolderKindAboveApplication = 1; // parent of parent of parent of kind 0
constexpr int32_t kFolderKindDataFile = 2;         // holds the open data file
constexpr int32_t kFolderKindStructure = 3;        // holds the open structure file
constexpr int32_t kFolderKindAppData = 5;          // the application data folder
constexpr int32_t kFolderKindWinPlugins = 9;       // item 2 in kind 3
constexpr int32_t kFolderKindMacPlugins = 10;      // item 1 in kind 3
constexpr int32_t kFolderKindComponents = 13;      // item 12 in kind 6
constexpr int32_t kFolderKindFavorites = 15;       // item 14 in kind 5
constexpr int32_t kFolderKindStructurePlugins = 18;
constexpr int32_t kFolderKindStructurePlugins2 = 19;
constexpr int32_t kFolderKindStructurePluginCache = 20; // "Cache" in kind 19
constexpr int32_t kFolderKindAppPlugins = 21;
constexpr int32_t kFolderKindAppPlugins2 = 22;
constexpr int32_t kFolderKindAppPluginCache = 23;  // "Cache" in kind 22
constexpr int32_t kFolderKindExtras = 24;          // item 15 in kind 3
constexpr int32_t kFolderKindExtrasCache = 25;     // "Cache" in kind 24
constexpr int32_t kFolderKindAppPreferences = 26;  // item 16 beside kind 0
constexpr int32_t kFolderKindDataPreferences = 27; // item 16 in kind 5

// The application's list of folder names and its items.
constexpr int16_t kFolderNamesListId = 10135;
constexpr int16_t kMacPluginFolderNameItem = 1;
constexpr int16_t kWinPluginFolderNameItem = 2;
constexpr int16_t kExtensionsFolderNameItem = 5;
constexpr int16_t kAppSupportFolderNameItem = 10;
constexpr int16_t kComponentsFolderNameItem = 12;
constexpr int16_t kFavoritesFolderNameItem = 14;
constexpr int16_t kExtrasFolderNameItem = 15;
constexpr int16_t kPreferencesFolderNameItem = 16;

// Built-in names where an item is empty.
constexpr char kDefaultMacPluginFolderName[] = "MacKZX";
constexpr char kDefaultWinPluginFolderName[] = "WinKZX";
constexpr char kDefaultAppSupportFolderName[] = "Kz";
constexpr char kDefaultComponentsFolderName[] = "Components";
constexpr char kPluginsFolderName[] = "Plugins";
constexpr char kCacheFolderName[] = "Cache";
// A file of the application data folder's name followed by this stands for the folder.
constexpr char kAliasSuffix[] = "_alias";
// The plug-in folder names keep at most this many characters.
constexpr int32_t kPluginFolderNameMax = 33;
// The plug-in folder names (items 1 and 2, the built-in names when empty), read from the
// resource chain on first use; ReloadPluginFolderNames reads them again (a structure opened,
// whose resources come first in the chain).
void ReloadPluginFolderNames();
void GetPluginFolderName(bool mac, Str255 out);

// A new folder object the caller deletes, or null: for an unknown kind, a folder that does not
// exist (create false) or cannot be made (create true). A kind built on another resolves that
// one first, with the same create flag.
VFolder* GetFolderOfKind(int32_t kind, bool create);
// The FSSpec of the item of that name (a name without a folder part) inside the
// folder: what FSMakeFSSpec answers (fnfErr for a name that does not exist yet, the
// FSSpec naming it all the same), or dirNFErr when the folder's own catalog entry cannot
// be read.
OSErr FileSpecInFolder(VFolder& folder, ConstStr255Param name, FSSpec* spec);

// The application's sub-folder (item 10, "Kz" when empty) of the application support folder of
// a domain (kUserDomain or kLocalDomain), or the folder that a file of that name followed by
// "_alias" resolves to; with create, missing folders are made. Null when it does not exist.
VFolder* GetAppSupportSubfolder(int16_t domain, bool create);
// The folder exists, this process may write it, and it holds a sub-folder named by item 16.
bool AppDataFolderIsUsable(VFolder* folder);
// Kind 5: resolved once per run (the user domain first, then the local one, then either made
// writable for its owner) and remembered. Without create nothing is made or changed: when
// neither domain holds a usable folder, the local domain's folder (else the user's) is answered
// as it is, or null.
VFolder* GetAppDataFolder(bool create);
// Forgets the remembered application data folder (and with it the preferences file's place)
// and the plug-in folder names.
void ResetSpecialFolders();
bool AreSpecialFoldersForgotten();

// For a length-byte file name without a folder part (empty, starting with ':' or without ':'
// among its characters), the volume and folder id of the open structure file's folder; else,
// or without an open structure, 0 and 0.
void GetPathDefaultDir(const uint8_t* name, int16_t* volume, int32_t* directory);

// The POSIX path of "Kz Extensions" beside the application's folder, ending in '/'. On any
// failure the buffer holds an empty string and the error is answered; a buffer smaller than
// kExtensionsFolderPathMax is refused with paramErr.
[[nodiscard]] OSErr GetExtensionsFolderPath(char* buffer, size_t size);

// The open database's files. Whoever holds the open database installs its source; until then
// no structure or data file is open.
class IOpenDatabaseFiles {
public:
    virtual bool GetStructureFileSpec(FSSpec* spec) = 0;
    virtual bool GetDataFileSpec(FSSpec* spec) = 0;

protected:
    ~IOpenDatabaseFiles() = default;
};
// Null uninstalls. The source must outlive every call made while it is installed.
void SetOpenDatabaseFiles(IOpenDatabaseFiles* files);
// The open structure file, through the installed source; false when none is open.
bool GetOpenStructureFileSpec(FSSpec* spec);

// Puts these look-ups in place for the layers below: the system services' folders
// (toolbox/system/AppFolders.h) and the storage engine's file services (the structure's volume,
// storage/StorageServices.h); a second call changes nothing. Both are FolderServices.cpp's, above
// the preferences and the open database they reach.
void InstallFolderServices();
// Puts the lower layers' defaults back when these are the ones installed.
void RemoveFolderServices();
// Whether these are the ones installed.
bool AreFolderServicesInstalled();
