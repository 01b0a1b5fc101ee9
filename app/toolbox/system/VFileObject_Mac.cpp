// The system side of files and folders. It keeps the parent folder of an item not yet resolved
// and hands out parent folders, so it stands above the folders.
#include <cstring>

#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VPath.h"

VFileObject_Mac::~VFileObject_Mac() {
    Forget();
}

// Drops the kept parent and name but leaves fResolved and fRef alone, so each caller sets the
// state that follows.
void VFileObject_Mac::Forget() {
    delete fName;
    delete fParent;
    fName = nullptr;
    fParent = nullptr;
}

void VFileObject_Mac::TakeRef(const FSRef& ref) {
    Forget();
    fRef = ref;
    fResolved = true;
}

// Turns the object into an unresolved item that owns copies of its folder and name. Comparing the
// lengths catches a name that was copied only in part; then neither is kept.
bool VFileObject_Mac::KeepParentAndName(const VFolder& folder, const VString& name) {
    Forget();
    fResolved = false;
    fParent = new VFolder(folder);
    fName = new VText(name);
    if (fParent && fName && fName->GetLength() == name.GetLength()) return true;
    Forget();
    return false;
}

// Returns 0 in two cases: the whole path resolves, or only its parent does and the parent and name
// are kept for an item that does not exist yet. A result of 0 therefore does not prove that the
// item exists; Refresh tells.
int32_t VFileObject_Mac::SetFromPath(const VString& path) {
    Forget();
    fResolved = false;
    FSRef ref;
    if (HFSPathToFSRef(path, &ref)) {
        TakeRef(ref);
        return 0;
    }
    VText parentPath, name;
    GetParentPath(path, parentPath, kColonSeparator);
    GetNameFromPath(path, name);
    // The parent path must be shorter than the path itself, so a path that has no parent of its
    // own is not taken as its own parent.
    if (parentPath.GetLength() < path.GetLength() && IsBareItemName(name) &&
        HFSPathToFSRef(parentPath, &ref)) {
        fParent = new VFolder(ref);
        fName = new VText(name);
        if (!fParent || !fName) {
            Forget();
            return kErrMemory;
        }
        return 0;
    }
    return -3;
}

// Unlike SetFromPath, a missing item gives an error here even though its parent and name are kept.
// After fnfErr the object is thus still usable as an item to be created, while other errors leave
// it without parent and name.
int32_t VFileObject_Mac::SetFromFolderAndName(const VFolder& folder, const VString& name) {
    Forget();
    fResolved = false;
    FSRef parent;
    if (!folder.GetSystem().GetFSRef(&parent)) return MapOSErrToFileError(fnfErr, nullptr);
    // A name that would leave the folder names nothing, so it stays unresolved without parent.
    HFSUniStr255 units;
    if (!IsBareItemName(name) || !NameUnits(name, units))
        return MapOSErrToFileError(bdNamErr, nullptr);
    FSRef ref;
    OSErr err = FSMakeFSRefUnicode(&parent, units.length, units.unicode, kNoEncodingHint, &ref);
    if (err == 0) {
        TakeRef(ref);
        return 0;
    }
    if (err == fnfErr && !KeepParentAndName(folder, name)) return kErrMemory;
    return MapOSErrToFileError(err, nullptr);
}

int32_t VFileObject_Mac::SetFromFSSpec(const FSSpec& spec) {
    Forget();
    fResolved = false;
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err == 0) {
        TakeRef(ref);
    } else if (err == fnfErr) {
        // The spec's volume and parent ID are first made into a spec of the parent folder, because
        // only a spec of an existing item converts to an FSRef. If either step fails, the object
        // stays unresolved without a parent, and the result is still 0.
        FSSpec parentSpec;
        FSRef parentRef;
        static const uint8_t kEmpty[1] = {0};
        if (FSMakeFSSpec(spec.vRefNum, spec.parID, kEmpty, &parentSpec) == 0 &&
            FSpMakeFSRef(&parentSpec, &parentRef) == 0) {
            fParent = new VFolder(parentRef);
            fName = new VText;
            if (fName) fName->FromPString(spec.name, kCharSetMac);
            if (!fParent || !fName) Forget();
        }
    }
    return 0;
}

