// Index page access. A process that works in an index takes it with BeginIndexAccess, which
// copies what the tree code needs into the process's index state; the tree code then works on
// the current index of the process. Pages are fetched by number with LoadIndexPage (from the
// page table of cached pages, storage/DataFile.h, or from the data file, with
// read-ahead of the pages laid out next to the wanted one), changed in memory
// (storage/internal/btree/IndexEntries.h), handed back with PlaceIndexPage and given up with
// ReleaseIndexPage; new pages come from NewIndexPage. EndIndexAccess gives the index back and marks
// its descriptor changed when the root, the page count or the free-page chain moved. Page formats:
// storage/Indexes.h.
//
// A page is on disk only; or cached and registered in the page table (usage counter >= 0),
// shared by all processes; or a private copy (usage -1: not registered, freed at release); or
// a page of a transaction's private tree (usage -2). Changed is set by every entry change and
// cleared by placement; flush pending is set by placement and cleared by the flush after a
// write without error.
//
// Private mode (the process works in the trees of its own open transaction): the trees'
// pages are kind-7 cache blocks without a data address, numbered from 262,144 up in the
// process's page map of the index; creation, loading, placement and freeing use that map and
// touch neither the page table, nor the page-address table, nor the data space, nor the
// descriptor. A page number below 262,144 that is not in the page table cannot be loaded in
// private mode (-9975). The flush and the purge never see private-tree pages.
//
// Errors: every failure is alerted once (ErrorAlertIndexPage; the dialogs register the index
// as damaged) and sets the process's reported flag, which the tree code tests after each call
// and then unwinds without further changes: -9975 (see above), -9999 (no data-file space for a
// page, retried while segments are added), -10500 (a page without data address), -10501 (a
// page image that breaks rules P1 to P5, or a descent deeper than 12 levels or through a page
// twice), -108 (no memory). 1 marks a failure that was alerted already.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "storage/DataFile.h"
#include "storage/Indexes.h"

constexpr OSErr kErrIndexPagePrivate = -9975;
constexpr OSErr kErrIndexPageNoAddress = -10500;
constexpr OSErr kErrIndexPageDamaged = -10501;
constexpr OSErr kErrAlreadyReported = 1;
// Private-tree page numbers start here.
constexpr int32_t kFirstPrivateIndexPage = 262144;
// Descents, walks and their stacks stop at this depth.
constexpr int32_t kMaxIndexDepth = 12;
// The read-ahead buffer and the most pages one read-ahead takes.
constexpr int32_t kReadAheadBufferSize = 32768;
constexpr int32_t kReadAheadMaxPages = 1000;
// The chain's end in a free page's address word.
constexpr int32_t kFreePageChainEnd = -17000000;

// One record per index (12 bytes): a word the index code does not read, the root of the
// transaction's added-keys tree and the root of its removed-keys tree (-1: none).
#pragma pack(push, 2)
struct TransactionIndexState {
    int32_t fWord;
    int32_t fAddedRoot;
    int32_t fRemovedRoot;
};
#pragma pack(pop)
static_assert(sizeof(TransactionIndexState) == 12);

// --- taking an index ---

// --- pages ---

// Page p of the current index, held (use count + 1), or null with the error alerted and the
// reported flag set (null with the flag set and error 0 when the page-address lookup alerted).
Handle LoadIndexPage(DataFileContext& db, int32_t p);
// The same without counting the lookup in the page's usage (the tree checker, the counting of
// entries inside a transaction).
Handle LoadIndexPageQuietly(DataFileContext& db, int32_t p);
// A new empty page of the current index, held, its number in *p; null with the error alerted.
Handle NewIndexPage(DataFileContext& db, int32_t* p);
// Hands a changed page back: its disk size is updated; outside private mode it is registered
// and marked for the flush, moved to new space when its 512-byte block count changes.
void PlaceIndexPage(DataFileContext& db, int32_t p, Handle page);
// Lowers the page's use count, or frees a private copy outside private mode; *page = null.
void ReleaseIndexPage(Handle* page);
// Frees the page's cache block.
void DisposeIndexPage(Handle page);
// Takes page p out of the current tree: the caller's hold (*page) is given up and the page
// freed: outside private mode its space goes back to the data file, it leaves the page table
// and heads the free-page chain; in private mode it leaves the process's page map.
void FreeIndexPage(DataFileContext& db, int32_t p, Handle* page);

// Writes the page's image at its data address in the file's order; answers the block's
// footprint in the cache. The error stays in the engine error.
int32_t WriteIndexPage(DataFileContext& db, Handle page, uint8_t keyType);
// For every idle page of index i in the page table (usage above 0, use count 0, neither the
// block the flush writes nor one the cache resizes): usage + delta, kept within 1 to 10.
void AdjustIndexPageUsage(DataFileContext& db, int16_t index, int32_t delta);

// The read-ahead buffer (32,768 bytes, kept for the run); a second taker while it is out gets
// a fresh block that GiveBackReadAheadBuffer frees. Null without memory.
Ptr AcquireReadAheadBuffer();
void GiveBackReadAheadBuffer(Ptr buffer);
// Frees the kept buffer (the end of the run).
void DisposeReadAheadBuffer();

// --- errors ---

// Alerts an index page error once (kind 11) and sets the reported flag; 1 (already alerted)
// only sets the flag.
void ReportIndexError(OSErr err, bool withAction);
// A damaged page or descent (-10501), alerted once.
void ReportDamagedIndex();

// --- private mode and the transaction's trees ---

void SetIndexPrivateMode(bool on);
// The transaction record of index i (1-based), null when the array does not hold it.
TransactionIndexState* GetTransactionIndexState(int16_t index);
// Makes the array hold count records (new ones 0, -1, -1), keeping those held; false without
// memory.
[[nodiscard]] bool EnsureTransactionIndexStates(int32_t count);
// Frees the process's private trees: every page of every map, the maps and the array.
void DisposeTransactionIndexTrees();
// Pages held in the map of index i, and the map's slots (page numbers 262,144 to 262,144 +
// slots - 1, some of them free).
int32_t CountPrivateIndexPages(int16_t index);
int32_t PrivateIndexPageSlots(int16_t index);
// The block of private page p of index i, or null.
Handle FindPrivateIndexPage(int16_t index, int32_t p);

// Back to the start state: no index, no private mode, no trees (their blocks are the cache's
// and go with it), the read-ahead buffer freed.
void ResetIndexProcessState();
