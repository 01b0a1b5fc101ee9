/*
 * Keeps a folder as two views set together: the colon path text in fPath, and a catalog side in
 * fSystem that holds the resolved reference or the parent and name still to be made. Exists asks
 * the catalog and keeps the answer in fState; SetPath and Create drop that answer, so that a stale
 * one is not reused. Create makes the last folder of a path, and CreateFolderPath uses it to make
 * a whole path from the outermost missing folder inwards. Failures come back as error numbers,
 * null or false.
 */
#include "toolbox/system/VFolder.h"

#include <kzmac/Folders.h>

#include <algorithm>
#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

VObject* VFolder_Mac::GetOwner() const {
    return fOwner;
}

VFolder::VFolder() : fSystem(this) {
    EnsureTrailingColon();
}

VFolder::VFolder(const VString& path) : VPath(path), fSystem(this) {
    EnsureTrailingColon();
    fSystem.SetFromPath(fPath);
}

VFolder::VFolder(const FSRef& ref) : fSystem(this) {
    fSystem.SetFromFSRef(ref);
    VText path;
    if (fSystem.GetHFSPath(path)) fPath.FromString(path);
    EnsureTrailingColon();
}

// fSystem is built with the new folder as owner before Assign takes over the other's catalog
// state. fAttached stays null in the copy, because the destructor deletes it and two folders must
// not delete the same object.
VFolder::VFolder(const VFolder& other) : VPath(other), fSystem(this) {
    fState = other.fState;
    fSystem.Assign(other.fSystem);
    EnsureTrailingColon();
}

// Characters count from 1, so the last one is at GetLength(). "Disk:A" becomes "Disk:A:",
// "Disk:A:" stays as it is, and an empty path becomes ":".
void VFolder::EnsureTrailingColon() {
    int32_t length = fPath.GetLength();
    if (length == 0 || fPath.GetUniChar(length) != ':') fPath.AppendUniChar(':');
}

bool VFolder::Exists() {
    // The catalog is asked only while the state is unresolved; later calls answer from fState,
    // even if the disk has changed since.
    if (fState == kPathUnresolved) {
        bool folder = false;
        if (!fSystem.Refresh(&folder))
            fState = kPathMissing;
        else
            fState = folder ? kPathExists : kPathOtherKind;
    }
    return fState >= kPathExists;
}

int32_t VFolder::GetName(VString& out) const {
    return fSystem.GetName(out);
}

bool VFolder::GetFullPath(VString& out) const {
    VText path;
    if (!fSystem.GetHFSPath(path)) {
        // A failed look-up empties out, so no earlier path is left in it.
        out.FromString(VText());
        return false;
    }
    if (path.GetLength() == 0 || path.GetUniChar(path.GetLength()) != ':') path.AppendUniChar(':');
    return out.FromString(path);
}

VFolder* VFolder::GetParentFolder() const {
    return fSystem.GetParentFolder();
}

void VFolder::GetFSSpec(FSSpec* out) const {
    fSystem.GetFSSpec(out);
}

bool VFolder::GetPosixPath(VString& out) const {
    return fSystem.GetPosixPath(out);
}

int32_t VFolder::MakeWritable() {
    return fSystem.SetPermissions(kModeOwnerWrite, true);
}

bool VFolder::IsWritable() {
    uint16_t mode = 0;
    fSystem.GetPermissions(&mode);
    return (mode & kModeAnyoneWrite) != 0;
}

namespace {

constexpr int32_t kMaxSpecNameChars = 31;

struct SpecialFolder {
    int16_t domain;
    OSType type;
    Boolean create;
};

// The documents folder is looked up in the user's domain and not created when missing; the
// extensions folder is looked up in the local domain and created on demand.
bool SpecialFolderOf(int32_t kind, SpecialFolder& out) {
    switch (kind) {
    case kDocumentsFolderKind:
        out = {kUserDomain, kDocumentsFolderType, kDontCreateFolder};
        return true;
    case kExtensionsFolderKind:
        out = {kLocalDomain, kExtensionsFolderType, kCreateFolder};
        return true;
    default:
        return false;
    }
}

bool EndsWithColon(const VString& text) {
    const int32_t length = text.GetLength();
    return length > 0 && text.GetUniChar(length) == ':';
}

} // namespace

