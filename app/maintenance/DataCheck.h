// The data file check: verifies the open data file and, in repair mode, mends in place what can
// be mended.
//
// The check works on private copies of the allocation bitmaps: every block a known structure
// occupies (header, segment table, table directory, bitmap directories and pages, record
// address directories and pages, index page directories and page-address pages, records,
// index pages) is claimed by clearing its bit; a block whose bit is already clear is free in
// the file or claimed twice, an allocation conflict. Records must name their own table and
// number in their header, fit their segment and have a sound body (the checksum, or the field
// table of a plain record); each table's chain of deleted records must end; index pages must
// have a plausible size and key count, and every index's keys must stand in order through its
// whole tree (in each page, across neighbouring pages and against the separating keys above).
//
// Findings are hard damage (the block structure is in doubt) or mendable damage (a record or
// index page is bad but the structure holds); each is one line of the maintenance log. In
// verify mode damaged records and indexes are registered; in repair mode damaged records are
// pushed onto their table's chain of deleted records, damaged index pages dropped, the
// affected indexes rebuilt, and hard damage hands over to the recovery by record scan
// (Recovery.h).
//
// Numbers read from the file are never trusted: sums of addresses, lengths and claims are
// taken in 64 bits; more than 4096 address pages of a table or 262,144 pages of an index is
// hard damage before anything is read or allocated for them.
//
// The whole state of one check (its bitmap copies, its pending repairs, the indexes to build
// again, what it found) is its own, made when it starts and gone when it ends; what it found is
// answered to its caller.
//
// Texts: problem texts are list 8000, record texts 8001, results 8002, structure names 8003,
// progress and stop texts 8004 (MaintenanceTexts.h).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "maintenance/IndexRebuild.h"
#include "maintenance/MaintenanceTexts.h"
#include "maintenance/PlainRecordBody.h"
#include "maintenance/Recovery.h"
#include "storage/DataFile.h"
#include "storage/Records.h"

struct DataFileContext;

// Text lists and items.
constexpr int16_t kCheckProblemTexts = 8000;
constexpr int16_t kProblemRead = 1;
constexpr int16_t kProblemPosition = 2;
constexpr int16_t kProblemHeader = 3;
constexpr int16_t kProblemLength = 4;
constexpr int16_t kProblemBody = 5;
constexpr int16_t kProblemClaim = 6;
constexpr int16_t kProblemKeyCount = 7;
constexpr int16_t kProblemChecksum = 8;
constexpr int16_t kProblemChain = 9;
constexpr int16_t kProblemKeyOrder = 10;
constexpr int16_t kCheckRecordTexts = 8001;
constexpr int16_t kRecordTextRecord = 1;
constexpr int16_t kRecordTextTable = 2;
constexpr int16_t kRecordTextIndex = 3;
constexpr int16_t kRecordTextPage = 4;
constexpr int16_t kRecordTextDeleted = 9;
constexpr int16_t kCheckResultTexts = 8002;
constexpr int16_t kResultClean = 1;
constexpr int16_t kResultMendable = 2;
constexpr int16_t kResultHard = 3;
constexpr int16_t kResultReadFailed = 4;
constexpr int16_t kResultRepaired = 5;
constexpr int16_t kResultNoMemory = 6;
constexpr int16_t kCheckStructureTexts = 8003;
constexpr int16_t kStructureHeader = 1;
constexpr int16_t kStructureBitmapDirectory = 2;
constexpr int16_t kStructureBitmapPage = 3;
constexpr int16_t kStructureAddressDirectory = 4;
constexpr int16_t kStructureAddressPage = 5;
constexpr int16_t kStructureIndexDirectory = 6;
constexpr int16_t kStructureIndexAddressPage = 7;

// History stamps.
constexpr int16_t kStampVerifyRecords = 6;
constexpr int16_t kStampRepairRecords = 8;
constexpr int16_t kStampVerifyIndexes = 7;
constexpr int16_t kStampRepairIndexes = 9;
constexpr int16_t kStampVerify = 3;
// The repair's stamp, kStampRepair, is the recovery's (Recovery.h).

