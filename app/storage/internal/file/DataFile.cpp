/*
 * Moves the data file's bookkeeping between disk and a DataFileContext: the header, the segment
 * table, the table directory and the first blocks of new segments. Opening runs in order:
 * ReadDataFileHeader finds the byte order that later swaps rely on, ReadSegmentTable uses the
 * header's address and sets up segment 1, and ReadTableDirectory then reads by data address. In
 * memory the records are kept in native order and swapped around a write. Segments and tables are
 * numbered from 1. For a new file, NewTableDirectory makes the directory and LayOutNewDataFile
 * places and writes the parts.
 */
#include "storage/DataFile.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDRandom.h>

#include <cstring>

#include "storage/StorageErrors.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The state byte, the unused byte and the reserved word, written together.
constexpr int32_t kConsistencyAt = 4;
constexpr int32_t kConsistencySize = 4;

// The on or off argument of the record swaps: -1 for a file in the other byte order, 0 for a
// native one.
int32_t Enabled(const DataFileContext& db) {
    return db.fNative ? 0 : -1;
}

// Segment 1's block size, or 128 before a segment is known.
int32_t BlockSize1(const DataFileContext& db) {
    const DataSegment* s = GetDataSegment(db, 1);
    return s && s->fBlockSize > 0 ? s->fBlockSize : kBlockSize128;
}

// A bitmap page with blocks 0 to (end - 1) / B set.
void BuildFirstBitmapPage(uint8_t* page, int32_t end, int32_t blockSize) {
    std::memset(page, 0, kBitmapPageSize);
    const int32_t last = (end - 1) / blockSize;
    // The lowest bit of a byte is its first block: with end 700 and 128-byte blocks, last is 699 /
    // 128 = 5, and byte 0 becomes 0x3F.
    for (int32_t block = 0; block <= last && block < kBlocksPerBitmapPage; ++block)
        page[block / 8] = static_cast<uint8_t>(page[block / 8] | (1u << (block % 8)));
}

// Writes bytes at offset of segment number, keeping the first error.
void WriteAt(DataFileContext& db, int32_t number, int32_t offset, const void* bytes, int32_t count,
             OSErr* first) {
    // The seek comes first, as the write goes to db.fCurrentFile at the position it leaves. A
    // failed seek skips the write, yet a caller may go on with further writes and still get the
    // first error.
    OSErr err = SeekDataAddress(db, MakeDataAddress(offset, number), 0);
    if (err == noErr) err = DataFileWrite(db, bytes, count, db.fCurrentFile);
    if (*first == noErr) *first = err;
}

void WriteLongAt(DataFileContext& db, int32_t number, int32_t offset, int32_t value, OSErr* first) {
    OSErr err = SeekDataAddress(db, MakeDataAddress(offset, number), 0);
    if (err == noErr) err = WriteLongSwapped(db, value, db.fCurrentFile, db.fNative);
    if (*first == noErr) *first = err;
}

void WriteShortAt(DataFileContext& db, int32_t number, int32_t offset, int16_t value,
                  OSErr* first) {
    OSErr err = SeekDataAddress(db, MakeDataAddress(offset, number), 0);
    if (err == noErr) err = WriteShortSwapped(db, value, db.fCurrentFile, db.fNative);
    if (*first == noErr) *first = err;
}

void WriteHeaderAt0(DataFileContext& db, OSErr* first) {
    OSErr err = SeekDataAddress(db, 0, 0);
    if (err == noErr) err = WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false);
    if (*first == noErr) *first = err;
}

} // namespace

// --- reading ---

OSErr ReadDataFileHeader(DataFileContext& db, FSIORefNum file) {
    uint8_t bytes[kDataFileHeaderSize];
    OSErr err = SetEngineError(SetFPos(file, fsFromStart, 0));
    if (err == noErr) err = DataFileRead(db, bytes, kDataFileHeaderSize, file);
    if (err != noErr) return err;
    DataFileHeader header;
    bool native = true;
    err = DecodeDataFileHeader(bytes, &header, &native);
    if (err != noErr) return SetEngineError(err);
    // The context changes only once the header has decoded, so a failed read leaves the earlier
    // header and byte order in place.
    db.fHeader = header;
    db.fNative = native;
    return SetEngineError(noErr);
}

