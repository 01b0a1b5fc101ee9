/*
 * Writes the changed items of a data file's cache back to disk and decides when that happens, on
 * request or on the cache process's timer. A VCacheManager first marks the file as being flushed,
 * then makes rounds: each runs the step writers in table order, and another follows while changes
 * or skipped items remain. Most items pass through the round into the manager's write buffer,
 * which joins neighbours and clears an item's changed mark after its bytes were written. Headers,
 * volume flush and closing state come last, in that order, so the file is shown as whole only once
 * its contents are out. gState holds the counters, the first error and the current manager,
 * through which requests, delays and the timer see a running flush.
 */
#include "storage/internal/cache/CacheFlush.h"

#include <kzmac/Events.h>
#include <kzmac/Files.h>
#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/HandleGuard.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

CacheFlushState gState;

// The distance is the same whichever tick is later, so callers need not order the two.
uint32_t TicksBetween(uint32_t a, uint32_t b) {
    return a >= b ? a - b : b - a;
}

// The result goes straight to SwapRecordToFile: 0 for a file whose fNative is set, -1 for any
// other.
int32_t Enabled(const DataFileContext& db) {
    return db.fNative ? 0 : -1;
}

void SetPString(Str255 out, const std::string& text) {
    // A Pascal string has one length byte, so a text of 300 bytes keeps its first 255 and the copy
    // ends at out[255], the last byte of a Str255.
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

std::string PString(ConstStr255Param s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

} // namespace

CacheFlushState& GetCacheFlushState() {
    return gState;
}

VCacheManager* CurrentCacheManager() {
    return gState.fCurrentManager;
}

// The current manager is forgotten too, so no manager may be alive here: its destructor would put
// its own fPrevious back into the fresh state.
void ResetCacheFlushState() {
    gState = CacheFlushState();
    gCacheFlushInProgress = false;
    gFlushBlockBeingWritten = nullptr;
}

// --- writing ---

OSErr WriteAtDataAddress(DataFileContext& db, DataAddress address, int32_t delta, const void* data,
                         int32_t length) {
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return SetEngineError(eofErr);
    if (length < 0) return SetEngineError(paramErr);
    // The sum is made in 64 bits so that it cannot wrap before the check. An offset of
    // 2,147,483,000 with a length of 1,000 ends at 2,147,484,000, beyond INT32_MAX, and gives
    // posErr with nothing written.
    const int64_t position = int64_t{DataAddressOffset(address)} + delta;
    OSErr err = noErr;
    if (position < 0 || position + length > INT32_MAX) {
        err = posErr;
    } else if (length > 0) {
        const FSIORefNum file = db.fSegments[DataAddressSegmentIndex(address)].fFile;
        // Short writes ask the File Manager to keep the data in its cache; writes of
        // kFlushUncachedWrite bytes or more ask it not to, as they would push other data out.
        const uint16_t hint = length < kFlushUncachedWrite ? pleaseCacheMask : noCacheMask;
        ByteCount actual = 0;
        err = FSWriteFork(file, uint16_t(fsFromStart | hint), position, ByteCount(length), data,
                          &actual);
    }
    // The attempt is counted, whether it succeeded or not. The round loop reads fSomethingWritten
    // to tell a round that made writes from an idle one.
    gState.fBytesWritten += length;
    gState.fSomethingWritten = true;
    return SetEngineError(err);
}

OSErr WriteCounted(DataFileContext& db, const void* buffer, int32_t length, FSIORefNum file) {
    const OSErr err = DataFileWrite(db, buffer, length, file);
    gState.fBytesWritten += length;
    gState.fSomethingWritten = true;
    return err;
}

namespace {

// A mark without a function stands for an item that has nothing to clear, such as the zeros
// written over freed record spaces.
void ClearMark(const FlushItemMark& mark) {
    if (mark.fClear) mark.fClear(mark.fItem, mark.fArg);
}

} // namespace

// Tries the large size first, then the short one, and needs both the buffer and its marks at the
// same size. fCapacity is set only when both exist, and BufferedWrite compares with it before it
// touches fBuffer.
VCacheWriteBuffer::VCacheWriteBuffer(VCacheManager* owner, DataFileContext& db)
    : fOwner(owner), fDb(db) {
    for (int32_t bytes : {kFlushBufferBytes, kFlushBufferShortBytes}) {
        fBuffer = NewPtr(bytes);
        if (!fBuffer) continue;
        // A buffered item fills at least one 64-byte block, so the marks never outnumber this.
        fMarkCapacity = bytes / kBlockSize64 + 16;
        fMarks = reinterpret_cast<FlushItemMark*>(
            NewPtr(static_cast<Size>(sizeof(FlushItemMark)) * fMarkCapacity));
        if (fMarks) {
            fCapacity = bytes;
            break;
        }
        // The buffer goes back before the next attempt, so that its memory can serve the smaller
        // pair.
        DisposePtr(fBuffer);
        fBuffer = nullptr;
        fMarkCapacity = 0;
    }
}

// The owner must still be alive, because a failed last write calls its BufferFailed; the manager's
// destructor therefore deletes the buffer before anything else.
VCacheWriteBuffer::~VCacheWriteBuffer() {
    (void)WriteOut(); // a failure reaches the owner through BufferFailed
    if (fBuffer) DisposePtr(fBuffer);
    if (fMarks) DisposePtr(reinterpret_cast<Ptr>(fMarks));
}

OSErr VCacheWriteBuffer::WriteOut() {
    if (fUsed == 0) return noErr;
    const OSErr err = WriteAtDataAddress(fDb, fAddress, 0, fBuffer, fUsed);
    // The buffer is emptied even when the write failed. The marks are then dropped without being
    // cleared, so the items still count as changed in the cache and a later flush copies them
    // again.
    fUsed = 0;
    if (err == noErr) {
        for (int32_t i = 0; i < fMarkCount; ++i)
            ClearMark(fMarks[i]);
    } else if (fOwner) {
        fOwner->BufferFailed(err);
    }
    fMarkCount = 0;
    return err;
}

// False means that the mark table is full: the caller has to write the buffer out before it adds
// the mark. An item without a clearing function takes no place and is accepted at once.
bool VCacheWriteBuffer::AddPendingMark(const FlushItemMark& mark) {
    if (!mark.fClear) return true;
    if (fMarkCount >= fMarkCapacity) return false;
    fMarks[fMarkCount++] = mark;
    return true;
}

// Writes up to three pieces as one item, one after another from address. If the item fits the
// buffer it is copied there and its mark waits for WriteOut; otherwise the pieces go to the file
// at once and the mark is cleared after the last of them.
OSErr BufferedWrite(VCacheWriteBuffer& buffer, DataAddress address, bool buffered, const void* p1,
                    int32_t n1, const void* p2, int32_t n2, const void* p3, int32_t n3,
                    const FlushItemMark& mark) {
    DataFileContext& db = buffer.fDb;
    if (n1 < 0 || n2 < 0 || n3 < 0) return SetEngineError(paramErr);
    const int64_t sum = int64_t{n1} + n2 + n3;
    // A sum beyond INT32_MAX is left unrounded, since the cast would spoil it; it exceeds any
    // capacity and so takes the direct path. With 64-byte blocks, pieces of 10, 50 and 20 bytes
    // make a sum of 80 and a total of 128, so 48 zero bytes follow them.
    const int64_t total = sum > INT32_MAX ? sum : RoundToBlockSize(db, static_cast<int32_t>(sum));
    OSErr err = noErr;
    if (buffered && total <= buffer.fCapacity) {
        // The buffer holds one unbroken stretch of the file. With fAddress 4096 and fUsed 256,
        // only an item for address 4352 can join, and only while the stretch stays within the
        // capacity.
        const bool continues = buffer.fUsed > 0 && address == buffer.fAddress + buffer.fUsed &&
                               buffer.fUsed + total <= buffer.fCapacity;
        if (!continues) {
            // On failure the new item has been neither copied nor marked, so it stays changed in
            // the cache.
            err = buffer.WriteOut();
            if (err != noErr) return SetEngineError(err);
            buffer.fAddress = address;
        }
        // The mark is added before the bytes are copied. If the table is full, WriteOut then deals
        // with the earlier items alone, and this item begins a new stretch at its own address.
        if (!buffer.AddPendingMark(mark)) {
            err = buffer.WriteOut();
            if (err != noErr) return SetEngineError(err);
            buffer.fAddress = address;
            (void)buffer.AddPendingMark(mark); // the buffer was just emptied, so the mark fits
        }
        char* at = buffer.fBuffer + buffer.fUsed;
        if (n1) std::memcpy(at, p1, size_t(n1));
        if (n2) std::memcpy(at + n1, p2, size_t(n2));
        if (n3) std::memcpy(at + n1 + n2, p3, size_t(n3));
        // The rounding bytes carry no meaning; zeros keep the file's contents reproducible.
        std::memset(at + sum, 0, size_t(total - sum));
        buffer.fUsed += static_cast<int32_t>(total);
        return SetEngineError(noErr);
    }
    // What is buffered goes first, so that writes reach the file in the order they were asked for.
    // A failure at any piece skips the remaining ones and leaves the mark set.
    err = buffer.WriteOut();
    if (err == noErr && n1) err = WriteAtDataAddress(db, address, 0, p1, n1);
    if (err == noErr && n2) err = WriteAtDataAddress(db, address, n1, p2, n2);
    if (err == noErr && n3) err = WriteAtDataAddress(db, address, n1 + n2, p3, n3);
    if (err == noErr) ClearMark(mark);
    return SetEngineError(err);
}

// --- the round ---

CacheFlushRound::CacheFlushRound(DataFileContext& db, VCacheManager& manager)
    : fDb(db), fManager(manager) {}

bool CacheFlushRound::Busy(StorageLockArray array, int32_t bit) const {
    return StorageLockIsSet(array, bit);
}

// Takes the lock bit if nobody has it; false means that it was already set, and the caller must
// not release it. Bit 10 is found in byte 1 with mask 4.
bool CacheFlushRound::Hold(StorageLockArray array, int32_t bit) {
    if (StorageLockIsSet(array, bit)) return false;
    uint8_t* bits = StorageProcessServices().LockBits(array);
    bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] | (1u << (bit % 8)));
    return true;
}

