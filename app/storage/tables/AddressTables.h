// Record and index page address tables: where a record's stored block and an index page's
// image lie in the data file, kept in two-level tables stored in the data file, and the page
// table through which cached index pages are found by number.
//
// Stored forms (in the file's byte order):
//   address entry      8 bytes: data address (int32), size in bytes of the space (int32).
//                      Records: 0 = no stored data yet; a negative address marks a free
//                      record number and holds -(next + 1), the chain ending with next =
//                      17,000,000. Index pages on the free-page chain: -(next free page) or
//                      -17,000,000, size 0.
//   record directory   16,384 bytes at the table's address directory address: 4096 data
//                      addresses, one per address page; the first page-count are meaningful.
//   record page        4096 entries (32,768 bytes) in the table's segment; record n lies in
//                      page n / 4096 at entry n mod 4096, at most 4096 pages.
//   index directory    2048 bytes: 512 data addresses; (page count + 511) / 512 meaningful.
//   index page         512 entries (4096 bytes) in any segment; page p lies in address page
//                      p / 512 at entry p mod 512; page numbers 0 to 262,143.
//
// In memory (cache blocks; host order):
//   record directory   kind 12: page count 32-bit addresses
//   cached pages       kind 12: page count handle references, 0 for a page not in memory
//   record page        kind 5: a dirty word, then entries; the word is 0 while the page is
//                      clean and holds the page's own address once an entry changed. A page
//                      read from the file holds 4096 entries, the table's last page
//                      ((slots - 1) mod 4096) + 1; it grows in 512-byte steps (new bytes 0xFF).
//   index directory    kind 6: (page count + 511) / 512 addresses
//   index page         kind 6: 512 entries, then the dirty word (4100 bytes)
//   page table         kind 23 nodes of 512 references: a root array (one node per index),
//                      level 1 by page / 512, level 2 by page mod 512 holding the page block.
//
// Rules (checked by CheckAddressTables):
//   R1 a table's page count lies between 0 and 4096 and at most slots / 4096 + 1; an index's
//      page count between 0 and 262,144.
//   R2 a cached directory holds exactly the meaningful entries; a cached-page array holds at
//      most one reference per address page.
//   R3 a cached page block holds whole entries (a record page at least the entries read, an
//      index page 4100 bytes); its dirty word is 0 or the page's address in the directory.
//   R4 every meaningful directory entry is the address of a whole page inside its segment's
//      allocated space (a record page in the table's segment when it has one).
//   R5 among the cached entries of a table below its slots, a negative address names a next
//      free number below the slots or the chain's end.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/file/DataFileContext.h"

constexpr int32_t kRecordEntriesPerPage = 4096;
constexpr int32_t kRecordAddressPageSize = kRecordEntriesPerPage * 8;
constexpr int32_t kIndexEntriesPerPage = 512;
constexpr int32_t kIndexAddressPageSize = kIndexEntriesPerPage * 8;
constexpr int32_t kIndexDirectorySize = 2048;
constexpr int32_t kIndexPageTableNodeSize = 2048;
// Record numbers the tables can hold; the engine hands out numbers below 16,777,215.
constexpr int32_t kMaxRecordNumbers = kRecordEntriesPerPage * kMaxAddressPages;
// Temporary records of a transaction are numbered from here.
constexpr int32_t kTemporaryRecordBase = 18000000;
// The answer of the getters on failure.
constexpr DataAddress kAddressError = -2;

// Engine errors of the tables.
constexpr OSErr kErrDamagedRecordAddress = -10503;
constexpr OSErr kErrDamagedIndexAddress = -10504;
constexpr OSErr kErrIndexPageNumber = -9997;
constexpr OSErr kErrNoDataSpace = -9999;

// The address of record n of table t and, in *size, its size word. 0 with no error for a
// record without stored data (also for a number whose address page does not exist yet), and
// for a temporary record of the running transaction; -2 on failure (-10503 for a number
// outside the slots), with the error shown.
DataAddress GetRecordAddress(DataFileContext& db, int32_t n, int16_t t, int32_t* size);
// The entries of address page g of table t as GetRecordAddress answers them, for a caller that
// reads every entry of a table: from the cached page when it is in memory, else from the file,
// without entering the page in the cache. entries receives 2 values (address, size) for each
// record number of the page below the table's slots, in host order. No alert, no error flag, no
// engine error: on failure the error is answered, entries is empty, and GetRecordAddress of the
// page's numbers answers (and shows) the failure.
[[nodiscard]] OSErr PeekRecordAddressPage(DataFileContext& db, int16_t t, int32_t g,
                                          std::vector<int32_t>& entries);
