/*
 * Serves the storage engine's structure-file calls by forwarding them to the pseudo resource
 * manager through one object without state of its own. Failures travel in the shared
 * gPseudoLastError, which several calls clear first so that an older error is not returned as
 * theirs. Calls on the current file act on whichever file was made current before, so a caller
 * brackets them with UseStructureFile and UseResourceFile.
 */
#include "dbfiles/StructureServices.h"

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "storage/Records.h"

namespace {

class PseudoStructureServices final : public IStorageStructureServices {
public:
    OSErr ChangedResource(Handle data) override {
        CPseudoResFile* file = data ? FindPseudoResOwner(data) : nullptr;
        if (!file) return gPseudoLastError = kPseudoErrNoFile;
        gPseudoLastError = noErr;
        PseudoChangedResource(data);
        return gPseudoLastError;
    }
    OSErr UpdateResourceFile(Handle data) override {
        CPseudoResFile* file = data ? FindPseudoResOwner(data) : nullptr;
        // Unlike ChangedResource, a null or unowned handle is accepted here and means the
        // structure file.
        if (!file) file = GetPseudoStructureFile();
        if (!file) return gPseudoLastError = kPseudoErrNoFile;
        gPseudoLastError = noErr;
        // An Update that fails without leaving an error still has to answer one, or the caller
        // would take noErr for a written file.
        if (!file->Update() && gPseudoLastError == noErr) gPseudoLastError = kPseudoErrNoFile;
        return gPseudoLastError;
    }
    int16_t UseStructureFile(OSErr* err) override {
        // Read before the switch and returned on failure too, so the caller can hand it to
        // UseResourceFile in either case.
        const int16_t previous = PseudoCurResFile();
        CPseudoResFile* file = GetPseudoStructureFile();
        if (!file) {
            *err = gPseudoLastError = kPseudoErrNoFile;
            return previous;
        }
        PseudoUseResFile(file->GetFileRef());
        *err = noErr;
        return previous;
    }
    void UseResourceFile(int16_t file) override { PseudoUseResFile(file); }
    Handle GetCurrentFileResource(ResType type, int16_t id) override {
        return PseudoGet1Resource(type, id);
    }
    OSErr AddCurrentFileResource(Handle data, ResType type, int16_t id) override {
        gPseudoLastError = noErr;
        PseudoAddResource(data, type, id);
        return gPseudoLastError;
    }
    int16_t CurrentResourceFile(OSErr* err) override {
        const int16_t file = PseudoCurResFile();
        *err = gPseudoLastError;
        return file;
    }
    OSErr MakeResourceFileCurrent(int16_t file) override {
        PseudoUseResFile(file);
        OSErr err = noErr;
        // The switch is confirmed by reading the current file back, and reference 0 is refused.
        if (file == 0 || CurrentResourceFile(&err) != file || err != noErr)
            return gPseudoLastError = kPseudoErrUnknownReference;
        return noErr;
    }
    int16_t UniqueCurrentFileId(ResType type, OSErr* err) override {
        gPseudoLastError = noErr;
        const int16_t id = PseudoUnique1ID(type);
        *err = gPseudoLastError;
        return id;
    }
    int16_t CountCurrentFileResources(ResType type) override {
        return PseudoCount1Resources(type, true);
    }
    Handle GetCurrentFileIndResource(ResType type, int16_t index) override {
        gPseudoLastError = noErr;
        return PseudoGet1IndResource(type, index, true);
    }
    bool GetResourceId(Handle data, int16_t* id) override {
        return PseudoGetResInfo(data, id, nullptr);
    }
    OSErr UpdateFile(int16_t file) override {
        gPseudoLastError = noErr;
        if (!PseudoUpdateResFile(file) && gPseudoLastError == noErr)
            gPseudoLastError = kPseudoErrNoFile;
        return gPseudoLastError;
    }
    OSErr LastError() override { return gPseudoLastError; }
};

PseudoStructureServices gServices;

} // namespace

void InstallStorageStructureServices() {
    SetStorageStructureServices(&gServices);
}

void RemoveStorageStructureServices() {
    // Services that another owner has installed since are left in place.
    if (&StorageStructureServices() == &gServices) SetStorageStructureServices(nullptr);
}
