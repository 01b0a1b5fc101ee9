#include "dbfiles/SpecialFolders.h"

#include <kzmac/Aliases.h>
#include <kzmac/Files.h>
#include <kzmac/Folders.h>
#include <kzmac/Processes.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dbfiles/PrefsFileLocation.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"

namespace {

// Longest remembered path of the application data folder.
constexpr size_t kAppDataPathMax = 1024;

IOpenDatabaseFiles* gOpenFiles = nullptr;

// The application data folder, once resolved in this run.
struct AppDataFolderState {
    bool resolved = false;
    char path[kAppDataPathMax] = {0}; // POSIX
    int16_t domain = 0;
};

// Items 1 and 2 of the folder names, read once.
struct PluginFolderNames {
    bool loaded = false;
    Str255 mac = {0};
    Str255 win = {0};
};
// What this run found of the folders, found again after a reset.
struct FoldersFound {
    AppDataFolderState appData;
    PluginFolderNames pluginNames;
};
FoldersFound gFound;

using FolderPtr = std::unique_ptr<VFolder>;

// The folder that holds the running process's application file.
OSErr ApplicationFolderRef(FSRef& folder) {
    ProcessSerialNumber psn;
    OSErr err = GetCurrentProcess(&psn);
    if (err != noErr) return err;
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    ProcessInfoRec info;
    std::memset(&info, 0, sizeof info);
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    err = GetProcessInformation(&psn, &info);
    if (err != noErr) return err;
    if (spec.name[0] == 0) return fnfErr;
    // The file's spec names its folder by id: the folder is reached from that, without the
    // file being looked up again.
    spec.name[0] = 0;
    return FSpMakeFSRef(&spec, &folder);
}

// Takes the folder over: answers it when it exists or, with create, once it is made.
VFolder* Existing(VFolder* folder, bool create) {
    if (!folder) return nullptr;
    if (folder->Exists()) return folder;
    if (create && !folder->IsOtherKind() && folder->Create(false) == 0) return folder;
    delete folder;
    return nullptr;
}

// The folder that holds the file an FSSpec names.
VFolder* FolderOfFile(const FSSpec& spec) {
    FSRef file, parent;
    if (FSpMakeFSRef(&spec, &file) != noErr) return nullptr;
    if (FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) != noErr)
        return nullptr;
    return Existing(new VFolder(parent), false);
}

VFolder* ApplicationFolder() {
    FSRef ref;
    if (ApplicationFolderRef(ref) != noErr) return nullptr;
    return Existing(new VFolder(ref), false);
}

VFolder* ParentOf(VFolder* folder) {
    if (!folder) return nullptr;
    VFolder* parent = folder->GetParentFolder();
    delete folder;
    return parent ? Existing(parent, false) : nullptr;
}

// Item of the folder names as a text: empty when missing, else the item, or the built-in
// name for an empty item when there is one.
bool FolderName(int16_t item, const char* builtIn, VString& name) {
    Str255 text;
    text[0] = 0;
    GetIndString(text, kFolderNamesListId, item);
    if (text[0] == 0 && builtIn) return name.FromCString(builtIn, kCharSetMac);
    return name.FromPString(text, kCharSetMac);
}

// The sub-folder of parent by name; a name that is empty or not one item gives none. Takes
// parent over.
VFolder* SubFolder(VFolder* parent, const VString& name, bool create) {
    if (!parent) return nullptr;
    VFolder* folder = IsBareItemName(name) ? CreateSubFolderObject(*parent, name) : nullptr;
    delete parent;
    return Existing(folder, create);
}

VFolder* NamedSubFolder(VFolder* parent, int16_t item, const char* builtIn, bool create) {
    VText name;
    if (!parent) return nullptr;
    if (!FolderName(item, builtIn, name)) {
        delete parent;
        return nullptr;
    }
    return SubFolder(parent, name, create);
}

VFolder* FixedSubFolder(VFolder* parent, const char* name, bool create) {
    VText text;
    if (!parent) return nullptr;
    if (!text.FromCString(name, kCharSetMac)) {
        delete parent;
        return nullptr;
    }
    return SubFolder(parent, text, create);
}

