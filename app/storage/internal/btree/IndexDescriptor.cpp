/*
 * Converts index descriptors and index pages between their file bytes and the forms held in
 * memory, and derives entry sizes and page capacities from the key type. A page image is a head,
 * the entries, then one 32-bit offset per key; in memory an alpha page has a table of 16-bit
 * offsets in front of its entries, while other types find entries by multiplication. An image has
 * to pass CheckIndexPageImage first, because NewIndexPageFromImage and GetIndexImageEntry use its
 * sizes and offsets unchecked. StoreIndexPageImage makes the way back, swapping bytes in the
 * output so that the cached page stays in host order.
 */
#include "storage/Indexes.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexEntries.h"
#include "toolbox/core/StoredFields.h"

// --- descriptors ---

void LoadIndexDescriptor(const uint8_t* b, IndexDescriptor* d) {
    // These offsets are the stored layout and must match StoreIndexDescriptor exactly. The single
    // bytes at 12 and 13 put the next long at 14, so the longs after them are not aligned to four
    // bytes.
    d->fPageCount = LoadS32Native(b + 0);
    d->fRoot = LoadS32Native(b + 4);
    d->fFreeHead = LoadS32Native(b + 8);
    d->fKeyType = b[12];
    d->fUse = b[13];
    d->fDirectory = LoadS32Native(b + 14);
    d->fCachedDirectory = LoadU32Native(b + 18);
    d->fCachedPages = LoadU32Native(b + 22);
    d->fFlags = b[26];
    d->fHalfPageSize = b[27];
    d->fFirstField = LoadS16Native(b + 28);
    d->fTable = LoadS16Native(b + 30);
    d->fDepth = LoadS16Native(b + 32);
    // The whole path array is stored whatever fDepth says; element 3, for instance, lies at 34 + 6
    // = 40.
    for (int i = 0; i < kIndexPathLength; ++i)
        d->fPath[i] = LoadS16Native(b + 34 + 2 * i);
}

void StoreIndexDescriptor(const IndexDescriptor& d, uint8_t* b) {
    Store32Native(b + 0, static_cast<uint32_t>(d.fPageCount));
    Store32Native(b + 4, static_cast<uint32_t>(d.fRoot));
    Store32Native(b + 8, static_cast<uint32_t>(d.fFreeHead));
    b[12] = d.fKeyType;
    b[13] = d.fUse;
    Store32Native(b + 14, static_cast<uint32_t>(d.fDirectory));
    Store32Native(b + 18, d.fCachedDirectory);
    Store32Native(b + 22, d.fCachedPages);
    b[26] = d.fFlags;
    b[27] = d.fHalfPageSize;
    Store16Native(b + 28, static_cast<uint16_t>(d.fFirstField));
    Store16Native(b + 30, static_cast<uint16_t>(d.fTable));
    Store16Native(b + 32, static_cast<uint16_t>(d.fDepth));
    for (int i = 0; i < kIndexPathLength; ++i)
        Store16Native(b + 34 + 2 * i, static_cast<uint16_t>(d.fPath[i]));
}

// The swap works in place, so it is done on a copy and the caller's bytes keep their file order.
// The descriptor is left untouched when an error is returned.
OSErr ReadIndexDescriptorBytes(const uint8_t* bytes, bool native, IndexDescriptor* descriptor) {
    uint8_t copy[kIndexDescriptorSize];
    std::memcpy(copy, bytes, sizeof copy);
    if (!native) {
        if (!IsSwapTemplateDefined(kSwapTemplateIndexDescriptor)) return kErrSwapTemplateFile;
        const OSErr err = SwapRecordToNative(kSwapTemplateIndexDescriptor, copy, 1, nullptr,
                                             kIndexDescriptorSize);
        if (err != noErr) return err;
    }
    LoadIndexDescriptor(copy, descriptor);
    return noErr;
}

// The host-order form is stored first and then swapped where it lies. After an error, bytes has
// already been overwritten and must not go to the file.
OSErr WriteIndexDescriptorBytes(const IndexDescriptor& descriptor, bool native, uint8_t* bytes) {
    StoreIndexDescriptor(descriptor, bytes);
    if (native) return noErr;
    if (!IsSwapTemplateDefined(kSwapTemplateIndexDescriptor)) return kErrSwapTemplateFile;
    return SwapRecordToFile(kSwapTemplateIndexDescriptor, bytes, 1, nullptr, kIndexDescriptorSize);
}

int32_t IndexDescriptorCount(Handle descriptors) {
    return descriptors && *descriptors ? GetHandleSize(descriptors) / kIndexDescriptorSize : 0;
}

