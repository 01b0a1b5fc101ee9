// The cache flush: everything the engine changes in the data file is changed first in the
// database cache and marked modified there; the flush writes the marked items back, in a fixed
// order, through a write buffer, sorted by data address where it can, yielding at its step
// points so that other processes keep running. The cache process (a shell process) runs it
// periodically and at quit; any process can ask for one (FlushDatabaseCache).
//
// One flush (a VCacheManager):
// - Nothing at all when the cache is not dirty (the context's fDataChanged), a flush runs, or the
//   data file was opened only for reading (fReadOnly: its changes stay in the cache).
// - The consistency state becomes 6 (7 while a transaction is validated); when it cannot be
//   written, nothing else is.
// - Rounds of the seven writers below, in their order, each round starting with the dirty flag
//   cleared. The freed record spaces, the record images and the bitmaps are always written; the
//   index pages, the record address tables, the index page-address tables and the index
//   descriptors only while no earlier writer of the round failed. A writer stops at its first
//   write error. The round repeats while the cache became dirty again or an item was skipped
//   (its lock bit was set, or it was in use or being saved).
// - A failed round ends the flush at once: the cache is marked dirty again, the headers are not
//   written and the state stays 6 (7), so the file shows it was not completely written and the
//   next flush writes what is still marked.
// - Otherwise the headers: each changed segment record (template 45), then the whole table
//   directory when its entries changed (template 48), else its 42-byte header alone
//   (template 46).
// - The items are made durable (FlushDatabaseVolumes) and the state becomes 0 (8). When the
//   disk refuses to make them durable the state stays 6 (7), the flush counts as failed and
//   the cache is marked dirty again, so that the next flush goes through it all once more.
// A written item loses its modified mark only once its bytes are in the file: a buffered item
// keeps its mark until the buffer is written out, so a buffer that fails to go out leaves every
// item in it marked.
//
// The writers of the kinds of cached items (storage/internal/cache/CacheMemory.h), in the order of
// a round (CacheFlushStep numbers them for the step titles), each owned by the code that owns the
// kind:
//   freed record spaces              table list freed-address lists  this file
//   record images (kind 2)           FlushRecordImages               RecordImageFlush.cpp
//   index pages (kind 7)             FlushIndexPages                 IndexPageFlush.cpp
//   record address pages (5) and     FlushRecordAddressTables        AddressTables.cpp
//     directories (12)
//   index page-address tables (6)    FlushIndexAddressTables         AddressTables.cpp
//   index descriptors                FlushIndexDescriptors           this file
//   bitmap pages (4) and bitmap      FlushSegmentBitmaps             SpaceAllocation.cpp
//     page tables (17)
// A writer walks its items, skips (CacheFlushRound::MarkSkipped) those another process holds,
// writes the others through the round and answers the round's error.
//
// Lock bits the flush tests (storage/StorageServices.h); it sets and clears them directly
// while it writes what they guard and never waits for one:
//   kFlushTables by table          a table's records and freed-address list
//   kRecordAddress by table        a table's address pages and directory (every writer of a
//                                  record address entry holds it)
//   kIndexPageAddress by index     an index's page-address pages and directory
//   kIndex by index                an index's descriptor
//   kSegment by segment            a segment's bitmap pages and bitmap page table
// Besides them, the block being written (gFlushBlockBeingWritten) is busy for everyone else.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/VObject.h"

// The write buffer: 1 MB, else 32 KB, else none.
constexpr int32_t kFlushBufferBytes = 1048576;
constexpr int32_t kFlushBufferShortBytes = 32768;
// Writes of this many bytes or more ask the file system not to cache the data.
constexpr int32_t kFlushUncachedWrite = 32768;
// The collection lists of the record images' and the index pages' writers: pairs or triples in
// one block, else a short list.
constexpr int32_t kFlushListEntries = 1048576;
constexpr int32_t kFlushListShortEntries = 1024;
// The cache process's delay between its turns, the least interval of its periodic flush, and
// the ticks a requested flush sets the last-flush tick back by beyond the interval.
constexpr uint32_t kCacheProcessDelayTicks = 600;
constexpr uint32_t kMinimumFlushIntervalTicks = 3600;
constexpr uint32_t kFlushDueExtraTicks = 5000;
// The slow-down interval doubles after every round while below this.
constexpr int32_t kFlushSlowDownLimit = 60;
// The step point yields at least every this many ticks (sooner with fewer processes), and at
// every item during the first kFlushEagerTicks of a flush; the statistics lines are drawn at
// most every kFlushStatisticsTicks.
constexpr uint32_t kFlushYieldTicks = 30;
constexpr uint32_t kFlushEagerTicks = 600;
constexpr uint32_t kFlushStatisticsTicks = 60;
// Rounds in a row that wrote nothing while items stayed skipped before the flush gives up and
// ends as a failed flush (the state stays 6, the cache dirty).
constexpr int32_t kFlushIdleRoundLimit = 1000;
// The step titles: item n of this list is the title of the writer CacheFlushStep n.
constexpr int16_t kFlushStepTitleList = 901;
// The structure preference that asks for the flush window (byte, 1: shown).
constexpr ResType kPrefFlushWindow = 0x57465348; // 'WFSH'
constexpr int16_t kPrefFlushWindowId = -1;