OSErr ReadSegmentTable(DataFileContext& db, FSIORefNum file) {
    const int32_t count = db.fHeader.fSegmentCount;
    if (count < 1 || count > kMaxDataSegments) return SetEngineError(kErrNotDataFile);
    const DataAddress at = db.fHeader.fSegmentTable;
    // The table must lie in segment 1, because it is read straight from the file passed in, which
    // becomes segment 1 below.
    if (at < 0 || DataAddressSegmentIndex(at) != 0) return SetEngineError(eofErr);
    const int32_t size = count * kSegmentTableEntrySize;
    Ptr buffer = NewPtr(size);
    if (!buffer) {
        gStorageFlag = 1;
        return SetEngineError(memFullErr);
    }
    OSErr err = SetEngineError(SetFPos(file, fsFromStart, DataAddressOffset(at)));
    if (err == noErr) err = DataFileRead(db, buffer, size, file);
    SegmentTableEntry entries[kMaxDataSegments];
    for (int32_t n = 1; n <= count && err == noErr; ++n) {
        auto* record = reinterpret_cast<uint8_t*>(buffer) + (n - 1) * kSegmentTableEntrySize;
        if (SwapRecordToNative(kSwapTemplateSegmentTableEntry, record, Enabled(db), nullptr,
                               kSegmentTableEntrySize) != noErr)
            err = kErrSwapOverrun;
        else
            LoadSegmentTableEntry(record, &entries[n - 1]);
        const SegmentTableEntry& e = entries[n - 1];
        if (err != noErr) break;
        // Entries are checked in a local array before db.fSegments is touched, so one bad segment
        // rejects the table and leaves the context's segments as they were.
        if (!IsAcceptedBlockSize(n, e.fBlockSize, e.fBlockShift))
            err = kErrBadSegmentBlockSize;
        else if (e.fEnd < 0 || e.fEnd > kMaxSegmentEnd ||
                 BitmapPageCount(e.fEnd, e.fBlockSize) > kMaxBitmapPages)
            err = eofErr;
    }
    DisposePtr(buffer);
    if (err != noErr) return SetEngineError(err);
    for (int32_t n = 1; n <= count; ++n) {
        const SegmentTableEntry& e = entries[n - 1];
        DataSegment& s = db.fSegments[n - 1];
        // The reset drops any file reference the segment held; segment 1 gets its file and open
        // mark below, the others keep the defaults.
        s = DataSegment();
        s.fEnd = e.fEnd;
        std::memcpy(s.fPath, e.fPath, sizeof s.fPath);
        s.fBlockSize = e.fBlockSize;
        s.fBlockShift = e.fBlockShift;
        s.fMaximumSize = e.fMaximumSize;
    }
    db.fSegments[0].fFile = file;
    db.fSegments[0].fOpen = true;
    db.fSegmentTableRoom = count;
    return SetEngineError(noErr);
}

// Needs db.fNative from the main header, since these first bytes are in the file's byte order.
// They hold the number LayOutNewSegment put there, so a file given for the wrong segment is
// caught.
OSErr CheckSegmentFileNumber(DataFileContext& db, FSIORefNum file, int32_t number) {
    uint8_t bytes[kSegmentNumberSize];
    OSErr err = SetEngineError(SetFPos(file, fsFromStart, 0));
    if (err == noErr) err = DataFileRead(db, bytes, kSegmentNumberSize, file);
    if (err != noErr) return err;
    if (!db.fNative) SwapShort(bytes);
    return SetEngineError(LoadS16Native(bytes) == number ? OSErr(noErr) : kErrWrongSegmentNumber);
}

