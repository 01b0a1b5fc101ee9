// File Manager item and catalog calls over POSIX folders and AppleDouble companions.
#include "../os/posix/SystemClock.h"
#include "AppleDouble.h"
#include "CatalogInfo.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/PathNames.h>
#include <kzmac/StoredFields.h>

#include <bit>
#include <cstring>
#include <memory>
#include <set>

namespace kzplat::files {

namespace {

// Widths of the Finder information fields, so that the stored big-endian form can be turned
// into host order field by field.
constexpr uint8_t kFileInfoFields[] = {4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 4};
// Both width tables add up to 32 bytes, the size of the stored block: here ten 2-byte fields, then
// 4, 1, 1, 2 and 4. A changed width must keep that sum, as SwapFields takes the end of the block
// from the table alone.
constexpr uint8_t kFolderInfoFields[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 1, 1, 2, 4};

// Each field between its big-endian stored form and the host's order.
template <size_t N>
void SwapFields(const uint8_t (&widths)[N], const uint8_t* in, uint8_t* out, bool toHost) {
    size_t at = 0;
    for (uint8_t w : widths) {
        if (w == 1)
            out[at] = in[at];
        else if (w == 2 && toHost)
            Store16Native(out + at, LoadU16BE(in + at));
        else if (w == 2)
            Store16BE(out + at, LoadU16Native(in + at));
        else if (toHost)
            Store32Native(out + at, LoadU32BE(in + at));
        else
            Store32BE(out + at, LoadU32Native(in + at));
        at += w;
    }
}

// The two tables split the same 32 bytes differently, so isDir must match the item. With the file
// table, a folder's first two 2-byte fields would be swapped as one 4-byte field and change places
// on a little-endian host.
void Convert(bool isDir, const uint8_t* in, uint8_t* out, bool toHost) {
    if (isDir)
        SwapFields(kFolderInfoFields, in, out, toHost);
    else
        SwapFields(kFileInfoFields, in, out, toHost);
}

// One offset serves both kinds because a field starts at byte 8 in either table: after 4 + 4 for
// files and after 2 + 2 + 2 + 2 for folders.
constexpr size_t kFlagsOffset = 8; // fdFlags and frFlags

} // namespace

// Gives the 32 bytes in host order. A volume root, an unreadable companion or one without Finder
// information yields zeros, to which the flags drawn from the name and the link status are still
// added.
void ReadFinderInfo(const std::string& vpath, const os::FileStat& st, uint8_t out[32]) {
    appledouble::Companion c;
    std::memset(out, 0, 32);
    if (!IsVolumeRoot(vpath) && appledouble::Read(ToReal(vpath), c) == noErr && c.hasFinderInfo)
        Convert(st.IsDir(), c.finderInfo, out, true);
    // The flags are changed after the conversion, so they are read and written in host order here.
    // Bits are added and none is cleared, so a stored flag survives.
    uint16_t flags = LoadU16Native(out + kFlagsOffset);
    if (IsInvisibleName(LastComponent(vpath)) && !IsVolumeRoot(vpath)) flags |= kIsInvisible;
    if (st.IsLink()) flags |= kIsAlias;
    Store16Native(out + kFlagsOffset, flags);
}

// Takes host-order bytes and stores them big-endian. The companion is read first and written back
// whole, so its dates and resource fork are kept.
OSErr WriteFinderInfo(const std::string& vpath, bool isDir, const uint8_t info[32]) {
    if (IsVolumeRoot(vpath)) return paramErr;
    appledouble::Companion c;
    OSErr err = appledouble::Read(ToReal(vpath), c);
    // Writing after a failed read would replace the companion's other contents with the empty ones
    // of a fresh Companion.
    if (err != noErr) return err;
    c.hasFinderInfo = true;
    Convert(isDir, info, c.finderInfo, false);
    return appledouble::Write(ToReal(vpath), c);
}

// The stored creation date wins. Without one, or when it is marked unknown, the modification time
// stands in, so callers get a date either way.
int64_t CreateDateUnix(const std::string& vpath, const os::FileStat& st) {
    appledouble::Companion c;
    if (!IsVolumeRoot(vpath) && appledouble::Read(ToReal(vpath), c) == noErr && c.hasDates &&
        c.createDate != appledouble::kUnknownDate)
        return int64_t(c.createDate) + appledouble::kSeconds1904To2000 -
               int64_t(kMacEpochToUnixEpochSeconds);
    return st.mtime;
}

// Zero means either an empty fork or no readable companion; callers cannot tell the two apart.
uint64_t ResourceForkSize(const std::string& vpath) {
    appledouble::Companion c;
    if (IsVolumeRoot(vpath) || appledouble::Read(ToReal(vpath), c) != noErr) return 0;
    return c.resourceFork.size();
}

// The offset is the one in force at the given moment, not now, so a summer date converts with
// summer time even in winter.
uint32_t LocalSeconds1904(int64_t unixSeconds) {
    int64_t local =
        unixSeconds + os::LocalOffsetSeconds(unixSeconds) + int64_t(kMacEpochToUnixEpochSeconds);
    // A negative sum would turn into a huge unsigned value in the cast. With an offset of -3600,
    // the first second of 1904 in UTC gives -3600 and is returned as 0.
    return local < 0 ? 0 : static_cast<uint32_t>(local);
}

void FillSpec(const std::string& vpath, FSSpec& spec) {
    // Looks up the parent's id on the way. Callers that already have it use FillSpecInParent and
    // spare that step.
    FillSpecInParent(vpath, ParentIdOf(vpath), spec);
}

// The caller vouches that parentId is the id of the folder holding vpath; it is not checked. For a
// volume root it has to be fsRtParID, which is how ItemForSpec recognises a volume.
void FillSpecInParent(const std::string& vpath, uint32_t parentId, FSSpec& spec) {
    // Clearing the whole struct leaves zeros behind a short name, so no old bytes remain in the
    // unused part of the field.
    std::memset(&spec, 0, sizeof spec);
    Volume vol = VolumeOf(vpath);
    spec.vRefNum = vol.vRefNum;
    spec.parID = static_cast<int32_t>(parentId);
    // A root goes by its volume's name, which need not be the last component of its path. The
    // limit of 63 leaves one byte of the name field for the length.
    if (IsVolumeRoot(vpath))
        DiskNameToMac(vol.name, spec.name, 63);
    else
        SpecNameOf(LastComponent(vpath), spec.name, 63);
}

// Null outputs are skipped. The outputs are filled in turn, and the parent reference comes last,
// so when its look-up fails the others have already been written. With a null parentRef the result
// is noErr in every case.
OSErr FillCatalog(const std::string& vpath, const os::FileStat& st, FSCatalogInfoBitmap which,
                  FSCatalogInfo* info, HFSUniStr255* outName, FSSpec* spec, FSRef* parentRef) {
    bool root = IsVolumeRoot(vpath);
    // The parent is looked up once for its id and its reference, when either is asked for.
    const std::string parent = root ? std::string() : ParentPath(vpath);
    os::FileStat parentSt;
    OSErr parentErr = noErr;
    bool parentLooked = false;
    // The result is kept whether the look-up worked or not, so a failed parent is not tried again
    // and both users see the same error.
    const auto lookParent = [&] {
        if (!parentLooked) parentErr = os::LinkStat(ToReal(parent), parentSt);
        parentLooked = true;
        return parentErr;
    };
    // A parent that cannot be looked up gives id 0 here and no error. The error is reported only
    // if the caller also asked for parentRef.
    const auto parentId = [&]() -> uint32_t {
        if (root) return fsRtParID;
        return lookParent() == noErr ? NodeIdFor(parent, parentSt) : 0;
    };
    if (info) {
        FSCatalogInfo ci;
        // Fields that were not asked for, or do not apply to the kind of item, stay zero rather
        // than undefined.
        std::memset(&ci, 0, sizeof ci);
        ci.nodeFlags = st.IsDir() ? kFSNodeIsDirectoryMask : 0;
        ci.volume = VolumeOf(vpath).vRefNum;
        ci.parentDirID = parentId();
        ci.nodeID = NodeIdFor(vpath, st);
        // The bitmap guards just the fields that cost more than the status in hand: those read
        // from the companion and the count of a folder's children. The others are filled whatever
        // was asked.
        if (which & kFSCatInfoCreateDate) ci.createDate = UnixToUTC(CreateDateUnix(vpath, st));
        ci.contentModDate = UnixToUTC(st.mtime);
        ci.attributeModDate = UnixToUTC(st.ctime);
        ci.accessDate = UnixToUTC(st.atime);
        FSPermissionInfo perm{};
        perm.userID = st.uid;
        perm.groupID = st.gid;
        // The file type bits stay in the mode, as in 0100644 for a plain file. ApplyCatalogInfo
        // masks them off when such a value is passed back in.
        perm.mode = static_cast<uint16_t>(st.mode & 0xFFFF);
        std::memcpy(ci.permissions, &perm, sizeof perm);
        if (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
            uint8_t fi[32];
            ReadFinderInfo(vpath, st, fi);
            std::memcpy(ci.finderInfo, fi, 16);
            std::memcpy(ci.extFinderInfo, fi + 16, 16);
        }
        if (!st.IsDir()) {
            // For a link, the status holds the length of the path it points to, which is not file
            // data, so its size is given as 0.
            ci.dataLogicalSize = st.IsLink() ? 0 : uint64_t(st.size);
            // Rounds up to whole 512-byte blocks: 0 stays 0, 512 stays 512, and 513 gives 1024 /
            // 512 * 512 = 1024.
            ci.dataPhysicalSize = (ci.dataLogicalSize + 511) / 512 * 512;
            if (which & kFSCatInfoRsrcSizes) {
                ci.rsrcLogicalSize = ResourceForkSize(vpath);
                ci.rsrcPhysicalSize = (ci.rsrcLogicalSize + 511) / 512 * 512;
            }
        } else if (which & kFSCatInfoValence) {
            std::vector<std::string> names;
            // When the folder cannot be listed, the count stays 0 and the call goes on.
            if (ListChildren(vpath, names) == noErr)
                ci.valence = static_cast<uint32_t>(names.size());
        }
        *info = ci;
    }
    if (outName) DiskNameToUnicode(root ? VolumeOf(vpath).name : LastComponent(vpath), *outName);
    if (spec) FillSpecInParent(vpath, parentId(), *spec);
    if (parentRef) {
        // A volume root has no parent to refer to, so its caller gets a zeroed reference together
        // with noErr.
        std::memset(parentRef, 0, sizeof *parentRef);
        if (!root) {
            if (OSErr err = lookParent(); err != noErr) return err;
            MakeRef(parent, parentSt, *parentRef);
        }
    }
    return noErr;
}

// Looks at the volume and parID alone. The name is left to the caller, so this also works for
// items that do not exist yet.
OSErr ParentForSpec(const FSSpec* spec, std::string& dirVPath) {
    if (!spec) return paramErr;
    return FolderById(spec->vRefNum, static_cast<uint32_t>(spec->parID), dirVPath);
}

// A spec names an item in one of three ways: a volume under fsRtParID, the folder parID itself
// when the name is empty, or a child of that folder. The child's name must exist, otherwise
// FindChild's error comes back.
OSErr ItemForSpec(const FSSpec* spec, std::string& vpath, os::FileStat& st) {
    if (!spec) return paramErr;
    // The name field holds at most 63 characters, whatever its length byte says.
    if (spec->name[0] > 63) return bdNamErr;
    // A volume's root folder lies in the root's parent, named as its volume.
    if (static_cast<uint32_t>(spec->parID) == fsRtParID) {
        Volume vol;
        if (!VolumeByRefNum(spec->vRefNum, vol)) return nsvErr;
        unsigned char name[64] = {0};
        DiskNameToMac(vol.name, name, 63);
        // The comparison starts at the length byte, so "Disk" compares 5 bytes and a longer name
        // that begins with "Disk" does not match. An empty name is accepted, and then the volume
        // number alone decides.
        if (spec->name[0] != 0 && std::memcmp(name, spec->name, name[0] + 1u) != 0) return fnfErr;
        vpath = vol.vroot;
        return os::LinkStat(ToReal(vpath), st);
    }
    // Each path is looked up once here: the folder's and the item's status come from the
    // look-ups that found them.
    std::string dir;
    if (spec->name[0] == 0) {
        OSErr err = FolderById(spec->vRefNum, static_cast<uint32_t>(spec->parID), dir, &st);
        if (err != noErr) return err;
        vpath = dir;
        return noErr;
    }
    OSErr err = ParentForSpec(spec, dir);
    if (err != noErr) return err;
    std::string disk, found;
    err = DiskNameOfSpecName(spec->name, disk);
    if (err != noErr) return err;
    err = FindChild(dir, disk, found, &st);
    if (err != noErr) return err;
    // The path is built from the name as found on disk, which can differ in case from the one in
    // the spec.
    vpath = JoinPath(dir, found);
    return noErr;
}

// The item itself need not exist. An empty name is refused because it would mean the folder and
// not something in it. dirVPath is left untouched when the name's length is refused, but is
// already set if the later name conversion fails; KzGetPathNames depends on this.
OSErr FolderAndNameOfSpec(const FSSpec* spec, std::string& dirVPath, std::string& disk) {
    if (!spec) return paramErr;
    if (spec->name[0] == 0 || spec->name[0] > 63) return bdNamErr;
    OSErr err = ParentForSpec(spec, dirVPath);
    if (err != noErr) return err;
    return DiskNameOfSpecName(spec->name, disk);
}

namespace {

// The FSSpec's own name, at most 63 characters whatever its length byte says.
void CopySpecName(const FSSpec& spec, Str255 name) {
    // The extra byte is the length byte that leads the name.
    std::memcpy(name, spec.name, size_t(spec.name[0] > 63 ? 63 : spec.name[0]) + 1);
}

// The whole Mac Roman name of the item of that on-disk name in dir: -37 with the
// FSSpec's own name when Mac Roman cannot hold it.
OSErr FullNameInFolder(const FSSpec& spec, const std::string& dir, std::string disk, Str255 name) {
    CopySpecName(spec, name);
    std::string found, mac;
    // Prefers the spelling on disk. If the item is not there, the name derived from the spec is
    // used, so an item still to be created has a full name too.
    if (FindChild(dir, disk, found) == noErr) disk = found;
    const OSErr err = FullMacName(disk, mac);
    if (err != noErr) return err;
    name[0] = static_cast<unsigned char>(mac.size());
    std::memcpy(name + 1, mac.data(), mac.size());
    return noErr;
}

} // namespace

} // namespace kzplat::files

