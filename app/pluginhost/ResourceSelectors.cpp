// The resource selectors over the pseudo resource files. Each runs with the file of fTable
// current and puts the previous file back; fTable -1 works on the current file as it is. A
// reference that is not in the manager's chain answers -4 and nothing is done: the operation
// never falls through to whatever file is current (the open structure's included).
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>

#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/StructureResources.h"

namespace {

constexpr int16_t kCurrentResFile = -1;

// Makes the block's file current for one operation, and the previous one current again.
class ResourceFileScope {
public:
    explicit ResourceFileScope(EngineBlock& block) : fBlock(block) {
        if (block.fTable == kCurrentResFile) {
            gPseudoLastError = 0;
            fEntered = true;
            return;
        }
        CPseudoResFile* file = PseudoFindResFile(block.fTable);
        if (!file || !gPseudoResManager || !gPseudoResManager->InChain(file)) {
            block.fError = kPseudoErrUnknownReference;
            return;
        }
        fPrevious = PseudoCurResFile();
        PseudoUseResFile(block.fTable);
        fSwitched = true;
        fEntered = true;
    }
    ~ResourceFileScope() {
        if (!fEntered) return;
        fBlock.fError = gPseudoLastError;
        if (fSwitched) {
            const int16_t error = gPseudoLastError;
            PseudoUseResFile(fPrevious);
            gPseudoLastError = error;
        }
    }
    ResourceFileScope(const ResourceFileScope&) = delete;
    ResourceFileScope& operator=(const ResourceFileScope&) = delete;

    bool Entered() const { return fEntered; }

private:
    EngineBlock& fBlock;
    int16_t fPrevious = 0;
    bool fSwitched = false;
    bool fEntered = false;
};

ResType TypeOf(const EngineBlock& block) {
    return static_cast<ResType>(block.fParam1);
}

int16_t IdOf(const EngineBlock& block) {
    return static_cast<int16_t>(block.fParam2);
}

// The kind and number of the resource whose handle is given: the type in fParam1, the id in
// fShort and fParam2.
void AnswerResourceInfo(EngineBlock& block, Handle data) {
    int16_t id = 0;
    ResType type = 0;
    PseudoGetResInfo(data, &id, &type);
    block.fParam1 = static_cast<int32_t>(type);
    block.fShort = id;
    block.fParam2 = id;
}

// The live handle in fHandle that the selector needs; without one fError is -1 and nothing is
// done.
Handle RequiredHandle(EngineBlock& block) {
    Handle data = LiveHandleOf(block.fHandle);
    if (!data) block.fError = eER_CallNotImplemented;
    return data;
}

// A handle given that is not a live one: nothing is done.
bool RefuseForgedHandle(EngineBlock& block, Handle live) {
    if (block.fHandle && !live) {
        block.fError = eER_CallNotImplemented;
        return true;
    }
    return false;
}

} // namespace

void CreateResourceOp(EngineBlock& block) {
    Handle data = RequiredHandle(block);
    if (!data) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (block.fManyToOne) block.fParam2 = PseudoUnique1ID(TypeOf(block));
    PseudoAddResource(data, TypeOf(block), IdOf(block));
    if (block.fName[0] && gPseudoLastError == 0)
        PseudoSetResName(TypeOf(block), IdOf(block), block.fName);
}

// The resource services by request block that the plug-in requests and the framework's design
// resource file share; withHidden also takes the entries that plug-in requests skip.
namespace {

// The resource whose handle the block holds; without one, type fParam1 and id fParam2 (id 0:
// the resource named fName).
void EngineRemoveResourceOp(EngineBlock& block, bool withHidden) {
    Handle data = LiveHandleOf(block.fHandle);
    if (RefuseForgedHandle(block, data)) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (data) {
        PseudoRemoveResource(data);
        return;
    }
    if (block.fParam2 == 0)
        block.fParam2 = PseudoGetNamedResource(TypeOf(block), block.fName, true);
    PseudoRemoveResourceByID(TypeOf(block), IdOf(block), withHidden);
}

// A resource by number (fParam2 its id, or its index for the indexed getter) into fHandle.
void AnswerResourceHandle(EngineBlock& block, Handle (*get)(ResType, int16_t, bool),
                          bool withHidden) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fHandle = reinterpret_cast<PA_Handle>(get(TypeOf(block), IdOf(block), withHidden));
    block.fManyToOne = 0;
}