// Clears the bit without asking who set it, so it may follow only a Hold that returned true.
void CacheFlushRound::Release(StorageLockArray array, int32_t bit) {
    uint8_t* bits = StorageProcessServices().LockBits(array);
    bits[bit / 8] = static_cast<uint8_t>(bits[bit / 8] & ~(1u << (bit % 8)));
}

// A result of noErr may mean just that the item was taken into the buffer. A disk error can come
// up later, at the next WriteOut, and then reaches the round through BufferFailed.
OSErr CacheFlushRound::Write(DataAddress address, const void* p1, int32_t n1, const void* p2,
                             int32_t n2, const void* p3, int32_t n3, const FlushItemMark& mark) {
    KZ_ASSERT(fManager.fWriteBuffer, "a flush round writes through its manager's buffer");
    const OSErr err =
        BufferedWrite(*fManager.fWriteBuffer, address, true, p1, n1, p2, n2, p3, n3, mark);
    Fail(err);
    return err;
}

// For a piece inside a larger stored table: nothing is rounded, since zeros after the piece would
// overwrite its neighbour. The buffer is written out first to keep the order of writes.
OSErr CacheFlushRound::WriteDirect(DataAddress address, int32_t delta, const void* data,
                                   int32_t length, const FlushItemMark& mark) {
    OSErr err = fManager.fWriteBuffer ? fManager.fWriteBuffer->WriteOut() : OSErr(noErr);
    if (err == noErr) err = WriteAtDataAddress(fDb, address, delta, data, length);
    if (err == noErr) ClearMark(mark);
    Fail(err);
    return err;
}

