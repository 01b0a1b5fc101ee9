/*
 * Keeps fixed-size elements packed in one memory-manager handle, with fCount elements in use out
 * of fCapacity slots. Additions enlarge the handle through SetCapacity and then look at the
 * capacity again, which shows whether the resize worked. Ordering and searching go through the
 * virtual CompareItems, which the subclasses at the end define for 32-bit and 16-bit values. A
 * resize can move the block, so element addresses are computed from the handle when needed, and
 * code that holds on to one while comparing elements works between Lock and Unlock.
 */
#include "toolbox/core/VArray.h"

#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

// Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
template <typename T> int32_t CompareValues(T a, T b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

} // namespace

// A zero or negative size or step would make every growth a no-op; both are at least 1.
VArray::VArray(int16_t elementSize, int16_t growStep, uint16_t flags)
    : fGrowStep(growStep > 0 ? growStep : 1), fElementSize(elementSize > 0 ? elementSize : 1),
      fFlags(flags) {
    // If this fails, the first SetCapacity tries again to make a block.
    fBlock = NewHandle(0);
}

VArray::~VArray() {
    if (fBlock) DisposeHandle(fBlock);
    fBlock = nullptr;
    fCount = 0;
}

bool VArray::SetCapacity(int64_t capacity) {
    // Worked out in 64 bits so that a large count cannot wrap before the limit check.
    int64_t bytes = capacity * fElementSize;
    if (capacity < 0 || bytes > INT32_MAX) return false;
    if (!fBlock) {
        fBlock = NewHandle(static_cast<Size>(bytes));
        if (!fBlock) return false;
    } else {
        SetHandleSize(fBlock, static_cast<Size>(bytes));
        if (MemError() != noErr) return false;
    }
    // Changed only after the resize succeeded, so fCapacity never promises slots the block lacks.
    fCapacity = static_cast<int32_t>(capacity);
    return true;
}

// With 5 elements, 6 slots and a step of 4, reserving 3 needs 8 slots and asks for 12 with the
// step. A request that already fits adds no step.
void VArray::Reserve(int32_t n, bool withStep) {
    if (n < 0) return;
    int64_t needed = static_cast<int64_t>(fCount) + n;
    if (fCapacity >= needed) return;
    SetCapacity(needed + (withStep ? fGrowStep : 0));
}

int32_t VArray::Grow(int32_t n, bool clear) {
    if (n < 0) return -1;
    Reserve(n, false);
    // Reserve answers nothing, so a failure is recognized by the capacity still being too small.
    if (fCapacity < static_cast<int64_t>(fCount) + n) return -1;
    int32_t first = fCount;
    if (clear && n > 0) std::memset(ElementAt(first), 0, static_cast<size_t>(n) * fElementSize);
    fCount += n;
    return first;
}

int32_t VArray::Append(const void* element) {
    if (!element) return -1;
    // Grows by a whole step, so with a step of 8 only one append in eight resizes the block.
    if (fCount >= fCapacity) SetCapacity(static_cast<int64_t>(fCapacity) + fGrowStep);
    if (fCount >= fCapacity) return -1;
    std::memcpy(ElementAt(fCount), element, static_cast<size_t>(fElementSize));
    return fCount++;
}

// An index at or past the end appends and a negative one goes to the front. Sorted mode is not
// consulted here, so the caller must pick an index that keeps the order.
bool VArray::InsertAt(const void* element, int32_t index) {
    if (!element) return false;
    if (index >= fCount) return Append(element) >= 0;
    if (fCount >= fCapacity) SetCapacity(static_cast<int64_t>(fCapacity) + fGrowStep);
    if (fCount >= fCapacity) return false;
    if (index < 0) index = 0;
    // The source and destination overlap by all but one element, hence memmove.
    std::memmove(ElementAt(index + 1), ElementAt(index),
                 static_cast<size_t>(fCount - index) * fElementSize);
    std::memcpy(ElementAt(index), element, static_cast<size_t>(fElementSize));
    ++fCount;
    return true;
}

// The range lo to hi (exclusive) holds the places still possible. Searching 10, 20, 30 for 25
// tests 20, then 30, and ends at 2, the place to insert. Among equal elements it stops at
// whichever it meets first, not necessarily the lowest. The elements must be in ascending order.
int32_t VArray::BinarySearch(const void* element, bool* found) {
    *found = false;
    int32_t lo = 0;
    int32_t hi = fCount;
    Lock();
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t r = CompareItems(element, ElementAt(mid));
        if (r < 0) {
            hi = mid;
        } else if (r == 0) {
            *found = true;
            lo = mid;
            break;
        } else {
            lo = mid + 1;
        }
    }
    Unlock();
    return lo;
}

