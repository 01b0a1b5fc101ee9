// The hooks a whole-program test sets through the environment of the program it starts (the
// program itself never calls a hook): read once when the library is loaded.
//   KZ_FAIL_AT_FILE_STEP=n     the nth file operation step answers ioErr (FailStep)
//   KZ_KILL_AT_FILE_STEP=n     the nth file operation step ends the process (KillAtStep)
//   KZ_FILE_FAULT=io:N         a read or write covering offset N answers ioErr, once
//   KZ_FILE_FAULT=diskfull:N   writes and sizes reaching past offset N answer dskFulErr
//   KZ_FILE_STEPS_OUT=path     at exit, the count of file operation steps is written there
//                              (the run takes the steps a run failed at one would take)
//   KZ_SYNC_COUNT_OUT=path     at exit, the count of fsync(2) calls made since the hooks were
//                              read is written there (the maintenance benchmark counts them)
//   KZ_MAPPED_BYTES_OUT=path   at exit, the bytes of files mapped for reading are written there
//                              (reads through a mapping are not among the system's read counts)
//   KZ_VIRTUAL_CLOCK=1         the tick clock is virtual (UseVirtualClock): it moves only as it
//                              is read, so the cooperative processes switch at the same points
//                              in every run and a run's output does not depend on the load
// A value that is not a whole number in range is ignored.
#include <fcntl.h>
#include <kzmac/Test.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../os/posix/FaultSteps.h"
#include "../os/posix/FileSystem.h"

namespace kzplat {
namespace {

bool ParseCount(const char* text, int64_t* out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < 0) return false;
    *out = v;
    return true;
}

// A plain buffer: the hooks are applied before the library's own static objects are made.
char gStepsOut[4096];

char gSyncsOut[4096];
int64_t gSyncsBefore = 0;

char gMappedOut[4096];

void WriteCount(const char* path, int64_t count) {
    const std::string text = std::to_string(count) + "\n";
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

void WriteStepsAtExit() {
    if (gStepsOut[0] != '\0') WriteCount(gStepsOut, StepsCounted(StepKind::FileOperation));
}

void WriteMappedBytesAtExit() {
    if (gMappedOut[0] != '\0') WriteCount(gMappedOut, os::MappedBytesMade());
}

void WriteSyncsAtExit() {
    if (gSyncsOut[0] != '\0') WriteCount(gSyncsOut, os::SyncCallsMade() - gSyncsBefore);
}

} // namespace

void ApplyFileHooksFromEnvironment() {
    int64_t n = 0;
    if (ParseCount(std::getenv("KZ_FAIL_AT_FILE_STEP"), &n))
        FailStep(StepKind::FileOperation, long(n));
    if (ParseCount(std::getenv("KZ_KILL_AT_FILE_STEP"), &n))
        KillAtStep(StepKind::FileOperation, long(n));
    if (const char* fault = std::getenv("KZ_FILE_FAULT")) {
        const char* colon = std::strchr(fault, ':');
        if (colon && ParseCount(colon + 1, &n)) {
            const std::string kind(fault, size_t(colon - fault));
            if (kind == "io") InjectFileFault(FileFault::IoErrorAt, n);
            if (kind == "diskfull") InjectFileFault(FileFault::DiskFullPast, n);
        }
    }
    if (ParseCount(std::getenv("KZ_DISK_FREE_BYTES"), &n)) os::ReportFreeBytes(n);
    const char* virtualClock = std::getenv("KZ_VIRTUAL_CLOCK");
    if (virtualClock && std::strcmp(virtualClock, "1") == 0) UseVirtualClock(true);
    const char* out = std::getenv("KZ_FILE_STEPS_OUT");
    if (out && *out && gStepsOut[0] == '\0' && std::strlen(out) < sizeof gStepsOut) {
        std::strcpy(gStepsOut, out);
        steps::WatchSteps();
        std::atexit(WriteStepsAtExit);
    }
    const char* syncs = std::getenv("KZ_SYNC_COUNT_OUT");
    if (syncs && *syncs && gSyncsOut[0] == '\0' && std::strlen(syncs) < sizeof gSyncsOut) {
        std::strcpy(gSyncsOut, syncs);
        gSyncsBefore = os::SyncCallsMade();
        std::atexit(WriteSyncsAtExit);
    }
    const char* mapped = std::getenv("KZ_MAPPED_BYTES_OUT");
    if (mapped && *mapped && gMappedOut[0] == '\0' && std::strlen(mapped) < sizeof gMappedOut) {
        std::strcpy(gMappedOut, mapped);
        std::atexit(WriteMappedBytesAtExit);
    }
}

namespace {
// At load; the file stand-ins' state is made on first use, so it is there.
[[gnu::constructor(200)]] void ApplyAtLoad() {
    ApplyFileHooksFromEnvironment();
}
} // namespace

} // namespace kzplat
