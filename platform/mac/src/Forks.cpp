// File Manager fork calls and the classic calls over them. A data fork is the POSIX file; a
// resource fork is entry 2 of the companion, held in memory while open and written back at
// flush and close.
#include "AppleDouble.h"
#include "FileState.h"

#include <kzmac/MappedForks.h>
#include <kzmac/QueuedForkWrites.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>

using namespace kzplat;
using namespace kzplat::files;

namespace {

// One process may hold as many forks as it has descriptors.
constexpr int16_t kMaxForks = 2048;

// Forks open on the same resource fork share one of these, so an edit through one is read at once
// through the others. The dirty flag stands for edits not yet written to the companion, and
// FlushResource clears it once the write succeeds.
struct ResourceBuffer {
    std::vector<uint8_t> bytes;
    bool dirty = false;
};

// A fork uses either fd or rsrc, depending on resource: a data fork has a descriptor and a null
// rsrc, a resource fork has a buffer and fd stays -1. Code must test resource before it touches
// either one.
struct Fork {
    uint32_t node = 0;
    std::string vpath; // as opened; the node table follows renames
    bool resource = false;
    int8_t permission = fsRdPerm;
    int fd = -1;
    // Byte position where the next fsAtMark call starts. It belongs to the open fork and not to
    // the file, so two forks on one file move independently even when they share a buffer.
    int64_t mark = 0;
    std::shared_ptr<ResourceBuffer> rsrc;
    // A fork copy (kzmac/FileCommits.h) not yet committed: the copy's real path and the file's.
    std::string copy;
    std::string original;
};

// Never destroyed: resource maps still open at exit close their forks during static destruction.
std::map<int16_t, Fork>& Forks() {
    static auto* forks = new std::map<int16_t, Fork>;
    return *forks;
}

// Relies on the numeric order of the permissions: fsCurPerm (0) and fsRdPerm (1) lie below
// fsWrPerm (2), fsRdWrPerm (3) and fsRdWrShPerm (4). fsCurPerm therefore counts as reading, and
// OpenForkAt settles it before asking.
bool CanWrite(int8_t permission) {
    return permission >= fsWrPerm;
}

// The pointer leads into the map itself. Opening or closing other forks leaves it valid, since
// std::map does not move its entries, but erasing this fork ends it.
Fork* Find(FSIORefNum refNum) {
    auto it = Forks().find(refNum);
    return it == Forks().end() ? nullptr : &it->second;
}

// The path is looked up by node at the time of the call, so a file renamed while open is written
// under its new name. The path as opened serves when the node table has no answer.
std::string CurrentPath(const Fork& f) {
    std::string vpath;
    return PathOfNode(f.node, vpath) ? vpath : f.vpath;
}

// A resource fork is measured in memory, unsaved edits included; a data fork is measured through
// its descriptor, so a change of name does not matter.
OSErr ForkSize(const Fork& f, int64_t& size) {
    if (f.resource) {
        size = static_cast<int64_t>(f.rsrc->bytes.size());
        return noErr;
    }
    os::FileStat st;
    OSErr err = os::FdStat(f.fd, st);
    size = st.size;
    return err;
}

// Turns a position mode and offset into an absolute start, without moving the mark. With the mark
// at 100, fsFromMark and -30 give 70, while -130 gives posErr. A start beyond the end is accepted
// here; the callers decide what that means.
OSErr StartOf(const Fork& f, uint16_t positionMode, int64_t offset, int64_t& start) {
    int64_t base = 0;
    // The low two bits choose the base, and the higher bits of the mode are ignored.
    switch (positionMode & 3) {
    case fsAtMark:
        // fsAtMark ignores the offset, which is why FSRead and FSWrite can pass 0 with it.
        start = f.mark;
        return noErr;
    case fsFromStart:
        base = 0;
        break;
    case fsFromLEOF: {
        OSErr err = ForkSize(f, base);
        if (err != noErr) return err;
        break;
    }
    case fsFromMark:
        base = f.mark;
        break;
    }
    start = base + offset;
    return start < 0 ? posErr : OSErr(noErr);
}

// Writes the whole fork, not just the changed part. After a failed write the buffer stays dirty,
// so a later flush tries again.
OSErr FlushResource(Fork& f) {
    if (!f.resource || !f.rsrc->dirty) return noErr;
    OSErr err = appledouble::WriteResourceFork(ToReal(CurrentPath(f)), f.rsrc->bytes);
    if (err == noErr) f.rsrc->dirty = false;
    return err;
}

// A fork opened second must take the buffer already in memory: reading the companion again would
// miss unsaved edits, and two buffers would overwrite each other at flush.
std::shared_ptr<ResourceBuffer> SharedBuffer(uint32_t node) {
    for (auto& [ref, f] : Forks())
        if (f.resource && f.node == node) return f.rsrc;
    return nullptr;
}

// Readers do not conflict with anybody; two writers do, unless both asked for fsRdWrShPerm. With a
// fork open as fsRdWrPerm, a request for fsRdWrShPerm is refused too. The data fork and the
// resource fork of a file are judged apart.
bool Conflicts(uint32_t node, bool resource, int8_t permission) {
    if (!CanWrite(permission)) return false;
    for (auto& [ref, f] : Forks()) {
        if (f.node != node || f.resource != resource || !CanWrite(f.permission)) continue;
        if (permission != fsRdWrShPerm || f.permission != fsRdWrShPerm) return true;
    }
    return false;
}

// A data fork open for writing claims its file, so that writers in other processes see it too:
// the shared permission shares, the others exclude.
OSErr ClaimDataFork(int fd, int8_t permission) {
    // Forks that just read make no claim, so they neither block a writer nor are blocked by one
    // here.
    if (!CanWrite(permission)) return noErr;
    return os::ClaimOpenFile(
        fd, permission == fsRdWrShPerm ? os::Claim::Shared : os::Claim::Exclusive, 0);
}

// The lowest reference number no open fork has, 0 when none is left.
int16_t FreeForkRef() {
    // Numbering starts at 1, because 0 is what the open calls leave in the caller's variable on
    // failure. With 1, 2 and 4 open, the next fork gets 3, so the number of a closed fork comes
    // back into use.
    int16_t refNum = 1;
    while (refNum <= kMaxForks && Forks().count(refNum))
        ++refNum;
    return refNum > kMaxForks ? int16_t(0) : refNum;
}

// Shared end of FSOpenFork and OpenForkOfSpec, which have already checked the permission's range
// and that forkRefNum is not null. The fork enters the table as the last step, so an earlier error
// leaves no entry behind.
OSErr OpenForkAt(const std::string& vpath, const os::FileStat& st, bool resource, int8_t permission,
                 FSIORefNum* forkRefNum) {
    if (st.IsDir()) return notAFileErr;
    uint32_t node = NodeIdFor(vpath, st);
    // Remembered because permission is overwritten next. fsCurPerm becomes fsRdWrPerm when the
    // file allows it and no writer here stands in the way, else fsRdPerm; a caller that named a
    // permission gets an error instead of less access.
    const bool current = permission == fsCurPerm;
    if (permission == fsCurPerm)
        permission = MayAccess(st, kMayRead | kMayWrite) && !Conflicts(node, resource, fsRdWrPerm)
                         ? fsRdWrPerm
                         : fsRdPerm;
    // fsWrPerm asks for write access alone, fsRdPerm for read access alone, and the two read/write
    // permissions for both.
    uint32_t need = (permission == fsWrPerm ? 0u : uint32_t(kMayRead)) |
                    (CanWrite(permission) ? uint32_t(kMayWrite) : 0u);
    if (!MayAccess(st, need)) return afpAccessDenied;
    if (Conflicts(node, resource, permission)) return permErr;
    // The number is found before the file is opened, so a full table has nothing to undo.
    const int16_t refNum = FreeForkRef();
    if (refNum == 0) return tmfoErr;

    Fork f;
    f.node = node;
    f.vpath = vpath;
    f.resource = resource;
    f.permission = permission;
    if (resource) {
        // The companion is read for the first fork on this node; later ones join its buffer.
        f.rsrc = SharedBuffer(node);
        if (!f.rsrc) {
            f.rsrc = std::make_shared<ResourceBuffer>();
            OSErr err = appledouble::ReadResourceFork(ToReal(vpath), f.rsrc->bytes);
            if (err != noErr) return err;
        }
    } else {
        OSErr err = os::OpenExisting(ToReal(vpath), CanWrite(permission), f.fd);
        if (err != noErr) return err;
        err = ClaimDataFork(f.fd, permission);
        // Conflicts knows just this process's table, so a writer elsewhere shows up first at the
        // claim. The writable descriptor is then exchanged for a reading one, and the recorded
        // permission drops with it so that FSWriteFork refuses.
        if (err == permErr && current) { // another process writes: the current permission reads
            os::CloseFd(f.fd);
            f.permission = fsRdPerm;
            err = os::OpenExisting(ToReal(vpath), false, f.fd);
        }
        if (err != noErr) {
            if (f.fd >= 0) os::CloseFd(f.fd);
            return err;
        }
    }
    Forks()[refNum] = std::move(f);
    *forkRefNum = refNum;
    return noErr;
}

} // namespace

