// A library that a whole-program test preloads (LD_PRELOAD) into a program it starts, to make the
// program's Nth file system call of a kind fail as a failing disk would make it fail, or to kill
// the program there, as a power cut or `kill -9` would. It counts only the calls on files and
// folders below one folder, so that what the program writes elsewhere (its standard streams, its
// preferences) neither counts nor fails. Driven by the environment, read once when it is loaded:
//   KZ_SHIM_BELOW=folder       the calls counted: those naming a path at or below folder (an
//                              absolute path without links) or made on a descriptor of a file there
//   KZ_SHIM_FAULT=kind:n:what  the nth counted call of kind (1 for the first) gets what:
//                                enospc  fails with ENOSPC, and so does every later call of that
//                                        kind (a full disk stays full)
//                                eio     fails with EIO, once
//                                kill    ends the program with SIGKILL before the call is made
//                                stop    stops the program (SIGSTOP) before the call is made; it
//                                        goes on when it is sent SIGCONT
//   KZ_SHIM_COUNT_OUT=path     at exit, "kind count" for each kind, one a line, then "fired 0|1"
//                              and, once it fired, "path <the file or folder of that call>"
// The kinds: write (write, pwrite), flush (fsync, fdatasync), rename, unlink (unlink, rmdir),
// mkdir, allocate (fallocate, posix_fallocate, ftruncate), create (an open that may create a
// file), open (an open for writing of a file that exists), and any (every call of the other
// kinds, in their order).
//
// The counts are kept with atomics: the program may write from threads of its own. Nothing here
// allocates memory after the start, and a call the library does not count goes to the system's
// own function unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { kWrite, kFlush, kRename, kUnlink, kMkdir, kAllocate, kCreate, kOpen, kAny, kKinds };
const char* const kKindNames[kKinds] = {"write",    "flush",  "rename", "unlink", "mkdir",
                                        "allocate", "create", "open",   "any"};

enum class Action { kNone, kNoSpace, kInputOutput, kKill, kStop };

struct Settings {
    char below[PATH_MAX] = {0};
    size_t belowLength = 0;
    int kind = -1;
    long at = 0;
    Action action = Action::kNone;
    char countOut[PATH_MAX] = {0};
};

Settings gSettings;
std::atomic<long> gCounts[kKinds];
std::atomic<bool> gFired{false};
std::atomic<bool> gNoSpace{false}; // the disk is full from the fault on (kind write or allocate)
// The path of the call the fault met (written once, before gFired is set).
char gFiredPath[PATH_MAX];

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void ReadSettings() {
    if (const char* below = std::getenv("KZ_SHIM_BELOW")) {
        std::snprintf(gSettings.below, sizeof gSettings.below, "%s", below);
        gSettings.belowLength = std::strlen(gSettings.below);
        while (gSettings.belowLength > 1 && gSettings.below[gSettings.belowLength - 1] == '/')
            gSettings.below[--gSettings.belowLength] = '\0';
    }
    if (const char* fault = std::getenv("KZ_SHIM_FAULT")) {
        char kind[32] = {0}, what[32] = {0};
        long at = 0;
        if (std::sscanf(fault, "%31[a-z]:%ld:%31[a-z]", kind, &at, what) == 3 && at > 0) {
            for (int k = 0; k < kKinds; ++k)
                if (std::strcmp(kind, kKindNames[k]) == 0) gSettings.kind = k;
            gSettings.at = at;
            if (std::strcmp(what, "enospc") == 0) gSettings.action = Action::kNoSpace;
            if (std::strcmp(what, "eio") == 0) gSettings.action = Action::kInputOutput;
            if (std::strcmp(what, "kill") == 0) gSettings.action = Action::kKill;
            if (std::strcmp(what, "stop") == 0) gSettings.action = Action::kStop;
        }
    }
    if (const char* out = std::getenv("KZ_SHIM_COUNT_OUT"))
        std::snprintf(gSettings.countOut, sizeof gSettings.countOut, "%s", out);
}

// The path the last check looked at, for the fault to name (the calls that fault come one at a
// time in the programs under test; a thread that races another only blurs the name).
thread_local char tCheckedPath[PATH_MAX];

