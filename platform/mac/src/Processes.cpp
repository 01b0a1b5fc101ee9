// The running program is the one process with a file; the desktop follows it, so a walk over
// the processes meets both and then ends.
#include <kzmac/Files.h>
#include <kzmac/Processes.h>
#include <kzmac/StoredFields.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../os/posix/FileSystem.h"
#include "ApplicationFile.h"
#include "FileState.h"
#include "InfoPlist.h"
#include "ProcessState.h"
#include "ResourceFork.h"

namespace kzplat::processes {

namespace {

constexpr OSType kApplicationType = 0x4150504C; // 'APPL'
// Paired with a low long of 0, this is the desktop's whole number; process ids go in the low long
// under a high long of 0.
constexpr uint32_t kDesktopHighLong = 1;        // no pid can collide with it
constexpr char kBundleExecutableFolder[] = "/Contents/MacOS";
constexpr char kBundleInfoPlist[] = "/Contents/Info.plist";
constexpr char kSignatureKey[] = "CFBundleSignature";
// Bytes a name may take after its length byte, so a processName buffer must hold 32 bytes.
constexpr size_t kMaxProcessName = 31;

// Changed only by SetFrontProcess, which refuses None, and by Reset, so GetFrontProcess names the
// program or the desktop.
Which gFront = Which::Current;

// The canonical number of each process, which Resolve maps back: with pid 4242 the program is {0,
// 4242}.
ProcessSerialNumber NumberOf(Which which) {
    switch (which) {
    case Which::Current:
        return {0, static_cast<uint32_t>(::getpid())};
    case Which::Desktop:
        return {kDesktopHighLong, 0};
    case Which::None:
        break;
    }
    return {0, kNoProcess};
}

// The signature the program's bundle names, when it runs from one.
OSType CurrentSignature() {
    try {
        const std::string exe = res::ExecutablePath();
        const size_t slash = exe.rfind('/');
        if (slash == std::string::npos) return kKzDefaultProcessSignature;
        const std::string folder = exe.substr(0, slash);
        // Strips the folder suffix to find the bundle: /Apps/Foo.app/Contents/MacOS/Foo has the
        // folder /Apps/Foo.app/Contents/MacOS and so the bundle /Apps/Foo.app.
        const size_t suffix = std::strlen(kBundleExecutableFolder);
        if (folder.size() < suffix ||
            folder.compare(folder.size() - suffix, suffix, kBundleExecutableFolder) != 0)
            return kKzDefaultProcessSignature;
        const std::string bundle = folder.substr(0, folder.size() - suffix);
        std::vector<uint8_t> bytes;
        std::map<std::string, std::string> keys;
        if (os::ReadWholeFile(bundle + kBundleInfoPlist, bytes) != noErr ||
            !bundles::ReadInfoPlistStrings(std::string(bytes.begin(), bytes.end()), keys))
            return kKzDefaultProcessSignature;
        // A missing key yields an empty string here, so the length test below covers both an
        // absent signature and one of the wrong length.
        const std::string& sig = keys[kSignatureKey];
        if (sig.size() != 4) return kKzDefaultProcessSignature;
        // The first character lands in the top byte, as in an OSType literal: "APPL" becomes
        // 0x4150504C.
        return LoadU32BE(sig.data());
    } catch (...) {
        // The result feeds a C entry point, so an exception ends here as the default signature.
        return kKzDefaultProcessSignature;
    }
}

// The bundle folder of the application file, or the file itself outside a bundle.
std::string BundleLocationOf(const std::string& exe) {
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return exe;
    const std::string folder = exe.substr(0, slash);
    const size_t suffix = std::strlen(kBundleExecutableFolder);
    // A folder equal to the suffix is refused as well, since cutting it would leave an empty
    // bundle path.
    if (folder.size() <= suffix ||
        folder.compare(folder.size() - suffix, suffix, kBundleExecutableFolder) != 0)
        return exe;
    return folder.substr(0, folder.size() - suffix);
}

// Fills the two optional outputs, each skipped when its pointer is null. Failures are not
// reported: they show as an empty name or a zeroed spec.
void FillCurrentFile(ProcessInfoRec& info) {
    std::string exe;
    try {
        exe = ApplicationFilePath();
    } catch (...) {
        exe.clear();
    }
    if (info.processName) {
        const size_t slash = exe.rfind('/');
        const std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
        // The name is cut by bytes to fit the length-prefixed buffer: a 40-byte name stores 31 and
        // its first 31 bytes.
        const size_t n = std::min(name.size(), kMaxProcessName);
        info.processName[0] = static_cast<uint8_t>(n);
        std::memcpy(info.processName + 1, name.data(), n);
    }
    if (info.processAppSpec) {
        // Cleared before the path is converted, so the early return below leaves zeros, not the
        // caller's old contents.
        std::memset(info.processAppSpec, 0, sizeof *info.processAppSpec);
        std::string vpath;
        try {
            vpath = files::ToVirtual(exe);
        } catch (...) {
            return;
        }
        FSRef ref;
        if (!vpath.empty() &&
            FSPathMakeRef(reinterpret_cast<const uint8_t*>(vpath.c_str()), &ref, nullptr) == noErr)
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, info.processAppSpec, nullptr);
    }
}

} // namespace

