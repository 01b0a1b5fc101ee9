// Events to the desktop are kept in the launch record; with launches allowed, a show-items
// event opens the folders that hold the items in the host's file manager. The folder, not the
// item, is opened, so that showing a document never opens or runs it. URLs handed to Internet
// Config are recorded the same way and opened only for the schemes the opener takes.
#include <kzmac/AppleEvents.h>
#include <kzmac/Files.h>
#include <kzmac/InternetConfig.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../os/posix/Launch.h"
#include "AEDescriptors.h"
#include "FileState.h"
#include "ProcessState.h"

namespace kzplat {

namespace {

constexpr size_t kPathBufferSize = 4096;
constexpr char kFileURLPrefix[] = "file://";

std::vector<LaunchRecord>& Record() {
    static std::vector<LaunchRecord> record;
    return record;
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

std::string FileURL(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = kFileURLPrefix;
    for (unsigned char c : path) {
        if (Unreserved(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

std::string HoldingFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// The host path an item's FSSpec names, or "" when it names nothing.
std::string PathOfSpec(const FSSpec& spec) {
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) != noErr) return {};
    std::vector<uint8_t> buffer(kPathBufferSize);
    if (FSRefMakePath(&ref, buffer.data(), static_cast<uint32_t>(buffer.size())) != noErr)
        return {};
    return files::ToReal(reinterpret_cast<const char*>(buffer.data()));
}

void AddSpec(LaunchRecord& entry, const uint8_t* bytes, Size size) {
    if (size != static_cast<Size>(sizeof(FSSpec))) return;
    FSSpec spec;
    std::memcpy(&spec, bytes, sizeof spec);
    entry.items.push_back(spec);
    entry.paths.push_back(PathOfSpec(spec));
}

// The FSSpecs of the direct parameter: one, or a list of them.
void CollectItems(const AppleEvent* event, LaunchRecord& entry) {
    AEDesc direct{typeNull, nullptr};
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &direct) != noErr) return;
    const Size size = AEGetDescDataSize(&direct);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (AEGetDescData(&direct, bytes.data(), size) == noErr) {
        if (direct.descriptorType == typeFSS) {
            AddSpec(entry, bytes.data(), size);
        } else if (direct.descriptorType == typeAEList) {
            long count = 0;
            AECountItems(&direct, &count);
            for (long i = 1; i <= count; ++i) {
                FSSpec spec;
                DescType type = 0;
                Size actual = 0;
                if (AEGetNthPtr(&direct, i, typeWildCard, nullptr, &type, &spec, sizeof spec,
                                &actual) == noErr &&
                    type == typeFSS)
                    AddSpec(entry, reinterpret_cast<const uint8_t*>(&spec), actual);
            }
        }
    }
    AEDisposeDesc(&direct);
}

// Keeps the entry in the record and, with launches allowed, hands each of its targets to the
// opener: connectionInvalid when one cannot be started, else `result`.
OSStatus RecordAndLaunch(LaunchRecord entry, OSStatus result) {
    if (os::LaunchesAllowed()) {
        for (const std::string& target : entry.targets) {
            const int pid = os::SpawnOpener(target);
            if (pid < 0)
                result = connectionInvalid;
            else
                entry.pids.push_back(pid);
        }
    }
    Record().push_back(std::move(entry));
    return result;
}

OSErr DeliverToDesktop(const AppleEvent* event, const ae::EventHeader& header) {
    LaunchRecord entry;
    entry.eventClass = header.eventClass;
    entry.eventID = header.eventID;
    CollectItems(event, entry);
    if (header.eventClass == kAEMiscStandards && header.eventID == kAEMakeObjectsVisible) {
        for (const std::string& path : entry.paths) {
            if (path.empty()) continue;
            const std::string target = FileURL(HoldingFolder(path));
            if (std::find(entry.targets.begin(), entry.targets.end(), target) ==
                entry.targets.end())
                entry.targets.push_back(target);
        }
    }
    return static_cast<OSErr>(RecordAndLaunch(std::move(entry), noErr));
}

constexpr OSType kURLEvent = 0x4755524C; // 'GURL'

// The schemes the opener takes; anything else (a program, a script, a mail composer) is refused.
bool OpenableURL(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    for (const char* scheme : {"http://", "https://", "file://"})
        if (url.compare(0, std::strlen(scheme), scheme) == 0) return true;
    return false;
}

OSStatus LaunchURL(const std::string& url) {
    LaunchRecord entry;
    entry.eventClass = kURLEvent;
    entry.eventID = kURLEvent;
    if (!OpenableURL(url)) return RecordAndLaunch(std::move(entry), icNoURLErr);
    entry.targets.push_back(url);
    return RecordAndLaunch(std::move(entry), noErr);
}

} // namespace

const std::vector<LaunchRecord>& Launches() {
    return Record();
}

namespace launches {
void Reset() {
    Record().clear();
}
} // namespace launches

} // namespace kzplat

extern "C" {

OSStatus ICStart(ICInstance* inst, OSType) {
    if (inst) *inst = reinterpret_cast<ICInstance>(uintptr_t{1});
    return noErr;
}

OSStatus ICStop(ICInstance) {
    return noErr;
}

OSStatus ICLaunchURL(ICInstance, ConstStr255Param, const void* data, long len, long* selStart,
                     long* selEnd) {
    if (!data || len < 0) return paramErr;
    const long start = selStart ? std::clamp(*selStart, 0L, len) : 0;
    const long end = selEnd ? std::clamp(*selEnd, start, len) : len;
    try {
        const char* text = static_cast<const char*>(data);
        return kzplat::LaunchURL(std::string(text + start, text + end));
    } catch (...) {
        return memFullErr;
    }
}

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode, AESendPriority,
             int32_t, AEIdleUPP, AEFilterUPP) {
    if (reply) {
        reply->descriptorType = typeNull;
        reply->dataHandle = nullptr;
    }
    kzplat::ae::EventHeader header;
    try {
        OSErr err = kzplat::ae::ReadEventHeader(theAppleEvent, header);
        if (err != noErr) return err;
        if (header.addressType != typeProcessSerialNumber ||
            header.address.size() != sizeof(ProcessSerialNumber))
            return connectionInvalid;
        ProcessSerialNumber psn;
        std::memcpy(&psn, header.address.data(), sizeof psn);
        switch (kzplat::processes::Resolve(psn)) {
        case kzplat::processes::Which::Desktop:
            return kzplat::DeliverToDesktop(theAppleEvent, header);
        case kzplat::processes::Which::Current:
            // No handlers are installed in this layer.
            return errAEEventNotHandled;
        case kzplat::processes::Which::None:
            break;
        }
        return procNotFound;
    } catch (...) {
        return memFullErr;
    }
}

} // extern "C"
