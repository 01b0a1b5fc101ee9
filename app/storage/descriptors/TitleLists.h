// Display titles: other names under which tables and fields are shown, one list per display
// mode, kept in the database context (DataFileContext::fTitleLists) from the opening of the
// structure to its closing.
//
// A title list is a Memory Manager handle of 32-bit title-entry references, its size 4 x count.
// A title entry (an in-memory record, host order):
//   0   the descriptor it gives titles to (32-bit reference)
//   4   the table title: a 32-byte length-byte string (empty: use the table's name)
//   36  the number of titled fields (int16); -1: the entry gives no field titles
//   38  per titled field 34 bytes: the field title (32-byte length-byte string) and the field
//       number (int16)
// A field absent from an entry that titles fields has an empty title and is not shown.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

struct DataFileContext;

constexpr int16_t kTitleModeCount = 2;
constexpr int32_t kTitleEntryHeaderSize = 38;
constexpr int32_t kTitleEntryFieldSize = 34;

// Makes both lists empty (disposing of what they held); false without memory.
[[nodiscard]] bool InitTitleLists(DataFileContext& db);
// Frees both lists and their entries.
void DisposeTitleLists(DataFileContext& db);

// A new entry for the descriptor with the table title (null: none) and room for fieldCount
// field titles (-1: none), each empty with field number 0; null without memory.
Handle NewTitleEntry(Handle descriptor, const uint8_t* tableTitle, int16_t fieldCount);
// Title i (1-based) of an entry: the field number and its title (null: empty).
void SetTitleEntryField(Handle entry, int32_t i, int16_t field, const uint8_t* title);
// Appends the entry to the list of the mode; it then belongs to the list. False (the entry stays
// the caller's) for a mode outside 0 to 1, no list or no memory.
[[nodiscard]] bool AddTitleEntry(DataFileContext& db, int16_t mode, Handle entry);

// The entries of the mode's list in their order: their count (0 for a mode outside 0 to 1 or no
// list), entry i (0-based; null outside), its descriptor (null for an entry too short), the
// number of fields it titles (-1: none) and its title i (1-based) with the field number (out:
// 32 bytes; empty and 0 outside).
int32_t CountTitleEntries(const DataFileContext& db, int16_t mode);
Handle GetTitleEntry(const DataFileContext& db, int16_t mode, int32_t i);
Handle TitleEntryDescriptor(Handle entry);
int32_t TitleEntryFieldCount(Handle entry);
int16_t GetTitleEntryField(Handle entry, int32_t i, uint8_t* title);
// The entry of the mode that gives titles to the descriptor, or null.
Handle FindTableTitleEntry(const DataFileContext& db, Handle descriptor, int16_t mode);
// Its 0-based position in the list, or -1.
int32_t FindTitleEntryIndex(const DataFileContext& db, Handle descriptor, int16_t mode);
// out: 32 bytes. The field's title from the entry of the mode when it titles fields (empty when
// the field is not listed), else the field's name.
void GetFieldTitle(const DataFileContext& db, Handle descriptor, int32_t n, uint8_t* out,
                   int16_t mode);
// out: 32 bytes. The entry's table title when set, else for a table its name from the
// structure's table names, else empty.
void GetTableTitle(const DataFileContext& db, Handle descriptor, uint8_t* out, int16_t mode);