enum class CacheFlushStep : int32_t {
    kIdle = 0,
    kFreedSpaces = 1,
    kRecords = 2,
    kIndexPages = 3,
    kRecordAddresses = 4,
    kIndexAddresses = 5,
    kIndexDescriptors = 6,
    kSegments = 7,
};
constexpr int32_t kFlushStepCount = 7;

class VCacheManager;
class CacheFlushRound;

// What a written item does once its bytes are in the file: clear(item, arg) clears its
// modified mark. A mark without a function does nothing.
struct FlushItemMark {
    void (*fClear)(void* item, int32_t arg) = nullptr;
    void* fItem = nullptr;
    int32_t fArg = 0;
};

// The buffer through which a flush writes: runs of contiguous data, up to its capacity, go to
// the file in one write. Owned by its VCacheManager for one flush.
class VCacheWriteBuffer : public VObject {
public:
    // Takes the memory (1 MB, else 32 KB, else none: capacity 0, every write direct).
    VCacheWriteBuffer(VCacheManager* owner, DataFileContext& db);
    // Writes out what is still buffered (its error becomes the flush error) and frees the memory.
    ~VCacheWriteBuffer() override;
    VCacheWriteBuffer(const VCacheWriteBuffer&) = delete;
    VCacheWriteBuffer& operator=(const VCacheWriteBuffer&) = delete;

    // Writes the buffered run at its address; on success the marks of its items are cleared,
    // on failure they stay (the items keep their modified marks). 0 when nothing is buffered.
    [[nodiscard]] OSErr WriteOut();
    // Keeps a mark to clear when the buffered run is written; false when the list is full
    // (the caller writes out first).
    [[nodiscard]] bool AddPendingMark(const FlushItemMark& mark);

    VCacheManager* fOwner;
    DataFileContext& fDb;
    Ptr fBuffer = nullptr;
    int32_t fCapacity = 0;
    int32_t fUsed = 0;
    DataAddress fAddress = kNoDataAddress;
    // Raised while the freed record spaces are written; the writer ignores it.
    int32_t fDirectDepth = 0;

private:
    FlushItemMark* fMarks = nullptr;
    int32_t fMarkCapacity = 0;
    int32_t fMarkCount = 0;
};

// The flush of one data file. Made on the stack for one flush; while it lives it is the current
// flush manager (CurrentCacheManager), and its destructor puts back the one before it.
class VCacheManager : public VObject {
public:
    VCacheManager();
    ~VCacheManager() override;
    VCacheManager(const VCacheManager&) = delete;
    VCacheManager& operator=(const VCacheManager&) = delete;

    // The flush (see the header's note).
    void Flush(DataFileContext& db);
    // The flush window, when the structure asks for it ('WFSH' = 1): opened before the flush
    // and closed after it by the cache process.
    void OpenFlushWindow(DataFileContext& db);
    void CloseFlushWindow();

    // The step point, after each written item: writes out the buffer and yields when the slice
    // is used, at least every min(30, live processes + 4) ticks and at every item in the first
    // 600 ticks; draws the statistics when the window shows them.
    void StepPoint();

    // A write of the buffer failed: the running round and the flush fail.
    void BufferFailed(OSErr err);

    uint32_t fStartTick = 0;
    uint32_t fLastYieldTick = 0;
    int32_t fSlowDown = 0;
    int32_t fStep = 0;
    bool fWindowOpen = false;
    VCacheWriteBuffer* fWriteBuffer = nullptr;

private:
    void DrawStatistics();
    VCacheManager* fPrevious = nullptr;
    CacheFlushRound* fRound = nullptr;
    bool fFailed = false;
};

// The running flush round, as the writers of the cached items see it.
class CacheFlushRound {
public:
    CacheFlushRound(DataFileContext& db, VCacheManager& manager);

