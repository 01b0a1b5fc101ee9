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
// (storage/tables/AddressTables.h) give each its data address and the size of its space (whole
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
// (CompareKeyWithEntry, storage/btree/IndexEntries.h); equal (key, record) pairs may stand side by
// side. All leaves lie at the same depth.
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
// (storage/btree/IndexTree.h).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "storage/file/DataFileLayout.h"
#include "toolbox/core/DateRecord.h"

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

// --- indexed fields (d: a table descriptor handle, storage/descriptors/TableDescriptors.h) ---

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
