// The Resource Manager's open and create calls over FSSpec and FSRef. Maps sit on forks opened
// through the File Manager, so its access checks, permission conflicts and rename tracking hold
// for them, and a resource fork is read and written only through its AppleDouble code.
#include <kzmac/Files.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <new>

#include "CatalogInfo.h"
#include "ResourceFork.h"

namespace kzplat::res {
namespace {

std::string IdentityOf(bool resource, const os::FileStat& st);

// Ties one File Manager fork to the ForkStore interface, so the code that reads and writes maps
// need not know whether a data or a resource fork lies beneath. The object owns its reference
// number from construction to destruction.
class FileManagerFork final : public ForkStore {
public:
    // Takes over refNum, which the destructor closes. The caller must not close it as well.
    FileManagerFork(FSIORefNum refNum, bool resource, std::string identity)
        : refNum_(refNum), resource_(resource), identity_(std::move(identity)) {}
    ~FileManagerFork() override { FSCloseFork(refNum_); }

    // A failed size query answers 0, and ReadMap answers eofErr for a size of 0, as it does for an
    // empty fork.
    uint64_t Size() const override {
        int64_t n = 0;
        return FSGetForkSize(refNum_, &n) == noErr && n > 0 ? static_cast<uint64_t>(n) : 0;
    }

    OSErr Read(uint64_t offset, void* dst, size_t n) const override {
        // FSReadFork takes a signed offset. A larger unsigned value would turn negative in the
        // cast below, so it counts as past the end.
        if (offset > static_cast<uint64_t>(INT64_MAX)) return eofErr;
        ByteCount got = 0;
        OSErr err = FSReadFork(refNum_, fsFromStart, static_cast<int64_t>(offset), n, dst, &got);
        // ForkReader promises noErr only for a complete read, so a short count without an error
        // becomes eofErr. For example, 16 bytes asked for and 10 received answers eofErr.
        return err == noErr && got != n ? eofErr : err;
    }

    bool Writable() const override { return files::ForkCanWrite(refNum_); }

    // The two kinds of fork are replaced by different File Manager helpers. A data fork is checked
    // for write access here first.
    OSErr Rewrite(const std::vector<uint8_t>& bytes) override {
        if (resource_) return files::ReplaceResourceFork(refNum_, bytes);
        if (!Writable()) return wrPermErr;
        os::FileStat fresh;
        OSErr err = files::ReplaceDataFork(refNum_, bytes, &fresh);
        // The identity is built from device and inode, and the replaced file may have a new inode.
        // With the old string, OpenRefOf would no longer match this fork against a fresh look-up
        // of the same file. After a failure the old identity stays.
        if (err == noErr) identity_ = IdentityOf(false, fresh);
        return err;
    }

