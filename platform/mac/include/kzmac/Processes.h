// Process Manager: the current process and the desktop's pseudo-process, in that order.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

extern "C" {

struct ProcessSerialNumber {
    uint32_t highLongOfPSN;
    uint32_t lowLongOfPSN;
};
typedef ProcessSerialNumber* ProcessSerialNumberPtr;

// Pseudo serial numbers, in the low long.
enum : uint32_t {
    kNoProcess = 0,
    kSystemProcess = 1,
    kCurrentProcess = 2,
};

enum : OSErr {
    procNotFound = -600,
};

// Pointer fields are pointer-sized on this build; the rest keep their widths.
struct ProcessInfoRec {
    uint32_t processInfoLength;
    StringPtr processName; // null, or a Str31 to fill
    ProcessSerialNumber processNumber;
    uint32_t processType;
    OSType processSignature;
    uint32_t processMode;
    Ptr processLocation;
    uint32_t processSize;
    uint32_t processFreeMem;
    ProcessSerialNumber processLauncher;
    uint32_t processLaunchDate;
    uint32_t processActiveTime;
    FSSpecPtr processAppSpec; // null, or an FSSpec to fill
};
typedef ProcessInfoRec* ProcessInfoRecPtr;

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// From kNoProcess, the first process; after the last one, procNotFound and kNoProcess.
OSErr GetNextProcess(ProcessSerialNumber* psn);
OSErr GetFrontProcess(ProcessSerialNumber* psn);
OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2,
                  Boolean* result);
OSErr SetFrontProcess(const ProcessSerialNumber* psn);
// The current process's bundle folder (the folder Name.app whose Contents/MacOS holds its
// application file), or the application file itself when it runs from no bundle. Other
// processes answer procNotFound.
OSStatus GetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location);

} // extern "C"

// The signature of the current process when its bundle names none.
constexpr OSType kKzDefaultProcessSignature = 0x4B7A3036; // 'Kz06'
// The desktop's pseudo-process.
constexpr OSType kKzDesktopSignature = 0x4D414353; // 'MACS'