// Sorted mode keeps duplicates: a new element goes in at the position of the equal one found,
// pushing that one up.
int32_t VArray::Add(const void* element) {
    if (!(fFlags & kArraySorted)) return Append(element);
    if (!element) return -1;
    bool found;
    int32_t position = BinarySearch(element, &found);
    return InsertAt(element, position) ? position : -1;
}

// Meant for 4-byte elements, because Append and InsertAt copy fElementSize bytes starting at the
// value.
int32_t VArray::AddLong(int32_t value) {
    return Add(&value);
}

bool VArray::GetItem(int32_t index, void* destination) const {
    if (index < 0 || index >= fCount || !destination) return false;
    std::memcpy(destination, ElementAt(index), static_cast<size_t>(fElementSize));
    return true;
}

// The block keeps its size, so the freed slot serves the next addition without a resize.
void VArray::DeleteItem(int32_t index) {
    if (index < 0 || index >= fCount) return;
    std::memmove(ElementAt(index), ElementAt(index + 1),
                 static_cast<size_t>(fCount - index - 1) * fElementSize);
    --fCount;
}

void VArray::DeleteItems(int32_t index, int32_t n) {
    if (index < 0 || index >= fCount) return;
    // Subtracting from fCount avoids the overflow that index + n could give for a huge n.
    if (n > fCount - index) n = fCount - index;
    if (n <= 0) return;
    std::memmove(ElementAt(index), ElementAt(index + n),
                 static_cast<size_t>(fCount - index - n) * fElementSize);
    fCount -= n;
}

void VArray::DeleteLast() {
    if (GetCount() > 0) DeleteItem(GetCount() - 1);
}

void VArray::RemoveAll() {
    if (fBlock) {
        // One HUnlock is enough at any nesting depth, since only the outermost Lock called HLock.
        if (fLockCount > 0) HUnlock(fBlock);
        SetHandleSize(fBlock, 0);
    }
    fCount = 0;
    fCapacity = 0;
    fLockCount = 0;
}

// Unsorted arrays answer the lowest matching index; sorted ones may answer any of several equal
// elements.
int32_t VArray::Find(const void* element) {
    if (!element) return -1;
    if (fFlags & kArraySorted) {
        bool found;
        int32_t position = BinarySearch(element, &found);
        return found ? position : -1;
    }
    int32_t result = -1;
    Lock();
    for (int32_t i = 0; i < fCount; ++i) {
        if (CompareItems(ElementAt(i), element) == 0) {
            result = i;
            break;
        }
    }
    Unlock();
    return result;
}

bool VArray::CopyFrom(VArray* other) {
    if (!other || other->fElementSize != fElementSize) return false;
    if (other == this) return true;
    // The old elements go first, so a failed growth leaves this array empty rather than restored.
    // The flags and grow step stay this array's own.
    RemoveAll();
    int32_t n = other->GetCount();
    if (n <= 0) return true;
    if (Grow(n, false) < 0) return false;
    Lock();
    other->Lock();
    std::memcpy(GetDataPtr(), other->GetDataPtr(), static_cast<size_t>(n) * fElementSize);
    other->Unlock();
    Unlock();
    return true;
}

int32_t VArray::GetCount() const {
    return fCount;
}

void VArray::Lock() {
    if (!fBlock) return;
    if (fLockCount++ == 0) HLock(fBlock);
}

void VArray::Unlock() {
    if (!fBlock || fLockCount == 0) return;
    if (--fLockCount == 0) HUnlock(fBlock);
}

void VArray::Sort(bool ascending) {
    Lock();
    if (fCount > 0) {
        if (ascending)
            SortAscending(0, fCount);
        else
            SortDescending(0, fCount);
    }
    Unlock();
}

// The size of the whole block, spare slots included, which can exceed the elements in use.
int32_t VArray::GetByteSize() const {
    return fBlock ? GetHandleSize(fBlock) : 0;
}

// Placeholder order of the element addresses themselves; element classes override it.
int32_t VArray::CompareItems(const void* first, const void* second) const {
    return CompareValues(reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(second));
}

