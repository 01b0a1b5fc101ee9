// Space in the data file: allocation over the segment bitmaps, the record and index-page address
// tables, and the walk of a table's free record chain.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "storage/DataFile.h"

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

// The walk along a table's chain of free record numbers, which every reader of the chain shares
// (numbering new records, selecting all records, counting records, named sets).
//
// The chain: the table directory entry holds its head (17,000,000 = empty); the address entry
// of a free number n holds -(next + 1), next being the following free number, and the last
// one holds -(17,000,000 + 1). The chain comes from the file, so the walk trusts none of it:
// every link must name a number below the table's slots or the end, every entry on the chain
// must be a link, and a chain can hold at most slots numbers, so a cycle ends.

// A damaged chain: the code of a damaged record address.
constexpr OSErr kErrDamagedFreeChain = -10503;

// One number of the chain, as the walk reaches it.
struct FreeRecordLink {
    int32_t fNumber = 0;
    // The number before it in the chain; -1 for the head.
    int32_t fPrevious = -1;
    // The number after it, or 17,000,000 for the last one.
    int32_t fNext = 0;
    // Its address entry: -(fNext + 1).
    int32_t fEntry = 0;
};

// Answers true to go on, false to stop the walk.
using FreeRecordVisit = bool (*)(void* context, const FreeRecordLink& link);

// Walks the chain of table t from its head, handing each number to visit in chain order.
// noErr at the chain's end or when visit stopped; -10503 (engine error and engine flag set,
// nothing shown: the caller reports it with its own message) for a head or link outside the
// slots, an entry on the chain that is no link, or more steps than the table has slots, or for
// a table the directory does not hold; an address read's own error (shown by the address
// tables). The visitor may change address entries behind the number it was given, never
// ahead of it.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context);

// The address entries of a table that a caller has read itself: true with the entry of number
// n in *entry, false when it holds none (the walk then reads it through GetRecordAddress).
using FreeRecordLookup = bool (*)(void* context, int32_t n, DataAddress* entry);

// The same walk taking the entries from lookup where it holds them.
[[nodiscard]] OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, FreeRecordVisit visit,
                                        void* context, FreeRecordLookup lookup,
                                        void* lookupContext);

// The same with any callable taking a FreeRecordLink and answering bool.
template <typename F> OSErr WalkFreeRecordChain(DataFileContext& db, int16_t t, F&& visit) {
    using Visit = std::remove_reference_t<F>;
    return WalkFreeRecordChain(
        db, t,
        [](void* context, const FreeRecordLink& link) {
            return (*static_cast<Visit*>(context))(link);
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

// The placeholder that an allocation answers inside a transaction; the commit replaces it.
constexpr DataAddress kTransactionPlaceholder = 2147483584;
// Selectors: any segment, or segment 1 for the engine's own structures.
constexpr int32_t kSelectorAnySegment = 0;
constexpr int32_t kSelectorEngine = -1;
// Bytes of a loaded bitmap page and its modified flag.
constexpr int32_t kLoadedBitmapPageSize = 514;
constexpr uint8_t kBitmapPageModified = 0x01;
constexpr int32_t kRunHintCount = 4097;
// Requests of more blocks than this consider every page with a free block.
constexpr int32_t kLargeRequestBlocks = 4090;
// The file is lengthened in steps of 128 KB, plus 64 KB ahead (4 KB while committing).
constexpr int32_t kGrowthStep = 131072;
constexpr int32_t kGrowthAhead = 65536;
constexpr int32_t kGrowthAheadInCommit = 4096;
// Kept free below a segment's limit, except for the engine's own structures in segment 1.
constexpr int32_t kSegmentReserve = 65536;
// A segment is added only while the last one's volume keeps this much free.
constexpr int32_t kSegmentAddMinimumFree = 67108864;
// The structure preference that allows adding segments.
constexpr ResType kPrefSegmentGrow = 0x53474741; // 'SGGA'
constexpr int16_t kPrefSegmentGrowId = -1;

// Lengthening ahead, for a writer that fills a new segment front to back (the compaction): from
// StartLengtheningAhead on, the allocator lengthens the segment's file in steps of at least
// kLengthAheadLeast bytes (step, when larger) instead of the rule's 128 KB, and remembers the
// length its rule gives (RoundUpToBlock(end, kGrowthStep) + the growth ahead, as ever), which
// it answers as the file's length without asking the file. FinishLengtheningAhead gives the
// file that length, the one it would have had, and ends the mode. A lengthening by a step that
// the volume cannot take is tried again by the rule's length alone.
constexpr int32_t kLengthAheadLeast = 8 << 20;
void StartLengtheningAhead(DataSegment& segment, int64_t step);
// Sets the file's length to the rule's (never below what was written past it); the error of
// the file, 0 when none. Nothing for a segment that is not lengthened ahead.
[[nodiscard]] OSErr FinishLengtheningAhead(DataSegment& segment);

// Space of size bytes (0 or less counts as 1) in the segments the selector names: 0 any
// segment in order, k segment k, -1 segment 1 without limit, reserve or growth ahead; any
// other value counts as 0. -1 when none was found; the engine error is that of the last
// segment tried (0 when it simply had no room). Inside a transaction (selector not -1) the
// placeholder.
DataAddress AllocateDataSpace(DataFileContext& db, int32_t size, int32_t unused, int32_t selector);
// As AllocateDataSpace; without room and with 'SGGA' set, adds a segment and tries once more.
DataAddress AllocateDataSpaceOrGrow(DataFileContext& db, int32_t size, int32_t unused,
                                    int32_t selector);
// Gives the blocks of a range back. Nothing inside a transaction, for size <= 0 or for -1; an
// invalid address answers -39 and changes nothing; a block past the pages in use stops the
// freeing with -39.
void FreeDataSpace(DataFileContext& db, DataAddress address, int32_t size);
// True when every block of the range is free (size <= 0: true); false at the first block in
// use, for a block past the pages in use, when a page cannot be read, and for an invalid
// address (-39).
bool IsRangeFree(DataFileContext& db, DataAddress address, int32_t size);
// Adds a data segment when the last segment's volume still has room: 0 when added or when the
// volume is too full to try, -1 when the segment could not be created.
int32_t AddSegmentWhenFull(DataFileContext& db);

// Pages in use of a segment end (more than 4096 when the end cannot be described).
int64_t SegmentBitmapPages(const DataSegment& segment);
// Writes the modified loaded pages and, when changed, the bitmap page table of the segment
// (what the flush does under the segment's lock bit); clears the marks.
[[nodiscard]] OSErr WriteSegmentBitmaps(DataFileContext& db, int32_t segment);
// Frees the three tables and the loaded pages of every segment (before the context goes).
void DisposeSegmentBitmaps(DataFileContext& db);
