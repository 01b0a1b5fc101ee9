// The classic File Manager calls: parameter blocks, FSSpec calls and volume queries.
#include "../os/posix/TextCodec.h"
#include "CatalogInfo.h"
#include "Deferred.h"

#include <kzmac/PathNames.h>

#include <cstring>
#include <string>

using namespace kzplat;
using namespace kzplat::files;

namespace {

// Classic 32-bit volume fields cannot hold more.
constexpr uint64_t kMaxClassicVolumeBytes = 0x7FFFFFFE;
// PBHGetVInfoSync and FSGetVolumeInfo both report this signature, so a caller sees the same kind
// of volume through either call.
constexpr uint16_t kVolumeSignature = 0x482B; // 'H+'

// A null destination is skipped. maxChars leaves out the length byte, so the buffer needs maxChars
// + 1 bytes.
void PutPascal(const std::string& disk, StringPtr out, size_t maxChars) {
    if (out) DiskNameToMac(disk, out, maxChars);
}

// Saturates instead of wrapping: a 3 GB fork is reported as 2147483647 bytes, where a plain cast
// would give a negative length.
int32_t Clamp32(uint64_t v) {
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Picks the item in one of three ways: a positive index counts the folder's children from 1, index
// 0 with a name looks that name up, and a negative index or a missing or empty name means the
// folder ioDirID itself.
OSErr ItemForPB(const HFileInfo& pb, std::string& vpath, os::FileStat& st) {
    std::string dir;
    OSErr err = FolderById(pb.ioVRefNum, static_cast<uint32_t>(pb.ioDirID), dir);
    // Only a missing volume keeps its own code; other failures to find the folder reach the caller
    // as fnfErr.
    if (err != noErr) return err == nsvErr ? nsvErr : fnfErr;
    if (pb.ioFDirIndex > 0) {
        std::vector<std::string> names;
        err = ListChildren(dir, names);
        if (err != noErr) return err;
        // Running past the last child gives fnfErr, which is how a caller stepping through 1, 2,
        // 3... learns that the folder is exhausted.
        if (size_t(pb.ioFDirIndex) > names.size()) return fnfErr;
        vpath = JoinPath(dir, names[size_t(pb.ioFDirIndex) - 1]);
    } else if (pb.ioFDirIndex == 0 && pb.ioNamePtr && pb.ioNamePtr[0]) {
        std::string disk, found;
        const unsigned char* name = pb.ioNamePtr;
        unsigned char local[256];
        // The copy drops the colon and shortens the length byte by one: length 5 with ":abcd"
        // becomes length 4 with "abcd". The caller's string is left unchanged.
        if (name[1] == ':') { // a leading colon names the item in the given folder
            local[0] = static_cast<unsigned char>(name[0] - 1);
            std::memcpy(local + 1, name + 2, local[0]);
            name = local;
        }
        err = DiskNameOfSpecName(name, disk);
        if (err != noErr) return err;
        // The item's status comes from the look-up that found it.
        err = FindChild(dir, disk, found, &st);
        if (err != noErr) return err;
        vpath = JoinPath(dir, found);
        return noErr;
    } else {
        vpath = dir;
    }
    return os::LinkStat(ToReal(vpath), st);
}

// The volume whose Mac Roman name is name (a ':' after it allowed); nsvErr when none is.
OSErr VolumeOfMacName(const std::vector<Volume>& all, ConstStr255Param name, Volume& vol) {
    std::string want(reinterpret_cast<const char*>(name + 1), name[0]);
    if (!want.empty() && want.back() == ':') want.pop_back();
    for (const auto& v : all) {
        // One length byte plus the 63 characters that the conversion below may write.
        unsigned char mac[64];
        DiskNameToMac(v.name, mac, 63);
        if (std::string(reinterpret_cast<char*>(mac + 1), mac[0]) == want) {
            vol = v;
            return noErr;
        }
    }
    return nsvErr;
}

// A positive index counts volumes from 1 and a negative one looks up the name, if there is one.
// Otherwise ioVRefNum decides, so at index 0 a name in the block is ignored.
OSErr VolumeForPB(const HVolumeParam& pb, Volume& vol) {
    std::vector<Volume> all = Volumes();
    if (pb.ioVolIndex > 0) {
        if (size_t(pb.ioVolIndex) > all.size()) return nsvErr;
        vol = all[size_t(pb.ioVolIndex) - 1];
        return noErr;
    }
    if (pb.ioVolIndex < 0 && pb.ioNamePtr && pb.ioNamePtr[0])
        return VolumeOfMacName(all, pb.ioNamePtr, vol);
    return VolumeByRefNum(pb.ioVRefNum, vol) ? OSErr(noErr) : nsvErr;
}

// Index 0 selects by reference number; 1 and up enumerate, and nsvErr past the last volume ends a
// caller's loop.
OSErr VolumeForIndex(FSVolumeRefNum volume, ItemCount index, Volume& vol) {
    std::vector<Volume> all = Volumes();
    if (index > 0) {
        if (index > all.size()) return nsvErr;
        vol = all[index - 1];
        return noErr;
    }
    return VolumeByRefNum(volume, vol) ? OSErr(noErr) : nsvErr;
}

} // namespace

extern "C" {

// ItemForPB finds the item and FillCatalog gathers its data, which is then spread over the file or
// folder layout of the block. The two layouts share storage, so ioResult set through hFileInfo
// serves both. ioDirID goes in as the folder and comes out as the item's own id, so a caller that
// steps by index must set it again before each call.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock) {
    if (!paramBlock) return paramErr;
    HFileInfo& f = paramBlock->hFileInfo;
    std::string vpath;
    os::FileStat st;
    OSErr err = ItemForPB(f, vpath, st);
    if (err != noErr) return f.ioResult = err;
    FSCatalogInfo ci;
    uint8_t fi[32];
    FillCatalog(vpath, st, kFSCatInfoGettableInfo, &ci, nullptr, nullptr, nullptr);
    std::memcpy(fi, ci.finderInfo, 16);
    std::memcpy(fi + 16, ci.extFinderInfo, 16);
    Volume vol = VolumeOf(vpath);
    // At index 0 the name is input and stays untouched. For other indexes it is output, and the
    // buffer must hold 256 bytes. A root takes its name from the volume, not from the last part of
    // its path.
    if (f.ioFDirIndex != 0 && f.ioNamePtr) {
        if (IsVolumeRoot(vpath))
            PutPascal(vol.name, f.ioNamePtr, 255);
        else
            SpecNameOf(LastComponent(vpath), f.ioNamePtr, 255);
    }
    f.ioVRefNum = vol.vRefNum;
    f.ioFlAttrib = static_cast<int8_t>((st.IsDir() ? kioFlAttribDirMask : 0) |
                                       (MayAccess(st, kMayWrite) ? 0 : kioFlAttribLockedMask));
    f.ioACUser = 0;
    uint32_t created = LocalSeconds1904(UTCToUnix(ci.createDate));
    uint32_t modified = LocalSeconds1904(st.mtime);
    if (st.IsDir()) {
        DirInfo& d = paramBlock->dirInfo;
        std::memcpy(&d.ioDrUsrWds, fi, 16);
        d.ioDrDirID = static_cast<int32_t>(ci.nodeID);
        // The field has 16 bits, so a folder with 70000 items reports 65535.
        d.ioDrNmFls = static_cast<uint16_t>(ci.valence > 0xFFFF ? 0xFFFF : ci.valence);
        d.ioDrCrDat = created;
        d.ioDrMdDat = modified;
        d.ioDrBkDat = 0;
        std::memcpy(&d.ioDrFndrInfo, fi + 16, 16);
        d.ioDrParID = static_cast<int32_t>(ci.parentDirID);
    } else {
        std::memcpy(&f.ioFlFndrInfo, fi, 16);
        f.ioDirID = static_cast<int32_t>(ci.nodeID);
        f.ioFlStBlk = f.ioFlRStBlk = 0;
        f.ioFlLgLen = Clamp32(ci.dataLogicalSize);
        f.ioFlPyLen = Clamp32(ci.dataPhysicalSize);
        f.ioFlRLgLen = Clamp32(ci.rsrcLogicalSize);
        f.ioFlRPyLen = Clamp32(ci.rsrcPhysicalSize);
        f.ioFlCrDat = created;
        f.ioFlMdDat = modified;
        f.ioFlBkDat = 0;
        std::memcpy(&f.ioFlXFndrInfo, fi + 16, 16);
        f.ioFlParID = static_cast<int32_t>(ci.parentDirID);
        f.ioFlClpSiz = 0;
    }
    return f.ioResult = noErr;
}

// Fills the classic volume record, whose sizes are 16-bit block counts. Both byte totals are
// therefore capped first, and a block size is then chosen to make the total fit.
OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    HVolumeParam& v = paramBlock->volumeParam;
    Volume vol;
    OSErr err = VolumeForPB(v, vol);
    if (err != noErr) return v.ioResult = err;
    os::FileStat st;
    uint64_t freeBytes = 0, totalBytes = 0;
    uint32_t blockSize = 0;
    err = os::Stat(ToReal(vol.vroot), st);
    if (err == noErr) err = os::FsSpace(ToReal(vol.vroot), freeBytes, totalBytes, blockSize);
    if (err != noErr) return v.ioResult = err;
    freeBytes = std::min(freeBytes, kMaxClassicVolumeBytes);
    totalBytes = std::min(totalBytes, kMaxClassicVolumeBytes);
    // Doubles the block size until the block count fits in 16 bits. 100 MB (104857600 bytes) stops
    // at 2048 with 51200 blocks; a volume at the cap of 2147483646 bytes stops at 32768 with 65535
    // blocks.
    uint32_t alloc = 512;
    while (totalBytes / alloc > 0xFFFF)
        alloc *= 2;
    // 27 characters is the classic limit for a volume name, so a buffer of 28 bytes is enough
    // here.
    if (v.ioNamePtr) DiskNameToMac(vol.name, v.ioNamePtr, 27);
    v.ioVRefNum = vol.vRefNum;
    v.ioVCrDate = LocalSeconds1904(st.mtime);
    v.ioVLsMod = LocalSeconds1904(st.mtime);
    v.ioVAtrb = 0;
    std::vector<std::string> names;
    ListChildren(vol.vroot, names);
    v.ioVNmFls = static_cast<uint16_t>(std::min<size_t>(names.size(), 0xFFFF));
    v.ioVBitMap = v.ioAllocPtr = 0;
    v.ioVNmAlBlks = static_cast<uint16_t>(totalBytes / alloc);
    v.ioVAlBlkSiz = alloc;
    v.ioVClpSiz = alloc;
    v.ioAlBlSt = 0;
    v.ioVNxtCNID = 0;
    // Must use the same block size as the total, because callers multiply both counts by
    // ioVAlBlkSiz.
    v.ioVFrBlk = static_cast<uint16_t>(freeBytes / alloc);
    v.ioVSigWord = kVolumeSignature;
    v.ioVDrvInfo = 0;
    v.ioVDRefNum = 0;
    v.ioVFSID = 0;
    v.ioVBkUp = 0;
    v.ioVSeqNum = 0;
    v.ioVWrCnt = 0;
    v.ioVFilCnt = 0;
    v.ioVDirCnt = 0;
    std::memset(v.ioVFndrInfo, 0, sizeof v.ioVFndrInfo);
    return v.ioResult = noErr;
}