OSErr ReadTableDirectory(DataFileContext& db) {
    const DataAddress at = db.fHeader.fTableDirectory;
    uint8_t head[kTableDirectoryHeaderSize];
    // The header is read alone first, only to learn the table count; the whole directory, header
    // included, is then read again from the same address and swapped as one record.
    OSErr err = ReadDataAtAddress(db, head, kTableDirectoryHeaderSize, at, 0, true);
    if (err != noErr) return err;
    if (SwapRecordToNative(kSwapTemplateDirectoryHeader, head, Enabled(db), nullptr,
                           kTableDirectoryHeaderSize) != noErr)
        return SetEngineError(kErrSwapOverrun);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(head, &header);
    if (header.fTableCount < 0) return SetEngineError(kErrNotDataFile);
    const int32_t size = TableDirectorySize(header.fTableCount);
    Handle directory = NewHandle(size);
    if (!directory) {
        gStorageFlag = 1;
        return SetEngineError(memFullErr);
    }
    err = ReadDataAtAddress(db, *directory, size, at, 0, true);
    if (err == noErr &&
        SwapRecordToNative(kSwapTemplateDirectory, *directory, Enabled(db), nullptr, size) != noErr)
        err = SetEngineError(kErrSwapOverrun);
    if (err != noErr) {
        DisposeHandle(directory);
        return err;
    }
    // The old directory goes only after the new one is read and swapped, so a failure above keeps
    // it usable.
    if (db.fDirectory) DisposeHandle(db.fDirectory);
    db.fDirectory = directory;
    return SetEngineError(noErr);
}

// --- writing ---

OSErr WriteDataFileHeader(DataFileContext& db, const DataFileHeader& header, FSIORefNum file,
                          bool raw) {
    uint8_t bytes[kDataFileHeaderSize];
    StoreDataFileHeader(header, bytes);
    // The swap works on the local bytes, not on the caller's header. With raw they go out in
    // native order. The file must already be positioned, as WriteHeaderAt0 does.
    if (!raw)
        // The built-in template fits the record
        (void)SwapRecordToFile(kSwapTemplateDataFileHeader, bytes, Enabled(db), nullptr,
                               kDataFileHeaderSize);
    return DataFileWrite(db, bytes, kDataFileHeaderSize, file);
}

void StoreSegmentRecord(const DataFileContext& db, int32_t n, uint8_t* bytes) {
    const DataSegment& s = db.fSegments[n - 1];
    SegmentTableEntry e;
    e.fEnd = s.fEnd;
    std::memcpy(e.fPath, s.fPath, sizeof e.fPath);
    e.fBlockSize = s.fBlockSize;
    e.fBlockShift = s.fBlockShift;
    e.fMaximumSize = s.fMaximumSize;
    StoreSegmentTableEntry(e, bytes);
}

int32_t SegmentTableSize(const DataFileContext& db) {
    return DataSegmentCount(db) * kSegmentTableEntrySize;
}

// A room of 0 is no recorded limit and counts as fitting. With room for 2 entries, a third segment
// makes this false.
bool SegmentTableFits(const DataFileContext& db) {
    return db.fHeader.fSegmentTable != kNoDataAddress &&
           (db.fSegmentTableRoom == 0 || DataSegmentCount(db) <= db.fSegmentTableRoom);
}

