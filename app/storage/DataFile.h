// The data file and what is kept of it in memory: its stored layout, the state of one open data
// file (DataFileContext), its header, segment table and directory, input and output at data
// addresses, the space in it (allocation over the segment bitmaps, the record and index-page
// address tables, a table's free record chain), the database cache (its memory, the flush, the
// purge, the cache process), the reading of stored blocks in the order of their places, byte
// swapping by swap template, and the structure's and the data file's remembered paths.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/LargeBlocks.h>
#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// The data file's fixed layout: data addresses, the 64-byte header, the segment table, the
// table directory and the allocation bitmap pages.
//
// Byte order: every 16- and 32-bit field of the data file and of its segment files is in the
// order of the machine that created the data file; bytes and strings are stored as they are.
// The records below are converted between that order and the host's by swap templates 44
// (header), 45 (segment table entry), 46 (directory header) and 48 (directory with entries).
// The Load/Store functions here read and write the host-order form, field by field.
//
// Data address: a signed 32-bit number. Bits 6 and up hold a byte offset inside a segment file
// (a multiple of 64), the low 6 bits the 0-based segment index; address = offset + segment
// number - 1. -1 is no address. A negative address, or a segment index not below the segment
// count, is invalid.
//
// Segment 1 (the data file), block size B (128, or 64 in an older segment 1):
//   0        64 bytes     DataFileHeader
//   64       B - 64       unused rest of block 0
//   B        512          reserved
//   B + 512  16,384       bitmap page table: 4096 data addresses, one per bitmap page
//   B+16,896 512          first allocation bitmap page
//   next block boundary   segment table: count x 326 bytes, rounded up to blocks
//   next block boundary   table directory: 42 + 32 x tables, rounded up to blocks
//   then                  allocated space
// A new one-segment file (B = 128): bitmap page table 640, first bitmap page 17,024, segment
// table 17,536, table directory 17,920, segment end 18,048, blocks 0 to 140 in use.
//
// Segment files 2 to 64 (B = 128): 0 the segment number (16-bit), 512 the bitmap page table,
// 16,896 the first bitmap page (data address 16,896 + number - 1), 17,408 allocated space; a
// new segment ends at 17,408 with blocks 0 to 135 in use.
//
// DataFileHeader (64 bytes): 0 byte-order mark (int32, -1 in the writer's order, always
// negative), 4 consistency state (byte: 0, 6, 7, 8), 5 unused byte, 6 reserved (int16, -1),
// 8 table directory address, 12 segment count (int32, 1 to 64), 16 segment table address (-1
// until placed), 20 open state (int16, 1), 22 format version (int16, 3; 0 to 2 are older
// formats), 24 preferences size (int32), 28 preferences address (-1: none), 32 eight reserved
// 32-bit words kept as they are.
//
// SegmentTableEntry (326 bytes, one per segment in segment order): 0 segment end (int32, the
// first free byte after the highest allocated block), 40 path (length-byte string in 256
// bytes), 300 block size (int32, 64 or 128), 304 block shift (int16, 6 or 7), 322 maximum size
// (int32, 0 or less: no limit); every other byte 0.
//
// TableDirectory: a 42-byte header, then one 32-byte TableDirectoryEntry per table (table n at
// 42 + 32 x (n - 1)). Header: 0 table count (int16), 2 index table address, 6 index count
// (int16), 8 identity stamp (32-bit), 12 sort order (int16), 14 change counter (two 32-bit
// words, high first), 22 unused 32-bit, 26 renew flag (byte), 27 unchanged flag (byte), 28
// unused 16-bit, 30 twelve unused bytes. Entry: 0 record slots (int32), 4 address directory
// address, 8 address page count (int32), 12 free chain head (int32, 17,000,000 = empty), 16
// record count (int32), 20 segment selector (int32, low 16 bits used, 0 = any), 24 changed
// (byte), 25 unused byte, 26 unused 16-bit, 28 unused 32-bit.
//
// AllocationBitmapPage (512 bytes): bit k (least significant first) of byte j is block
// 8j + k of the page's range; page p covers blocks 4096p to 4096p + 4095; set = in use. A
// segment of end E has ((E + B - 1) / B + 4095) / 4096 pages; only that many entries of its
// bitmap page table are meaningful.
//
// Rules (checked by CheckDataFileLayout, DataFileContext.h):
//   H1 the mark is negative, the version 0 to 3, the segment count 1 to 64.
//   H2 the table directory, segment table and preferences addresses are -1 or valid.
//   S1 segment 1 has B/shift 128/7 or 64/6; every other segment 128/7.
//   S2 a segment's end lies between 0 and 2,147,479,552, so it needs at most 4096 bitmap pages.
//   D1 the directory holds exactly 42 + 32 x table count bytes, the table count is not negative.
//   D2 an entry's slots, page count (at most 4096) and record count are not negative, its
//      record count is at most its slots, and its free chain head is 17,000,000 or a slot.

using DataAddress = int32_t;

constexpr DataAddress kNoDataAddress = -1;
constexpr int32_t kMaxDataSegments = 64;
// The low bits of an address that hold the segment index.
constexpr int32_t kSegmentIndexMask = 63;

// The segment index of a valid address; the caller has checked that it is not negative.
constexpr int32_t DataAddressSegmentIndex(DataAddress address) {
    return address & kSegmentIndexMask;
}
// The byte offset inside the segment file.
constexpr int32_t DataAddressOffset(DataAddress address) {
    return address & ~kSegmentIndexMask;
}
// Offset: a multiple of 64; number: 1 to 64.
constexpr DataAddress MakeDataAddress(int32_t offset, int32_t segmentNumber) {
    return offset + segmentNumber - 1;
}
// Not negative and naming one of count segments.
constexpr bool IsValidDataAddress(DataAddress address, int32_t segmentCount) {
    return address >= 0 && DataAddressSegmentIndex(address) < segmentCount;
}

// Blocks.
constexpr int32_t kBlockSize128 = 128;
constexpr int32_t kBlockShift128 = 7;
constexpr int32_t kBlockSize64 = 64;
constexpr int32_t kBlockShift64 = 6;
// A segment never uses more bytes than this (2^31 - 4096).
constexpr int32_t kMaxSegmentEnd = 2147479552;

// Allocation bitmaps.
constexpr int32_t kBitmapPageSize = 512;
constexpr int32_t kBlocksPerBitmapPage = 4096;
constexpr int32_t kMaxBitmapPages = 4096;
constexpr int32_t kBitmapPageTableSize = kMaxBitmapPages * 4;

// Segment 1.
constexpr int32_t kDataFileHeaderSize = 64;
constexpr int32_t kSegment1ReservedSize = 512;
// Offsets from the block size B.
constexpr int32_t BitmapPageTableOffset1(int32_t blockSize) {
    return blockSize + kSegment1ReservedSize;
}
constexpr int32_t FirstBitmapPageOffset1(int32_t blockSize) {
    return BitmapPageTableOffset1(blockSize) + kBitmapPageTableSize;
}

// Segments 2 to 64.
constexpr int32_t kSegmentNumberSize = 2;
constexpr int32_t kSegmentBitmapPageTableOffset = 512;
constexpr int32_t kSegmentFirstBitmapPageOffset = 16896;
constexpr int32_t kNewSegmentEnd = 17408;
// A new segment file is first written as 18 blocks of 1024 zero bytes.
constexpr int32_t kSegmentZeroFillBlock = 1024;
constexpr int32_t kSegmentZeroFillBlocks = 18;

// Header values.
constexpr int32_t kNativeByteOrderMark = -1;
constexpr int16_t kCurrentFormatVersion = 3;
constexpr int16_t kMaxFormatVersion = 3;
constexpr int16_t kHeaderReservedWord = -1;
constexpr int16_t kOpenStateOpened = 1;
constexpr int32_t kHeaderReservedWords = 8;

// Consistency states.
constexpr uint8_t kStateConsistent = 0;
constexpr uint8_t kStateFlushing = 6;
constexpr uint8_t kStateFlushingInCommit = 7;
constexpr uint8_t kStateFlushedInCommit = 8;

// Segment table.
constexpr int32_t kSegmentTableEntrySize = 326;

// Table directory.
constexpr int32_t kTableDirectoryHeaderSize = 42;
constexpr int32_t kTableDirectoryEntrySize = 32;
constexpr int32_t kFreeChainEnd = 17000000;
// A table's record address directory: 4096 address page addresses.
constexpr int32_t kAddressDirectorySize = 16384;
constexpr int32_t kMaxAddressPages = 4096;

// Swap templates of these records.
constexpr int16_t kSwapTemplateDataFileHeader = 44;
constexpr int16_t kSwapTemplateSegmentTableEntry = 45;
constexpr int16_t kSwapTemplateDirectoryHeader = 46;
constexpr int16_t kSwapTemplateDirectory = 48;

struct DataFileHeader {
    int32_t fByteOrderMark = kNativeByteOrderMark;
    uint8_t fConsistencyState = kStateConsistent;
    uint8_t fUnused5 = 0;
    int16_t fReserved6 = kHeaderReservedWord;
    DataAddress fTableDirectory = kNoDataAddress;
    int32_t fSegmentCount = 0;
    DataAddress fSegmentTable = kNoDataAddress;
    int16_t fOpenState = kOpenStateOpened;
    int16_t fFormatVersion = kCurrentFormatVersion;
    int32_t fPreferencesSize = 0;
    DataAddress fPreferences = kNoDataAddress;
    uint32_t fReserved[kHeaderReservedWords] = {};
};

