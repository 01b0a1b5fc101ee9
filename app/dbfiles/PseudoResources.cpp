#include "dbfiles/PseudoResources.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/ScrambleKeys.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArray.h"

int16_t gPseudoLastError = 0;
int16_t gStructureResFile = -1;

namespace {

OSErr SetError(OSErr err) {
    gPseudoLastError = err;
    return err;
}

CPseudoResFile* Current() {
    return gPseudoResManager ? gPseudoResManager->GetCurrent() : nullptr;
}

// The registered file of the number; -4 when none.
CPseudoResFile* ByRef(int16_t fileRef, OSErr missing = kPseudoErrUnknownReference) {
    CPseudoResFile* file = FindPseudoResFileByRef(fileRef);
    if (!file) SetError(missing);
    return file;
}

// The owner of the handle; -3 when none.
CPseudoResFile* Owner(Handle data) {
    CPseudoResFile* file = FindPseudoResOwner(data);
    if (!file) SetError(kPseudoErrNoFile);
    return file;
}

// The first file of the chain, from the current one, that has the resource.
CPseudoResFile* ChainFileWith(ResType type, int16_t id, bool withHidden) {
    for (CPseudoResFile* f = Current(); f; f = f->GetNext())
        if (f->FindEntry(type, id, nullptr, nullptr, withHidden)) return f;
    return nullptr;
}

uint32_t Now() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    return secs;
}

} // namespace

// --- files ---

int16_t PseudoCreateResFile(const FSSpec* spec, OSType creator, OSType fileType) {
    if (!spec) return SetError(paramErr), 0;
    auto* file = new CPseudoResFile(*spec, false);
    if (!file || !file->IsRegistered()) return delete file, SetError(kPseudoErrNoMemory), 0;
    if (file->Create(creator, fileType) || gPseudoLastError == kPseudoErrExists)
        return file->GetFileRef();
    const OSErr err = gPseudoLastError;
    delete file;
    return SetError(err), 0;
}

int16_t PseudoCreateNewResFile(const FSSpec* spec, OSType creator, OSType fileType) {
    if (!spec) return SetError(paramErr), 0;
    auto* file = new CPseudoResFile(*spec, false);
    if (!file || !file->IsRegistered()) return delete file, SetError(kPseudoErrNoMemory), 0;
    file->RequireNewFile();
    if (file->Create(creator, fileType)) return file->GetFileRef();
    const OSErr err = gPseudoLastError;
    delete file;
    return SetError(err), 0;
}

int16_t PseudoOpenResFile(const FSSpec* spec, bool readOnly) {
    if (!spec) return SetError(paramErr), 0;
    auto* file = new CPseudoResFile(*spec, readOnly);
    if (!file || !file->IsRegistered()) return delete file, SetError(kPseudoErrNoMemory), 0;
    if (file->Open(true)) return file->GetFileRef();
    const OSErr err = gPseudoLastError;
    delete file;
    return SetError(err), 0;
}

int16_t PseudoOpenResFileToReplace(const FSSpec* spec) {
    if (!spec) return SetError(paramErr), 0;
    auto* file = new CPseudoResFile(*spec, false);
    if (!file || !file->IsRegistered()) return delete file, SetError(kPseudoErrNoMemory), 0;
    file->WriteThroughCopy();
    if (file->Open(true)) return file->GetFileRef();
    const OSErr err = gPseudoLastError;
    delete file;
    return SetError(err), 0;
}

int16_t PseudoOpenResFileByPath(const char* path) {
    FSSpec spec;
    const OSErr err = MakeFSSpecFromPath(path, &spec, false);
    // A path that gives no FSSpec is told: its error, and -1. A missing file of
    // a folder that exists has one; opening it then fails.
    if (err != noErr && !(err == fnfErr && spec.name[0] > 0)) return SetError(err), -1;
    return PseudoOpenResFile(&spec, false);
}

void PseudoCloseResFile(int16_t fileRef, bool update) {
    CPseudoResFile* file = ByRef(fileRef);
    if (file) file->Close(update);
}

bool PseudoUpdateResFile(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef);
    return file && file->Update();
}

bool PseudoWriteChangedData(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef);
    return file && file->WriteChangedData();
}

void PseudoUseResFile(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef);
    if (!file) return;
    if (gPseudoResManager && gPseudoResManager->InChain(file)) gPseudoResManager->SetCurrent(file);
    SetError(noErr);
}

int16_t PseudoCurResFile() {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), 0;
    SetError(noErr);
    return file->GetFileRef();
}

CPseudoResFile* PseudoFindResFile(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef);
    if (file) SetError(noErr);
    return file;
}

void PseudoSetStructureFile(CPseudoResFile* file) {
    SetPseudoStructureFile(file);
    if (file) file->SetKind(kPseudoKindStructure);
    SetError(noErr);
}

bool PseudoIsNativeResFile(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef);
    if (!file) return false;
    SetError(noErr);
    return file->IsNative();
}

bool PseudoSetResLoad(bool on) {
    return ExchangePseudoResLoad(on);
}

// --- resources ---

