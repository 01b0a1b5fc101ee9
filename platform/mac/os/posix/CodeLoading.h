// Loading native code: shared objects by absolute path, and their exported symbols.
// Internal to the stand-in layer.
#pragma once

#include <string>

namespace kzplat::os {

enum class SymbolKind { None, Function, Data };

// Loads the shared object at an absolute path (never searched for). Null with the loader's
// message in error when it cannot be loaded.
void* OpenCode(const std::string& absolutePath, std::string& error);
// A symbol defined by the object itself (not one of the libraries it depends on).
void* FindCodeSymbol(void* code, const char* name, SymbolKind& kind);
bool CloseCode(void* code);
// The canonical path (links resolved), or empty when the item does not exist.
std::string CanonicalPath(const std::string& path);

} // namespace kzplat::os
