// Resources and resource files, each function one call of a host resource service.
#include <cstring>

#include "LibraryState.h"
#include "ResourceServices.h"

namespace {

using namespace kzpa::resources;

// The size of an entry of the name list: a length-byte name of up to 31 characters.
constexpr int32_t kNameEntrySize = 32;

#ifndef KZ_PLUGIN_API_NEWER
void SetName(EngineBlock& block, const char* name) {
    block.fName[0] = 0;
    if (name) FromUserString(name, block.fName);
}

// Opening and creating: the path as a length-byte Mac string followed by a zero byte, sent by
// the address of its first character.
int16_t OpenOrCreate(ResourceService service, const char* filePath) {
    uint8_t path[257] = {};
    if (filePath) FromUserString(filePath, path);
    path[1 + path[0]] = 0;
    return kzpa::resources::OpenOrCreate<EngineBlock>(service, path + 1);
}

int16_t Create(EngineBlock& block, int16_t id, const char* name) {
    SetName(block, name);
    return kzpa::resources::Create(block, id);
}
#endif

// The resource's bytes into data (when not null); their count, 0 without a resource.
int32_t CopyResource(ResourceService service, EngineBlock& block, void* data) {
    block.fHandle = nullptr;
    kzpa::SendKeepError(service, block);
    return block.fHandle ? ToUserData(block.fHandle, data) : 0;
}

void SendHandle(ResourceService service, int16_t resfile, PA_Handle handle, uint8_t manyToOne = 0) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    block.fHandle = handle;
    block.fManyToOne = manyToOne;
    kzpa::SendKeepError(service, block);
}

// The host hands the id and kind lists out as the resource file stores them, big-endian; the
// plug-in receives them in its processor's order.
uint32_t BigEndian(const char* bytes, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
}

// A list the host answers in a new handle: its elements of `size` bytes into the caller's array
// (each through `copy`), the handle freed, the count answered.
template <typename Copy>
int32_t TakeList(ResourceService service, EngineBlock& block, int32_t size, Copy copy) {
    block.fHandle = nullptr;
    kzpa::Send(service, block);
    const int16_t error = block.fError;
    int32_t count = 0;
    if (block.fHandle) {
        const int32_t bytes = kzpa::LiveHandleSize(block.fHandle);
        count = bytes > 0 ? bytes / size : 0;
        for (int32_t i = 0; i < count; ++i)
            copy(i, *block.fHandle + static_cast<size_t>(i) * size);
        PA_DisposeHandle(block.fHandle);
    }
    sErrorCode = error;
    return count;
}

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
int16_t PA_OpenResFile(const char* filePath) {
    return OpenOrCreate(kOpenResFile, filePath);
}

int16_t PA_CreateResFile(const char* filePath) {
    return OpenOrCreate(kCreateResFile, filePath);
}
#endif

int16_t PA_GetDatabaseResFile() {
    EngineBlock block = FileBlock<EngineBlock>(0);
    kzpa::Send(kStructureResFile, block);
    sErrorCode = eER_NoErr;
    return block.fTable;
}

void PA_UseResFile(int16_t resfile) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    kzpa::SendKeepError(kUseResFile, block);
}

void PA_UpdateResFile(int16_t resfile) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    kzpa::Send(kUpdateResFile, block);
    sErrorCode = eER_NoErr;
}

void PA_CloseResFile(int16_t resfile) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    kzpa::SendKeepError(kCloseResFile, block);
}

int16_t PA_GetUniqueResID(int16_t resfile, uint32_t kind) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, 0);
    kzpa::SendKeepError(kUniqueResourceId, block);
    return static_cast<int16_t>(block.fParam2);
}

#ifndef KZ_PLUGIN_API_NEWER
int16_t PA_CreateResource(int16_t resfile, uint32_t kind, int16_t id, const char* name,
                          const void* data, int32_t len) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    block.fHandle = FromUserData(data, len);
    return Create(block, id, name);
}

int16_t PA_CreateResourceFromHandle(int16_t resfile, uint32_t kind, int16_t id, const char* name,
                                    PA_Handle handle) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    block.fHandle = handle;
    return Create(block, id, name);
}
#endif

void PA_RemoveResourceByID(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kRemoveResource, block);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_RemoveResourceByName(int16_t resfile, uint32_t kind, const char* name) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, 0);
    SetName(block, name);
    kzpa::SendKeepError(kRemoveResource, block);
}
#endif

int32_t PA_GetResource(int16_t resfile, uint32_t kind, int16_t id, void* data) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    return CopyResource(kGetResource, block, data);
}

PA_Handle PA_GetResourceHandle(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kGetResource, block);
    return block.fHandle;
}

void PA_SetResource(int16_t resfile, uint32_t kind, int16_t id, const void* data, int32_t len) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kGetResource, block);
    // A resource that does not exist is not created.
    if (sErrorCode != 0 || !block.fHandle || !data) return;
    if (!PA_SetHandleSize(block.fHandle, len)) return;
    if (kzpa::LiveHandleSize(block.fHandle) < len) return;
    char* bytes = PA_LockHandle(block.fHandle);
    if (bytes) PA_MoveBlock(data, bytes, len);
    PA_UnlockHandle(block.fHandle);
    block.fError = 0;
    kzpa::SendKeepError(kWriteResource, block);
}

