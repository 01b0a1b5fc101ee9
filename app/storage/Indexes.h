// Indexes: descriptors, keys and page images, access to an index, searches, ordered walks, the
// tree's checks, the index job queue and the index builder, and their services.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/DataFile.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/ValueCell.h"

// What the index code asks of the layers above the storage engine, each through an interface
// with safe defaults that the owner installs at start-up:
// - the application shell: the comparison of alpha keys (the database's text comparison in
//   its sort mode for entries, and the comparison of names for searches);
// - the language runtime: reals equal within the comparison tolerance, dates, 64-bit integers;
// - the database access layer: whether a table's state allows the read-ahead of index pages.
//
// Comparison codes: 0 equal, 1 the first value is greater, 2 the first value is smaller.
//
// Defaults, until the owners install theirs (and after they remove them): alpha keys compare
// byte for byte (unsigned bytes, a shorter text first), names likewise, the wildcard "@", reals
// equal only when equal, dates by year, month and day, 64-bit integers as signed values, and every
// table allows read-ahead. The byte comparison keeps an index consistent, but an index built with
// it is in the wrong order for the database's text comparison: the application must install the
// shell's comparison before any data file is opened, and tests that build alpha indexes
// install it too.

class IIndexTextServices {
public:
    // Two length-byte strings in the database's text comparison, mode 0 (the sort mode) or 1
    // (the language mode).
    virtual uint8_t CompareKeyTexts(const uint8_t* a, const uint8_t* b, int16_t mode);
    // Two length-byte names (the second may hold the wildcard).
    virtual uint8_t CompareNameStrings(const uint8_t* a, const uint8_t* b);
    // The wildcard character of name comparisons.
    virtual uint8_t Wildcard();

protected:
    ~IIndexTextServices() = default;
};

class IIndexValueServices {
public:
    virtual bool RealsAreEqual(double a, double b);
    virtual bool DatesEqual(const DateRecord& a, const DateRecord& b);
    // a on or after b.
    virtual bool DateOnOrAfter(const DateRecord& a, const DateRecord& b);
    // A comparison code.
    virtual uint8_t CompareInteger64(int64_t a, int64_t b);

protected:
    ~IIndexValueServices() = default;
};

