// Code fragments are ELF shared objects. A connection id is a number handed out here, so a
// stale or forged id is refused without being dereferenced.
#include <kzmac/CodeFragments.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "../os/posix/CodeLoading.h"
#include "FileState.h"

namespace {

// Loads shared objects from disk, hands out numbered connections to them, looks up symbols through
// those numbers and unloads the code again. GetDiskFragment turns a file spec into a canonical
// path, opens the code and records it in a process-wide table; FindSymbol and CloseConnection
// start from that table, so an id works only between a successful load and its close. The name
// below is the symbol that a load reports as the main address.
constexpr char kMainEntryName[] = "__cfmMain";

// Holds the handle that CloseConnection must close and the canonical path that kFindCFrag searches
// for. Several connections may share one path.
struct Connection {
    void* code;
    std::string path;
};

std::map<uintptr_t, Connection>& Connections() {
    static std::map<uintptr_t, Connection> live;
    return live;
}

// Counts up before each use, so the first id is 1 and a null id never matches an entry. Closed
// numbers are not handed out again.
uintptr_t& LastConnectionNumber() {
    static uintptr_t last = 0;
    return last;
}

// Writes a Pascal string and cuts the text at 255 bytes, the most its length byte can express.
void SetMessage(unsigned char* out, const std::string& text) {
    if (!out) return;
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

bool AlreadyConnected(const std::string& path) {
    for (const auto& [id, c] : Connections())
        if (c.path == path) return true;
    return false;
}

} // namespace

extern "C" {

OSErr GetDiskFragment(const FSSpec* fileSpec, uint32_t offset, uint32_t length, ConstStr63Param,
                      CFragLoadOptions options, CFragConnectionID* connID, Ptr* mainAddr,
                      Str255 errMessage) {
    using namespace kzplat;
    // Outputs are cleared before any check, so each error return leaves null results and an empty
    // message unless the loader supplies one.
    SetMessage(errMessage, "");
    if (connID) *connID = nullptr;
    if (mainAddr) *mainAddr = nullptr;
    if (!fileSpec || !connID || offset != 0 || length != 0) return paramErr;
    if (options != kReferenceCFrag && options != kFindCFrag && options != kPrivateCFragCopy)
        return paramErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(fileSpec, &ref);
    if (err != noErr) return err;
    std::string vpath;
    os::FileStat st;
    err = files::ResolveRef(&ref, vpath, st);
    if (err != noErr) return err;
    if (st.IsDir()) return cfragFragmentFormatErr;
    // Different spellings of a path must compare equal in AlreadyConnected, hence the canonical
    // form.
    const std::string path = os::CanonicalPath(files::ToReal(vpath));
    if (path.empty()) return fnfErr;
    // kFindCFrag succeeds only for code that is already connected, but it still opens the code and
    // gets an id of its own, to be closed separately.
    if (options == kFindCFrag && !AlreadyConnected(path)) return cfragNoLibraryErr;

    std::string error;
    void* code = os::OpenCode(path, error);
    if (!code) {
        SetMessage(errMessage, error);
        return cfragFragmentFormatErr;
    }
    try {
        const uintptr_t number = ++LastConnectionNumber();
        Connections().emplace(number, Connection{code, path});
        *connID = reinterpret_cast<CFragConnectionID>(number);
    } catch (...) {
        // Recording the connection can run out of memory. The code is closed again because no id
        // exists through which the caller could do it.
        os::CloseCode(code);
        return memFullErr;
    }
    if (mainAddr) {
        // A fragment whose main symbol is not a function still loads with noErr; its main address
        // is just null.
        os::SymbolKind kind;
        void* entry = os::FindCodeSymbol(code, kMainEntryName, kind);
        *mainAddr = kind == os::SymbolKind::Function ? static_cast<Ptr>(entry) : nullptr;
    }
    return noErr;
}

// The id is checked before the name, so a closed connection gives cfragConnectionIDErr even with
// an empty name. Any symbol that is not a function is classed as data.
OSErr FindSymbol(CFragConnectionID connID, ConstStr255Param symName, Ptr* symAddr,
                 CFragSymbolClass* symClass) {
    if (symAddr) *symAddr = nullptr;
    auto it = Connections().find(reinterpret_cast<uintptr_t>(connID));
    if (it == Connections().end()) return cfragConnectionIDErr;
    if (!symName || symName[0] == 0) return paramErr;
    const std::string name(reinterpret_cast<const char*>(symName + 1), symName[0]);
    kzplat::os::SymbolKind kind;
    void* address = kzplat::os::FindCodeSymbol(it->second.code, name.c_str(), kind);
    if (!address) return cfragNoSymbolErr;
    if (symAddr) *symAddr = static_cast<Ptr>(address);
    if (symClass) {
        *symClass = kDataCFragSymbol;
        if (kind == kzplat::os::SymbolKind::Function) *symClass = kCodeCFragSymbol;
    }
    return noErr;
}

OSErr CloseConnection(CFragConnectionID* connID) {
    if (!connID) return paramErr;
    auto it = Connections().find(reinterpret_cast<uintptr_t>(*connID));
    if (it == Connections().end()) return cfragConnectionIDErr;
    const bool closed = kzplat::os::CloseCode(it->second.code);
    // The entry goes even when closing failed, so the id can't be used or closed twice. The handle
    // is read from the entry, so closing comes first.
    Connections().erase(it);
    if (!closed) return cfragConnectionIDErr;
    return noErr;
}

} // extern "C"