using namespace kzplat;
using namespace kzplat::files;

namespace {

// The folder a reference names, for calls that work inside it.
OSErr ResolveFolder(const FSRef* ref, std::string& vpath) {
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    // Anything that exists but is not a folder gets the same error as a missing directory.
    return st.IsDir() ? OSErr(noErr) : dirNFErr;
}

// Adding, removing or renaming an entry changes the folder and not the item, so the rights of the
// folder are what count.
OSErr CheckFolderWritable(const std::string& dirVPath) {
    os::FileStat st;
    OSErr err = os::Stat(ToReal(dirVPath), st);
    if (err != noErr) return err;
    return MayAccess(st, kMayWrite | kMaySearch) ? OSErr(noErr) : afpAccessDenied;
}

void FillNewOutputs(const std::string& vpath, FSRef* newRef, FSSpec* newSpec) {
    os::FileStat st;
    // The item already exists by now, so a failed look-up does not undo the call: the outputs stay
    // as they were and the caller still returns noErr.
    if (os::LinkStat(ToReal(vpath), st) != noErr) return;
    if (newRef) MakeRef(vpath, st, *newRef);
    if (newSpec) FillSpec(vpath, *newSpec);
}

// Where a new item of that on-disk name would go; -48 when it or a case variant exists.
OSErr NewItemPathIn(const std::string& dir, const std::string& disk, std::string& vpath) {
    std::string found;
    OSErr err = FindChild(dir, disk, found);
    if (err == noErr) return dupFNErr;
    // Only "not found" means that the name is free. Any other failure leaves that open, so it is
    // passed on.
    if (err != fnfErr) return err;
    err = CheckFolderWritable(dir);
    if (err != noErr) return err;
    vpath = JoinPath(dir, disk);
    return noErr;
}

OSErr NewItemPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                  std::string& vpath) {
    std::string dir, disk;
    OSErr err = ResolveFolder(parentRef, dir);
    if (err != noErr) return err;
    err = UnicodeToDiskName(name, nameLength, disk);
    if (err != noErr) return err;
    return NewItemPathIn(dir, disk, vpath);
}