// An empty name is refused before the volumes are listed, and *volume is written only on success.
OSErr KzVolumeOfName(ConstStr255Param name, FSVolumeRefNum* volume) {
    if (!name || !volume) return paramErr;
    if (name[0] == 0) return nsvErr;
    Volume vol;
    const OSErr err = VolumeOfMacName(Volumes(), name, vol);
    if (err == noErr) *volume = vol.vRefNum;
    return err;
}

// The bitmap is ignored: a non-null info gets the whole record, with fields that have no source
// left at zero. Byte totals stay 64-bit here, without the cap that PBHGetVInfoSync applies.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
    Volume vol;
    OSErr err = VolumeForIndex(volume, volumeIndex, vol);
    if (err != noErr) return err;
    os::FileStat st;
    err = os::LinkStat(ToReal(vol.vroot), st);
    if (err != noErr) return err;
    if (actualVolume) *actualVolume = vol.vRefNum;
    if (info) {
        // Built in a local copy so that a failed space query leaves the caller's record untouched.
        FSVolumeInfo vi;
        std::memset(&vi, 0, sizeof vi);
        uint64_t freeBytes = 0, totalBytes = 0;
        uint32_t blockSize = 0;
        err = os::FsSpace(ToReal(vol.vroot), freeBytes, totalBytes, blockSize);
        if (err != noErr) return err;
        vi.createDate = vi.modifyDate = UnixToUTC(st.mtime);
        vi.totalBytes = totalBytes;
        vi.freeBytes = freeBytes;
        vi.blockSize = blockSize;
        // A block size of zero yields zero blocks instead of a division by zero.
        vi.totalBlocks = static_cast<uint32_t>(blockSize ? totalBytes / blockSize : 0);
        vi.freeBlocks = static_cast<uint32_t>(blockSize ? freeBytes / blockSize : 0);
        vi.signature = kVolumeSignature;
        *info = vi;
    }
    if (volumeName) DiskNameToUnicode(vol.name, *volumeName);
    if (rootDirectory) MakeRef(vol.vroot, st, *rootDirectory);
    return noErr;
}

