/*
 * Loads shared objects through the dynamic loader, finds their symbols and tells functions from
 * data. The handle from OpenCode is what FindCodeSymbol searches and CloseCode gives back;
 * addresses found through it must not be used once the object is unloaded. Failures come back as
 * null, false or an empty string, and OpenCode also fills in an error text.
 */
#include "CodeLoading.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <climits>
#include <cstdlib>

namespace kzplat::os {

void* OpenCode(const std::string& absolutePath, std::string& error) {
    error.clear();
    // A name without a slash would make the loader search its own folders.
    if (absolutePath.empty() || absolutePath[0] != '/') {
        error = "not an absolute path";
        return nullptr;
    }
    // Clears any older message, so that the one read below belongs to this call.
    dlerror();
    void* code = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!code) {
        const char* msg = dlerror();
        error = msg ? msg : "cannot load";
    }
    return code;
}

void* FindCodeSymbol(void* code, const char* name, SymbolKind& kind) {
    kind = SymbolKind::None;
    if (!code || !name || !*name) return nullptr;
    dlerror();
    void* address = dlsym(code, name);
    if (!address) return nullptr;

    link_map* own = nullptr;
    if (dlinfo(code, RTLD_DI_LINKMAP, &own) != 0 || !own) return nullptr;
    Dl_info info{};
    link_map* holder = nullptr;
    // dlsym also searches the object's dependencies; a symbol that another object holds is refused
    // here.
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) ||
        holder != own)
        return nullptr;
    void* entry = nullptr;
    if (!dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry) return nullptr;
    const auto* sym = static_cast<const ElfW(Sym)*>(entry);
    switch (ELF64_ST_TYPE(sym->st_info)) {
    case STT_FUNC:
    case STT_GNU_IFUNC:
        kind = SymbolKind::Function;
        break;
    case STT_OBJECT:
    case STT_COMMON:
        kind = SymbolKind::Data;
        break;
    default:
        return nullptr;
    }
    return address;
}

bool CloseCode(void* code) {
    return code && dlclose(code) == 0;
}

std::string CanonicalPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) return {};
    return buffer;
}

} // namespace kzplat::os
