/*
 * Carries out file work on two levels. VFile keeps the path, kind, creator and one state number,
 * which tells whether the item was looked up, exists, or is open and with which permission. It
 * checks that state, then hands the work to fSystem, a VFile_Mac, which holds the file reference
 * and the open fork, calls the File Manager and maps its errors. Reading and writing need Open or
 * Create first; Delete and Rename need the file closed. The addresses of living VFiles stand in a
 * shared set, by which FromLiveAddress recognises them.
 */
#include "toolbox/system/VFile.h"

#include <kzmac/Aliases.h>
#include <kzmac/KzAssert.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "toolbox/core/VDate.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/system/PathForms.h"
#include "toolbox/system/SystemProcessState.h"
#include "toolbox/system/VFileTranslator.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VSystem.h"

namespace {

// A name for a temporary sibling, unique within this run.
void TemporaryName(const char* tag, int32_t attempt, HFSUniStr255& out) {
    char text[64];
    // The process id separates this run from others at work in the same folder, the serial
    // separates one call from the next.
    int n = std::snprintf(text, sizeof text, ".kz%s-%ld-%u-%d", tag, static_cast<long>(getpid()),
                          NextTemporaryNameSerial(), attempt);
    out.length = static_cast<uint16_t>(n);
    // The text is plain ASCII, so each character widens to one UTF-16 unit.
    for (int i = 0; i < n; ++i)
        out.unicode[i] = static_cast<UniChar>(text[i]);
}

} // namespace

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
    // finderInfo is a raw byte field, so the record is copied in. Without an owner it stays zero,
    // with no type or creator.
    std::memcpy(info.finderInfo, &finder, sizeof finder);
}

int32_t VFile_Mac::Create() {
    // A resolved reference means the file is there already, which counts as success.
    if (fResolved) return 0;
    // This answer stands when the parent, name or owner is missing, or the parent folder cannot be
    // reached.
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

// Makes an empty file with the owner's Finder information beside the old one and lets PutInPlace
// swap the two. If the swap fails, the new file is deleted again and the error returned.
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
        // A taken name is the one error worth another try. Attempts run from 0 to 16, so the
        // seventeenth clash is reported.
        if (err != dupFNErr || attempt >= 16) break;
    }
    if (err != 0) return MapOSErrToFileError(err, fErrors);
    const int32_t result = PutInPlace(fresh);
    if (result != 0) FSDeleteObject(&fresh);
    return result;
}

