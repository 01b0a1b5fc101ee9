#include "dbfiles/StructureServices.h"

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "storage/RecordServices.h"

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
        if (!file) file = GetPseudoStructureFile();
        if (!file) return gPseudoLastError = kPseudoErrNoFile;
        gPseudoLastError = noErr;
        if (!file->Update() && gPseudoLastError == noErr) gPseudoLastError = kPseudoErrNoFile;
        return gPseudoLastError;
    }
    int16_t UseStructureFile(OSErr* err) override {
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
};

PseudoStructureServices gServices;

} // namespace

void InstallStorageStructureServices() {
    SetStorageStructureServices(&gServices);
}

void RemoveStorageStructureServices() {
    if (&StorageStructureServices() == &gServices) SetStorageStructureServices(nullptr);
}