Handle PseudoGetResource(ResType type, int16_t id, bool withHidden) {
    if (!gPseudoResManager) return SetError(kPseudoErrMissing), nullptr;
    return gPseudoResManager->GetFromChain(type, id, withHidden);
}

Handle PseudoGet1Resource(ResType type, int16_t id) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), nullptr;
    return file->Get1Resource(type, id, true);
}

Handle PseudoGet1IndResource(ResType type, int16_t index, bool) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), nullptr;
    return file->Get1IndResource(type, index);
}

Handle PseudoGetResourceHandle(ResType type, int16_t id) {
    if (!gPseudoResManager) return SetError(kPseudoErrUnknownReference), nullptr;
    return gPseudoResManager->HandleInChain(type, id);
}

int32_t PseudoGetResourceSize(ResType type, int16_t id) {
    if (!gPseudoResManager) return SetError(kPseudoErrUnknownReference), 0;
    const int32_t size = gPseudoResManager->SizeInChain(type, id);
    return size < 0 ? 0 : size;
}

void PseudoAddResource(Handle data, ResType type, int16_t id) {
    if (!gPseudoResManager) return void(SetError(kPseudoErrUnknownReference));
    gPseudoResManager->AddToCurrent(data, type, id, true);
}

void PseudoAddResourceNoFlag(Handle data, ResType type, int16_t id) {
    if (!gPseudoResManager) return void(SetError(kPseudoErrUnknownReference));
    gPseudoResManager->AddToCurrent(data, type, id, false);
}

void PseudoAddResourceData(Handle data, ResType type, int16_t id) {
    CPseudoResFile* file = Current();
    if (!file) return void(SetError(kPseudoErrUnknownReference));
    file->AddResourceFromHandle(data, type, id, Now());
}

void PseudoChangedResource(Handle data) {
    CPseudoResFile* file = Owner(data);
    if (file) file->ChangedResource(data, 0, 0);
}

Handle PseudoRemoveResource(Handle data) {
    CPseudoResFile* file = Owner(data);
    if (!file) return nullptr;
    file->RemoveResource(data);
    return data;
}

bool PseudoRemoveResourceByID(ResType type, int16_t id, bool withHidden) {
    CPseudoResFile* file = ChainFileWith(type, id, withHidden);
    if (!file) return SetError(kPseudoErrMissing), false;
    return file->RemoveResourceByID(type, id, withHidden);
}

namespace {

void SetState(Handle data, int16_t state) {
    CPseudoResFile* file = Owner(data);
    if (file) file->SetEntryState(data, state);
}

} // namespace

void PseudoLockResource(Handle data) {
    SetState(data, kPseudoStateLock);
}
void PseudoUnlockResource(Handle data) {
    SetState(data, kPseudoStateUnlock);
}
void PseudoPurgeableResource(Handle data) {
    SetState(data, kPseudoStatePurgeable);
}
void PseudoNoPurgeResource(Handle data) {
    SetState(data, kPseudoStateNoPurge);
}
void PseudoDetachResource(Handle data) {
    SetState(data, kPseudoStateDetach);
}
void PseudoSetResScramble(Handle data, bool variant) {
    SetState(data, variant ? kPseudoStateScrambleVariant : kPseudoStateScramble);
}

bool PseudoGetResScramble(Handle data, bool* variant) {
    if (variant) *variant = false;
    CPseudoResFile* file = Owner(data);
    return file && file->GetScrambleState(data, variant);
}

bool PseudoGetResInfo(Handle data, int16_t* id, ResType* type) {
    CPseudoResFile* file = FindPseudoResOwner(data);
    if (!file) {
        if (type) *type = kPseudoNoInfoType;
        if (id) *id = kPseudoNoInfoId;
        return SetError(kPseudoErrMissing), false;
    }
    return file->GetResInfo(data, id, type);
}

uint32_t PseudoGetResDate(Handle data) {
    CPseudoResFile* file = Owner(data);
    return file ? file->GetResDate(data) : 0;
}

uint32_t PseudoGetResDateByID(ResType type, int16_t id, bool withHidden) {
    CPseudoResFile* file = ChainFileWith(type, id, withHidden);
    if (!file) return SetError(kPseudoErrNoFile), 0;
    return file->GetResDateByID(type, id, withHidden);
}

void PseudoLoadResource(Handle data) {
    CPseudoResFile* file = Owner(data);
    if (file) file->LoadResource(data);
}

int16_t PseudoGetNamedResource(ResType type, const unsigned char* name, bool nameOnly) {
    if (!gPseudoResManager) return SetError(kPseudoErrMissing), 0;
    return gPseudoResManager->GetNamedInChain(type, name, nameOnly);
}

bool PseudoGetResName(ResType type, int16_t id, unsigned char* name) {
    if (!gPseudoResManager) {
        if (name) name[0] = 0;
        return SetError(kPseudoErrMissing), false;
    }
    return gPseudoResManager->GetNameInChain(type, id, name);
}

