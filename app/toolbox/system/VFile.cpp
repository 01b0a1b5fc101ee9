#include "toolbox/system/VFile.h"

#include <kzmac/Aliases.h>
#include <kzmac/KzAssert.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "toolbox/core/VDate.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/VFileStream.h"
#include "toolbox/system/VFileTranslator.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr OSErr kMemFullErr = -108;
// Names are given without a text-encoding hint.
constexpr TextEncoding kNoEncodingHint = 0;

// The name as UTF-16; false when it is longer than an item name may be.
bool NameUnits(const VString& name, HFSUniStr255& out) {
    int32_t length = name.GetLength();
    if (length > kMaxItemNameUnits) return false;
    out.length = static_cast<uint16_t>(length);
    for (int32_t i = 0; i < length; ++i)
        out.unicode[i] = name.GetUniChar(i + 1);
    return true;
}

bool SetFromUnits(VString& out, const HFSUniStr255& units) {
    return out.SetFromUniBlock(units.unicode, 0, units.length, nullptr);
}

// A name for a temporary sibling, unique within this run.
void TemporaryName(const char* tag, int32_t attempt, HFSUniStr255& out) {
    static uint32_t counter = 0;
    char text[64];
    int n = std::snprintf(text, sizeof text, ".kz%s-%ld-%u-%d", tag, static_cast<long>(getpid()),
                          ++counter, attempt);
    out.length = static_cast<uint16_t>(n);
    for (int i = 0; i < n; ++i)
        out.unicode[i] = static_cast<UniChar>(text[i]);
}

} // namespace

OSType KindOfMacFile(OSType macType, bool stationery, const VString* name) {
    return gSystem ? gSystem->GetTypeOfMacFile(macType, stationery, name) : macType;
}

OSType MacTypeOfKind(OSType kind) {
    const OSType type = gSystem ? gSystem->GetMacTypeOfType(kind) : 0;
    return type != 0 ? type : kind;
}

bool IsStationeryKind(OSType kind) {
    return gSystem && gSystem->IsStationeryType(kind);
}

int32_t MapOSErrToFileError(OSErr err, VFileErrorStack* stack) {
    int32_t code;
    switch (err) {
    case 0:
        return 0;
    case dskFulErr:
        code = kErrDiskFull;
        break;
    case eofErr:
        code = kErrEndOfFile;
        break;
    case fnfErr:
    case errFSBadFSRef:
        code = kErrNotFound;
        break;
    case fLckdErr:
    case vLckdErr:
    case afpAccessDenied:
        code = kErrLockedOrDenied;
        break;
    case permErr:
        code = kErrBusy;
        break;
    case kMemFullErr:
        code = kErrMemory;
        break;
    case userCanceledErr:
        code = kErrCancelled;
        break;
    default:
        code = kErrSystem;
        break;
    }
    if (stack) {
        VFileError* record = new VFileError;
        if (record) {
            record->SetSystemError(err);
            record->SetCode(code);
            char text[24];
            std::snprintf(text, sizeof text, "OSErr =%d", static_cast<int>(err));
            // ASCII only, so it needs no character-set conversion.
            VText detail;
            bool stored = true;
            for (const char* p = text; *p && stored; ++p)
                stored = detail.AppendUniChar(static_cast<UniChar>(*p));
            if (stored) record->SetDetail(detail);
            if (stack->Push(record) != 0) delete record;
        }
    }
    return code;
}

bool IsBareItemName(const VString& name) {
    int32_t length = name.GetLength();
    if (length == 0 || length > kMaxItemNameUnits) return false;
    for (int32_t i = 1; i <= length; ++i)
        if (name.GetUniChar(i) == ':') return false;
    if (name.GetUniChar(1) == '.' && (length == 1 || (length == 2 && name.GetUniChar(2) == '.')))
        return false;
    return true;
}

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

