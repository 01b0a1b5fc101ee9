/*
 * Stores list items of one size side by side in a handle from gMemoryMgr, which must exist before
 * the first list is made. Positions count from 1, and 0 means no item. Insert makes room through
 * EnsureCapacity, while disposal and equality go back to the owning list through the hooks. The
 * iterator index at the end holds no list: each step is given the current count.
 */
#include "toolbox/core/VArrayList.h"

#include <cstdint>
#include <limits>

#include "toolbox/core/VMemoryMgr.h"

VArrayListItems::VArrayListItems(int32_t itemSize, VListItemHooks* hooks)
    : fItemSize(itemSize), fHooks(hooks) {
    // Without a handle now, the first growth makes one.
    fItems = gMemoryMgr->NewHandle(0, 0);
}

VArrayListItems::~VArrayListItems() {
    Release();
}

// Nulls the handle, so the list's destructor can call this and the storage's own destructor can
// follow without disposing twice.
void VArrayListItems::Release() {
    if (fItems) gMemoryMgr->DisposeHandle(fItems);
    fItems = nullptr;
    fCount = 0;
    fAllocated = 0;
}

char* VArrayListItems::Lock() const {
    return fItems ? gMemoryMgr->LockHandle(fItems) : nullptr;
}

void VArrayListItems::Unlock() const {
    if (fItems) gMemoryMgr->UnlockHandle(fItems);
}

bool VArrayListItems::EnsureCapacity(int32_t needed) {
    if (needed <= fAllocated) return true;
    // Needing 1 slot for 4-byte items allocates 11 slots, 44 bytes; the next resize comes with the
    // twelfth item.
    int64_t slots = int64_t{needed} + kArrayListSpareSlots;
    int64_t bytes = slots * fItemSize;
    if (bytes > std::numeric_limits<int32_t>::max()) return false;
    if (!fItems) {
        fItems = gMemoryMgr->NewHandleClear(static_cast<int32_t>(bytes), 0);
        if (!fItems) return false;
    } else if (!gMemoryMgr->SetHandleSizeClear(fItems, static_cast<int32_t>(bytes))) {
        return false;
    }
    fAllocated = static_cast<int32_t>(slots);
    return true;
}

bool VArrayListItems::Get(int32_t position, void* out) const {
    if (position < 1 || position > fCount) return false;
    char* slots = Lock();
    std::memcpy(out, slots + int64_t{position - 1} * fItemSize, fItemSize);
    Unlock();
    return true;
}

void VArrayListItems::Set(const void* item, int32_t position) {
    if (position < 1 || position > fCount) return;
    char* slots = Lock();
    std::memcpy(slots + int64_t{position - 1} * fItemSize, item, fItemSize);
    Unlock();
}

void VArrayListItems::Insert(const void* item, int32_t position) {
    if (position < 1) position = 1;
    if (position > fCount + 1) position = fCount + 1;
    if (fCount == std::numeric_limits<int32_t>::max() || !EnsureCapacity(fCount + 1)) return;
    // Locked only after the growth, which may have moved the block.
    char* slots = Lock();
    char* at = slots + int64_t{position - 1} * fItemSize;
    // With 5 items, inserting at 2 moves items 2 to 5, four of them, up one slot.
    if (position <= fCount)
        VMemoryMgr::MoveBlock(at, at + fItemSize, (fCount - position + 1) * fItemSize);
    std::memcpy(at, item, fItemSize);
    Unlock();
    ++fCount;
}

void VArrayListItems::Delete(int32_t position, bool keep) {
    if (position < 1 || position > fCount) return;
    char* slots = Lock();
    char* at = slots + int64_t{position - 1} * fItemSize;
    // Disposal comes before the move, which overwrites these bytes.
    if (!keep) fHooks->DisposeItemBytes(at);
    if (position < fCount)
        VMemoryMgr::MoveBlock(at + fItemSize, at, (fCount - position) * fItemSize);
    --fCount;
    Unlock();
}

void VArrayListItems::DeleteAll(bool keep) {
    if (!keep && fCount > 0) {
        char* slots = Lock();
        for (int32_t position = fCount; position >= 1; --position)
            fHooks->DisposeItemBytes(slots + int64_t{position - 1} * fItemSize);
        Unlock();
    }
    // Emptied but kept, so the next growth resizes this handle.
    if (fItems) gMemoryMgr->SetHandleSize(fItems, 0);
    fCount = 0;
    fAllocated = 0;
}

// The first match, or 0. Callers build on that 0: GetNext of a missing item reads position 1, the
// first item.
int32_t VArrayListItems::FindPos(const void* item) const {
    if (fCount == 0) return 0;
    int32_t found = 0;
    char* slots = Lock();
    for (int32_t position = 1; position <= fCount; ++position) {
        if (fHooks->EqualItems(slots + int64_t{position - 1} * fItemSize, item)) {
            found = position;
            break;
        }
    }
    Unlock();
    return found;
}

// With 3 items the answers run 1, 2, 3, 0 and then 1 again, since 0 is below the count.
int32_t VArrayIteratorIndex::Next(int32_t count) {
    if (fIndex == -1) return First(count);
    if (fIndex < count) return ++fIndex;
    fIndex = 0;
    return 0;
}

int32_t VArrayIteratorIndex::Current(int32_t count) {
    if (fIndex == -1) return First(count);
    // The list may have become shorter than the index.
    return fIndex <= count ? fIndex : 0;
}

int32_t VArrayIteratorIndex::Previous(int32_t count) {
    if (fIndex == -1) return Last(count);
    if (fIndex > 1) {
        --fIndex;
        // In a list cut to 3 items, an index of 5 steps to 4 and answers 0, then steps to 3 and
        // answers 3.
        return fIndex <= count ? fIndex : 0;
    }
    // Unlike Next, stepping back from 0 stays at 0.
    fIndex = 0;
    return 0;
}

int32_t VArrayIteratorIndex::First(int32_t count) {
    fIndex = count > 0 ? 1 : 0;
    return fIndex;
}

int32_t VArrayIteratorIndex::Last(int32_t count) {
    fIndex = count > 0 ? count : 0;
    return fIndex;
}

// -1 means not started, so Next then begins at the first item and Previous at the last.
void VArrayIteratorIndex::Set(int32_t position, int32_t count) {
    if (position == -1)
        fIndex = -1;
    else if (position < 0 || position > count)
        fIndex = 0;
    else
        fIndex = position;
}
