// A process's current selection of a table: an ordered list of record numbers kept in the
// table's ProcessTableState (access/ProcessTableState.h) in one of three forms, which the
// position-based operations below hide from their callers:
// - flat: a cache block of kind 3 of signed 32-bit record numbers, entry i at position i; its
//   byte size is kept at ((size + 1) x 4 + 511) rounded down to a multiple of 512, so that one
//   more entry always fits; a one-entry selection uses an 8-byte block;
// - bitmap (fBitmap): a record-set bitmap (access/RecordSets.h) sized for the table's record
//   slots, the selection being every record whose bit is set in increasing order; the size
//   counts the set bits and every record below the leading run (fLeadingRun, a multiple of 32)
//   is selected, so that below it the record number is the position;
// - paged (fPaged): the record numbers lie in the table's spill file of the process
//   (storage/Selections.h) and in memory only as pages of 1024 entries, loaded on
//   demand, under a page table (a cache block of kind 3 with one 32-bit handle slot per page, 0 =
//   not loaded). A page is a cache block of kind 3: 1024 signed 32-bit record numbers and a 32-bit
//   dirty word (1: changed in memory, to be written back).
// The busy flag (fSelectionBusy) is set while a selection is resized: the cache purge leaves
// such a selection alone.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

// The bytes of a selection page in memory: the entries and the dirty word.
constexpr int32_t kSelectionPageBlockBytes = 4096 + 4;

// Turns the running process's flat selection of the table into the paged form: the spill file
// receives the selection's numbers with room for entries (-1: the selection's size; never less
// than it), the storage becomes an empty page table of entries / 1024 + 1 slots and the paged
// flag is set. Answers the file or memory error (also the engine's last error); on any error
// the selection stays flat and whole, and no file is left.
[[nodiscard]] OSErr SpillSelectionToFile(int16_t table, int32_t entries);

// Makes the table's spill file of the running process the open one (nothing when it is);
// answers the open error, also left in the engine's last error.
[[nodiscard]] OSErr OpenSelectionSpillFile(int16_t table);

// The flat selections the cache purge spills have at least this many entries.
constexpr int32_t kSpillMinimumEntries = 1025;

// The cache purge's pass over the running process's selections: every page of a paged selection
// that the table state does not hold (its busy flag is clear) is written back to the spill file
// when changed and freed, its footprint added to *freed, until *freed reaches wanted; a page
// whose write fails stays, changed. Then, when still short, every flat selection of at least
// kSpillMinimumEntries entries that is not held is spilled, and a spill makes *freed
// wanted + 100.
void PurgeProcessSelections(int32_t* freed, int32_t wanted);

// Writes every changed page of the running process's paged selection of the table back to its
// spill file; a page whose write fails stays changed. Answers the first error (0 when not paged).
[[nodiscard]] OSErr WriteBackSelectionPages(int16_t table);
// Frees a page table of a paged selection and every page it holds.
void DisposeSelectionPages(Handle pages);

// The record number at the position (0-based); -1 for a negative position, one not below the
// size, or a page that cannot be loaded.
int32_t GetSelectedRecordNumber(int32_t position, int16_t table);
// Stores the record number at the position (the caller has sized the selection); in bitmap form
// the record's bit is set and the position ignored. Answers 1 when stored, 0 when not (no state,
// a position outside the selection, a page that cannot be loaded).
int32_t SetSelectedRecordNumber(int32_t position, int16_t table, int32_t record);
// Gives the selection n entries, keeping the existing ones; may switch its form (a bitmap is
// sized for the slots of the database's table). Table 0 empties every table's selection. A
// selection that cannot get the room keeps its size and entries, the reason in the engine's
// last error.
void ResizeTableSelection(const DataFileContext& db, int16_t table, int32_t size);
// The selection becomes exactly that record.
void SelectSingleRecord(const DataFileContext& db, int16_t table, int32_t record);
// The selection becomes the records whose bits are set, in increasing record number (a table
// number above 1024 stands for table - 1024), the bitmap being one of the database's table.
void SelectionFromRecordSet(const DataFileContext& db, Handle bitmap, int16_t table);
// The leading run of a bitmap selection (a cache block or a heap handle): 32 x the leading
// 32-bit words whose bits are all set.
int32_t SelectionLeadingRun(Handle bitmap);
// The number of live records of the database's table: the cached count, else the record slots
// less the numbers on the table's chain of free numbers, then cached. A damaged chain stops the
// count with -10503 in the engine error (the count is then not cached).
int32_t CountTableRecords(DataFileContext& db, int16_t table);
// Empty hooks before selection and named-set work: each answers its argument.
int16_t TableSelectionHook(int16_t table);
int16_t TableSetHook(int16_t table);