void LoadPluginFolderNames() {
    if (gFound.pluginNames.loaded) return;
    const auto load = [](int16_t item, const char* builtIn, Str255 out) {
        Str255 text;
        text[0] = 0;
        GetIndString(text, kFolderNamesListId, item);
        if (text[0] == 0) {
            out[0] = static_cast<uint8_t>(std::strlen(builtIn));
            std::memcpy(out + 1, builtIn, out[0]);
            return;
        }
        out[0] = std::min<uint8_t>(text[0], kPluginFolderNameMax);
        std::memcpy(out + 1, text + 1, out[0]);
    };
    load(kMacPluginFolderNameItem, kDefaultMacPluginFolderName, gFound.pluginNames.mac);
    load(kWinPluginFolderNameItem, kDefaultWinPluginFolderName, gFound.pluginNames.win);
    gFound.pluginNames.loaded = true;
}

} // namespace

void ReloadPluginFolderNames() {
    gFound.pluginNames.loaded = false;
    LoadPluginFolderNames();
}

void GetPluginFolderName(bool mac, Str255 out) {
    if (!out) return;
    LoadPluginFolderNames();
    const unsigned char* name = mac ? gFound.pluginNames.mac : gFound.pluginNames.win;
    std::memcpy(out, name, size_t{name[0]} + 1);
}

namespace {

VFolder* PluginSubFolder(VFolder* parent, const Str255 name, bool create) {
    VText text;
    if (!parent) return nullptr;
    if (!text.FromPString(name, kCharSetMac)) {
        delete parent;
        return nullptr;
    }
    return SubFolder(parent, text, create);
}

VFolder* StructureFolder() {
    FSSpec spec;
    if (!gOpenFiles || !gOpenFiles->GetStructureFileSpec(&spec)) return nullptr;
    return FolderOfFile(spec);
}

VFolder* DataFileFolder() {
    FSSpec spec;
    if (!gOpenFiles || !gOpenFiles->GetDataFileSpec(&spec)) return nullptr;
    return FolderOfFile(spec);
}

bool PosixPathOf(VFolder& folder, char* out, size_t size) {
    FSRef ref;
    return folder.GetSystem().GetFSRef(&ref) && FSRefMakePath(&ref, reinterpret_cast<uint8_t*>(out),
                                                              static_cast<uint32_t>(size)) == noErr;
}

// Whether this process may write into the folder: the catalog, asked for the folder by its
// volume and id, does not report it locked for the process's identity.
bool ProcessMayWrite(VFolder& folder) {
    FSRef ref;
    FSCatalogInfo info;
    if (!folder.GetSystem().GetFSRef(&ref) ||
        FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return false;
    CInfoPBRec pb;
    std::memset(&pb, 0, sizeof pb);
    pb.hFileInfo.ioVRefNum = info.volume;
    pb.hFileInfo.ioDirID = static_cast<int32_t>(info.nodeID);
    pb.hFileInfo.ioFDirIndex = -1;
    if (PBGetCatInfoSync(&pb) != noErr) return false;
    return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0 &&
           (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) == 0;
}

// The application support sub-folder of a domain, made when missing, with write permission
// for its owner added; null when it is missing or this process still may not write it.
VFolder* MakeWritableAppSupportSubfolder(int16_t domain) {
    VFolder* folder = GetAppSupportSubfolder(domain, true);
    if (!folder) return nullptr;
    if (!ProcessMayWrite(*folder)) folder->MakeWritable();
    if (ProcessMayWrite(*folder)) return folder;
    delete folder;
    return nullptr;
}

} // namespace

VFolder* GetFolderOfKind(int32_t kind, bool create) {
    switch (kind) {
    case kFolderKindApplication:
        return ApplicationFolder();
    case kFolderKindAboveApplication:
        return ParentOf(ParentOf(ParentOf(ApplicationFolder())));
    case kFolderKindDataFile:
        return DataFileFolder();
    case kFolderKindStructure:
        return StructureFolder();
    case kFolderKindAppData:
        return GetAppDataFolder(create);
    case kFolderKindExtensions:
        return NamedSubFolder(ParentOf(ApplicationFolder()), kExtensionsFolderNameItem,
                              kExtensionsFolderName, create);
    case kFolderKindWinPlugins:
        LoadPluginFolderNames();
        return PluginSubFolder(StructureFolder(), gFound.pluginNames.win, create);
    case kFolderKindMacPlugins:
        LoadPluginFolderNames();
        return PluginSubFolder(StructureFolder(), gFound.pluginNames.mac, create);
    case kFolderKindComponents:
        return NamedSubFolder(GetFolderOfKind(kFolderKindExtensions, create),
                              kComponentsFolderNameItem, kDefaultComponentsFolderName, create);
    case kFolderKindFavorites:
        return NamedSubFolder(GetAppDataFolder(create), kFavoritesFolderNameItem, nullptr, create);
    case kFolderKindStructurePlugins:
    case kFolderKindStructurePlugins2:
        return FixedSubFolder(StructureFolder(), kPluginsFolderName, create);
    case kFolderKindStructurePluginCache:
        return FixedSubFolder(GetFolderOfKind(kFolderKindStructurePlugins2, create),
                              kCacheFolderName, create);
    case kFolderKindAppPlugins:
    case kFolderKindAppPlugins2:
        return FixedSubFolder(ParentOf(ApplicationFolder()), kPluginsFolderName, create);
    case kFolderKindAppPluginCache:
        return FixedSubFolder(GetFolderOfKind(kFolderKindAppPlugins2, create), kCacheFolderName,
                              create);
    case kFolderKindExtras:
        return NamedSubFolder(StructureFolder(), kExtrasFolderNameItem, nullptr, create);
    case kFolderKindExtrasCache:
        return FixedSubFolder(GetFolderOfKind(kFolderKindExtras, create), kCacheFolderName, create);
    case kFolderKindAppPreferences:
        return NamedSubFolder(ParentOf(ApplicationFolder()), kPreferencesFolderNameItem, nullptr,
                              create);
    case kFolderKindDataPreferences:
        return NamedSubFolder(GetAppDataFolder(create), kPreferencesFolderNameItem, nullptr,
                              create);
    default:
        return nullptr;
    }
}

OSErr FileSpecInFolder(VFolder& folder, ConstStr255Param name, FSSpec* spec) {
    FSSpec folderSpec;
    folder.GetFSSpec(&folderSpec);
    FSRef folderRef;
    FSCatalogInfo info;
    if (FSpMakeFSRef(&folderSpec, &folderRef) != noErr ||
        FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) != noErr)
        return dirNFErr;
    return FSMakeFSSpec(folderSpec.vRefNum, int32_t(info.nodeID), name, spec);
}

