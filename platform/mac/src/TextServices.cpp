/*
 * Keeps the registry of text service documents: each is a heap record listed in gDocuments, and
 * its address is the id the caller holds. The calls that take an id pass it through Live first, so
 * a deleted or made-up id is answered without being read through. At most one document is active;
 * gActive points at a listed record or is null.
 */
#include <kzmac/Test.h>
#include <kzmac/TextServices.h>

#include <algorithm>
#include <new>
#include <vector>

struct OpaqueTSMDocumentID {
    OSType interfaceType;
    SRefCon refcon;
    bool useInputWindow;
};

namespace kzplat {

namespace {

// Live documents; an id is looked up here before it is used, so a stale one is refused.
std::vector<OpaqueTSMDocumentID*> gDocuments;
OpaqueTSMDocumentID* gActive = nullptr;

// Compares addresses only, which is what lets it take an id whose record is already gone.
OpaqueTSMDocumentID* Live(TSMDocumentID id) {
    if (!id) return nullptr;
    auto it = std::find(gDocuments.begin(), gDocuments.end(), id);
    return it == gDocuments.end() ? nullptr : *it;
}

} // namespace

namespace tsm {

void Reset() {
    for (OpaqueTSMDocumentID* d : gDocuments)
        delete d;
    gDocuments.clear();
    gActive = nullptr;
}

} // namespace tsm

bool TSMDocumentUsesInputWindow(TSMDocumentID id) {
    OpaqueTSMDocumentID* d = Live(id);
    return d && d->useInputWindow;
}

} // namespace kzplat

using kzplat::gActive;
using kzplat::gDocuments;
using kzplat::Live;

extern "C" OSErr NewTSMDocument(int16_t numOfInterface, InterfaceTypeList supportedInterfaceTypes,
                                TSMDocumentID* idocID, SRefCon refcon) {
    if (!idocID) return paramErr;
    *idocID = nullptr;
    if (numOfInterface < 1 || !supportedInterfaceTypes) return paramErr;
    // Only the first interface type counts; later entries in the list are not looked at.
    const OSType type = supportedInterfaceTypes[0];
    if (type != kUnicodeDocumentInterfaceType && type != kTextServiceDocumentInterfaceType)
        return tsmUnsupportedTypeErr;
    auto* d = new (std::nothrow) OpaqueTSMDocumentID{type, refcon, false};
    if (!d) return memFullErr;
    // Growing the list can throw. The record is not listed yet, so it is freed here, and no
    // exception leaves the C interface.
    try {
        gDocuments.push_back(d);
    } catch (...) {
        delete d;
        return memFullErr;
    }
    *idocID = d;
    return noErr;
}

extern "C" OSErr DeleteTSMDocument(TSMDocumentID idocID) {
    OpaqueTSMDocumentID* d = Live(idocID);
    if (!d) return tsmInvalidDocIDErr;
    // Cleared before the delete, or TSMGetActiveDocument would hand out a freed record.
    if (gActive == d) gActive = nullptr;
    gDocuments.erase(std::find(gDocuments.begin(), gDocuments.end(), d));
    delete d;
    return noErr;
}

extern "C" OSErr ActivateTSMDocument(TSMDocumentID idocID) {
    OpaqueTSMDocumentID* d = Live(idocID);
    if (!d) return tsmInvalidDocIDErr;
    // Takes over from whichever document was active, with no deactivation needed first.
    gActive = d;
    return noErr;
}

extern "C" OSErr DeactivateTSMDocument(TSMDocumentID idocID) {
    OpaqueTSMDocumentID* d = Live(idocID);
    if (!d) return tsmInvalidDocIDErr;
    // With A active, deactivating a live B is an error and leaves A active.
    if (gActive != d) return tsmDocNotActiveErr;
    gActive = nullptr;
    return noErr;
}

extern "C" OSErr FixTSMDocument(TSMDocumentID idocID) {
    if (!Live(idocID)) return tsmInvalidDocIDErr;
    return noErr;
}

extern "C" TSMDocumentID TSMGetActiveDocument(void) {
    return gActive;
}

extern "C" TSMTEPreUpdateUPP NewTSMTEPreUpdateUPP(TSMTEPreUpdateProcPtr userRoutine) {
    return userRoutine;
}

extern "C" TSMTEPostUpdateUPP NewTSMTEPostUpdateUPP(TSMTEPostUpdateProcPtr userRoutine) {
    return userRoutine;
}

extern "C" void DisposeTSMTEPreUpdateUPP(TSMTEPreUpdateUPP) {}

extern "C" void DisposeTSMTEPostUpdateUPP(TSMTEPostUpdateUPP) {}

extern "C" OSErr UseInputWindow(TSMDocumentID idocID, Boolean useWindow) {
    OpaqueTSMDocumentID* d = Live(idocID);
    if (!d) return tsmInvalidDocIDErr;
    d->useInputWindow = useWindow != 0;
    return noErr;
}
