#include "toolbox/system/VLibrary.h"

#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>
#include <kzmac/Files.h>

#include <cstring>

#include "toolbox/core/VByteString.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VFile.h"

namespace {

enum class Way { Bundle, Fragment, FailedBundle, None };

bool IsFunctionClass(CFragSymbolClass cls) {
    return cls == kCodeCFragSymbol || cls == kTVectorCFragSymbol || cls == kGlueCFragSymbol;
}

CFBundleRef MakeBundle(const FSSpec& spec) {
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) != noErr) return nullptr;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
    if (!url) return nullptr;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
}

} // namespace

VLibrary::VLibrary(const VPath& file) {
    Load(file);
}

VLibrary::VLibrary(const FSSpec& file) {
    Load(file);
}

VLibrary::~VLibrary() {
    Unload();
}

void VLibrary::Load(const VPath& file) {
    FSSpec spec{};
    file.GetFSSpec(&spec);
    Load(spec);
}

void VLibrary::Load(const FSSpec& file) {
    const FSSpec spec = file; // file may be our own
    Unload();

    FInfo info{};
    const bool plainFile = FSpGetFInfo(&spec, &info) == noErr;
    Way way = Way::None;
    if (plainFile)
        way = (info.fdFlags & kHasBundle) ? Way::Bundle : Way::Fragment;
    else if (GetSystemVersion() >= kFirstBundleSystemVersion)
        way = Way::Bundle;

    fKind = kLibraryNothing;
    if (way == Way::Bundle) {
        CFBundleRef bundle = MakeBundle(spec);
        if (!bundle) {
            way = Way::FailedBundle;
        } else if (CFBundleLoadExecutable(bundle)) {
            fBundle = bundle;
            fKind = kLibraryBundle;
        } else {
            CFRelease(bundle);
        }
    }

    if (fKind == kLibraryNothing &&
        (way == Way::Fragment || (way == Way::FailedBundle && plainFile))) {
        static const uint8_t kNoName[1] = {0};
        CFragConnectionID connection = nullptr;
        Ptr mainAddr = nullptr;
        Str255 message;
        if (GetDiskFragment(&spec, 0, 0, kNoName, kReferenceCFrag, &connection, &mainAddr,
                            message) == noErr &&
            connection) {
            fConnection = connection;
            fKind = kLibraryFragment;
        }
    }

    if (spec.name[0] > 0) fFile = new VFile(spec, 0, 0);
}

bool VLibrary::IsLoaded() const {
    return (fKind == kLibraryFragment && fConnection) || (fKind == kLibraryBundle && fBundle);
}

void* VLibrary::GetSymbol(const VString& name) const {
    if (!IsLoaded()) return nullptr;
    // A clipped name could resolve to some other export.
    if (name.GetLength() > kMaxSymbolNameLength) return nullptr;
    Str255 symbol;
    name.ToPString(symbol, kMaxSymbolNameLength, kCharSetMac);

    if (fKind == kLibraryFragment) {
        Ptr address = nullptr;
        CFragSymbolClass cls = kDataCFragSymbol;
        if (FindSymbol(fConnection, symbol, &address, &cls) != noErr || !IsFunctionClass(cls))
            return nullptr;
        return address;
    }
    CFStringRef cfName = CFStringCreateWithPascalString(nullptr, symbol, kCFStringEncodingMacRoman);
    if (!cfName) return nullptr;
    void* address = CFBundleGetFunctionPointerForName(fBundle, cfName);
    CFRelease(cfName);
    return address;
}

void* VLibrary::GetSymbolByCString(const char* name) const {
    if (!name || std::strlen(name) > kMaxSymbolNameLength) return nullptr;
    // Length byte, characters and the terminator the string keeps.
    uint8_t buffer[kMaxSymbolNameLength + 2] = {0};
    VMacStrInMem text(buffer, kMaxSymbolNameLength);
    if (!text.FromMacCString(name)) return nullptr;
    return GetSymbol(text);
}

void VLibrary::Unload() {
    fLastError = 0;
    if (fKind == kLibraryFragment) {
        if (CloseConnection(&fConnection) != noErr) fLastError = kErrLibraryClose;
        fConnection = nullptr;
    } else if (fKind == kLibraryBundle && fBundle) {
        // The bundle's code stays loaded in the process; only our reference goes.
        CFRelease(fBundle);
        fBundle = nullptr;
    }
    fKind = kLibraryNothing;
    delete fFile;
    fFile = nullptr;
}
