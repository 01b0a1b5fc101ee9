/*
 * Reads or writes a file through one buffer that covers the fork from fBufferStart for
 * fBufferLength bytes, while fPos is the stream's own position. When writing, bytes gather in the
 * buffer until Flush puts them on disk, so fSize can run ahead of the file. Only a writing stream
 * attaches itself to the file; a reader that finds another stream attached flushes it and bypasses
 * its own buffer. Errors stay in fError and stop later calls, except that SetPos can clear an
 * end-of-file. The file is positioned before each transfer, since others may have moved it.
 */
#include "toolbox/system/VFileStream.h"

#include <cstring>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/VFile.h"

namespace {

// The error stack counts from 1, so the entry at GetCount is the newest.
void CopyLastFileError(VFile& file, VFileErrorStack& to) {
    VFileErrorStack& from = file.GetErrors();
    if (from.GetCount() > 0) to.PushCopy(*from.GetAt(from.GetCount()));
}

} // namespace

VFileStream::VFileStream(VFile* file, bool resourceFork)
    : fResourceFork(resourceFork), fFile(file) {}

// Buffered bytes are not written here, so a writer must call CloseWriting first. The file is not
// owned: it is detached and, if this stream opened it, closed, but not deleted.
VFileStream::~VFileStream() {
    FreeBuffer();
    if (fFile) {
        if (fFile->GetAttachedStream() == this) fFile->AttachStream(nullptr);
        if (fOpenedFile) fFile->Close(true);
    }
}

// The file pointer is cleared so that the destructor leaves the file alone, and the error makes
// GetData and PutData return before they would use it.
void VFileStream::FileGoes() {
    FreeBuffer();
    fFile = nullptr;
    fOpen = false;
    fOpenedFile = false;
    fError = kErrNotOpen;
}

// A reader needs no more buffer than the file has bytes: a file of 100 bytes gets 100, not 65536.
// When memory is short, the request is halved until it succeeds or reaches 0. Having no buffer is
// an error only if the file has bytes; with a capacity of 0, transfers go straight to the file.
void VFileStream::AllocateBuffer(bool reading) {
    if (fCapacity == 0) return;
    if (reading && fSize >= 0 && static_cast<uint32_t>(fSize) < fCapacity)
        fCapacity = static_cast<uint32_t>(fSize);
    while (fCapacity != 0 && !fBuffer) {
        fBuffer = gMemoryMgr->NewPtr(static_cast<int32_t>(fCapacity));
        if (!fBuffer) fCapacity /= 2;
    }
    fBufferStart = 0;
    fBufferLength = 0;
    if (!fBuffer && fSize != 0) fError = kErrMemory;
}

void VFileStream::FreeBuffer() {
    if (fBuffer) gMemoryMgr->DisposePtr(fBuffer);
    fBuffer = nullptr;
    fCapacity = 0;
    fBufferLength = 0;
}

// If the file cannot be opened, the caller gets kErrNoPermission and the real code stays in
// fError. A file that was already open is used as it is and left open by CloseReading.
int32_t VFileStream::OpenReading() {
    if (fOpen) return kErrBusy;
    if (!fFile) return kErrNotFound;
    fOpenedFile = false;
    if (fFile->GetState() <= kPathExists) {
        int32_t result = fFile->Open(kPermissionRead, fResourceFork);
        if (result != 0) {
            fError = result;
            return kErrNoPermission;
        }
        fOpenedFile = true;
    }
    fError = 0;
    fOpen = true;
    fWriting = false;
    fPos = 0;
    fBufferStart = 0;
    fBufferLength = 0;
    fSize = fFile->GetSize(kSizeDataFork);
    if (fSize < 0) fSize = 0;
    if (fCapacity == 0) fCapacity = kFileStreamBufferBytes;
    AllocateBuffer(true);
    return fError;
}

int32_t VFileStream::OpenWriting() {
    if (fOpen) return kErrBusy;
    if (!fFile) return kErrNoPermission;
    // A file takes one writing stream at a time, because its buffer may hold bytes that a second
    // writer would not see.
    if (fFile->GetAttachedStream() && fFile->GetAttachedStream() != this) return kErrBusy;
    int32_t state = fFile->GetState();
    if (state == kPathExists + kPermissionRead) return kErrNotWritable;
    fOpenedFile = false;
    if (state <= kPathExists) {
        int32_t result = fFile->Open(kPermissionWrite, fResourceFork);
        if (result != 0) {
            fError = result;
            return kErrNoPermission;
        }
        fOpenedFile = true;
    }
    fError = 0;
    fOpen = true;
    fWriting = true;
    fPos = 0;
    fBufferStart = 0;
    fBufferLength = 0;
    fSize = fFile->GetSize(kSizeDataFork);
    if (fSize < 0) fSize = 0;
    fFile->AttachStream(this);
    if (fCapacity == 0) fCapacity = kFileStreamBufferBytes;
    AllocateBuffer(false);
    return fError;
}

