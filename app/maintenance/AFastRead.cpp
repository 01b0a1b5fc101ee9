#include "maintenance/AFastRead.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

AFastRead::AFastRead(int32_t pageCount, FSIORefNum file)
    : fPageCount(std::clamp(pageCount, int32_t{1}, kFastReadMaxPages)), fFile(file) {
    fBuffer = NewPtr(fPageCount * kFastReadPageSize);
}

AFastRead::~AFastRead() {
    if (fBuffer) DisposePtr(fBuffer);
}

void AFastRead::Keep(OSErr err) {
    if (err != noErr && err != eofErr && fError == noErr) fError = err;
}

void AFastRead::SetPosition(int32_t position) {
    if (position < 0) {
        fReadPosition = -1;
        return;
    }
    // Past the end the mark stops at the end; the reads answer what is there.
    if (fReadPosition < 0) Keep(SetFPos(fFile, fsFromStart, position));
    fReadPosition = position;
}

void AFastRead::Refill() {
    fBufferPosition = fReadPosition & ~(kFastReadPageSize - 1);
    ByteCount got = 0;
    Keep(FSReadFork(fFile, fsFromStart, fBufferPosition, ByteCount(fPageCount) * kFastReadPageSize,
                    fBuffer, &got));
    fValidCount = static_cast<int32_t>(got);
}

int32_t AFastRead::Read(void* destination, int32_t count) {
    if (count < 1 || fReadPosition < 0) return 0;
    if (!fBuffer || count > GetLargestBufferedRead()) {
        if (!destination) {
            // Nothing to read into: answer how many the file holds there.
            int64_t size = 0;
            OSErr err = FSGetForkSize(fFile, &size);
            Keep(err);
            if (err != noErr) return 0;
            return static_cast<int32_t>(std::clamp<int64_t>(size - fReadPosition, 0, count));
        }
        ByteCount got = 0;
        Keep(FSReadFork(fFile, fsFromStart, fReadPosition, ByteCount(count), destination, &got));
        return static_cast<int32_t>(got);
    }
    const int64_t validEnd = int64_t{fBufferPosition} + fValidCount;
    if (fReadPosition < fBufferPosition || fReadPosition >= validEnd ||
        int64_t{fReadPosition} + count >= validEnd)
        Refill();
    // Only the bytes the fill gave after the read position: the rest of the buffer may hold
    // an earlier fill's bytes.
    const int64_t left = int64_t{fBufferPosition} + fValidCount - fReadPosition;
    if (left <= 0) return 0;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
    if (destination)
        std::memcpy(destination, fBuffer + (fReadPosition - fBufferPosition), size_t(n));
    fReadPosition += n;
    return n;
}
