// Selections: spill files, relating selections, and the selection services of the layers above.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"

// What the index walks and the index builder ask of the database access layer about a
// process's current selections and record buffers, through an interface with safe defaults that
// the access layer installs at start-up:
// - the running process's current selection of a table, by position (its form is the access
//   layer's: flat, bitmap or paged); a selection held as a bitmap can be handed over whole;
// - the number of live records of a table;
// - the marks of the table state the engine sets while it works on the table, and the
//   process's busy count;
// - the value of a field of a record buffer;
// - whether the current user is the designer or an administrator;
// - the record locks.
//
// Record-set bitmaps: bit n is bit n mod 8 (mask 1 << (n mod 8)) of byte n / 8 of a Memory
// Manager handle.
//
// Defaults, until the access layer installs its own: every selection is empty and cannot be
// sized (no table state), a selection from a record set is stored through the sizing and the
// positions, the record count is the engine's own (CountStoredRecords), the marks
// do nothing, and a field's value is read from its slot as the buffer holds it
// (ReadSlotFieldValue), the current user is neither designer nor administrator, and every
// record lock is granted.

struct DataFileContext;

class IStorageSelectionServices {
public:
    // The number of live records of table t.
    virtual int32_t CountTableRecords(DataFileContext& db, int16_t t);
    // The entries of the running process's current selection of table t.
    virtual int32_t SelectionSize(int16_t t);
    // The record number at position p (0-based); -1 outside the selection.
    virtual int32_t GetSelectedRecordNumber(int32_t p, int16_t t);
    // Stores record n at position p of a selection the caller has sized.
    virtual void SetSelectedRecordNumber(int32_t p, int16_t t, int32_t n);
    // Gives the selection n entries (entries kept; a bitmap sized for the database's table); false
    // when it could not (the default).
    virtual bool ResizeTableSelection(DataFileContext& db, int16_t t, int32_t n);
    // When the selection is held as a bitmap: hands the bitmap over (the table state keeps an
    // empty selection until GiveBackSelectionBitmap) and its size in *size; null otherwise.
    virtual Handle TakeSelectionBitmap(int16_t t, int32_t* size);
    // Puts a bitmap taken over back as the table's selection of that size.
    virtual void GiveBackSelectionBitmap(DataFileContext& db, int16_t t, Handle bitmap,
                                         int32_t size);
    // The selection's entries lie in a spill file (the paged form).
    virtual bool SelectionIsPaged(int16_t t);
    // Raises the table state's selection change counter.
    virtual void SelectionChanged(int16_t t);
    // Marks the table state as being indexed (on) or restores it.
    virtual void SetTableBeingIndexed(int16_t t, bool on);
    // Selects every record of the table in increasing record number; false when it could not.
    virtual bool SelectAllRecords(DataFileContext& db, int16_t t);
    // The selection becomes the records whose bits are set in a record-set bitmap of the
    // database's table, in increasing number (the default empties it, sizes it for them and
    // stores them position by position).
    virtual void SelectionFromRecordSet(DataFileContext& db, Handle bitmap, int16_t t);
    // Raises or lowers the running process's busy count (the default: nothing).
    virtual void ChangeBusyCount(bool raise);
    // The value of field n of a (sub)record buffer in the exchange form of the field's type
    // (the access layer's GetFieldValue): alpha a length-byte string of at most 80 characters,
    // real a double, date three int16, boolean and integer an int16, long integer and time an
    // int32, 64-bit integer two int32 high first, subtable the 32-bit head of the all-records
    // chain.
    virtual void GetFieldValue(Handle descriptor, Handle buffer, int32_t n, void* value);
    // The current user is the designer or an administrator (the default: no).
    virtual bool CurrentUserIsDesignerOrAdmin();
    // Record n of table t is locked for the running process (false: another process holds it;
    // the default always grants), and released again.
    virtual bool TryRecordLock(int16_t t, int32_t n);
    virtual void ReleaseRecordLock(int16_t t, int32_t n);

protected:
    ~IStorageSelectionServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetStorageSelectionServices(IStorageSelectionServices* services);
IStorageSelectionServices& StorageSelectionServices();

// The engine's own count of table t's live records: the table list's cached count when known,
// else the record slots less the numbers on the chain of free record numbers (a damaged chain
// ends the count where it stands); the count found is cached. 0 for a table the directory does
// not hold.
int32_t CountStoredRecords(DataFileContext& db, int16_t t);

// Field n's value as the buffer's slot holds it, in the exchange form above (nothing for a
// field the buffer has no slot for, or of a type without a form).
void ReadSlotFieldValue(Handle buffer, int32_t n, void* value);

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

// Field f of table t is a relation field: t's selection becomes the records whose field f
// matches the keys of the selection of the table f points to. 0, or -9951 (also the engine
// error) when f names no target.
[[nodiscard]] OSErr RelateManySelection(DataFileContext& db, int16_t t, int16_t f);
// Along the relation fields from table t to table g: g's selection becomes the records that
// t's selection reaches. 0 when no path leads from t to g; 1 when the path was related through
// indexes or the user stopped; else what the record scan along the path answers (1, or 0 when
// the user stopped it).
int32_t RelateOneSelection(DataFileContext& db, int16_t t, int16_t g);
