// The open structure's resources behind the framework's resource-file interface. Every
// operation is done by the host on the structure file, with the structure's reference in fTable:
// through an engine request, or through the host's structure resource services, which also see
// the entries that plug-in requests skip. Without a structure (reference -1) every operation
// answers its empty value and sends nothing.
//
// Loaded list: a handle that GetResource, GetNamedResource (any form) or GetIndResource fetched
// and that the file had not loaded before is remembered once; releasing it through the object
// unlocks it (-439) before the release (-314). Handles loaded already are released without the
// unlock.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "KzPluginTypes.h"
#include "toolbox/system/VResourceFile.h"

class VDesignResFile final : public VResourceFile {
public:
    // Asks the host for the structure's references (-347).
    VDesignResFile();
    // The structure file is never this object's: nothing is closed.
    ~VDesignResFile() override;

    int16_t AddResource(ResType type, int16_t id, const VString* name, const void* data,
                        int32_t length) override;
    bool RemoveNamedResource(ResType type, const VString& name) override;
    bool RemoveResource(ResType type, int16_t id) override;
    bool RemoveResourceHandle(Handle resource) override;
    Handle GetResource(ResType type, int16_t id, bool* isCopy) override;
    Handle GetNamedResource(ResType type, const VString& name, bool* isCopy) override;
    int16_t GetIdByName(ResType type, const VString& name) override;
    int16_t GetIdByCName(ResType type, const char* name) override;
    int16_t GetIdByPName(ResType type, const uint8_t* name) override;
    // 0 when there is none or on error.
    int16_t GetIdByIndex(ResType type, int16_t index) override;
    int16_t GetResourceId(Handle resource) override;
    VArrayLong* GetTypes() override;
    int16_t GetUniqueId(ResType type) override;
    VArrayString* GetResourceNames(ResType type) override;
    VArrayWord* GetResourceIds(ResType type) override;
    void ReleaseResourceHandle(Handle resource) override;
    void ReleaseResource(ResType type, int16_t id) override;
    int32_t Update() override;
    Handle GetIndResource(ResType type, int16_t index, bool* isCopy) override;
    void GetResourceNameOf(VString& name, Handle resource) override;
    void GetResourceName(VString& name, ResType type, int16_t id) override;
    bool IsOpen() const override;
    int16_t CountResources(ResType type) override;
    void* LockResource(Handle resource) override;
    void UnlockResource(Handle resource) override;
    int32_t GetResourceSize(Handle resource) override;
    bool SetResourceSize(Handle resource, int32_t size) override;
    Handle DetachResource(Handle resource) override;
    void WriteResource(Handle resource) override;
    Handle GetResourceByPName(ResType type, const uint8_t* name, bool* isCopy) override;
    Handle GetResourceByCName(ResType type, const char* name, bool* isCopy) override;
    int32_t GetResourceSizeOnDisk(ResType type, int16_t id) override;
    bool RemoveAllResources(ResType type) override;
    void SetResourceName(ResType type, int16_t id, const VString& name) override;
    bool HasResource(ResType type, int16_t id) override;
    // Makes the structure current (-384), remembering the file that was; EndUse makes the last
    // remembered one current again and does nothing without one.
    void BeginUse() override;
    void EndUse() override;
    CharSetCode GetCharSet() const override { return kCharSetMac; }

    int16_t GetStructureRef() const { return fStructureRef; }
    int16_t GetSecondRef() const { return fSecondRef; }
    // Handles fetched by this object and not released through it.
    size_t CountLoaded() const { return fLoaded.size(); }

private:
    EngineBlock Request() const;
    Handle GetByPName(ResType type, const uint8_t* name, bool* isCopy);
    // Joins the loaded list unless already in it.
    void Remember(Handle resource);
    // Leaves the loaded list; false when it was not in it.
    bool Forget(Handle resource);

    std::vector<int16_t> fSavedFiles;
    int16_t fStructureRef = -1;
    int16_t fSecondRef = -1;
    uint8_t fOwner = 0;
    std::vector<Handle> fLoaded;
};