// The reference number only has to name a known volume; the sync call takes no volume, and the
// name is ignored.
OSErr FlushVol(ConstStr63Param, int16_t vRefNum) {
    Volume vol;
    if (!VolumeByRefNum(vRefNum, vol)) return nsvErr;
    return os::SyncAll();
}

// The UPP is the routine's own pointer. Nothing is allocated, so DisposeIOCompletionUPP has
// nothing to release.
IOCompletionUPP NewIOCompletionUPP(IOCompletionProcPtr userRoutine) {
    return userRoutine;
}

void DisposeIOCompletionUPP(IOCompletionUPP) {}

OSErr PBFlushVolSync(ParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    paramBlock->volumeParam.ioResult = FlushVol(nullptr, paramBlock->volumeParam.ioVRefNum);
    return paramBlock->volumeParam.ioResult;
}

// The flush itself runs before this returns; only its result and the completion routine are
// deferred. The block must stay alive until then. noErr means only that the completion was queued,
// and a flush error shows up later in ioResult.
OSErr PBFlushVolAsync(ParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    const OSErr result = FlushVol(nullptr, paramBlock->volumeParam.ioVRefNum);
    // A positive ioResult means still in progress. It is set before queueing so that it can't
    // overwrite the final result.
    paramBlock->volumeParam.ioResult = 1;
    if (!kzplat::deferred::Queue([paramBlock, result] {
            paramBlock->volumeParam.ioResult = result;
            if (IOCompletionUPP done = paramBlock->volumeParam.ioCompletion) done(paramBlock);
        })) {
        // The completion routine is not called in this case, so the error has to reach the caller
        // both in the block and as the return value.
        paramBlock->volumeParam.ioResult = memFullErr;
        return memFullErr;
    }
    return noErr;
}

