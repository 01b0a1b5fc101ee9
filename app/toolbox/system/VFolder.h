// Folders: the parent of an unresolved file or folder, named by a colon path ending in ':'.
#pragma once

#include "toolbox/system/VFile.h"

class VFolder_Mac : public VFileObject_Mac {
public:
    explicit VFolder_Mac(VFolder* owner) : fOwner(owner) {}
    VObject* GetOwner() const override;

private:
    VFolder* fOwner;
};

class VFolder : public VPath {
public:
    VFolder();
    explicit VFolder(const VString& path);
    explicit VFolder(const FSRef& ref);
    VFolder(const VFolder& other);
    ~VFolder() override = default;
    VFolder& operator=(const VFolder&) = delete;

    bool Exists() override;
    // Asked from the system each time; the stored path text when the folder is unresolved.
    void GetFullPath(VString& out) const override;
    VFolder* GetParentFolder() const override;
    bool IsFolder() const override { return true; }
    void GetFSSpec(FSSpec* out) const override;
    bool GetPosixPath(VString& out) const override;
    int32_t MakeWritable() override;
    bool IsWritable() override;

    const VFolder_Mac& GetSystem() const { return fSystem; }
    VFolder_Mac& GetSystem() { return fSystem; }

private:
    void EnsureTrailingColon();

    VFolder_Mac fSystem;
};
