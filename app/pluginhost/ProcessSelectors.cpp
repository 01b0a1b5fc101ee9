// Processes that plug-ins start and ask about, and the MD5 digest of a file. A process number,
// a code address format and a file object arrive as numbers: each is checked against the live
// ones of its kind before it is used, and a number that names none changes nothing.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pluginhost/SelectorHandlers.h"
#include "shell/lifecycle/ProcessRecordEnd.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessYields.h"
#include "shell/processes/Scheduler.h"
#include "toolbox/core/VChecksumMD5.h"
#include "toolbox/core/VStream.h"
#include "toolbox/system/VFile.h"

namespace {

// The code-address format of a function that can be called as it is.
constexpr intptr_t kDirectlyCallable = 0x4D414348; // 'MACH'
// The arguments the new process is made with: no waiting for its start, the current resource
// file kept, the plug-in process kind asked for and then stored.
constexpr int32_t kLaunchTimeSlice = -1;
constexpr int16_t kLaunchKeepsResFile = 1;
constexpr int32_t kLaunchKind = -10;
// A process name holds at most this many characters in the answer of 94.
constexpr size_t kProcessInfoNameMax = 80;
// The process-time service read without restarting its count.
constexpr int32_t kProcessTimeQuery = -2;

// The digest's reading: the chunk size, and the errors answered in the block.
constexpr int32_t kDigestChunk = 32768;
constexpr int16_t kErrDigestNoFile = -108;
constexpr int16_t kErrDigestNotFound = -43;
constexpr int16_t kErrDigestCannotOpen = -38;

using PluginProcessEntry = void (*)();

// The launch in flight: held from the request until the new process has taken its entry, so
// that only one plug-in process starts at a time.
struct PluginLaunchState {
    bool inProgress = false;
    PluginProcessEntry entry = nullptr;
};
PluginLaunchState gLaunch;

// The plug-in's name for its process: fString, zero-terminated, as a length-byte string.
void ProcessNameOf(const EngineBlock& block, Str255 name) {
    const auto* text = block.fString;
    const size_t length = strnlen(reinterpret_cast<const char*>(text), sizeof block.fString - 1);
    name[0] = static_cast<uint8_t>(length);
    std::memcpy(name + 1, text, length);
}

void LaunchProcess(EngineBlock& block, ProcessEntry body, PluginProcessEntry entry) {
    while (gLaunch.inProgress)
        YieldNow();
    gLaunch.inProgress = true;
    gLaunch.entry = entry;
    Str255 name;
    ProcessNameOf(block, name);
    const int16_t number =
        CreateProcess(body, kLaunchTimeSlice, static_cast<int32_t>(block.fParam3), name,
                      kLaunchKeepsResFile, kLaunchKind);
    block.fParam1 = number;
    if (number == 0) {
        gLaunch = PluginLaunchState{};
        return;
    }
    SetProcessKind(number, kProcessKindPlugin);
}

// The end of a plug-in's process: its database state goes (the plug-ins hear -4), then the
// process.
void EndPluginProcess() {
    if (const taskuser* own = gCurrentProcessRecord; own && !own->free)
        CloseProcessRecord(own->processNumber);
    EndCurrentProcess();
}

// Reads the fork through a buffer of the memory manager into the digest; the first read error
// beyond the end of the file stops it and is the answer.
int32_t DigestOpenFork(VFile& file, VChecksumMD5& digest) {
    Ptr buffer = NewPtr(kDigestChunk);
    if (!buffer) return kErrDigestNoFile;
    int32_t result = 0;
    for (;;) {
        int32_t count = kDigestChunk;
        const int32_t read = file.Read(buffer, &count);
        if (count > 0) digest.AddBytes(buffer, count);
        if (read > kErrEndOfFile) {
            result = read;
            break;
        }
        if (read != 0 || count < kDigestChunk) break;
    }
    DisposePtr(buffer);
    return result;
}

void WriteHexDigest(const uint8_t digest[kMD5DigestSize], uint8_t* out) {
    static const char kHex[] = "0123456789abcdef";
    for (int32_t i = 0; i < kMD5DigestSize; ++i) {
        out[2 * i] = static_cast<uint8_t>(kHex[digest[i] >> 4]);
        out[2 * i + 1] = static_cast<uint8_t>(kHex[digest[i] & 0x0F]);
    }
    out[2 * kMD5DigestSize] = 0;
}

} // namespace

void PluginProcessBody() {
    YieldNow();
    const PluginProcessEntry entry = gLaunch.entry;
    gLaunch = PluginLaunchState{};
    if (entry) entry();
    EndPluginProcess();
}

void CodeResourceProcessBody() {
    // The older form's code kind calls nothing: the process only ends.
    gLaunch = PluginLaunchState{};
    EndPluginProcess();
}

void NewProcessOp(EngineBlock& block) {
    // Only code that can be called as it is starts a process: no glue is made for any other
    // format, so its process is never made.
    if (block.fParam1 != kDirectlyCallable || !block.fHandle) {
        block.fParam1 = 0;
        return;
    }
    LaunchProcess(block, PluginProcessBody, reinterpret_cast<PluginProcessEntry>(block.fHandle));
}

void NewCodeResourceProcessOp(EngineBlock& block) {
    LaunchProcess(block, CodeResourceProcessBody, nullptr);
}

void ProcessInfoOp(EngineBlock& block) {
    if (block.fParam1 < 1 || block.fParam1 > gProcessRecordCount) return;
    const TaskUserBasic* record = GetProcessRecord(static_cast<int16_t>(block.fParam1));
    if (!record) return;
    const size_t length = std::min<size_t>(record->name[0], kProcessInfoNameMax);
    std::memcpy(block.fString, record->name + 1, length);
    block.fString[length] = 0;
    const int16_t slot = record->free ? 0 : record->fiberSlot;
    block.fParam2 = slot > 0 ? GetProcessState(slot) : kProcessStateDead;
    uint32_t sinceQuery = 0;
    block.fParam3 = slot > 0 ? GetProcessTime(slot, kProcessTimeQuery, &sinceQuery) : 0;
    block.fParam4 = sinceQuery;
}

void IsProcessDyingOp(EngineBlock& block) {
    block.fManyToOne = 0;
    const TaskUserBasic* record = nullptr;
    if (block.fParam1 == 0)
        record = gCurrentProcessRecord;
    else if (block.fParam1 >= 1 && block.fParam1 <= gProcessRecordCount)
        record = GetProcessRecord(static_cast<int16_t>(block.fParam1));
    if (record && !record->free) block.fManyToOne = record->abort;
}

void FileChecksumOp(EngineBlock& block) {
    VFile* file = VFile::FromLiveAddress(reinterpret_cast<const void*>(block.fParam1));
    if (!file) {
        block.fError = kErrDigestNoFile;
        return;
    }
    const int32_t opened = file->Open(kPermissionRead, block.fParam2 != 0);
    if (opened != 0) {
        block.fError = opened == kErrNotFound ? kErrDigestNotFound : kErrDigestCannotOpen;
        return;
    }
    VChecksumMD5 digest;
    const int32_t result = DigestOpenFork(*file, digest);
    file->Close(false);
    if (result == 0) {
        uint8_t bytes[kMD5DigestSize];
        digest.GetDigest(bytes);
        WriteHexDigest(bytes, block.fName);
    }
    block.fError = static_cast<int16_t>(result);
}

void ResetPluginLaunchState() {
    gLaunch = PluginLaunchState{};
}

bool PluginLaunchStateAtStart() {
    return !gLaunch.inProgress && !gLaunch.entry;
}