namespace kzplat::files {

// Flush errors have nobody to go to here and are dropped. Where several forks share a buffer, the
// first successful flush clears dirty and the rest write nothing. Copies not committed are
// removed, which leaves their files as they were.
void CloseAllForks() {
    for (auto& [ref, f] : Forks()) {
        FlushResource(f);
        if (f.fd >= 0) os::CloseFd(f.fd);
        if (!f.copy.empty()) os::RemoveFile(f.copy);
    }
    Forks().clear();
}

// Opens a read/write fork on a full copy of the data fork. Edits go to the copy, and the file
// keeps its old bytes until CommitForkCopy renames the copy over it; FSCloseFork without a commit
// discards the copy.
OSErr OpenForkCopy(const std::string& vpath, const os::FileStat& st, FSIORefNum* forkRefNum) {
    if (!forkRefNum) return paramErr;
    *forkRefNum = 0;
    if (!st.IsRegular()) return notAFileErr;
    if (!MayAccess(st, kMayRead | kMayWrite)) return afpAccessDenied;
    const uint32_t node = NodeIdFor(vpath, st);
    // The copy is entered under the file's own node as fsRdWrPerm, so while it is open other
    // writers in this process are refused, just as they would be for the file itself.
    if (Conflicts(node, false, fsRdWrPerm)) return permErr;
    const int16_t refNum = FreeForkRef();
    if (refNum == 0) return tmfoErr;
    const std::string real = ToReal(vpath);
    int source = -1;
    OSErr err = os::OpenExisting(real, false, source);
    if (err != noErr) return err;
    int fd = -1;
    std::string made;
    err = os::CreateSaveBeside(real, st.mode & 07777, fd, made);
    if (err == noErr) {
        ::fchmod(fd, st.mode & 07777); // the umask took bits the file has
        // The file keeps its owner where the run may give it (root's run on another's file).
        if (st.uid != ::geteuid() || st.gid != ::getegid()) (void)::fchown(fd, st.uid, st.gid);
        // A buffer of the file's size up to 1 MiB: a small file does not pay for touching a
        // large one (the loop reads on to the end should the file have grown).
        constexpr int64_t kMost = int64_t(1) << 20, kLeast = 4096;
        // An empty file gets 4096 bytes and a 10 MiB file gets 1 MiB, which the loop then fills
        // ten times.
        std::vector<uint8_t> buffer(size_t(std::clamp<int64_t>(st.size, kLeast, kMost)));
        for (int64_t at = 0; err == noErr;) {
            size_t got = 0, put = 0;
            err = os::ReadAt(source, buffer.data(), buffer.size(), at, got);
            // The loop ends on an empty read and not at st.size, which was taken before the
            // copying began.
            if (err != noErr || got == 0) break;
            err = os::WriteAt(fd, buffer.data(), got, at, put);
            at += int64_t(got);
        }
    }
    os::CloseFd(source);
    if (err != noErr) {
        // fd and made are tested one by one, since a failure may come before either was set.
        if (fd >= 0) os::CloseFd(fd);
        if (!made.empty()) os::RemoveFile(made);
        return err;
    }
    Fork f;
    f.node = node;
    f.vpath = vpath;
    f.permission = fsRdWrPerm;
    f.fd = fd;
    f.copy = made;
    f.original = real;
    Forks()[refNum] = std::move(f);
    *forkRefNum = refNum;
    return noErr;
}

// Puts the copy in the file's place. The order matters: sync the bytes, keep the old file under a
// second name, rename, then sync the folder. The fork stays open afterwards, as an ordinary fork
// on the new file.
OSErr CommitForkCopy(FSIORefNum refNum) {
    Fork* f = Find(refNum);
    if (!f || f->copy.empty()) return paramErr;
    os::FileStat old, fresh;
    // The old file must be looked at before the rename, since afterwards its path leads to the new
    // one; NodeReplaced needs both.
    OSErr err = os::LinkStat(f->original, old);
    // The bytes must be on the disk before the name points to them, or a crash could leave the
    // name on an incomplete file.
    if (err == noErr) err = os::Sync(f->fd);
    if (err != noErr) return err;
    // The file keeps a second name until its replacement is on the disk, so that a folder the
    // disk did not sync can have it back.
    std::string kept;
    // Failing to make the second name does not stop the commit; there is then just no old file to
    // put back if the folder sync fails.
    const bool keeping = os::LinkSaveBeside(f->original, kept) == noErr;
    err = os::RenameReplace(f->copy, f->original);
    if (err != noErr) {
        if (keeping) os::RemoveFile(kept);
        return err;
    }
    // The copy's name is gone after the rename. Clearing it tells the closing code that there is
    // nothing to remove, and makes a second commit return paramErr.
    f->copy.clear();
    if (os::FdStat(f->fd, fresh) == noErr) NodeReplaced(old, fresh);
    err = os::SyncFolder(ParentPath(f->original));
    if (err != noErr) {
        // Renaming the kept name back restores the old file, and the node table is told of the
        // exchange in reverse. If nothing was kept, the new file stays in place although an error
        // is returned.
        if (keeping && os::RenameReplace(kept, f->original) == noErr) NodeReplaced(fresh, old);
        return err;
    }
    // The second name is the run's own: what the disk keeps of its removal does not matter (a
    // later run removes a save whose process ended).
    if (keeping) {
        os::LeaveUnsynced(kept);
        os::RemoveFile(kept);
    }
    return noErr;
}

// Works on data forks alone, as a resource fork has no descriptor to claim. Giving a claim back
// reports noErr.
OSErr ForkJobClaim(FSIORefNum refNum, bool claim) {
    Fork* f = Find(refNum);
    if (!f || f->resource || f->fd < 0) return rfNumErr;
    if (!claim) {
        os::EndJob(f->fd);
        return noErr;
    }
    return os::ClaimForJob(f->fd);
}

// Compares paths as they are now: a file opened as A and renamed to B is found under B. Either
// kind of fork counts.
bool IsForkOpen(const std::string& vpath) {
    for (auto& [ref, f] : Forks())
        if (CurrentPath(f) == vpath) return true;
    return false;
}

OSErr OpenForkOfSpec(const std::string& vpath, const os::FileStat& st, bool resource,
                     int8_t permission, int16_t* refNum) {
    if (!refNum) return paramErr;
    *refNum = 0;
    if (permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
    return OpenForkAt(vpath, st, resource, permission, refNum);
}

bool ForkCanWrite(int16_t refNum) {
    Fork* f = Find(refNum);
    return f && CanWrite(f->permission);
}

// Swaps in a whole new file instead of writing over the old one, then moves the forks of this
// process onto it. If the replacement fails, it returns before any fork is touched. The marks stay
// put; one beyond the new end is pulled back by the next read.
OSErr ReplaceDataFork(int16_t refNum, const std::vector<uint8_t>& bytes, os::FileStat* out) {
    Fork* f = Find(refNum);
    if (!f || f->resource) return rfNumErr;
    if (!CanWrite(f->permission)) return wrPermErr;
    os::FileStat old, fresh;
    OSErr err = os::FdStat(f->fd, old);
    if (err != noErr) return err;
    const std::string real = ToReal(CurrentPath(*f));
    int fd = -1;
    err = os::ReplaceWholeFile(real, bytes, fd, fresh);
    if (err != noErr) return err;
    // The node number is kept over the exchange, and that is how the loop recognises the other
    // forks of this file.
    const uint32_t node = f->node;
    NodeReplaced(old, fresh);
    // The other forks open on the same data fork go over to the new file too.
    for (auto& [ref, other] : Forks()) {
        if (other.node != node || other.resource) continue;
        int reopened = -1;
        // The calling fork takes the descriptor that ReplaceWholeFile handed out; the others each
        // need one opened with their own access.
        if (&other == f) {
            reopened = fd;
        } else if (os::OpenExisting(real, CanWrite(other.permission), reopened) != noErr) {
            continue; // keeps reading the old bytes
        }
        // The new file is claimed as the old one was (the forks here agree with each other).
        ClaimDataFork(reopened, other.permission);
        (void)os::FinishQueuedWrites(other.fd); // the bytes replaced them
        ::close(other.fd);
        other.fd = reopened;
    }
    if (out) *out = fresh;
    return noErr;
}

// Works on a private copy so that the shared buffer changes last: if memory runs out or the write
// fails, the forks still see their former bytes. The swap reaches the other forks on this buffer
// too.
OSErr ReplaceResourceFork(int16_t refNum, const std::vector<uint8_t>& bytes) {
    Fork* f = Find(refNum);
    if (!f || !f->resource) return rfNumErr;
    if (!CanWrite(f->permission)) return wrPermErr;
    std::vector<uint8_t> copy;
    try {
        copy = bytes;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    OSErr err = appledouble::WriteResourceFork(ToReal(CurrentPath(*f)), copy);
    if (err != noErr) return err;
    f->rsrc->bytes.swap(copy);
    // Earlier unsaved edits were replaced along with the bytes, so nothing is left to flush.
    f->rsrc->dirty = false;
    return noErr;
}

} // namespace kzplat::files

extern "C" {

// The data fork's name is the empty one, and FSOpenFork takes length 0 to mean that fork.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
    if (!dataForkName) return paramErr;
    dataForkName->length = 0;
    return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName) {
    if (!resourceForkName) return paramErr;
    size_t n = std::strlen(kResourceForkName);
    resourceForkName->length = static_cast<uint16_t>(n);
    // Widens the name character by character. No terminator is added; length alone marks the end.
    for (size_t i = 0; i < n; ++i)
        resourceForkName->unicode[i] = UniChar(kResourceForkName[i]);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 int8_t permissions, FSIORefNum* forkRefNum) {
    if (!forkRefNum) return paramErr;
    *forkRefNum = 0;
    if (permissions < fsCurPerm || permissions > fsRdWrShPerm) return paramErr;
    bool resource = false;
    // Two names are understood: the empty one and the resource fork's, which must match exactly,
    // case included. forkName may be null when the length is 0.
    if (forkNameLength != 0) {
        size_t n = std::strlen(kResourceForkName);
        if (!forkName || forkNameLength != n) return paramErr;
        for (size_t i = 0; i < n; ++i)
            if (forkName[i] != UniChar(kResourceForkName[i])) return paramErr;
        resource = true;
    }
    std::string vpath;
    os::FileStat st;
    OSErr err = ResolveRef(ref, vpath, st);
    if (err != noErr) return err;
    return OpenForkAt(vpath, st, resource, permissions, forkRefNum);
}

namespace {

// A null answer comes with *mapped set to 0. Resource forks are refused because their current
// bytes are in memory and not in the file, and an armed fault refuses too, as a mapping would
// bypass the check in FSReadFork.
const uint8_t* MapFork(FSIORefNum forkRefNum, int64_t length, int64_t* mapped, bool wholeAhead) {
    if (mapped) *mapped = 0;
    const Fork* f = Find(forkRefNum);
    if (!mapped || !f || f->resource || f->fd < 0 || IoFaultArmed()) return nullptr;
    return os::MapForReading(f->fd, length, *mapped, wholeAhead);
}

} // namespace

const uint8_t* KzMapForkBytes(FSIORefNum forkRefNum, int64_t length, int64_t* mapped) {
    return MapFork(forkRefNum, length, mapped, true);
}

// Differs from KzMapForkBytes in not asking for the whole mapping ahead; a caller can request
// parts through KzReadMappedBytesAhead.
const uint8_t* KzMapForkBytesToPlan(FSIORefNum forkRefNum, int64_t length, int64_t* mapped) {
    return MapFork(forkRefNum, length, mapped, false);
}

void KzReadMappingAhead(const uint8_t* bytes, int64_t mapped) {
    os::ReadMappingAhead(bytes, mapped);
}

void KzReadMappedBytesAhead(const uint8_t* bytes, int64_t mapped, int64_t offset, int64_t count) {
    os::ReadMappedBytesAhead(bytes, mapped, offset, count);
}

void KzUnmapForkBytes(const uint8_t* bytes, int64_t mapped) {
    os::Unmap(bytes, mapped);
}

// A hint with no result: an unknown fork or an unusable range is passed over, and the mark does
// not move.
void KzReadForkBytesAhead(FSIORefNum forkRefNum, int64_t offset, int64_t count) {
    const Fork* f = Find(forkRefNum);
    if (!f || f->resource || f->fd < 0 || offset < 0 || count <= 0) return;
    os::ReadBytesAhead(f->fd, offset, count);
}

// An error means an unknown number and nothing else. Reading forks and resource forks answer noErr
// without queuing, and a refusal by QueueWrites is dropped.
OSErr KzQueueForkWrites(FSIORefNum forkRefNum) {
    const Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!f->resource && f->fd >= 0 && CanWrite(f->permission)) (void)os::QueueWrites(f->fd);
    return noErr;
}

OSErr FSReadFork(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!buffer && requestCount) return paramErr;
    int64_t start = 0;
    OSErr err = StartOf(*f, positionMode, positionOffset, start);
    if (err != noErr) return err;
    // Tested before the read, so an injected fault leaves the mark in place and the count at 0.
    if (requestCount && TakeIoFault(start, requestCount)) return ioErr;
    size_t done = 0;
    if (f->resource) {
        const int64_t size = static_cast<int64_t>(f->rsrc->bytes.size());
        if (start < size) {
            // With 100 bytes, start 90 and 20 requested, 10 are copied; the mark goes to 100 and
            // the result is eofErr. The subtraction cannot go negative, since start < size was
            // just tested.
            done = static_cast<size_t>(std::min<uint64_t>(requestCount, uint64_t(size - start)));
            // An empty read may come with no buffer at all.
            if (done > 0) std::memcpy(buffer, f->rsrc->bytes.data() + start, done);
        }
    } else if (requestCount) {
        // The read itself finds the end: only a short or empty read needs the fork's size.
        err = os::ReadAt(f->fd, buffer, requestCount, start, done);
        if (err != noErr) return err;
    }
    if (requestCount && done == requestCount) {
        f->mark = start + int64_t(done);
    } else {
        // A read that stops at the end leaves the mark there; one that starts past it too.
        int64_t size = 0;
        // Requests for 0 bytes come here too: they move the mark to start, or to the end if start
        // lies beyond it, and return noErr.
        err = ForkSize(*f, size);
        if (err != noErr) return err;
        f->mark = start < size ? start + int64_t(done) : size;
    }
    if (actualCount) *actualCount = done;
    return done < requestCount ? eofErr : OSErr(noErr);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!CanWrite(f->permission)) return wrPermErr;
    if (!buffer && requestCount) return paramErr;
    int64_t start = 0;
    OSErr err = StartOf(*f, positionMode, positionOffset, start);
    if (err != noErr) return err;
    if (requestCount && TakeIoFault(start, requestCount)) return ioErr;
    size_t want = requestCount;
    OSErr result = noErr;
    int64_t limit = DiskFullLimit();
    // A negative limit means none is set. With limit 100, start 90 and 20 bytes to write, 10 are
    // written and dskFulErr is returned; from start 120 nothing is written.
    if (limit >= 0 && start + int64_t(want) > limit) {
        want = start < limit ? size_t(limit - start) : 0;
        result = dskFulErr;
        TakeDiskFull();
    }
    size_t done = 0;
    if (f->resource) {
        auto& bytes = f->rsrc->bytes;
        if (want) {
            // Resizing fills a gap with zeros: 4 bytes written at 16 into a 10-byte fork make it
            // 20 long, with bytes 10 to 15 zero.
            if (bytes.size() < size_t(start) + want) bytes.resize(size_t(start) + want);
            std::memcpy(bytes.data() + start, buffer, want);
            f->rsrc->dirty = true;
        }
        done = want;
    } else if (want) {
        err = os::WriteAt(f->fd, buffer, want, start, done);
        // A real write error takes precedence over the dskFulErr of the limit.
        if (err != noErr) result = err;
    }
    // The mark follows what was written, not what was requested, so after a partial write it
    // stands behind the last byte stored.
    f->mark = start + int64_t(done);
    if (actualCount) *actualCount = done;
    return result;
}