int32_t CopyStreamBytes(VStream& source, VStream& sink, int32_t size) {
    int32_t capacity = size < kCopyBufferBytes ? size : kCopyBufferBytes;
    if (capacity <= 0) return 0;
    char* buffer = gMemoryMgr->NewPtr(capacity);
    if (!buffer) return kErrMemory;
    int32_t result = 0;
    int32_t remain = size;
    while (remain > 0 && (result == 0 || result == kErrEndOfFile)) {
        int32_t count = remain < capacity ? remain : capacity;
        result = source.GetData(buffer, &count);
        if (result != 0 && result != kErrEndOfFile) break;
        if (count <= 0) break;
        int32_t written = sink.PutData(buffer, count);
        if (written != 0) result = written;
        remain -= count;
    }
    gMemoryMgr->DisposePtr(buffer);
    return result;
}

// ---------------------------------------------------------------------------------------------
// VPath

VPath::VPath() = default;

VPath::VPath(const VPath& other) : VObject(), fPath(other.fPath) {
    if (other.fExtension) fExtension = static_cast<VString*>(other.fExtension->Clone());
}

VPath::VPath(const char* path, CharSetCode charSet) {
    if (path) fPath.FromCString(path, charSet);
}

VPath::VPath(const VString& path) : fPath(path) {}

VPath::VPath(const VPath& folder, const VString& name) : fPath(folder.fPath) {
    fPath.AppendString(name);
}

VPath::~VPath() {
    delete fExtension;
}

bool VPath::Exists() {
    return false;
}

bool VPath::IsOtherKind() {
    Exists();
    return fState == kPathOtherKind;
}

int32_t VPath::GetName(VString& out) const {
    GetNameFromPath(fPath, out);
    return 0;
}

VFolder* VPath::GetParentFolder() const {
    return nullptr;
}

int32_t VPath::MakeWritable() {
    return 0;
}

bool VPath::IsWritable() {
    Exists();
    return false;
}

int32_t VPath::GetState() {
    if (fState == kPathUnresolved) Exists();
    return fState;
}

void VPath::GetPathAsCString(char* buffer, int32_t size, CharSetCode charSet) const {
    fPath.ToCString(buffer, size, charSet, nullptr);
}

int32_t VPath::GetNameWithExtension(VString& out) const {
    GetName(out);
    if (fExtension && fExtension->GetLength() > 0) {
        out.AppendUniChar('.');
        out.AppendString(*fExtension);
    }
    return out.GetLength();
}

void VPath::GetExtension(VString& out) const {
    out.FromString(VText());
    if (IsFolder()) return;
    for (int32_t i = fPath.GetLength(); i >= 1; --i) {
        UniChar c = fPath.GetUniChar(i);
        if (c == ':') return;
        if (c == '.') {
            for (int32_t j = i; j <= fPath.GetLength(); ++j)
                out.AppendUniChar(fPath.GetUniChar(j));
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// VFileObject_Mac

VFileObject_Mac::~VFileObject_Mac() {
    Forget();
}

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

bool VFileObject_Mac::KeepParentAndName(const VFolder& folder, const VString& name) {
    Forget();
    fResolved = false;
    fParent = new VFolder(folder);
    fName = new VText(name);
    if (fParent && fName && fName->GetLength() == name.GetLength()) return true;
    Forget();
    return false;
}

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

int32_t VFileObject_Mac::Delete() {
    if (!fResolved) return kErrNotFound;
    FSCatalogInfo info;
    HFSUniStr255 name;
    FSRef parent;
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
        if (!fParent || !fName) Forget();
    }
    return MapOSErrToFileError(err, nullptr);
}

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

// An unresolved item without a parent, or whose name has no Mac form, has no specification:
// an empty name would name the parent folder itself, and a cleared one the default volume.
bool VFileObject_Mac::SpecOfUnresolved(FSSpec* spec, VString& out) const {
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
    fName->ToPString(out->name, 63, kCharSetMac);
}

int64_t VFileObject_Mac::GetModificationDate(VDate* date, VHour* time) const {
    if (date) date->FromDate(DateRecord{0, 0, 0}, kCurrentElement);
    if (time) time->FromHour(0, kCurrentElement);
    if (!fResolved) return 0;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&fRef, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr) != 0)
        return 0;
    return UTCDateTimeToDateAndTime(info.contentModDate, date, time, false);
}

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

