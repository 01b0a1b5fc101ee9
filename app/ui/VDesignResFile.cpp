/*
 * Reads and edits the resources of the design structure by filling a request block and handing it
 * to the host. An operation starts from a fresh block made by Request and reads the answer back
 * from the same fields. Some requests go out through Send, others straight to the structure
 * service through Structure. fLoaded lists handles given out as resources, and decides whether a
 * release is preceded by an unlock. While fStructureRef is -1, the resource operations return at
 * once without asking the host.
 */
#include "ui/VDesignResFile.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "pluginhost/StructureResources.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/system/EngineCallback.h"

namespace {

constexpr int32_t kAddResource = 310;
constexpr int32_t kRemoveResource = 311;
constexpr int32_t kGetResource = 312;
constexpr int32_t kGetIndexedResource = 313;
constexpr int32_t kReleaseResource = 314;
constexpr int32_t kDetachResource = 315;
constexpr int32_t kWriteResource = 316;
constexpr int32_t kCountResources = 317;
constexpr int32_t kResourceInfo = 318;
constexpr int32_t kSetResourceInfo = 319;
constexpr int32_t kLockResource = 322;
constexpr int32_t kResourceLoading = 323;
constexpr int32_t kResourceIds = 324;
constexpr int32_t kResourceNames = 325;
constexpr int32_t kResourceTypes = 326;
constexpr int32_t kCloseResFile = 343;
constexpr int32_t kStructureResFile = 347;
constexpr int32_t kUpdateResFile = 348;
constexpr int32_t kUseResFile = 384;
constexpr int32_t kUniqueId = 392;
constexpr int32_t kUnlockResource = 439;

// Names to be stored, and names looked up for their id alone, are cut at 80 bytes; fetching a
// resource by name and removal by name take up to 255.
constexpr int32_t kNameMax = 80;
constexpr int32_t kLongNameMax = 255;
// The entries of the names list: a length-byte name in 32 bytes.
constexpr int32_t kListNameSize = 32;

// The selector constants are positive; this route negates them (310 goes out as -310), while
// Structure passes them on as they are.
void Send(int32_t selector, EngineBlock& block) {
    SendEngineRequest(-selector, block);
}

// The host's structure service of the selector, run directly.
void Structure(int32_t selector, EngineBlock& block) {
    ServeStructureResourceRequest(selector, block);
}

void SetName(EngineBlock& block, const VString* name, int32_t max) {
    block.fName[0] = 0;
    if (name) name->ToPString(block.fName, max, kCharSetMac);
}

void SetPName(EngineBlock& block, const uint8_t* name) {
    block.fName[0] = 0;
    if (!name) return;
    block.fName[0] = name[0];
    std::memcpy(block.fName + 1, name + 1, name[0]);
}

} // namespace

VDesignResFile::VDesignResFile() {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    // -1 means no file, so a field the host leaves untouched makes IsOpen answer false. On an
    // error neither field is taken over.
    block.fTable = -1;
    block.fField = -1;
    Send(kStructureResFile, block);
    if (block.fError == 0) {
        fStructureRef = block.fTable;
        fSecondRef = block.fField;
    }
}

VDesignResFile::~VDesignResFile() {
    // Only a file of its own would be closed here; the structure never is one.
    if (fOwner && fStructureRef != -1) {
        EngineBlock block = Request();
        Send(kCloseResFile, block);
    }
}

// The block is zeroed so that an answer field the host does not fill reads as 0 or null, which the
// callers return as nothing found.
EngineBlock VDesignResFile::Request() const {
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fTable = fStructureRef;
    return block;
}

void VDesignResFile::Remember(Handle resource) {
    if (!resource) return;
    // A handle is listed once, because Forget erases a single entry: one fetched twice is unlocked
    // once, at its first release.
    if (std::find(fLoaded.begin(), fLoaded.end(), resource) == fLoaded.end())
        fLoaded.push_back(resource);
}

bool VDesignResFile::Forget(Handle resource) {
    auto it = std::find(fLoaded.begin(), fLoaded.end(), resource);
    if (it == fLoaded.end()) return false;
    fLoaded.erase(it);
    return true;
}