// The program answers to two numbers, the kCurrentProcess constant and its real pid. Callers
// compare the resolved value, not the raw numbers.
Which Resolve(const ProcessSerialNumber& psn) {
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return Which::Current;
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == static_cast<uint32_t>(::getpid()))
        return Which::Current;
    if (psn.highLongOfPSN == kDesktopHighLong && psn.lowLongOfPSN == 0) return Which::Desktop;
    return Which::None;
}

void Reset() {
    gFront = Which::Current;
}

} // namespace kzplat::processes

using kzplat::processes::NumberOf;
using kzplat::processes::Resolve;
using kzplat::processes::Which;

extern "C" {

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    *psn = NumberOf(Which::Current);
    return noErr;
}

// Steps the walk: kNoProcess gives the program, the program gives the desktop, and the desktop
// gives kNoProcess with procNotFound. An unknown number gives paramErr and is left as it was.
OSErr GetNextProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    // Tested before Resolve, which reports this start value as None and would turn the first step
    // into paramErr.
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
        *psn = NumberOf(Which::Current);
        return noErr;
    }
    switch (Resolve(*psn)) {
    case Which::Current:
        *psn = NumberOf(Which::Desktop);
        return noErr;
    case Which::Desktop:
        *psn = NumberOf(Which::None);
        return procNotFound;
    case Which::None:
        break;
    }
    return paramErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    *psn = NumberOf(kzplat::processes::gFront);
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    if (!psn || !info) return paramErr;
    const Which which = Resolve(*psn);
    if (which == Which::None) return procNotFound;
    // Writes the canonical number, so a caller that passed kCurrentProcess gets the pid form back.
    info->processNumber = NumberOf(which);
    info->processType = kzplat::processes::kApplicationType;
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = NumberOf(Which::None);
    info->processLaunchDate = 0;
    info->processActiveTime = 0;
    if (which == Which::Current) {
        info->processSignature = kzplat::processes::CurrentSignature();
        kzplat::processes::FillCurrentFile(*info);
        return noErr;
    }
    info->processSignature = kKzDesktopSignature;
    // The desktop has no file here, so its name has length 0 and its spec is all zeros.
    if (info->processName) info->processName[0] = 0;
    if (info->processAppSpec) std::memset(info->processAppSpec, 0, sizeof *info->processAppSpec);
    return noErr;
}

// Compares what the numbers resolve to, so {0, kCurrentProcess} and {0, pid} are the same process.
// The result is false when either number is unknown.
OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2,
                  Boolean* result) {
    if (!psn1 || !psn2 || !result) return paramErr;
    *result = false;
    const Which a = Resolve(*psn1);
    const Which b = Resolve(*psn2);
    if (a == Which::None || b == Which::None) return procNotFound;
    *result = a == b;
    return noErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location) {
    if (!psn || !location) return paramErr;
    // The desktop is turned away too, since only the program has a file to locate.
    if (Resolve(*psn) != Which::Current) return procNotFound;
    std::string vpath;
    try {
        vpath = kzplat::files::ToVirtual(
            kzplat::processes::BundleLocationOf(kzplat::processes::ApplicationFilePath()));
    } catch (...) {
        // No exception may cross the C boundary; whatever was thrown is reported as this one code.
        return memFullErr;
    }
    if (vpath.empty()) return fnfErr;
    return FSPathMakeRef(reinterpret_cast<const uint8_t*>(vpath.c_str()), location, nullptr);
}

// Only records the choice for GetFrontProcess; no window or system process is touched.
OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    const Which which = Resolve(*psn);
    if (which == Which::None) return procNotFound;
    kzplat::processes::gFront = which;
    return noErr;
}

} // extern "C"
