// Resource files: data addressed by a four-character type and a 16-bit id, and the indexed
// strings that every user-visible text goes through.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/CharSetCode.h"
#include "toolbox/core/VResourceReader.h"
#include "toolbox/core/VStack.h"

class VArrayLong;
class VArrayString;
class VArrayWord;
class VString;

constexpr ResType kResTypeString = 0x53545220;     // 'STR '
constexpr ResType kResTypeStringList = 0x53545223; // 'STR#'
constexpr ResType kResTypePicture = 0x50494354;    // 'PICT'

// A resource file's reference number when it has no file.
constexpr int16_t kNoResFile = -1;
// Update on a resource file that has no file.
constexpr int32_t kErrNoResFile = 401;
// The string cache's id when no list is cached.
constexpr int16_t kNoCachedList = -1;

class VResourceFile : public VResourceReader {
public:
    // The first resource file to come to life installs the string resources of the strings.
    VResourceFile();
    ~VResourceFile() override;
    VResourceFile(const VResourceFile&) = delete;
    VResourceFile& operator=(const VResourceFile&) = delete;

    // id -1 takes a fresh id. A resource of the same type and id is replaced. name may be
    // null (no name), data null (the new resource's bytes are not set). The id, or -1.
    virtual int16_t AddResource(ResType type, int16_t id, const VString* name, const void* data,
                                int32_t length) = 0;
    // Adds the memory-manager handle's bytes, then disposes of the handle and nulls the
    // caller's reference.
    virtual int16_t AddResourceFromHandle(Handle& handle, ResType type, int16_t id,
                                          const VString* name);
    virtual bool RemoveNamedResource(ResType type, const VString& name) = 0;
    virtual bool RemoveResource(ResType type, int16_t id) = 0;
    // The handle stays the caller's.
    virtual bool RemoveResourceHandle(Handle resource) = 0;
    // GetResource, GetIdByCName, LockResource, UnlockResource, GetResourceSize and
    // ReleaseResourceHandle come from VResourceReader.
    // A name that is the decimal text of a 16-bit number names that id.
    virtual Handle GetNamedResource(ResType type, const VString& name, bool* isCopy) = 0;
    virtual int16_t GetIdByName(ResType type, const VString& name) = 0;
    // -1 when there is none.
    virtual int16_t GetIdByPName(ResType type, const uint8_t* name) = 0;
    // index from 1; -1 when there is none.
    virtual int16_t GetIdByIndex(ResType type, int16_t index) = 0;
    virtual int16_t GetResourceId(Handle resource) = 0;
    // The arrays are the caller's; null without a file or without the memory for them.
    // Element n is the n-th type.
    virtual VArrayLong* GetTypes() = 0;
    virtual int16_t GetUniqueId(ResType type) = 0;
    // Element n is the name of the n-th resource of the type.
    virtual VArrayString* GetResourceNames(ResType type) = 0;
    // Element n is the id of the n-th resource of the type.
    virtual VArrayWord* GetResourceIds(ResType type) = 0;
    virtual void ReleaseResource(ResType type, int16_t id) = 0;
    // Writes the file's changes; the Resource Manager's error, or kErrNoResFile.
    virtual int32_t Update() = 0;
    virtual Handle GetIndResource(ResType type, int16_t index, bool* isCopy) = 0;
    virtual void GetResourceNameOf(VString& name, Handle resource) = 0;
    virtual void GetResourceName(VString& name, ResType type, int16_t id) = 0;
    virtual bool IsOpen() const = 0;
    virtual int16_t CountResources(ResType type) = 0;
    // True when the handle now holds at least size bytes.
    virtual bool SetResourceSize(Handle resource, int32_t size) = 0;
    // The handle, now the memory manager's, or null.
    virtual Handle DetachResource(Handle resource) = 0;
    virtual void WriteResource(Handle resource) = 0;
    virtual Handle GetResourceByPName(ResType type, const uint8_t* name, bool* isCopy) = 0;
    virtual Handle GetResourceByCName(ResType type, const char* name, bool* isCopy) = 0;
    virtual int32_t GetResourceSizeOnDisk(ResType type, int16_t id) = 0;
    // True when every resource of the type went, also when there was none.
    virtual bool RemoveAllResources(ResType type) = 0;
    virtual void SetResourceName(ResType type, int16_t id, const VString& name) = 0;
    virtual bool HasResource(ResType type, int16_t id) = 0;
    // In pairs around code that must see this file as the current resource file.
    virtual void BeginUse();
    virtual void EndUse();
    virtual CharSetCode GetCharSet() const = 0;
    // Answers the datum it replaces.
    virtual int32_t SetUserData(int32_t datum);

    // Item index of 'STR#' id, or the 'STR ' resource id when index <= 0. A missing resource
    // or item leaves target empty.
    void GetIndString(VString& target, int16_t id, int16_t index);
    // A length-byte text ":id" or ":id,index" names a resource string; any other text is
    // taken as it is.
    void ResolveStringReference(VString& target, const uint8_t* text);
    // The array then holds the strings of 'STR#' id and nothing else; a missing list empties
    // it. Without the memory for the strings the array stays as it was.
    void LoadStringList(int16_t id, VArrayString* array);
    // Adds the strings of 'STR#' id after the array's elements; a missing list, or running out
    // of memory, leaves the array as it was.
    void AppendStringList(int16_t id, VArrayString* array);

protected:
    void ClearStringCache();
    // Called before a handle stops being the file's, so the cache never keeps a stale one.
    void ForgetCachedList(Handle resource);

private:
    enum class ListAppend { Added, Missing, Failed };
    ListAppend AppendList(int16_t id, VArrayString& array);

    int32_t fUserData = 0;
    Handle fCachedList = nullptr;
    int16_t fCachedListId = kNoCachedList;
};

// The application's resource file (toolbox/core/ApplicationResFile.h) as a resource file; null
// without one.
VResourceFile* GetApplicationResFile();

// Over a Resource Manager file, by reference number.
class VMacResFile : public VResourceFile {
public:
    explicit VMacResFile(int16_t refNum);
    // Writes the file; it stays open.
    ~VMacResFile() override;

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
    void BeginUse() override;
    void EndUse() override;
    CharSetCode GetCharSet() const override;

    // Writes the previous file, which stays open, and forgets the string cache.
    void SetRefNum(int16_t refNum);
    int16_t GetRefNum() const { return fRefNum; }
    // Set: look-ups search this file and every file opened before it.
    void SetSearchChain(bool on) { fSearchChain = on; }
    bool GetSearchChain() const { return fSearchChain; }

private:
    // The entry of (type, id) without its data, in this file or the chain by the flag.
    Handle FindEntry(ResType type, int16_t id) const;
    // The index-th entry of the type without its data, in this file or the chain by the flag.
    Handle IndexedEntry(ResType type, int32_t index) const;
    // Removes the entry, when it is this file's, and disposes of its handle.
    bool RemoveEntry(Handle resource);

    bool fSearchChain = false;
    int16_t fRefNum;
    VWordStack fSavedFiles;
};
