#include "dbfiles/SpecialFolders.h"

#include <kzmac/Files.h>
#include <kzmac/Processes.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"

namespace {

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
    FSRef file;
    err = FSpMakeFSRef(&spec, &file);
    if (err != noErr) return err;
    return FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, nullptr, &folder);
}

// Takes the folder over: answers it when it exists or, with create, once it is made.
VFolder* Existing(VFolder* folder, bool create) {
    if (!folder) return nullptr;
    if (folder->Exists()) return folder;
    if (create && !folder->IsOtherKind() && folder->Create(false) == 0) return folder;
    delete folder;
    return nullptr;
}

VFolder* ApplicationFolder() {
    FSRef ref;
    if (ApplicationFolderRef(ref) != noErr) return nullptr;
    return Existing(new VFolder(ref), false);
}

// Item 5 of the folder names, or the built-in name when the item is empty.
bool ExtensionsFolderName(VString& name) {
    Str255 text;
    text[0] = 0;
    GetIndString(text, kFolderNamesListId, kExtensionsFolderNameItem);
    if (text[0] == 0) return name.FromCString(kExtensionsFolderName, kCharSetMac);
    return name.FromPString(text, kCharSetMac);
}

VFolder* ExtensionsFolder(bool create) {
    VFolder* application = GetFolderOfKind(kFolderKindApplication, create);
    if (!application) return nullptr;
    VFolder* parent = application->GetParentFolder();
    delete application;
    if (!parent) return nullptr;
    VText name;
    VFolder* folder = nullptr;
    // A resource chain may hold another file's list; its name must still stay one item.
    if (ExtensionsFolderName(name) && IsBareItemName(name))
        folder = CreateSubFolderObject(*parent, name);
    delete parent;
    return Existing(folder, create);
}

} // namespace

VFolder* GetFolderOfKind(int32_t kind, bool create) {
    switch (kind) {
    case kFolderKindApplication:
        return ApplicationFolder();
    case kFolderKindExtensions:
        return ExtensionsFolder(create);
    default:
        return nullptr;
    }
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

namespace {

class DatabaseFolderServices final : public IAppFolderServices {
public:
    VFolder* GetFolderOfKind(int32_t kind, bool create) override {
        return ::GetFolderOfKind(kind, create);
    }
    OSErr GetExtensionsFolderPath(char* buffer, size_t size) override {
        return ::GetExtensionsFolderPath(buffer, size);
    }
};

DatabaseFolderServices gFolderServices;

} // namespace

void InstallFolderServices() {
    SetAppFolderServices(&gFolderServices);
}

void RemoveFolderServices() {
    if (&AppFolderServices() == &gFolderServices) SetAppFolderServices(nullptr);
}