// Indexes count from 1; 0, negative numbers and numbers past the end give a null pointer. The
// result points into the handle's block, so it must not be kept across anything that can move that
// block.
IndexDescriptor* GetIndexDescriptor(Handle descriptors, int32_t index) {
    if (index < 1 || index > IndexDescriptorCount(descriptors)) return nullptr;
    return reinterpret_cast<IndexDescriptor*>(*descriptors) + (index - 1);
}

// --- key types ---

int32_t IndexFixedEntrySize(uint8_t keyType) {
    // Sizes include the 8 bytes of record number and child: a date is 8 + 6 = 14, a real 8 + 10 =
    // 18. Zero means no fixed size, which covers alpha as well as unknown types.
    switch (keyType) {
    case kKeyTypeReal:
        return 18;
    case kKeyTypeDate:
        return 14;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        return 10;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        return 12;
    case kKeyTypeInteger64:
        return 16;
    default:
        return 0;
    }
}

bool HasIndexEntryLayout(uint8_t keyType) {
    return keyType == kKeyTypeAlpha || IndexFixedEntrySize(keyType) > 0;
}

// The range test comes first, so the type is not asked for a field number outside the descriptor.
bool IsFieldTypeIndexable(Handle d, int32_t n) {
    return n >= 1 && n <= DescriptorFieldCount(d) && IsIndexableFieldType(GetFieldType(d, n));
}

// A field whose index is still being built answers -1 like an unindexed one, so callers do not
// take a half-filled tree for a usable index.
int16_t GetFieldIndexNumber(Handle d, int32_t n) {
    if (!IsFieldTypeIndexable(d, n)) return -1;
    const uint8_t attributes = FieldAttributes(d, n);
    if (!(attributes & kFieldIndexed) || (attributes & kFieldIndexBeingBuilt)) return -1;
    return FieldIndexNumber(d, n);
}

int32_t IndexPageCapacity(uint8_t keyType, int32_t alphaLength) {
    const int32_t e =
        keyType == kKeyTypeAlpha
            ? IndexAlphaEntrySize(std::clamp(alphaLength, int32_t{0}, kIndexAlphaKeyMax))
            : IndexFixedEntrySize(keyType);
    // A type without an entry layout gets the lower limit.
    if (e == 0) return 128;
    // An entry costs e + 4 bytes in an image, its own size plus a 32-bit offset. A real gives 4088
    // / 22 = 185, made even as 184; a 10-byte entry gives 292, held to 256; an 80-character alpha
    // gives 43, raised to 128. The result must be even because a page holds 2N keys.
    int32_t capacity = std::clamp(4088 / (e + 4), int32_t{128}, int32_t{256});
    if (capacity % 2 != 0) --capacity;
    return capacity;
}

int64_t IndexKeyInteger64(const IndexKey& key) {
    // The high half comes first. The low half is made unsigned before widening, or its sign would
    // spread over the high half: the words 0 and -1 must give 4294967295, not -1.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(key.fLong64[0])) << 32 |
                                static_cast<uint32_t>(key.fLong64[1]));
}

void SetIndexKeyInteger64(IndexKey* key, int64_t value) {
    key->fLong64[0] = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    key->fLong64[1] = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
}

// --- pages in the cache ---

namespace {

// The size of a stored entry of a type without a fixed size and without a length byte.
constexpr int32_t kBareEntrySize = kIndexEntryHeadSize;

int32_t FixedOrBareSize(uint8_t keyType) {
    const int32_t e = IndexFixedEntrySize(keyType);
    return e > 0 ? e : kBareEntrySize;
}

// Swapping twice restores the entry, so the same function serves both directions. Alpha text falls
// to the default, since single bytes have no order to change.
void SwapEntryBytes(uint8_t* entry, uint8_t keyType) {
    SwapLong(entry);
    SwapLong(entry + 4);
    switch (keyType) {
    case kKeyTypeDate:
        SwapShort(entry + 8);
        SwapShort(entry + 10);
        SwapShort(entry + 12);
        break;
    case kKeyTypeBoolean:
    case kKeyTypeInteger:
        SwapShort(entry + 8);
        break;
    case kKeyTypeLongInteger:
    case kKeyTypeTime:
        SwapLong(entry + 8);
        break;
    default:
        break;
    }
}

int16_t Load16(const uint8_t* p, bool native) {
    return native ? LoadS16Native(p) : static_cast<int16_t>(__builtin_bswap16(LoadU16Native(p)));
}
int32_t Load32(const uint8_t* p, bool native) {
    return native ? LoadS32Native(p) : static_cast<int32_t>(__builtin_bswap32(LoadU32Native(p)));
}
void Store16(uint8_t* p, int32_t v, bool native) {
    const auto u = static_cast<uint16_t>(v);
    Store16Native(p, native ? u : __builtin_bswap16(u));
}
void Store32(uint8_t* p, int32_t v, bool native) {
    const auto u = static_cast<uint32_t>(v);
    Store32Native(p, native ? u : __builtin_bswap32(u));
}

// Page numbers start at 0 and -1 stands for no child, so pageCount itself is already out of range.
bool ChildOk(int32_t child, int32_t pageCount) {
    return child == -1 || (child >= 0 && child < pageCount);
}

} // namespace