bool IsBelow(const char* path) {
    if (gSettings.belowLength == 0 || !path) return false;
    if (std::strncmp(path, gSettings.below, gSettings.belowLength) != 0) return false;
    const char next = path[gSettings.belowLength];
    if (next != '\0' && next != '/' && gSettings.belowLength != 1) return false;
    std::snprintf(tCheckedPath, sizeof tCheckedPath, "%s", path);
    return true;
}

// A path as the program gave it, made absolute against the working folder (the programs under
// test name their files by absolute paths; a relative one is resolved the simple way).
bool PathIsBelow(int dirfd, const char* path) {
    if (!path) return false;
    if (path[0] == '/') return IsBelow(path);
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!::getcwd(base, sizeof base)) return false;
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = ::readlink(link, base, sizeof base - 1);
        if (n <= 0) return false;
        base[n] = '\0';
    }
    char whole[PATH_MAX];
    if (std::snprintf(whole, sizeof whole, "%s/%s", base, path) >= int(sizeof whole)) return false;
    return IsBelow(whole);
}

bool DescriptorIsBelow(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return IsBelow(path);
}

// Counts a call of kind that concerns the folder; answers the errno the call must fail with (0:
// it is made), or ends the program.
int Count(int kind) {
    const long nth = gCounts[kind].fetch_add(1) + 1;
    const long any = gCounts[kAny].fetch_add(1) + 1;
    const bool hit = (gSettings.kind == kind && nth == gSettings.at) ||
                     (gSettings.kind == kAny && any == gSettings.at);
    const bool full = (kind == kWrite || kind == kAllocate) && gNoSpace.load();
    if (!hit) return full ? ENOSPC : 0;
    std::memcpy(gFiredPath, tCheckedPath, sizeof gFiredPath);
    gFired.store(true);
    switch (gSettings.action) {
    case Action::kKill:
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    case Action::kStop:
        ::kill(::getpid(), SIGSTOP);
        return 0;
    case Action::kNoSpace:
        if (kind == kWrite || kind == kAllocate) gNoSpace.store(true);
        return ENOSPC;
    case Action::kInputOutput:
        return EIO;
    case Action::kNone:
        break;
    }
    return 0;
}

void WriteCounts() {
    if (gSettings.countOut[0] == '\0') return;
    auto realOpen = Next<int (*)(const char*, int, ...)>("open");
    auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (!realOpen || !realWrite) return;
    const int fd = realOpen(gSettings.countOut, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char text[512 + PATH_MAX];
    int length = 0;
    for (int k = 0; k < kKinds; ++k)
        length += std::snprintf(text + length, sizeof text - size_t(length), "%s %ld\n",
                                kKindNames[k], gCounts[k].load());
    const bool fired = gFired.load();
    length += std::snprintf(text + length, sizeof text - size_t(length), "fired %d\n", fired);
    if (fired)
        length +=
            std::snprintf(text + length, sizeof text - size_t(length), "path %s\n", gFiredPath);
    ssize_t ignored = realWrite(fd, text, size_t(length));
    (void)ignored;
    ::close(fd);
}

[[gnu::constructor]] void Start() {
    ReadSettings();
    std::atexit(WriteCounts);
}

bool MayCreate(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}
bool Writes(int flags) {
    return (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR;
}

// The fault a call of kind on a descriptor meets; 0 when it is made.
int OnDescriptor(int kind, int fd) {
    return DescriptorIsBelow(fd) ? Count(kind) : 0;
}
int OnPath(int kind, int dirfd, const char* path) {
    return PathIsBelow(dirfd, path) ? Count(kind) : 0;
}
// An open that may create a file counts as a creation, one that writes an existing file as an
// open; one that only reads does not count.
int OnOpen(int dirfd, const char* path, int flags) {
    if (MayCreate(flags)) return OnPath(kCreate, dirfd, path);
    return Writes(flags) ? OnPath(kOpen, dirfd, path) : 0;
}
// An open (or the making of a file) through the system's openat, once counted.
int Opened(int dirfd, const char* path, int flags, mode_t mode) {
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    if (const int failure = OnOpen(dirfd, path, flags)) {
        errno = failure;
        return -1;
    }
    return real(dirfd, path, flags, mode);
}

// A call naming two paths counts once when either lies below the folder.
int OnPaths(int kind, int fromDir, const char* from, int toDir, const char* to) {
    return PathIsBelow(fromDir, from) || PathIsBelow(toDir, to) ? Count(kind) : 0;
}

} // namespace

#define KZ_FAIL_WITH(err, value)                                                                   \
    do {                                                                                           \
        if (const int failure = (err)) {                                                           \
            errno = failure;                                                                       \
            return value;                                                                          \
        }                                                                                          \
    } while (0)

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    KZ_FAIL_WITH(OnDescriptor(kWrite, fd), -1);
    return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    KZ_FAIL_WITH(OnDescriptor(kWrite, fd), -1);
    return real(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    KZ_FAIL_WITH(OnDescriptor(kWrite, fd), -1);
    return real(fd, buffer, count, offset);
}

int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    KZ_FAIL_WITH(OnDescriptor(kFlush, fd), -1);
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = Next<int (*)(int)>("fdatasync");
    KZ_FAIL_WITH(OnDescriptor(kFlush, fd), -1);
    return real(fd);
}