// fHandle = the resource of type fParam1 and id fParam2, fManyToOne cleared.
void EngineGetResourceOp(EngineBlock& block, bool withHidden) {
    AnswerResourceHandle(block, PseudoGetResource, withHidden);
}

// fHandle = the fParam2-th resource of type fParam1 in the current file.
void EngineIndexedResourceOp(EngineBlock& block, bool withHidden) {
    AnswerResourceHandle(block, PseudoGet1IndResource, withHidden);
}

// fParam3 = the number of resources of type fParam1 in the current file.
void EngineCountResourcesOp(EngineBlock& block, bool withHidden) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fParam3 = PseudoCount1Resources(TypeOf(block), withHidden);
}

} // namespace

void RemoveResourceOp(EngineBlock& block) {
    EngineRemoveResourceOp(block, false);
}

void GetResourceOp(EngineBlock& block) {
    EngineGetResourceOp(block, false);
}

void GetIndexedResourceOp(EngineBlock& block) {
    EngineIndexedResourceOp(block, false);
}

void ReleaseResourceOp(EngineBlock& block) {
    Handle data = LiveHandleOf(block.fHandle);
    if (RefuseForgedHandle(block, data)) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (data) {
        PseudoPurgeableResource(data);
        return;
    }
    const bool loading = PseudoSetResLoad(false);
    data = PseudoGetResource(TypeOf(block), IdOf(block), false);
    const int16_t error = gPseudoLastError;
    PseudoSetResLoad(loading);
    gPseudoLastError = error;
    block.fHandle = reinterpret_cast<PA_Handle>(data);
    if (data) PseudoPurgeableResource(data);
}

void CountResourcesOp(EngineBlock& block) {
    EngineCountResourcesOp(block, false);
}

void ResourceNameOp(EngineBlock& block) {
    Handle data = LiveHandleOf(block.fHandle);
    if (RefuseForgedHandle(block, data)) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (data) {
        AnswerResourceInfo(block, data);
        uint8_t name[256] = {};
        PseudoGetResName(TypeOf(block), IdOf(block), name);
        std::memcpy(block.fName, name, size_t{name[0]} + 1);
    } else if (block.fParam2 != 0 || block.fName[0] == 0) {
        uint8_t name[256] = {};
        PseudoGetResName(TypeOf(block), IdOf(block), name);
        std::memcpy(block.fName, name, size_t{name[0]} + 1);
    } else {
        block.fParam2 = PseudoGetNamedResource(TypeOf(block), block.fName, true);
    }
    const int16_t error = gPseudoLastError;
    const int32_t size = PseudoGetResourceSize(TypeOf(block), IdOf(block));
    block.fParam3 = size < 0 ? 0 : size;
    gPseudoLastError = error;
}

void SetResourceNameOp(EngineBlock& block) {
    Handle data = LiveHandleOf(block.fHandle);
    if (RefuseForgedHandle(block, data)) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (data) AnswerResourceInfo(block, data);
    PseudoSetResName(TypeOf(block), IdOf(block), block.fName);
}

void CountResourceKindsOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fParam3 = PseudoCount1Types();
}

void IndexedResourceKindOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fParam1 = static_cast<int32_t>(PseudoGet1IndType(static_cast<int16_t>(block.fParam3)));
}