int32_t VFileStream::CloseReading() {
    if (!fOpen) return fError;
    if (fWriting) return kErrOpenForWriting;
    int32_t before = fError;
    FreeBuffer();
    fOpen = false;
    int32_t result = before;
    if (fOpenedFile && fFile) result = fFile->Close(true);
    fOpenedFile = false;
    fError = kErrNotOpen;
    return result;
}

int32_t VFileStream::CloseWriting(bool truncate) {
    if (!fOpen) return fError;
    if (!fWriting) return kErrNotOpenForWriting;
    // The first failure wins: an earlier error, then the flush, the truncation and the close.
    // Flush comes before the stream is detached and its buffer freed, or the last bytes would be
    // lost.
    int32_t before = fError;
    Flush();
    int32_t flushed = fError;
    if (fFile) fFile->AttachStream(nullptr);
    FreeBuffer();
    fOpen = false;
    // A failed flush or truncation is never hidden behind a successful close: the bytes on
    // disk are not the stream's.
    const int32_t truncated = truncate && fFile ? fFile->SetSize(fSize) : 0;
    int32_t result = before != 0 ? before : flushed != 0 ? flushed : truncated;
    if (fOpenedFile && fFile) {
        const int32_t closed = fFile->Close(true);
        if (result == 0) result = closed;
    }
    fOpenedFile = false;
    fError = kErrNotOpen;
    return result;
}

void VFileStream::Flush() {
    if (fError > 0 || !fWriting || !fOpen || fBufferLength == 0 || !fFile) return;
    int32_t result = fFile->SetPosition(static_cast<int32_t>(fBufferStart));
    if (result == 0) result = fFile->Write(fBuffer, static_cast<int32_t>(fBufferLength));
    if (result != 0) {
        fError = result;
        CopyLastFileError(*fFile, fFileErrors);
    }
    // SetPos moves fPos before it calls Flush, so the emptied buffer restarts at the new position.
    // This also happens after a failed write, whose error is kept in fError.
    fBufferStart = fPos;
    fBufferLength = 0;
}

int32_t VFileStream::ReadDirect(void* destination, int32_t* count) {
    int32_t result = fFile->SetPosition(static_cast<int32_t>(fPos));
    if (result != 0) {
        fError = result;
        *count = 0;
        return fError;
    }
    result = fFile->Read(destination, count);
    fError = result;
    if (result == 0) fPos += static_cast<uint32_t>(*count);
    return fError;
}

int32_t VFileStream::GetData(void* destination, int32_t* count) {
    if (fError != 0) return fError;
    if (fWriting) return kErrOpenForWriting;
    if (*count < 0) *count = 0;
    VAttachedFileStream* writer = fFile->GetAttachedStream();
    if (writer && writer != this) {
        // The writer's bytes and size must reach the file before the read. This stream's buffer
        // may be out of date by then, so the data is read directly.
        writer->Flush();
        int32_t result = fFile->SetSize(writer->GetSize());
        if (result != 0) {
            fError = result;
            *count = 0;
            return fError;
        }
        fSize = fFile->GetSize(kSizeDataFork);
        return ReadDirect(destination, count);
    }
    uint32_t want = static_cast<uint32_t>(*count);
    // The sums are made in 64 bits so that they cannot wrap. With 100 bytes buffered from 0,
    // position 90 and 20 wanted, 110 exceeds 100 and the buffer is refilled from 90.
    if (fPos >= fBufferStart && uint64_t(fPos) + want <= uint64_t(fBufferStart) + fBufferLength) {
        std::memcpy(destination, fBuffer + (fPos - fBufferStart), want);
        fPos += want;
        return 0;
    }
    if (want > fCapacity) return ReadDirect(destination, count);

    int32_t result = fFile->SetPosition(static_cast<int32_t>(fPos));
    if (result != 0) {
        fError = result;
        fBufferLength = 0;
        *count = 0;
        return fError;
    }
    fBufferStart = fPos;
    int32_t got = static_cast<int32_t>(fCapacity);
    result = fFile->Read(fBuffer, &got);
    if (result != 0 && result != kErrEndOfFile) {
        fError = result;
        fBufferLength = 0;
        *count = 0;
        return fError;
    }
    fBufferLength = static_cast<uint32_t>(got);
    // Only a read that comes up short reports the end of the file. If 20 bytes are wanted and 10
    // remain, count becomes 10, those bytes are delivered and fError stays at kErrEndOfFile until
    // SetPos clears it.
    if (fBufferLength < want) {
        want = fBufferLength;
        *count = static_cast<int32_t>(want);
        fError = kErrEndOfFile;
    }
    std::memcpy(destination, fBuffer, want);
    fPos += want;
    return fError;
}

