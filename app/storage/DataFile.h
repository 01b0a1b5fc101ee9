// The data file: its stored layout, the state of one open data file (DataFileContext), its
// header, segment table and directory, and input and output at data addresses.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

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