VFolder* GetAppSupportSubfolder(int16_t domain, bool create) {
    FSRef support;
    if (FSFindFolder(domain, kApplicationSupportFolderType, create, &support) != noErr)
        return nullptr;
    Str255 item;
    item[0] = 0;
    GetIndString(item, kFolderNamesListId, kAppSupportFolderNameItem);
    if (item[0] == 0) {
        item[0] = static_cast<uint8_t>(std::strlen(kDefaultAppSupportFolderName));
        std::memcpy(item + 1, kDefaultAppSupportFolderName, item[0]);
    }
    VText name;
    if (!name.FromPString(item, kCharSetMac) || !IsBareItemName(name)) return nullptr;
    // A file "<name>_alias" beside it may stand for a folder elsewhere.
    Str255 aliasItem;
    const size_t suffix = std::strlen(kAliasSuffix);
    VText aliasName;
    if (item[0] + suffix <= 255) {
        aliasItem[0] = static_cast<uint8_t>(item[0] + suffix);
        std::memcpy(aliasItem + 1, item + 1, item[0]);
        std::memcpy(aliasItem + 1 + item[0], kAliasSuffix, suffix);
        VFolder supportFolder(support);
        FSRef alias;
        bool isFolder = true;
        Boolean isAlias = false, aliasIsFolder = false;
        if (aliasName.FromPString(aliasItem, kCharSetMac) &&
            MakeChildFSRef(supportFolder, aliasName, &alias, &isFolder) && !isFolder &&
            FSIsAliasFile(&alias, &isAlias, &aliasIsFolder) == noErr && isAlias) {
            Boolean targetIsFolder = false, wasAliased = false;
            if (FSResolveAliasFile(&alias, true, &targetIsFolder, &wasAliased) == noErr &&
                targetIsFolder) {
                FolderPtr target(new VFolder(alias));
                FolderPtr parent(target->Exists() ? target->GetParentFolder() : nullptr);
                if (parent) return target.release();
            }
        }
    }
    return SubFolder(new VFolder(support), name, create);
}

bool AppDataFolderIsUsable(VFolder* folder) {
    if (!folder || !folder->Exists() || !ProcessMayWrite(*folder)) return false;
    VText name;
    if (!FolderName(kPreferencesFolderNameItem, nullptr, name) || !IsBareItemName(name))
        return false;
    std::unique_ptr<VFolder> sub(CreateSubFolderObject(*folder, name));
    return sub && sub->Exists();
}