// 64 bytes in host order.
void LoadDataFileHeader(const uint8_t* bytes, DataFileHeader* header);
void StoreDataFileHeader(const DataFileHeader& header, uint8_t* bytes);

// Decides the byte order of a header as read from the file (64 bytes), converts it in place
// to host order when it is the other order, and loads it. 0, or 3 (not a data file: a mark of
// 0 or more, or a version outside 0 to 3). A mark of -1 reads alike in both orders: then a
// version 1 to 3 as read means the host's order, a version 0 as read lets the segment count
// (1 to 64 as read) decide, and anything else means the other order.
[[nodiscard]] OSErr DecodeDataFileHeader(uint8_t* bytes, DataFileHeader* header, bool* native);

struct SegmentTableEntry {
    int32_t fEnd = 0;
    Str255 fPath = {0};
    int32_t fBlockSize = kBlockSize128;
    int16_t fBlockShift = kBlockShift128;
    int32_t fMaximumSize = 0;
};

// 326 bytes in host order; the store zero-fills the entry first.
void LoadSegmentTableEntry(const uint8_t* bytes, SegmentTableEntry* entry);
void StoreSegmentTableEntry(const SegmentTableEntry& entry, uint8_t* bytes);

// Whether segment number (1 to 64) may have this block size and shift: 128/7, or 64/6 for
// segment 1.
bool IsAcceptedBlockSize(int32_t segmentNumber, int32_t blockSize, int32_t blockShift);

// Bitmap pages needed by a segment end, computed without overflow; more than 4096 when the
// end cannot be described.
int64_t BitmapPageCount(int64_t end, int32_t blockSize);

struct TableDirectoryHeader {
    int16_t fTableCount = 0;
    DataAddress fIndexTable = kNoDataAddress;
    int16_t fIndexCount = 0;
    uint32_t fIdentityStamp = 0;
    int16_t fSortOrder = 0;
    uint32_t fChangeHigh = 0;
    uint32_t fChangeLow = 0;
    uint8_t fRenew = 0;
    uint8_t fUnchanged = 1;
};

struct TableDirectoryEntry {
    int32_t fRecordSlots = 0;
    DataAddress fAddressDirectory = 0;
    int32_t fAddressPageCount = 0;
    int32_t fFreeChainHead = kFreeChainEnd;
    int32_t fRecordCount = 0;
    int32_t fSegmentSelector = 0;
    uint8_t fChanged = 0;
};

// Host order. The stores write only the named fields; unused bytes stay as they are.
void LoadTableDirectoryHeader(const uint8_t* bytes, TableDirectoryHeader* header);
void StoreTableDirectoryHeader(const TableDirectoryHeader& header, uint8_t* bytes);
void LoadTableDirectoryEntry(const uint8_t* bytes, TableDirectoryEntry* entry);
void StoreTableDirectoryEntry(const TableDirectoryEntry& entry, uint8_t* bytes);

// Bytes of a directory of count tables.
constexpr int32_t TableDirectorySize(int32_t tableCount) {
    return kTableDirectoryHeaderSize + kTableDirectoryEntrySize * tableCount;
}
// Offset of table n (1-based) in the directory.
constexpr int32_t TableDirectoryEntryOffset(int32_t table) {
    return kTableDirectoryHeaderSize + kTableDirectoryEntrySize * (table - 1);
}

// n rounded up to a multiple of the block size (a power of two), in 64 bits.
constexpr int64_t RoundUpToBlock(int64_t n, int32_t blockSize) {
    return (n + blockSize - 1) & ~int64_t(blockSize - 1);
}

// The stored-layout records of the index job queue and the index builder's state: the index
// definition, the queued job and the engine-wide state of the build (held by the data file's
// context). The queue's operations are in storage/internal/btree/IndexJobs.h, the builder in
// storage/internal/btree/IndexBuilder.h.

constexpr uint8_t kFieldIndexDefinition = 3;
constexpr int32_t kIndexDefinitionPathLength = 5;

// Job states (the high byte of the job code).
constexpr uint8_t kIndexJobCreateQueued = 1;
constexpr uint8_t kIndexJobDeleteQueued = 2;
constexpr uint8_t kIndexJobDeleteRunning = 3;
constexpr uint8_t kIndexJobCreateRunning = 4;

#pragma pack(push, 2)
struct IndexDefinition {
    uint8_t fKind;
    uint8_t fFlags;
    int16_t fFirstField;
    int16_t fTable;
    int16_t fDepth;
    int16_t fPath[kIndexDefinitionPathLength];
    uint8_t fSpare[22];
};
struct IndexJob {
    int16_t fRequester;
    int16_t fIndex;
    int16_t fFill;
    uint8_t fSortedAllowed;
    uint8_t fSpare;
    IndexDefinition fDefinition;
    int16_t fCode;
};
#pragma pack(pop)
static_assert(sizeof(IndexDefinition) == 40, "the index definition's layout");
static_assert(sizeof(IndexJob) == 50, "the index job's layout");

// A definition's kind while its index is being built, and once the build ended.
constexpr uint8_t kIndexDefinitionBuilt = 8;

// The state of the index builder of one open data file.
struct IndexBuilderState {
    // The builder's process number (0: no builder runs).
    int16_t fProcess = 0;
    // The "StopIndexing" dialog's third answer: the remaining jobs are dropped.
    bool fStopAll = false;
    // A delete job arrived for the index being built.
    bool fCancelCurrent = false;
    bool fPaused = false;
    // Set while the builder changes index marks; set after every job.
    bool fStructureChanging = false;
    bool fStructureChanged = false;
    // The definition of the index being built: kind 3 during a build, 8 after.
    IndexDefinition fBuilding = {};
    // The index being built and the position the build has reached (0 and -1 when no build
    // runs): outside a transaction, insertion and deletion ignore that index's records above
    // the position.
    int16_t fBuildIndex = 0;
    int32_t fBuildPosition = -1;
};

// The state of one open data file: its header, byte order, segments, table directory and the
// current segment, passed to every operation on the file. The database's open state holds one.
//
// Lifetime: InitDataFileContext gives the state of no data file; the open code (or the layout
// of a new file) fills it; DisposeDataFileContext frees what it owns (the directory handle).
// Closing the segment files is the caller's: the context never closes a file on its own.

// One segment of the data file, in memory.
struct DataSegment {
    int32_t fEnd = 0;
    FSSpec fSpec = {};
    // Relative to the data file's folder (":" first) when inside it, else a full path.
    Str255 fPath = {0};
    // The open file's reference; 0 when not open.
    FSIORefNum fFile = 0;
    bool fOpen = false;
    int32_t fBlockSize = kBlockSize128;
    int16_t fBlockShift = kBlockShift128;
    // Allocation state, loaded on first use: the bitmap page table (data addresses), the
    // loaded bitmap pages (one handle or null per page), the largest-free-run hints.
    Handle fBitmapPageTable = nullptr;
    Handle fLoadedPages = nullptr;
    Handle fRunHints = nullptr;
    bool fBitmapPageTableChanged = false;
    bool fEndChanged = false;
    uint8_t fState = 0;
    // A test write failed at open: no new allocations, no volume flush.
    bool fReadOnly = false;
    // 0: no limit of its own.
    int32_t fMaximumSize = 0;
    // Lengthening ahead (storage/internal/tables/SpaceAllocation.h, StartLengtheningAhead): with a
    // step above 0 the file is lengthened in steps of that many bytes, while fRuleLength keeps the
    // length the allocator's rule gives it and fFileLength the length the file has.
    int32_t fLengthStep = 0;
    int64_t fRuleLength = -1;
    int64_t fFileLength = -1;
};

// Counters of the data file's input and output; they decide nothing.
struct DataFileStatistics {
    // Reads and writes that failed once with -36 and succeeded at the second attempt.
    uint32_t fRetries = 0;
    // Ticks the last retry waited.
    uint32_t fLastRetryTicks = 0;
    // Bitmap page lookups of the allocator, and those that found the page loaded.
    uint32_t fBitmapLookups = 0;
    uint32_t fBitmapHits = 0;
    // Lookups of record addresses, index page addresses and index pages, and those that found
    // their page in the cache.
    uint32_t fRecordAddressLookups = 0;
    uint32_t fRecordAddressHits = 0;
    uint32_t fIndexAddressLookups = 0;
    uint32_t fIndexAddressHits = 0;
    uint32_t fIndexPageLookups = 0;
    uint32_t fIndexPageHits = 0;
    // Reads of index page images (a read-ahead run counts once) and the pages they brought.
    uint32_t fIndexPageReads = 0;
    uint32_t fIndexPagesRead = 0;
    // Flushes asked for.
    uint32_t fFlushRequests = 0;
    // Lookups in the record image cache, and those that found the record's image there.
    uint32_t fRecordImageLookups = 0;
    uint32_t fRecordImageHits = 0;
};

// The database's transaction lock and validations (storage/internal/transactions/Transactions.h):
// the process number of the transaction owner (0: free) and the count of validations in progress.
struct TransactionSharedState {
    int16_t fOwner = 0;
    int32_t fValidations = 0;
};

