/*
 * Tracks pseudo resource file objects in two separate structures: a registry array in order of
 * making, and a chain linked through the files' next fields. The manager's searches walk the chain
 * from the current file towards older ones, while lookups by number or by handle go over the
 * registry and so also reach files outside the chain. Failures are told by the return value,
 * mostly with gPseudoLastError set beside it. The registry works without the manager object; the
 * chain needs it.
 */
#include "dbfiles/PseudoResManager.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/PseudoResFile.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VArray.h"

CPseudoResManager* gPseudoResManager = nullptr;

namespace {

// The registry: every file object in order of making, the structure's file among them, the
// next file number and whether resources are loaded.
struct PseudoResRegistry {
    // Made on first use by CreatePseudoResManager or RegisterPseudoResFile. While it is null the
    // count is 0 and lookups find nothing.
    VPtrArray* files = nullptr;
    CPseudoResFile* structureFile = nullptr;
    int16_t nextFileRef = 1;
    bool load = true;
};
PseudoResRegistry gRegistry;

CPseudoResFile* At(int32_t index) {
    if (!gRegistry.files || index < 0 || index >= gRegistry.files->GetCount()) return nullptr;
    uint32_t ref = 0;
    // The array holds 32-bit references, not pointers: ToRef32 on the way in, FromRef32As on the
    // way out.
    gRegistry.files->GetItem(index, &ref);
    return FromRef32As<CPseudoResFile>(ref);
}

} // namespace

void CreatePseudoResManager() {
    if (!gPseudoResManager) gPseudoResManager = new CPseudoResManager;
    if (!gRegistry.files) gRegistry.files = new VPtrArray(8, 0);
    gPseudoLastError = 0;
}

void DisposePseudoResManager() {
    // Newest first. The loop ends because a file object leaves the registry when it is deleted;
    // without that it would delete the same object again.
    while (CountPseudoResFiles() > 0)
        delete GetPseudoResFile(CountPseudoResFiles() - 1);
    // Released only after the files, since the loop above counts and finds them through this
    // array.
    delete gRegistry.files;
    gRegistry.files = nullptr;
    delete gPseudoResManager;
    gPseudoResManager = nullptr;
    gRegistry.structureFile = nullptr;
}

bool RegisterPseudoResFile(CPseudoResFile* file) {
    if (!gRegistry.files) gRegistry.files = new VPtrArray(8, 0);
    return gRegistry.files && file &&
           gRegistry.files->AddLong(static_cast<int32_t>(ToRef32(file))) >= 0;
}

void UnregisterPseudoResFile(CPseudoResFile* file) {
    // Counting down means a deletion cannot make the loop skip an entry, and a file entered twice
    // is removed completely.
    for (int32_t i = CountPseudoResFiles() - 1; i >= 0; --i)
        if (At(i) == file) gRegistry.files->DeleteItem(i);
}

int32_t CountPseudoResFiles() {
    return gRegistry.files ? gRegistry.files->GetCount() : 0;
}

CPseudoResFile* GetPseudoResFile(int32_t index) {
    return At(index);
}

CPseudoResFile* FindPseudoResFileByRef(int16_t fileRef) {
    if (fileRef == 0) return nullptr;
    for (int32_t i = 0; i < CountPseudoResFiles(); ++i)
        if (At(i)->GetFileRef() == fileRef) return At(i);
    return nullptr;
}

CPseudoResFile* FindPseudoResOwner(Handle data) {
    if (!data) return nullptr;
    for (int32_t i = CountPseudoResFiles() - 1; i >= 0; --i) {
        CPseudoResFile* file = At(i);
        // The qualified name calls the base class's FindEntryByHandle directly, so an override in
        // a derived file class is not consulted.
        if (file->IsMapLoaded() && file->CPseudoResFile::FindEntryByHandle(data, nullptr, nullptr))
            return file;
    }
    return nullptr;
}

// Answers the counter's value if no registered file holds it and moves the counter on, wrapping
// from 32767 to 1. With 1 and 2 held and the counter at 1, it tries both, answers 3 and leaves the
// counter at 4.
int16_t NextPseudoFileRef() {
    // Numbers that are not positive are skipped, and so are the numbers still held.
    for (int32_t tries = 0; tries < 32767; ++tries) {
        if (gRegistry.nextFileRef <= 0) gRegistry.nextFileRef = 1;
        const int16_t ref = gRegistry.nextFileRef;
        gRegistry.nextFileRef = ref == INT16_MAX ? int16_t{1} : static_cast<int16_t>(ref + 1);
        if (!FindPseudoResFileByRef(ref)) return ref;
    }
    // Each positive number has been tried once and is held. 0 is the number FindPseudoResFileByRef
    // takes as no file.
    return 0;
}

CPseudoResFile* GetPseudoStructureFile() {
    return gRegistry.structureFile;
}

void SetPseudoStructureFile(CPseudoResFile* file) {
    gRegistry.structureFile = file;
}

bool PseudoResLoadIsOn() {
    return gRegistry.load;
}

bool ExchangePseudoResLoad(bool on) {
    const bool previous = gRegistry.load;
    gRegistry.load = on;
    return previous;
}

void ResetPseudoResourceRegistry() {
    while (CountPseudoResFiles() > 0)
        delete GetPseudoResFile(CountPseudoResFiles() - 1);
    gRegistry.structureFile = nullptr;
    gRegistry.nextFileRef = 1;
    gRegistry.load = true;
    if (gPseudoResManager) {
        gPseudoResManager->SetCurrent(nullptr);
    }
}

bool IsPseudoResourceRegistryAtStart() {
    return CountPseudoResFiles() == 0 && !gRegistry.structureFile && gRegistry.nextFileRef == 1 &&
           gRegistry.load && (!gPseudoResManager || !gPseudoResManager->GetCurrent());
}