// The buffer must end in KzWriteForkBuffer or KzDropForkWriteBuffer, with the same size passed
// along. Null tells the caller that this fork takes no such buffer.
void* KzTakeForkWriteBuffer(FSIORefNum forkRefNum, ByteCount size) {
    const Fork* f = Find(forkRefNum);
    if (!f || f->resource || f->fd < 0 || !CanWrite(f->permission)) return nullptr;
    return os::TakeWriteBuffer(f->fd, size);
}

void KzDropForkWriteBuffer(void* buffer, ByteCount size) {
    os::DropWriteBuffer(buffer, size);
}

// Takes the buffer over whatever the result, so the caller must not use or drop it afterwards. The
// offset counts from the start of the fork, and the mark ends behind the bytes written.
OSErr KzWriteForkBuffer(FSIORefNum forkRefNum, void* buffer, ByteCount size, int64_t offset,
                        ByteCount requestCount, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    // Every way out gives the buffer back; the checks are FSWriteFork's.
    const auto refuse = [&](OSErr err) {
        os::DropWriteBuffer(buffer, size);
        return err;
    };
    Fork* f = Find(forkRefNum);
    if (!f) return refuse(rfNumErr);
    if (!CanWrite(f->permission)) return refuse(wrPermErr);
    if (!buffer || requestCount > size || f->resource || f->fd < 0) return refuse(paramErr);
    int64_t start = 0;
    OSErr err = StartOf(*f, fsFromStart, offset, start);
    if (err != noErr) return refuse(err);
    if (requestCount && TakeIoFault(start, requestCount)) return refuse(ioErr);
    size_t want = requestCount;
    OSErr result = noErr;
    const int64_t limit = DiskFullLimit();
    if (limit >= 0 && start + int64_t(want) > limit) {
        want = start < limit ? size_t(limit - start) : 0;
        result = dskFulErr;
        TakeDiskFull();
    }
    size_t done = 0;
    if (want) {
        // WriteBufferAt takes charge of the buffer, so no drop follows it; the drop below serves
        // the case where nothing is to be written.
        err = os::WriteBufferAt(f->fd, buffer, size, want, start, done);
        if (err != noErr) result = err;
    } else {
        os::DropWriteBuffer(buffer, size);
    }
    f->mark = start + int64_t(done);
    if (actualCount) *actualCount = done;
    return result;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, int64_t* position) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!position) return paramErr;
    *position = f->mark;
    return noErr;
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    int64_t start = 0, size = 0;
    OSErr err = noErr;
    if ((positionMode & 3) == fsFromLEOF) {
        // The end is measured once, for the place and for the check against the end.
        err = ForkSize(*f, size);
        if (err != noErr) return err;
        start = size + positionOffset;
        if (start < 0) return posErr;
    } else {
        err = StartOf(*f, positionMode, positionOffset, start);
        if (err == noErr) err = ForkSize(*f, size);
        if (err != noErr) return err;
    }
    // In a 500-byte fork, a request for 510 leaves the mark at 500 and returns eofErr; exactly 500
    // is allowed.
    if (start > size) {
        f->mark = size;
        return eofErr;
    }
    f->mark = start;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, int64_t* forkSize) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!forkSize) return paramErr;
    return ForkSize(*f, *forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (!CanWrite(f->permission)) return wrPermErr;
    int64_t size = 0;
    // The same position rules give the new size here: fsAtMark cuts or extends the fork to the
    // mark, and fsFromLEOF with -20 takes 20 bytes off.
    OSErr err = StartOf(*f, positionMode, positionOffset, size);
    if (err != noErr) return err;
    int64_t limit = DiskFullLimit();
    int64_t old = 0;
    err = ForkSize(*f, old);
    if (err != noErr) return err;
    // The limit stops growth alone; a fork already above it may still be shortened.
    if (limit >= 0 && size > limit && size > old) {
        TakeDiskFull();
        return dskFulErr;
    }
    if (f->resource) {
        f->rsrc->bytes.resize(static_cast<size_t>(size));
        f->rsrc->dirty = true;
    } else {
        // Lengthening reserves the blocks, so a full volume answers here and not at a later
        // write into the hole.
        err = size > old ? os::Lengthen(f->fd, old, size) : os::Truncate(f->fd, size);
        if (err != noErr) return err;
    }
    // Adjusts this fork's mark and no other's. Another fork left beyond the end is corrected at
    // its next read.
    if (f->mark > size) f->mark = size;
    return noErr;
}