bool VFileObject_Mac::GetFSRef(FSRef* out) const {
    *out = fRef;
    return fResolved;
}

// ---------------------------------------------------------------------------------------------
// VFile_Mac

VFile_Mac::~VFile_Mac() {
    CloseFork();
}

int32_t VFile_Mac::SetFromPath(const VString& path) {
    fFork = 0;
    return VFileObject_Mac::SetFromPath(path);
}

int32_t VFile_Mac::SetFromFolderAndName(const VFolder& folder, const VString& name) {
    fFork = 0;
    return VFileObject_Mac::SetFromFolderAndName(folder, name);
}

int32_t VFile_Mac::SetFromFSSpec(const FSSpec& spec) {
    fFork = 0;
    return VFileObject_Mac::SetFromFSSpec(spec);
}

int32_t VFile_Mac::SetFromFSRef(const FSRef& ref) {
    fFork = 0;
    return VFileObject_Mac::SetFromFSRef(ref);
}

VObject* VFile_Mac::GetOwner() const {
    return fOwner;
}

void VFile_Mac::FinderInfoFor(FSCatalogInfo& info) const {
    std::memset(&info, 0, sizeof info);
    FInfo finder{};
    if (fOwner) {
        finder.fdType = MacTypeOfKind(fOwner->GetKind());
        finder.fdCreator = fOwner->GetCreator();
        finder.fdFlags = fOwner->IsStationery() ? kStationeryFlag : 0;
    }
    std::memcpy(info.finderInfo, &finder, sizeof finder);
}

int32_t VFile_Mac::Create() {
    if (fResolved) return 0;
    OSErr err = fnfErr;
    FSRef parent;
    HFSUniStr255 units;
    if (fParent && fName && fOwner && fParent->GetSystem().GetFSRef(&parent)) {
        if (!IsBareItemName(*fName) || !NameUnits(*fName, units)) {
            err = bdNamErr;
        } else {
            FSCatalogInfo info;
            FinderInfoFor(info);
            FSRef made;
            err = FSCreateFileUnicode(&parent, units.length, units.unicode, kFSCatInfoFinderInfo,
                                      &info, &made, nullptr);
            if (err == 0) {
                TakeRef(made);
                fFork = 0;
            }
        }
    }
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::CreateAndOpen(bool open) {
    int32_t result = Create();
    if (result == 0 && open) result = OpenFork(kPermissionReadWrite, false);
    return result;
}

int32_t VFile_Mac::ReplaceExisting() {
    FSRef parent;
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent);
    if (err != 0) return MapOSErrToFileError(err, fErrors);

    FSCatalogInfo info;
    FinderInfoFor(info);
    FSRef fresh;
    HFSUniStr255 freshName;
    for (int32_t attempt = 0;; ++attempt) {
        TemporaryName("new", attempt, freshName);
        err = FSCreateFileUnicode(&parent, freshName.length, freshName.unicode,
                                  kFSCatInfoFinderInfo, &info, &fresh, nullptr);
        if (err != dupFNErr || attempt >= 16) break;
    }
    if (err != 0) return MapOSErrToFileError(err, fErrors);
    const int32_t result = PutInPlace(fresh);
    if (result != 0) FSDeleteObject(&fresh);
    return result;
}