// The companion is written first, then the modification time, then the mode. A failure stops there
// and leaves the earlier steps in place; the create calls deal with that by deleting the new item.
OSErr ApplyCatalogInfo(const std::string& vpath, bool isDir, FSCatalogInfoBitmap which,
                       const FSCatalogInfo* info, bool creating) {
    const std::string real = ToReal(vpath);
    appledouble::Companion c;
    // A new item starts from an empty companion, so nothing left by an earlier item of the same
    // name is taken over.
    OSErr err = creating ? OSErr(noErr) : appledouble::Read(real, c);
    if (err != noErr) return err;
    bool companionChanged = false;
    if (info && (which & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo))) {
        uint8_t host[32];
        uint8_t stored[32];
        // Starting from the stored bytes keeps the half that was not asked for: setting finderInfo
        // alone leaves bytes 16 to 31 as they were.
        if (c.hasFinderInfo)
            Convert(isDir, c.finderInfo, host, true);
        else
            std::memset(host, 0, sizeof host);
        if (which & kFSCatInfoFinderInfo) std::memcpy(host, info->finderInfo, 16);
        if (which & kFSCatInfoFinderXInfo) std::memcpy(host + 16, info->extFinderInfo, 16);
        Convert(isDir, host, stored, false);
        std::memcpy(c.finderInfo, stored, sizeof stored);
        c.hasFinderInfo = true;
        companionChanged = true;
    }
    // A new file without a given creation date gets the current time. With the branch for a given
    // date below, each new file therefore ends up with a companion, while a new folder gets one
    // only when Finder information or a date is passed.
    if (creating && !isDir && !(info && (which & kFSCatInfoCreateDate))) {
        c.hasDates = true;
        c.createDate =
            static_cast<int32_t>(os::UnixSeconds() + int64_t(kMacEpochToUnixEpochSeconds) -
                                 appledouble::kSeconds1904To2000);
        companionChanged = true;
    }
    if (info && (which & kFSCatInfoCreateDate)) {
        // The date comes in two parts: lowSeconds is the low 32 bits and highSeconds goes above
        // them. Widening before the shift keeps the high part from being lost.
        int64_t mac = (int64_t(info->createDate.highSeconds) << 32) | info->createDate.lowSeconds;
        c.hasDates = true;
        c.createDate = static_cast<int32_t>(mac - appledouble::kSeconds1904To2000);
        companionChanged = true;
    }
    // Calls that set just times or permissions leave the companion file alone and do not create
    // one.
    if (companionChanged) {
        err = appledouble::Write(real, c);
        if (err != noErr) return err;
    }
    if (info && (which & kFSCatInfoContentMod)) {
        err = os::SetTimes(real, -1, UTCToUnix(info->contentModDate));
        if (err != noErr) return err;
    }
    if (info && (which & kFSCatInfoPermissions)) {
        FSPermissionInfo perm;
        std::memcpy(&perm, info->permissions, sizeof perm);
        // Keeps the permission bits and drops the file type, so the mode 0100644 that FillCatalog
        // reports is applied as 0644.
        err = os::ChangeMode(real, perm.mode & 07777);
        if (err != noErr) return err;
    }
    return noErr;
}