class IIndexTableServices {
public:
    // The running process's state of table t allows read-ahead.
    virtual bool TableAllowsReadAhead(int16_t table);

protected:
    ~IIndexTableServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetIndexTextServices(IIndexTextServices* services);
void SetIndexValueServices(IIndexValueServices* services);
void SetIndexTableServices(IIndexTableServices* services);
// The installed services, or the defaults; never null.
IIndexTextServices& IndexTextServices();
IIndexValueServices& IndexValueServices();
IIndexTableServices& IndexTableServices();
// Whether the shell's text comparison (anything but the defaults) is installed.
bool HasIndexTextServices();

// Index descriptors and the B-tree page formats that all index code shares.
//
// IndexDescriptor (44 bytes, stored; the data file keeps one per index in an array whose address
// and count stand in the table directory's header; index numbers are 1-based positions in it;
// the array occupies whole 512-byte blocks). In memory the array is a handle of count x 44
// bytes in host order; a file of the other byte order swaps each descriptor with swap template
// 49 on reading and before writing (ReadIndexDescriptorBytes / WriteIndexDescriptorBytes):
//   0   page count (int32): page numbers handed out so far; the next new page number
//   4   root page (int32; -1 when the index holds no key)
//   8   head of the free-page chain (int32; -1 when empty)
//   12  key type (byte, a field type; 5 marks a deleted descriptor), 13 use byte (16 while a
//       process works in the index, 0 when idle)
//   14  data address of the page-address directory (2048 bytes)
//   18  in memory only: the cached page-address directory (handle reference)
//   22  in memory only: the array of cached page-address pages (handle reference)
//   26  flags: 0x40 descriptor changed, 0x80 page-address directory changed
//   27  half page size N: a page holds at most 2N keys and, the root apart, at least N
//   28  first field number, 30 table number, 32 subtable depth d, 34 five path field numbers
//       (int16 each)
//
// Page numbers run from 0 to page count - 1; the page-address tables
// (storage/DataFile.h) give each its data address and the size of its space (whole
// 512-byte blocks). A page on the free-page chain holds -(next free page) in its address word, or
// -17,000,000 for the chain's last page, and 0 in its size word.
//
// IndexPageImage (stored, at the page's data address, in the file's byte order):
//   0   data size D (int16): bytes of the entry area
//   2   key count n (int16), 0 to 2N
//   4   leftmost child page (int32): keys smaller than entry 1 lie below it; -1 in a leaf
//   8   D bytes of entries, in key order
//   8 + D  n offsets (int32 each): entry i's offset from the start of the entry area (also
//       for fixed-size keys, where entry i lies at (i - 1) x entry size)
// The image is 8 + D + 4n bytes. In the other byte order D, n, the leftmost child and the
// offsets are 32- and 16-bit words swapped, and in every entry the record number, the child
// and the key by type: date keys as three 16-bit words, boolean and integer keys as one 16-bit
// word, long integer and time keys as one 32-bit word; alpha, real and 64-bit keys are stored
// as their bytes stand.
//
// IndexEntry (stored inside the image; host order in the cache):
//   0   record number (int32; 18,000,000 and above: a temporary record of a transaction)
//   4   right child page (int32): keys greater than this entry and smaller than the next lie
//       below it; -1 in a leaf
//   8   key, by key type:
//         type  kind            key bytes                                 entry size
//         0     alpha           length byte, at most 80 characters, even  (length + 10) & ~1
//         1     real            10-byte extended real                     18
//         4     date            day, month, year (int16 each)             14
//         6     boolean         int16                                     10
//         8     integer         int16                                     10
//         9     long integer    int32                                     12
//         11    time            int32                                     12
//         25    64-bit integer  high int32, low int32                     16
//       any other type has no key bytes: entry size 8.
// Entries are ordered by key and, among equal keys, by record number ascending
// (CompareKeyWithEntry, storage/internal/btree/IndexEntries.h); equal (key, record) pairs may stand
// side by side. All leaves lie at the same depth.
//
// IndexPage (in memory: one database cache block of kind 7 per page; IndexPageHeader, then the
// entry area; host order; every field at its natural alignment):
//   0   usage counter (int16): retention weight for the purge; -1 marks a private copy that is
//       not entered in the page table, -2 a page of a transaction's private tree; 2 spare
//   4   disk address (int32; 0 until the page has space; 0 for a private-tree page)
//   8   disk size (int16): 8 + D + 4n as of the last read or placement
//   10  use count (int16): current holders of the page
//   12  key type, 13 flush pending (changes the flush must still write), 14 changed (since the
//       last placement), 15 a spare byte
//   16  data size D (int16), 18 key count n (int16), 20 leftmost child (int32)
//   24  entry area. Fixed-size keys: the entries themselves. Alpha keys: an offset table, an
//       int16 table size T in bytes (counting that word; 2 for an empty page), one int16 slot
//       per entry measured from the end of the table, free slots up to T; then the entries.
//       Entry i of an alpha page starts T + slot[i] bytes into the entry area.
//
// Rules a page image must keep before it is used (checked on every read, -10501 otherwise;
// CheckIndexPageImage):
//   P1 0 <= n <= 2N of the index.
//   P2 D >= 0 and 8 + D + 4n lies within the size of the page's space.
//   P3 fixed-size keys: D = n x entry size (their offsets are not read).
//   P4 alpha keys: the entries tile the entry area: offset 1 is 0, each next entry starts where
//      the one before ends, the last ends at D; no length byte is above 80.
//   P5 every child is -1 or a page number below the page count.
// The tree's own rules (order, fill, depth, reachability) are those of CheckIndexTree
// (storage/internal/btree/IndexTree.h).

// --- descriptors ---

constexpr int32_t kIndexDescriptorSize = 44;
constexpr int32_t kMaxIndexPages = 262144;
constexpr int32_t kIndexPathLength = 5;
constexpr uint8_t kIndexDescriptorChanged = 0x40;
constexpr uint8_t kIndexDirectoryChanged = 0x80;
constexpr uint8_t kDeletedIndexKeyType = 5;
// The use byte while a process works in the index; a value above 15 means taken.
constexpr uint8_t kIndexInUse = 16;
constexpr uint8_t kIndexUseFree = 15;
// The half page size an open data file works with at least.
constexpr uint8_t kMinHalfPageSize = 32;
// The most a descriptor made by this engine holds (a capacity of 256).
constexpr uint8_t kMaxHalfPageSize = 128;
constexpr int32_t kSwapTemplateIndexDescriptor = 49;

#pragma pack(push, 2)
struct IndexDescriptor {
    int32_t fPageCount;
    int32_t fRoot;
    int32_t fFreeHead;
    uint8_t fKeyType;
    uint8_t fUse;
    DataAddress fDirectory;
    uint32_t fCachedDirectory;
    uint32_t fCachedPages;
    uint8_t fFlags;
    uint8_t fHalfPageSize;
    int16_t fFirstField;
    int16_t fTable;
    int16_t fDepth;
    int16_t fPath[kIndexPathLength];
};
#pragma pack(pop)
static_assert(sizeof(IndexDescriptor) == kIndexDescriptorSize, "the index descriptor's layout");

// Host order, field by field.
void LoadIndexDescriptor(const uint8_t* bytes, IndexDescriptor* descriptor);
void StoreIndexDescriptor(const IndexDescriptor& descriptor, uint8_t* bytes);
// In the file's order: native, or swapped with template 49 (the templates must be loaded; a
// conversion that fails answers its error and leaves *descriptor or bytes unspecified).
[[nodiscard]] OSErr ReadIndexDescriptorBytes(const uint8_t* bytes, bool native,
                                             IndexDescriptor* descriptor);
[[nodiscard]] OSErr WriteIndexDescriptorBytes(const IndexDescriptor& descriptor, bool native,
                                              uint8_t* bytes);

// Descriptor i (1-based) of an in-memory array, or null.
IndexDescriptor* GetIndexDescriptor(Handle descriptors, int32_t index);
int32_t IndexDescriptorCount(Handle descriptors);

// --- key types ---

// Key types are field type codes.
constexpr uint8_t kKeyTypeAlpha = 0;
constexpr uint8_t kKeyTypeReal = 1;
constexpr uint8_t kKeyTypeDate = 4;
constexpr uint8_t kKeyTypeBoolean = 6;
constexpr uint8_t kKeyTypeInteger = 8;
constexpr uint8_t kKeyTypeLongInteger = 9;
constexpr uint8_t kKeyTypeTime = 11;
constexpr uint8_t kKeyTypeNoData = 24;
constexpr uint8_t kKeyTypeInteger64 = 25;

constexpr int32_t kIndexAlphaKeyMax = 80;
constexpr int32_t kIndexEntryHeadSize = 8;
// An alpha entry of length characters.
constexpr int32_t IndexAlphaEntrySize(int32_t length) {
    return (length + 10) & ~1;
}
// The entry size of a fixed-size key type: 18, 14, 10, 12 or 16; 0 for alpha keys (sized by
// their length) and for a type without an entry layout.
int32_t IndexFixedEntrySize(uint8_t keyType);
// True for the eight key types with an entry layout.
bool HasIndexEntryLayout(uint8_t keyType);

// The page capacity 2N an index of the key type gets when it is made: 4088 / (entry size + 4),
// at least 128 and at most 256, even; 128 for a type without an entry layout.
int32_t IndexPageCapacity(uint8_t keyType, int32_t alphaLength);

// --- indexed fields (d: a table descriptor handle, storage/Tables.h) ---

// Field n of table descriptor d has a type an index can be built on: alpha, real, date,
// boolean, integer, long integer, time, type 24 or 64-bit integer (false for a field number
// outside the descriptor).
bool IsFieldTypeIndexable(Handle d, int32_t n);
// The index number stored for field n when its type is indexable, its indexed flag is set and
// its index-being-built flag is clear; -1 otherwise.
int16_t GetFieldIndexNumber(Handle d, int32_t n);

// --- the key record and the key value ---

// In memory only, with the natural alignment of their fields.
union IndexKey {
    // A length byte and at most 80 characters.
    uint8_t fAlpha[kIndexAlphaKeyMax + 2];
    double fReal;
    DateRecord fDate;
    int16_t fShort;
    int32_t fLong;
    // High word first.
    int32_t fLong64[2];
};
// The working copy of one entry: record number, child, key (a real as a double). Its first
// bytes are those of a stored entry of a fixed-size or alpha key.
struct IndexKeyRecord {
    int32_t fRecord;
    int32_t fChild;
    IndexKey fKey;
};
static_assert(offsetof(IndexKeyRecord, fKey) == 8, "the key follows the entry's head");
// What callers hand to insertion, deletion and searches: a key type and a value.
struct IndexKeyValue {
    uint8_t fType;
    uint8_t fSpare;
    IndexKey fKey;
};

int64_t IndexKeyInteger64(const IndexKey& key);
void SetIndexKeyInteger64(IndexKey* key, int64_t value);

// --- pages in the cache ---

// In memory only: the fields in order, each at its natural alignment.
struct IndexPageHeader {
    int16_t fUsage;
    int16_t fSpare2;
    DataAddress fDiskAddress;
    int16_t fDiskSize;
    int16_t fUseCount;
    uint8_t fKeyType;
    uint8_t fFlushPending;
    uint8_t fChanged;
    uint8_t fSpare15;
    int16_t fDataSize;
    int16_t fKeyCount;
    int32_t fLeftChild;
};
constexpr int32_t kIndexPageHeaderSize = 24;
static_assert(sizeof(IndexPageHeader) == kIndexPageHeaderSize, "the cached page header");
static_assert(offsetof(IndexPageHeader, fFlushPending) == 13 &&
                  offsetof(IndexPageHeader, fLeftChild) == 20,
              "the cached page header's offsets");

// The usage counter and the flush-pending byte of a cached index page.
constexpr int32_t kIndexPageUsageAt = 0;
constexpr int32_t kIndexPageFlushPendingAt = 13;
// The usage counter goes back to this once it passes kIndexPageUsageLimit.
constexpr int16_t kIndexPageUsageRestart = 100;
constexpr int16_t kIndexPageUsageLimit = 32000;
constexpr int16_t kIndexPageUsagePrivateCopy = -1;
constexpr int16_t kIndexPageUsagePrivateTree = -2;
// The head of a page image and the size of its space on disk.
constexpr int32_t kIndexImageHeadSize = 8;
constexpr int32_t kIndexPageBlock = 512;
// The alpha offset table of an empty page, and its growth step.
constexpr int32_t kIndexAlphaTableStart = 2;
constexpr int32_t kIndexAlphaTableStep = 64;

inline IndexPageHeader* IndexPageHead(Handle page) {
    return reinterpret_cast<IndexPageHeader*>(*page);
}
inline uint8_t* IndexPageEntryArea(Handle page) {
    return reinterpret_cast<uint8_t*>(*page) + kIndexPageHeaderSize;
}
// The alpha table size T of a page (0 for fixed-size keys).
int32_t IndexPageTableSize(Handle page);
// The offset of entry n (1-based) from the start of the entry data (after the alpha table).
int32_t IndexEntryOffset(Handle page, int32_t n);
// The address of entry n, by the page's key type; for a key type without an entry layout the
// start of the entry area. Valid until the block moves.
uint8_t* IndexEntryAddress(Handle page, int32_t n);
// The size of the entry stored at an address of a page of that key type.
int32_t IndexStoredEntrySize(const uint8_t* entry, uint8_t keyType);
// 8 + D + 4n of the page.
int32_t IndexPageImageSize(Handle page);

// Swaps every entry of the page (record number, child, key by type) in place, entry by entry.
void SwapIndexPageEntries(Handle page, uint8_t keyType);

// --- page images ---

// Checks a page image (in the file's order) against rules P1 to P5: 0 or -10501.
// imageBytes is what the buffer holds of it; spaceSize the size of its space in the
// page-address table.
[[nodiscard]] OSErr CheckIndexPageImage(const uint8_t* image, int32_t imageBytes, bool native,
                                        uint8_t keyType, int32_t capacity, int32_t pageCount,
                                        int32_t spaceSize);
// The cache block of a page built from an image that passed the check: kind 7, entries in host
// order, the alpha offset table from the image's offsets (T = 2 + 2n); header: disk address and
// size, key type, usage 0, use count 0, flags 0. roundUp raises the block to a multiple of
// 512 bytes. Null with -108 without memory.
Handle NewIndexPageFromImage(const uint8_t* image, bool native, uint8_t keyType,
                             DataAddress address, bool roundUp);
// Entry n (1 to the key count) of an image that passed CheckIndexPageImage, into r: what
// GetIndexEntry answers of the page NewIndexPageFromImage makes of it, without making the page.
void GetIndexImageEntry(const uint8_t* image, bool native, uint8_t keyType, int32_t n,
                        IndexKeyRecord* r);
// The page's image in the file's order into out (IndexPageImageSize bytes); the page itself
// does not change.
void StoreIndexPageImage(Handle page, bool native, uint8_t* out);

// The answers of the "StopIndexing" dialog: "bContinue", "bStop", "bStopAll".
enum class StopIndexingAnswer : uint8_t { kContinue, kStop, kStopAll };

// The built-in dialogs install the dialog; until then (and headless) nothing is shown and the
// build goes on.
class IIndexStopDialog {
public:
    virtual StopIndexingAnswer AskStopIndexing();

protected:
    ~IIndexStopDialog() = default;
};
void SetIndexStopDialog(IIndexStopDialog* dialog);
IIndexStopDialog& IndexStopDialog();

// The maintenance engine's sort, which the sorted build takes its keys from. The maintenance
// engine installs it; until then no table can be sorted and builds run record by record.
class IIndexSortServices {
public:
    // Selects every record of table t and puts the running process's selection of t into the
    // order of field's index keys (the exact key comparison, then the record number); answers in
    // *keys a block of IndexKeyRecord elements (storage/Indexes.h: record, child -1,
    // key) in that same order, one per selected record, its element size in *elementSize, and
    // whether the block is a Memory Manager handle (true) or a cache block (false). False, with
    // nothing to free, when the table is empty, the sort failed or the user stopped.
    virtual bool SortTableByField(DataFileContext& db, int16_t t, int16_t field, Handle* keys,
                                  bool* heapBlock, int32_t* elementSize);

protected:
    ~IIndexSortServices() = default;
};
void SetIndexSortServices(IIndexSortServices* services);
IIndexSortServices& IndexSortServices();

// The body of the index-building process on the open data file; ends its process.
void IndexBuilderMain();
// Comparison codes of CompareKeyWithEntry.
constexpr uint8_t kKeyEqual = 0;
constexpr uint8_t kKeyGreater = 1; // the key value is greater than the entry
constexpr uint8_t kKeySmaller = 2;

// The size entry r takes on a page of the key type: alpha (length + 10) & ~1, the fixed sizes,
// 8 for a type without an entry layout.
int32_t IndexRecordEntrySize(const IndexKeyRecord& r, uint8_t keyType);
// The key record of a key value (alpha keys cut to 80 characters) with record and child.
void MakeIndexKeyRecord(const IndexKeyValue& value, int32_t record, int32_t child,
                        IndexKeyRecord* out);
// The key value of an entry's key.
void IndexKeyValueOfRecord(const IndexKeyRecord& r, uint8_t keyType, IndexKeyValue* out);

// Compares a key value with an entry's key record: 0 equal, 1 the value is greater, 2 smaller.
// By the value's type: alpha with the exact flag through the text comparison in its sort mode
// (value, entry); without it through the comparison of names (entry, value) with 1 and 2
// exchanged. Reals exactly, or without the flag equal within the comparison tolerance. Dates
// by DatesEqual and DateOnOrAfter (value, entry). Boolean and integer as signed 16-bit, long
// integer and time as signed 32-bit values, 64-bit integers through the 64-bit comparison. Any
// other type: equal. When the keys are equal and record is not -1, the record numbers decide.
uint8_t CompareKeyWithEntry(const IndexKeyValue& value, const IndexKeyRecord& entry, int32_t record,
                            bool exact);

// A field index definition of table t: kind 3, first field, depth 0, the rest 0.
IndexDefinition MakeIndexDefinition(int16_t table, int16_t firstField);

// Queues the creation of the index of field of descriptor d (a table's or a subtable's of the
// context's table list): false when the same definition is already queued or being built, when
// no table leads to d, or when the queue cannot grow (the memory error is the last error).
[[nodiscard]] bool QueueIndexCreation(DataFileContext& db, Handle d, int16_t field,
                                      int16_t requester, int16_t fill, uint8_t sortedAllowed);

// Queues creation jobs for the fields of d and of its subtables that are marked indexed and being
// built and are of a key type. definition is the one under construction (the table number and
// the steps that led to d); it is given back as it came.
void QueueMarkedIndexes(DataFileContext& db, Handle d, IndexDefinition& definition);

int32_t IndexJobCount(const DataFileContext& db);
// Job i (1-based), or null.
const IndexJob* GetIndexJob(const DataFileContext& db, int32_t i);
// Empties the queue and frees its handle.
void DisposeIndexJobs(DataFileContext& db);

// Queues the deletion of index n (1 to the index count; any other number queues nothing): a
// create job for the same definition that has not started is removed instead of running; a
// deletion already queued or running for it keeps the queue as it is. When n is the index being
// built, the build is told to stop (the builder's cancel flag). False when nothing could be
// queued (the number, or the queue cannot grow: the memory error is the last error).
[[nodiscard]] bool QueueIndexDeletion(DataFileContext& db, int16_t n);

// The table (or subtable) descriptor and field a field-index definition names: for kind 3 the
// descriptor of the definition's table (given when the table number is 0), then one subtable
// step per path entry; false (field 0) for another kind or a path that leads nowhere.
bool ResolveIndexDefinition(DataFileContext& db, const IndexDefinition& definition, Handle given,
                            Handle* descriptor, int16_t* field);

// The running process's index state; the scheduler keeps one per process
// (StorageProcessGlobals, storage/StorageServices.h).
struct IndexProcessState {
    int16_t fCurrentIndex;
    // 2N, from the descriptor.
    int16_t fCapacity;
    // The descriptor's page count, root and free-chain head as BeginIndexAccess found them.
    int32_t fPageCount;
    int32_t fRoot;
    int32_t fFreeHead;
    uint8_t fKeyType;
    // Read-ahead collects the pages before the wanted one.
    uint8_t fReadAheadDown;
    // Lookups are uncounted and lower the usage counter of pages found (down to 1).
    uint8_t fSequentialScan;
    uint8_t fPrivateMode;
    // An index error of the running operation was alerted.
    uint8_t fReported;
    uint8_t fSpare;
    // Memory Manager handles: the TransactionIndexState array (one per index), and the page
    // maps of the private trees: one 32-bit handle reference per index (0: none), each map a
    // handle of 32-bit page block references by page number - 262,144 (0: a free number).
    Handle fTransactionIndexes;
    Handle fTransactionPageMaps;
    // Indexes whose page maps fTransactionPageMaps holds.
    int32_t fTransactionMapCount;
};
extern IndexProcessState gIndexProcessState;

// False for an index number below 1 or above the descriptor count, for a descriptor whose half
// page size lies outside 32 to 128 (alerted as -10501), when the index is held by another
// process and no other process can run (the single-process services), or when the
// transaction's index records cannot grow (-108). Otherwise waits (yielding) while another
// process holds the index, takes it (use byte 16) and copies the descriptor into the process.
[[nodiscard]] bool BeginIndexAccess(DataFileContext& db, int16_t index);
// Gives the current index back (no index: nothing).
void EndIndexAccess(DataFileContext& db);
// The current index of the running process, 0 when none.
int16_t CurrentIndexNumber();
// The current index's descriptor, null when the process holds none.
IndexDescriptor* CurrentIndexDescriptor(DataFileContext& db);

// The engine's per-process search state (the scheduler keeps one copy per process:
// StorageProcessGlobals, storage/StorageServices.h).
struct IndexSearchProcessState {
    // The found-records bitmaps (null: none).
    Handle fFoundRecords;
    Handle fFoundTemporary;
    // Above 0: the most records a walk finds.
    int32_t fSearchLimit;
    // The walks report their progress to the progress window (else they only yield).
    uint8_t fWalkProgress;
    uint8_t fSpare[3];
};
extern IndexSearchProcessState gIndexSearchState;

// Frees both found-records bitmaps.
void FreeFoundRecordSets();
// Makes new, empty found-records bitmaps for table t (the temporary one only inside a
// transaction), freeing those held; false without memory (nothing held then).
[[nodiscard]] bool MakeFoundRecordSets(const DataFileContext& db, int16_t t);
// Sets the bit of record n in the found bitmaps (the temporary one from 18,000,000 on); a bit
// the bitmaps do not hold is left.
void AddRecordToFoundSets(int32_t n);
// Hands both bitmaps to the caller (either may be null) and forgets them.
void TakeFoundRecordSets(Handle* records, Handle* temporary);
void SetIndexSearchLimit(int32_t limit);
int32_t IndexSearchLimit();
void SetIndexWalkProgress(bool on);

// One search over the current index of table |t|: t > 0 makes two new found bitmaps (the second
// only inside a transaction; bitmaps the process still holds are freed first), t < 0 adds to
// the bitmaps present (made when missing). The low value chooses the walk: an array kind with
// no high value walks the index for the array's elements 1 to count, which must stand in
// ascending order; an alpha value of at least 2 characters whose first character is the
// wildcard walks every key for the pattern; anything else is a range from low to high (no high
// value: no upper bound; an undefined low value lies below every key), each bound inclusive
// unless its exclusive flag is set. Alpha bounds compare as names (the wildcard applies), reals
// within the comparison tolerance. With findFirst only the first member found is kept (its bit
// alone is set) and, for an alpha value, its stored key replaces the low value.
void SearchIndexIntoSet(DataFileContext& db, int16_t t, ValueCell* low, const ValueCell* high,
                        bool lowExclusive, bool highExclusive, bool findFirst);
// The same with key values as bounds (high null: no upper bound); answers the record a
// find-first search found, else -1.
int32_t SearchIndexKeysIntoSet(DataFileContext& db, int16_t t, IndexKeyValue* low,
                               const IndexKeyValue* high, bool lowExclusive, bool highExclusive,
                               bool findFirst);
// The array walk for the given keys, which must stand in ascending order.
void SearchIndexArrayIntoSet(DataFileContext& db, int16_t t, const IndexKeyValue* keys,
                             int32_t count);

// The first record of the value in the current index of table t, or -1; with copy and an alpha
// value, the stored key replaces the value. Inside a transaction through a find-first search
// (the found bitmaps are freed afterwards).
int32_t FindRecordByIndex(DataFileContext& db, ValueCell* value, int16_t t, bool copy);

// Adds the entry (key, record) to the current index.
void IndexInsertKey(DataFileContext& db, const IndexKeyValue& key, int32_t record);
// Removes one entry (key, record) from the current index; nothing when there is none.
void IndexDeleteKey(DataFileContext& db, const IndexKeyValue& key, int32_t record);

struct IndexTreeRuleBreak {
    std::string fRule; // "B1" … "B6"
    std::string fWhere;
    // The page where the rule was found broken (a link's target for B4 and B5), -1 when none.
    int32_t fPage = -1;
};
struct IndexTreeCensus {
    int32_t fPages = 0;
    int64_t fEntries = 0;
    // Levels of the tree (0 for an empty one).
    int32_t fDepth = 0;
    int32_t fFreePages = 0;
};
// Receives the entries of a tree in order.
using IndexEntryVisitor = void (*)(const IndexKeyRecord& entry, void* context);

// What the key-order check needs of a leaf page (left link and every entry's child -1) whose
// image passed CheckIndexPageImage, so that a caller need not keep the whole image: its entry
// count, its first and last entries, and whether each entry is not below the one before it.
struct IndexLeafSummary {
    int32_t fCount = 0;
    bool fRising = true;
    IndexKeyRecord fFirst{};
    IndexKeyRecord fLast{};
};
// The summary of an image that passed CheckIndexPageImage (capacity and page count of its
// index), by the comparison the check uses; false for an image that is not such a leaf, or of
// real keys (whose every entry the check compares with the bound on the right).
bool SummarizeIndexLeafImage(const uint8_t* image, bool native, uint8_t keyType,
                             IndexLeafSummary* out);

// A tree read from its stored page images, for the callers that read a data file themselves
// rather than through the page cache (the data check, the compaction's copy of index pages).
struct IndexImageTree {
    int16_t fIndex = 0;
    uint8_t fKeyType = 0;
    // 2N of the index, the page count and the root (-1: an empty tree).
    int32_t fCapacity = 0;
    int32_t fPageCount = 0;
    int32_t fRoot = -1;
    // The images are in the host's order, or in the other one.
    bool fNative = true;
    // Reads the image of page p (8 + D + 4n bytes, in the file's order) into image and the size of
    // its space into space; false when the page has no image that can be read.
    std::function<bool(int32_t p, std::vector<uint8_t>& image, int32_t& space)> fRead;
    // Optional: page p's image where the caller already holds it whole, read in place (its size
    // into bytes, the size of its space into space); null sends the read to fRead.
    std::function<const uint8_t*(int32_t p, int32_t& bytes, int32_t& space)> fView;
    // Optional: the summary of page p where the caller holds one (SummarizeIndexLeafImage of an
    // image that passed CheckIndexPageImage with this tree's capacity and page count, and fits
    // its space), checked in place of its image; null sends the page to fView and fRead.
    std::function<const IndexLeafSummary*(int32_t p)> fLeaf;
};
// Checks B1 over such a tree: every page's entries in (key, record) order, each page's entries
// between the entries on either side of its link in the page above, and so the last entry of a
// page below the first of the page that follows it, by the comparison the index's own searches
// use. The walk also stops at a link to a page outside the pages or reached twice (B4), a descent
// deeper than 12 levels (B5) and an image that cannot be read or breaks P1 to P5 (B6). True when
// the tree holds; else the first break, its page in found->fPage. The pages are made from the
// images outside the page table and freed at once: the cache's pages are neither read nor changed.
bool CheckIndexKeyOrder(DataFileContext& db, const IndexImageTree& tree, IndexTreeRuleBreak* found);

// Orders the running process's current selection of table t by the index of field (fields: the
// table's descriptor), ascending or descending; records of the selection without an entry are
// dropped. False, with the selection unchanged, when the field has no usable index or no bitmap
// could be made; false with an empty selection when the user stopped or a page failed. The
// table's selection change counter rises in every case.
[[nodiscard]] bool SortSelectionByIndex(DataFileContext& db, Handle fields, int16_t field,
                                        int16_t table, bool ascending);

// The modes of IndexStatistic.
constexpr int16_t kIndexStatisticSum = 1;
constexpr int16_t kIndexStatisticAverage = 2;
constexpr int16_t kIndexStatisticMaximum = 3;
constexpr int16_t kIndexStatisticMinimum = 4;

// The sum, average, maximum or minimum (mode 1 to 4) of index's keys of key type over the
// running process's selection of table. excluded (-1: none) is a record whose stored key is
// ignored and replaced by *value (the key in the form of the key type). 0 for an empty
// selection; alpha and date keys give no value (the result stays at its start: 0, or *value).
double IndexStatistic(DataFileContext& db, int16_t index, int16_t mode, uint8_t keyType,
                      int16_t table, int32_t excluded, const IndexKey* value);