int32_t VFileObject_Mac::SetFromFSRef(const FSRef& ref) {
    TakeRef(ref);
    return 0;
}

// With add, the bits join the present mode; otherwise they replace it. For example, mode 0644 with
// bits 0111 becomes 0755 when added and 0111 when not. The permissions are read first because the
// whole block is written back, and owner and group must keep their values.
int32_t VFileObject_Mac::SetPermissions(uint16_t bits, bool add) {
    if (!fResolved) return kErrNotFound;
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
    if (err == 0) {
        FSPermissionInfo perm;
        std::memcpy(&perm, info.permissions, sizeof perm);
        perm.mode = add ? static_cast<uint16_t>(perm.mode | bits) : bits;
        std::memcpy(info.permissions, &perm, sizeof perm);
        err = FSSetCatalogInfo(&fRef, kFSCatInfoPermissions, &info);
    }
    return MapOSErrToFileError(err, nullptr);
}

// The result is zeroed first, so each failure leaves 0 in it.
int32_t VFileObject_Mac::GetPermissions(uint16_t* bits) const {
    *bits = 0;
    if (!fResolved) return kErrNotFound;
    FSCatalogInfo info;
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr);
    if (err == 0) {
        FSPermissionInfo perm;
        std::memcpy(&perm, info.permissions, sizeof perm);
        *bits = perm.mode;
    }
    return MapOSErrToFileError(err, nullptr);
}

int32_t VFileObject_Mac::Create() {
    return kErrNotSupported;
}

// After a successful deletion the object becomes an unresolved item that remembers its parent and
// name.
int32_t VFileObject_Mac::Delete() {
    if (!fResolved) return kErrNotFound;
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSRef parent;
    // Parent and name have to be fetched before the deletion, since the FSRef leads nowhere
    // afterwards.
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, &info, &name, nullptr, &parent);
    if (err == 0) err = FSDeleteObject(&fRef);
    if (err == 0) {
        fResolved = false;
        fParent = new VFolder(parent);
        VText* kept = new VText;
        if (kept && !SetFromUnits(*kept, name)) {
            delete kept;
            kept = nullptr;
        }
        fName = kept;
        // Running out of memory here drops both parts but does not change the result, because the
        // item is already gone from the disk.
        if (!fParent || !fName) Forget();
    }
    return MapOSErrToFileError(err, nullptr);
}

// The system hands back a new FSRef for the renamed item, and it replaces the old one, which need
// not stay valid.
int32_t VFileObject_Mac::Rename(const VString& name) {
    if (!fResolved) return kErrNotFound;
    HFSUniStr255 units;
    if (!IsBareItemName(name) || !NameUnits(name, units)) return kErrBadNewName;
    FSRef renamed;
    OSErr err = FSRenameUnicode(&fRef, units.length, units.unicode, kNoEncodingHint, &renamed);
    if (err == 0) fRef = renamed;
    return MapOSErrToFileError(err, nullptr);
}

VObject* VFileObject_Mac::GetOwner() const {
    return nullptr;
}

// Makes a deep copy, so each object deletes its own parent and name. When the name cannot be
// cloned, the parent is dropped too, which avoids a half-filled pair.
int32_t VFileObject_Mac::Assign(const VFileObject_Mac& other) {
    Forget();
    fResolved = other.fResolved;
    fRef = other.fRef;
    if (other.fParent) {
        fParent = new VFolder(*other.fParent);
        if (!fParent) return kErrMemory;
    }
    if (other.fName) {
        fName = static_cast<VString*>(other.fName->Clone());
        if (!fName) {
            Forget();
            return kErrMemory;
        }
    }
    return 0;
}