OSErr WriteSegmentTable(DataFileContext& db) {
    const int32_t count = DataSegmentCount(db);
    if (count < 1) return SetEngineError(paramErr);
    const int32_t size = SegmentTableSize(db);
    // A table not placed yet, or one that no longer fits its place (segments were added), goes
    // to new space in segment 1, among the engine's own structures. The old place is freed
    // only once the header names the new one, so a failure leaves the old table readable.
    const bool placing = !SegmentTableFits(db);
    const DataAddress old = db.fHeader.fSegmentTable;
    const int32_t oldRoom = db.fSegmentTableRoom;
    DataAddress at = old;
    if (placing) {
        // Allocated before the records are built, so a segment end that this moves is the one
        // stored in the table.
        at = AllocateDataSpace(db, size, 0, kSelectorEngine);
        if (at == kNoDataAddress)
            return SetEngineError(gLastError != noErr ? gLastError : OSErr(dskFulErr));
    }
    Ptr buffer = NewPtrClear(size);
    if (!buffer) {
        if (placing) FreeDataSpace(db, at, size);
        gStorageFlag = 1;
        return SetEngineError(memFullErr);
    }
    for (int32_t n = 1; n <= count; ++n) {
        auto* record = reinterpret_cast<uint8_t*>(buffer) + (n - 1) * kSegmentTableEntrySize;
        StoreSegmentRecord(db, n, record);
        // The built-in template fits the record
        (void)SwapRecordToFile(kSwapTemplateSegmentTableEntry, record, Enabled(db), nullptr,
                               kSegmentTableEntrySize);
    }
    OSErr err = SeekDataAddress(db, at, 0);
    if (err == noErr) err = DataFileWrite(db, buffer, size, db.fCurrentFile);
    DisposePtr(buffer);
    if (placing) {
        if (err != noErr) {
            FreeDataSpace(db, at, size);
            return SetEngineError(err);
        }
        db.fHeader.fSegmentTable = at;
        db.fSegmentTableRoom = count;
        // The table is on disk before the header points to it; in the other order a failed table
        // write would leave the header naming a place without a table.
        WriteHeaderAt0(db, &err);
        // The header on disk may still name the old table: it stays, the new place goes.
        if (err != noErr) {
            // Putting both fields back makes the next call see the table as not fitting and try
            // again.
            db.fHeader.fSegmentTable = old;
            db.fSegmentTableRoom = oldRoom;
            FreeDataSpace(db, at, size);
            return SetEngineError(err);
        }
        // The old place is freed by its own room, not the new count: growing from 2 to 3 segments
        // frees 2 entries. Without a recorded room its size is not known, so it is kept.
        if (old != kNoDataAddress && oldRoom > 0)
            FreeDataSpace(db, old, oldRoom * kSegmentTableEntrySize);
        db.fDataChanged = true;
    }
    return SetEngineError(err);
}

OSErr WriteTableDirectory(DataFileContext& db) {
    if (!db.fDirectory || GetHandleSize(db.fDirectory) < kTableDirectoryHeaderSize)
        return SetEngineError(paramErr);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    const int32_t size = TableDirectorySize(header.fTableCount);
    if (header.fTableCount < 0 || GetHandleSize(db.fDirectory) < size)
        return SetEngineError(paramErr);
    // The seek can fail and return, so it comes before the swap, while the directory is still in
    // native order.
    OSErr err = SeekDataAddress(db, db.fHeader.fTableDirectory, 0);
    if (err != noErr) return err;
    // The built-in template fits the directory
    (void)SwapRecordToFile(kSwapTemplateDirectory, *db.fDirectory, Enabled(db), nullptr, size);
    // The result is kept, not returned at once, because the directory in memory is in file order
    // until the swap back below.
    err = DataFileWrite(db, *db.fDirectory, size, db.fCurrentFile);
    // The built-in template fits the directory
    (void)SwapRecordToNative(kSwapTemplateDirectory, *db.fDirectory, Enabled(db), nullptr, size);
    return err;
}

// Only marks: the entry's changed flag and the two context flags are set in memory, and nothing is
// written.
void MarkTableDirectoryDirty(DataFileContext& db, int32_t table) {
    if (!db.fDirectory) return;
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    if (table < 1 || table > header.fTableCount ||
        GetHandleSize(db.fDirectory) < TableDirectorySize(table))
        return;
    TableDirectoryEntry entry;
    LoadTableDirectoryEntry(bytes + TableDirectoryEntryOffset(table), &entry);
    entry.fChanged = 1;
    StoreTableDirectoryEntry(entry, bytes + TableDirectoryEntryOffset(table));
    db.fDirectoryChanged = true;
    db.fDataChanged = true;
}

// A missing directory or table gives the same kFreeChainEnd as an empty chain, so callers can't
// tell them apart here.
int32_t GetTableFreeRecordChain(const DataFileContext& db, int32_t table) {
    if (!db.fDirectory) return kFreeChainEnd;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    if (table < 1 || table > header.fTableCount ||
        GetHandleSize(db.fDirectory) < TableDirectorySize(table))
        return kFreeChainEnd;
    TableDirectoryEntry entry;
    LoadTableDirectoryEntry(bytes + TableDirectoryEntryOffset(table), &entry);
    return entry.fFreeChainHead;
}