struct DataFileContext {
    // In host order.
    DataFileHeader fHeader;
    // The file is in the host's byte order.
    bool fNative = true;
    // Segment n is fSegments[n - 1]; fHeader.fSegmentCount of them are in use.
    DataSegment fSegments[kMaxDataSegments];
    // 42 + 32 x table count bytes in host order; null when none is loaded.
    Handle fDirectory = nullptr;
    // Set by every positioning: the segment number (0: none) and its file.
    int32_t fCurrentSegment = 0;
    FSIORefNum fCurrentFile = 0;
    // Some data changed since the last flush (allocations, frees, directory, records): the
    // cache is dirty. The flush clears it at the start of each round and sets it again when a
    // round fails.
    bool fDataChanged = false;
    // The open code found the data file unusable: no periodic flush runs.
    bool fUnusable = false;
    // Every file of the data file was opened for reading only: nothing is written to them;
    // changes stay in memory (the cache keeps what it would flush).
    bool fReadOnly = false;
    // The structure's flush interval in minutes (the open code sets it); the cache process
    // flushes at least every 3600 ticks.
    int32_t fFlushIntervalMinutes = 0;
    // Some segment record changed.
    bool fSegmentEndChanged = false;
    bool fDirectoryChanged = false;
    // A table's lock counter (storage/Tables.h) went down since the mark was cleared.
    bool fLockTablesChanged = false;
    // The number of segment records the segment table's place holds (0: not known, taken as
    // the current count). A table that outgrows its place moves (WriteSegmentTable).
    int32_t fSegmentTableRoom = 0;
    DataFileStatistics fStatistics;
    // The database's table list (storage/Tables.h) and index descriptors
    // (storage/Indexes.h), Memory Manager handles owned by the open database, whose
    // entries hold the address tables' caches; the root array of the page tables of cached
    // index pages (a cache block, one node reference per index); null when none.
    Handle fTableList = nullptr;
    Handle fIndexDescriptors = nullptr;
    Handle fIndexPageTables = nullptr;
    // The table an address operation works on, for the alerts (0: none); the purge leaves its
    // address tables alone meanwhile.
    int16_t fTableInWork = 0;
    // The index whose tree of cached pages is being changed (0: none); the purge leaves that
    // tree, and the root array of the trees, alone meanwhile.
    int16_t fIndexPageTableInWork = 0;
    // The structure's display titles (storage/Tables.h), one list per display mode,
    // and its table names (32-byte length-byte strings, table n at n - 1): Memory Manager handles
    // owned by the open database; null when none.
    Handle fTitleLists[2] = {nullptr, nullptr};
    Handle fTableNames = nullptr;
    // The record image cache (storage/Records.h): a generation counter raised at every
    // insertion, and the table whose tree is being changed (0: none).
    uint32_t fImageCacheGeneration = 0;
    int16_t fImageTreeInWork = 0;
    // Raised whenever a record's stored image or place may change: an address entry set
    // (SetRecordAddress), a modified image entered in the image cache, an image removed from it.
    // A reader that planned places from the address tables sees from it whether they still hold.
    uint32_t fRecordChanges = 0;
    // The data-file write turn: the process number that holds it (0: free) and its nesting.
    int16_t fWriteTurnOwner = 0;
    int32_t fWriteTurnNesting = 0;
    // The queue of index jobs (storage/internal/btree/IndexJobs.h): a Memory Manager handle of
    // 50-byte jobs and their count; null when none was queued.
    Handle fIndexJobs = nullptr;
    int16_t fIndexJobCount = 0;
    // The index builder's state (storage/DataFile.h).
    IndexBuilderState fIndexBuilder;
    TransactionSharedState fTransactions;
};

// The state of no data file: a new header, native order, no segment, no directory.
void InitDataFileContext(DataFileContext& db);
// Frees the directory handle and puts the context back to InitDataFileContext's state. The
// segments' allocation handles belong to the allocator, which frees them first.
void DisposeDataFileContext(DataFileContext& db);

// Segment number (1 to the segment count), or null.
DataSegment* GetDataSegment(DataFileContext& db, int32_t number);
const DataSegment* GetDataSegment(const DataFileContext& db, int32_t number);
int32_t DataSegmentCount(const DataFileContext& db);

// A broken layout rule (DataFileLayout.h) and where it was found.
struct DataFileRuleBreak {
    std::string fRule; // "H1", "S2", …
    std::string fWhere;
};

// Checks the in-memory header, segments and directory against the layout rules; true when
// all hold, else the first broken rule.
bool CheckDataFileLayout(const DataFileContext& db, DataFileRuleBreak* found);

// The data file's header, segment table and table directory: reading them with their checks,
// writing them in the file's byte order, the consistency state, the change counter, and the
// layout of a new data file (DataFileLayout.h describes the layout).

// --- reading (the open code calls these in order) ---

// Reads the 64-byte header at position 0 of file and decides the byte order: 0, 3 (not a data
// file) or the read's error. On success the context takes the header and the native flag;
// otherwise it is left as it was.
[[nodiscard]] OSErr ReadDataFileHeader(DataFileContext& db, FSIORefNum file);
// Reads the segment table from file (the data file) into the segment records: 3 for a segment
// count outside 1 to 64, -39 for a table address outside segment 1 or an end that needs more
// than 4096 bitmap pages, -9952 for a block size the segment may not have, -108 without room
// for the buffer (the error flag is set), or the read's error. Segment 1 takes file as its
// open file. On failure the segment records are left as they were.
[[nodiscard]] OSErr ReadSegmentTable(DataFileContext& db, FSIORefNum file);
// Reads the 16-bit segment number at position 0 of a segment file: 0 when it is number, else
// -9950 (or the read's error).
[[nodiscard]] OSErr CheckSegmentFileNumber(DataFileContext& db, FSIORefNum file, int32_t number);
// Reads the table directory at the header's address through the open segments: 3 for a
// negative table count, -39 for an address outside the segments, -108, or the read's error.
// On success the context's directory is replaced.
[[nodiscard]] OSErr ReadTableDirectory(DataFileContext& db);

// --- writing ---

// Writes the header at file's position (callers position segment 1 at 0 first); unless raw,
// a copy is converted to the file's order first.
[[nodiscard]] OSErr WriteDataFileHeader(DataFileContext& db, const DataFileHeader& header,
                                        FSIORefNum file, bool raw);
// Writes one entry per segment record at the segment table address. A table not placed yet
// (address -1), or one with more records than its place holds (fSegmentTableRoom), is first
// given space in segment 1 (selector -1); once the table is written there the header is
// rewritten to name it and the old place is freed. Without space the allocation's error (-34
// when it had none), and the old table stays where it was.
[[nodiscard]] OSErr WriteSegmentTable(DataFileContext& db);
// The segment table has a place that holds all the segment records.
bool SegmentTableFits(const DataFileContext& db);
int32_t SegmentTableSize(const DataFileContext& db);
// Segment n's record (326 bytes, host order) from its in-memory segment.
void StoreSegmentRecord(const DataFileContext& db, int32_t n, uint8_t* bytes);
// Writes the whole directory at its address, in the file's order.
[[nodiscard]] OSErr WriteTableDirectory(DataFileContext& db);
// Marks table (1-based) changed and sets the directory-changed and data-changed flags.
void MarkTableDirectoryDirty(DataFileContext& db, int32_t table);
// The head of the table's chain of free record numbers (17,000,000 for an unknown table).
int32_t GetTableFreeRecordChain(const DataFileContext& db, int32_t table);
// The directory entry of table (1-based) in host order; false for a table the directory does
// not hold.
bool GetTableDirectoryEntry(const DataFileContext& db, int32_t table, TableDirectoryEntry* entry);
// Stores the entry of table and marks it changed (MarkTableDirectoryDirty); false for a table
// the directory does not hold.
[[nodiscard]] bool SetTableDirectoryEntry(DataFileContext& db, int32_t table,
                                          const TableDirectoryEntry& entry);
// Adds 1 to the change counter; a set renew flag draws a new identity stamp; clears the
// unchanged flag.
void CountDataChange(DataFileContext& db);
// Stores the state byte and the reserved word in the header, writes the 4 bytes at offset 4
// of segment 1 and flushes the volumes.
[[nodiscard]] OSErr WriteConsistencyState(DataFileContext& db, uint8_t state, int16_t word);
// n rounded up to a multiple of segment 1's block size.
int32_t RoundToBlockSize(const DataFileContext& db, int32_t n);

// A random identity stamp: the tick count times a random 16-bit number.
uint32_t DrawIdentityStamp();
// Replaces the context's directory by the directory of a new file: no table, no index, a new
// identity stamp, the sort order, counter 0, unchanged. -108 without memory.
[[nodiscard]] OSErr NewTableDirectory(DataFileContext& db, int16_t sortOrder);

// --- a new data file ---

