#include "SharedLibraries.h"

#include <dlfcn.h>

namespace kzplat::os {

// RTLD_LOCAL: the library's symbols serve the tables bound from it, not later loads.
SharedLibrary::SharedLibrary(const char* soname)
    : fHandle(soname && *soname ? ::dlopen(soname, RTLD_NOW | RTLD_LOCAL) : nullptr) {}

void* SharedLibrary::Symbol(const char* name) const {
    return fHandle ? ::dlsym(fHandle, name) : nullptr;
}

} // namespace kzplat::os
