// Code libraries loaded from a file: a bundle through the bundle services, else a code
// fragment, with their exported functions found by name.
#pragma once

#include <kzmac/CFBundle.h>
#include <kzmac/CodeFragments.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VFile;
class VPath;
class VString;

enum VLibraryKind : int32_t {
    kLibraryBundle = 0,
    kLibraryFragment = 1,
    kLibraryNothing = 2,
};

constexpr int32_t kErrLibraryClose = 800;
// Systems from this version on load a folder as a bundle.
constexpr int32_t kFirstBundleSystemVersion = 0x0A00;
constexpr int32_t kMaxSymbolNameLength = 255;

class VLibrary : public VObject {
public:
    explicit VLibrary(const VPath& file);
    explicit VLibrary(const FSSpec& file);
    ~VLibrary() override;
    VLibrary(const VLibrary&) = delete;
    VLibrary& operator=(const VLibrary&) = delete;

    void Load(const VPath& file);
    void Load(const FSSpec& file);
    bool IsLoaded() const;
    // Functions only: a data export answers null, as does a name too long to be a symbol.
    void* GetSymbol(const VString& name) const;
    void* GetSymbolByCString(const char* name) const;
    void Unload();

    int32_t GetLastError() const { return fLastError; }
    VLibraryKind GetKind() const { return fKind; }
    // The library's file while loaded from a named FSSpec, else null.
    const VFile* GetFile() const { return fFile; }

private:
    VFile* fFile = nullptr; // owned
    int32_t fLastError = 0;
    CFragConnectionID fConnection = nullptr;
    CFBundleRef fBundle = nullptr;
    VLibraryKind fKind = kLibraryNothing;
};