    std::string Identity() const override { return identity_; }

private:
    FSIORefNum refNum_;
    bool resource_;
    std::string identity_;
};

// Equal to the identity of the POSIX data-fork store for the same file.
std::string IdentityOf(bool resource, const os::FileStat& st) {
    // Device 5 and inode 77 give "rsrc:5:77" or "data:5:77". The prefix lets both forks of one
    // file be open as separate maps, and because no path is included, two paths to the same file
    // give the same identity.
    return std::string(resource ? "rsrc:" : "data:") + std::to_string(st.dev) + ":" +
           std::to_string(st.ino);
}

// Unknown stands for a name that is neither of the two forks. Callers turn it into paramErr before
// they touch the file.
enum class ForkKind { Data, Resource, Unknown };

ForkKind KindOfForkName(UniCharCount length, const UniChar* name) {
    // The empty name means the data fork, so a null name pointer is accepted with length 0 and
    // with no other length.
    if (length == 0) return ForkKind::Data;
    const size_t n = std::strlen(files::kResourceForkName);
    if (!name || length != n) return ForkKind::Unknown;
    // Compares unit by unit without folding case. The name carries a length and need not end in a
    // zero, so the loop relies on the length check above.
    for (size_t i = 0; i < n; ++i)
        if (name[i] != static_cast<UniChar>(files::kResourceForkName[i])) return ForkKind::Unknown;
    return ForkKind::Resource;
}

bool ValidPermission(SignedByte permission) {
    // Accepts the values 0 to 4 and relies on the permission constants being consecutive. Both -1
    // and 5 are refused.
    return permission >= fsCurPerm && permission <= fsRdWrShPerm;
}

// On noErr, out owns the opened fork and closes it when it is destroyed or reset.
OSErr OpenStore(const std::string& vpath, const os::FileStat& st, bool resource,
                SignedByte permission, std::unique_ptr<ForkStore>& out) {
    int16_t forkRef = 0;
    if (OSErr err = files::OpenForkOfSpec(vpath, st, resource, permission, &forkRef)) return err;
    out.reset(new (std::nothrow) FileManagerFork(forkRef, resource, IdentityOf(resource, st)));
    if (!out) {
        FSCloseFork(forkRef);
        return memFullErr;
    }
    return noErr;
}

// Common end of the two open calls. It answers a reference number, or -1 with ResError set, and
// callers depend on that pairing.
short OpenMapOnItem(const std::string& vpath, const os::FileStat& st, bool resource,
                    SignedByte permission) {
    if (!ValidPermission(permission)) {
        SetResError(paramErr);
        return -1;
    }
    // Before the fork opens: a second write open of it would be refused.
    const short open = OpenRefOf(IdentityOf(resource, st), nullptr);
    // The existing map is shared as it is. The permission asked for this time is checked for range
    // but does not change the access it was opened with.
    if (open != -1) return open;
    std::unique_ptr<ForkStore> store;
    if (OSErr err = OpenStore(vpath, st, resource, permission, store)) {
        SetResError(err);
        return -1;
    }
    return OpenResFileOnFork(std::move(store), permission);
}

// Puts an empty map into one fork of an existing file and leaves nothing open.
OSErr CreateMapOnItem(const std::string& vpath, const os::FileStat& st, bool resource) {
    // A fork whose map is open already has its map, so it is refused here before a second write
    // open is tried.
    if (OpenRefOf(IdentityOf(resource, st), nullptr) != -1) return SetResError(dupFNErr);
    std::unique_ptr<ForkStore> store;
    if (OSErr err = OpenStore(vpath, st, resource, fsRdWrPerm, store)) return SetResError(err);
    // The store is only lent for the writing. Its destructor closes the fork on return, so the
    // caller must open the new map separately.
    return CreateResFileOnFork(*store);
}

short OpenSpec(const FSSpec* spec, SignedByte permission) {
    BeginCall();
    std::string vpath;
    os::FileStat st;
    if (OSErr err = files::ItemForSpec(spec, vpath, st)) {
        SetResError(err);
        return -1;
    }
    // An FSSpec carries no fork name, so this route opens the resource fork.
    return OpenMapOnItem(vpath, st, true, permission);
}

OSErr OpenRef(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
              SignedByte permissions, short* refNum) {
    BeginCall();
    // Checked first because the next line writes through the pointer. From there on, every failure
    // below leaves -1 in the caller's variable.
    if (!refNum) return SetResError(paramErr);
    *refNum = -1;
    const ForkKind kind = KindOfForkName(forkNameLength, forkName);
    if (kind == ForkKind::Unknown) return SetResError(paramErr);
    std::string vpath;
    os::FileStat st;
    if (OSErr err = files::ResolveRef(ref, vpath, st)) return SetResError(err);
    *refNum = OpenMapOnItem(vpath, st, kind == ForkKind::Resource, permissions);
    // OpenMapOnItem reports its reason through ResError, which is read back here as the function
    // result.
    return *refNum == -1 ? ResError() : OSErr{noErr};
}

void CreateSpec(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag) {
    BeginCall();
    std::string vpath;
    os::FileStat st;
    OSErr err = files::ItemForSpec(spec, vpath, st);
    // Only a missing file is created. An existing file keeps its creator and type, and the
    // arguments for them go unused. The second look-up is needed because vpath and st must
    // describe the file just made.
    if (err == fnfErr) {
        err = FSpCreate(spec, creator, fileType, scriptTag);
        if (err == noErr) err = files::ItemForSpec(spec, vpath, st);
    }
    if (err != noErr) {
        SetResError(err);
        return;
    }
    CreateMapOnItem(vpath, st, true);
}

OSErr CreateRef(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef,
                FSSpec* newSpec) {
    BeginCall();
    // The fork name is judged before the file is created, so a bad name leaves no file to remove.
    const ForkKind kind = KindOfForkName(forkNameLength, forkName);
    if (kind == ForkKind::Unknown) return SetResError(paramErr);
    FSRef made;
    OSErr err =
        FSCreateFileUnicode(parentRef, nameLength, name, whichInfo, catalogInfo, &made, nullptr);
    if (err != noErr) return SetResError(err);
    std::string vpath;
    os::FileStat st;
    err = files::ResolveRef(&made, vpath, st);
    if (err == noErr) err = CreateMapOnItem(vpath, st, kind == ForkKind::Resource);
    if (err != noErr) {
        FSDeleteObject(&made); // the call failed as a whole: no file without its map
        return SetResError(err);
    }
    // Both results are optional and are written only once the file and its map exist, so a failed
    // call leaves them untouched.
    if (newRef) *newRef = made;
    if (newSpec) files::FillSpec(vpath, *newSpec);
    return SetResError(noErr);
}

// Unlike CreateRef, this needs a file that exists already, and it does not delete that file when
// the map cannot be made. Nonzero flags are refused.
OSErr CreateForkMap(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                    uint32_t flags) {
    BeginCall();
    const ForkKind kind = KindOfForkName(forkNameLength, forkName);
    if (kind == ForkKind::Unknown || flags != 0) return SetResError(paramErr);
    std::string vpath;
    os::FileStat st;
    if (OSErr err = files::ResolveRef(ref, vpath, st)) return SetResError(err);
    return SetResError(CreateMapOnItem(vpath, st, kind == ForkKind::Resource));
}

Boolean AlreadyOpen(const FSSpec* spec, Boolean* inChain, short* refNum) {
    BeginCall();
    // The defaults are stored before the look-up, so the caller's variables are defined on the
    // failing paths too.
    if (inChain) *inChain = false;
    if (refNum) *refNum = 0;
    std::string vpath;
    os::FileStat st;
    if (OSErr err = files::ItemForSpec(spec, vpath, st)) {
        SetResError(err);
        return false;
    }
    // The resource fork is asked first. When both forks of the file have open maps, its number is
    // the one answered.
    for (bool resource : {true, false}) {
        bool reached = false;
        const short open = OpenRefOf(IdentityOf(resource, st), &reached);
        if (open == -1) continue;
        if (inChain) *inChain = reached;
        if (refNum) *refNum = open;
        return true;
    }
    return false;
}

} // namespace
} // namespace kzplat::res