// Index pages: at most this many keys; bytes used at most this much in the second pass.
constexpr int32_t kMaxCheckedKeys = 256;
constexpr int32_t kMaxCheckedPageBytes = 8000;
// Structures' sizes as claimed.
constexpr int32_t kCheckedHeaderSize = 64;
constexpr int32_t kBitmapDirectoryClaim = 16384;

// One listed record: (table, record); record -1 selects the whole table.
struct DataCheckSelection {
    int32_t fTable = 0;
    int32_t fRecord = -1;
};

struct DataCheckRequest {
    bool fRepair = false;
    bool fCheckRecords = true;
    bool fAllTables = true;
    std::vector<DataCheckSelection> fSelection;
    bool fCheckIndexes = true;
    bool fAllIndexes = true;
    std::vector<int32_t> fIndexes;
    // Receives the closing texts, each followed by a CR, in a batch run; null: none.
    Handle fReportStream = nullptr;
};

// What a check found, answered to its caller.
struct DataCheckOutcome {
    bool fDamage = false;
    bool fHardDamage = false;
    bool fChainsBroken = false;
    bool fStoppedAll = false;
    // The user stopped the check (a phase of it or all of it).
    bool fStopped = false;
    // The result text shown (list 8002 item), 0 when none.
    int16_t fResult = 0;
    // The segment (index from 0) that could not be read, -1 when none.
    int32_t fUnreadSegment = -1;
    // Records and pages the repair mended.
    int32_t fRecordsRepaired = 0;
    int32_t fPagesDropped = 0;
    int32_t fIndexesRebuilt = 0;
    // The repair handed hard damage over to the recovery by record scan, which ended so.
    bool fRecoveryRan = false;
    RecoveryOutcome fRecovery;
};

// The whole check of db.
[[nodiscard]] DataCheckOutcome CheckDataFile(DataFileContext& db, const DataCheckRequest& request);

// --- the check bitmap set ---

struct CheckBitmapSegment {
    std::vector<DataAddress> fPageAddresses;
    // 512 bytes per page.
    std::vector<uint8_t> fBits;
    int32_t fPageCount = 0;
    int32_t fBlockSize = 128;
    int64_t fSize = 0;
};
struct CheckBitmaps {
    std::vector<CheckBitmapSegment> fSegments;
};

// Reads every segment's bitmap page table and pages into the copies: 0, the read's or
// positioning's error, or -108 without memory; *failed (when given) gets the index of the
// segment being read at the failure.
[[nodiscard]] OSErr LoadCheckBitmaps(DataFileContext& db, CheckBitmaps& bitmaps,
                                     int32_t* failed = nullptr);
// Claims the blocks of [address, address + |length|): true when every one was still marked
// used (and clears them). A negative length leaves the first block out. False at once for a
// segment not below the count or a range past the segment's size.
bool ClaimBlocks(DataAddress address, int64_t length, CheckBitmaps& bitmaps);

// (first, last, list mode) of the records of table to check.
struct CheckRange {
    int32_t fFirst = 0;
    int32_t fLast = -1;
    bool fListMode = false;
};
CheckRange GetCheckRange(const DataFileContext& db, int32_t table, const DataCheckRequest& request);

// --- repairs ---

struct PendingRepair {
    int16_t fNumber = 0; // table or index
    int32_t fItem = 0;   // record or page
    uint8_t fKind = 0;   // 0 record, 1 index page
};
constexpr uint8_t kPendingRecord = 0;
constexpr uint8_t kPendingIndexPage = 1;

// The repairs a check in repair mode notes while it runs, applied once it has looked at
// everything.
class PendingRepairList {
public:
    // Appends {table, record, record kind} unless the same entry is there.
    void AddRecord(int32_t record, int32_t table);
    void AddIndexPage(int32_t page, int32_t index);
    const std::vector<PendingRepair>& Entries() const { return fEntries; }

private:
    std::vector<PendingRepair> fEntries;
};
// Applies the list in order: an index page's address entry becomes -1; a record is pushed
// onto its table's chain of deleted records. Then forces a cache flush, whose failure it
// answers (the repairs then stay marked in the cache for the next flush). Counts the records
// mended and the pages dropped in outcome.
[[nodiscard]] OSErr ApplyPendingRepairs(DataFileContext& db, const PendingRepairList& repairs,
                                        DataCheckOutcome& outcome);