    DataFileContext& Db() { return fDb; }
    // Whether another process holds the bit (it is set); the flush passes set bits by.
    bool Busy(StorageLockArray array, int32_t bit) const;
    // Sets the bit while the flush writes what it guards: false (nothing set) when it is held.
    [[nodiscard]] bool Hold(StorageLockArray array, int32_t bit);
    void Release(StorageLockArray array, int32_t bit);
    // An item was passed by: the round repeats.
    void MarkSkipped() { fSkipped = true; }
    bool Skipped() const { return fSkipped; }
    // A buffered write of up to three pieces at address (BufferedWrite); an error fails the
    // round. The mark is cleared once the bytes are in the file.
    [[nodiscard]] OSErr Write(DataAddress address, const void* p1, int32_t n1,
                              const void* p2 = nullptr, int32_t n2 = 0, const void* p3 = nullptr,
                              int32_t n3 = 0, const FlushItemMark& mark = {});
    // A direct write at address + delta (after the buffer is written out); an error fails the
    // round.
    [[nodiscard]] OSErr WriteDirect(DataAddress address, int32_t delta, const void* data,
                                    int32_t length, const FlushItemMark& mark = {});
    // An item's cache footprint counts as flushed (the purge waits for flushed bytes).
    void CountFlushed(int32_t footprint);
    // The step point (VCacheManager::StepPoint).
    void StepPoint() { fManager.StepPoint(); }
    // Fails the round and the running step with err (nothing for 0); the first error stays.
    void Fail(OSErr err);
    bool Failed() const { return fFailed; }
    // A writer stops at its first write error, but the bitmaps' writer runs after a failed one
    // too.
    void BeginStep() { fStepFailed = false; }
    bool StepFailed() const { return fStepFailed; }
    OSErr Error() const { return fError; }

private:
    DataFileContext& fDb;
    VCacheManager& fManager;
    bool fSkipped = false;
    bool fFailed = false;
    bool fStepFailed = false;
    OSErr fError = noErr;
};

// The global flush state (one for the application).
struct CacheFlushState {
    uint32_t fLastFlushTick = 0;
    OSErr fFlushError = noErr;
    // This flush's bytes written, and whether the round wrote anything.
    int64_t fBytesWritten = 0;
    bool fSomethingWritten = false;
    // Set when a round wrote nothing, and by the cache process after each periodic flush; the
    // purge waits for it.
    bool fFlushFinished = false;
    uint32_t fFlushCount = 0;
    uint32_t fLastStatisticsTick = 0;
    // The footprints of the items written, which the purge reads and resets.
    int64_t fFlushedBytes = 0;
    // Flushes that ended failed (the state left at 6 or 7).
    uint32_t fFailedFlushes = 0;
    // The flush manager made last and not yet gone, or null.
    VCacheManager* fCurrentManager = nullptr;

    bool operator==(const CacheFlushState&) const = default;
};
CacheFlushState& GetCacheFlushState();
// The current flush manager, or null.
VCacheManager* CurrentCacheManager();
// Back to the start state (no flush, no manager, zero counters).
void ResetCacheFlushState();

// --- the operations ---

// --- what the cache process runs (the shell makes the process) ---

// The periodic flush interval: the structure's setting, at least 3600 ticks; the largest 32-bit
// value without an open database.
uint32_t CacheFlushIntervalTicks(const DataFileContext* db);
// The periodic step of the cache process: when a database is open and the interval has passed
// since the last flush, flushes with the window (when the cache is dirty, no flush runs and the
// data file is usable), then sets the flush-finished flag and the last-flush tick.
void CacheProcessPeriodicFlush(DataFileContext* db);
// At quit: flushes with the window when a database is open, the data file is usable and the
// cache is dirty.
void CacheProcessQuitFlush(DataFileContext* db);

// --- the writers of the steps (see the header's note) ---

[[nodiscard]] OSErr FlushFreedRecordSpaces(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushRecordImages(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushIndexPages(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushRecordAddressTables(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushIndexAddressTables(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushIndexDescriptors(DataFileContext& db, CacheFlushRound& round);
[[nodiscard]] OSErr FlushSegmentBitmaps(DataFileContext& db, CacheFlushRound& round);
// The headers after the rounds: the changed segment records, then the table directory or its
// header alone.
[[nodiscard]] OSErr FlushDataFileHeaders(DataFileContext& db);

// Writes at the file's current position (DataFileWrite), counting the bytes as written.
[[nodiscard]] OSErr WriteCounted(DataFileContext& db, const void* buffer, int32_t length,
                                 FSIORefNum file);
// The buffered write: total = the pieces' lengths rounded up to the data file's block size.
// Buffered and total <= capacity: appended when it continues the buffered run and still fits,
// otherwise the buffer is written out and, when that succeeded, a new run starts at address.
// Otherwise the buffer is written out and the pieces written directly one after the other.
// 0 or a file error, also left in the engine error. The mark is cleared once the bytes are in
// the file (at once for a direct write, with the run for a buffered one).
[[nodiscard]] OSErr BufferedWrite(VCacheWriteBuffer& buffer, DataAddress address, bool buffered,
                                  const void* p1, int32_t n1, const void* p2 = nullptr,
                                  int32_t n2 = 0, const void* p3 = nullptr, int32_t n3 = 0,
                                  const FlushItemMark& mark = {});
// One synchronous write at the address's offset + delta in its segment's file; -39 for a
// segment beyond the segment count. The length counts as written whatever the result.
[[nodiscard]] OSErr WriteAtDataAddress(DataFileContext& db, DataAddress address, int32_t delta,
                                       const void* data, int32_t length);