int32_t VFile_Mac::PutInPlace(const FSRef& freshRef) {
    KZ_ASSERT(fResolved, "only a file that exists is replaced");
    HFSUniStr255 name, freshName;
    FSRef parent, freshParent;
    FSRef fresh = freshRef;
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, &name, nullptr, &parent);
    if (err == 0)
        err = FSGetCatalogInfo(&fresh, kFSCatInfoNone, nullptr, &freshName, nullptr, &freshParent);
    if (err != 0) return MapOSErrToFileError(err, fErrors);
    if (std::memcmp(&parent, &freshParent, sizeof parent) != 0) return kErrReplaceFailed;

    // The old file steps aside under a second temporary name until the new one is in place.
    FSRef old = fRef;
    HFSUniStr255 asideName;
    FSRef aside;
    for (int32_t attempt = 0;; ++attempt) {
        TemporaryName("old", attempt, asideName);
        err = FSRenameUnicode(&old, asideName.length, asideName.unicode, kNoEncodingHint, &aside);
        if (err != dupFNErr || attempt >= 16) break;
    }
    if (err != 0) {
        MapOSErrToFileError(err, fErrors);
        return kErrReplaceFailed;
    }
    FSRef placed;
    err = FSRenameUnicode(&fresh, name.length, name.unicode, kNoEncodingHint, &placed);
    if (err != 0) {
        FSRenameUnicode(&aside, name.length, name.unicode, kNoEncodingHint, &old);
        return MapOSErrToFileError(err, fErrors);
    }
    err = FSDeleteObject(&aside);
    if (err != 0) {
        FSRenameUnicode(&placed, freshName.length, freshName.unicode, kNoEncodingHint, &fresh);
        FSRenameUnicode(&aside, name.length, name.unicode, kNoEncodingHint, &old);
        MapOSErrToFileError(err, fErrors);
        return kErrReplaceFailed;
    }
    TakeRef(placed);
    fFork = 0;
    return 0;
}

