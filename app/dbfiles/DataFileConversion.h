// The conversion of a data file written in an older format (header format word 0, 1 or 2) to
// the current one (3), done in place by the open once the user agreed.
//
// Formats 1 and 2 only need the new header. Format 0 also keeps its record address tables and
// index page-address tables with 4-byte entries (the data address alone):
//   record page   16,384 bytes: 4096 int32 entries, one per record number; the table's last
//                 page holds only (slots - 1) mod 4096 + 1 entries
//   index page    2048 bytes: 512 int32 entries, one per B-tree page number
// The directories (16,384 and 2048 bytes) are the same in both formats. The conversion
// rewrites every page with the 8-byte entries (address, size) of the current format into new
// space and points the directories at the new pages. An entry below 1 is not an address and
// keeps its value with size 0. A record's size is 14 + the length stored at offset 10 of its
// block header (signatures 0x4444 and 0x4447: length in the host's order; 0x5555: least
// significant byte first on every host, as the record reader takes it (OtherTagRecordOrder,
// storage/Records.h), so bytes 00 01 00 00 give 270; any other signature: size 0). An
// index page's size is 8 + its data size + 4 x its key count (its first two int16), rounded up to
// 512.
//
// Safety of the conversion: every table and index is checked first (at most 16,777,216 slots,
// at most 262,144 index pages, counts not negative); then every new page is written into new
// space while the old tables stay as they were; only once all are written are the directories
// written over, then the header with format 3, and only then are the old pages freed, the table
// directory written and the cache flushed. The first error ends the conversion with that
// error: the header keeps its old format word (a directory or header write that fails puts
// the directories written so far back) and the open ends.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Records.h"

// The texts: the write test's alert, the progress titles, the format 1 and 2 question.
constexpr int16_t kOpenTextsList = 400;
constexpr int16_t kNotWritableItem = 7;
constexpr int16_t kConversionTextsList = 409;
constexpr int16_t kConvertingTableItem = 1;
constexpr int16_t kConvertingIndexItem = 2;
constexpr int16_t kConvertConfirmTextItem = 25; // of list 1012
// The built-in dialogs that ask for the conversion, and the layer they open in.
constexpr const char* kConvertConfirmForm = "ConvertConfirm";
constexpr const char* kConvertDatafileForm = "ConvertDatafile";
constexpr int16_t kConversionDialogLayer = 4;
// The variable of "ConvertConfirm" that shows the question.
constexpr const char* kConvertConfirmVariable = "vmsg";

// Limits of what a format-0 file may describe.
constexpr int32_t kMaxConvertedSlots = 16777216;
constexpr int32_t kMaxConvertedIndexPages = 262144;
// Format-0 page sizes.
constexpr int32_t kOldRecordAddressPageSize = 16384;
constexpr int32_t kOldIndexAddressPageSize = 2048;
// Record block signatures.
constexpr uint16_t kRecordSignatureHost = 0x4444;
constexpr uint16_t kRecordSignatureHost2 = 0x4447;
constexpr uint16_t kRecordSignatureOther = 0x5555;
constexpr int32_t kRecordLengthAt = 10;
// Index pages are stored in multiples of this.
constexpr int32_t kIndexPageRounding = 512;

// The confirmation the open asks for a data file of format 0, 1 or 2 (the header is in db,
// dataFile is the data file's open fork): "ConvertConfirm" with "vmsg" := item 25 of STR# 1012
// for formats 1 and 2, "ConvertDatafile" for format 0; cancelled (or no dialog): 3. Accepted:
// the write test (the 4 bytes at 0 read and written back); when it fails, the alert of item 7
// of STR# 400 and 3. Then the header in memory has no preference document (address -1, size
// 0); formats 1 and 2 become 3 and the header is written at 0 at once, in the file's order.
// Format 0 keeps its format word until ConvertDataFileFormat0 succeeded.
[[nodiscard]] OSErr ConfirmDataFileConversion(DataFileContext& db, FSIORefNum dataFile);

// The conversion of a format-0 data file whose segments are open, its table directory and
// index descriptors loaded: the write test of every segment (alert of item 7 of STR# 400 and 3
// on a failure), ConvertAddressTables, then the header written at 0 with format 3. Any error
// leaves the header's format word 0 and is answered.
[[nodiscard]] OSErr ConvertDataFileFormat0(DataFileContext& db);

// Rewrites every record address table and every index page-address table (descriptors of key
// type 5 are skipped) from format 0 to format 3, writes the table directory and flushes the
// cache. 3 for a table or index that format 3 cannot hold, before anything is written; else
// the first error met (nothing stored is changed when it comes before the directories are
// written).
[[nodiscard]] OSErr ConvertAddressTables(DataFileContext& db);