// Gives the fresh file the name of the current one in three steps: the old file is renamed aside,
// the fresh one takes its name, the old one is deleted. A failing step undoes those before it, and
// fRef moves to the new file only at the end.
int32_t VFile_Mac::PutInPlace(const FSRef& freshRef) {
    KZ_ASSERT(fResolved, "only a file that exists is replaced");
    HFSUniStr255 name, freshName;
    FSRef parent, freshParent;
    FSRef fresh = freshRef;
    OSErr err = FSGetCatalogInfo(&fRef, kFSCatInfoNone, nullptr, &name, nullptr, &parent);
    if (err == 0)
        err = FSGetCatalogInfo(&fresh, kFSCatInfoNone, nullptr, &freshName, nullptr, &freshParent);
    if (err != 0) return MapOSErrToFileError(err, fErrors);
    // The renames below change a name within its folder and move nothing, so the fresh file must
    // already be a sibling of the old one.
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
    // Later steps use the reference each rename hands back, since the one from before the rename
    // may no longer serve.
    FSRef placed;
    err = FSRenameUnicode(&fresh, name.length, name.unicode, kNoEncodingHint, &placed);
    if (err != 0) {
        // The old file gets its name back. The result of this rename is dropped, so err still
        // holds the failure that led here.
        FSRenameUnicode(&aside, name.length, name.unicode, kNoEncodingHint, &old);
        return MapOSErrToFileError(err, fErrors);
    }
    err = FSDeleteObject(&aside);
    if (err != 0) {
        // The new file has to give up the name before the old one can take it again. It returns to
        // its temporary name, where ReplaceExisting deletes it.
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
    // One object holds one fork at a time; opening the resource fork while the data fork is open
    // is refused too.
    if (fFork != 0) return kErrBusy;
    // The range is checked here because the number goes on to FSOpenFork unchanged.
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
    // The number is forgotten even when closing reports an error, so the destructor does not close
    // it a second time.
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
    // ByteCount is unsigned, so a negative count would turn into a huge request.
    if (*count < 0) *count = 0;
    ByteCount actual = 0;
    OSErr err = FSReadFork(fFork, fsAtMark, 0, static_cast<ByteCount>(*count), buffer, &actual);
    // A short read is reported as end of file, yet its bytes count: asking for 100 with 40 left
    // gives the error, a count of 40 and 40 valid bytes.
    if (err == 0 && actual < static_cast<ByteCount>(*count)) err = eofErr;
    *count = static_cast<int32_t>(actual);
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::WriteFork(const void* buffer, int32_t count) {
    if (fFork == 0) return kErrNotOpen;
    if (count < 0) count = 0;
    // Writing starts at the fork's current position, which VFile::WriteAt sets beforehand through
    // SetForkPosition.
    OSErr err = FSWriteFork(fFork, fsAtMark, 0, static_cast<ByteCount>(count), buffer, nullptr);
    return MapOSErrToFileError(err, fErrors);
}

int32_t VFile_Mac::SetForkPosition(int64_t offset, bool fromStart) {
    if (fFork == 0) return kErrNotOpen;
    return MapOSErrToFileError(
        FSSetForkPosition(fFork, fromStart ? fsFromStart : fsFromMark, offset), fErrors);
}

int64_t VFile_Mac::GetForkSize(int32_t selector) {
    // An open fork answers for itself and the selector is ignored; the selector matters only for a
    // closed file, whose sizes come from the catalogue.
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

// Answers a new object that the caller must delete, or null when the target is gone. On another
// error the answer is a VFile for the alias file itself, with its owner's kind and creator.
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
    // Kind and creator were zeroed first, so an early return leaves both as unknown.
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
        // VFile::Rename passes its own fPath here, so the object's path follows the new name.
        if (FSRefToHFSPath(fRef, fresh)) path.FromString(fresh);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// VFile

VFile::VFile(const VString& path, OSType kind, OSType creator, long options)
    : VPath(path), fOptions(options), fSystem(this, &fErrors) {
    // The order matters: fSystem must refer to the item before TakeKind, which may read the kind
    // from it.
    fSystem.SetFromPath(fPath);
    TakeKind(kind, creator);
    Enlist();
}

VFile::VFile(const char* path, CharSetCode charSet, OSType kind, OSType creator, long options)
    : VPath(path, charSet), fOptions(options), fSystem(this, &fErrors) {
    fSystem.SetFromPath(fPath);
    TakeKind(kind, creator);
    Enlist();
}

VFile::VFile(const VFolder& folder, const VString& name, OSType kind, OSType creator, long options)
    : VPath(folder, name), fOptions(options), fSystem(this, &fErrors) {
    fSystem.SetFromFolderAndName(folder, name);
    TakeKind(kind, creator);
    Enlist();
}

VFile::VFile(const FSSpec& spec, OSType kind, OSType creator) : fSystem(this, &fErrors) {
    fSystem.SetFromFSSpec(spec);
    // No path text was given, so it is derived from the reference just set.
    PathFromSystem();
    TakeKind(kind, creator);
    Enlist();
}

VFile::VFile(const FSRef& ref, OSType kind, OSType creator) : fSystem(this, &fErrors) {
    fSystem.SetFromFSRef(ref);
    PathFromSystem();
    TakeKind(kind, creator);
    Enlist();
}

VFile::~VFile() {
    // From here on FromLiveAddress refuses this address, before the rest is taken apart.
    LiveFiles().erase(this);
    if (fStream) fStream->FileGoes();
    if (fOwnsSaveCompletion) delete fSaveCompletion;
}

void VFile::SetNavTranslator(VFileTranslator* translator, bool owns) {
    // Setting the same translator again must not delete it; then just the ownership changes.
    if (fOwnsSaveCompletion && fSaveCompletion != translator) delete fSaveCompletion;
    fSaveCompletion = translator;
    fOwnsSaveCompletion = translator && owns;
}

VFile* VFile::FromLiveAddress(const void* address) {
    // The address is looked up as a plain value, so nothing is read through it until it is known
    // to belong to a living VFile.
    if (!address || !LiveFiles().count(address)) return nullptr;
    return static_cast<VFile*>(const_cast<void*>(address));
}

void VFile::Enlist() {
    try {
        LiveFiles().insert(this);
    } catch (const std::bad_alloc&) {
        // Unlisted, the file is refused wherever it is handed over as an address.
    }
}

void VFile::TakeKind(OSType kind, OSType creator) {
    fKind = kind;
    fCreator = creator;
    // A kind of 0 lets the file on disk decide, and then a creator passed in is overwritten as
    // well.
    if (kind == 0) fSystem.ReadKindAndCreator(&fKind, &fCreator);
}

void VFile::PathFromSystem() {
    VText path;
    if (fSystem.GetHFSPath(path)) fPath.FromString(path);
}

bool VFile::Exists() {
    // The disk is asked only in this state and the answer is kept. Create, Delete and Rename set
    // the state back to unresolved so that the next call looks again.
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
    // Starting from 0, a mode that could not be read counts as not writable.
    uint16_t mode = 0;
    fSystem.GetPermissions(&mode);
    return (mode & kModeAnyoneWrite) != 0;
}

int32_t VFile::Open(int32_t permission, bool resourceFork) {
    // The states above kPathExists mean open: the state is then kPathExists plus the permission,
    // which Write and Close read back from it.
    if (fState > kPathExists) return kErrBusy;
    if (!Exists()) return kErrNotFound;
    if (permission == kPermissionAny) {
        // Tries the permissions from kPermissionShared down to kPermissionRead and keeps the first
        // that opens. If none does, the answer is kErrNoPermission whatever the single errors
        // were.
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
    // A file opened for reading stands exactly at kPathExists + kPermissionRead and fails this
    // test, so it is neither flushed nor does it complete a save.
    const bool written = fState > kPathExists + kPermissionRead;
    if (written) fSystem.FlushFork();
    int32_t result = fSystem.CloseFork();
    fState = kPathExists;
    if (result != 0) return kErrCloseFailed;
    // The save is completed after the fork has closed without error; a failed close returns above
    // and leaves the translator uncalled.
    if (written && fSaveCompletion && !fSaveCompletion->CompleteSave()) return kErrSaveRefused;
    return 0;
}

int32_t VFile::Read(void* buffer, int32_t* count) {
    if (fState <= kPathExists) {
        *count = 0;
        return kErrNotOpen;
    }
    // The attached stream is flushed first, so that the read does not miss what it still holds.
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

// The count is passed by value, so the caller learns of a short read from the result and not how
// many bytes came.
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
    // An attached stream answers before the fork does, and the selector then plays no part.
    if (fStream) return fStream->GetSize();
    int64_t size = fSystem.GetForkSize(selector);
    if (size < 0) return -1;
    // Sizes beyond the result's range are capped: a file of 3,000,000,000 bytes answers
    // 2,147,483,647.
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t VFile::Create(bool replace) {
    if (fState > kPathExists) return kErrAlreadyExists;
    if (Exists()) {
        if (!replace) return kErrAlreadyExists;
        // Set before the attempt, so that after a failed replacement the next Exists asks the disk
        // what is really there.
        fState = kPathUnresolved;
        int32_t result = fSystem.ReplaceExisting();
        if (result != 0) return result;
    }
    fState = kPathUnresolved;
    // After a replacement the reference is already resolved, so the creating step returns at once
    // and the file is just opened.
    int32_t result = fSystem.CreateAndOpen(true);
    if (result == 0) fState = kPathExists + kPermissionReadWrite;
    return result;
}

int32_t VFile::Delete() {
    if (fState > kPathExists) return kErrBusy;
    if (!Exists()) return kErrNotFound;
    // Reset before the call, so a failed deletion also leads to a new look at the disk.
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

int32_t VFile::AttachStream(VAttachedFileStream* stream) {
    // One stream at a time: attaching the same one again is fine, and null detaches it.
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
