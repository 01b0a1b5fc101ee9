// A byte stream over one fork of a file, through one buffer.
#pragma once

#include <cstdint>

#include "toolbox/core/VStream.h"
#include "toolbox/system/VFile.h"

// The buffer of a stream, and the window of a search outside it.
constexpr uint32_t kFileStreamBufferBytes = 65536;
constexpr int32_t kFileStreamFindWindow = 1024;

class VFileStream : public VStream, public VAttachedFileStream {
public:
    VFileStream(VFile* file, bool resourceFork);
    ~VFileStream() override;

    int32_t OpenReading() override;
    int32_t OpenWriting() override;
    int32_t CloseReading() override;
    int32_t CloseWriting(bool truncate) override;
    int32_t PutData(const void* source, int32_t count) override;
    int32_t GetData(void* destination, int32_t* count) override;
    int32_t GetSize() override;
    int32_t GetPos() override;
    int32_t SetSize(int32_t size) override;
    int32_t SetPos(int32_t position) override;
    int32_t SetPosBy(int32_t delta) override;

    // Writes out the buffered bytes; the file calls it before it reads.
    void Flush() override;
    // The file is going away: the stream lets go of it and closes.
    void FileGoes() override;

    uint32_t GetBufferCapacity() const { return fCapacity; }

private:
    void AllocateBuffer(bool reading);
    void FreeBuffer();
    // Positions the file and reads straight into the destination.
    int32_t ReadDirect(void* destination, int32_t* count);
    int32_t FindBytes(const uint8_t* pattern, int32_t width) override;

    bool fOpenedFile = false;
    bool fOpen = false;
    bool fWriting = false;
    bool fResourceFork;
    VFile* fFile;
    uint32_t fPos = 0;
    int32_t fSize = 0;
    uint32_t fBufferStart = 0;
    uint32_t fBufferLength = 0;
    uint32_t fCapacity = 0;
    char* fBuffer = nullptr;
};
