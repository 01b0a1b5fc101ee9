// A file's copies: a fork copied to another file through two file streams. Apart from VFile.cpp
// because the file streams stand on the files.
#include <memory>

#include "toolbox/system/VFile.h"
#include "toolbox/system/VFileStream.h"

int32_t VFile::CopyTo(const VString& path, bool replace, bool resourceFork) {
    if (!Exists()) return kErrNotFound;
    std::unique_ptr<VFile> target(new VFile(path, fKind, fCreator, 0));
    if (!target) return kErrMemory;
    return CopyForkTo(*target, replace, resourceFork);
}

int32_t VFile::CopyForkTo(VFile& target, bool replace, bool resourceFork) {
    if (!Exists()) return kErrNotFound;
    int32_t result;
    if (!resourceFork) {
        result = target.Create(replace);
    } else if (!target.Exists()) {
        result = kErrNotFound;
    } else {
        result = target.Open(kPermissionWrite, true);
        if (result == 0) {
            result = target.SetSize(0);
            if (result != 0) target.Close(false);
        }
    }
    if (result != 0) return result;

    std::unique_ptr<VFileStream> source(new VFileStream(this, resourceFork));
    std::unique_ptr<VFileStream> sink(new VFileStream(&target, resourceFork));
    if (!source || !sink) {
        target.Close(false);
        return kErrMemory;
    }
    result = source->OpenReading();
    int32_t remain = source->GetSize();
    if (result == 0) result = sink->OpenWriting();
    if (result == 0) {
        result = CopyStreamBytes(*source, *sink, remain);
    }
    int32_t closeWrite = sink->CloseWriting(true);
    int32_t closeRead = source->CloseReading();
    // Closing answers the code that stood before it when the stream did not open the file.
    auto failed = [](int32_t code) {
        return code != 0 && code != kErrEndOfFile && code != kErrNotOpen;
    };
    if (result == 0 || result == kErrEndOfFile) {
        if (failed(closeWrite))
            result = closeWrite;
        else if (failed(closeRead))
            result = closeRead;
    }
    sink.reset();
    source.reset();
    target.Close(false);
    return result;
}
