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
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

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