int rename(const char* from, const char* to) {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    KZ_FAIL_WITH(OnPaths(kRename, AT_FDCWD, from, AT_FDCWD, to), -1);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    KZ_FAIL_WITH(OnPaths(kRename, fromDir, from, toDir, to), -1);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    KZ_FAIL_WITH(OnPaths(kRename, fromDir, from, toDir, to), -1);
    return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
    static auto real = Next<int (*)(const char*)>("unlink");
    KZ_FAIL_WITH(OnPath(kUnlink, AT_FDCWD, path), -1);
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    static auto real = Next<int (*)(int, const char*, int)>("unlinkat");
    KZ_FAIL_WITH(OnPath(kUnlink, dirfd, path), -1);
    return real(dirfd, path, flags);
}

int rmdir(const char* path) {
    static auto real = Next<int (*)(const char*)>("rmdir");
    KZ_FAIL_WITH(OnPath(kUnlink, AT_FDCWD, path), -1);
    return real(path);
}

int mkdir(const char* path, mode_t mode) {
    static auto real = Next<int (*)(const char*, mode_t)>("mkdir");
    KZ_FAIL_WITH(OnPath(kMkdir, AT_FDCWD, path), -1);
    return real(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    static auto real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
    KZ_FAIL_WITH(OnPath(kMkdir, dirfd, path), -1);
    return real(dirfd, path, mode);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    static auto real = Next<int (*)(int, int, off_t, off_t)>("fallocate");
    KZ_FAIL_WITH(OnDescriptor(kAllocate, fd), -1);
    return real(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    static auto real = Next<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    KZ_FAIL_WITH(OnDescriptor(kAllocate, fd), -1);
    return real(fd, mode, offset, length);
}

// posix_fallocate answers the error rather than setting errno.
int posix_fallocate(int fd, off_t offset, off_t length) {
    static auto real = Next<int (*)(int, off_t, off_t)>("posix_fallocate");
    if (const int failure = OnDescriptor(kAllocate, fd)) return failure;
    return real(fd, offset, length);
}

int posix_fallocate64(int fd, off64_t offset, off64_t length) {
    static auto real = Next<int (*)(int, off64_t, off64_t)>("posix_fallocate64");
    if (const int failure = OnDescriptor(kAllocate, fd)) return failure;
    return real(fd, offset, length);
}

int ftruncate(int fd, off_t length) {
    static auto real = Next<int (*)(int, off_t)>("ftruncate");
    KZ_FAIL_WITH(OnDescriptor(kAllocate, fd), -1);
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    static auto real = Next<int (*)(int, off64_t)>("ftruncate64");
    KZ_FAIL_WITH(OnDescriptor(kAllocate, fd), -1);
    return real(fd, length);
}

// The opens count before the file is opened (or made); every open goes to the system's openat.
// A mode is passed only with the flags that take one.
#define KZ_MODE_ARGUMENT(flags, mode)                                                              \
    mode_t mode = 0;                                                                               \
    if (MayCreate(flags)) {                                                                        \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        mode = mode_t(va_arg(args, int));                                                          \
        va_end(args);                                                                              \
    }

int open(const char* path, int flags, ...) {
    KZ_MODE_ARGUMENT(flags, mode)
    return Opened(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    KZ_MODE_ARGUMENT(flags, mode)
    return Opened(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    KZ_MODE_ARGUMENT(flags, mode)
    return Opened(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    KZ_MODE_ARGUMENT(flags, mode)
    return Opened(dirfd, path, flags, mode);
}

} // extern "C"
