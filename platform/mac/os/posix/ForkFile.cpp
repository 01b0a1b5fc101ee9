// A file's data fork as the Resource Manager's fork store, and the program's own location.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "../../src/FileState.h"
#include "../../src/ResourceFork.h"
#include "FileSystem.h"
#include "Identity.h"

namespace kzplat::res {
namespace {

// Only the opening of a fork goes through this table; the os:: calls the class makes answer File
// Manager numbers already. An errno without a case, such as EISDIR, becomes ioErr.
OSErr FromErrno(int err) {
    switch (err) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return -120; // dirNFErr
    case EEXIST:
        return dupFNErr;
    case ENOSPC:
        return -34; // dskFulErr
    case EACCES:
    case EPERM:
        return -5000; // afpAccessDenied
    case EROFS:
        return -44; // wPrErr
    case ENAMETOOLONG:
        return -37; // bdNamErr
    case EMFILE:
    case ENFILE:
        return -42; // tmfoErr
    case EINVAL:
        return paramErr;
    default:
        return ioErr;
    }
}

// Owns its descriptor from construction to destruction. Reads use that descriptor and not the
// path, so they stay with the file that was opened even if the path is renamed; path_ serves
// Rewrite alone.
class PosixDataFork final : public ForkStore {
public:
    PosixDataFork(std::string path, int fd, bool writable, dev_t dev, ino_t ino)
        : path_(std::move(path)), fd_(fd), writable_(writable), dev_(dev), ino_(ino) {}
    ~PosixDataFork() override { ::close(fd_); }

    uint64_t Size() const override {
        struct stat st;
        // A failed fstat looks the same as an empty file.
        return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }

    OSErr Read(uint64_t offset, void* dst, size_t n) const override {
        // A larger offset would turn negative in the cast below.
        if (offset > static_cast<uint64_t>(INT64_MAX)) return eofErr;
        size_t done = 0;
        const OSErr err = os::ReadAt(fd_, dst, n, static_cast<int64_t>(offset), done);
        // A short read is an error, though its bytes are already in dst: 4 bytes wanted at offset
        // 8 of a 10-byte file give done = 2 and eofErr.
        return err == noErr && done != n ? eofErr : err;
    }

    bool Writable() const override { return writable_; }

    // The new bytes go into a new file renamed over the old one, so a failure keeps the old.
    OSErr Rewrite(const std::vector<uint8_t>& bytes) override {
        if (!writable_) return wrPermErr;
        os::FileStat old, fresh;
        OSErr err = os::FdStat(fd_, old);
        int fd = -1;
        if (err == noErr) err = os::ReplaceWholeFile(path_, bytes, fd, fresh);
        if (err != noErr) return err;
        // The old descriptor is still open here, so the system cannot yet have given the old inode
        // number to another file.
        files::NodeReplaced(old, fresh);
        ::close(fd_);
        fd_ = fd;
        // Identity() is built from these two, so its answer changes with a successful Rewrite.
        dev_ = static_cast<dev_t>(fresh.dev);
        ino_ = static_cast<ino_t>(fresh.ino);
        return noErr;
    }

    std::string Identity() const override {
        // Built from device and inode, so two paths to one file give the same string.
        return "data:" + std::to_string(dev_) + ":" + std::to_string(ino_);
    }

private:
    std::string path_;
    int fd_;
    bool writable_;
    dev_t dev_;
    ino_t ino_;
};

} // namespace

OSErr OpenPosixDataFork(const std::string& path, SignedByte permission, bool create,
                        std::unique_ptr<ForkStore>& out) {
    out.reset();
    if (path.empty()) return fnfErr;
    if (permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
    // Every permission but fsRdPerm asks for writing, and gets a descriptor that can read too.
    const bool wantWrite = permission != fsRdPerm;
    // Never waiting for what is no regular file (a pipe's writer).
    int flags = O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    identity::NoteFileOpen(path, wantWrite);
    int fd = ::open(path.c_str(), flags | (wantWrite ? O_RDWR : O_RDONLY), 0644);
    bool writable = wantWrite && fd >= 0;
    // Only fsCurPerm settles for reading alone; writable stays false then, and Rewrite answers
    // wrPermErr.
    if (fd < 0 && permission == fsCurPerm &&
        (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), flags | O_RDONLY, 0644);
    }
    if (fd < 0) {
        // Saved first, since the stat below may overwrite errno.
        const int failed = errno;
        struct stat st;
        // A folder opened for writing fails with EISDIR, and answers notAFileErr here instead of
        // ioErr.
        if (failed != ENOENT && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return notAFileErr;
        return FromErrno(failed);
    }
    struct stat st;
    // A folder opens without error for reading, so success needs the check too.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notAFileErr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // Only the open needed O_NONBLOCK; the other status flags are kept.
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    out = std::make_unique<PosixDataFork>(path, fd, writable, st.st_dev, st.st_ino);
    return noErr;
}

namespace {

std::string FolderOfThisLibrary() {
    Dl_info info{};
    // The address of a function defined in this file leads dladdr to the binary that holds it.
    if (!::dladdr(reinterpret_cast<void*>(&LibraryDirectory), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real)) path = real;
    size_t slash = path.rfind('/');
    // "/opt/a/lib.so" gives "/opt/a"; a bare name gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string PathOfRunningProgram() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length comes from n.
    return std::string(buf, static_cast<size_t>(n));
}

} // namespace

// Both are fixed for the life of the process (the loaded library and the running program do not
// move), so each is resolved once.
std::string LibraryDirectory() {
    // A failed lookup is kept as well, as an empty string.
    static const std::string folder = FolderOfThisLibrary();
    return folder;
}

std::string ExecutablePath() {
    static const std::string path = PathOfRunningProgram();
    return path;
}

} // namespace kzplat::res