void CacheFlushRound::CountFlushed(int32_t footprint) {
    if (footprint > 0) gState.fFlushedBytes += footprint;
}

// Accepts noErr, so results can be passed in unchecked. The first error of the round is the one
// kept; later ones only set the flags again.
void CacheFlushRound::Fail(OSErr err) {
    if (err == noErr) return;
    if (!fFailed) fError = err;
    fFailed = true;
    fStepFailed = true;
    gState.fFlushError = fError;
}

// --- the manager ---

VCacheManager::VCacheManager() : fPrevious(gState.fCurrentManager) {
    // Managers form a stack through fPrevious, so they must be destroyed in the reverse order of
    // their creation.
    gState.fCurrentManager = this;
}

VCacheManager::~VCacheManager() {
    // Deleting the buffer can still write and call BufferFailed on this manager, so it comes while
    // all other members are in use.
    delete fWriteBuffer;
    fWriteBuffer = nullptr;
    if (fWindowOpen) CloseFlushWindow();
    gState.fCurrentManager = fPrevious;
}

// Between rounds there is no round to tell, so the manager notes the failure itself as well. An
// error already in gState is not replaced.
void VCacheManager::BufferFailed(OSErr err) {
    if (fRound) fRound->Fail(err);
    fFailed = true;
    if (gState.fFlushError == noErr) gState.fFlushError = err;
}