// The result is a real path already and goes straight to the os calls, without ToReal.
std::string CompanionOf(const std::string& vpath) {
    return appledouble::CompanionPath(ToReal(vpath));
}

// Moves an item and its companion; the item goes back when the companion cannot follow.
OSErr MoveItem(const std::string& from, const std::string& to) {
    // The item moves first and refuses an existing target. Had the companion gone first, a refused
    // move would leave the item without it.
    OSErr err = os::RenameNoReplace(ToReal(from), ToReal(to));
    if (err != noErr) return err;
    os::FileStat cst;
    if (os::LinkStat(CompanionOf(from), cst) == noErr) {
        err = os::RenameReplace(CompanionOf(from), CompanionOf(to));
        if (err != noErr) {
            // The result of moving back is not looked at; the caller gets the companion's error,
            // which is the cause.
            os::RenameNoReplace(ToReal(to), ToReal(from));
            return err;
        }
    } else {
        os::RemoveFile(CompanionOf(to)); // a stale companion must not attach to the moved item
    }
    // Called only when item and companion are both in place, so a move that was undone is not
    // recorded.
    NodeMoved(from, to);
    return noErr;
}

// The names are listed once when the iterator is opened, and next is the index of the first one
// not yet handed out. It moves only forward and stops at names.size().
struct IteratorState {
    std::string vpath;
    std::vector<std::string> names;
    size_t next = 0;
};

// Holds the iterators that are open and owns them. Calls check a handle against this set before
// they follow it, so a closed or unknown pointer is refused without being read.
std::set<OpaqueFSIterator*>& LiveIterators() {
    static std::set<OpaqueFSIterator*> live;
    return live;
}

} // namespace

struct OpaqueFSIterator {
    IteratorState state;
};

namespace kzplat::files {
void CloseAllIterators() {
    for (OpaqueFSIterator* it : LiveIterators())
        delete it;
    // The set compares addresses and does not look at the objects, so it can be cleared after they
    // are deleted. Handles still held by callers then get paramErr.
    LiveIterators().clear();
}
} // namespace kzplat::files