int32_t VFolder_Mac::Create() {
    // A resolved folder already has its item, so there is nothing to make. Otherwise the parent
    // must itself resolve, since one call makes one level.
    if (fResolved) return 0;
    if (!fParent || !fName || !fOwner) return MapOSErrToFileError(fnfErr, nullptr);
    FSRef parent;
    if (!fParent->GetSystem().GetFSRef(&parent)) return MapOSErrToFileError(fnfErr, nullptr);
    // This check has to come before the copy, which fills a buffer of kMaxItemNameUnits and has no
    // length test of its own.
    if (!IsBareItemName(*fName)) return MapOSErrToFileError(bdNamErr, nullptr);
    UniChar units[kMaxItemNameUnits];
    const int32_t length = fName->GetLength();
    for (int32_t i = 0; i < length; ++i)
        units[i] = fName->GetUniChar(i + 1);
    FSRef made;
    const OSErr err = FSCreateDirectoryUnicode(&parent, static_cast<UniCharCount>(length), units,
                                               kFSCatInfoNone, nullptr, &made, nullptr, nullptr);
    if (err == noErr) TakeRef(made);
    return MapOSErrToFileError(err, nullptr);
}

int32_t VFolder_Mac::SetFromSpecialFolder(int32_t kind) {
    Forget();
    SpecialFolder folder;
    if (!SpecialFolderOf(kind, folder)) return 0;
    FSRef found;
    const OSErr err = FSFindFolder(folder.domain, folder.type, folder.create, &found);
    if (err == noErr) TakeRef(found);
    return MapOSErrToFileError(err, nullptr);
}

int32_t VFolder_Mac::SetFromVolumeAndDirectory(int16_t volume, int32_t directory,
                                               const uint8_t* name) {
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    spec.vRefNum = volume;
    spec.parID = directory;
    if (name) {
        // A length byte of 40 gives 31 here, and both the stored length and the copy use the cut
        // value.
        const uint8_t length = std::min<uint8_t>(name[0], kMaxSpecNameChars);
        spec.name[0] = length;
        std::memcpy(spec.name + 1, name + 1, length);
    }
    return SetFromFSSpec(spec);
}

VFolder::VFolder(const char* path, CharSetCode charSet) : VPath(path, charSet), fSystem(this) {
    fSystem.SetFromPath(fPath);
    EnsureTrailingColon();
}

VFolder::VFolder(int32_t specialKind) : fSystem(this) {
    if (fSystem.SetFromSpecialFolder(specialKind) != 0) {
        // The early return also skips EnsureTrailingColon, so a failed look-up leaves the path
        // cleared instead of ending in ':'.
        fPath.ClearChars(false);
        return;
    }
    TakePathFromSystem();
}

VFolder::VFolder(const FSSpec& spec) : fSystem(this) {
    fSystem.SetFromFSSpec(spec);
    TakePathFromSystem();
}

VFolder::VFolder(int16_t volume, int32_t directory, const VString* name) : fSystem(this) {
    if (volume == 0 && directory == 0) {
        VText path;
        if (name) path.FromString(*name);
        fSystem.SetFromPath(path);
    } else {
        Str255 pascal = {0};
        if (name) {
            // The C string takes at most 255 characters and a terminator, so its length fits the
            // length byte of the Str255.
            char bytes[sizeof pascal] = {0};
            name->ToCString(bytes, sizeof bytes, kCharSetMac, nullptr);
            const size_t length = std::strlen(bytes);
            pascal[0] = static_cast<uint8_t>(length);
            std::memcpy(pascal + 1, bytes, length);
        }
        fSystem.SetFromVolumeAndDirectory(volume, directory, name ? pascal : nullptr);
    }
    TakePathFromSystem();
}