void LockResourceOp(EngineBlock& block) {
    Handle data = RequiredHandle(block);
    if (!data) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    if (block.fManyToOne) {
        PseudoLockResource(data);
    } else {
        PseudoUnlockResource(data);
    }
}

void SetResourceLoadingOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fManyToOne = PseudoSetResLoad(block.fManyToOne != 0) ? 1 : 0;
}

void ResourceIdListOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    int16_t count = 0;
    Handle ids = PseudoGet1ResIDs(TypeOf(block), &count);
    // The list holds exactly its ids: its size is the count the caller reads.
    if (ids && GetHandleSize(ids) > Size{count} * 2) {
        const int16_t error = gPseudoLastError;
        SetHandleSize(ids, Size{count} * 2);
        gPseudoLastError = error;
    }
    block.fHandle = reinterpret_cast<PA_Handle>(ids);
}

void ResourceNameListOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fHandle = reinterpret_cast<PA_Handle>(PseudoGet1ResNames(TypeOf(block)));
}

void ResourceKindListOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fHandle = reinterpret_cast<PA_Handle>(PseudoGet1Types());
}

void UniqueResourceIdOp(EngineBlock& block) {
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fParam2 = PseudoUnique1ID(TypeOf(block));
}

void ResourceTimeStampOp(EngineBlock& block) {
    Handle data = LiveHandleOf(block.fHandle);
    if (RefuseForgedHandle(block, data)) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    block.fParam1 = static_cast<int32_t>(
        data ? PseudoGetResDate(data)
             : PseudoGetResDateByID(static_cast<ResType>(block.fLongint), block.fShort, false));
}

namespace {

// The name and size answer of 318, for the design resource file.
void EngineResourceNameOp(EngineBlock& block) {
    ResourceNameOp(block);
}

} // namespace

void ServeStructureResourceRequest(int32_t selector, EngineBlock& block) {
    block.fError = 0;
    switch (selector) {
    case 311:
        EngineRemoveResourceOp(block, true);
        break;
    case 312:
        EngineGetResourceOp(block, true);
        break;
    case 313:
        EngineIndexedResourceOp(block, true);
        break;
    case 317:
        EngineCountResourcesOp(block, true);
        break;
    case 318:
        EngineResourceNameOp(block);
        break;
    case 319:
        SetResourceNameOp(block);
        break;
    case 324:
        ResourceIdListOp(block);
        break;
    case 325:
        ResourceNameListOp(block);
        break;
    default:
        block.fError = eER_CallNotImplemented;
        break;
    }
}

// The environment's resource files. A reference that is no file of the chain is refused with
// -1; nothing is done with it.
namespace {

bool InChain(int16_t fileRef) {
    CPseudoResFile* file = PseudoFindResFile(fileRef);
    return file && gPseudoResManager && gPseudoResManager->InChain(file);
}

} // namespace

void UseResFileOp(EngineBlock& block) {
    if (!InChain(block.fTable)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    const int16_t previous = PseudoCurResFile();
    PseudoUseResFile(block.fTable);
    block.fTable = previous;
}

void CloseResFileOp(EngineBlock& block) {
    if (!InChain(block.fTable)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    PseudoCloseResFile(block.fTable, true);
}

void UpdateResFileOp(EngineBlock& block) {
    if (!InChain(block.fTable)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    (void)PseudoUpdateResFile(block.fTable);
}

void StructureResFileOp(EngineBlock& block) {
    CPseudoResFile* structure = GetPseudoStructureFile();
    block.fTable = structure ? structure->GetFileRef() : -1;
    block.fField = gStructureResFile;
}

void DetachResourceOp(EngineBlock& block) {
    Handle data = RequiredHandle(block);
    if (!data) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    PseudoDetachResource(data);
}

void WriteResourceOp(EngineBlock& block) {
    Handle data = RequiredHandle(block);
    if (!data) return;
    ResourceFileScope scope(block);
    if (!scope.Entered()) return;
    PseudoChangedResource(data);
}