void VCacheManager::OpenFlushWindow(DataFileContext&) {
    if (StorageFileServices().GetPrefByte(kPrefFlushWindow, kPrefFlushWindowId, 0) != 1) return;
    fWindowOpen = StorageFlushWindow().OpenFlushWindow();
}

void VCacheManager::CloseFlushWindow() {
    if (!fWindowOpen) return;
    StorageFlushWindow().CloseFlushWindow();
    fWindowOpen = false;
}

void VCacheManager::DrawStatistics() {
    const uint32_t now = TickCount();
    gState.fLastStatisticsTick = now;
    Str255 title = {0};
    if (fStep >= 1 && fStep <= kFlushStepCount)
        GetIndString(title, kFlushStepTitleList, static_cast<short>(fStep));
    IStorageProgressServices& sizes = StorageProgressServices();
    Str255 size = {0};
    sizes.SizeText(gState.fBytesWritten, size);
    Str255 flushed = {0};
    SetPString(flushed, "Flushed: " + PString(size));
    const uint32_t ticks = TicksBetween(now, fStartTick);
    // There are about 60 ticks to a second: 1,000,000 bytes in 300 ticks give 200,000 bytes per
    // second. With no tick passed yet the rate is shown as 0 instead of dividing by it.
    const int64_t rate = ticks == 0 ? 0 : 60 * gState.fBytesWritten / ticks;
    sizes.SizeText(rate, size);
    Str255 perSecond = {0};
    SetPString(perSecond, "Bytes/s: " + PString(size));
    StorageFlushWindow().DrawFlushStatistics(title, flushed, perSecond);
}

// Called by the step writers between items, where other processes may run. During the first
// kFlushEagerTicks of a flush every call offers to yield; afterwards a call does so when more than
// the limit has passed since the last time.
void VCacheManager::StepPoint() {
    IStorageProcessServices& process = StorageProcessServices();
    const uint32_t now = TickCount();
    // The more processes are alive, the longer the flush keeps going: 3 of them give 7 ticks,
    // unless kFlushYieldTicks is lower.
    const uint32_t limit =
        std::min<uint32_t>(kFlushYieldTicks, static_cast<uint32_t>(process.LiveProcessCount()) + 4);
    if (TicksBetween(now, fLastYieldTick) > limit ||
        TicksBetween(now, fStartTick) < kFlushEagerTicks) {
        // The buffer must be empty before others run. If a process changed an item whose old bytes
        // were still buffered, clearing the item's mark afterwards would lose the new change.
        if (fWriteBuffer)
            (void)fWriteBuffer->WriteOut(); // a failure reaches the round through BufferFailed
        StorageProcessServices().YieldIfSliceUsed();
        // The time is read again because other processes may have run since now was taken.
        fLastYieldTick = TickCount();
        if (fWindowOpen) StorageFlushWindow().RedrawFlushWindow();
    }
    if (fWindowOpen && StorageFlushWindow().StatisticsShown() &&
        TicksBetween(TickCount(), gState.fLastStatisticsTick) >= kFlushStatisticsTicks)
        DrawStatistics();
}

namespace {

using StepWriter = OSErr (*)(DataFileContext&, CacheFlushRound&);

// Step n is entry n - 1. Flush compares step numbers with CacheFlushStep and DrawStatistics uses
// them to find titles, so a change of order here has to be made in both places too.
constexpr StepWriter kStepWriters[kFlushStepCount] = {
    FlushFreedRecordSpaces,  FlushRecordImages,     FlushIndexPages,     FlushRecordAddressTables,
    FlushIndexAddressTables, FlushIndexDescriptors, FlushSegmentBitmaps,
};

} // namespace

