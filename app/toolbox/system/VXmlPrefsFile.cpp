#include "toolbox/system/VXmlPrefsFile.h"

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"

VXmlPrefsFile::VXmlPrefsFile(VFile* file, const char* uri) : fFile(file) {
    SetNamespace(uri);
}

VXmlPrefsFile::~VXmlPrefsFile() = default;

bool VXmlPrefsFile::Load() {
    if (!fFile) return false;
    const int32_t opened = fFile->Open(kPermissionRead, false);
    const int32_t size = fFile->GetSize(kSizeDataFork);
    if (size == -1) {
        if (opened == 0) fFile->Close(false);
        return ParseCString(nullptr);
    }
    // An existing file that cannot be read must not pass for an empty document.
    if (opened != 0) return false;
    char* bytes = gMemoryMgr->NewPtr(size + 1);
    if (!bytes) {
        fFile->Close(false);
        return false;
    }
    int32_t count = size;
    const int32_t read = size > 0 ? fFile->ReadAt(bytes, &count, 0) : 0;
    bool ok = false;
    if (read == 0 && count >= 0 && count <= size) {
        bytes[count] = 0;
        ok = ParseCString(bytes);
    }
    gMemoryMgr->DisposePtr(bytes);
    fFile->Close(false);
    return ok;
}

int32_t VXmlPrefsFile::Save() {
    if (!fFile) return kErrNotSupported;
    // Never write an earlier document's text.
    DisposeSerialized();
    Serialize(true, nullptr);
    if (fDocument && !fSerialized) {
        const int32_t error = gMemoryMgr->GetLastError();
        return error != 0 ? error : kErrMemory;
    }
    int32_t result = fFile->Create(true);
    if (result != 0) return result;
    fFile->Close(false);
    VFileStream stream(fFile, false);
    result = stream.OpenWriting();
    if (result != 0) return result;
    if (fSerialized) {
        const int32_t size = gMemoryMgr->GetHandleSize(fSerialized);
        if (size > 0) result = stream.PutData(*fSerialized, size);
    }
    const int32_t closed = stream.CloseWriting(true);
    return result != 0 ? result : closed;
}