int32_t IndexPageTableSize(Handle page) {
    return IndexPageHead(page)->fKeyType == kKeyTypeAlpha ? LoadS16Native(IndexPageEntryArea(page))
                                                          : 0;
}

// The offset counts from the first entry, not from the start of the page, so it stays right when
// the alpha table in front grows. Entries count from 1.
int32_t IndexEntryOffset(Handle page, int32_t n) {
    const uint8_t keyType = IndexPageHead(page)->fKeyType;
    if (keyType == kKeyTypeAlpha) return LoadS16Native(IndexPageEntryArea(page) + 2 * n);
    return (n - 1) * FixedOrBareSize(keyType);
}

uint8_t* IndexEntryAddress(Handle page, int32_t n) {
    return IndexPageEntryArea(page) + IndexPageTableSize(page) + IndexEntryOffset(page, n);
}

// The length byte is taken as stored, without the cut to 80 characters, so the largest result is
// the size for 255.
int32_t IndexStoredEntrySize(const uint8_t* entry, uint8_t keyType) {
    if (keyType == kKeyTypeAlpha)
        return IndexAlphaEntrySize(std::min<int32_t>(entry[kIndexEntryHeadSize], 255));
    return FixedOrBareSize(keyType);
}

// Offsets are counted for fixed-size keys too: ten integer keys take the head, 100 bytes of
// entries and 40 bytes of offsets.
int32_t IndexPageImageSize(Handle page) {
    const IndexPageHeader* h = IndexPageHead(page);
    return kIndexImageHeadSize + h->fDataSize + 4 * h->fKeyCount;
}

void SwapIndexPageEntries(Handle page, uint8_t keyType) {
    const int32_t n = IndexPageHead(page)->fKeyCount;
    for (int32_t i = 1; i <= n; ++i)
        SwapEntryBytes(IndexEntryAddress(page, i), keyType);
}

// --- page images ---

OSErr CheckIndexPageImage(const uint8_t* image, int32_t imageBytes, bool native, uint8_t keyType,
                          int32_t capacity, int32_t pageCount, int32_t spaceSize) {
    // The checks run from the outside in, so that a size is proved before a later read depends on
    // it.
    constexpr OSErr kDamaged = -10501;
    if (imageBytes < kIndexImageHeadSize) return kDamaged;
    const int32_t d = Load16(image, native);
    const int32_t n = Load16(image + 2, native);
    if (n < 0 || n > capacity) return kDamaged; // P1
    if (d < 0) return kDamaged;                 // P2
    // The image must fit both the space it occupies in the file and the bytes at hand.
    const int64_t size = int64_t{kIndexImageHeadSize} + d + int64_t{4} * n;
    if (size > spaceSize || size > imageBytes) return kDamaged;          // P2
    if (!ChildOk(Load32(image + 4, native), pageCount)) return kDamaged; // P5
    const uint8_t* entries = image + kIndexImageHeadSize;
    const uint8_t* offsets = entries + d;
    if (keyType == kKeyTypeAlpha) {
        // Alpha entries must lie end to end in key order, without gaps or overlaps: entries of 12
        // and 14 bytes need the offsets 0 and 12 and a data size of 26.
        int32_t at = 0;
        for (int32_t i = 0; i < n; ++i) {
            if (Load32(offsets + 4 * i, native) != at) return kDamaged; // P4
            // The length byte must lie inside the data before it is read, and the whole entry
            // before its child is read.
            if (at + kIndexEntryHeadSize + 1 > d) return kDamaged;
            const int32_t length = entries[at + kIndexEntryHeadSize];
            if (length > kIndexAlphaKeyMax) return kDamaged;
            const int32_t entrySize = IndexAlphaEntrySize(length);
            if (at + entrySize > d) return kDamaged;
            if (!ChildOk(Load32(entries + at + 4, native), pageCount)) return kDamaged; // P5
            at += entrySize;
        }
        if (at != d) return kDamaged;
    } else {
        const int32_t e = FixedOrBareSize(keyType);
        if (int64_t{n} * e != d) return kDamaged; // P3
        // The offsets of fixed-size keys are not read: entries are found by multiplication.
        for (int32_t i = 0; i < n; ++i)
            if (!ChildOk(Load32(entries + i * e + 4, native), pageCount)) return kDamaged; // P5
    }
    return noErr;
}

