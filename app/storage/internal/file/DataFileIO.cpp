#include "storage/DataFile.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Processes.h>

#include <cstring>

#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/PlatformWrappers.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Spins until the tick counter has moved by the wait, either way, so that a wrapping counter
// cannot hang it. (A virtual clock moves on under these reads of it, so the wait ends there
// too.)
void WaitBeforeRetry(DataFileContext& db) {
    const uint32_t start = TickCount();
    uint32_t moved = 0;
    do {
        const uint32_t now = TickCount();
        moved = now >= start ? now - start : start - now;
    } while (moved < kRetryWaitTicks);
    db.fStatistics.fLastRetryTicks = moved;
}

// The file position a data address and a delta name, or -1 when it lies outside 0 to 2^31 - 1.
int64_t PositionOf(DataAddress address, int32_t delta) {
    const int64_t position = int64_t{DataAddressOffset(address)} + delta;
    return position < 0 || position > INT32_MAX ? -1 : position;
}

OSErr ReadAt(FSIORefNum file, uint16_t mode, int64_t position, void* buffer, int32_t count) {
    ByteCount actual = 0;
    return FSReadFork(file, mode, position, ByteCount(count), buffer, &actual);
}

// Whether segment end + the slack lies beyond position, in 64 bits.
bool BelowExtendLimit(const DataSegment& segment, int64_t position) {
    return position < int64_t{segment.fEnd} + kExtendSlack;
}

int32_t ExtendTarget(const DataSegment& segment) {
    const int64_t target = int64_t{segment.fEnd} + kExtendSlack;
    return target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
}

void AddVolume(int16_t* volumes, int* count, int16_t volume) {
    if (volume == 0) return;
    for (int i = 0; i < *count; ++i)
        if (volumes[i] == volume) return;
    volumes[(*count)++] = volume;
}

// The parameter blocks of the asynchronous volume flushes: one per flush, taken while the
// flush is pending and given back by the completion procedure. They never move, so a block
// the file system still holds stays valid whatever happens to the engine's state.
constexpr int kFlushBlockCount = kMaxDataSegments + 4;
struct FlushBlock {
    ParamBlockRec block;
    bool pending;
};
FlushBlock gFlushBlocks[kFlushBlockCount];

void FlushCompleted(ParmBlkPtr block) {
    for (FlushBlock& f : gFlushBlocks)
        if (&f.block == block) f.pending = false;
}

// The completion procedure, made once and kept.
IOCompletionUPP FlushCompletion() {
    static const IOCompletionUPP completion = NewIOCompletionUPP(FlushCompleted);
    return completion;
}

// Starts the flush of a volume; without a free block (flushes queued faster than they
// complete) it is only the write-out. The volume is written out first, at once, so that a
// write-out the disk refused is known to the caller (the request's completion would tell it
// only at the next event poll); a volume that is not there is left for the request to report.
OSErr StartVolumeFlush(int16_t volume) {
    const OSErr written = FlushVol(nullptr, volume);
    if (written != noErr && written != nsvErr) return written;
    for (FlushBlock& f : gFlushBlocks) {
        if (f.pending) continue;
        std::memset(&f.block, 0, sizeof f.block);
        f.block.volumeParam.ioVRefNum = volume;
        f.block.volumeParam.ioCompletion = FlushCompletion();
        f.pending = true;
        const OSErr err = PBFlushVolAsync(&f.block);
        if (err != noErr) f.pending = false;
        return err;
    }
    return written; // noErr, or the missing volume's nsvErr
}

bool ApplicationVolume(int16_t* volume) {
    ProcessSerialNumber psn;
    if (GetCurrentProcess(&psn) != noErr) return false;
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    ProcessInfoRec info;
    std::memset(&info, 0, sizeof info);
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    if (GetProcessInformation(&psn, &info) != noErr) return false;
    *volume = spec.vRefNum;
    return true;
}

} // namespace

OSErr ReadFileOnce(void* buffer, int32_t count, FSIORefNum file) {
    if (count < 0) return SetEngineError(paramErr);
    int32_t n = count;
    return SetEngineError(FSRead(file, &n, buffer));
}

OSErr DataFileRead(DataFileContext& db, void* buffer, int32_t count, FSIORefNum file) {
    if (count < 0) return SetEngineError(paramErr);
    int32_t position = 0;
    const OSErr tellErr = GetFPos(file, &position);
    int32_t n = count;
    OSErr err = FSRead(file, &n, buffer);
    if (err == ioErr && tellErr == noErr) {
        WaitBeforeRetry(db);
        err = SetFPos(file, fsFromStart, position);
        if (err == noErr) {
            n = count;
            err = FSRead(file, &n, buffer);
            if (err == noErr) ++db.fStatistics.fRetries;
        }
    }
    return SetEngineError(err);
}

