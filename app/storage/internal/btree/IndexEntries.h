// Index entries and key comparison: the tree code reads an entry of a cached page
// (storage/Indexes.h) into an IndexKeyRecord, compares a key value with it and writes
// key records back as entries. Every operation works on a page the caller holds
// (storage/internal/btree/IndexPageAccess.h), by the page's key type.
//
// Growth: the cache block of a page grows in whole 512-byte steps, to 24 + T + D + the entry
// size raised to a multiple of 512, and never shrinks while the page lives. The alpha offset
// table has T / 2 - 1 slots; when an insertion needs slot n + 1 and n + 1 >= T / 2, the table
// grows to 64 x ((T + 2) / 64 + 1) bytes and the entries move up by the growth; it never
// shrinks. Every change sets the page's changed flag.
//
// Failure: a block that cannot grow leaves the page unchanged; the error (-108 or -117) is
// alerted once as an index page error (context 11) and the process's reported flag is set
// (ReportIndexError); the call answers false.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/Indexes.h"

// Copies entry n (1 to the key count) into r: alpha keys cut to 80 characters, a real key
// converted to a double.
void GetIndexEntry(Handle page, int32_t n, IndexKeyRecord* r);
// The same of the entry stored at `at` (in host order) of a page of that key type.
void DecodeIndexEntry(const uint8_t* at, uint8_t keyType, IndexKeyRecord* r);
// Grows the block (and an alpha page's offset table) for one more entry like r; 0 and the
// entry size in *size, or the cache's error with the page unchanged. Nothing is alerted.
[[nodiscard]] OSErr MakeRoomForIndexEntry(Handle page, const IndexKeyRecord& r, int32_t* size);
// Adds r after the last entry.
[[nodiscard]] bool AppendIndexEntry(Handle page, const IndexKeyRecord& r);
// Inserts r as entry n; past the last entry it appends.
[[nodiscard]] bool InsertIndexEntry(Handle page, int32_t n, const IndexKeyRecord& r);
// Replaces entry n by r (an alpha entry of another size moves the later entries); past the last
// entry it appends.
[[nodiscard]] bool SetIndexEntry(Handle page, int32_t n, const IndexKeyRecord& r);
// Removes entry n (1 to the key count); the block and the offset table keep their size.
void DeleteIndexEntry(Handle page, int32_t n);
// Keeps the first count entries (0 to the key count): D becomes the start of entry count + 1.
void TruncateIndexPage(Handle page, int32_t count);