int32_t VFileStream::PutData(const void* source, int32_t count) {
    if (fError != 0) return fError;
    if (!fWriting || !fOpen) return kErrNotOpenForWriting;
    if (count < 0) count = 0;
    uint64_t end = uint64_t(fPos) + uint32_t(count);
    // With a capacity of 65536, a buffer starting at 0 and position 65000, 1000 more bytes end at
    // 66000: the buffer is flushed, restarts at 65000 and takes them. A block of 70000 does not
    // fit even then and is written directly below.
    if (fPos < fBufferStart || end > uint64_t(fBufferStart) + fCapacity) {
        Flush();
        if (fError != 0) return fError;
    }
    if (fBufferLength == 0) fBufferStart = fPos;
    if (end > uint64_t(fBufferStart) + fCapacity) {
        int32_t result = fFile->SetPosition(static_cast<int32_t>(fPos));
        if (result != 0) {
            fError = result;
            return fError;
        }
        result = fFile->Write(source, count);
        if (result != 0) {
            fError = result;
            CopyLastFileError(*fFile, fFileErrors);
            return fError;
        }
    } else {
        std::memcpy(fBuffer + (fPos - fBufferStart), source, static_cast<size_t>(count));
        // Overwriting earlier bytes must not shorten the buffer: with 100 bytes held, 5 bytes
        // written at offset 10 cover 15, and the length stays 100.
        uint32_t covered = fPos - fBufferStart + static_cast<uint32_t>(count);
        if (covered > fBufferLength) fBufferLength = covered;
    }
    fPos += static_cast<uint32_t>(count);
    if (static_cast<int64_t>(fPos) > fSize) fSize = static_cast<int32_t>(fPos);
    if (fBufferLength == 0) fBufferStart = fPos;
    return 0;
}

int32_t VFileStream::GetSize() {
    return fSize;
}

// Being at the end of the file still counts as a valid position; other errors and a closed stream
// give -1.
int32_t VFileStream::GetPos() {
    if (!fOpen || (fError != 0 && fError != kErrEndOfFile)) return -1;
    return static_cast<int32_t>(fPos);
}

int32_t VFileStream::SetSize(int32_t size) {
    if (fError != 0) return fError;
    if (!fWriting) return kErrNotOpenForWriting;
    if (size < 0) size = 0;
    fSize = size;
    uint32_t newSize = static_cast<uint32_t>(size);
    // Buffered bytes beyond the new end are dropped, or a later Flush would write them back. With
    // 500 bytes from 1000, a size of 1200 keeps 200 and a size of 800 keeps none.
    if (newSize < fBufferStart + fBufferLength)
        fBufferLength = newSize > fBufferStart ? newSize - fBufferStart : 0;
    fError = fFile->SetSize(size);
    return fError;
}

int32_t VFileStream::SetPos(int32_t position) {
    if (fError > kErrEndOfFile) return fError;
    // A position before the start is no position of the fork.
    if (position < 0) return kErrEndOfFile;
    uint32_t target = static_cast<uint32_t>(position);
    fPos = target;
    if (fWriting) {
        // Buffered bytes must be contiguous. Without this flush, the next PutData could leave a
        // gap in the buffer that would be written out as data.
        if (uint64_t(target) > uint64_t(fBufferStart) + fBufferLength) Flush();
        if (position > fSize) {
            fError = fFile->SetSize(position);
            if (fError == 0) fSize = position;
        }
    } else {
        fError = position > fSize ? kErrEndOfFile : 0;
    }
    return fError;
}

// A sum below 0 is refused by SetPos: from position 10, a delta of -20 gives kErrEndOfFile and the
// position stays 10.
int32_t VFileStream::SetPosBy(int32_t delta) {
    return SetPos(static_cast<int32_t>(static_cast<int64_t>(fPos) + delta));
}

// Searches from fPos without moving it. The result is the absolute offset plus 1, so a match at
// offset 0 gives 1, and 0 means not found.
int32_t VFileStream::FindBytes(const uint8_t* pattern, int32_t width) {
    if (fError != 0 || fWriting || !fOpen) return 0;
    uint8_t window[kFileStreamFindWindow];
    int64_t windowStart = -1;
    int32_t windowLength = 0;
    for (int64_t at = fPos; at + width <= fSize; ++at) {
        const uint8_t* bytes = nullptr;
        if (at >= fBufferStart && at + width <= int64_t(fBufferStart) + fBufferLength) {
            bytes = reinterpret_cast<const uint8_t*>(fBuffer) + (at - fBufferStart);
        } else {
            // The window is reloaded from the current offset as soon as the pattern would cross
            // its end, so a match on the border is not missed. With a window of 1024 bytes from 0
            // and a width of 4, offset 1021 causes a reload.
            if (windowStart < 0 || at < windowStart || at + width > windowStart + windowLength) {
                int32_t count = kFileStreamFindWindow;
                int32_t result = fFile->ReadAt(window, &count, static_cast<int32_t>(at));
                if (result != 0 && result != kErrEndOfFile) return 0;
                windowStart = at;
                windowLength = count;
                if (at + width > windowStart + windowLength) return 0;
            }
            bytes = window + (at - windowStart);
        }
        if (std::memcmp(bytes, pattern, static_cast<size_t>(width)) == 0)
            return static_cast<int32_t>(at + 1);
    }
    return 0;
}