OSErr DataFileWrite(DataFileContext& db, const void* buffer, int32_t count, FSIORefNum file) {
    if (count == 0) return noErr;
    if (count < 0) return SetEngineError(paramErr);
    int32_t position = 0;
    const OSErr tellErr = GetFPos(file, &position);
    int32_t n = count;
    OSErr err = FSWrite(file, &n, buffer);
    if (err == ioErr && tellErr == noErr) {
        WaitBeforeRetry(db);
        err = SetFPos(file, fsFromStart, position);
        if (err == noErr) {
            n = count;
            err = FSWrite(file, &n, buffer);
            if (err == noErr) ++db.fStatistics.fRetries;
        }
    }
    return SetEngineError(err);
}

OSErr WriteLongSwapped(DataFileContext& db, int32_t value, FSIORefNum file, bool native) {
    uint8_t bytes[4];
    const uint32_t v = static_cast<uint32_t>(value);
    Store32Native(bytes, native ? v : ByteSwapped32(v));
    return DataFileWrite(db, bytes, sizeof bytes, file);
}

OSErr WriteShortSwapped(DataFileContext& db, int16_t value, FSIORefNum file, bool native) {
    uint8_t bytes[2];
    const uint16_t v = static_cast<uint16_t>(value);
    Store16Native(bytes, native ? v : ByteSwapped16(v));
    return DataFileWrite(db, bytes, sizeof bytes, file);
}

OSErr ReadDataAtAddress(DataFileContext& db, void* buffer, int32_t count, DataAddress address,
                        int32_t delta, bool positioned) {
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return SetEngineError(eofErr);
    if (count < 0) return SetEngineError(paramErr);
    const int64_t position = PositionOf(address, delta);
    if (position < 0) return SetEngineError(positioned ? posErr : eofErr);
    const FSIORefNum file = db.fSegments[DataAddressSegmentIndex(address)].fFile;
    const uint16_t hint = count > kUncachedReadThreshold ? noCacheMask : pleaseCacheMask;
    OSErr err = ReadAt(file, uint16_t((positioned ? fsFromStart : fsAtMark) | hint), position,
                       buffer, count);
    if (err == ioErr) {
        WaitBeforeRetry(db);
        err = ReadAt(file, uint16_t(fsFromStart | hint), position, buffer, count);
        if (err == noErr) ++db.fStatistics.fRetries;
    }
    return SetEngineError(err);
}

namespace {

// Makes the address's segment the current one and gives the file position it stands for, or
// the error of an address outside the segments or the 32-bit file positions.
OSErr CurrentSegmentPosition(DataFileContext& db, DataAddress address, int32_t delta,
                             const DataSegment** segment, int32_t* at) {
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return eofErr;
    const int32_t number = DataAddressSegmentIndex(address) + 1;
    *segment = &db.fSegments[number - 1];
    db.fCurrentSegment = number;
    db.fCurrentFile = (*segment)->fFile;
    const int64_t position = int64_t{DataAddressOffset(address)} + delta;
    if (position < 0) return posErr;
    if (position > INT32_MAX) return eofErr;
    *at = static_cast<int32_t>(position);
    return noErr;
}

} // namespace

OSErr SeekDataAddress(DataFileContext& db, DataAddress address, int32_t delta) {
    const DataSegment* segment = nullptr;
    int32_t at = 0;
    OSErr err = CurrentSegmentPosition(db, address, delta, &segment, &at);
    if (err != noErr) return SetEngineError(err);
    err = SetFPos(segment->fFile, fsFromStart, at);
    if (err == eofErr && BelowExtendLimit(*segment, at)) {
        err = ExtendFileWithZeros(db, segment->fFile, ExtendTarget(*segment));
        if (err == noErr) err = SetFPos(segment->fFile, fsFromStart, at);
    }
    return SetEngineError(err);
}

OSErr SeekDataAddressToRead(DataFileContext& db, DataAddress address, int32_t delta) {
    const DataSegment* segment = nullptr;
    int32_t at = 0;
    const OSErr err = CurrentSegmentPosition(db, address, delta, &segment, &at);
    if (err != noErr) return SetEngineError(err);
    return SetEngineError(SetFPos(segment->fFile, fsFromStart, at));
}