void PA_WriteResourceHandle(int16_t resfile, PA_Handle handle) {
    SendHandle(kWriteResource, resfile, handle);
}

uint8_t PA_LockResource(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    block.fManyToOne = 1;
    kzpa::SendKeepError(kGetResource, block);
    return block.fManyToOne == 0 ? 1 : 0;
}

void PA_UnlockResource(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kUnlockResource, block);
}

void PA_LockResourceHandle(int16_t resfile, PA_Handle handle) {
    SendHandle(kLockResource, resfile, handle, 1);
}

void PA_UnlockResourceHandle(int16_t resfile, PA_Handle handle) {
    SendHandle(kLockResource, resfile, handle, 0);
}

void PA_ReleaseResource(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kReleaseResource, block);
}

void PA_ReleaseResourceHandle(int16_t resfile, PA_Handle handle) {
    SendHandle(kReleaseResource, resfile, handle);
}

void PA_DetachResource(int16_t resfile, PA_Handle handle) {
    SendHandle(kDetachResource, resfile, handle);
}

int32_t PA_GetIndexedResource(int16_t resfile, uint32_t kind, int16_t index, void* data) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, index);
    return CopyResource(kGetIndexedResource, block, data);
}

int32_t PA_CountResources(int16_t resfile, uint32_t kind) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, 0);
    kzpa::SendKeepError(kCountResources, block);
    return static_cast<int32_t>(block.fParam3);
}

int32_t PA_CountResourceKinds(int16_t resfile) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    kzpa::SendKeepError(kCountResourceKinds, block);
    return static_cast<int32_t>(block.fParam3);
}

uint32_t PA_GetIndexedResourceKind(int16_t resfile, int16_t index) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    block.fParam3 = index;
    kzpa::SendKeepError(kIndexedResourceKind, block);
    return static_cast<uint32_t>(block.fParam1);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_GetResourceName(int16_t resfile, uint32_t kind, int16_t id, char* name) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kResourceName, block);
    if (sErrorCode == 0 && name) ToUserString(block.fName, name);
}
#endif

int32_t PA_GetResourceSize(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    kzpa::SendKeepError(kResourceName, block);
    return static_cast<int32_t>(block.fParam3);
}

#ifndef KZ_PLUGIN_API_NEWER
void PA_SetResourceName(int16_t resfile, uint32_t kind, int16_t id, const char* name) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, id);
    SetName(block, name);
    kzpa::SendKeepError(kSetResourceName, block);
}
#endif

int32_t PA_GetResourceTimeStamp(int16_t resfile, uint32_t kind, int16_t id) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    block.fLongint = static_cast<int32_t>(kind);
    block.fShort = id;
    kzpa::SendKeepError(kResourceTimeStamp, block);
    return static_cast<int32_t>(block.fParam1);
}

int32_t PA_GetResourceIDList(int16_t resfile, uint32_t kind, int16_t* ids) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, 0);
    return TakeList(kResourceIdList, block, sizeof(int16_t), [ids](int32_t i, const char* entry) {
        if (ids) ids[i] = static_cast<int16_t>(BigEndian(entry, 2));
    });
}

int32_t PA_GetResourceKindList(int16_t resfile, uint32_t* kinds) {
    EngineBlock block = FileBlock<EngineBlock>(resfile);
    return TakeList(kResourceKindList, block, sizeof(uint32_t),
                    [kinds](int32_t i, const char* entry) {
                        if (kinds) kinds[i] = BigEndian(entry, 4);
                    });
}

namespace {

// The name list: each 32-byte entry copied out first (the conversion is a host call), then
// written into the next entry of the caller's buffer by `convert`.
template <class Char, class Convert>
int32_t TakeNameList(int16_t resfile, uint32_t kind, Char* names, Convert convert) {
    EngineBlock block = ResourceBlock<EngineBlock>(resfile, kind, 0);
    return TakeList(kResourceNameList, block, kNameEntrySize,
                    [names, convert](int32_t i, const char* entry) {
                        if (!names) return;
                        uint8_t name[kNameEntrySize];
                        std::memcpy(name, entry, sizeof name);
                        // Each entry is a name of up to 31 characters.
                        if (name[0] > kNameEntrySize - 1) name[0] = kNameEntrySize - 1;
                        convert(name, names + static_cast<size_t>(i) * kNameEntrySize);
                    });
}

} // namespace

#ifndef KZ_PLUGIN_API_NEWER
int32_t PA_GetResourceNameList(int16_t resfile, uint32_t kind, char* names) {
    return TakeNameList(resfile, kind, names, [](const uint8_t* name, char* dest) {
        char converted[256] = {};
        ToUserString(name, converted);
        std::memcpy(dest, converted, kNameEntrySize);
    });
}
#else
int32_t PA_GetResourceNameList(int16_t resfile, uint32_t kind, PA_Unichar* names) {
    return TakeNameList(resfile, kind, names, [](const uint8_t* name, PA_Unichar* dest) {
        kzpa::FromMacName(name, kNameEntrySize - 1, dest, kNameEntrySize);
    });
}
#endif