// Lays out a new data file whose segment files are created, zero-filled and open: the header
// holds the segment count and the context a directory (NewTableDirectory). Writes the header,
// segment 1's bitmap page table entry and first bitmap page, the segment table and the table
// directory, then each later segment's number, bitmap page table entry and first bitmap page,
// sets every segment end, and flushes the volumes. Every step is tried; the first error is
// answered (-9952 for a segment that is not 128/7, before anything is written). A file that
// nothing can reach before its maker syncs it whole (a maintenance tool's new file in its
// private folder) is laid out without the flush (flush false): syncing it while it is still
// empty protects nothing, and its final sync writes these bytes too.
[[nodiscard]] OSErr LayOutNewDataFile(DataFileContext& db, bool flush = true);
// Lays out segment number (2 to the count) of the open data file as a new segment: its number
// at 0, its bitmap page table's first entry at 512 (the first bitmap page, data address 16,896
// + number - 1) and that page with blocks 0 to 135 in use; its end becomes 17,408. -9952 for a
// segment that is not 128/7; otherwise every write is tried and the first error answered.
[[nodiscard]] OSErr LayOutNewSegment(DataFileContext& db, int32_t number);

// Input and output of the data file and its segments: positioning at data addresses, reads and
// writes with one retry of an input/output error, lengthening a segment file with zeros, the
// write test of a file and the flush of the volumes that hold database files.
//
// Every operation answers the file system's result and stores it as the engine error. An
// input/output error (-36) is retried once: the operation waits until the tick counter has
// moved by 10 ticks (spinning, without yielding), puts the position back and tries again; a
// success at the second attempt is counted in the context's statistics. Positions are set from
// the start of a file. A position just past a segment file's physical end may be created: when
// it lies below the segment end + 512, the file is first lengthened with zeros to that size.
//
// Reading never changes a file's length. Space that allocation handed out is written (and the
// file lengthened by the positioning for that write) before any table names it on disk, so a
// read that a header, a table or a directory sends past the end of its file finds damage: it
// answers -39 (eofErr), leaves the file as it is, and the caller reports that file as damaged.
// Only the positioning for a write (SeekDataAddress, SetFilePosExtend) lengthens, and only a
// file opened for writing can be lengthened.

// Ticks the retry waits, and the block that lengthening a file writes.
constexpr uint32_t kRetryWaitTicks = 10;
constexpr int32_t kExtendBlockSize = 512;
// A segment file may be lengthened on positioning up to its segment end + this much.
constexpr int32_t kExtendSlack = 512;
// Reads above this size ask the file system not to cache the data.
constexpr int32_t kUncachedReadThreshold = 32768;

// Reads count bytes at the file's position; no retry.
[[nodiscard]] OSErr ReadFileOnce(void* buffer, int32_t count, FSIORefNum file);
// Reads count bytes at the file's position, with the retry.
[[nodiscard]] OSErr DataFileRead(DataFileContext& db, void* buffer, int32_t count, FSIORefNum file);
// Writes count bytes at the file's position, with the retry; a count of 0 writes nothing and
// leaves the engine error as it was.
[[nodiscard]] OSErr DataFileWrite(DataFileContext& db, const void* buffer, int32_t count,
                                  FSIORefNum file);
// A 32- or 16-bit value at the file's position, in the file's order (swapped unless native).
[[nodiscard]] OSErr WriteLongSwapped(DataFileContext& db, int32_t value, FSIORefNum file,
                                     bool native);
[[nodiscard]] OSErr WriteShortSwapped(DataFileContext& db, int16_t value, FSIORefNum file,
                                      bool native);

// Reads count bytes from the segment of address (the current segment stays), at the address's
// offset + delta when positioned, else at that file's position. An invalid address answers
// -39 and reads nothing; a read that reaches past the file's end answers -39.
[[nodiscard]] OSErr ReadDataAtAddress(DataFileContext& db, void* buffer, int32_t count,
                                      DataAddress address, int32_t delta, bool positioned);

// Makes the address's segment current and positions its file at the offset + delta for a
// write, creating the position by lengthening when it lies below the segment end + 512. An
// invalid address answers -39 and changes nothing.
[[nodiscard]] OSErr SeekDataAddress(DataFileContext& db, DataAddress address, int32_t delta);
// Makes the address's segment current and positions its file at the offset + delta for a
// read. A position past the file's end answers -39 (damage: the file is shorter than its
// tables say) and the file keeps its length; an invalid address answers -39 too.
[[nodiscard]] OSErr SeekDataAddressToRead(DataFileContext& db, DataAddress address, int32_t delta);
// Positions file for a write; when it is the current segment's file and the position lies past
// its end but below the segment end + 512, lengthens it first.
[[nodiscard]] OSErr SetFilePosExtend(DataFileContext& db, int32_t position, FSIORefNum file);
// Lengthens file with zero bytes to target and sets its end there; a file that is already as
// long is left alone.
[[nodiscard]] OSErr ExtendFileWithZeros(DataFileContext& db, FSIORefNum file, int32_t target);

// Closes the file.
[[nodiscard]] OSErr CloseFileRecordError(FSIORefNum file);

// True when the file cannot be written: its fork does not open for reading and writing, its
// length cannot be read, or (when not empty) its first byte cannot be read and written back.
// The file is closed again.
bool IsFileReadOnly(const FSSpec& spec, bool resourceFork);

// Flushes each volume that holds database files once: the application's, the structure
// file's, the data file's, every writable segment's, and the default volume unless it was
// among them. The flushes are asynchronous: each writes its volume out before it is queued,
// and only its completion waits (for the next event poll). Answers the first error of the
// requests (a write-out the disk refused among them), also left in the engine error; nothing
// waits for the completions.
OSErr FlushDatabaseVolumes(const DataFileContext* db);
// Flushes whose completion has not come yet.
int32_t PendingVolumeFlushes();
// Takes back every parameter block, as after the file system dropped its pending completions
// (the platform's reset between tests).
void ForgetVolumeFlushes();

// Record and index page address tables: where a record's stored block and an index page's
// image lie in the data file, kept in two-level tables stored in the data file, and the page
// table through which cached index pages are found by number.
//
// Stored forms (in the file's byte order):
//   address entry      8 bytes: data address (int32), size in bytes of the space (int32).
//                      Records: 0 = no stored data yet; a negative address marks a free
//                      record number and holds -(next + 1), the chain ending with next =
//                      17,000,000. Index pages on the free-page chain: -(next free page) or
//                      -17,000,000, size 0.
//   record directory   16,384 bytes at the table's address directory address: 4096 data
//                      addresses, one per address page; the first page-count are meaningful.
//   record page        4096 entries (32,768 bytes) in the table's segment; record n lies in
//                      page n / 4096 at entry n mod 4096, at most 4096 pages.
//   index directory    2048 bytes: 512 data addresses; (page count + 511) / 512 meaningful.
//   index page         512 entries (4096 bytes) in any segment; page p lies in address page
//                      p / 512 at entry p mod 512; page numbers 0 to 262,143.
//
// In memory (cache blocks; host order):
//   record directory   kind 12: page count 32-bit addresses
//   cached pages       kind 12: page count handle references, 0 for a page not in memory
//   record page        kind 5: a dirty word, then entries; the word is 0 while the page is
//                      clean and holds the page's own address once an entry changed. A page
//                      read from the file holds 4096 entries, the table's last page
//                      ((slots - 1) mod 4096) + 1; it grows in 512-byte steps (new bytes 0xFF).
//   index directory    kind 6: (page count + 511) / 512 addresses
//   index page         kind 6: 512 entries, then the dirty word (4100 bytes)
//   page table         kind 23 nodes of 512 references: a root array (one node per index),
//                      level 1 by page / 512, level 2 by page mod 512 holding the page block.
//
// Rules (checked by CheckAddressTables):
//   R1 a table's page count lies between 0 and 4096 and at most slots / 4096 + 1; an index's
//      page count between 0 and 262,144.
//   R2 a cached directory holds exactly the meaningful entries; a cached-page array holds at
//      most one reference per address page.
//   R3 a cached page block holds whole entries (a record page at least the entries read, an
//      index page 4100 bytes); its dirty word is 0 or the page's address in the directory.
//   R4 every meaningful directory entry is the address of a whole page inside its segment's
//      allocated space (a record page in the table's segment when it has one).
//   R5 among the cached entries of a table below its slots, a negative address names a next
//      free number below the slots or the chain's end.

constexpr int32_t kRecordEntriesPerPage = 4096;
constexpr int32_t kRecordAddressPageSize = kRecordEntriesPerPage * 8;
constexpr int32_t kIndexEntriesPerPage = 512;
constexpr int32_t kIndexAddressPageSize = kIndexEntriesPerPage * 8;
constexpr int32_t kIndexDirectorySize = 2048;
constexpr int32_t kIndexPageTableNodeSize = 2048;
// Record numbers the tables can hold; the engine hands out numbers below 16,777,215.
constexpr int32_t kMaxRecordNumbers = kRecordEntriesPerPage * kMaxAddressPages;
// Temporary records of a transaction are numbered from here.
constexpr int32_t kTemporaryRecordBase = 18000000;
// The answer of the getters on failure.
constexpr DataAddress kAddressError = -2;

// Engine errors of the tables.
constexpr OSErr kErrDamagedRecordAddress = -10503;
constexpr OSErr kErrDamagedIndexAddress = -10504;
constexpr OSErr kErrIndexPageNumber = -9997;
constexpr OSErr kErrNoDataSpace = -9999;

