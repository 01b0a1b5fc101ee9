// Spill files of selections: a temporary file per process and table that holds the record
// numbers of a selection which is kept in memory only as pages of 1024 entries (the paged form
// of the access layer's selections), and the choice of the folder for temporary files.
//
// File contents: position p at byte offset 4p as a signed 32-bit record number in the host's
// order; page k therefore at 4096k. A new file holds the selection's numbers, zero bytes up to
// the room reserved (rounded up to whole 512-byte blocks), then 8 zero blocks of 512 bytes and
// 10 zero bytes. Bytes after the last entry are never read as entries.
//
// One spill file is open at a time for the whole application: the slot remembers its file, its
// table and the process it belongs to. Callers reopen their file before every read or write,
// since another process may have opened its own meanwhile.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr OSType kSelectionFileType = 0x4B7A5858; // 'KzXX'
constexpr int32_t kSelectionPageEntries = 1024;
constexpr int32_t kSelectionPageBytes = 4096;
// The zero blocks and bytes that follow the reserved room of a new file.
constexpr int32_t kSpillFileTrailerBytes = 8 * 512 + 10;
// The largest room a spill file can be made for.
constexpr int32_t kMaxSpillEntries = (INT32_MAX - kSpillFileTrailerBytes - 512) / 4;

// The folder for temporary files: answers its volume and puts its folder id into *folder. The
// folder is the application's private temporary folder of this run. A test file
// "$$$try$$$π" is made and removed there (a leftover one is removed first, never followed).
int16_t FindTempVolume(int32_t* folder);

// The name of the spill file of table a and process b: a in decimal, "$", b in decimal, ".sel",
// as a length-byte string into a 64-byte buffer.
void MakeSelectionFileName(int32_t a, int32_t b, uint8_t name[64]);

// The length of a new spill file reserved for that many entries.
int32_t SpillFileLength(int32_t reservedEntries);

// Makes the spill file of (table, process) for count numbers, with room for reserved entries
// (at least count): closes the open spill file, chooses the folder (answered in *volume and
// *folder as soon as chosen), removes an old file of the name, creates the file (links are not
// followed), opens it, sets its length and writes the numbers and the zeros. On success the new
// file is the open one. Any failure closes and removes the new file and answers the error; the
// result is also the engine's last error.
[[nodiscard]] OSErr CreateSelectionSpillFile(int16_t table, int16_t process, const int32_t* numbers,
                                             int32_t count, int32_t reserved, int16_t* volume,
                                             int32_t* folder);

// Makes the spill file of (table, process) in the folder the open one (nothing when it already
// is), closing another first; answers the open error.
[[nodiscard]] OSErr OpenSpillFileOf(int16_t table, int16_t process, int16_t volume, int32_t folder);
// Closes the open spill file, if any.
void CloseSelectionSpillFile();
// Whether the open spill file is that of (table, process).
bool IsOpenSpillFile(int16_t table, int16_t process);
// Removes the spill file of (table, process) from the folder, closing it first when it is the
// open one; answers the delete error.
[[nodiscard]] OSErr DeleteSelectionSpillFile(int16_t table, int16_t process, int16_t volume,
                                             int32_t folder);

// Parked spill files: a spill file renamed, in its folder, to a name its owner keeps (a
// length-byte string of at most 63 characters), while no table's selection uses it.
// Renames the spill file of (table, process) to parked, closing it first when it is the open
// one; an old file of the parked name goes first (removed, never followed).
[[nodiscard]] OSErr ParkSelectionSpillFile(int16_t table, int16_t process, int16_t volume,
                                           int32_t folder, const uint8_t* parked);
// Gives the parked file the name of the spill file of (table, process) back; an old file of that
// name goes first.
[[nodiscard]] OSErr UnparkSelectionSpillFile(const uint8_t* parked, int16_t volume, int32_t folder,
                                             int16_t table, int16_t process);
// Removes a parked file; answers the delete error.
[[nodiscard]] OSErr DeleteParkedSpillFile(const uint8_t* parked, int16_t volume, int32_t folder);

// Writes length bytes at offset of the open spill file; answers the write error (-38 when no
// file is open). A short write is an error.
[[nodiscard]] OSErr WriteSpillFile(int32_t offset, const void* data, int32_t length);
// Writes length zero bytes at offset of the open spill file.
[[nodiscard]] OSErr WriteSpillZeros(int32_t offset, int32_t length);
// Reads up to length bytes at offset of the open spill file; what lies past its end is filled
// with zeros. Answers the read error (end of file is none).
[[nodiscard]] OSErr ReadSpillFile(int32_t offset, void* data, int32_t length);

// Closes the open spill file and forgets it.
void ResetSelectionSpillState();