// Writes the entry of record n (n may equal the slots): adds an address page when n needs
// one. Nothing while the running process has a transaction open. A shortage of cache memory
// never fails: the first attempt purges the cache, the second writes through to the file.
void SetRecordAddress(DataFileContext& db, int32_t n, int16_t t, DataAddress address, int32_t size);
// The place of address page g of table t (from the cached directory, else the file), for a
// writer that fills the page's entries itself once the engine added the page; no alert. The
// error answered, -2 in *page then (-10503 for a page the table does not have).
[[nodiscard]] OSErr PeekRecordAddressPagePlace(DataFileContext& db, int16_t t, int32_t g,
                                               DataAddress* page);
// The address of page p of index i; -2 on failure (-39 outside the pages).
DataAddress GetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, int32_t* size);
// The same without alerts, error flag or engine error: the error answered, -2 in *address then.
[[nodiscard]] OSErr PeekIndexPageAddress(DataFileContext& db, int32_t p, int16_t i,
                                         DataAddress* address, int32_t* size);
// The entries of page-address page g of index i as PeekIndexPageAddress answers them, for a
// caller that reads every page address of an index: from the cached page when it is in memory,
// else from the file, without entering the page in the cache. entries receives 2 values
// (address, size) for each page number of the page below the index's page count, in host order.
// On failure the error is answered and entries is empty; PeekIndexPageAddress of the page's
// numbers then answers the failure.
[[nodiscard]] OSErr PeekIndexAddressPage(DataFileContext& db, int16_t i, int32_t g,
                                         std::vector<int32_t>& entries);
// Writes the entry of page p of index i (p may equal the page count).
void SetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, DataAddress address,
                         int32_t size);

// Writes the entries of pages p, p + 1, ... of index i, entries holding 2 values (address,
// size) for each, for a caller that records a run of page addresses: the pages lie on one
// page-address page whose copy is in memory, and every one is below the page count or equal
// to it, as SetIndexPageAddress would take them one by one. They are stored in that copy at once,
// which is then what the calls would have made of it, and true is answered. False when they
// cannot be (no copy in memory, a number out of range, an open transaction): nothing changed, and
// the caller records them through SetIndexPageAddress.
[[nodiscard]] bool StoreIndexPageAddresses(DataFileContext& db, int32_t p, int16_t i,
                                           const int32_t* entries, int32_t count);

// The page table of cached index pages.
Handle FindCachedIndexPage(DataFileContext& db, int32_t p, int16_t i, bool counted);
[[nodiscard]] bool RegisterIndexPage(DataFileContext& db, int32_t p, int16_t i, Handle block);
void ForgetIndexPage(DataFileContext& db, int32_t p, int16_t i);
// Calls visit for every page block of index i in the page table, in page order; visit must not
// register or forget pages.
void ForEachCachedIndexPage(const DataFileContext& db, int16_t i,
                            void (*visit)(int32_t p, Handle block, void* context), void* context);

// Writes the changed cached pages and the changed directory of table t (index i), as the
// flush does, and clears their marks.
[[nodiscard]] OSErr WriteRecordAddressTables(DataFileContext& db, int16_t t);
[[nodiscard]] OSErr WriteIndexAddressTables(DataFileContext& db, int16_t i);
// Frees every cache of the address tables and of the index page tables, and the tables'
// lists of reserved record numbers (before the table list and the descriptors go).
void DisposeAddressTables(DataFileContext& db);
// Frees the cached page-address directory and pages of index i (the descriptor's references
// become 0), written or not.
void DisposeIndexAddressTables(DataFileContext& db, int16_t i);

struct AddressRuleBreak {
    std::string fRule; // "R1" … "R5"
    std::string fWhere;
};
// Checks the caches of table t against rules R1 to R5; true when all hold.
bool CheckRecordAddressTables(const DataFileContext& db, int16_t t, AddressRuleBreak* found);
// Checks the caches of index i against rules R1 to R4.
bool CheckIndexAddressTables(const DataFileContext& db, int16_t i, AddressRuleBreak* found);