void VCacheManager::Flush(DataFileContext& db) {
    fSlowDown = 1;
    // A data file opened only for reading keeps its changes in the cache.
    if (!db.fDataChanged || gCacheFlushInProgress || db.fReadOnly) return;
    IStorageProcessServices& process = StorageProcessServices();
    // Both are put back at the end, so the caller finds its current segment and file unchanged
    // whatever the writers select.
    const int32_t savedSegment = db.fCurrentSegment;
    const FSIORefNum savedFile = db.fCurrentFile;
    fStartTick = TickCount();
    fLastYieldTick = fStartTick;
    fFailed = false;
    fWriteBuffer = new VCacheWriteBuffer(this, db);
    gState.fBytesWritten = 0;
    // While any transaction is being validated the file shows 7 / 8 instead of 6 / 0.
    const bool committing = db.fTransactions.fValidations != 0 || process.CommittingTransaction();
    // The value of committing is read once and used for the closing state as well, so a file that
    // was marked 7 ends as 8 even if the validation finishes during the flush.
    OSErr err = WriteConsistencyState(db, committing ? kStateFlushingInCommit : kStateFlushing,
                                      kHeaderReservedWord);
    if (err != noErr) {
        // Nothing is written unless the file shows that a flush is under way.
        gState.fFlushError = err;
        fFailed = true;
    }
    int32_t idleRounds = 0;
    bool again = !fFailed;
    while (again) {
        CacheFlushRound round(db, *this);
        fRound = &round;
        gState.fSomethingWritten = false;
        // Cleared before the writers run, not after: a change made while a writer yields sets it
        // again and so brings another round.
        db.fDataChanged = false;
        // Turns away a second Flush, and tells callers waiting in FlushDatabaseCache that theirs
        // has begun.
        gCacheFlushInProgress = true;
        gState.fFlushError = noErr;
        for (int32_t step = 1; step <= kFlushStepCount; ++step) {
            // The index pages, the address tables and the index descriptors are written only
            // while no earlier writer of the round failed.
            if (round.Failed() && step >= int32_t(CacheFlushStep::kIndexPages) &&
                step <= int32_t(CacheFlushStep::kIndexDescriptors))
                continue;
            fStep = step;
            round.BeginStep();
            round.Fail(kStepWriters[step - 1](db, round));
        }
        // The last stretch has to be out before the round is judged. fRound is still set, so a
        // failure also reaches the round through BufferFailed.
        round.Fail(fWriteBuffer->WriteOut());
        fRound = nullptr;
        if (!gState.fSomethingWritten) gState.fFlushFinished = true;
        // Skipped items are locked elsewhere, and another round at once would find them still
        // locked; yielding gives the holders a chance to finish.
        if (round.Skipped() && !db.fDataChanged) StorageProcessServices().YieldNow();
        gLastError = gState.fFlushError;
        // Each further round doubles the delay that SlowDownDuringFlush imposes (1, 2, 4 and so on
        // up to the limit), so that processes making changes cannot keep the flush running without
        // end.
        if (fSlowDown < kFlushSlowDownLimit) fSlowDown *= 2;
        if (round.Failed()) {
            // The failed item is still marked: the cache stays dirty for the next flush.
            fFailed = true;
            db.fDataChanged = true;
            break;
        }
        // Counts consecutive rounds that skipped something and wrote nothing; a single write
        // starts the count again. At the limit the flush gives up with fFlushError still noErr,
        // which FlushDatabaseCache reports as ioErr.
        idleRounds = round.Skipped() && !gState.fSomethingWritten ? idleRounds + 1 : 0;
        if (idleRounds >= kFlushIdleRoundLimit) {
            fFailed = true;
            db.fDataChanged = true;
            break;
        }
        again = db.fDataChanged || round.Skipped();
    }
    // The headers wait until the rounds have ended, because these may still change segment ends
    // and the directory.
    if (!fFailed) {
        fStep = 0;
        err = FlushDataFileHeaders(db);
        if (err != noErr) {
            fFailed = true;
            gState.fFlushError = err;
        }
    }
    delete fWriteBuffer;
    fWriteBuffer = nullptr;
    gCacheFlushInProgress = false;
    if (fFailed) {
        db.fDataChanged = true;
        ++gState.fFailedFlushes;
    } else {
        // The items reach the disk before the state says that the file is whole; when the disk
        // refused them the file keeps showing a flush under way, and the next flush writes
        // them again.
        err = FlushDatabaseVolumes(&db);
        if (err == noErr)
            err = WriteConsistencyState(db, committing ? kStateFlushedInCommit : kStateConsistent,
                                        kHeaderReservedWord);
        else {
            db.fDataChanged = true;
            ++gState.fFailedFlushes;
        }
        // A closing state that could not be written is noted here but not counted in
        // fFailedFlushes, which is why FlushDatabaseCache looks at the error as well as the count.
        if (err != noErr) gState.fFlushError = err;
    }
    gLastError = gState.fFlushError;
    db.fCurrentSegment = savedSegment;
    db.fCurrentFile = savedFile;
    fStep = 0;
    fSlowDown = 0;
    // Raised for failed flushes too, but not for the early return at the top. Requests compare it
    // to learn whether a flush has run since they began.
    ++gState.fFlushCount;
}

