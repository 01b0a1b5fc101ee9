// The state of one open data file: its header, byte order, segments, table directory and the
// current segment, passed to every operation on the file. The database's open state holds one.
//
// Lifetime: InitDataFileContext gives the state of no data file; the open code (or the layout
// of a new file) fills it; DisposeDataFileContext frees what it owns (the directory handle).
// Closing the segment files is the caller's: the context never closes a file on its own.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/btree/IndexJobRecords.h"
#include "storage/file/DataFileLayout.h"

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
    // Lengthening ahead (storage/tables/SpaceAllocation.h, StartLengtheningAhead): with a step
    // above 0 the file is lengthened in steps of that many bytes, while fRuleLength keeps the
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

// The database's transaction lock and validations (storage/transactions/Transactions.h): the
// process number of the transaction owner (0: free) and the count of validations in progress.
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
    // A table's lock counter (storage/tables/TableList.h) went down since the mark was cleared.
    bool fLockTablesChanged = false;
    // The number of segment records the segment table's place holds (0: not known, taken as
    // the current count). A table that outgrows its place moves (WriteSegmentTable).
    int32_t fSegmentTableRoom = 0;
    DataFileStatistics fStatistics;
    // The database's table list (storage/tables/TableList.h) and index descriptors
    // (storage/btree/IndexDescriptor.h), Memory Manager handles owned by the open database, whose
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
    // The structure's display titles (storage/descriptors/TitleLists.h), one list per display mode,
    // and its table names (32-byte length-byte strings, table n at n - 1): Memory Manager handles
    // owned by the open database; null when none.
    Handle fTitleLists[2] = {nullptr, nullptr};
    Handle fTableNames = nullptr;
    // The record image cache (storage/records/RecordImages.h): a generation counter raised at every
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
    // The queue of index jobs (storage/btree/IndexJobs.h): a Memory Manager handle of 50-byte jobs
    // and their count; null when none was queued.
    Handle fIndexJobs = nullptr;
    int16_t fIndexJobCount = 0;
    // The index builder's state (storage/btree/IndexJobRecords.h).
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
