/*
 * Copies index descriptors between packed bytes and the struct, both in host order, and finds a
 * descriptor by number in a handle-held array. The count comes from the handle's size, and the
 * lookup relies on it for its upper bound.
 */
#include "storage/IndexDescriptor.h"

#include <kzmac/MacMemory.h>

#include "toolbox/core/StoredFields.h"

// The offsets must match the store routine and the packed struct: the five path numbers start at
// 34 and end at 34 + 2 x 5 = 44.
void LoadIndexDescriptor(const uint8_t* b, IndexDescriptor* d) {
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

int32_t IndexDescriptorCount(Handle descriptors) {
    // A partial descriptor at the end is not counted: 100 bytes give 2.
    return descriptors && *descriptors ? GetHandleSize(descriptors) / kIndexDescriptorSize : 0;
}

IndexDescriptor* GetIndexDescriptor(Handle descriptors, int32_t index) {
    if (index < 1 || index > IndexDescriptorCount(descriptors)) return nullptr;
    // The result points into a relocatable block, so it holds only until that block moves or is
    // resized. Descriptor 3 lies at byte 88.
    return reinterpret_cast<IndexDescriptor*>(*descriptors) + (index - 1);
}
