// Bundles over the File Manager's paths and the native loader. The executable must lie inside
// the bundle's folder once links are resolved, and the loader is only ever given that
// absolute path, so no code comes from anywhere the caller did not name.
#include <kzmac/CFBundle.h>
#include <kzmac/StoredFields.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "../os/posix/CodeLoading.h"
#include "CFInternal.h"
#include "CFText.h"
#include "FileState.h"
#include "InfoPlist.h"

namespace {

using kzplat::cf::Object;

constexpr CFTypeID kBundleTypeID = 31;
constexpr char kInfoPlistPath[] = "/Contents/Info.plist";
constexpr char kExecutableFolder[] = "/Contents/MacOS/";
constexpr char kExecutableKey[] = "CFBundleExecutable";
constexpr char kIdentifierKey[] = "CFBundleIdentifier";
constexpr char kPackageTypeKey[] = "CFBundlePackageType";
constexpr char kSignatureKey[] = "CFBundleSignature";
constexpr uint32_t kDefaultPackageType = 0x424E444C; // 'BNDL'
constexpr uint32_t kUnknownSignature = 0x3F3F3F3F;   // '????'

struct BundleInfo {
    std::string folder; // canonical real path
    std::string identifier;
    std::string executable;
    std::string packageType;
    std::string signature;
    void* code = nullptr; // stays loaded for the rest of the process
};

struct Bundle : Object {
    BundleInfo* info;
};

std::vector<Bundle*>& Bundles() {
    static std::vector<Bundle*> live;
    return live;
}

void FinalizeBundle(Object* obj) {
    auto* b = static_cast<Bundle*>(obj);
    auto& all = Bundles();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == b) {
            all.erase(it);
            break;
        }
    delete b->info;
}

Bundle* LiveBundle(CFBundleRef ref) {
    return static_cast<Bundle*>(kzplat::cf::Live(ref, kBundleTypeID));
}

CFBundleRef Ref(Bundle* b) {
    return reinterpret_cast<CFBundleRef>(static_cast<Object*>(b));
}

// The folder name without its extension, the executable's name when Info.plist has none.
std::string DefaultExecutable(const std::string& folder) {
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

bool IsOneComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool Load(BundleInfo& info) {
    if (info.code) return true;
    if (!IsOneComponent(info.executable)) return false;
    const std::string path =
        kzplat::os::CanonicalPath(info.folder + kExecutableFolder + info.executable);
    if (path.empty() || path.compare(0, info.folder.size() + 1, info.folder + "/") != 0)
        return false;
    kzplat::os::FileStat st;
    if (kzplat::os::Stat(path, st) != noErr || st.IsDir()) return false;
    std::string error;
    info.code = kzplat::os::OpenCode(path, error);
    return info.code != nullptr;
}

void* Symbol(CFBundleRef bundle, CFStringRef name, kzplat::os::SymbolKind wanted) {
    Bundle* b = LiveBundle(bundle);
    std::string symbol;
    if (!b || !kzplat::cf::StringToUTF8(name, symbol) || symbol.empty() || !Load(*b->info))
        return nullptr;
    kzplat::os::SymbolKind kind;
    void* address = kzplat::os::FindCodeSymbol(b->info->code, symbol.c_str(), kind);
    return kind == wanted ? address : nullptr;
}

// A four-byte Mac Roman code, or the fallback.
uint32_t CodeOfText(const std::string& text, uint32_t fallback) {
    if (text.size() != 4) return fallback;
    for (unsigned char c : text)
        if (c >= 0x80) return fallback;
    return LoadU32BE(text.data());
}

} // namespace

extern "C" {

CFTypeID CFBundleGetTypeID(void) {
    return kBundleTypeID;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    using namespace kzplat;
    std::string vpath;
    if (!cf::URLPath(bundleURL, vpath)) return nullptr;
    const std::string folder = os::CanonicalPath(files::ToReal(vpath));
    os::FileStat st;
    if (folder.empty() || os::Stat(folder, st) != noErr || !st.IsDir()) return nullptr;
    for (Bundle* b : Bundles())
        if (b->info->folder == folder) {
            CFRetain(Ref(b));
            return Ref(b);
        }

    auto* info = new (std::nothrow) BundleInfo;
    if (!info) return nullptr;
    try {
        info->folder = folder;
        std::map<std::string, std::string> keys;
        std::vector<uint8_t> bytes;
        if (os::ReadWholeFile(folder + kInfoPlistPath, bytes) == noErr &&
            bundles::ReadInfoPlistStrings(std::string(bytes.begin(), bytes.end()), keys)) {
            info->identifier = keys[kIdentifierKey];
            info->executable = keys[kExecutableKey];
            info->packageType = keys[kPackageTypeKey];
            info->signature = keys[kSignatureKey];
        }
        if (info->executable.empty()) info->executable = DefaultExecutable(folder);
        Bundles().reserve(Bundles().size() + 1);
        Bundle* b = cf::Make<Bundle>(kBundleTypeID, FinalizeBundle);
        if (!b) {
            delete info;
            return nullptr;
        }
        b->info = info;
        Bundles().push_back(b);
        return Ref(b);
    } catch (...) {
        delete info;
        return nullptr;
    }
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
    std::string id;
    if (!kzplat::cf::StringToUTF8(bundleID, id) || id.empty()) return nullptr;
    for (Bundle* b : Bundles())
        if (b->info->identifier == id) return Ref(b);
    return nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
    Bundle* b = LiveBundle(bundle);
    return b && Load(*b->info);
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
    return Symbol(bundle, functionName, kzplat::os::SymbolKind::Function);
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
    return Symbol(bundle, symbolName, kzplat::os::SymbolKind::Data);
}

void CFBundleGetPackageInfo(CFBundleRef bundle, uint32_t* packageType, uint32_t* packageCreator) {
    Bundle* b = LiveBundle(bundle);
    if (!b) return;
    if (packageType) *packageType = CodeOfText(b->info->packageType, kDefaultPackageType);
    if (packageCreator) *packageCreator = CodeOfText(b->info->signature, kUnknownSignature);
}

} // extern "C"