bool PseudoSetResName(ResType type, int16_t id, const unsigned char* name) {
    if (!gPseudoResManager) return SetError(kPseudoErrMissing), false;
    return gPseudoResManager->SetNameInChain(type, id, name);
}

// --- the current file ---

int16_t PseudoCount1Resources(ResType type, bool withHidden) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrNoFile), 0;
    return file->CountResources(type, withHidden);
}

int16_t PseudoUnique1ID(ResType type) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrNoFile), 0;
    return file->UniqueID(type);
}

int16_t PseudoCount1Types() {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), 0;
    return file->CountTypes();
}

ResType PseudoGet1IndType(int16_t index) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), kPseudoNoType;
    return file->GetIndType(index);
}

Handle PseudoGet1Types() {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), nullptr;
    VLongArray* types = file->GetTypes();
    if (!types) return nullptr;
    Handle out = types->DetachHandle();
    delete types;
    if (!out) out = NewHandle(0);
    if (!out) return SetError(kPseudoErrNoMemory), nullptr;
    // The elements are host-order numbers; the handle hands them out big-endian.
    for (int32_t i = 0; i < int32_t(GetHandleSize(out)) / 4; ++i) {
        Store32BE(*out + 4 * i, LoadU32Native(*out + 4 * i));
    }
    return SetError(noErr), out;
}

Handle PseudoGet1ResIDs(ResType type, int16_t* count) {
    if (count) *count = 0;
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), nullptr;
    VWordArray* ids = file->GetResIDsOfType(type);
    if (!ids) return nullptr;
    const int32_t n = ids->GetCount();
    Handle out = ids->DetachHandle();
    delete ids;
    if (!out) out = NewHandle(0);
    if (!out) return SetError(kPseudoErrNoMemory), nullptr;
    for (int32_t i = 0; i < n; ++i) {
        Store16BE(*out + 2 * i, LoadU16Native(*out + 2 * i));
    }
    if (count) *count = static_cast<int16_t>(n);
    return SetError(noErr), out;
}

Handle PseudoGet1ResNames(ResType type) {
    if (!gPseudoResManager) return SetError(kPseudoErrUnknownReference), nullptr;
    return gPseudoResManager->NamesOfCurrent(type);
}

int32_t PseudoCollect1Resources(ResType type, int32_t count, VPtrArray* handles, VWordArray* ids,
                                VPtrArray* names) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), 0;
    if (count <= 0) return SetError(noErr), 0;
    return file->CollectResources(type, count, handles, ids, names);
}

bool PseudoGet1IndResScrambled(ResType type, int16_t index, int16_t* id) {
    if (id) *id = 0;
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), false;
    const uint16_t attributes = file->GetIndAttributes(type, index, id);
    if (gPseudoLastError != noErr) return false;
    return (attributes & kPseudoAttrScrambled) != 0;
}

bool PseudoCheckAllocation(PseudoProgressProc progress, void* userData) {
    CPseudoResFile* file = Current();
    if (!file) return SetError(kPseudoErrUnknownReference), false;
    return file->CheckAllocation(progress, userData);
}

// --- by file number ---

Handle PseudoListResources(int16_t fileRef) {
    CPseudoResFile* file = ByRef(fileRef, kPseudoErrNoFile);
    return file ? file->ListResources() : nullptr;
}

void PseudoGetResFileUsage(int16_t fileRef, int32_t* dataBytes, int32_t* bookkeeping,
                           int32_t* physicalLength) {
    CPseudoResFile* file = ByRef(fileRef, kPseudoErrNoFile);
    if (file) return file->GetUsage(dataBytes, bookkeeping, physicalLength);
    if (dataBytes) *dataBytes = 0;
    if (bookkeeping) *bookkeeping = 0;
    if (physicalLength) *physicalLength = 0;
}

Handle PseudoFindDuplicateIDs(int16_t fileRef, PseudoProgressProc progress, void* userData) {
    CPseudoResFile* file = ByRef(fileRef, kPseudoErrNoFile);
    return file ? file->FindDuplicateIDs(progress, userData) : nullptr;
}

// --- memory ---

int32_t PseudoPurgeMemory(int32_t bytes) {
    if (bytes <= 0) return 0;
    const int64_t goal = int64_t{bytes} * 4;
    int64_t released = 0;
    constexpr int32_t kLimits[] = {1, 2, 32000};
    for (int32_t limit : kLimits) {
        for (int32_t i = CountPseudoResFiles() - 1; i >= 0 && released < goal; --i) {
            const int64_t wanted = goal - released;
            released += GetPseudoResFile(i)->Purge(
                limit, wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted));
        }
        if (released >= goal) break;
    }
    return released > INT32_MAX ? INT32_MAX : static_cast<int32_t>(released);
}

// --- the structure file ---

void ResetPseudoResources() {
    ResetPseudoResourceRegistry();
    ResetScrambleKeys();
    gPseudoLastError = 0;
    gStructureResFile = -1;
}

bool ArePseudoResourcesAtStart() {
    return IsPseudoResourceRegistryAtStart() && AreScrambleKeysAtStart() && gPseudoLastError == 0 &&
           gStructureResFile == -1;
}
