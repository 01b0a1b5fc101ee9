/*
 * Collects small sequential writes in a window of the file and sends each window out with one
 * write. MoveTo chooses where the next bytes go, Append copies them in, and WriteWindow, shared by
 * Flush, the destructor and both of those, does the output. Two counts drive it: fBufferedCount is
 * what the next write sends, fWindowFilled is what the window holds, and only the first drops to 0
 * on a flush.
 */
#include "maintenance/AFastAppend.h"

#include <kzmac/QueuedForkWrites.h>

#include <algorithm>
#include <cstring>

AFastAppend::AFastAppend(FSIORefNum file, int32_t blockSize, OSErr* firstError)
    : fBlockSize(blockSize), fFile(file), fFirstError(firstError) {
    int32_t mark = 0;
    OSErr err = GetFPos(file, &mark);
    Keep(err);
    // Without a mark, Append refuses with posErr until MoveTo gives a position.
    fAppendPosition = err == noErr ? mark : -1;
}

AFastAppend::~AFastAppend() {
    (void)WriteWindow(false); // the error stays in GetError() and the caller's error word
    // A lent buffer is still here when nothing was buffered, since WriteWindow then returns before
    // handing it over.
    if (fLent) KzDropForkWriteBuffer(fBytes, kFastAppendBufferSize);
}

void AFastAppend::Keep(OSErr err) {
    if (err == noErr) return;
    if (fError == noErr) fError = err;
    if (fFirstError && *fFirstError == noErr) *fFirstError = err;
}

void AFastAppend::StartWindow(int32_t position) {
    if (!fBytes) TakeBuffer();
    fBufferPosition = position;
    fWindowFilled = 0;
}

void AFastAppend::TakeBuffer() {
    void* lent = KzTakeForkWriteBuffer(fFile, kFastAppendBufferSize);
    fLent = lent != nullptr;
    fBytes = fLent ? static_cast<uint8_t*>(lent) : fBuffer;
}

void AFastAppend::SyncWindow(int32_t position, const uint8_t* bytes, int32_t count) {
    if (fBufferPosition == -1) return;
    const int64_t from = std::max<int64_t>(position, fBufferPosition);
    // Clips to the overlap: with a window at 1000 holding 500 bytes, a write of 40000 at 1200
    // copies 300 bytes to offset 200.
    const int64_t to =
        std::min<int64_t>(int64_t{position} + count, int64_t{fBufferPosition} + fWindowFilled);
    if (from < to)
        std::memcpy(fBytes + (from - fBufferPosition), bytes + (from - position),
                    size_t(to - from));
}

OSErr AFastAppend::Flush() {
    return WriteWindow(true);
}

OSErr AFastAppend::WriteWindow(bool windowStays) {
    if (fBufferedCount == 0 || fBufferPosition == -1) return noErr;
    ByteCount written = 0;
    OSErr err = noErr;
    if (fLent) {
        // The buffer goes to the writing thread with its bytes; a window that stays keeps its
        // bytes in the next buffer.
        uint8_t* handed = fBytes;
        // Cleared first, so that TakeBuffer or the next StartWindow gets a fresh buffer and the
        // destructor does not drop this one.
        fBytes = nullptr;
        fLent = false;
        if (windowStays) {
            TakeBuffer();
            // Copied before the hand-over. A later write starts at the buffer position again and
            // so resends these bytes.
            std::memcpy(fBytes, handed, size_t(fWindowFilled));
        }
        err = KzWriteForkBuffer(fFile, handed, kFastAppendBufferSize, fBufferPosition,
                                ByteCount(fBufferedCount), &written);
    } else {
        err = FSWriteFork(fFile, fsFromStart, fBufferPosition, ByteCount(fBufferedCount), fBytes,
                          &written);
    }
    if (err == noErr && written != ByteCount(fBufferedCount)) err = ioErr;
    Keep(err);
    // Cleared on failure too: the bytes are not retried, only the error remains.
    fBufferedCount = 0;
    return err;
}

int32_t AFastAppend::Append(const void* source, int32_t count) {
    if (count < 1 || !source) return 0;
    if (fAppendPosition < 0) {
        Keep(posErr);
        return 0;
    }
    if (count > kFastAppendBufferSize) {
        ByteCount written = 0;
        OSErr err =
            FSWriteFork(fFile, fsFromStart, fAppendPosition, ByteCount(count), source, &written);
        if (err == noErr && written != ByteCount(count)) err = ioErr;
        Keep(err);
        SyncWindow(fAppendPosition, static_cast<const uint8_t*>(source), int32_t(written));
        fAppendPosition += static_cast<int32_t>(written);
        return static_cast<int32_t>(written);
    }
    // Reaching the window's end exactly also starts a new one: at offset 32700, 68 more bytes make
    // 32768 and move the window.
    if (fBufferPosition == -1 || fAppendPosition < fBufferPosition ||
        int64_t{fAppendPosition} + count >= int64_t{fBufferPosition} + kFastAppendBufferSize) {
        (void)WriteWindow(false); // the error stays in GetError() and the caller's error word
        StartWindow(fAppendPosition);
    }
    const int32_t offset = fAppendPosition - fBufferPosition;
    // A skipped gap holds zeros, never an earlier window's bytes.
    if (offset > fWindowFilled)
        std::memset(fBytes + fWindowFilled, 0, size_t(offset - fWindowFilled));
    std::memcpy(fBytes + offset, source, size_t(count));
    if (offset + count > fWindowFilled) fWindowFilled = offset + count;
    fAppendPosition += count;
    // Rewriting earlier bytes after a move back must not shorten what is still to be written.
    if (fAppendPosition - fBufferPosition > fBufferedCount)
        fBufferedCount = fAppendPosition - fBufferPosition;
    return count;
}

void AFastAppend::MoveTo(int32_t position) {
    if (fBufferPosition != -1 && fBufferPosition <= position &&
        int64_t{position} <= int64_t{fBufferPosition} + kFastAppendBufferSize &&
        int64_t{position} - fAppendPosition <= fBlockSize) {
        fAppendPosition = position;
        return;
    }
    (void)WriteWindow(false); // the error stays in GetError() and the caller's error word
    if (position < 0) {
        fBufferPosition = -1;
        fAppendPosition = -1;
        return;
    }
    StartWindow(position);
    fAppendPosition = position;
}