// --- requests ---

OSErr FlushDatabaseCache(DataFileContext& db, bool forced) {
    if (!db.fDataChanged || db.fReadOnly) return noErr;
    ++db.fStatistics.fFlushRequests;
    // A flush that ran meanwhile and ended failed, or whose end the disk did not mark, is the
    // answer: its error (-36 when it named none).
    const uint32_t flushesBefore = gState.fFlushCount;
    const uint32_t failedBefore = gState.fFailedFlushes;
    // If the flush count went from 4 to 5 and the failed count from 1 to 2 with no error named,
    // the answer is -36. If the flush count did not move, it is noErr.
    const auto answer = [flushesBefore, failedBefore] {
        if (gState.fFlushCount == flushesBefore ||
            (gState.fFailedFlushes == failedBefore && gState.fFlushError == noErr))
            return OSErr(noErr);
        return gState.fFlushError != noErr ? gState.fFlushError : OSErr(ioErr);
    };
    if (forced) {
        // Here noErr says only that a flush is already in one of its steps, not that it has ended.
        if (gState.fCurrentManager && gState.fCurrentManager->fStep != 0) return noErr;
        VCacheManager manager;
        manager.Flush(db);
        return answer();
    }
    IStorageProcessServices& process = StorageProcessServices();
    process.WakeCacheProcess();
    MakeCacheFlushDue(&db);
    // Only another process can flush for the caller.
    if (!process.CacheProcessExists() || process.InCacheProcess()) return noErr;
    // First waits for the flush to begin, or for the changes to be gone, then for it to end. Both
    // loops also watch the database and the cache process, since a flush that nobody can run any
    // more would keep the caller here for good.
    while (!gCacheFlushInProgress && db.fDataChanged && process.DatabaseOpen() &&
           process.CacheProcessExists())
        StorageProcessServices().YieldNow();
    while (gCacheFlushInProgress && process.DatabaseOpen() && process.CacheProcessExists())
        StorageProcessServices().YieldNow();
    return answer();
}

void MakeCacheFlushDue(const DataFileContext* db) {
    if (!db) return;
    // Moves the last flush far enough into the past. Wrapping does no harm: at tick 100, going
    // back 18,000 ticks (5 minutes) gives 4,294,949,396, and TicksBetween still finds a distance
    // far above the interval.
    gState.fLastFlushTick =
        TickCount() - uint32_t(db->fFlushIntervalMinutes) * 3600u - kFlushDueExtraTicks;
}

void SlowDownDuringFlush() {
    VCacheManager* manager = gState.fCurrentManager;
    if (!manager || manager->fSlowDown == 0) return;
    IStorageProcessServices& process = StorageProcessServices();
    // The cache process is not delayed, as that would hold up the very flush it may be running.
    if (process.InCacheProcess()) return;
    process.DelayCurrentProcess(static_cast<uint32_t>(manager->fSlowDown));
    StorageProcessServices().YieldNow();
}

// --- the cache process ---

uint32_t CacheFlushIntervalTicks(const DataFileContext* db) {
    // No tick distance can exceed UINT32_MAX, so without an open database a flush never becomes
    // due.
    if (!db || !StorageProcessServices().DatabaseOpen()) return UINT32_MAX;
    const int64_t ticks = int64_t{db->fFlushIntervalMinutes} * 3600;
    if (ticks < kMinimumFlushIntervalTicks) return kMinimumFlushIntervalTicks;
    return ticks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ticks);
}

namespace {

void FlushWithWindow(DataFileContext& db) {
    VCacheManager manager;
    manager.OpenFlushWindow(db);
    manager.Flush(db);
    manager.CloseFlushWindow();
}

} // namespace

void CacheProcessPeriodicFlush(DataFileContext* db) {
    if (!db || !StorageProcessServices().DatabaseOpen()) return;
    const uint32_t now = TickCount();
    // The distance must be greater than the interval, not equal to it.
    if (TicksBetween(now, gState.fLastFlushTick) <= CacheFlushIntervalTicks(db)) return;
    if (db->fDataChanged && !gCacheFlushInProgress && !db->fUnusable) FlushWithWindow(*db);
    gState.fFlushFinished = true;
    // Read after the flush, so its duration does not count towards the next interval. The timer
    // restarts even when there was nothing to flush.
    gState.fLastFlushTick = TickCount();
}