int32_t VFile_Mac::OpenFork(int32_t permission, bool resourceFork) {
    if (!fResolved) return kErrNotFound;
    if (fFork != 0) return kErrBusy;
    if (permission < kPermissionRead || permission > kPermissionShared) return kErrBadPermission;
    HFSUniStr255 forkName;
    OSErr err = resourceFork ? FSGetResourceForkName(&forkName) : FSGetDataForkName(&forkName);
    FSIORefNum fork = 0;
    if (err == 0)
        err = FSOpenFork(&fRef, forkName.length, forkName.unicode, static_cast<int8_t>(permission),
                         &fork);
    fFork = err == 0 ? fork : 0;
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::CloseFork() {
    if (fFork == 0) return 0;
    OSErr err = FSCloseFork(fFork);
    fFork = 0;
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::FlushFork() {
    if (fFork == 0) return kErrNotOpen;
    return MapOSErrToFileError(FSFlushFork(fFork), fErrors);
}

int32_t VFile_Mac::ReadFork(void* buffer, int32_t* count) {
    if (fFork == 0) {
        *count = 0;
        return kErrNotOpen;
    }
    if (*count < 0) *count = 0;
    ByteCount actual = 0;
    OSErr err = FSReadFork(fFork, fsAtMark, 0, static_cast<ByteCount>(*count), buffer, &actual);
    if (err == 0 && actual < static_cast<ByteCount>(*count)) err = eofErr;
    *count = static_cast<int32_t>(actual);
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::WriteFork(const void* buffer, int32_t count) {
    if (fFork == 0) return kErrNotOpen;
    if (count < 0) count = 0;
    OSErr err = FSWriteFork(fFork, fsAtMark, 0, static_cast<ByteCount>(count), buffer, nullptr);
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::SetForkPosition(int64_t offset, bool fromStart) {
    if (fFork == 0) return kErrNotOpen;
    return MapOSErrToFileError(
        FSSetForkPosition(fFork, fromStart ? fsFromStart : fsFromMark, offset), fErrors);
}

int64_t VFile_Mac::GetForkSize(int32_t selector) {
    if (fFork != 0) {
        int64_t size = 0;
        return FSGetForkSize(fFork, &size) == 0 ? size : -1;
    }
    if (!fResolved) return -1;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&fRef, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info, nullptr, nullptr,
                         nullptr) != 0)
        return -1;
    switch (selector) {
    case kSizeDataFork:
        return static_cast<int64_t>(info.dataLogicalSize);
    case kSizeResourceFork:
        return static_cast<int64_t>(info.rsrcLogicalSize);
    case kSizeBothForks:
        return static_cast<int64_t>(info.dataLogicalSize + info.rsrcLogicalSize);
    default:
        return 0;
    }
}

int32_t VFile_Mac::SetForkSize(int64_t size) {
    if (fFork == 0) return kErrNotOpen;
    return MapOSErrToFileError(FSSetForkSize(fFork, fsFromStart, size), fErrors);
}

VPath* VFile_Mac::ResolveAlias() const {
    if (!fResolved) return nullptr;
    FSRef target = fRef;
    Boolean isFolder = false, wasAliased = false;
    OSErr err = FSResolveAliasFile(&target, true, &isFolder, &wasAliased);
    if (err == fnfErr) return nullptr;
    if (err != 0)
        return new VFile(fRef, fOwner ? fOwner->GetKind() : 0, fOwner ? fOwner->GetCreator() : 0);
    if (isFolder) return new VFolder(target);
    return new VFile(target, 0, 0);
}

bool VFile_Mac::IsAlias() const {
    if (!fResolved) return false;
    Boolean alias = false, folder = false;
    return FSIsAliasFile(&fRef, &alias, &folder) == 0 && alias;
}

void VFile_Mac::ReadKindAndCreator(OSType* kind, OSType* creator) const {
    *kind = 0;
    *creator = 0;
    if (!fResolved) return;
    FSCatalogInfo info;
    HFSUniStr255 units;
    if (FSGetCatalogInfo(&fRef, kFSCatInfoFinderInfo, &info, &units, nullptr, nullptr) != 0) return;
    FInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    const bool stationery = (finder.fdFlags & kStationeryFlag) != 0;
    // A text file's extension may decide its kind.
    VText name;
    const bool named = finder.fdType == kMacTypeText && SetFromUnits(name, units);
    *kind = KindOfMacFile(finder.fdType, stationery, named ? &name : nullptr);
    *creator = finder.fdCreator;
}

int32_t VFile_Mac::RenameAndUpdatePath(const VString& name, VText& path) {
    int32_t result = Rename(name);
    if (result == 0) {
        VText fresh;
        if (FSRefToHFSPath(fRef, fresh)) path.FromString(fresh);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// VFile

VFile::VFile(const VString& path, OSType kind, OSType creator, long options)
    : VPath(path), fOptions(options), fSystem(this, &fErrors) {
    fSystem.SetFromPath(fPath);
    TakeKind(kind, creator);
}

VFile::VFile(const char* path, CharSetCode charSet, OSType kind, OSType creator, long options)
    : VPath(path, charSet), fOptions(options), fSystem(this, &fErrors) {
    fSystem.SetFromPath(fPath);
    TakeKind(kind, creator);
}

VFile::VFile(const VFolder& folder, const VString& name, OSType kind, OSType creator, long options)
    : VPath(folder, name), fOptions(options), fSystem(this, &fErrors) {
    fSystem.SetFromFolderAndName(folder, name);
    TakeKind(kind, creator);
}

VFile::VFile(const FSSpec& spec, OSType kind, OSType creator) : fSystem(this, &fErrors) {
    fSystem.SetFromFSSpec(spec);
    PathFromSystem();
    TakeKind(kind, creator);
}

VFile::VFile(const FSRef& ref, OSType kind, OSType creator) : fSystem(this, &fErrors) {
    fSystem.SetFromFSRef(ref);
    PathFromSystem();
    TakeKind(kind, creator);
}

VFile::~VFile() {
    if (fStream) fStream->FileGoes();
    if (fOwnsSaveCompletion) delete fSaveCompletion;
}

void VFile::SetNavTranslator(VFileTranslator* translator, bool owns) {
    if (fOwnsSaveCompletion && fSaveCompletion != translator) delete fSaveCompletion;
    fSaveCompletion = translator;
    fOwnsSaveCompletion = translator && owns;
}

void VFile::TakeKind(OSType kind, OSType creator) {
    fKind = kind;
    fCreator = creator;
    if (kind == 0) fSystem.ReadKindAndCreator(&fKind, &fCreator);
}

void VFile::PathFromSystem() {
    VText path;
    if (fSystem.GetHFSPath(path)) fPath.FromString(path);
}

bool VFile::Exists() {
    if (fState == kPathUnresolved) {
        bool folder = false;
        if (!fSystem.Refresh(&folder))
            fState = kPathMissing;
        else
            fState = folder ? kPathOtherKind : kPathExists;
    }
    return fState >= kPathExists;
}

bool VFile::GetFullPath(VString& out) const {
    return out.FromString(fPath);
}

VFolder* VFile::GetParentFolder() const {
    return fSystem.GetParentFolder();
}

void VFile::GetFSSpec(FSSpec* out) const {
    fSystem.GetFSSpec(out);
}

bool VFile::GetPosixPath(VString& out) const {
    return fSystem.GetPosixPath(out);
}

int32_t VFile::MakeWritable() {
    // Write permission for the owner only; others gain nothing.
    return AddPermissions(kModeOwnerWrite);
}

int32_t VFile::AddPermissions(uint16_t bits) {
    return fSystem.SetPermissions(bits, true);
}

bool VFile::IsWritable() {
    uint16_t mode = 0;
    fSystem.GetPermissions(&mode);
    return (mode & kModeAnyoneWrite) != 0;
}

int32_t VFile::Open(int32_t permission, bool resourceFork) {
    if (fState > kPathExists) return kErrBusy;
    if (!Exists()) return kErrNotFound;
    if (permission == kPermissionAny) {
        for (int32_t p = kPermissionShared; p >= kPermissionRead; --p) {
            if (fSystem.OpenFork(p, resourceFork) == 0) {
                fState = p + kPathExists;
                return 0;
            }
        }
        return kErrNoPermission;
    }
    int32_t result = fSystem.OpenFork(permission, resourceFork);
    if (result == 0) fState = permission + kPathExists;
    return result;
}

int32_t VFile::Close(bool report) {
    if (fState <= kPathExists) return report ? kErrNotOpen : 0;
    const bool written = fState > kPathExists + kPermissionRead;
    if (written) fSystem.FlushFork();
    int32_t result = fSystem.CloseFork();
    fState = kPathExists;
    if (result != 0) return kErrCloseFailed;
    if (written && fSaveCompletion && !fSaveCompletion->CompleteSave()) return kErrSaveRefused;
    return 0;
}

int32_t VFile::Read(void* buffer, int32_t* count) {
    if (fState <= kPathExists) {
        *count = 0;
        return kErrNotOpen;
    }
    if (fStream) fStream->Flush();
    return fSystem.ReadFork(buffer, count);
}

int32_t VFile::Write(const void* buffer, int32_t count) {
    if (fState <= kPathExists + kPermissionRead) return kErrNotWritable;
    return fSystem.WriteFork(buffer, count);
}

int32_t VFile::ReadAt(void* buffer, int32_t* count, int32_t position) {
    int32_t result = SetPosition(position);
    if (result != 0) {
        *count = 0;
        return result;
    }
    return Read(buffer, count);
}

int32_t VFile::WriteAt(const void* buffer, int32_t count, int32_t position) {
    int32_t result = SetPosition(position);
    if (result != 0) return result;
    return Write(buffer, count);
}

int32_t VFile::ReadAtCount(void* buffer, int32_t count, int32_t position) {
    return ReadAt(buffer, &count, position);
}

int32_t VFile::SetPosition(int32_t position) {
    if (fState <= kPathExists) return kErrNotOpen;
    return fSystem.SetForkPosition(position, true);
}

int32_t VFile::SetSize(int32_t size) {
    if (fState <= kPathExists + kPermissionRead) return kErrNotWritable;
    return fSystem.SetForkSize(size);
}

int32_t VFile::GetSize(int32_t selector) {
    if (fState <= kPathExists && !Exists()) return -1;
    if (fStream) return fStream->GetSize();
    int64_t size = fSystem.GetForkSize(selector);
    if (size < 0) return -1;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t VFile::Create(bool replace) {
    if (fState > kPathExists) return kErrAlreadyExists;
    if (Exists()) {
        if (!replace) return kErrAlreadyExists;
        fState = kPathUnresolved;
        int32_t result = fSystem.ReplaceExisting();
        if (result != 0) return result;
    }
    fState = kPathUnresolved;
    int32_t result = fSystem.CreateAndOpen(true);
    if (result == 0) fState = kPathExists + kPermissionReadWrite;
    return result;
}

int32_t VFile::Delete() {
    if (fState > kPathExists) return kErrBusy;
    if (!Exists()) return kErrNotFound;
    fState = kPathUnresolved;
    return fSystem.Delete();
}

int32_t VFile::Rename(const VString& name) {
    if (fState > kPathExists) return kErrBusy;
    if (!Exists()) return kErrNotFound;
    fState = kPathUnresolved;
    // ':' separates; "." and ".." would name other folders.
    if (!IsBareItemName(name)) return kErrBadNewName;
    return fSystem.RenameAndUpdatePath(name, fPath);
}

int32_t VFile::CopyTo(const VString& path, bool replace, bool resourceFork) {
    if (!Exists()) return kErrNotFound;
    std::unique_ptr<VFile> target(new VFile(path, fKind, fCreator, 0));
    if (!target) return kErrMemory;
    return CopyForkTo(*target, replace, resourceFork);
}

int32_t VFile::CopyForkTo(VFile& target, bool replace, bool resourceFork) {
    if (!Exists()) return kErrNotFound;
    int32_t result;
    if (!resourceFork) {
        result = target.Create(replace);
    } else if (!target.Exists()) {
        result = kErrNotFound;
    } else {
        result = target.Open(kPermissionWrite, true);
        if (result == 0) {
            result = target.SetSize(0);
            if (result != 0) target.Close(false);
        }
    }
    if (result != 0) return result;

    std::unique_ptr<VFileStream> source(new VFileStream(this, resourceFork));
    std::unique_ptr<VFileStream> sink(new VFileStream(&target, resourceFork));
    if (!source || !sink) {
        target.Close(false);
        return kErrMemory;
    }
    result = source->OpenReading();
    int32_t remain = source->GetSize();
    if (result == 0) result = sink->OpenWriting();
    if (result == 0) {
        result = CopyStreamBytes(*source, *sink, remain);
    }
    int32_t closeWrite = sink->CloseWriting(true);
    int32_t closeRead = source->CloseReading();
    // Closing answers the code that stood before it when the stream did not open the file.
    auto failed = [](int32_t code) {
        return code != 0 && code != kErrEndOfFile && code != kErrNotOpen;
    };
    if (result == 0 || result == kErrEndOfFile) {
        if (failed(closeWrite))
            result = closeWrite;
        else if (failed(closeRead))
            result = closeRead;
    }
    sink.reset();
    source.reset();
    target.Close(false);
    return result;
}

int32_t VFile::AttachStream(VFileStream* stream) {
    if (stream && fStream && fStream != stream) return kErrBusy;
    fStream = stream;
    return 0;
}

VPath* VFile::ResolveAlias() {
    if (GetState() < kPathExists) return nullptr;
    return fSystem.ResolveAlias();
}

bool VFile::IsAlias() {
    if (GetState() < kPathExists) return false;
    return fSystem.IsAlias();
}

bool VFile::IsStationery() const {
    return IsStationeryKind(fKind);
}

int64_t VFile::GetModificationDate(VDate& date, VHour& time) const {
    return fSystem.GetModificationDate(&date, &time);
}