OSErr FSFlushFork(FSIORefNum forkRefNum) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    if (f->resource) return FlushResource(*f);
    return CanWrite(f->permission) ? os::Sync(f->fd) : OSErr(noErr);
}

// The number is given up even when the flush or the close fails, so the caller must not retry with
// it. The first error is the one returned.
OSErr FSCloseFork(FSIORefNum forkRefNum) {
    Fork* f = Find(forkRefNum);
    if (!f) return rfNumErr;
    OSErr err = FlushResource(*f);
    if (f->fd >= 0) {
        OSErr cerr = os::CloseFd(f->fd);
        if (err == noErr) err = cerr;
    }
    // A copy that was not committed goes: the file stays as it was.
    if (!f->copy.empty()) os::RemoveFile(f->copy);
    Forks().erase(forkRefNum);
    return err;
}

// count goes in as the request and comes back as the bytes read, on errors too: asking for 512
// with 100 left gives 100 and eofErr. A null or negative count is refused and left as it was.
OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr) {
    if (!count || *count < 0) return paramErr;
    ByteCount actual = 0;
    OSErr err = FSReadFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
    *count = static_cast<int32_t>(actual);
    return err;
}

OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr) {
    if (!count || *count < 0) return paramErr;
    ByteCount actual = 0;
    OSErr err = FSWriteFork(refNum, fsAtMark, 0, ByteCount(*count), buffPtr, &actual);
    *count = static_cast<int32_t>(actual);
    return err;
}