// Answers for files only; a folder gives fnfErr. The first 16 of the 32 bytes read are the FInfo.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    std::string vpath;
    os::FileStat st;
    OSErr err = ItemForSpec(spec, vpath, st);
    if (err != noErr) return err;
    if (st.IsDir()) return fnfErr;
    uint8_t fi[32];
    ReadFinderInfo(vpath, st, fi);
    std::memcpy(fndrInfo, fi, sizeof *fndrInfo);
    return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr) return err;
    FSCatalogInfo ci;
    // Only the Finder information bit is passed on below, so the zeros in the other fields are not
    // meant as values to store.
    std::memset(&ci, 0, sizeof ci);
    std::memcpy(ci.finderInfo, fndrInfo, sizeof *fndrInfo);
    return FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &ci);
}

// The spec is resolved to a folder and a name because the file need not exist yet. Type and
// creator are set and the other Finder fields start at zero; the script code is ignored.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
    std::string dir, disk;
    OSErr err = FolderAndNameOfSpec(spec, dir, disk);
    if (err != noErr) return err;
    FSCatalogInfo ci;
    std::memset(&ci, 0, sizeof ci);
    FInfo fi{};
    fi.fdType = fileType;
    fi.fdCreator = creator;
    std::memcpy(ci.finderInfo, &fi, sizeof fi);
    return CreateFileNamed(dir, disk, kFSCatInfoFinderInfo, &ci, nullptr, nullptr);
}

OSErr FSpDelete(const FSSpec* spec) {
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    return err != noErr ? err : FSDeleteObject(&ref);
}

// An empty name is refused before the item is looked up, so bdNamErr wins over a missing file. The
// new name is converted to its on-disk form before RenameTo sees it.
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName) {
    if (!newName || newName[0] == 0) return bdNamErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr) return err;
    std::string disk;
    err = DiskNameOfSpecName(newName, disk);
    if (err != noErr) return err;
    return RenameTo(&ref, disk, nullptr);
}

OSErr FSpOpenDF(const FSSpec* spec, int8_t permission, int16_t* refNum) {
    std::string vpath;
    os::FileStat st;
    // Cleared first, so a failed look-up leaves 0 and not an old reference number that the caller
    // might close.
    if (refNum) *refNum = 0;
    OSErr err = ItemForSpec(spec, vpath, st);
    return err != noErr ? err : OpenForkOfSpec(vpath, st, false, permission, refNum);
}

// Differs from FSpOpenDF only in the true flag, which selects the resource fork.
OSErr FSpOpenRF(const FSSpec* spec, int8_t permission, int16_t* refNum) {
    std::string vpath;
    os::FileStat st;
    if (refNum) *refNum = 0;
    OSErr err = ItemForSpec(spec, vpath, st);
    return err != noErr ? err : OpenForkOfSpec(vpath, st, true, permission, refNum);
}

} // extern "C"