bool VDesignResFile::IsOpen() const {
    return fStructureRef != -1 && fSecondRef != -1;
}

int16_t VDesignResFile::AddResource(ResType type, int16_t id, const VString* name, const void* data,
                                    int32_t length) {
    if (fStructureRef == -1) return -1;
    // The request carries a handle of its own, so the caller keeps its data; a negative length
    // counts as 0.
    Handle copy = NewHandle(std::max<int32_t>(length, 0));
    if (!copy) return -1;
    if (data && length > 0) std::memcpy(*copy, data, static_cast<size_t>(length));
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    // An id of -1 sets this flag, and the id returned is read back from the block, so callers must
    // use the result and not their argument.
    block.fManyToOne = id == -1 ? 1 : 0;
    SetName(block, name, kNameMax);
    block.fHandle = reinterpret_cast<PA_Handle>(copy);
    Send(kAddResource, block);
    if (block.fError != 0) {
        // After a failed request the copy still belongs to this method; after a successful one it
        // is left to the host.
        DisposeHandle(copy);
        return -1;
    }
    return static_cast<int16_t>(block.fParam2);
}

bool VDesignResFile::RemoveNamedResource(ResType type, const VString& name) {
    if (fStructureRef == -1) return false;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    SetName(block, &name, kLongNameMax);
    Structure(kRemoveResource, block);
    return block.fError == 0;
}

bool VDesignResFile::RemoveResource(ResType type, int16_t id) {
    if (fStructureRef == -1) return false;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    Structure(kRemoveResource, block);
    return block.fError == 0;
}

bool VDesignResFile::RemoveResourceHandle(Handle resource) {
    if (fStructureRef == -1 || !resource) return false;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    Structure(kRemoveResource, block);
    // Dropped only after a successful removal; otherwise the handle stays listed and a later
    // release still unlocks it.
    if (block.fError == 0) Forget(resource);
    return block.fError == 0;
}

Handle VDesignResFile::GetResource(ResType type, int16_t id, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (fStructureRef == -1) return nullptr;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    Structure(kGetResource, block);
    auto h = reinterpret_cast<Handle>(block.fHandle);
    // Listing the handle here is what makes ReleaseResourceHandle and ReleaseResource send an
    // unlock for it later. Null is ignored.
    Remember(h);
    return h;
}

// The name is first turned into an id, then the resource is fetched by that id. An id of 0 counts
// as not found, and an empty name is refused before the host is asked.
Handle VDesignResFile::GetByPName(ResType type, const uint8_t* name, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (fStructureRef == -1 || !name || name[0] == 0) return nullptr;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    SetPName(block, name);
    Structure(kResourceInfo, block);
    if (block.fError != 0 || block.fParam2 == 0) return nullptr;
    return GetResource(type, static_cast<int16_t>(block.fParam2), isCopy);
}

Handle VDesignResFile::GetNamedResource(ResType type, const VString& name, bool* isCopy) {
    Str255 pname;
    name.ToPString(pname, kLongNameMax, kCharSetMac);
    return GetByPName(type, pname, isCopy);
}

Handle VDesignResFile::GetResourceByPName(ResType type, const uint8_t* name, bool* isCopy) {
    return GetByPName(type, name, isCopy);
}