// The caller owns the returned folder. Null means that the parent is unknown or could not be read.
VFolder* VFileObject_Mac::GetParentFolder() const {
    if (fResolved) {
        FSRef parent;
        if (FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) != 0)
            return nullptr;
        return new VFolder(parent);
    }
    return fParent ? new VFolder(*fParent) : nullptr;
}

int32_t VFileObject_Mac::GetName(VString& out) const {
    if (fResolved) {
        HFSUniStr255 name;
        OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, &name, nullptr, nullptr);
        if (err == 0 && !SetFromUnits(out, name)) return kErrMemory;
        return MapOSErrToFileError(err, nullptr);
    }
    if (!fName) return kErrNotFound;
    return out.FromString(*fName) ? 0 : kErrMemory;
}

// An unresolved item without a parent, or whose name has no Mac form, has no FSSpec:
// an empty name would name the parent folder itself, and a cleared one the default volume.
bool VFileObject_Mac::SpecOfUnresolved(FSSpec* spec, VString& out) const {
    // GetFSSpec zeroes the spec first and fills in the name last, so a length byte of 0 shows that
    // one of its steps failed.
    GetFSSpec(spec);
    if (spec->name[0] != 0) return true;
    out.ClearChars(false);
    return false;
}

bool VFileObject_Mac::GetHFSPath(VString& out) const {
    if (fResolved) return FSRefToHFSPath(fRef, out);
    FSSpec spec;
    return SpecOfUnresolved(&spec, out) && FSSpecToHFSPath(spec, out);
}

bool VFileObject_Mac::GetPosixPath(VString& out) const {
    if (fResolved) return FSRefToPosixPath(fRef, out);
    FSSpec spec;
    return SpecOfUnresolved(&spec, out) && FSSpecToPosixPath(spec, out);
}

// For an unresolved item the spec is put together from the parent's volume and node ID plus the
// kept name. It can therefore describe an item that is not on the disk yet.
void VFileObject_Mac::GetFSSpec(FSSpec* out) const {
    std::memset(out, 0, sizeof *out);
    if (fResolved) {
        FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, nullptr, out, nullptr);
        return;
    }
    if (!fParent || !fName) return;
    FSRef parent;
    FSCatalogInfo info;
    if (!fParent->GetSystem().GetFSRef(&parent) ||
        FSGetCatalogInfo(&parent, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != 0)
        return;
    out->vRefNum = info.volume;
    out->parID = static_cast<int32_t>(info.nodeID);
    // An FSSpec name has room for 63 characters after its length byte.
    fName->ToPString(out->name, 63, kCharSetMac);
}

// Either pointer may be null. Both outputs get their defaults before anything can fail, and an
// unresolved or unreadable item returns 0.
int64_t VFileObject_Mac::GetModificationDate(VDate* date, VHour* time) const {
    if (date) date->FromDate(DateRecord{0, 0, 0}, kCurrentElement);
    if (time) time->FromHour(0, kCurrentElement);
    if (!fResolved) return 0;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&fRef, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) != 0)
        return 0;
    return UTCDateTimeToDateAndTime(info.contentModDate, date, time, false);
}

// An unresolved item is looked up in its kept parent and, once found, becomes resolved for good;
// TakeRef then deletes the parent and name, so they must not be used after it. An item that was
// resolved but has since vanished gives false and keeps its FSRef.
bool VFileObject_Mac::Refresh(bool* isFolder) {
    *isFolder = false;
    if (!fResolved) {
        if (!fParent || !fName) return false;
        FSRef ref;
        bool folder = false;
        if (!MakeChildFSRef(*fParent, *fName, &ref, &folder)) return false;
        TakeRef(ref);
    }
    bool folder = false;
    if (!FSRefExists(fRef, &folder)) return false;
    *isFolder = folder;
    return true;
}

// The ref is copied out in both cases, but it means something only when the result is true.
bool VFileObject_Mac::GetFSRef(FSRef* out) const {
    *out = fRef;
    return fResolved;
}
