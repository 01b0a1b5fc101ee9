#include "dbfiles/PreferenceResources.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <memory>

#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/VFolder.h"

namespace {

int16_t CopyResourceBytes(Handle h, void* buffer, int32_t size) {
    if (!h) return kPrefMissing;
    if (!*h) LoadResource(h);
    if (!*h) return kPrefMissing;
    if (size < 0 || GetHandleSize(h) < size) return kPrefTooShort;
    if (size > 0) std::memcpy(buffer, *h, size_t(size));
    return kPrefRead;
}

// The preferences file's specification; false when its folder or name is missing.
bool PrefsFileSpec(FSSpec* spec) {
    std::unique_ptr<VFolder> folder(GetAppDataFolder(false));
    if (!folder) return false;
    Str255 name;
    GetIndString(name, kPrefsFileNameList, kPrefsFileNameItem);
    if (name[0] == 0 || std::memchr(name + 1, ':', name[0])) return false;
    FSSpec folderSpec;
    folder->GetFSSpec(&folderSpec);
    FSRef folderRef;
    FSCatalogInfo info;
    if (FSpMakeFSRef(&folderSpec, &folderRef) != noErr ||
        FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    return FSMakeFSSpec(folderSpec.vRefNum, int32_t(info.nodeID), name, spec) == noErr;
}

} // namespace

int16_t ReadPrefValue(ResType type, int16_t id, void* buffer, int32_t size, bool fromStructure) {
    if (!buffer && size > 0) return kPrefTooShort;
    if (fromStructure) {
        if (!GetPseudoStructureFile()) return kPrefNoFile;
        return CopyResourceBytes(PseudoGetResource(type, id, true), buffer, size);
    }
    FSSpec spec;
    if (!PrefsFileSpec(&spec)) return kPrefNoFile;
    const int16_t previous = CurResFile();
    const int16_t file = OpenResourceFileOfSpec(&spec, fsRdPerm);
    if (file == -1) return kPrefNoFile;
    UseResFile(file);
    Handle h = Get1Resource(type, id);
    const int16_t result = CopyResourceBytes(h, buffer, size);
    CloseResFile(file);
    UseResFile(previous);
    return result;
}

uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt) {
    uint8_t value = 0;
    return ReadPrefValue(type, id, &value, 1, id < 0) == kPrefRead ? value : dflt;
}

OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes) {
    if (bytes) *bytes = 0;
    FSVolumeInfo info;
    std::memset(&info, 0, sizeof info);
    const OSErr err =
        FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoGettableInfo, &info, nullptr, nullptr);
    if (err == noErr && bytes)
        *bytes = info.freeBytes > uint64_t(kVolumeFreeBytesLimit)
                     ? kVolumeFreeBytesLimit
                     : static_cast<int32_t>(info.freeBytes);
    return err;
}
