#include "dbfiles/PseudoResources.h"

#include <kzmac/Resources.h>

int16_t gPseudoLastError = 0;
int16_t gStructureResFile = -1;

namespace {

const unsigned char kNoName[1] = {0};

// Runs a call with the structure's file current and puts the previous file back.
template <typename F> auto WithStructureFile(F&& call) {
    const short previous = CurResFile();
    UseResFile(gStructureResFile);
    auto result = call();
    UseResFile(previous);
    return result;
}

Handle Fetch(ResType type, int16_t id, bool load, bool onlyCurrent) {
    if (gStructureResFile < 0) {
        gPseudoLastError = kPseudoErrNoFile;
        return nullptr;
    }
    Handle h = WithStructureFile([&] {
        SetResLoad(load);
        Handle found = onlyCurrent ? Get1Resource(type, id) : GetResource(type, id);
        SetResLoad(true);
        return found;
    });
    gPseudoLastError = h ? 0 : kPseudoErrMissing;
    return h;
}

} // namespace

Handle PseudoGetResource(ResType type, int16_t id, bool load) {
    return Fetch(type, id, load, false);
}

Handle PseudoGet1Resource(ResType type, int16_t id) {
    return Fetch(type, id, true, true);
}

int16_t PseudoUnique1ID(ResType type) {
    if (gStructureResFile < 0) {
        gPseudoLastError = kPseudoErrNoFile;
        return 0;
    }
    gPseudoLastError = 0;
    return WithStructureFile([&] { return static_cast<int16_t>(Unique1ID(type)); });
}

void PseudoAddResource(Handle handle, ResType type, int16_t id) {
    if (gStructureResFile < 0) {
        gPseudoLastError = kPseudoErrNoFile;
        return;
    }
    const OSErr err = WithStructureFile([&] {
        AddResource(handle, type, id, kNoName);
        return ResError();
    });
    gPseudoLastError = err;
}

void PseudoChangedResource(Handle handle) {
    ChangedResource(handle);
    gPseudoLastError = ResError();
}

OSErr WriteStructureResource(Handle handle, bool flush) {
    WriteResource(handle);
    OSErr err = ResError();
    if (err == noErr && flush && gStructureResFile >= 0) {
        UpdateResFile(gStructureResFile);
        err = ResError();
    }
    gPseudoLastError = err;
    return err;
}

int32_t PseudoPurgeMemory(int32_t) {
    return 0;
}

int16_t CountStructureTables() {
    return 0;
}

void ResetPseudoResources() {
    gPseudoLastError = 0;
    gStructureResFile = -1;
}