Handle NewIndexPageFromImage(const uint8_t* image, bool native, uint8_t keyType,
                             DataAddress address, bool roundUp) {
    const int32_t d = Load16(image, native);
    const int32_t n = Load16(image + 2, native);
    const bool alpha = keyType == kKeyTypeAlpha;
    // The table's first slot holds its own size in bytes and slot n the offset of entry n. With
    // roundUp the block gets slack at its end, which later insertions can use without a resize.
    const int32_t table = alpha ? kIndexAlphaTableStart + 2 * n : 0;
    int32_t bytes = kIndexPageHeaderSize + table + d;
    if (roundUp) bytes = (bytes + kIndexPageBlock - 1) / kIndexPageBlock * kIndexPageBlock;
    Handle page = CacheNewHandle(bytes, kCacheKindIndexPage);
    if (!page) return nullptr;
    std::memset(*page, 0, size_t(kIndexPageHeaderSize));
    IndexPageHeader* h = IndexPageHead(page);
    h->fUsage = 0;
    h->fDiskAddress = address;
    h->fDiskSize = static_cast<int16_t>(kIndexImageHeadSize + d + 4 * n);
    h->fUseCount = 0;
    h->fKeyType = keyType;
    h->fDataSize = static_cast<int16_t>(d);
    h->fKeyCount = static_cast<int16_t>(n);
    h->fLeftChild = Load32(image + 4, native);
    uint8_t* area = IndexPageEntryArea(page);
    if (alpha) {
        // The 32-bit offsets of the image become 16-bit slots; their values need no adjusting
        // because both count from the first entry.
        Store16Native(area, static_cast<uint16_t>(table));
        for (int32_t i = 1; i <= n; ++i)
            Store16Native(area + 2 * i,
                          static_cast<uint16_t>(
                              Load32(image + kIndexImageHeadSize + d + 4 * (i - 1), native)));
    }
    std::memcpy(area + table, image + kIndexImageHeadSize, size_t(d));
    // This must follow the header, table and data, since the entry addresses are worked out from
    // the key type, key count and table just stored.
    if (!native) SwapIndexPageEntries(page, keyType);
    return page;
}

// Reads one entry straight from an image without making a page. n counts from 1 and is not checked
// here.
void GetIndexImageEntry(const uint8_t* image, bool native, uint8_t keyType, int32_t n,
                        IndexKeyRecord* r) {
    const int32_t d = Load16(image, native);
    const uint8_t* entries = image + kIndexImageHeadSize;
    const int32_t at = keyType == kKeyTypeAlpha ? Load32(entries + d + 4 * (n - 1), native)
                                                : (n - 1) * FixedOrBareSize(keyType);
    const uint8_t* entry = entries + at;
    if (native) {
        DecodeIndexEntry(entry, keyType, r);
        return;
    }
    // The entry in host order, as the page holds it.
    uint8_t copy[IndexAlphaEntrySize(255)];
    // The entry can be measured before swapping because an alpha length is a single byte. The copy
    // leaves the image in file order.
    std::memcpy(copy, entry, size_t(IndexStoredEntrySize(entry, keyType)));
    SwapEntryBytes(copy, keyType);
    DecodeIndexEntry(copy, keyType, r);
}

// out must have room for IndexPageImageSize bytes.
void StoreIndexPageImage(Handle page, bool native, uint8_t* out) {
    const IndexPageHeader* h = IndexPageHead(page);
    const int32_t d = h->fDataSize;
    const int32_t n = h->fKeyCount;
    const uint8_t keyType = h->fKeyType;
    Store16(out, d, native);
    Store16(out + 2, n, native);
    Store32(out + 4, h->fLeftChild, native);
    uint8_t* entries = out + kIndexImageHeadSize;
    std::memcpy(entries, IndexPageEntryArea(page) + IndexPageTableSize(page), size_t(d));
    uint8_t* offsets = entries + d;
    for (int32_t i = 1; i <= n; ++i) {
        // The offset comes from the page, which stays in host order, so swapping the copied
        // entries does not disturb it. Fixed-size keys get their computed offsets written as well.
        const int32_t at = IndexEntryOffset(page, i);
        Store32(offsets + 4 * (i - 1), at, native);
        if (!native) SwapEntryBytes(entries + at, keyType);
    }
}
