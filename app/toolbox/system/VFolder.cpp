#include "toolbox/system/VFolder.h"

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

VFolder::VFolder(const VFolder& other) : VPath(other), fSystem(this) {
    fState = other.fState;
    fSystem.Assign(other.fSystem);
    EnsureTrailingColon();
}

void VFolder::EnsureTrailingColon() {
    int32_t length = fPath.GetLength();
    if (length == 0 || fPath.GetUniChar(length) != ':') fPath.AppendUniChar(':');
}

bool VFolder::Exists() {
    if (fState == kPathUnresolved) {
        bool folder = false;
        if (!fSystem.Refresh(&folder))
            fState = kPathMissing;
        else
            fState = folder ? kPathExists : kPathOtherKind;
    }
    return fState >= kPathExists;
}

void VFolder::GetFullPath(VString& out) const {
    VText path;
    if (fSystem.IsResolved() && fSystem.GetHFSPath(path)) {
        if (path.GetLength() == 0 || path.GetUniChar(path.GetLength()) != ':')
            path.AppendUniChar(':');
        out.FromString(path);
        return;
    }
    out.FromString(fPath);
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