Handle VDesignResFile::GetResourceByCName(ResType type, const char* name, bool* isCopy) {
    Str255 pname = {0};
    // The length must fit in one byte, so longer text is cut at 255. The bytes are copied
    // unconverted, while GetNamedResource converts its text to the Mac character set.
    const size_t n = name ? std::min<size_t>(std::strlen(name), kLongNameMax) : 0;
    pname[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(pname + 1, name, n);
    return GetByPName(type, pname, isCopy);
}

int16_t VDesignResFile::GetIdByPName(ResType type, const uint8_t* name) {
    if (fStructureRef == -1) return 0;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    SetPName(block, name);
    // Cutting the length byte is enough, since bytes past it are not part of the string: a name of
    // 120 bytes is looked up by its first 80.
    if (block.fName[0] > kNameMax) block.fName[0] = kNameMax;
    Structure(kResourceInfo, block);
    return static_cast<int16_t>(block.fParam2);
}

int16_t VDesignResFile::GetIdByName(ResType type, const VString& name) {
    Str255 pname;
    name.ToPString(pname, kNameMax, kCharSetMac);
    return GetIdByPName(type, pname);
}

int16_t VDesignResFile::GetIdByCName(ResType type, const char* name) {
    Str255 pname = {0};
    const size_t n = name ? std::min<size_t>(std::strlen(name), kNameMax) : 0;
    pname[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(pname + 1, name, n);
    return GetIdByPName(type, pname);
}

int16_t VDesignResFile::GetIdByIndex(ResType type, int16_t index) {
    if (fStructureRef == -1) return 0;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = index;
    Structure(kGetIndexedResource, block);
    if (block.fError != 0 || !block.fHandle) return 0;
    // The indexed request answers with a handle, so a second request is needed for its id.
    return GetResourceId(reinterpret_cast<Handle>(block.fHandle));
}

int16_t VDesignResFile::GetResourceId(Handle resource) {
    if (fStructureRef == -1 || !resource) return 0;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    Structure(kResourceInfo, block);
    return static_cast<int16_t>(block.fParam2);
}

VArrayLong* VDesignResFile::GetTypes() {
    if (fStructureRef == -1) return nullptr;
    EngineBlock block = Request();
    Send(kResourceTypes, block);
    auto h = reinterpret_cast<Handle>(block.fHandle);
    if (block.fError != 0 || !h) {
        if (h) DisposeHandle(h);
        return nullptr;
    }
    // Four bytes per type: 12 bytes give 3 types, read at offsets 0, 4 and 8 into items 1 to 3.
    const int32_t count = static_cast<int32_t>(GetHandleSize(h) / 4);
    auto* types = new VArrayLong(count);
    // A different count means the array did not get its full size; the result is then null, not a
    // short list.
    if (types && types->GetCount() == count) {
        for (int32_t n = 1; n <= count; ++n) {
            // The host hands the list out big-endian.
            types->FromLong(static_cast<int32_t>(LoadU32BE(*h + 4 * (n - 1))), n);
        }
    } else {
        delete types;
        types = nullptr;
    }
    DisposeHandle(h);
    return types;
}

int16_t VDesignResFile::GetUniqueId(ResType type) {
    if (fStructureRef == -1) return 0;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    Send(kUniqueId, block);
    return block.fError == 0 ? static_cast<int16_t>(block.fParam2) : 0;
}

VArrayString* VDesignResFile::GetResourceNames(ResType type) {
    if (fStructureRef == -1) return nullptr;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    Structure(kResourceNames, block);
    auto h = reinterpret_cast<Handle>(block.fHandle);
    if (!h) return nullptr;
    const int32_t count = static_cast<int32_t>(GetHandleSize(h) / kListNameSize);
    auto* names = new VArrayString(count);
    if (names && names->GetCount() == count) {
        for (int32_t n = 1; n <= count; ++n) {
            uint8_t pname[kListNameSize];
            std::memcpy(pname, *h + kListNameSize * (n - 1), kListNameSize);
            // The length is held to the 31 bytes that follow it in the entry; a larger one would
            // make the conversion read past pname.
            pname[0] = std::min<uint8_t>(pname[0], kListNameSize - 1);
            auto* name = new VMacStr<63>;
            if (!name || !name->FromMacPString(pname)) {
                // One name that cannot be made drops the whole list, so callers get all the names
                // or null. The host's list is still disposed of below.
                delete name;
                delete names;
                names = nullptr;
                break;
            }
            names->SetStringPtr(name, n);
        }
    } else {
        delete names;
        names = nullptr;
    }
    DisposeHandle(h);
    return names;
}

VArrayWord* VDesignResFile::GetResourceIds(ResType type) {
    if (fStructureRef == -1) return nullptr;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    Structure(kResourceIds, block);
    auto h = reinterpret_cast<Handle>(block.fHandle);
    if (!h) return nullptr;
    const int32_t count = static_cast<int32_t>(GetHandleSize(h) / 2);
    auto* ids = new VArrayWord(count);
    if (ids && ids->GetCount() == count) {
        for (int32_t n = 1; n <= count; ++n) {
            // Ids are signed, so the bytes FF 9C give -100, not 65436.
            ids->FromWord(LoadS16BE(*h + 2 * (n - 1)), n);
        }
    } else {
        delete ids;
        ids = nullptr;
    }
    DisposeHandle(h);
    return ids;
}

void VDesignResFile::ReleaseResourceHandle(Handle resource) {
    if (fStructureRef == -1 || !resource) return;
    // Forget takes the handle off the list as it answers, so a second release does not send the
    // unlock again.
    if (Forget(resource)) {
        EngineBlock unlock = Request();
        unlock.fHandle = reinterpret_cast<PA_Handle>(resource);
        Send(kUnlockResource, unlock);
    }
    EngineBlock release = Request();
    release.fHandle = reinterpret_cast<PA_Handle>(resource);
    Send(kReleaseResource, release);
}

void VDesignResFile::ReleaseResource(ResType type, int16_t id) {
    if (fStructureRef == -1) return;
    if (!fLoaded.empty()) {
        // Loading is switched off around the lookup so that the resource is not brought into
        // memory merely to be released. The value left in off.fManyToOne is sent back afterwards
        // as the setting to restore, so these three requests must keep their order.
        EngineBlock off = Request();
        off.fManyToOne = 0;
        Send(kResourceLoading, off);
        EngineBlock get = Request();
        get.fParam1 = static_cast<int32_t>(type);
        get.fParam2 = id;
        // Asked through Structure and not GetResource, which would list the handle and so make
        // Forget succeed for any resource found.
        Structure(kGetResource, get);
        EngineBlock back = Request();
        back.fManyToOne = off.fManyToOne;
        Send(kResourceLoading, back);
        auto h = reinterpret_cast<Handle>(get.fHandle);
        if (h && Forget(h)) {
            EngineBlock unlock = Request();
            unlock.fHandle = get.fHandle;
            Send(kUnlockResource, unlock);
        }
    }
    EngineBlock release = Request();
    release.fParam1 = static_cast<int32_t>(type);
    release.fParam2 = id;
    release.fHandle = nullptr;
    Send(kReleaseResource, release);
}

int32_t VDesignResFile::Update() {
    if (fStructureRef == -1) return kErrNoResFile;
    EngineBlock block = Request();
    Send(kUpdateResFile, block);
    return 0;
}

Handle VDesignResFile::GetIndResource(ResType type, int16_t index, bool* isCopy) {
    if (isCopy) *isCopy = false;
    if (fStructureRef == -1) return nullptr;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = index;
    Structure(kGetIndexedResource, block);
    auto h = reinterpret_cast<Handle>(block.fHandle);
    if (isCopy) *isCopy = block.fManyToOne != 0;
    // A handle the host marks as a copy stays out of fLoaded, so releasing it sends no unlock.
    if (h && !block.fManyToOne) Remember(h);
    return h;
}

void VDesignResFile::GetResourceNameOf(VString& name, Handle resource) {
    // Written before the guard, so an early return does not leave the caller's old text in place.
    name.FromMacPString(reinterpret_cast<const uint8_t*>("\0"));
    if (fStructureRef == -1 || !resource) return;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    Structure(kResourceInfo, block);
    name.FromMacPString(block.fName);
}

void VDesignResFile::GetResourceName(VString& name, ResType type, int16_t id) {
    name.FromMacPString(reinterpret_cast<const uint8_t*>("\0"));
    if (fStructureRef == -1) return;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    Structure(kResourceInfo, block);
    name.FromMacPString(block.fName);
}

int16_t VDesignResFile::CountResources(ResType type) {
    if (fStructureRef == -1) return 0;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    Structure(kCountResources, block);
    return block.fError == 0 ? static_cast<int16_t>(block.fParam3) : 0;
}

void* VDesignResFile::LockResource(Handle resource) {
    if (fStructureRef == -1 || !resource) return nullptr;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    block.fManyToOne = 1;
    Send(kLockResource, block);
    // The result is the handle itself, not the address of its data, so the caller still has to
    // dereference it.
    return resource;
}

void VDesignResFile::UnlockResource(Handle resource) {
    if (fStructureRef == -1 || !resource) return;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    block.fManyToOne = 0;
    Send(kLockResource, block);
}

int32_t VDesignResFile::GetResourceSize(Handle resource) {
    if (fStructureRef == -1 || !resource) return 0;
    return static_cast<int32_t>(GetHandleSize(resource));
}

bool VDesignResFile::SetResourceSize(Handle resource, int32_t size) {
    if (fStructureRef == -1 || !resource || size < 0) return false;
    // A locked block may be unable to grow, so it is unlocked for the resize and its former state
    // is put back. The block may move meanwhile, which makes earlier pointers into it stale.
    const SignedByte state = HGetState(resource);
    HUnlock(resource);
    SetHandleSize(resource, size);
    HSetState(resource, state);
    return GetHandleSize(resource) == size;
}

Handle VDesignResFile::DetachResource(Handle resource) {
    if (fStructureRef == -1 || !resource) return nullptr;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    Send(kDetachResource, block);
    if (block.fError != 0) return nullptr;
    // Once detached, the handle is the caller's and no longer counts as a loaded resource; after
    // an error it stays listed.
    Forget(resource);
    return resource;
}

void VDesignResFile::WriteResource(Handle resource) {
    if (fStructureRef == -1 || !resource) return;
    EngineBlock block = Request();
    block.fHandle = reinterpret_cast<PA_Handle>(resource);
    Send(kWriteResource, block);
}

int32_t VDesignResFile::GetResourceSizeOnDisk(ResType type, int16_t id) {
    if (fStructureRef == -1) return 0;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    Structure(kResourceInfo, block);
    // This size comes from the host's resource information, while GetResourceSize measures the
    // handle in memory.
    return block.fParam3;
}

bool VDesignResFile::RemoveAllResources(ResType type) {
    if (fStructureRef == -1) return false;
    // The ids are collected before the first removal, so removing does not shift the entries still
    // to be visited.
    VArrayWord* ids = GetResourceIds(type);
    if (!ids) return false;
    bool all = true;
    // Stops at the first failure: of 128, 129 and 130 with 129 refused, 128 is gone, 130 remains
    // and the result is false. An empty list gives true.
    for (int32_t n = 1; n <= ids->GetCount() && all; ++n)
        all = RemoveResource(type, ids->GetWord(n));
    delete ids;
    return all;
}

void VDesignResFile::SetResourceName(ResType type, int16_t id, const VString& name) {
    if (fStructureRef == -1) return;
    EngineBlock block = Request();
    block.fParam1 = static_cast<int32_t>(type);
    block.fParam2 = id;
    SetName(block, &name, kNameMax);
    Structure(kSetResourceInfo, block);
}

bool VDesignResFile::HasResource(ResType type, int16_t id) {
    Handle h = GetResource(type, id, nullptr);
    if (!h) return false;
    // The test itself fetches the resource, so it is released again, which also takes it back off
    // fLoaded.
    ReleaseResourceHandle(h);
    return true;
}

void VDesignResFile::BeginUse() {
    if (fStructureRef == -1) return;
    EngineBlock block = Request();
    Send(kUseResFile, block);
    // fTable is read after the request, as the file to go back to. The stack lets uses nest,
    // provided each BeginUse is matched by an EndUse.
    fSavedFiles.push_back(block.fTable);
}

void VDesignResFile::EndUse() {
    // A surplus EndUse finds the stack empty and leaves the current file alone.
    if (fStructureRef == -1 || fSavedFiles.empty()) return;
    EngineBlock block = Request();
    block.fTable = fSavedFiles.back();
    fSavedFiles.pop_back();
    Send(kUseResFile, block);
}