void CacheProcessQuitFlush(DataFileContext* db) {
    if (!db || !StorageProcessServices().DatabaseOpen() || db->fUnusable || !db->fDataChanged)
        return;
    FlushWithWindow(*db);
}

// --- the writer of the freed record spaces ---

OSErr FlushFreedRecordSpaces(DataFileContext& db, CacheFlushRound& round) {
    Handle list = db.fTableList;
    if (!list) return noErr;
    VCacheManager* manager = gState.fCurrentManager;
    // The matching decrement stands at the end, so the loop below has to be left by break and not
    // by return.
    if (manager && manager->fWriteBuffer) ++manager->fWriteBuffer->fDirectDepth;
    HandleGuard guard(list);
    static const uint8_t kZeros[4] = {};
    const int32_t tables = std::min(TableListCount(list), 255);
    for (int32_t t = 1; t <= tables && !round.StepFailed(); ++t) {
        if (round.Busy(StorageLockArray::kFlushTables, t)) {
            round.MarkSkipped();
            continue;
        }
        TableEntry* entry = GetTableEntry(list, t);
        Handle freed = FromRef32As<char*>(entry->fFreedAddresses);
        if (!freed) continue;
        int32_t count = entry->fFreedAddressCount;
        // An address takes 4 bytes, so a 40-byte handle can hold no more than 10, whatever the
        // entry's count says.
        count = std::clamp(count, 0, CacheGetHandleSize(freed) / 4);
        // From here the list belongs to this function: the table can start a new one, and this one
        // is either given back or disposed of below.
        entry->fFreedAddresses = 0;
        entry->fFreedAddressCount = 0;
        CacheHLock(freed);
        auto* addresses = reinterpret_cast<int32_t*>(*freed);
        // In ascending order neighbouring spaces follow one another, which lets the buffer join
        // them into one write.
        std::sort(addresses, addresses + count);
        int32_t done = 0;
        for (; done < count && !round.StepFailed(); ++done) {
            const DataAddress a = addresses[done];
            if (!IsValidDataAddress(a, DataSegmentCount(db))) continue;
            // A segment that another process allocates in is passed: the address is dropped.
            if (round.Busy(StorageLockArray::kSegment, DataAddressSegmentIndex(a) + 1)) continue;
            // The space may have been allocated again since it was freed, and zeros would then
            // destroy the new record.
            if (!IsRangeFree(db, a, 4)) continue;
            (void)round.Write(a, kZeros, 4); // the round keeps the failure
        }
        CacheHUnlock(freed);
        if (round.StepFailed()) {
            // What was not written goes back to the table, for the next flush.
            entry = GetTableEntry(list, t);
            // The handle goes back with its full count, so the next flush checks every address
            // again. If the table already has a new list, that one stays and this one is disposed
            // of.
            if (!entry->fFreedAddresses) {
                entry->fFreedAddresses = ToRef32(freed);
                entry->fFreedAddressCount = count;
                break;
            }
        }
        round.CountFlushed(CacheBlockFootprint(freed));
        CacheDisposeHandle(freed);
        round.StepPoint();
    }
    if (manager && manager->fWriteBuffer) --manager->fWriteBuffer->fDirectDepth;
    return noErr;
}

// --- the writer of the index descriptors ---

namespace {

// Called after the write. The descriptor is looked up again by number, since a pointer kept from
// before could have become stale.
void ClearDescriptorChanged(void* item, int32_t index) {
    auto& db = *static_cast<DataFileContext*>(item);
    if (IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, index))
        d->fFlags = static_cast<uint8_t>(d->fFlags & ~kIndexDescriptorChanged);
}

DataAddress IndexTableAddress(const DataFileContext& db) {
    if (!db.fDirectory || GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize)
        return kNoDataAddress;
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
    return header.fIndexTable;
}

} // namespace

