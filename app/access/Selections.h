// A process's current selection of a table in the paged form: the record numbers lie in the
// table's spill file of the process (storage/SelectionSpill.h) and in memory only as pages of
// 1024 entries, loaded on demand, under a page table (a cache block of kind 3 with one 32-bit
// handle slot per page, 0 = not loaded). A page is a cache block of kind 3: 1024 signed 32-bit
// record numbers and a 32-bit dirty word (1: changed in memory, to be written back).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The bytes of a selection page in memory: the entries and the dirty word.
constexpr int32_t kSelectionPageBlockBytes = 4096 + 4;

// Turns the running process's flat selection of the table into the paged form: the spill file
// receives the selection's numbers with room for entries (-1: the selection's size; never less
// than it), the storage becomes an empty page table of entries / 1024 + 1 slots and the paged
// flag is set. Answers the file or memory error (also the engine's last error); on any error
// the selection stays flat and whole, and no file is left.
OSErr SpillSelectionToFile(int16_t table, int32_t entries);

// Makes the table's spill file of the running process the open one (nothing when it is);
// answers the open error, also left in the engine's last error.
OSErr OpenSelectionSpillFile(int16_t table);
