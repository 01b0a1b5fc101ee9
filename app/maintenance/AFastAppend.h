// Buffered appending to one segment file of a new data file, for the maintenance tools that
// write a whole data file record by record (the compaction and the recovery by record scan).
//
// A writer collects the writes in a 32768-byte buffer that stands for a window of the file
// starting at the buffer position, and writes the window out in one call when the next write
// no longer continues it. Before every record the caller moves the writer to the space the
// allocator handed out (MoveTo); a move forward by at most one allocation block inside the
// window continues it, and the bytes skipped (padding up to the next block) are written as
// zeros. A write larger than the buffer goes straight to the file; where it covers bytes of
// the window, the window takes its bytes too.
//
// Errors: a writer keeps the first failure of the file system (GetError), and, when it was
// given a place for it, also leaves it there if that place still holds 0. That place outlives
// the writer, so the failure of the flush that deleting a writer does is not lost: callers
// delete every writer and test the place before they make the new file the data file.
//
// A writer of a fork whose writes are queued (kzmac/QueuedForkWrites.h) fills a buffer lent by
// the file layer and hands it over whole, so that a record's bytes are copied once on their way
// to the writing thread; any other writer fills a buffer of its own.
//
// The writer does not own the file: it never closes it. Deleting a writer flushes it; that is
// the only place where the last bytes reach the file, so callers delete every writer before
// they close or swap the files. Objects are made and deleted through the root class.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

constexpr int32_t kFastAppendBufferSize = 32768;

class AFastAppend : public VObject {
public:
    // The append position starts at the file's current mark; blockSize is the segment's
    // allocation unit. firstError, when not null, receives the writer's first failure while
    // it holds 0; it must outlive the writer.
    AFastAppend(FSIORefNum file, int32_t blockSize, OSErr* firstError = nullptr);
    // Flushes.
    ~AFastAppend() override;
    AFastAppend(const AFastAppend&) = delete;
    AFastAppend& operator=(const AFastAppend&) = delete;

    // Writes count bytes at the append position and moves it on; answers the bytes taken (all
    // of them into the buffer, or those the file took for a write straight to it; 0 for a
    // count below 1 or without a position).
    int32_t Append(const void* source, int32_t count);
    // Writes the buffered bytes, if any, at the buffer position and empties the buffer; the
    // window stays, so later appends continue it. Answers the write's result.
    [[nodiscard]] OSErr Flush();
    // Makes position the append position: inside the window and at most one block past the
    // append position it continues the window, else the buffer is flushed and a new window
    // starts there.
    void MoveTo(int32_t position);

    int32_t GetAppendPosition() const { return fAppendPosition; }
    // -1 while the buffer belongs nowhere.
    int32_t GetBufferPosition() const { return fBufferPosition; }
    // Bytes from the buffer's start up to the highest byte written since the last flush.
    int32_t GetBufferedCount() const { return fBufferedCount; }
    int32_t GetBlockSize() const { return fBlockSize; }
    FSIORefNum GetFile() const { return fFile; }
    // The first failure; 0 when none.
    OSErr GetError() const { return fError; }

private:
    void StartWindow(int32_t position);
    // A buffer for the window: lent by the file layer where it lends one, else the writer's own.
    void TakeBuffer();
    // Flush; a window that does not stay is about to be left, so its bytes need not be kept.
    OSErr WriteWindow(bool windowStays);
    // A write straight to the file over bytes the window holds: the window takes them too, so
    // that its next flush does not put older bytes back.
    void SyncWindow(int32_t position, const uint8_t* bytes, int32_t count);
    void Keep(OSErr err);

    uint8_t fBuffer[kFastAppendBufferSize];
    // The window's bytes: fBuffer or a lent buffer (fLent); null once a lent one was handed over.
    uint8_t* fBytes = nullptr;
    bool fLent = false;
    int32_t fAppendPosition = 0;
    int32_t fBufferPosition = -1;
    int32_t fBufferedCount = 0;
    // Bytes from the buffer's start that hold this window's contents (written or zeroed);
    // the bytes after them may still hold an earlier window's.
    int32_t fWindowFilled = 0;
    int32_t fBlockSize;
    FSIORefNum fFile;
    OSErr fError = noErr;
    OSErr* fFirstError;
};