// Hands out a copy; a change to it reaches the directory through SetTableDirectoryEntry. On false,
// entry is left as it was.
bool GetTableDirectoryEntry(const DataFileContext& db, int32_t table, TableDirectoryEntry* entry) {
    if (!db.fDirectory) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    if (table < 1 || table > header.fTableCount ||
        GetHandleSize(db.fDirectory) < TableDirectorySize(table))
        return false;
    LoadTableDirectoryEntry(bytes + TableDirectoryEntryOffset(table), entry);
    return true;
}

bool SetTableDirectoryEntry(DataFileContext& db, int32_t table, const TableDirectoryEntry& entry) {
    TableDirectoryEntry old;
    if (!GetTableDirectoryEntry(db, table, &old)) return false;
    StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                        TableDirectoryEntryOffset(table));
    // Runs after the store, so the changed flag ends as 1 even if the given entry had it clear.
    MarkTableDirectoryDirty(db, table);
    return true;
}

void CountDataChange(DataFileContext& db) {
    if (!db.fDirectory) return;
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    // One counter in two halves: when the low half wraps to 0, 1 is carried into the high half.
    if (++header.fChangeLow == 0) ++header.fChangeHigh;
    // A request for a new stamp is served once, at the next counted change, and then cleared.
    if (header.fRenew) {
        header.fIdentityStamp = DrawIdentityStamp();
        header.fRenew = 0;
    }
    header.fUnchanged = 0;
    StoreTableDirectoryHeader(header, bytes);
}

OSErr WriteConsistencyState(DataFileContext& db, uint8_t state, int16_t word) {
    db.fHeader.fConsistencyState = state;
    db.fHeader.fReserved6 = word;
    uint8_t bytes[kConsistencySize];
    StoreU8(bytes, state);
    StoreU8(bytes + 1, db.fHeader.fUnused5);
    Store16Native(bytes + 2, static_cast<uint16_t>(word));
    // The state and the unused field are single bytes, so only the word at offset 2 has a byte
    // order.
    if (!db.fNative) SwapShort(bytes + 2);
    OSErr err = SeekDataAddress(db, 0, kConsistencyAt);
    if (err == noErr) err = DataFileWrite(db, bytes, kConsistencySize, db.fCurrentFile);
    // Flushed here so the state goes out before whatever the caller writes next; it runs even
    // after a failed write, whose error wins.
    const OSErr synced = FlushDatabaseVolumes(&db);
    if (err == noErr) err = synced;
    return SetEngineError(err);
}

int32_t RoundToBlockSize(const DataFileContext& db, int32_t n) {
    // With 128-byte blocks 700 becomes 768. The result is taken in 64 bits, as rounding up a value
    // near INT32_MAX can pass the 32-bit range; it is then held at INT32_MAX.
    const int64_t rounded = RoundUpToBlock(n, BlockSize1(db));
    return rounded > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rounded);
}

uint32_t DrawIdentityStamp() {
    // The cast takes the signed random value as 0 to 65535, so -1 counts as 65535, and the product
    // wraps at 32 bits.
    return TickCount() * static_cast<uint16_t>(Random());
}

// Makes a directory of a header alone and replaces the old one only once the new handle exists.
// Nothing is written to the file.
OSErr NewTableDirectory(DataFileContext& db, int16_t sortOrder) {
    Handle directory = NewHandleClear(kTableDirectoryHeaderSize);
    if (!directory) return SetEngineError(memFullErr);
    TableDirectoryHeader header;
    header.fIdentityStamp = DrawIdentityStamp();
    header.fSortOrder = sortOrder;
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*directory));
    if (db.fDirectory) DisposeHandle(db.fDirectory);
    db.fDirectory = directory;
    return noErr;
}

// --- a new data file ---