extern "C" {

OSErr FSPathMakeRef(const uint8_t* path, FSRef* ref, Boolean* isDirectory) {
    if (!path || !*path) return paramErr;
    std::string vpath = NormalizePath(reinterpret_cast<const char*>(path));
    // Companions are hidden from callers, and so is anything below a folder with such a name. For
    // /a/._b/c the walk checks c, then ._b, and stops there.
    for (std::string p = vpath; p != "/"; p = ParentPath(p))
        if (appledouble::IsCompanionName(LastComponent(p))) return fnfErr;
    os::FileStat st;
    OSErr err = os::LinkStat(ToReal(vpath), st);
    if (err != noErr) return err;
    if (ref) MakeRef(vpath, st, *ref);
    if (isDirectory) *isDirectory = st.IsDir();
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, uint8_t* path, uint32_t maxPathSize) {
    if (!path || maxPathSize == 0) return paramErr;
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    // The closing null byte needs room too: a path of 10 bytes takes a buffer of 11. A buffer that
    // is too small is left unwritten.
    if (vpath.size() + 1 > maxPathSize) return paramErr;
    std::memcpy(path, vpath.c_str(), vpath.size() + 1);
    return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding, FSRef* newRef) {
    std::string dir, disk, found;
    OSErr err = ResolveFolder(parentRef, dir);
    if (err != noErr) return err;
    err = UnicodeToDiskName(name, nameLength, disk);
    if (err != noErr) return err;
    // The child's reference comes from the look-up that found it.
    os::FileStat st;
    err = FindChild(dir, disk, found, &st);
    if (err != noErr) return err;
    // The reference is made from the name as found, so a request in another case leads to the same
    // path.
    if (newRef) MakeRef(JoinPath(dir, found), st, *newRef);
    return noErr;
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                          FSRef* newRef, FSSpec* newSpec) {
    std::string dir, disk;
    OSErr err = ResolveFolder(parentRef, dir);
    if (err != noErr) return err;
    err = UnicodeToDiskName(name, nameLength, disk);
    if (err != noErr) return err;
    return CreateFileNamed(dir, disk, whichInfo, catalogInfo, newRef, newSpec);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                               FSRef* newRef, FSSpec* newSpec, uint32_t* newDirID) {
    std::string vpath;
    OSErr err = NewItemPath(parentRef, nameLength, name, vpath);
    if (err != noErr) return err;
    err = os::MakeDir(ToReal(vpath), kNewFolderMode);
    if (err != noErr) return err;
    // ApplyCatalogInfo may write no companion for a folder, so one left behind by an earlier item
    // of this name would attach itself to the new folder.
    os::RemoveFile(CompanionOf(vpath));
    err = ApplyCatalogInfo(vpath, true, whichInfo, catalogInfo, true);
    if (err != noErr) {
        // Undoes the creation, so a failed call leaves neither the folder nor a half-filled
        // companion.
        os::RemoveDir(ToReal(vpath));
        os::RemoveFile(CompanionOf(vpath));
        return err;
    }
    FillNewOutputs(vpath, newRef, newSpec);
    if (newDirID) {
        os::FileStat st;
        *newDirID = os::LinkStat(ToReal(vpath), st) == noErr ? NodeIdFor(vpath, st) : 0;
    }
    return noErr;
}

// Refuses volume roots, items with an open fork and folders that still have children. The
// companion goes only after the item has been removed, so a failed deletion keeps the Finder
// information.
OSErr FSDeleteObject(const FSRef* ref) {
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    if (IsVolumeRoot(vpath) || IsForkOpen(vpath)) return fBsyErr;
    err = CheckFolderWritable(ParentPath(vpath));
    if (err != noErr) return err;
    if (st.IsDir()) {
        std::vector<std::string> listed, all;
        err = ListChildren(vpath, listed);
        if (err != noErr) return err;
        // ListChildren leaves companions out, so a folder holding nothing else counts as empty
        // here. RemoveDir would still fail on them, which is why they are cleared first.
        if (!listed.empty()) return fBsyErr;
        // Only companions left behind by items deleted elsewhere.
        if (os::ListDir(ToReal(vpath), all) == noErr)
            for (const auto& n : all)
                os::RemoveFile(ToReal(JoinPath(vpath, n)));
        err = os::RemoveDir(ToReal(vpath));
    } else {
        err = os::RemoveFile(ToReal(vpath));
    }
    if (err != noErr) return err;
    os::RemoveFile(CompanionOf(vpath));
    // Gets the status taken before the removal, as the item can no longer be looked up.
    NodeDeleted(vpath, st);
    return noErr;
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
    std::string disk;
    OSErr err = UnicodeToDiskName(name, nameLength, disk);
    if (err != noErr) return err;
    return RenameTo(ref, disk, newRef);
}

} // extern "C"

namespace kzplat::files {

OSErr CreateFileNamed(const std::string& dir, const std::string& disk,
                      FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                      FSRef* newRef, FSSpec* newSpec) {
    // Every file gets a companion (its creation date at least), whose "._" name must fit too.
    if (!FileNameHasRoomForCompanion(disk)) return bdNamErr;
    std::string vpath;
    OSErr err = NewItemPathIn(dir, disk, vpath);
    if (err != noErr) return err;
    int fd = -1;
    err = os::CreateExclusive(ToReal(vpath), kNewFileMode, fd);
    if (err != noErr) return err;
    // The descriptor served only to create the file; the steps that follow work by path.
    os::CloseFd(fd);
    // No stale companion has to be removed first, because a new file always has its own written
    // here over any old one.
    err = ApplyCatalogInfo(vpath, false, whichInfo, catalogInfo, true);
    if (err != noErr) {
        os::RemoveFile(ToReal(vpath));
        os::RemoveFile(CompanionOf(vpath));
        return err;
    }
    FillNewOutputs(vpath, newRef, newSpec);
    return noErr;
}

OSErr RenameTo(const FSRef* ref, const std::string& disk, FSRef* newRef) {
    std::string vpath, found;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    if (IsVolumeRoot(vpath)) return paramErr;
    // Folders are let through because, unlike files, they can exist without a companion.
    if (!st.IsDir() && !FileNameHasRoomForCompanion(disk)) return bdNamErr;
    std::string dir = ParentPath(vpath);
    std::string target = JoinPath(dir, disk);
    // Renaming to the present name succeeds and changes nothing, even in a folder that cannot be
    // written.
    if (target != vpath) {
        err = FindChild(dir, disk, found);
        if (err == noErr) {
            os::FileStat other;
            // A match can be the item itself under another case: renaming "readme" to "README"
            // finds "readme" with the same device and inode and goes on. A different item, or a
            // match that cannot be checked, counts as a duplicate.
            if (os::LinkStat(ToReal(JoinPath(dir, found)), other) != noErr || other.dev != st.dev ||
                other.ino != st.ino)
                return dupFNErr;
        } else if (err != fnfErr) {
            return err;
        }
        err = CheckFolderWritable(dir);
        if (err != noErr) return err;
        err = MoveItem(vpath, target);
        if (err != noErr) return err;
    }
    // The status from before the rename still serves, since a rename keeps the item's device and
    // inode.
    if (newRef) MakeRef(target, st, *newRef);
    return noErr;
}

} // namespace kzplat::files