using namespace kzplat::res;

extern "C" {

// The C entry points catch bad_alloc, since the string and store work inside can throw and an
// exception must not reach a C caller. They report memFullErr instead.
short FSpOpenResFile(const FSSpec* spec, SignedByte permission) {
    try {
        return OpenSpec(spec, permission);
    } catch (const std::bad_alloc&) {
        SetResError(memFullErr);
        return -1;
    }
}

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SignedByte permissions, short* refNum) {
    try {
        return OpenRef(ref, forkNameLength, forkName, permissions, refNum);
    } catch (const std::bad_alloc&) {
        return SetResError(memFullErr);
    }
}

// With no function result, the caller learns of a failure only through ResError.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag) {
    try {
        CreateSpec(spec, creator, fileType, scriptTag);
    } catch (const std::bad_alloc&) {
        SetResError(memFullErr);
    }
}

OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef,
                           FSSpec* newSpec) {
    try {
        return CreateRef(parentRef, nameLength, name, whichInfo, catalogInfo, forkNameLength,
                         forkName, newRef, newSpec);
    } catch (const std::bad_alloc&) {
        return SetResError(memFullErr);
    }
}

OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                           uint32_t flags) {
    try {
        return CreateForkMap(ref, forkNameLength, forkName, flags);
    } catch (const std::bad_alloc&) {
        return SetResError(memFullErr);
    }
}

Boolean FSpResourceFileAlreadyOpen(const FSSpec* resourceFile, Boolean* inChain, short* refNum) {
    try {
        return AlreadyOpen(resourceFile, inChain, refNum);
    } catch (const std::bad_alloc&) {
        // False alone does not prove that the file is closed, so ResError tells a failed check
        // from a real no.
        SetResError(memFullErr);
        return false;
    }
}

} // extern "C"