// --- the chain ---

void CPseudoResManager::Push(CPseudoResFile* file) {
    // Pushing a linked file again would point its next field back into the chain and close a loop.
    // Such a file keeps its place and does not become current.
    if (!file || InChain(file)) return;
    file->SetNext(fHead);
    fHead = file;
    fCurrent = file;
}

bool CPseudoResManager::InChain(const CPseudoResFile* file) const {
    for (CPseudoResFile* f = fHead; f; f = f->GetNext())
        if (f == file) return true;
    return false;
}

void CPseudoResManager::Unlink(CPseudoResFile* file) {
    if (!file || !InChain(file)) return;
    CPseudoResFile* before = nullptr;
    for (CPseudoResFile* f = fHead; f && f != file; f = f->GetNext())
        before = f;
    // Chosen while the links are still intact. With C, B, A linked newest first, removing a
    // current B makes A current, and removing a current A falls back to B. Removing the only file
    // leaves null.
    if (fCurrent == file) fCurrent = file->GetNext() ? file->GetNext() : before;
    if (before)
        before->SetNext(file->GetNext());
    else
        fHead = file->GetNext();
    file->SetNext(nullptr);
}

void PushPseudoResFileOnChain(CPseudoResFile* file) {
    if (gPseudoResManager) gPseudoResManager->Push(file);
}

void UnlinkPseudoResFileFromChain(CPseudoResFile* file) {
    if (gPseudoResManager) gPseudoResManager->Unlink(file);
}

// --- the manager's operations ---

bool CPseudoResManager::AddToCurrent(Handle data, ResType type, int16_t id, bool flag) {
    // The comma expression stores the error and then answers false.
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, false;
    return fCurrent->AddResource(data, type, id, flag);
}

bool CPseudoResManager::AddDataToCurrent(const void* data, int32_t length, ResType type, int16_t id,
                                         uint32_t date) {
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, false;
    return fCurrent->AddResourceFromData(data, length, type, id, date);
}

Handle CPseudoResManager::GetFromChain(ResType type, int16_t id, bool withHidden) {
    // FindEntry picks the file and Get1Resource fetches from that file alone. If the fetch fails,
    // older files with the same type and id are not tried.
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext())
        if (f->FindEntry(type, id, nullptr, nullptr, withHidden))
            return f->Get1Resource(type, id, withHidden);
    gPseudoLastError = kPseudoErrMissing;
    return nullptr;
}

bool CPseudoResManager::VisitInChain(ResType type, int16_t id, bool withHidden,
                                     IPseudoResVisitor* visitor) {
    // Preset so that an empty chain reports a missing resource. In the loop, only this error lets
    // the search go on to an older file; another one ends it.
    gPseudoLastError = kPseudoErrMissing;
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext()) {
        if (f->VisitResource(type, id, withHidden, visitor)) return true;
        if (gPseudoLastError != kPseudoErrMissing) return false;
    }
    return false;
}

int16_t CPseudoResManager::GetNamedInChain(ResType type, const unsigned char* name, bool nameOnly) {
    gPseudoLastError = kPseudoErrMissing;
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext()) {
        // 0 from a file means no match and sends the search on to the next older file.
        const int16_t id = f->GetNamedResource(type, name, nameOnly);
        if (id != 0) return id;
    }
    return 0;
}

bool CPseudoResManager::GetNameInChain(ResType type, int16_t id, unsigned char* name) {
    // The length byte is cleared before the search, so the buffer holds an empty name even when no
    // file is current.
    if (name) name[0] = 0;
    gPseudoLastError = kPseudoErrMissing;
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext())
        if (f->GetResName(type, id, name)) return true;
    return false;
}

bool CPseudoResManager::SetNameInChain(ResType type, int16_t id, const unsigned char* name) {
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext())
        if (f->Get1Resource(type, id, true)) return f->SetResName(type, id, name);
    gPseudoLastError = kPseudoErrMissing;
    return false;
}

Handle CPseudoResManager::NamesOfCurrent(ResType type) {
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, nullptr;
    return fCurrent->GetResNamesOfType(type);
}

VWordArray* CPseudoResManager::IDsOfCurrent(ResType type) {
    if (!fCurrent) return nullptr;
    return fCurrent->GetResIDsOfType(type);
}

VLongArray* CPseudoResManager::TypesOfCurrent() {
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, nullptr;
    return fCurrent->GetTypes();
}

int32_t CPseudoResManager::SizeInChain(ResType type, int16_t id) {
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, -1;
    // A negative size sends the search on; 0 is a valid size and ends it.
    int32_t size = -1;
    for (CPseudoResFile* f = fCurrent; f && size < 0; f = f->GetNext())
        size = f->GetResourceSize(type, id);
    return size;
}

bool CPseudoResManager::ChangedByHandle(Handle data) {
    CPseudoResFile* owner = OwnerOfHandle(data);
    if (!owner) return false;
    return owner->ChangedResource(data, 0, 0);
}

Handle CPseudoResManager::HandleInChain(ResType type, int16_t id) {
    if (!fCurrent) return gPseudoLastError = kPseudoErrUnknownReference, nullptr;
    for (CPseudoResFile* f = fCurrent; f; f = f->GetNext())
        if (f->FindEntry(type, id, nullptr, nullptr, true)) return f->GetResourceHandle(type, id);
    gPseudoLastError = kPseudoErrMissing;
    return nullptr;
}

CPseudoResFile* CPseudoResManager::OwnerOfHandle(Handle data) {
    // Goes over the registry rather than the chain, so a file that was never pushed can be the
    // owner.
    CPseudoResFile* owner = FindPseudoResOwner(data);
    if (!owner) gPseudoLastError = kPseudoErrNoFile;
    return owner;
}
