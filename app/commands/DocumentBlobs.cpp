#include "commands/DocumentBlobs.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <string>

#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/SpecialFolders.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// The document's name (at most 255 characters) from parameter 1; false when it holds none.
bool DocumentName(const CommandCall* call, Str255 name) {
    name[0] = 0;
    const ValueCell* cell = ValueParameter(call, 1);
    if (!cell) return false;
    if (cell->fType == ValueKind::kString) {
        std::memcpy(name, cell->uValue.fString.fString,
                    size_t(cell->uValue.fString.fString[0]) + 1);
    } else if (!ValueToString255(*cell, name)) {
        name[0] = 0;
    }
    return name[0] > 0;
}

// Where the document lies: the folder and the name in it. A name without a folder part is in
// the default folder; a colon path names its folder, which must exist (-43).
struct DocumentPlace {
    int16_t volume = 0;
    int32_t folder = 0;
    Str255 name = {0};
};

OSErr PlaceOf(ConstStr255Param path, DocumentPlace* place) {
    int colon = 0;
    for (int i = path[0]; i >= 2; --i)
        if (path[i] == ':') {
            colon = i;
            break;
        }
    if (colon == 0) {
        GetPathDefaultDir(path, &place->volume, &place->folder);
        std::memcpy(place->name, path, size_t(path[0]) + 1);
        return noErr;
    }
    const std::string folderPath(reinterpret_cast<const char*>(path + 1), size_t(colon - 1));
    FSSpec folderSpec;
    FSRef folderRef;
    FSCatalogInfo info;
    if (MakeFSSpecFromPath(folderPath, &folderSpec, false) != noErr ||
        FSpMakeFSRef(&folderSpec, &folderRef) != noErr ||
        FSGetCatalogInfo(&folderRef, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr,
                         nullptr) != noErr)
        return fnfErr;
    place->volume = info.volume;
    place->folder = static_cast<int32_t>(info.nodeID);
    place->name[0] = static_cast<uint8_t>(path[0] - colon);
    std::memcpy(place->name + 1, path + 1 + colon, place->name[0]);
    return noErr;
}

// The file specification of the document; a name too long for one goes through its long form.
OSErr SpecOf(const DocumentPlace& place, FSSpec* spec) {
    const OSErr err = FSMakeFSSpec(place.volume, place.folder, place.name, spec);
    if (err != bdNamErr) return err;
    return CommandDialogs().MakeFSSpecFromLongName(place.volume, place.folder, place.name, spec);
}

OSErr OpenFork(const FSSpec& spec, bool resourceFork, int8_t permission, int16_t* ref) {
    return resourceFork ? FSpOpenRF(&spec, permission, ref) : FSpOpenDF(&spec, permission, ref);
}

// The whole fork in a new handle.
OSErr ReadWholeFork(int16_t ref, Handle* out) {
    int64_t length = 0;
    OSErr err = FSGetForkSize(ref, &length);
    if (err != noErr) return err;
    if (length > kBlobSizeMax) return memFullErr;
    Handle h = NewHandleNoReserve(static_cast<Size>(length));
    if (!h) return gLastError != noErr ? gLastError : OSErr(memFullErr);
    int32_t count = static_cast<int32_t>(length);
    err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr && count > 0) {
        HLock(h);
        err = FSRead(ref, &count, *h);
        HUnlock(h);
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
    OSErr err = DocumentName(call, name) ? OSErr(noErr) : OSErr(fnfErr);
    DocumentPlace place;
    FSSpec spec{};
    if (err == noErr) err = PlaceOf(name, &place);
    if (err == noErr) err = SpecOf(place, &spec);
    const bool resourceFork = IsStarParameter(call, 3);
    int16_t ref = 0;
    if (err == noErr) {
        err = OpenFork(spec, resourceFork, fsRdWrPerm, &ref);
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
    OSErr err = SetEOF(ref, size);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr && size > 0) {
        int32_t count = size;
        const SignedByte state = HGetState(bytes);
        HLock(bytes);
        err = FSWrite(ref, &count, *bytes);
        HSetState(bytes, state);
        if (err == noErr && count != size) err = ioErr;
    }
    return err;
}

void BlobToDocument(CommandCall* call) {
    SetCommandOK(0);
    Str255 name;
    OSErr err = DocumentName(call, name) ? OSErr(noErr) : OSErr(fnfErr);
    BlobParameter blob = GetBlobParameter(call, 2);
    DocumentPlace place;
    FSSpec spec{};
    bool created = false;
    if (err == noErr) err = PlaceOf(name, &place);
    const bool placed = err == noErr;
    if (placed) {
        err = CommandDialogs().CreateFileWithLongName(place.volume, place.folder, place.name, false,
                                                      kBlobDocumentType, DatabaseCreator(), &spec);
        created = err == noErr;
        if (err == dupFNErr) err = SpecOf(place, &spec);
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