VFolder::~VFolder() {
    delete fAttached;
}

void VFolder::TakePathFromSystem() {
    VText path;
    if (fSystem.GetHFSPath(path)) fPath.FromString(path);
    EnsureTrailingColon();
}

int32_t VFolder::Create(bool replace) {
    if (Exists()) {
        if (!replace) return kErrAlreadyExists;
        const int32_t err = fSystem.Delete();
        if (err != 0) return err;
    }
    // Reset before the attempt: if creation fails, the next Exists asks the disk again instead of
    // repeating what was true before the deletion.
    fState = kPathUnresolved;
    const int32_t err = fSystem.Create();
    if (err == 0) fState = kPathExists;
    return err;
}

void VFolder::SetPath(const VString& path) {
    fSystem.SetFromPath(path);
    fPath.FromString(path);
    fState = kPathUnresolved;
    EnsureTrailingColon();
}

VFolder* CreateSubFolderObject(const VFolder& parent, const VString& name) {
    VFolder* folder = new VFolder;
    if (!folder) return nullptr;
    folder->fPath.FromString(parent.GetPathText());
    // The parent's path text already ends in ':', so the name is simply appended: "Disk:A:" and
    // "B" give "Disk:A:B", and the closing colon follows.
    folder->fPath.AppendString(name);
    folder->EnsureTrailingColon();
    folder->fSystem.SetFromFolderAndName(parent, name);
    return folder;
}

// Each pass ends a prefix at the next colon and creates that folder if it is missing. "Disk:A:B"
// is handled as "Disk", "Disk:A" and "Disk:A:B"; only the object of the last prefix is kept and
// handed to the caller, who owns it.
VFolder* CreateFolderPath(const VString& path) {
    VText whole(path);
    if (!EndsWithColon(whole)) whole.AppendUniChar(':');
    const int32_t length = whole.GetLength();
    int32_t start = 1;
    // After a leading backslash the first three colon-ended parts are not created on their own. In
    // "\a:b:c:d:" start moves to 8, so the first prefix tried is "\a:b:c:d".
    if (length > 0 && whole.GetUniChar(1) == '\\') {
        for (int32_t skipped = 0; skipped < 3 && start <= length; ++start)
            if (whole.GetUniChar(start) == ':') ++skipped;
    }
    VFolder* folder = nullptr;
    int32_t err = 0;
    int32_t separator = 0;
    while (err == 0 && separator < length) {
        separator = start;
        while (separator <= length && whole.GetUniChar(separator) != ':')
            ++separator;
        if (separator > length) break;
        VText prefix;
        for (int32_t i = 1; i < separator; ++i)
            prefix.AppendUniChar(whole.GetUniChar(i));
        delete folder;
        folder = new VFolder(prefix);
        if (!folder) {
            err = kErrMemory;
            break;
        }
        if (folder->IsOtherKind())
            err = kErrAlreadyExists;
        else if (!folder->Exists())
            err = folder->Create(false);
        start = separator + 1;
    }
    if (err != 0) {
        delete folder;
        return nullptr;
    }
    return folder;
}

// Succeeds only for an item that exists, since a reference cannot be made for a missing one.
// isFolder may be null when the kind does not matter, which also saves the catalog call.
bool MakeChildFSRef(const VFolder& folder, const VString& name, FSRef* ref, bool* isFolder) {
    FSRef parent;
    HFSUniStr255 units;
    if (!folder.GetSystem().GetFSRef(&parent) || !IsBareItemName(name) || !NameUnits(name, units))
        return false;
    if (FSMakeFSRefUnicode(&parent, units.length, units.unicode, kNoEncodingHint, ref) != 0)
        return false;
    if (isFolder) {
        FSCatalogInfo info;
        if (FSGetCatalogInfo(ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != 0)
            return false;
        *isFolder = (info.nodeFlags & kNodeFolderFlag) != 0;
    }
    return true;
}