OSErr SetFilePosExtend(DataFileContext& db, int32_t position, FSIORefNum file) {
    OSErr err = SetFPos(file, fsFromStart, position);
    const DataSegment* segment = GetDataSegment(db, db.fCurrentSegment);
    if (err == eofErr && segment && file == db.fCurrentFile &&
        BelowExtendLimit(*segment, position)) {
        err = ExtendFileWithZeros(db, file, ExtendTarget(*segment));
        if (err == noErr) err = SetFPos(file, fsFromStart, position);
    }
    return SetEngineError(err);
}

OSErr ExtendFileWithZeros(DataFileContext& db, FSIORefNum file, int32_t target) {
    int32_t length = 0;
    OSErr err = GetFileEOF(file, &length);
    if (err != noErr) return SetEngineError(err);
    if (length >= target) return SetEngineError(noErr);
    err = SetFPos(file, fsFromStart, length);
    if (err != noErr) return SetEngineError(err);
    const int64_t blocks = (int64_t{target} - length + kExtendBlockSize - 1) / kExtendBlockSize;
    const int64_t bytes = blocks * kExtendBlockSize;
    Ptr run = blocks > 1 && bytes <= INT32_MAX ? NewPtrClear(static_cast<Size>(bytes)) : nullptr;
    if (run) {
        err = DataFileWrite(db, run, static_cast<int32_t>(bytes), file);
        DisposePtr(run);
    } else {
        uint8_t zeros[kExtendBlockSize];
        std::memset(zeros, 0, sizeof zeros);
        for (int64_t i = 0; i < blocks && err == noErr; ++i)
            err = DataFileWrite(db, zeros, kExtendBlockSize, file);
    }
    if (err == noErr) err = SetEOF(file, target);
    return SetEngineError(err);
}

OSErr CloseFileRecordError(FSIORefNum file) {
    return SetEngineError(FSClose(file));
}

bool IsFileReadOnly(const FSSpec& spec, bool resourceFork) {
    int16_t file = 0;
    const OSErr err =
        resourceFork ? FSpOpenRF(&spec, fsRdWrPerm, &file) : FSpOpenDF(&spec, fsRdWrPerm, &file);
    if (err != noErr) return true;
    bool readOnly = false;
    int32_t length = 0;
    if (GetEOF(file, &length) != noErr) {
        readOnly = true;
    } else if (length > 0) {
        uint8_t first = 0;
        int32_t n = 1;
        readOnly = SetFPos(file, fsFromStart, 0) != noErr || FSRead(file, &n, &first) != noErr ||
                   SetFPos(file, fsFromStart, 0) != noErr ||
                   (n = 1, FSWrite(file, &n, &first)) != noErr;
    }
    FSClose(file);
    return readOnly;
}

OSErr FlushDatabaseVolumes(const DataFileContext* db) {
    int16_t volumes[kMaxDataSegments + 4];
    int count = 0;
    int16_t volume = 0;
    if (ApplicationVolume(&volume)) AddVolume(volumes, &count, volume);
    if (StorageFileServices().GetStructureVolume(&volume)) AddVolume(volumes, &count, volume);
    if (db) {
        const DataSegment* data = GetDataSegment(*db, 1);
        if (data && data->fFile != 0) AddVolume(volumes, &count, data->fSpec.vRefNum);
        for (int32_t n = 1; n <= DataSegmentCount(*db); ++n) {
            const DataSegment* segment = GetDataSegment(*db, n);
            if (segment->fFile != 0 && !segment->fReadOnly)
                AddVolume(volumes, &count, segment->fSpec.vRefNum);
        }
    }
    OSErr first = noErr;
    for (int i = 0; i < count; ++i) {
        const OSErr err = StartVolumeFlush(volumes[i]);
        if (first == noErr) first = err;
    }
    // The default volume is the startup volume; 0 names it.
    bool flushedDefault = false;
    for (int i = 0; i < count; ++i)
        flushedDefault = flushedDefault || volumes[i] == kStartupVolumeRefNum;
    if (!flushedDefault) {
        const OSErr err = StartVolumeFlush(0);
        if (first == noErr) first = err;
    }
    return SetEngineError(first);
}

int32_t PendingVolumeFlushes() {
    int32_t n = 0;
    for (const FlushBlock& f : gFlushBlocks)
        n += f.pending ? 1 : 0;
    return n;
}

void ForgetVolumeFlushes() {
    for (FlushBlock& f : gFlushBlocks)
        f.pending = false;
}