// The address of record n of table t and, in *size, its size word. 0 with no error for a
// record without stored data (also for a number whose address page does not exist yet), and
// for a temporary record of the running transaction; -2 on failure (-10503 for a number
// outside the slots), with the error shown.
DataAddress GetRecordAddress(DataFileContext& db, int32_t n, int16_t t, int32_t* size);
// The entries of address page g of table t as GetRecordAddress answers them, for a caller that
// reads every entry of a table: from the cached page when it is in memory, else from the file,
// without entering the page in the cache. entries receives 2 values (address, size) for each
// record number of the page below the table's slots, in host order. No alert, no error flag, no
// engine error: on failure the error is answered, entries is empty, and GetRecordAddress of the
// page's numbers answers (and shows) the failure.
[[nodiscard]] OSErr PeekRecordAddressPage(DataFileContext& db, int16_t t, int32_t g,
                                          std::vector<int32_t>& entries);
// Writes the entry of record n (n may equal the slots): adds an address page when n needs
// one. Nothing while the running process has a transaction open. A shortage of cache memory
// never fails: the first attempt purges the cache, the second writes through to the file.
void SetRecordAddress(DataFileContext& db, int32_t n, int16_t t, DataAddress address, int32_t size);
// The place of address page g of table t (from the cached directory, else the file), for a
// writer that fills the page's entries itself once the engine added the page; no alert. The
// error answered, -2 in *page then (-10503 for a page the table does not have).
[[nodiscard]] OSErr PeekRecordAddressPagePlace(DataFileContext& db, int16_t t, int32_t g,
                                               DataAddress* page);
// The address of page p of index i; -2 on failure (-39 outside the pages).
DataAddress GetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, int32_t* size);
// The same without alerts, error flag or engine error: the error answered, -2 in *address then.
[[nodiscard]] OSErr PeekIndexPageAddress(DataFileContext& db, int32_t p, int16_t i,
                                         DataAddress* address, int32_t* size);
// The entries of page-address page g of index i as PeekIndexPageAddress answers them, for a
// caller that reads every page address of an index: from the cached page when it is in memory,
// else from the file, without entering the page in the cache. entries receives 2 values
// (address, size) for each page number of the page below the index's page count, in host order.
// On failure the error is answered and entries is empty; PeekIndexPageAddress of the page's
// numbers then answers the failure.
[[nodiscard]] OSErr PeekIndexAddressPage(DataFileContext& db, int16_t i, int32_t g,
                                         std::vector<int32_t>& entries);
// Writes the entry of page p of index i (p may equal the page count).
void SetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, DataAddress address,
                         int32_t size);

// Writes the entries of pages p, p + 1, ... of index i, entries holding 2 values (address,
// size) for each, for a caller that records a run of page addresses: the pages lie on one
// page-address page whose copy is in memory, and every one is below the page count or equal
// to it, as SetIndexPageAddress would take them one by one. They are stored in that copy at once,
// which is then what the calls would have made of it, and true is answered. False when they
// cannot be (no copy in memory, a number out of range, an open transaction): nothing changed, and
// the caller records them through SetIndexPageAddress.
[[nodiscard]] bool StoreIndexPageAddresses(DataFileContext& db, int32_t p, int16_t i,
                                           const int32_t* entries, int32_t count);

// The page table of cached index pages.
Handle FindCachedIndexPage(DataFileContext& db, int32_t p, int16_t i, bool counted);
[[nodiscard]] bool RegisterIndexPage(DataFileContext& db, int32_t p, int16_t i, Handle block);
void ForgetIndexPage(DataFileContext& db, int32_t p, int16_t i);
// Calls visit for every page block of index i in the page table, in page order; visit must not
// register or forget pages.
void ForEachCachedIndexPage(const DataFileContext& db, int16_t i,
                            void (*visit)(int32_t p, Handle block, void* context), void* context);

// Writes the changed cached pages and the changed directory of table t (index i), as the
// flush does, and clears their marks.
[[nodiscard]] OSErr WriteRecordAddressTables(DataFileContext& db, int16_t t);
[[nodiscard]] OSErr WriteIndexAddressTables(DataFileContext& db, int16_t i);
// Frees every cache of the address tables and of the index page tables, and the tables'
// lists of reserved record numbers (before the table list and the descriptors go).
void DisposeAddressTables(DataFileContext& db);
// Frees the cached page-address directory and pages of index i (the descriptor's references
// become 0), written or not.
void DisposeIndexAddressTables(DataFileContext& db, int16_t i);

struct AddressRuleBreak {
    std::string fRule; // "R1" … "R5"
    std::string fWhere;
};
// Checks the caches of table t against rules R1 to R5; true when all hold.
bool CheckRecordAddressTables(const DataFileContext& db, int16_t t, AddressRuleBreak* found);
// Checks the caches of index i against rules R1 to R4.
bool CheckIndexAddressTables(const DataFileContext& db, int16_t i, AddressRuleBreak* found);

// The walk along a table's chain of free record numbers, which every reader of the chain shares
// (numbering new records, selecting all records, counting records, named sets).
//
// The chain: the table directory entry holds its head (17,000,000 = empty); the address entry
// of a free number n holds -(next + 1), next being the following free number, and the last
// one holds -(17,000,000 + 1). The chain comes from the file, so the walk trusts none of it:
// every link must name a number below the table's slots or the end, every entry on the chain
// must be a link, and a chain can hold at most slots numbers, so a cycle ends.

// A damaged chain: the code of a damaged record address.
constexpr OSErr kErrDamagedFreeChain = -10503;

// One number of the chain, as the walk reaches it.
struct FreeRecordLink {
    int32_t fNumber = 0;
    // The number before it in the chain; -1 for the head.
    int32_t fPrevious = -1;
    // The number after it, or 17,000,000 for the last one.
    int32_t fNext = 0;
    // Its address entry: -(fNext + 1).
    int32_t fEntry = 0;
};

// Answers true to go on, false to stop the walk.
using FreeRecordVisit = bool (*)(void* context, const FreeRecordLink& link);

// Walks the chain of table t from its head, handing each number to visit in chain order.
// noErr at the chain's end or when visit stopped; -10503 (engine error and engine flag set,
// nothing shown: the caller reports it with its own message) for a head or link outside the
// slots, an entry on the chain that is no link, or more steps than the table has slots, or for
// a table the directory does not hold; an address read's own error (shown by the address
// tables). The visitor may change address entries behind the number it was given, never
// ahead of it.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context);

// The address entries of a table that a caller has read itself: true with the entry of number
// n in *entry, false when it holds none (the walk then reads it through GetRecordAddress).
using FreeRecordLookup = bool (*)(void* context, int32_t n, DataAddress* entry);

// The same walk taking the entries from lookup where it holds them.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context, FreeRecordLookup lookup,
                                        void* lookupContext);