OSErr FSClose(int16_t refNum) {
    return FSCloseFork(refNum);
}

OSErr GetEOF(int16_t refNum, int32_t* logEOF) {
    if (!logEOF) return paramErr;
    int64_t size = 0;
    OSErr err = FSGetForkSize(refNum, &size);
    // Sizes beyond 32 bits are reported as INT32_MAX: a 3 GiB fork answers 2147483647.
    // FSGetForkSize gives the true size.
    if (err == noErr) *logEOF = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    return err;
}

OSErr SetEOF(int16_t refNum, int32_t logEOF) {
    if (logEOF < 0) return posErr;
    return FSSetForkSize(refNum, fsFromStart, logEOF);
}

OSErr GetFPos(int16_t refNum, int32_t* filePos) {
    if (!filePos) return paramErr;
    int64_t pos = 0;
    OSErr err = FSGetForkPosition(refNum, &pos);
    if (err == noErr) *filePos = pos > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pos);
    return err;
}

OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff) {
    // Checked here because FSSetForkPosition keeps just the low two bits: 5 would otherwise pass
    // as 1, fsFromStart.
    if (posMode < fsAtMark || posMode > fsFromMark) return paramErr;
    return FSSetForkPosition(refNum, static_cast<uint16_t>(posMode), posOff);
}

} // extern "C"
