// Opening the data file of the open structure: finding it (the stored path, the default name
// beside the structure, the open dialog), reading and testing its header, its segments, its
// table directory and its index descriptors, the link with the structure, the re-index
// question, the damaged mode, and adding the tables the structure has beyond the data file's.
//
// The results are left in the engine's last error (gLastError) as well as answered.
//
// Damaged mode: when the data file opened but its segments could not be reached (a bad header,
// a refused link, a refused conversion), the user is told (item 1 of STR# 8010) and asked for
// the segments; the data file is then described in memory as an empty data file of the
// structure's table count and the data-file-unusable flag stays set, so that the maintenance
// tools can work on it without anything being written from the open.
//
// Counts read from the file are checked before use: the segment count (1 to 64), the table
// count of the directory (0 to 255), the index count (not negative) and the addresses; a count
// out of range is error 3 and makes the data file unusable.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

struct DatabaseOpenState;
class IDbFilesDialogSession;

// Texts.
constexpr int16_t kDamagedDataList = 8010;
constexpr int16_t kDamagedDataItem = 1;
constexpr int16_t kOpenAlertsList = 400;
constexpr int16_t kSegmentNotWritableItem = 18;
constexpr int16_t kDataNotWritableItem = 19;
// The structure's preference that asks for every segment to be writable (0), default 1.
constexpr ResType kReadWriteDatabaseType = 0x52574442; // 'RWDB'
constexpr int16_t kReadWriteDatabaseId = -1;
// The application's resource whose presence keeps a changed sort order from asking for a
// re-index.
constexpr ResType kBuiltInSortOrderType = 0x42524F4D; // 'BROM'
constexpr int16_t kBuiltInSortOrderId = 128;
// The re-index dialog, its button and the layer it opens in.
constexpr char kReindexForm[] = "RIndex";
constexpr char kReindexButton[] = "Re-index";
constexpr int16_t kReindexDialogLayer = 4;
// Ticks the re-index button stays disabled when Return or Enter validates the dialog.
constexpr uint32_t kReindexFlashTicks = 10;
// A table directory never holds more tables than this.
constexpr int32_t kMaxDirectoryTables = 255;
// The data file does not belong to the structure.
constexpr OSErr kErrWrongDataFile = 125;
// The answers of ConfirmReindex.
constexpr int16_t kReindexNothingToDo = 0;
constexpr int16_t kReindexRefused = 1;
constexpr int16_t kReindexAccepted = 2;

// Finds the data file and opens it (OpenDataFile): the command line's data path, else the
// stored path ('DTPT', -1) taken relative to the structure's folder (a path naming the
// structure itself, or one that cannot be resolved, falls back to defaultName beside the
// structure), else the open dialog (kind 'dat5') when an error is pending or the Option key is
// down. 0, 1 when the user gave up, 3, or an open error. On success the data path is stored in
// the structure.
[[nodiscard]] OSErr LocateAndOpenDataFile(DatabaseOpenState& state, ConstStr255Param defaultName);

// Opens and tests the data file spec (see the file comment): 0 on success, also in damaged mode;
// 3 when the open was abandoned after a message; 125 when the data file does not belong to the
// structure; or a file or memory error.
[[nodiscard]] OSErr OpenDataFile(DatabaseOpenState& state, const FSSpec& spec);

// Opens the data fork of spec (read only when it cannot be written) and reads its 64-byte
// header into state.fData: 3 for a file that is not a data file or not of the current format.
// On success the file is left open as segment 1's file; on any error it is closed again.
[[nodiscard]] OSErr OpenDataFileHeader(DatabaseOpenState& state, const FSSpec& spec);

// Gives every open segment file the database creator (not in a read-only open); clears the last
// error.
void StampSegmentFileCreators(DatabaseOpenState& state);

// Whether the indexes must be rebuilt: 0 nothing to do (a changed sort order is taken silently
// when the data file has no index), 1 the user refused (the open ends), 2 the user accepted.
int16_t ConfirmReindex(DatabaseOpenState& state);

// The key filter of the re-index dialog: Return (13) or Enter (3) validates it when the user may
// re-index (the button flashes: disabled, 10 ticks, enabled again), else leaves it not
// validated. True when the key was Return or Enter (the event is taken).
bool ReindexKeyFilter(IDbFilesDialogSession& dialog, char key, bool mayReindex, bool* validated);

// Appends one directory entry per table the structure has beyond the data file's (tableCount in
// all), stopping at the first error; then stores the sort order in force as the directory's
// stamp, writes the directory and flushes the volumes. The first error.
// A data file some segment of which cannot be written is left as it is when it has every table
// and the stamp already; otherwise the open is refused (item 19 of STR# 400 with the file's
// path, error 3). A read-only open (DatabaseOpenState::fReadOnly) adds no table and changes the
// stamp in memory alone.
[[nodiscard]] OSErr AddMissingTables(DatabaseOpenState& state, int32_t tableCount);

// Adds one table to the directory: its 16,384-byte record address directory, the entry, and the
// directory moved to new space of its new size (allocated and written before the old space is
// freed), the header pointing to it. -34 without space; the directory on disk is then unchanged.
[[nodiscard]] OSErr AddTableToDirectory(DatabaseOpenState& state);