OSErr LayOutNewDataFile(DataFileContext& db, bool flush) {
    const int32_t count = db.fHeader.fSegmentCount;
    if (count < 1 || count > kMaxDataSegments || !db.fDirectory) return SetEngineError(paramErr);
    // The offsets below are worked out for 128-byte blocks, so any other size is refused before
    // anything is written.
    for (int32_t n = 1; n <= count; ++n)
        if (db.fSegments[n - 1].fBlockSize != kBlockSize128 ||
            db.fSegments[n - 1].fBlockShift != kBlockShift128)
            return SetEngineError(kErrBadSegmentBlockSize);
    TableDirectoryHeader directory;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &directory);
    const int32_t directorySize = TableDirectorySize(directory.fTableCount);

    // Where everything of segment 1 goes, and where every segment ends.
    constexpr int32_t b = kBlockSize128;
    const int32_t pageTable = BitmapPageTableOffset1(b);
    const int32_t firstPage = FirstBitmapPageOffset1(b);
    // The two tables follow the first bitmap page, each on a block boundary: a 300-byte directory
    // takes up 384 bytes, and the offset after it becomes the segment's end.
    const int32_t segmentTable =
        static_cast<int32_t>(RoundUpToBlock(firstPage + kBitmapPageSize, b));
    const int32_t tableDirectory =
        static_cast<int32_t>(segmentTable + RoundUpToBlock(count * kSegmentTableEntrySize, b));
    const int32_t end = static_cast<int32_t>(tableDirectory + RoundUpToBlock(directorySize, b));
    db.fSegments[0].fEnd = end;
    for (int32_t n = 2; n <= count; ++n)
        db.fSegments[n - 1].fEnd = kNewSegmentEnd;

    OSErr first = noErr;
    WriteHeaderAt0(db, &first);
    WriteLongAt(db, 1, pageTable, MakeDataAddress(firstPage, 1), &first);
    // With a place and a room for count entries set beforehand, SegmentTableFits holds and
    // WriteSegmentTable writes there; otherwise it would try to allocate space before the bitmap
    // page has been written.
    db.fHeader.fSegmentTable = MakeDataAddress(segmentTable, 1);
    db.fSegmentTableRoom = count;
    db.fHeader.fTableDirectory = MakeDataAddress(tableDirectory, 1);
    const OSErr directoryErr = WriteTableDirectory(db);
    if (first == noErr) first = directoryErr;
    const OSErr tableErr = WriteSegmentTable(db);
    if (first == noErr) first = tableErr;
    uint8_t page[kBitmapPageSize];
    BuildFirstBitmapPage(page, end, b);
    WriteAt(db, 1, firstPage, page, kBitmapPageSize, &first);
    // The first header write came before the two addresses were set; this one puts them on disk.
    WriteHeaderAt0(db, &first);

    for (int32_t n = 2; n <= count; ++n) {
        // A failed step doesn't stop the others; the first error is what the caller gets.
        const OSErr err = LayOutNewSegment(db, n);
        if (first == noErr) first = err;
    }
    if (flush) {
        const OSErr synced = FlushDatabaseVolumes(&db);
        if (first == noErr) first = synced;
    }
    return SetEngineError(first);
}

OSErr LayOutNewSegment(DataFileContext& db, int32_t number) {
    // Segment 1 has its own layout above, and the segment count must already take in the new
    // segment. The segment table isn't written here.
    if (number < 2 || number > DataSegmentCount(db)) return SetEngineError(paramErr);
    DataSegment& s = db.fSegments[number - 1];
    if (s.fBlockSize != kBlockSize128 || s.fBlockShift != kBlockShift128)
        return SetEngineError(kErrBadSegmentBlockSize);
    s.fEnd = kNewSegmentEnd;
    uint8_t page[kBitmapPageSize];
    BuildFirstBitmapPage(page, kNewSegmentEnd, kBlockSize128);
    OSErr first = noErr;
    WriteShortAt(db, number, 0, static_cast<int16_t>(number), &first);
    WriteLongAt(db, number, kSegmentBitmapPageTableOffset,
                MakeDataAddress(kSegmentFirstBitmapPageOffset, number), &first);
    WriteAt(db, number, kSegmentFirstBitmapPageOffset, page, kBitmapPageSize, &first);
    return SetEngineError(first);
}
