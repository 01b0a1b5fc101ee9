// The cache flush: writes everything the engine changed in the database cache back to the
// data file, in a fixed order of steps, through a write buffer, sorted by data address where
// it can.
//
// A flush (one VCacheManager) marks the data file incompletely written first (consistency
// state 6, or 7 while a transaction is being validated), then runs rounds of seven steps until
// a round leaves nothing changed or skipped:
//   1 freed record spaces (each table's list of freed record addresses: 4 zero bytes at every
//     address still free, so that a stale record block is not taken for a live one),
//   2 record images (modified and not being saved),
//   3 B-tree index pages (flush pending and not in use),
//   4 record address pages and directories,
//   5 index page-address pages and directories (indexes not deleted),
//   6 index descriptors (changed),
//   7 allocation-bitmap pages and the segments' bitmap page tables.
// Steps 1, 2 and 7 always run; 3 to 6 only when no earlier step of the round failed. Then the
// segment records and the table directory (all of it when its entries changed, else its
// 42-byte header alone) are written, the volumes flushed, and the state written as 0 (or 8).
//
// A round whose step failed ends the flush: the header write is skipped, the state stays 6 (or
// 7) and the cache stays dirty, so that the failed item, still marked, is written by the next
// flush. The error stays in the flush error and the engine error.
//
// Items whose lock bit another process holds are skipped and the round repeated (after a
// yield); when no other process can run, the flush ends with the cache dirty instead of
// waiting for ever.
//
// Not here yet: the cache process that runs the flush periodically and at quit (a request that
// is not forced only wakes it, through the shell's services), the flush window and its
// statistics lines, and the slow-down of record saving and loading during a flush.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "storage/DataFileContext.h"
#include "toolbox/core/VObject.h"

constexpr int32_t kFlushBufferSize = 1048576;
constexpr int32_t kFlushBufferSmallSize = 32768;
// Writes at least this long ask the file system not to cache them.
constexpr int32_t kFlushUncachedWrite = 32768;
// The slow-down interval doubles after each round while below this.
constexpr int32_t kFlushSlowDownLimit = 60;
// Consistency states of the data file's header.
constexpr uint8_t kConsistencyClean = 0;
constexpr uint8_t kConsistencyFlushing = 6;
constexpr uint8_t kConsistencyValidating = 7;
constexpr uint8_t kConsistencyValidated = 8;

class VCacheManager;

// The write buffer of one flush: runs of contiguous writes gathered into one write.
class VCacheWriteBuffer : public VObject {
public:
    // Takes 1 MB, else 32 KB, else works without a buffer.
    VCacheWriteBuffer(VCacheManager* owner, DataFileContext& db);
    // Writes out what is still buffered and releases the memory.
    ~VCacheWriteBuffer() override;
    VCacheWriteBuffer(const VCacheWriteBuffer&) = delete;
    VCacheWriteBuffer& operator=(const VCacheWriteBuffer&) = delete;

    // Writes what is buffered at its data address; 0 or the file's error. The items whose
    // bytes the run held lose their marks only when it was written.
    OSErr WriteOut();
    // An item whose bytes were just buffered: a record image (its modified bit) or an index
    // page (its flush-pending flag), cleared by the write of the run.
    enum class ItemKind : uint8_t { kRecordImage, kIndexPage };
    void AddPendingItem(Handle item, ItemKind kind);
    int32_t Capacity() const { return fCapacity; }
    int32_t Used() const { return fUsed; }
    DataAddress Start() const { return fStart; }

    // For BufferedWrite.
    friend OSErr BufferedWrite(VCacheWriteBuffer* buffer, DataAddress address, bool buffered,
                               const void* p1, int32_t n1, const void* p2, int32_t n2,
                               const void* p3, int32_t n3);

private:
    VCacheManager* fOwner;
    DataFileContext& fDb;
    Ptr fBuffer = nullptr;
    int32_t fCapacity = 0;
    int32_t fUsed = 0;
    DataAddress fStart = 0;
    int32_t fDirectDepth = 0;
    struct Pending {
        Handle fItem;
        ItemKind fKind;
    };
    std::vector<Pending> fPending;
};

// One flush of a data file; while it lives it is the current flush manager.
class VCacheManager : public VObject {
public:
    explicit VCacheManager(DataFileContext& db);
    ~VCacheManager() override;
    VCacheManager(const VCacheManager&) = delete;
    VCacheManager& operator=(const VCacheManager&) = delete;

    // Runs the flush (nothing when the cache is not dirty or a flush runs); answers the flush
    // error.
    OSErr Flush();
    int32_t Step() const { return fStep; }
    int32_t SlowDownInterval() const { return fSlowDown; }
    VCacheWriteBuffer* WriteBuffer() const { return fBuffer; }
    DataFileContext& Database() const { return fDb; }

    // After each written item: writes out the buffer and gives the other processes a turn when
    // the last yield is long enough ago, or always during the first 600 ticks.
    void StepPoint();

private:
    void Round();
    void FreedRecordSpaces();
    void Records();
    void IndexPages();
    void RecordAddressTables();
    void IndexAddressTables();
    void IndexDescriptors();
    void Segments();
    void WriteHeaders();
    // Keeps the first error of the round.
    void Failed(OSErr err);
    // One item's pieces at a data address, through the buffer when there is one; the item's
    // mark is cleared once its bytes are in the file (for a null item there is none).
    OSErr Write(DataAddress address, Handle item, VCacheWriteBuffer::ItemKind kind, const void* p1,
                int32_t n1, const void* p2 = nullptr, int32_t n2 = 0);

    DataFileContext& fDb;
    uint32_t fStartTick = 0;
    uint32_t fLastYieldTick = 0;
    int32_t fSlowDown = 0;
    int32_t fStep = 0;
    VCacheWriteBuffer* fBuffer = nullptr;
    bool fRoundFailed = false;
    bool fSkipped = false;
    // The yield after a round with skipped items gave another process a turn.
    bool fOthersRan = false;
};

// The current flush manager, null when no flush runs.
VCacheManager* CurrentCacheManager();

// Asks for a flush of the data file's changed cache contents: nothing when nothing changed.
// Forced: at once in the calling process (nothing when a flush runs already). Otherwise the
// cache process is woken and does it.
void FlushDatabaseCache(DataFileContext& db, bool forced);

// Writes total bytes of up to three pieces at a data address: appended to the buffered run when
// buffering is wanted, the address continues the run and the total (rounded up to the data
// file's block size) still fits; otherwise the buffer is written out and the pieces start a
// new run, or, without buffering or when they exceed the capacity, are written directly. A null
// buffer writes directly. 0 or the file's error, also left in the engine error.
OSErr BufferedWrite(VCacheWriteBuffer* buffer, DataAddress address, bool buffered, const void* p1,
                    int32_t n1, const void* p2 = nullptr, int32_t n2 = 0, const void* p3 = nullptr,
                    int32_t n3 = 0);
// One write of length bytes at the address + delta of its segment (-39 beyond the open
// segments); the length is counted in the flush's bytes written whatever the result.
OSErr WriteAtDataAddress(DataFileContext& db, DataAddress address, int32_t delta, const void* data,
                         int32_t length);
// Writes at the file's current position and counts the bytes.
OSErr WriteCounted(DataFileContext& db, const void* data, int32_t length, FSIORefNum file);
