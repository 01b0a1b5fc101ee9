// Folders: the parent of an unresolved file or folder, named by a colon path ending in ':'.
#pragma once

#include "toolbox/system/VPath.h"

// Special folder kinds, and the folder type that kind 1 is looked up by.
constexpr int32_t kDocumentsFolderKind = 0;
constexpr int32_t kExtensionsFolderKind = 1;
constexpr OSType kExtensionsFolderType = 0x656D707A; // 'empz'

class VFolder_Mac : public VFileObject_Mac {
public:
    explicit VFolder_Mac(VFolder* owner) : fOwner(owner) {}
    VObject* GetOwner() const override;
    int32_t Create() override;
    // Any other kind leaves the folder unresolved and answers 0.
    virtual int32_t SetFromSpecialFolder(int32_t kind);
    // name: a length-byte string (cut to 31 characters) or null.
    virtual int32_t SetFromVolumeAndDirectory(int16_t volume, int32_t directory,
                                              const uint8_t* name);

private:
    VFolder* fOwner;
};

class VFolder : public VPath {
public:
    VFolder();
    explicit VFolder(const VString& path);
    VFolder(const char* path, CharSetCode charSet);
    explicit VFolder(int32_t specialKind);
    explicit VFolder(const FSRef& ref);
    explicit VFolder(const FSSpec& spec);
    // Volume and directory 0 take the name as a path.
    VFolder(int16_t volume, int32_t directory, const VString* name);
    VFolder(const VFolder& other);
    ~VFolder() override;
    VFolder& operator=(const VFolder&) = delete;

    bool Exists() override;
    // The name from the catalog (the kept name of an unresolved folder, 208 without one).
    int32_t GetName(VString& out) const override;
    // Asked from the system each time, not the stored path text; ends with ':'.
    bool GetFullPath(VString& out) const override;
    VFolder* GetParentFolder() const override;
    bool IsFolder() const override { return true; }
    void GetFSSpec(FSSpec* out) const override;
    bool GetPosixPath(VString& out) const override;
    int32_t MakeWritable() override;
    bool IsWritable() override;

    // 217 for an existing folder without replace.
    int32_t Create(bool replace);
    void SetPath(const VString& path);

    const VFolder_Mac& GetSystem() const { return fSystem; }
    VFolder_Mac& GetSystem() { return fSystem; }

private:
    friend VFolder* CreateSubFolderObject(const VFolder& parent, const VString& name);

    void EnsureTrailingColon();
    void TakePathFromSystem();

    VObject* fAttached = nullptr;
    VFolder_Mac fSystem;
};

// The folder object of a name inside parent; nothing is created on disk. Null when it cannot
// be allocated.
VFolder* CreateSubFolderObject(const VFolder& parent, const VString& name);
// The folder of the whole path, every missing folder along it created; null on the first
// failure, the folders made so far left in place.
VFolder* CreateFolderPath(const VString& path);
// The folder's reference (when resolved) and the name give the child's reference.
bool MakeChildFSRef(const VFolder& folder, const VString& name, FSRef* ref, bool* isFolder);
