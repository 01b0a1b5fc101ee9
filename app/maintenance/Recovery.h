// The recovery of a data file by a scan for record headers: when the block structure of a data
// file is damaged (address tables, bitmaps or directories are unreliable), every segment is read
// from start to end, records are recognised by their headers and bodies at block boundaries,
// and every good record is written into a new data file whose tables, address tables and
// chains of deleted records are built from what was found; every index is then queued for
// building.
//
// A candidate at a block boundary: a tag of 0x4444, 0x4447 or 0x5555 (the order of a 0x4444
// block is the one in which its body is sound, the file's flag deciding a tie), a table 1 to the
// table count, a record number at most 8,388,608, a positive length that does not pass the
// segment's end; a checksum-protected block must match its checksum, a plain one keep the body
// rules of the data check. Of two copies of a record the one with the later change date (year
// x 10000 + month x 100 + day of bits 6..0, 10..7, 15..11) is kept, the first found on a tie. A
// table with fewer good records than 30 % of its highest number + 1 (found < highest x 3 / 10) is
// renumbered 0, 1, 2, ... in scan order.
//
// Files, all through the File Manager: the new data file (one segment, in the host's byte
// order) and its companion resource file (holding the old companion's 'WEDD', the link to the
// structure) are made in a private folder (0700, hidden) beside the old data file, written,
// flushed to disk and closed; only then do the old file and its companion take their changed
// names (never over an existing file: -48) and the new ones move to the old names, and the folder
// goes. Any failure or stop removes the folder and leaves the old files as they were. A failed
// allocation or write ends the recovery with its error. The cache process is paused while the
// old file is scanned and the new one prepared. After success the structure companion's
// 'STR ' 13000 is removed and every index (a subtable's too) is queued for building.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "maintenance/MaintenanceTexts.h"

struct DataFileContext;

// Texts.
constexpr int16_t kRecoveryTexts = 8010;
constexpr int16_t kRecoveryConfirm = 2;
constexpr int16_t kRecoveryStillUnusable = 3;
constexpr int16_t kRecoveryDone = 4;
constexpr int16_t kRecoveryFailedList = 8021;
constexpr int16_t kRecoveryFailedItem = 10;
// The first position a scan looks at.
constexpr int32_t kScanStart = 16896;
// Highest record number a candidate may have.
constexpr int32_t kScanMaxRecord = 8388608;
// History stamps of a recovery; a recovery is a repair too.
constexpr int16_t kStampRecovered = 10;
// A recovery that renumbered a table stamps the compaction's date (kStampCompaction): the
// history keeps no date of its own for a renumbering, and its stored ids are fixed.
constexpr int16_t kStampRenumbered = 5;
constexpr int16_t kStampRepair = 4;

// How a recovery ended, answered to its caller.
struct RecoveryOutcome {
    // 0, the first error, or 1 for a stop.
    OSErr fError = noErr;
    bool fDone = false;
    int32_t fRecordsWritten = 0;
    int32_t fCopiesDropped = 0;
    bool fRenumbered = false;
    // Text shown at the end (list, item).
    int16_t fShownList = 0;
    int16_t fShownItem = 0;
};

// The whole recovery of db; the outcome is shown (to the report stream in a batch run) and
// answered. On success db is the new data file.
[[nodiscard]] RecoveryOutcome RecoverDataByScan(DataFileContext& db, Handle reportStream);

// The changed name of the old data file: the name without its extension, its last character
// replaced by "_" unless it is one, and the extension ".KzD".
std::string ChangedDataFileName(const std::string& name);
// Ordering value of a change date word.
int32_t RecordDateOrder(uint16_t date);
