// Index descriptors: the data file keeps one 44-byte descriptor per index in an array whose
// address and count stand in the table directory's header; index numbers are 1-based positions
// in it. In memory the array is a handle of count x 44 bytes in host order (a file of the other
// order swaps each descriptor with template 49 on reading and before writing).
//
// IndexDescriptor (44 bytes):
//   0   page count (int32): page numbers handed out so far; the next new page number
//   4   root page (int32; -1 when the index holds no key)
//   8   head of the free-page chain (int32; -1 when empty)
//   12  key type (byte; 5 marks a deleted descriptor), 13 use byte (16 while in use)
//   14  data address of the page-address directory (2048 bytes)
//   18  in memory only: the cached page-address directory (handle reference)
//   22  in memory only: the array of cached page-address pages (handle reference)
//   26  flags: 0x40 descriptor changed, 0x80 page-address directory changed
//   27  half page size N
//   28  first field number, 30 table number, 32 subtable depth d, 34 five path field numbers
//       (int16 each)
//
// Rules the page-address tables rely on:
//   I1 the page count lies between 0 and 262,144 (page numbers 0 to 0x3FFFF).
//
// Page in the cache (IndexPage, kind 7), the header's first fields: usage counter (int16) at
// 0, disk address (int32) at 2, disk size (int16) at 6, use count (int16) at 8, key type at
// 10, flush pending at 11 (the page holds changes the flush has still to write), changed at 12.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFileLayout.h"

constexpr int32_t kIndexDescriptorSize = 44;
constexpr int32_t kMaxIndexPages = 262144;
constexpr int32_t kIndexPathLength = 5;
constexpr uint8_t kIndexDescriptorChanged = 0x40;
constexpr uint8_t kIndexDirectoryChanged = 0x80;
constexpr uint8_t kDeletedIndexKeyType = 5;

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

// Descriptor i (1-based) of an in-memory array, or null.
IndexDescriptor* GetIndexDescriptor(Handle descriptors, int32_t index);
int32_t IndexDescriptorCount(Handle descriptors);

// The usage counter and the flush-pending byte of a cached index page.
constexpr int32_t kIndexPageUsageAt = 0;
constexpr int32_t kIndexPageFlushPendingAt = 11;
// The usage counter goes back to this once it passes kIndexPageUsageLimit.
constexpr int16_t kIndexPageUsageRestart = 100;
constexpr int16_t kIndexPageUsageLimit = 32000;