extern "C" {

// Keeps the item's name and changes its folder. Volumes must match because the move is a rename,
// which does not carry data from one file system to another.
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef) {
    std::string vpath, dest, found;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    err = ResolveFolder(destDirectory, dest);
    if (err != noErr) return err;
    if (IsVolumeRoot(vpath)) return paramErr;
    if (VolumeOf(vpath).vRefNum != VolumeOf(dest).vRefNum) return diffVolErr;
    // A folder cannot go into itself or anything below it. The added slash keeps siblings apart:
    // for /a/b, the folder /a/b/c is refused, but /a/bc is allowed because "/a/bc" differs from
    // "/a/b/".
    if (dest == vpath || dest.compare(0, vpath.size() + 1, vpath + "/") == 0) return paramErr;
    std::string disk = LastComponent(vpath);
    std::string target = JoinPath(dest, disk);
    if (target != vpath) {
        if (FindChild(dest, disk, found) == noErr) return dupFNErr;
        // A move takes an entry out of one folder and puts it into another, so both must be
        // writable.
        err = CheckFolderWritable(ParentPath(vpath));
        if (err == noErr) err = CheckFolderWritable(dest);
        if (err != noErr) return err;
        err = MoveItem(vpath, target);
        if (err != noErr) return err;
    }
    if (newRef) MakeRef(target, st, *newRef);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    return FillCatalog(vpath, st, whichInfo, catalogInfo, outName, fsSpec, parentRef);
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       const FSCatalogInfo* catalogInfo) {
    if (!catalogInfo) return paramErr;
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    // A volume root has no companion in this code, so a request with any bit besides permissions
    // is refused whole instead of being applied in part.
    if (IsVolumeRoot(vpath) && (whichInfo & ~kFSCatInfoPermissions)) return paramErr;
    // Bits outside the settable set are dropped without an error, unlike those refused for a root.
    return ApplyCatalogInfo(vpath, st.IsDir(), whichInfo & kFSCatInfoSettableInfo, catalogInfo,
                            false);
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
    std::string vpath;
    os::FileStat st;
    OSErr err = ItemForSpec(source, vpath, st);
    if (err != noErr) return err;
    if (newRef) MakeRef(vpath, st, *newRef);
    return noErr;
}

// An empty or null name gives the spec of the folder itself. A name that does not exist yet still
// fills the spec and returns fnfErr, so the caller can go on to create the item.
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FSSpec* spec) {
    if (!spec) return paramErr;
    // The folder's status from the look-up that found it gives its id for the child's spec.
    std::string dir;
    os::FileStat dst;
    // For these ids no status is requested with the folder. It is fetched further down, and only
    // if a name was given and an id may be needed.
    const bool rootId = uint32_t(dirID) == fsRtDirID || dirID == 0;
    OSErr err = FolderById(vRefNum, static_cast<uint32_t>(dirID), dir, rootId ? nullptr : &dst);
    if (err != noErr) return err;
    unsigned char name[256] = {0};
    if (fileName && fileName[0]) {
        // One leading colon is skipped: ":name" has length 5, so start is 2 and n is 5 + 1 - 2 =
        // 4. Any later colon would make it a path, which is refused, and ":" alone leaves an empty
        // name that means the folder.
        size_t start = fileName[1] == ':' ? 2 : 1;
        size_t n = fileName[0] + 1u - start;
        for (size_t i = 0; i < n; ++i)
            if (fileName[start + i] == ':') return bdNamErr;
        name[0] = static_cast<unsigned char>(n);
        std::memcpy(name + 1, fileName + start, n);
    }
    if (name[0] == 0) {
        FillSpec(dir, *spec);
        return noErr;
    }
    if (rootId && os::LinkStat(ToReal(dir), dst) != noErr) return dirNFErr;
    const int16_t vRef = VolumeOf(dir).vRefNum;
    // A volume's root is recorded by the fixed id fsRtDirID and not by its node id, the same as in
    // FSPathMakeFSSpec.
    const uint32_t dirKey = IsVolumeRoot(dir) ? uint32_t(fsRtDirID) : NodeIdFor(dir, dst);
    std::string disk;
    err = DiskNameOfSpecName(name, disk);
    if (err != noErr) return err;
    return SpecOfChild(vRef, dirKey, dir, disk, spec);
}

} // extern "C"