// Swaps through an 8-byte buffer, so any element size works without an allocation: 20 bytes go as
// 8, 8 and 4.
void VArray::SwapItems(int32_t a, int32_t b) {
    char* p = ElementAt(a);
    char* q = ElementAt(b);
    int32_t left = fElementSize;
    while (left > 0) {
        char tmp[8];
        size_t chunk = left < 8 ? static_cast<size_t>(left) : 8;
        std::memcpy(tmp, p, chunk);
        std::memcpy(p, q, chunk);
        std::memcpy(q, tmp, chunk);
        p += chunk;
        q += chunk;
        left -= static_cast<int32_t>(chunk);
    }
}

// Quick sort with element first as pivot; recursion takes the smaller part only, so the
// depth stays logarithmic.
void VArray::SortAscending(int32_t first, int32_t end) {
    if (first < 0) first = 0;
    if (end > fCount) end = fCount;
    Lock();
    while (end - first > 1) {
        // A raw address into the block, valid because the block is locked and the swaps below
        // leave the first slot alone.
        const char* pivot = ElementAt(first);
        int32_t j = first + 1;
        int32_t i = end - 1;
        for (;;) {
            while (j < end && CompareItems(ElementAt(j), pivot) <= 0)
                ++j;
            while (i > first && CompareItems(ElementAt(i), pivot) >= 0)
                --i;
            if (j >= i) break;
            SwapItems(j, i);
        }
        // Nothing was smaller than the pivot, so it is already in place and only the rest remains.
        if (i == first) {
            ++first;
            continue;
        }
        SwapItems(first, i);
        if (i - first < end - (i + 1)) {
            SortAscending(first, i);
            first = i + 1;
        } else {
            SortAscending(i + 1, end);
            end = i;
        }
    }
    Unlock();
}

// Mirrors SortAscending with both comparisons turned round. BinarySearch expects ascending order,
// so a kArraySorted array left like this can no longer be searched reliably.
void VArray::SortDescending(int32_t first, int32_t end) {
    if (first < 0) first = 0;
    if (end > fCount) end = fCount;
    Lock();
    while (end - first > 1) {
        const char* pivot = ElementAt(first);
        int32_t j = first + 1;
        int32_t i = end - 1;
        for (;;) {
            while (j < end && CompareItems(ElementAt(j), pivot) >= 0)
                ++j;
            while (i > first && CompareItems(ElementAt(i), pivot) <= 0)
                --i;
            if (j >= i) break;
            SwapItems(j, i);
        }
        if (i == first) {
            ++first;
            continue;
        }
        SwapItems(first, i);
        if (i - first < end - (i + 1)) {
            SortDescending(first, i);
            first = i + 1;
        } else {
            SortDescending(i + 1, end);
            end = i;
        }
    }
    Unlock();
}

void* VArray::GetDataPtr() const {
    return fBlock ? *fBlock : nullptr;
}

Handle VArray::DetachHandle() {
    // The caller receives the block unlocked, whatever the nesting depth was.
    if (fBlock && fLockCount > 0) HUnlock(fBlock);
    fLockCount = 0;
    if (fBlock && fCapacity != fCount)
        SetHandleSize(fBlock, static_cast<Size>(static_cast<int64_t>(fCount) * fElementSize));
    Handle block = fBlock;
    fCount = 0;
    fCapacity = 0;
    // Should this fail, the array is still usable: its next growth makes a block.
    fBlock = NewHandle(0);
    return block;
}

void VArray::AdoptHandle(Handle block) {
    // Adopting the block already held must not dispose it.
    if (fBlock && fBlock != block) DisposeHandle(fBlock);
    fBlock = block;
    fLockCount = 0;
    int32_t size = block ? GetHandleSize(block) : 0;
    if (size < 0) size = 0;
    // Leftover bytes are not counted: 10 bytes of 4-byte elements give 2. The order is not
    // checked, so a sorted array needs a block already in ascending order.
    fCount = fCapacity = size / fElementSize;
}

// Unsigned, so a reference of 0x80000000 or above sorts after the lower ones instead of before
// them.
int32_t VPtrArray::CompareItems(const void* first, const void* second) const {
    return CompareValues(LoadU32Native(first), LoadU32Native(second));
}

int32_t VLongArray::CompareItems(const void* first, const void* second) const {
    return CompareValues(LoadS32Native(first), LoadS32Native(second));
}

int32_t VWordArray::CompareItems(const void* first, const void* second) const {
    return CompareValues(LoadS16Native(first), LoadS16Native(second));
}