OSErr FlushIndexDescriptors(DataFileContext& db, CacheFlushRound& round) {
    Handle descriptors = db.fIndexDescriptors;
    if (!descriptors) return noErr;
    const DataAddress table = IndexTableAddress(db);
    const int32_t count = std::min(IndexDescriptorCount(descriptors), 8191);
    for (int32_t i = 1; i <= count && !round.StepFailed(); ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(descriptors, i);
        if (!(d->fFlags & kIndexDescriptorChanged)) continue;
        if (round.Busy(StorageLockArray::kIndex, i)) {
            round.MarkSkipped();
            continue;
        }
        // The cached directory and pages are this process's handles: the file gets 0 there,
        // which is what an open sets them to.
        IndexDescriptor stored = *d;
        // Only the copy is changed; the descriptor in memory keeps its handles and stays usable.
        stored.fCachedDirectory = 0;
        stored.fCachedPages = 0;
        uint8_t bytes[kIndexDescriptorSize];
        StoreIndexDescriptor(stored, bytes);
        // The built-in template fits the record
        (void)SwapRecordToFile(kSwapTemplateIndexDescriptor, bytes, Enabled(db), nullptr,
                               kIndexDescriptorSize);
        // The round keeps the failure
        (void)round.WriteDirect(table, (i - 1) * kIndexDescriptorSize, bytes, kIndexDescriptorSize,
                                {ClearDescriptorChanged, &db, i});
        // Other processes may run here, so d must not be used after this call; the next pass
        // fetches its own.
        round.StepPoint();
    }
    return noErr;
}

// --- the headers ---

OSErr FlushDataFileHeaders(DataFileContext& db) {
    OSErr first = noErr;
    const int32_t count = DataSegmentCount(db);
    bool anyChanged = false;
    for (int32_t n = 1; n <= count; ++n)
        anyChanged = anyChanged || db.fSegments[n - 1].fEndChanged;
    // A table without a place, or one that outgrew it, is written whole (and moved).
    if (anyChanged && !SegmentTableFits(db)) {
        first = WriteSegmentTable(db);
        // A move allocated the new place and freed the old one after this round wrote the
        // bitmaps: segment 1's are written again.
        if (first == noErr) first = WriteSegmentBitmaps(db, 1);
        // The flags fall only after both the table and the bitmaps were written; until then a
        // later flush tries again.
        if (first == noErr)
            for (int32_t n = 1; n <= count; ++n)
                db.fSegments[n - 1].fEndChanged = false;
    } else if (anyChanged) {
        for (int32_t n = 1; n <= count; ++n) {
            DataSegment& s = db.fSegments[n - 1];
            if (!s.fEndChanged) continue;
            uint8_t bytes[kSegmentTableEntrySize];
            StoreSegmentRecord(db, n, bytes);
            // The built-in template fits the record
            (void)SwapRecordToFile(kSwapTemplateSegmentTableEntry, bytes, Enabled(db), nullptr,
                                   kSegmentTableEntrySize);
            // Entry 3 lies at 2 * kSegmentTableEntrySize. A failed entry keeps its flag and does
            // not stop the ones after it; the first error is what the caller gets.
            const OSErr err =
                WriteAtDataAddress(db, db.fHeader.fSegmentTable, (n - 1) * kSegmentTableEntrySize,
                                   bytes, kSegmentTableEntrySize);
            if (err == noErr)
                s.fEndChanged = false;
            else if (first == noErr)
                first = err;
        }
    }
    if (first == noErr) db.fSegmentEndChanged = false;
    // After a failed segment table the directory is not written, and its changed flag stays for
    // the next flush.
    if (first != noErr || !db.fDirectory) return SetEngineError(first);
    if (db.fDirectoryChanged) {
        first = WriteTableDirectory(db);
        if (first == noErr) {
            db.fDirectoryChanged = false;
            gState.fBytesWritten += GetHandleSize(db.fDirectory);
        }
        return SetEngineError(first);
    }
    // The header alone keeps the change counter current; its own template, since the whole
    // directory's would walk the entries that follow.
    if (GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize) return SetEngineError(paramErr);
    // The swap changes bytes in place, so it works on a copy; the cached directory has to stay in
    // memory order.
    uint8_t header[kTableDirectoryHeaderSize];
    std::memcpy(header, *db.fDirectory, sizeof header);
    // The built-in template fits the record
    (void)SwapRecordToFile(kSwapTemplateDirectoryHeader, header, Enabled(db), nullptr,
                           kTableDirectoryHeaderSize);
    return WriteAtDataAddress(db, db.fHeader.fTableDirectory, 0, header, sizeof header);
}