namespace kzplat::files {

// Expects dirID and vRefNum to belong to dir. The spec is filled both when the child exists and
// when it is missing; fnfErr marks the second case, and other errors leave the spec untouched.
OSErr SpecOfChild(int16_t vRefNum, uint32_t dirID, const std::string& dir, const std::string& disk,
                  FSSpec* spec) {
    std::string found;
    OSErr err = FindChild(dir, disk, found);
    if (err == noErr) {
        const std::string vpath = JoinPath(dir, found);
        // The child can be the root of another volume. Its spec then needs that volume's number
        // and fsRtParID in place of the values passed in.
        if (IsVolumeRoot(vpath)) {
            FillSpec(vpath, *spec);
            return noErr;
        }
        // The folder's id is known: its folder is not looked up again.
        std::memset(spec, 0, sizeof *spec);
        spec->vRefNum = vRefNum;
        spec->parID = static_cast<int32_t>(dirID);
        SpecNameOf(found, spec->name, 63);
        return noErr;
    }
    if (err != fnfErr) return err;
    std::memset(spec, 0, sizeof *spec);
    spec->vRefNum = vRefNum;
    spec->parID = static_cast<int32_t>(dirID);
    // Nothing was found on disk, so the spec carries the requested name as given.
    SpecNameOf(disk, spec->name, 63);
    return fnfErr;
}

} // namespace kzplat::files

extern "C" {

OSErr FSPathMakeFSSpec(const uint8_t* path, FSSpec* spec) {
    if (!spec) return paramErr;
    // Cleared before the path is checked, so most failures leave a zeroed spec and not old
    // contents.
    std::memset(spec, 0, sizeof *spec);
    if (!path || !*path) return paramErr;
    const std::string given = reinterpret_cast<const char*>(path);
    std::string vpath = NormalizePath(given);
    for (std::string p = vpath; p != "/"; p = ParentPath(p))
        if (appledouble::IsCompanionName(LastComponent(p))) return bdNamErr;
    os::FileStat st;
    OSErr err = os::LinkStat(ToReal(vpath), st);
    if (err == noErr) {
        FillSpec(vpath, *spec);
        return noErr;
    }
    // Only a missing item goes on, to get a spec for something that may be created later.
    if (err != fnfErr) return err;
    const std::string dir = ParentPath(vpath), disk = LastComponent(vpath);
    os::FileStat dst;
    err = os::Stat(ToReal(dir), dst);
    // The last component may be missing, but its folder may not: for /x/y/z with no y the answer
    // is dirNFErr and not fnfErr.
    if (err == fnfErr) return dirNFErr;
    if (err != noErr) return err;
    if (!dst.IsDir()) return dirNFErr;
    if (disk.size() > 255) return bdNamErr;
    const uint32_t dirKey = IsVolumeRoot(dir) ? uint32_t(fsRtDirID) : NodeIdFor(dir, dst);
    return SpecOfChild(VolumeOf(dir).vRefNum, dirKey, dir, disk, spec);
}

OSErr FSpMakePath(const FSSpec* spec, uint8_t* path, uint32_t maxPathSize) {
    if (!spec || !path || maxPathSize == 0) return paramErr;
    std::string vpath;
    os::FileStat st;
    OSErr err = ItemForSpec(spec, vpath, st);
    // A path is also given for an item that does not exist yet, put together from its folder and
    // the on-disk form of the spec's name.
    if (err == fnfErr) {
        std::string dir, disk;
        err = FolderAndNameOfSpec(spec, dir, disk);
        if (err != noErr) return err;
        vpath = JoinPath(dir, disk);
    } else if (err != noErr) {
        return err;
    }
    if (vpath.size() + 1 > maxPathSize) return paramErr;
    std::memcpy(path, vpath.c_str(), vpath.size() + 1);
    return noErr;
}

OSErr FSpGetFullName(const FSSpec* spec, Str255 name) {
    if (!spec || !name) return paramErr;
    if (static_cast<uint32_t>(spec->parID) == fsRtParID) {
        CopySpecName(*spec, name); // a volume's name
        return noErr;
    }
    std::string dir, disk;
    OSErr err = FolderAndNameOfSpec(spec, dir, disk);
    if (err != noErr) {
        // The name is filled in on failure too, so a caller that ignores the error still has the
        // spec's own, perhaps shortened, name to show.
        CopySpecName(*spec, name);
        return err;
    }
    return FullNameInFolder(*spec, dir, disk, name);
}

// Passes the names from the top down: the volume, the folders, then the item. The flag beside each
// tells whether the name is whole. proc is first called after the last check that can fail, so an
// error means that no names were passed.
OSErr KzGetPathNames(const FSSpec* spec, KzPathNameProc proc, void* refCon) {
    if (!spec || !proc) return paramErr;
    Str255 name;
    if (static_cast<uint32_t>(spec->parID) == fsRtParID) {
        CopySpecName(*spec, name);
        proc(name, true, refCon);
        return noErr;
    }
    // The item's folder, looked up once; the folders above it are the names of its path. An
    // item whose name has no whole form is named by its FSSpec's name.
    std::string dir, disk;
    OSErr itemErr = FolderAndNameOfSpec(spec, dir, disk);
    if (itemErr == noErr)
        itemErr = FullNameInFolder(*spec, dir, disk, name);
    else
        CopySpecName(*spec, name);
    // bdNamErr means only that the item has no whole name, so the walk goes on with the spec's
    // name and a false flag. Other errors end the call.
    if (itemErr != noErr && itemErr != bdNamErr) return itemErr;
    // The folder is still unset when the spec's name was refused before the folder was looked up.
    if (dir.empty()) {
        const OSErr err = ParentForSpec(spec, dir);
        if (err != noErr) return err;
    }
    std::vector<std::string> folders;
    std::string at = dir;
    // Collects from the innermost folder outwards. For c in b in a, the list is b, a, and the
    // reversed loop below passes the volume, a, b and then c.
    for (; !IsVolumeRoot(at); at = ParentPath(at)) {
        if (at == "/") return dirNFErr; // outside every volume: not a folder of this system
        folders.push_back(LastComponent(at));
    }
    Str255 folderName;
    DiskNameToMac(VolumeOf(at).name, folderName, 63);
    proc(folderName, true, refCon);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::string mac;
        const bool exact = FullMacName(*folder, mac) == noErr;
        if (exact) {
            folderName[0] = static_cast<unsigned char>(mac.size());
            std::memcpy(folderName + 1, mac.data(), mac.size());
        } else {
            // A folder without a whole Mac Roman name is passed in its spec form, and the false
            // flag tells the caller so.
            SpecNameOf(*folder, folderName, 63);
        }
        proc(folderName, exact, refCon);
    }
    proc(name, itemErr == noErr, refCon);
    return noErr;
}

