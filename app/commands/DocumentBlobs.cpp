/*
 * Copies a whole data or resource fork into a BLOB parameter, or a BLOB over a whole fork, as the
 * command number says. Both directions resolve the name through DocumentNameParameter,
 * PlaceOfDocument and SpecOfDocument, and carry one error code from step to step, so a failure
 * that no step recovers from skips the rest and reaches the alert near the end. OK starts at 0,
 * turns 1 only after a complete transfer, and is stored last.
 */
#include "commands/DocumentBlobs.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/DocumentPaths.h"
#include "dbfiles/DatabasePaths.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

OSErr OpenFork(const FSSpec& spec, bool resourceFork, int8_t permission, int16_t* ref) {
    return resourceFork ? FSpOpenRF(&spec, permission, ref) : FSpOpenDF(&spec, permission, ref);
}

// The whole fork in a new handle.
OSErr ReadWholeFork(int16_t ref, Handle* out) {
    int64_t length = 0;
    OSErr err = FSGetForkSize(ref, &length);
    if (err != noErr) return err;
    // Compared while the length is still 64 bits wide, before the casts below narrow it.
    if (length > kBlobSizeMax) return memFullErr;
    Handle h = NewHandleNoReserve(static_cast<Size>(length));
    if (!h) return gLastError != noErr ? gLastError : OSErr(memFullErr);
    int32_t count = static_cast<int32_t>(length);
    err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr && count > 0) {
        // FSRead fills the block through the bare pointer, so the block must not move during the
        // call.
        HLock(h);
        err = FSRead(ref, &count, *h);
        HUnlock(h);
        // A read that ends short without an error still counts as a failure, so a partly filled
        // handle is disposed of and never handed out.
        if (err == noErr && count != length) err = eofErr;
    }
    if (err != noErr) {
        DisposeHandle(h);
        return err;
    }
    *out = h;
    return noErr;
}

void DocumentToBlob(CommandCall* call) {
    SetCommandOK(0);
    Str255 name;
    OSErr err = DocumentNameParameter(call, 1, name) ? OSErr(noErr) : OSErr(fnfErr);
    DocumentPlace place;
    FSSpec spec{};
    if (err == noErr) err = PlaceOfDocument(name, &place);
    if (err == noErr) err = SpecOfDocument(place, &spec);
    const bool resourceFork = IsStarParameter(call, 3);
    int16_t ref = 0;
    if (err == noErr) {
        err = OpenFork(spec, resourceFork, fsRdWrPerm, &ref);
        // A document that may not be written can still be read: a refused read/write opening is
        // tried again read-only, while other errors stand.
        if (err == afpAccessDenied || err == permErr)
            err = OpenFork(spec, resourceFork, fsRdPerm, &ref);
    }
    if (err == noErr) {
        Handle bytes = nullptr;
        err = ReadWholeFork(ref, &bytes);
        if (err == noErr) {
            SetParamPictureOrBlob(ParametersOf(call), 2, bytes, ValueKind::kBlob);
            SetCommandOK(1);
        }
        FSClose(ref);
    }
    if (err != noErr) {
        gLastError = err;
        CommandDialogs().ErrorAlertFile(kDocumentToBlobAlert, err, name);
    }
    StoreCommandOK();
}

// Sets the fork to the BLOB's bytes.
OSErr WriteWholeFork(int16_t ref, Handle bytes) {
    const int32_t size = bytes ? static_cast<int32_t>(GetHandleSize(bytes)) : 0;
    // Setting the length first drops the tail of longer old content: 10 bytes written over 50
    // leave 10. A null handle counts as size 0 and leaves the fork empty.
    OSErr err = SetEOF(ref, size);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr && size > 0) {
        int32_t count = size;
        const SignedByte state = HGetState(bytes);
        HLock(bytes);
        err = FSWrite(ref, &count, *bytes);
        // Puts back the state found above instead of simply unlocking, since the handle may have
        // been locked before the call.
        HSetState(bytes, state);
        if (err == noErr && count != size) err = ioErr;
    }
    return err;
}

void BlobToDocument(CommandCall* call) {
    SetCommandOK(0);
    Str255 name;
    OSErr err = DocumentNameParameter(call, 1, name) ? OSErr(noErr) : OSErr(fnfErr);
    BlobParameter blob = GetBlobParameter(call, 2);
    DocumentPlace place;
    FSSpec spec{};
    bool created = false;
    if (err == noErr) err = PlaceOfDocument(name, &place);
    // Tells two uses of fnfErr apart: from the steps above it means no name or no folder, and the
    // command must stop; from the steps below it means a missing file, which can still be created.
    const bool placed = err == noErr;
    if (placed) {
        err = CommandDialogs().CreateFileWithLongName(place.volume, place.folder, place.name, false,
                                                      kBlobDocumentType, DatabaseCreator(), &spec);
        created = err == noErr;
        // The document already exists, so only its spec is looked up; created stays false, which
        // protects it from the deletion below.
        if (err == dupFNErr) err = SpecOfDocument(place, &spec);
    }
    const bool resourceFork = IsStarParameter(call, 3);
    int16_t ref = 0;
    if (placed && (err == noErr || err == fnfErr)) {
        err = OpenFork(spec, resourceFork, fsRdWrPerm, &ref);
        if (err == fnfErr) {
            err = CreateFileOfSpec(&spec, DatabaseCreator(), kBlobDocumentType);
            created = created || err == noErr;
            if (err == noErr) err = OpenFork(spec, resourceFork, fsRdWrPerm, &ref);
        }
        if (err == noErr) {
            err = WriteWholeFork(ref, blob.handle);
            FSClose(ref);
            if (err == noErr) SetCommandOK(1);
            // Only a document made here goes: one that was there keeps its other fork.
            else if (created)
                FSpDelete(&spec);
        }
    }
    if (err != noErr) {
        gLastError = err;
        CommandDialogs().ErrorAlertFile(kBlobToDocumentAlert, err, name);
    }
    StoreCommandOK();
}

} // namespace

void DocumentBlobsCommand(CommandCall* call) {
    if (call->commandNumber == kDocumentToBlob) DocumentToBlob(call);
    if (call->commandNumber == kBlobToDocument) BlobToDocument(call);
}
