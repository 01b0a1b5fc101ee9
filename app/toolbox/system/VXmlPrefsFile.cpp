/*
 * Loads an XML document from a file's data fork and saves it back by replacing the file as a
 * whole. Loading reads the bytes into a temporary buffer and hands them to the inherited parser.
 * Saving serialises into the inherited fSerialized handle before touching the disk, and
 * WriteSerialized then copies that handle into either a newly created target or a temporary
 * sibling that is swapped in.
 */
#include "toolbox/system/VXmlPrefsFile.h"

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/SystemProcessState.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"
#include "toolbox/system/VFolder.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

VXmlPrefsFile::VXmlPrefsFile(VFile* file, const char* uri) : fFile(file) {
    SetNamespace(uri);
}

VXmlPrefsFile::~VXmlPrefsFile() = default;

bool VXmlPrefsFile::Load() {
    if (!fFile) return false;
    const int32_t opened = fFile->Open(kPermissionRead, false);
    const int32_t size = fFile->GetSize(kSizeDataFork);
    // A size of -1 stands for a missing file, so this test comes before the one on the open
    // result.
    if (size == -1) {
        if (opened == 0) fFile->Close(false);
        return ParseCString(nullptr);
    }
    // An existing file that cannot be read must not pass for an empty document.
    if (opened != 0) return false;
    // The extra byte holds the terminator that ParseCString needs.
    char* bytes = gMemoryMgr->NewPtr(size + 1);
    if (!bytes) {
        fFile->Close(false);
        return false;
    }
    int32_t count = size;
    const int32_t read = size > 0 ? fFile->ReadAt(bytes, &count, 0) : 0;
    bool ok = false;
    if (read == 0 && count >= 0 && count <= size) {
        // Terminate at the count really read: if 3 of 5 bytes arrive, the zero goes to index 3.
        bytes[count] = 0;
        ok = ParseCString(bytes);
    }
    gMemoryMgr->DisposePtr(bytes);
    fFile->Close(false);
    return ok;
}

int32_t VXmlPrefsFile::WriteSerialized(VFile& file) {
    VFileStream stream(&file, false);
    int32_t result = stream.OpenWriting();
    if (result != 0) return result;
    if (fSerialized) {
        const int32_t size = gMemoryMgr->GetHandleSize(fSerialized);
        if (size > 0) result = stream.PutData(*fSerialized, size);
    }
    // The stream is closed even after a failed write, but the write's error takes precedence over
    // the close result.
    const int32_t closed = stream.CloseWriting(true);
    return result != 0 ? result : closed;
}

int32_t VXmlPrefsFile::Save() {
    if (!fFile) return kErrNotSupported;
    // Never write an earlier document's text.
    DisposeSerialized();
    Serialize(true, nullptr);
    // With no document this test passes, and WriteSerialized then puts no data.
    if (fDocument && !fSerialized) {
        const int32_t error = gMemoryMgr->GetLastError();
        return error != 0 ? error : kErrMemory;
    }
    // An open file cannot be replaced.
    if (fFile->GetState() > kPathExists) return kErrAlreadyExists;
    if (!fFile->Exists()) {
        int32_t result = fFile->Create(false);
        if (result != 0) {
            // Made but not opened: no empty document is left behind.
            if (result != kErrAlreadyExists && fFile->Exists()) fFile->Delete();
            return result;
        }
        // Create leaves the file open, while WriteSerialized expects it closed.
        fFile->Close(false);
        result = WriteSerialized(*fFile);
        // No half-written document is left behind.
        if (result != 0) fFile->Delete();
        return result;
    }
    // The old file stays whole until a complete new one, written beside it under a temporary
    // name, takes its place.
    std::unique_ptr<VFolder> folder(fFile->GetParentFolder());
    if (!folder) return kErrNotFound;
    std::unique_ptr<VFile> fresh;
    int32_t result = kErrAlreadyExists;
    // Only a name collision repeats the loop, each time with a new serial; process 412 with serial
    // 7 gives ".kzsave-412-7". After 16 collisions the result is still kErrAlreadyExists.
    for (int32_t attempt = 0; attempt < 16 && result == kErrAlreadyExists; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".kzsave-%ld-%u", static_cast<long>(getpid()),
                      NextTemporaryNameSerial());
        VText text;
        for (const char* c = name; *c; ++c)
            text.AppendUniChar(static_cast<UniChar>(*c));
        fresh.reset(new VFile(*folder, text, fFile->GetKind(), fFile->GetCreator(), 0));
        if (!fresh) return kErrMemory;
        result = fresh->Create(false);
    }
    if (result != 0) {
        // On a collision the existing file belongs to someone else and must not be deleted.
        if (result != kErrAlreadyExists && fresh->Exists()) fresh->Delete();
        return result;
    }
    fresh->Close(false);
    result = WriteSerialized(*fresh);
    FSRef freshRef;
    if (result == 0)
        result = fresh->GetSystem().GetFSRef(&freshRef) ? fFile->GetSystem().PutInPlace(freshRef)
                                                        : kErrNotFound;
    // Reached by a failed write, a missing reference or a failed swap; the target has not been
    // replaced, so only the temporary file goes.
    if (result != 0) fresh->Delete();
    return result;
}