VFolder* GetAppDataFolder(bool create) {
    if (gFound.appData.resolved) {
        FSRef ref;
        Boolean isFolder = false;
        if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(gFound.appData.path), &ref, &isFolder) !=
                noErr ||
            !isFolder)
            return nullptr;
        return Existing(new VFolder(ref), false);
    }
    int16_t domain = kUserDomain;
    VFolder* folder = GetAppSupportSubfolder(kUserDomain, create);
    if (!AppDataFolderIsUsable(folder)) {
        delete folder;
        domain = kLocalDomain;
        folder = GetAppSupportSubfolder(kLocalDomain, create);
    }
    if (!AppDataFolderIsUsable(folder)) {
        delete folder;
        if (!create) {
            // A caller that makes nothing takes the folder that is there, changing nothing of
            // it; the one a writer makes or makes writable is resolved when it is asked for.
            folder = GetAppSupportSubfolder(kLocalDomain, false);
            if (!folder) folder = GetAppSupportSubfolder(kUserDomain, false);
            return folder ? Existing(folder, false) : nullptr;
        }
        domain = kLocalDomain;
        folder = MakeWritableAppSupportSubfolder(kLocalDomain);
        if (!folder) {
            domain = kUserDomain;
            folder = MakeWritableAppSupportSubfolder(kUserDomain);
        }
    }
    if (!folder) return nullptr;
    if (PosixPathOf(*folder, gFound.appData.path, sizeof gFound.appData.path)) {
        gFound.appData.domain = domain;
        gFound.appData.resolved = true;
    }
    return folder;
}

void ResetSpecialFolders() {
    gFound = FoldersFound();
    // The preferences file lies in the application data folder: it is found again with it.
    ForgetPrefsFileLocation();
}

bool AreSpecialFoldersForgotten() {
    return !gFound.appData.resolved && !gFound.pluginNames.loaded;
}

void GetPathDefaultDir(const uint8_t* name, int16_t* volume, int32_t* directory) {
    *volume = 0;
    *directory = 0;
    bool hasFolder = false;
    if (name && name[0] > 0 && name[1] != ':') {
        const ScriptCode script = smCurrentScript;
        Ptr text = reinterpret_cast<Ptr>(const_cast<uint8_t*>(name + 1));
        for (int32_t i = static_cast<int16_t>(name[0] - 1); i >= 0 && !hasFolder; --i)
            hasFolder = name[1 + i] == ':' && CharacterByteType(text, i, script) == smSingleByte;
    }
    FSSpec spec;
    if (hasFolder || !gOpenFiles || !gOpenFiles->GetStructureFileSpec(&spec)) return;
    *volume = spec.vRefNum;
    *directory = spec.parID;
}

OSErr GetExtensionsFolderPath(char* buffer, size_t size) {
    if (!buffer) return paramErr;
    if (size > 0) buffer[0] = 0;
    if (size < kExtensionsFolderPathMax) return paramErr;
    FSRef folder;
    OSErr err = ApplicationFolderRef(folder);
    FSRef parent;
    if (err == noErr)
        err = FSGetCatalogInfo(&folder, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent);
    if (err == noErr)
        err = static_cast<OSErr>(
            FSRefMakePath(&parent, reinterpret_cast<uint8_t*>(buffer),
                          static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX))));
    if (err != noErr) {
        buffer[0] = 0;
        return err;
    }
    const size_t length = std::strlen(buffer);
    const bool atRoot = length > 0 && buffer[length - 1] == '/';
    const size_t tail = (atRoot ? 0 : 1) + std::strlen(kExtensionsFolderName) + 1;
    if (length + tail + 1 > size) {
        buffer[0] = 0;
        return paramErr;
    }
    char* end = buffer + length;
    if (!atRoot) *end++ = '/';
    std::memcpy(end, kExtensionsFolderName, std::strlen(kExtensionsFolderName));
    end += std::strlen(kExtensionsFolderName);
    *end++ = '/';
    *end = 0;
    return noErr;
}

void SetOpenDatabaseFiles(IOpenDatabaseFiles* files) {
    gOpenFiles = files;
}

bool GetOpenStructureFileSpec(FSSpec* spec) {
    return spec && gOpenFiles && gOpenFiles->GetStructureFileSpec(spec);
}