// Passes the item first and the volume last, the reverse of KzGetPathNames.
OSErr KzGetCatalogNamesUp(const FSRef* item, KzCatalogNameProc proc, void* refCon) {
    if (!proc) return paramErr;
    std::string at;
    os::FileStat st;
    const OSErr err = ResolveRef(item, at, st);
    if (err != noErr) return err;
    // The walk's names, then passed on: a walk that leaves every volume passes none.
    std::vector<HFSUniStr255> names;
    for (;; at = ParentPath(at)) {
        names.emplace_back();
        // Tested before the check for "/", since a volume may have "/" itself as its root. In the
        // other order such a volume would be taken for a path outside every volume.
        if (IsVolumeRoot(at)) {
            DiskNameToUnicode(VolumeOf(at).name, names.back());
            break;
        }
        if (at == "/") return dirNFErr;
        DiskNameToUnicode(LastComponent(at), names.back());
    }
    for (const HFSUniStr255& name : names)
        proc(&name, refCon);
    return noErr;
}

// Goes down from base one name at a time. It looks up the exact path and does not use FindChild,
// so it does no search for case variants of its own. With a count of 0 the result is base.
OSErr KzFolderOfExactNames(const FSRef* base, const unsigned char* const* names, uint32_t count,
                           FSRef* folder) {
    if (!folder || (count > 0 && !names)) return paramErr;
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(base, vpath, st);
    if (err != noErr) return err;
    if (!st.IsDir()) return dirNFErr;
    for (uint32_t i = 0; i < count; ++i) {
        std::string disk;
        if (!names[i] || DiskNameOfSpecName(names[i], disk) != noErr) return dirNFErr;
        vpath = JoinPath(vpath, disk);
        // LinkStat reports a link as a link, so a link to a folder ends the walk. st is renewed at
        // each step and in the end describes the folder the reference is made for.
        if (os::LinkStat(ToReal(vpath), st) != noErr || !st.IsDir()) return dirNFErr;
    }
    MakeRef(vpath, st, *folder);
    return noErr;
}

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator) {
    if (!iterator) return paramErr;
    *iterator = nullptr;
    if (iteratorFlags != kFSIterateFlat && iteratorFlags != kFSIterateDelete) return paramErr;
    std::string dir;
    OSErr err = ResolveFolder(container, dir);
    if (err != noErr) return err;
    // A failed allocation becomes memFullErr instead of an exception crossing the C interface.
    // Until it is released, the unique_ptr frees the iterator if the listing fails.
    std::unique_ptr<OpaqueFSIterator> it(new (std::nothrow) OpaqueFSIterator);
    if (!it) return memFullErr;
    it->state.vpath = dir;
    // The names are fixed at this point: items added later do not appear, and items deleted later
    // are skipped when their turn comes.
    err = ListChildren(dir, it->state.names);
    if (err != noErr) return err;
    *iterator = it.get();
    // From here the set owns the iterator, until FSCloseIterator or CloseAllIterators deletes it.
    LiveIterators().insert(it.release());
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    auto& live = LiveIterators();
    auto found = live.find(iterator);
    // The handle is only compared, not followed, so closing an iterator twice gives paramErr.
    if (found == live.end()) return paramErr;
    live.erase(found);
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
                           HFSUniStr255* names) {
    // Set before the handle is checked, so a refused call also reports 0 items.
    if (actualObjects) *actualObjects = 0;
    if (containerChanged) *containerChanged = false;
    if (!LiveIterators().count(iterator) || maximumObjects == 0) return paramErr;
    IteratorState& s = iterator->state;
    ItemCount got = 0;
    while (got < maximumObjects && s.next < s.names.size()) {
        // The index moves on before the look-up, so an item that has vanished is not tried again
        // by the next call.
        std::string vpath = JoinPath(s.vpath, s.names[s.next++]);
        os::FileStat st;
        if (os::LinkStat(ToReal(vpath), st) != noErr) continue; // deleted while iterating
        OSErr err =
            FillCatalog(vpath, st, whichInfo, catalogInfos ? &catalogInfos[got] : nullptr,
                        names ? &names[got] : nullptr, specs ? &specs[got] : nullptr, nullptr);
        if (err != noErr) return err;
        // got counts only the items delivered, so skipped ones leave no gaps and refs, specs and
        // names share the same index.
        if (refs) MakeRef(vpath, st, refs[got]);
        ++got;
    }
    if (actualObjects) *actualObjects = got;
    // A call that does not fill its quota reports the end, even if it returned items. With 10
    // names and a maximum of 4, the calls give 4, 4, then 2 with errFSNoMoreItems; with 8 names,
    // the third call gives 0 with that code. Callers must use the items before acting on the
    // result.
    return got < maximumObjects ? errFSNoMoreItems : OSErr(noErr);
}

} // extern "C"