// The same with any callable taking a FreeRecordLink and answering bool.
template <typename F> OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, F&& visit) {
    using Visit = std::remove_reference_t<F>;
    return WalkFreeRecordChain(
        db, t,
        [](void* context, const FreeRecordLink& link) {
            return (*static_cast<Visit*>(context))(link);
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

// The placeholder that an allocation answers inside a transaction; the commit replaces it.
constexpr DataAddress kTransactionPlaceholder = 2147483584;
// Selectors: any segment, or segment 1 for the engine's own structures.
constexpr int32_t kSelectorAnySegment = 0;
constexpr int32_t kSelectorEngine = -1;
// Bytes of a loaded bitmap page and its modified flag.
constexpr int32_t kLoadedBitmapPageSize = 514;
constexpr uint8_t kBitmapPageModified = 0x01;
constexpr int32_t kRunHintCount = 4097;
// Requests of more blocks than this consider every page with a free block.
constexpr int32_t kLargeRequestBlocks = 4090;
// The file is lengthened in steps of 128 KB, plus 64 KB ahead (4 KB while committing).
constexpr int32_t kGrowthStep = 131072;
constexpr int32_t kGrowthAhead = 65536;
constexpr int32_t kGrowthAheadInCommit = 4096;
// Kept free below a segment's limit, except for the engine's own structures in segment 1.
constexpr int32_t kSegmentReserve = 65536;
// A segment is added only while the last one's volume keeps this much free.
constexpr int32_t kSegmentAddMinimumFree = 67108864;
// The structure preference that allows adding segments.
constexpr ResType kPrefSegmentGrow = 0x53474741; // 'SGGA'
constexpr int16_t kPrefSegmentGrowId = -1;

// Lengthening ahead, for a writer that fills a new segment front to back (the compaction): from
// StartLengtheningAhead on, the allocator lengthens the segment's file in steps of at least
// kLengthAheadLeast bytes (step, when larger) instead of the rule's 128 KB, and remembers the
// length its rule gives (RoundUpToBlock(end, kGrowthStep) + the growth ahead, as ever), which
// it answers as the file's length without asking the file. FinishLengtheningAhead gives the
// file that length, the one it would have had, and ends the mode. A lengthening by a step that
// the volume cannot take is tried again by the rule's length alone.
constexpr int32_t kLengthAheadLeast = 8 << 20;
void StartLengtheningAhead(DataSegment& segment, int64_t step);
// Sets the file's length to the rule's (never below what was written past it); the error of
// the file, 0 when none. Nothing for a segment that is not lengthened ahead.
[[nodiscard]] OSErr FinishLengtheningAhead(DataSegment& segment);

// Space of size bytes (0 or less counts as 1) in the segments the selector names: 0 any
// segment in order, k segment k, -1 segment 1 without limit, reserve or growth ahead; any
// other value counts as 0. -1 when none was found; the engine error is that of the last
// segment tried (0 when it simply had no room). Inside a transaction (selector not -1) the
// placeholder.
DataAddress AllocateDataSpace(DataFileContext& db, int32_t size, int32_t unused, int32_t selector);
// As AllocateDataSpace; without room and with 'SGGA' set, adds a segment and tries once more.
DataAddress AllocateDataSpaceOrGrow(DataFileContext& db, int32_t size, int32_t unused,
                                    int32_t selector);
// Gives the blocks of a range back. Nothing inside a transaction, for size <= 0 or for -1; an
// invalid address answers -39 and changes nothing; a block past the pages in use stops the
// freeing with -39.
void FreeDataSpace(DataFileContext& db, DataAddress address, int32_t size);
// True when every block of the range is free (size <= 0: true); false at the first block in
// use, for a block past the pages in use, when a page cannot be read, and for an invalid
// address (-39).
bool IsRangeFree(DataFileContext& db, DataAddress address, int32_t size);
// Adds a data segment when the last segment's volume still has room: 0 when added or when the
// volume is too full to try, -1 when the segment could not be created.
int32_t AddSegmentWhenFull(DataFileContext& db);

// Pages in use of a segment end (more than 4096 when the end cannot be described).
int64_t SegmentBitmapPages(const DataSegment& segment);
// Writes the modified loaded pages and, when changed, the bitmap page table of the segment
// (what the flush does under the segment's lock bit); clears the marks.
[[nodiscard]] OSErr WriteSegmentBitmaps(DataFileContext& db, int32_t segment);
// Frees the three tables and the loaded pages of every segment (before the context goes).
void DisposeSegmentBitmaps(DataFileContext& db);

// The cache process: the process the main loop starts beside the first process on every
// cycle. It flushes the open database's cache when the flush interval has passed
// (CacheProcessPeriodicFlush, storage/internal/cache/CacheFlush.h), starts the index builder while
// index jobs wait and none runs (CacheProcessStartIndexBuilder,
// storage/internal/btree/IndexBuilder.h), waits for its next look, flushes what is left once the
// application shuts down, and when the quit lets it end (or no other process is left) closes its
// own process record and ends; the scheduler gives it its free pass through lock bits and another
// process's exclusivity.

// The time between two looks of the cache process, in ticks.
constexpr unsigned kCacheProcessLookTicks = 600;

// The process body, started without arguments; ends its process.
void CacheProcessMain();

// Block kinds: tags only; the allocator decides nothing by them.
enum : int16_t {
    kCacheKindMasterPointers = 1,
    kCacheKindRecordImage = 2,
    kCacheKindSelection = 3,
    kCacheKindBitmapPage = 4,
    kCacheKindAddressPage = 5,
    kCacheKindIndexAddressPage = 6,
    kCacheKindIndexPage = 7,
    kCacheKindFieldValue = 8,
    kCacheKindRecordImageNode = 11,
    kCacheKindAddressDirectory = 12,
    kCacheKindTransactionRecord = 15,
    kCacheKindBitmapTable = 17,
    kCacheKindRunHints = 18,
    kCacheKindRecordBuffer = 19,
    kCacheKindWork = 21,
    kCacheKindIndexPageNode = 23,
};

// Gives the cache the region reserved by the start-up code (whole pages of the low arena).
// The zone is laid out by CacheInitZone. Null detaches the region (the start-up code then
// releases it); the blocks in it are gone.
void CacheSetRegion(void* base, int32_t bytes);
// The region's start and size (null and 0 when none).
char* CacheRegionBase();
int32_t CacheRegionBytes();
// Lays out an empty zone over the first size bytes of the region (rounded down to a multiple
// of 4): one free block of size - 140 bytes. paramErr, and no zone, when the region is
// missing, smaller than size or size is below kCacheMinimumRegion.
[[nodiscard]] OSErr CacheInitZone(int32_t size);
// The least a purge is asked to free: for a region above 2 MB the larger of 512 KB and
// 1 MB x ln(size in MB), otherwise a quarter of the region.
int32_t ComputePurgeQuantum(int32_t regionBytes);
void SetPurgeQuantum(int32_t bytes);
int32_t GetPurgeQuantum();
// The switch that lets CacheNewHandleMaybeHeap fall back to the heap: off in this system.
void SetCacheHeapFallback(bool on);

// True when the handle's master pointer lies inside the region.
bool IsCacheHandle(Handle h);
// A block of the cache; without room, a handle of the heap (one that may not spend the
// grow-zone's emergency reserve). Null with -108 when neither has room. A negative size
// counts as 0.
Handle CacheNewHandle(int32_t size, int16_t kind);
// A block of the cache, or of the heap only while the fall-back switch is on.
Handle CacheNewHandleMaybeHeap(int32_t size, int16_t kind);
// Frees the block and puts its master pointer back on the free list. Null does nothing; a
// cache handle that is not live is refused with -111 (memWZErr) and nothing changes.
void CacheDisposeHandle(Handle h);
int32_t CacheGetHandleSize(Handle h);
// The data keeps its first bytes; new bytes are not cleared. A locked block answers -117 and
// nothing changes; no room answers -108 and the handle is unchanged. May move every unlocked
// block.
[[nodiscard]] OSErr CacheSetHandleSize(Handle h, int32_t size);
void CacheHLock(Handle h);
void CacheHUnlock(Handle h);
bool CacheIsLocked(Handle h);
SignedByte CacheHGetState(Handle h);
void CacheHSetState(Handle h, SignedByte state);

// Keeps a cache block still while pointers into it are held.
class CacheLock {
public:
    explicit CacheLock(Handle h) : fHandle(h), fState(CacheHGetState(h)) { CacheHLock(h); }
    ~CacheLock() { CacheHSetState(fHandle, fState); }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    Handle fHandle;
    SignedByte fState;
};

// size + slop + 16 for a cache block, 0 for a heap handle.
int32_t CacheBlockFootprint(Handle h);
// The kind stored with a cache block (0 for a heap handle).
int16_t CacheGetBlockKind(Handle h);
// The free bytes of the zone (0 without one).
int32_t CacheFreeBytes();
// Frees the old block; when the free space it leaves (after merging) holds the new handle's
// data, the new handle's data, master pointer, flags and kind move there and its former
// block is freed. A heap handle or a locked block as the new handle never moves.
void CacheReplaceHandle(Handle oldHandle, Handle newHandle);
// Compacts the zone: unlocked blocks slide down into the free space below them.
void CacheCompact();

// While CacheSetHandleSize runs, the handle it resizes (the purge leaves it alone); null
// otherwise.
Handle CacheHandleBeingResized();
// Raised while a compaction or a nested allocation runs, so that nested searches do not purge.
bool CacheNoPurge();

// Asks for a flush of the data file's changed cache contents: nothing when nothing changed.
// Forced: flushes at once in the calling process, without a window, unless a flush runs.
// Not forced: makes the cache process's flush due and wakes it, then yields while its flush has
// not started and while it runs (not when there is no cache process, or when the caller is it).
// Answers the error of a flush that ended failed meanwhile (its changes stay marked for the
// next flush), else 0: also when nothing was to be written, the file is open only for reading
// (its changes stay in the cache), a flush already runs or no other process flushes now.
[[nodiscard]] OSErr FlushDatabaseCache(DataFileContext& db, bool forced);
// Makes the cache process's next flush due at once: the last-flush tick goes back by the
// flush interval and 5000 ticks (nothing without a data file).
void MakeCacheFlushDue(const DataFileContext* db);
// Called at the start of record saving and loading: while a flush runs, delays the calling
// process by the slow-down interval and yields.
void SlowDownDuringFlush();

// Asks the purge to free wanted bytes of unchanged cached data; answers the bytes freed (the
// footprints of the freed blocks). Every run counts one purge generation; a purge called while
// one runs answers 0 at once.
int32_t PurgeCache(int32_t wanted);
// The number of purges run so far.
uint32_t PurgeGeneration();
// More than any cache holds: a purge asked for this many bytes throws away everything
// purgeable.
constexpr int32_t kWholeCachePurgeBytes = 1000000000;
// Empties the database cache of everything purgeable (before the data file is rewritten and after
// a failed or stopped rewrite, so that nothing cached of it stays). A block of
// kWholeCachePurgeBytes is never asked of the allocator for this: one larger than the region fails
// there without purging, and with the heap fall-back on it would be taken from the heap. Answers
// the bytes freed.
int32_t PurgeDatabaseCache();
// When a purge ran since generation and the free bytes fall short of the purge quantum by
// more than a tenth of it, purges the difference.
void PurgeCacheIfPressed(uint32_t generation);

// Vectors for the tables of a pass over a whole data file (its places, what each block showed,
// the kept index page images): tens of megabytes filled once and dropped at the pass's end.
// Their storage from 2 MB on is a large block (kzmac/LargeBlocks.h), so that filling it costs
// a page fault per large page instead of one per 4 KB page; smaller ones come from the heap.

template <typename T> class LargeBlockAllocator {
public:
    using value_type = T;

    // From this many bytes on, storage is a large block.
    static constexpr size_t kLargeBytes = size_t{2} << 20;

    LargeBlockAllocator() noexcept = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargeBytes) return std::allocator<T>().allocate(n);
        void* block = KzLargeBlockNew(bytes);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kLargeBytes)
            std::allocator<T>().deallocate(p, n);
        else
            KzLargeBlockDispose(p, n * sizeof(T));
    }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T> using LargeBlockVector = std::vector<T, LargeBlockAllocator<T>>;

// One pass over the blocks of a data file in the order of their places, for the maintenance
// tools that look at every record block and index page (the data check, the compaction).
//
// Records are known by number, but their blocks lie wherever the allocator put them: visiting
// them in number order jumps back and forth in the file and reads the same stretches again and
// again. The tools instead collect the places first (from the address pages), sort them, visit
// the blocks front to back in each segment, and keep what each block showed under its number, so
// that what they report still goes in number order.
//
//   PackPlace / SortPlaces   a block's place and the caller's number for it, packed into one
//                            64-bit value whose order is (segment, offset, number); sorting the
//                            values gives the order of the visit.
//   SegmentPlaceScan         the bytes of one segment file, read in runs of up to 1 MB from the
//                            place asked for on: while the places asked for do not go back, each
//                            byte of the file is read at most once. Told the places to come
//                            (Plan), a run reads the blocks ahead and the gaps between them up to
//                            16 KB, and skips longer stretches that no block asks for (free
//                            space, other structures); without a plan a run is read whole.
//                            Where the file layer maps the file (KzMapForkBytes), the scan
//                            answers the mapped bytes in place instead: no reads and no copy
//                            into its window, the system reading ahead as the visit goes on:
//                            the whole file without a plan, with one only the planned blocks
//                            and the small gaps between them.
//
// Rules of a scan:
//   S1 nothing at or past the length given at construction is read or answered, nor anything
//      before offset 0: a place or count from the file (a crafted address, a length past the
//      segment's end) gives no bytes, never a read outside the scan's buffers or mapping.
//   S2 the bytes answered are those of the file at that place, whatever the order of the
//      requests (a place behind the window is read again), or none when the file did not give
//      them all (its end came first, or a read failed: GetError).
//   S3 the bytes answered stay valid until the next request.
//
// A scan does not own its file and never closes it, sets no mark and writes nothing.

// The size of the scan's reads.
constexpr int32_t kPlaceScanRunBytes = 1 << 20;
// With a plan, a gap between blocks that a read takes along rather than make another read.
constexpr int32_t kPlaceScanGapBytes = 16 << 10;
// The callers' numbers that a packed place holds: 0 to kPlaceItemLimit - 1 (every record number,
// every index page number, or a running count of both).
constexpr int32_t kPlaceItemLimit = INT32_MAX;

// Address's place (its segment and offset) and item (0 to kPlaceItemLimit - 1), packed; address
// must not be negative.
uint64_t PackPlace(DataAddress address, int32_t item);
// The parts of a packed place.
int32_t PlaceItem(uint64_t place);
int32_t PlaceSegmentIndex(uint64_t place);
int64_t PlaceOffset(uint64_t place);
// Sorts packed places: by segment, then offset, then item.
void SortPlaces(std::span<uint64_t> places);
// What a sort of many places works in (a second array of places, the digit counts). A caller
// that sorts again and again (a chunk at a time) keeps one across its sorts, so that each sort
// after the first reuses the memory the first made instead of making and zeroing it anew.
struct PlaceSortScratch {
    LargeBlockVector<uint64_t> other;
    std::vector<uint32_t> counts;
};
void SortPlaces(std::span<uint64_t> places, PlaceSortScratch& scratch);

class SegmentPlaceScan {
public:
    // How the scan gets the bytes: mapped where the file layer maps the file (reading where it
    // does not), or always read into the scan's window.
    enum class Reading { kMappedWherePossible, kReads };

    // A scan of file's first length bytes (the caller measures the file); runBytes below 4096
    // count as 4096.
    SegmentPlaceScan(FSIORefNum file, int64_t length, int32_t runBytes = kPlaceScanRunBytes,
                     Reading reading = Reading::kMappedWherePossible);
    ~SegmentPlaceScan();
    SegmentPlaceScan(const SegmentPlaceScan&) = delete;
    SegmentPlaceScan& operator=(const SegmentPlaceScan&) = delete;

    // The requests to come: the places of the blocks they ask for, packed and sorted (this
    // scan's segment), and the bytes expected at each (sizes[k] at places[k]; a request may ask
    // for more, and a size out of range is taken as 0). Both stay the caller's and must outlive
    // the requests.
    void Plan(std::span<const uint64_t> places, std::span<const int32_t> sizes);
    // Mapped, asks the system to read count bytes at offset now, for requests to come (a plan
    // asks so for its blocks; without a plan the mapping is read ahead whole). Read, nothing:
    // the requests read what they ask for.
    void ReadAhead(int64_t offset, int64_t count);
    // The caller has asked ahead (ReadAhead) for every block it will request: the plans and
    // asks to come ask for nothing more.
    void NoteAllAskedAhead() { fAllAskedAhead = true; }

    // The count bytes at offset (a count of 0 gives a valid pointer to nothing), or null when
    // they do not all lie inside the scan's length or the file did not give them.
    const uint8_t* Bytes(int64_t offset, int32_t count);

    // The first failure of the file system (the end of the file aside), or memFullErr when no
    // buffer could be had; 0 when none.
    OSErr GetError() const { return fError; }
    // How many bytes the scan has read from the file so far (a mapped scan reads none).
    int64_t GetBytesRead() const { return fBytesRead; }
    // Whether the scan answers the file's mapped bytes.
    bool IsMapped() const { return fMapped != nullptr; }
    int64_t GetLength() const { return fLength; }

private:
    // Makes the window start at the page that holds offset, keeping what it already holds from
    // there on and reading the rest: a run, or with a plan what the blocks ahead need of it.
    void Slide(int64_t offset, int32_t count);
    // Where a read from start that must reach end stops: the end of the planned blocks it
    // reaches through small gaps, within a run.
    int64_t PlannedEnd(int64_t start, int64_t end);
    // Reads [offset, offset + count) into at; answers the bytes the file gave.
    int64_t ReadInto(uint8_t* at, int64_t offset, int64_t count);
    const uint8_t* ReadLarge(int64_t offset, int32_t count);
    // Takes the file's size again as the end of the mapped bytes answered.
    void MeasureMappedFile();

    FSIORefNum fFile;
    int64_t fLength;
    // The mapped bytes [0, fMappedLength) of the file (no more than its size when mapped).
    const uint8_t* fMapped = nullptr;
    int64_t fMappedLength = 0;
    bool fAllAskedAhead = false; // NoteAllAskedAhead
    // The mapped bytes answered: those before the file's end as last measured. A mapped byte
    // past the end of a file made shorter since would fault when touched, so the size is
    // measured again after each run's worth of bytes answered. That narrows, and cannot close,
    // the time in which another program's shortening of the file ends this one.
    int64_t fMappedEnd = 0;
    int64_t fAnsweredSinceMeasure = 0;
    int32_t fRunBytes;
    std::unique_ptr<uint8_t[]> fWindow;
    // The window holds the file's bytes [fStart, fStart + fValid).
    int64_t fStart = 0;
    int64_t fValid = 0;
    // A request larger than a run is read on its own.
    std::unique_ptr<uint8_t[]> fLarge;
    int32_t fLargeSize = 0;
    OSErr fError = noErr;
    int64_t fBytesRead = 0;
    std::span<const uint64_t> fPlaces;
    std::span<const int32_t> fSizes;
    bool fPlanned = false;
    // The mapping is read ahead whole (a request came before any plan).
    bool fWholeAhead = false;
    // The first planned block not before the last request.
    size_t fNext = 0;
};

// The stored records of a table read in the order of their places, for a search that looks at
// every candidate's image: the addresses of the candidates are read a page of the address table
// at a time (PeekRecordAddressPage, which sees the cached pages), packed with their numbers and
// sorted (storage/DataFile.h), and each segment is read front to back once, mapped
// where the file layer maps it, the gaps no candidate asks for skipped. A block is handed out
// in place, its image in host order where it lies, never copied and never made into a record
// buffer; the caller decides on those bytes and loads the record only when they cannot tell.
//
// What a record's image is, when handed out:
//   - its block in the record image cache when it has one there at that moment (the cache holds
//     the newest image: a save enters it before the flush writes it);
//   - else the block at its planned place, once the block passed the tests every reader of a
//     record's block makes (TestRecordBlockHeader with its key naming the record,
//     TestRecordBlockImage) and its fixed part lies inside the image;
//   - else none: a block of the other byte order, one the file does not give, or a damaged one
//     (registered as damaged with -10502 in the engine error, as the sequential reader does).
//     The caller loads such a record the usual way, which reports what it finds.
// Once any record of the file changed after the plan was made (fRecordChanges: a save, a
// deletion, an address set), a planned place may be stale and a window's bytes old: from then on
// every record not in the cache is handed out without image, for the caller to load.
//
// Ownership: the scan reads the database's segment files and owns none of them; what Next hands
// out stays valid until the next call of Next or GiveBack, or the scan's end.

class RecordPlaceScan {
public:
    // One record handed out: its number and its host-order image (null: none, see above).
    struct Item {
        int32_t fNumber = -1;
        const uint8_t* fImage = nullptr;
        int32_t fLength = 0;
    };

    RecordPlaceScan();
    ~RecordPlaceScan();
    RecordPlaceScan(const RecordPlaceScan&) = delete;
    RecordPlaceScan& operator=(const RecordPlaceScan&) = delete;

    // Plans the scan of the records of table t whose bits (bit r of byte r / 8, least
    // significant first) are set below limit. False when the plan's memory could not be had (the
    // caller then reads the records another way); records whose address entry cannot be read are
    // planned without place and handed out without image.
    [[nodiscard]] bool Open(DataFileContext& db, int16_t t, const uint8_t* bits, int32_t limit);
    // The next record; false at the end.
    bool Next(Item* out);
    // Gives back what the last Next handed out from the record image cache (its block stays
    // locked until then): the caller does so once it has tested the image, before it loads a
    // record or lets another process run, which may replace the block. Next does it too.
    void GiveBack();
    // How many records the plan holds.
    int64_t Count() const;

private:
    struct Plan;
    std::unique_ptr<Plan> fPlan;
};

// Reads the template file from the extensions folder and replaces the loaded set: 0, the file
// error, -108, or kErrSwapTemplateFile for a file that breaks a rule (the line is logged and
// kept by LastSwapTemplateFailure). On failure no templates are loaded.
[[nodiscard]] OSErr LoadSwapTemplates();
// The same from text in memory (the keyword texts come from the application's resources).
[[nodiscard]] OSErr LoadSwapTemplatesFromText(const char* text, size_t length);
// Frees the loaded set.
void DisposeSwapTemplates();
// True when template number is loaded.
bool IsSwapTemplateDefined(int32_t number);

// Converts a record in place, file order to host order, or host order to file order. Nothing
// (0, consumed 0) for template 0, an undefined template, or enabled 0. consumed, when given,
// receives the bytes walked.
[[nodiscard]] OSErr SwapRecordToNative(int32_t templateNumber, void* record, int32_t enabled,
                                       int32_t* consumed, int32_t limit);
[[nodiscard]] OSErr SwapRecordToFile(int32_t templateNumber, void* record, int32_t enabled,
                                     int32_t* consumed, int32_t limit);

// Set by a conversion that overran its limit.
extern bool gSwapOverrun;

// Plain reversals in place.
void SwapLong(void* p);
void SwapShort(void* p);
// length / 2 (or / 4) words; trailing bytes stay.
void SwapShortArray(void* p, int32_t byteLength);
void SwapLongArray(void* p, int32_t byteLength);

// Where a database's structure and data file were last found, remembered inside the database,
// and the default resources of a new structure file.
//
// Structure path: the preference "/PreferencesKz/PreferencesDatabase/StructurePath" of the
// data file's preference document, the structure's full path.
// Data path: the structure's preference ('DTPT', -1), the data file's full path, or, when the
// data file lies in the structure's folder or below it, ":" and the rest of the path below
// that folder.
//
// Both stores and the structure's resources belong to the database files layer, which passes
// them in: the functions here hold the rules, the layer above the storage of the values.
//
// Default resources of a new structure, added in this order (integers big-endian):
//   'PRKz' 0   78 bytes, the database settings record:
//              0 int16 0          2 byte 0x19 (bits 0, 3, 4)   3 byte 0x0E (bits 1, 2, 3)
//              4 byte 15          5 byte 15                    6 four bytes 0
//              10 int16 4444      12, 20, 28, 36 rectangles (0, 0, -1, -1)
//              44 int32 54000     48 int32 0    52 int32 0     56 byte 0   57 byte 0 (unset)
//              58 rectangle (0, 0, -1, -1)      66 int16 0     68 int16 8080
//              70 byte 1   71 byte 0   72 byte 1   73 byte 1   74 byte 1   75 three bytes 0
//   'WNKz' 0   empty
//   'Look' 128 one byte 255
//   'PAKz' 0, 'PAKz' 1   4 zero bytes each, scrambled with the password tables' key
//   'DBPR' 0   20 bytes 0xFF
//   the scheduler settings, then the start-up preferences (their writers)
//   'LIBA' 0   int16 0
//   'TPKz' 0   empty
//   'LEKz' 0   50 bytes, zero (an int16 0 and an int32 0 first)
//   'LiHe' 0   empty

class VString;

// The preference resource of the data path.
constexpr ResType kDataPathPrefType = 0x44545054; // 'DTPT'
constexpr int16_t kDataPathPrefId = -1;
// The structure path's key in the preference document.
constexpr char kStructurePathKey[] = "/PreferencesKz/PreferencesDatabase/StructurePath";
// The name of the file whose path gives a folder's path (its last character dropped).
constexpr char kFolderProbeName[] = "a";

// The default resources.
constexpr ResType kPrefsRecordType = 0x50524B7A; // 'PRKz'
constexpr int32_t kPrefsRecordSize = 78;
constexpr int16_t kPrefsMagic = 4444;
constexpr uint8_t kPrefsStructureVersion = 15;
constexpr int32_t kPrefsDefaultSize54000 = 54000;
constexpr int16_t kPrefsDefault8080 = 8080;
constexpr ResType kTableNamesType = 0x574E4B7A; // 'WNKz'
constexpr ResType kLookType = 0x4C6F6F6B;       // 'Look'
constexpr int16_t kLookId = 128;
constexpr uint8_t kNewStructureLook = 255;
constexpr ResType kPasswordTablesType = 0x50414B7A; // 'PAKz'
constexpr int32_t kNewPasswordTableSize = 4;
constexpr ResType kDatabasePrefsType = 0x44425052; // 'DBPR'
constexpr int32_t kDatabasePrefsSize = 20;
constexpr ResType kLibraryType = 0x4C494241;        // 'LIBA'
constexpr ResType kProjectMethodsType = 0x54504B7A; // 'TPKz'
constexpr ResType kListEditorType = 0x4C454B7A;     // 'LEKz'
constexpr int32_t kListEditorSize = 50;
constexpr ResType kListHelpType = 0x4C694865; // 'LiHe'

// The six 16-bit defaults of the structure lists that a new structure starts with.
constexpr int32_t kStructureListDefaultCount = 6;
constexpr int16_t kNewStructureListDefaults[kStructureListDefaultCount] = {24, 16, 5, 100, 16, 13};
struct StructureListDefaults {
    int16_t fValues[kStructureListDefaultCount] = {24, 16, 5, 100, 16, 13};
};

// The open database's two path stores, given by the database files layer.
class IDatabasePathStore {
public:
    // The files of the open database; false when there is none.
    virtual bool GetStructureFileSpec(FSSpec* spec) = 0;
    virtual bool GetDataFileSpec(FSSpec* spec) = 0;
    // 0 when the stored text was read (and is not empty), else an error.
    virtual int16_t ReadStructurePath(VString& out) = 0;
    // 0, the disk's error when it refused the writing, or -1 when the path could not be kept.
    virtual int16_t WriteStructurePath(const VString& path) = 0;
    virtual int16_t ReadDataPath(VString& out) = 0;
    virtual int16_t WriteDataPath(const VString& path) = 0;
    // Answers the flush's error (a write-out the disk refused).
    virtual OSErr FlushDatabaseVolumes() = 0;

protected:
    ~IDatabasePathStore() = default;
};

// Stores the structure's present full path when the stored one cannot be read or differs,
// then flushes the volumes. The engine's last error is 0 afterwards, whatever happened. Answers
// the store's error when the disk refused the path's writing (a path the store could not keep,
// -1, only stays unstored), else the flush's error (0 when both succeeded); callers that keep
// the path only as a hint may leave it.
int16_t SaveStructurePathPreference(IDatabasePathStore& store);
// Stores the data path (BuildDataPathText) when the stored one cannot be read or differs in
// its Mac characters, then flushes the volumes; last error 0 afterwards. Answers the store's
// error when the path had to be written and was not, else the flush's error when the path was
// written and the flush failed (0 otherwise).
[[nodiscard]] int16_t SaveDataPathPreference(IDatabasePathStore& store);
// The data path of a data file for a structure: false when a folder's path cannot be had or the
// Mac character set cannot hold the data file's name.
[[nodiscard]] bool BuildDataPathText(const FSSpec& structure, const FSSpec& data, VString& out);

// The structure file that a new structure's defaults go to, given by the database files layer.
// Begin makes it the current file (false when it cannot), End makes the previous one current
// again; Add takes the handle on success; the writers add the scheduler settings and the
// start-up preferences.
class IStructureDefaultsTarget {
public:
    virtual bool Begin() = 0;
    virtual bool Add(Handle data, ResType type, int16_t id) = 0;
    virtual void ScramblePasswordTable(uint8_t* bytes, int32_t length) = 0;
    virtual bool WriteSchedulerSettings() = 0;
    virtual bool WriteStartupPreferences() = 0;
    virtual bool Update() = 0;
    virtual void End() = 0;

protected:
    ~IStructureDefaultsTarget() = default;
};

// Resets the lists' defaults, adds the default resources in their order and updates the file;
// the first addition that fails stops the sequence (its handle is disposed of) and answers
// false. The previous file is current again in every case.
[[nodiscard]] bool WriteNewStructureDefaults(IStructureDefaultsTarget& target,
                                             StructureListDefaults& lists);
// The 78-byte settings record of a new structure (buffer of kPrefsRecordSize bytes).
void BuildNewPrefsRecord(uint8_t* bytes);
