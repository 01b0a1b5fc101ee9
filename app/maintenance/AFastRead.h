// Buffered reading of one segment file of a data file, for the maintenance tools that read a
// whole data file record by record (the compaction and the recovery by record scan).
//
// A reader keeps a read-ahead buffer of whole 4096-byte pages, filled from a page boundary,
// so that thousands of record-sized reads become a few page-sized ones. The caller positions
// it before every read (SetPosition) and reads; a read that the buffer cannot serve refills it
// from the page that holds the read position. A read larger than all pages but one goes
// straight to the file. A reader never delivers a byte the file does not hold: at the file's
// end a read answers only the bytes left after its position.
//
// The reader does not own the file: it never closes it. Objects are made and deleted through
// the root class; one reader exists per segment file while a compaction or recovery runs.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

// The buffer's unit, and the largest buffer a reader takes (16 MB).
constexpr int32_t kFastReadPageSize = 4096;
constexpr int32_t kFastReadMaxPages = 4096;
// The compaction's readers: 8 pages (32 KB).
constexpr int32_t kCompactionReadPages = 8;
// The data file check's readers of record blocks and index pages: 16 pages (64 KB).
constexpr int32_t kCheckReadPages = 16;

// The recovery's readers: enough pages for 256 blocks of the segment, at least 1 (4 pages,
// 16 KB, for 64-byte blocks).
constexpr int32_t RecoveryReadPages(int32_t blockSize) {
    const int64_t pages = (int64_t{blockSize} * 256 + kFastReadPageSize - 1) / kFastReadPageSize;
    return pages < 1 ? 1 : pages > kFastReadMaxPages ? kFastReadMaxPages : int32_t(pages);
}

class AFastRead : public VObject {
public:
    // A page count below 1 counts as 1, one above kFastReadMaxPages as that many. Without
    // memory for the buffer the reader has none and every read goes straight to the file.
    AFastRead(int32_t pageCount, FSIORefNum file);
    ~AFastRead() override;
    AFastRead(const AFastRead&) = delete;
    AFastRead& operator=(const AFastRead&) = delete;

    // The positioning before a read: the first one also sets the file's mark there. A
    // negative position leaves the reader without one.
    void SetPosition(int32_t position);
    // Copies up to count bytes from the read position into destination (null: the bytes are
    // only buffered or skipped) and answers how many the file holds there (0 at or past its
    // end, without a position, or for a count below 1). A buffered read moves the position on
    // by that many; a read straight from the file leaves it where it was.
    int32_t Read(void* destination, int32_t count);

    bool HasPosition() const { return fReadPosition >= 0; }
    int32_t GetReadPosition() const { return fReadPosition; }
    bool HasBuffer() const { return fBuffer != nullptr; }
    int32_t GetPageCount() const { return fPageCount; }
    // The file position of the buffer's first byte and how many bytes the last fill gave.
    int32_t GetBufferPosition() const { return fBufferPosition; }
    int32_t GetValidCount() const { return fValidCount; }
    // Reads larger than this go straight to the file.
    int32_t GetLargestBufferedRead() const { return (fPageCount - 1) * kFastReadPageSize; }
    // The first failure of the file system, the end of the file aside; 0 when none.
    OSErr GetError() const { return fError; }
    FSIORefNum GetFile() const { return fFile; }

private:
    void Refill();
    void Keep(OSErr err);

    int32_t fPageCount;
    FSIORefNum fFile;
    Ptr fBuffer = nullptr;
    int32_t fValidCount = 0;
    int32_t fBufferPosition = 0;
    int32_t fReadPosition = -1;
    OSErr fError = noErr;
};
