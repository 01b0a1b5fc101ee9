// Zero-based arrays of fixed-size elements kept in one relocatable block of the memory
// manager, grown by a step fixed at construction.
#pragma once

#include "toolbox/core/VStreamableObject.h"

#include <kzmac/MacTypes.h>

#include <cstdint>

// Flag bit: keep the elements ordered on insertion and find them by binary search.
constexpr uint16_t kArraySorted = 0x0001;

class VArray : public VStreamableObject {
public:
    VArray(int16_t elementSize, int16_t growStep, uint16_t flags);
    ~VArray() override;
    VArray(const VArray&) = delete;
    VArray& operator=(const VArray&) = delete;

    // False when the element sizes differ; copying an array onto itself changes nothing.
    virtual bool CopyFrom(VArray* other);
    // In sorted mode the element goes to its place and the answer is that place; -1 on failure.
    virtual int32_t Add(const void* element);
    // Adds n elements (zero-filled when clear is set); the index of the first, -1 on failure.
    virtual int32_t Grow(int32_t n, bool clear);
    virtual bool InsertAt(const void* element, int32_t index);
    // False, leaving the destination alone, for an index outside the array.
    virtual bool GetItem(int32_t index, void* destination) const;
    virtual void DeleteItem(int32_t index);
    virtual void DeleteItems(int32_t index, int32_t n);
    virtual void DeleteLast();
    virtual void RemoveAll();
    virtual int32_t Find(const void* element);
    // Makes room for n more elements, plus one grow step when withStep is set; a failure
    // leaves the capacity as it was.
    virtual void Reserve(int32_t n, bool withStep);
    virtual int32_t GetCount() const;
    // Nested: the block is locked by the first Lock and unlocked by the last Unlock.
    virtual void Lock();
    virtual void Unlock();
    virtual void Sort(bool ascending);
    virtual int32_t GetByteSize() const;
    // 1, -1 or 0 as the first is greater, smaller or equal.
    virtual int32_t CompareItems(const void* first, const void* second) const;
    virtual int32_t Append(const void* element);
    // end is exclusive.
    virtual void SortAscending(int32_t first, int32_t end);
    virtual void SortDescending(int32_t first, int32_t end);

    int32_t AddLong(int32_t value);
    int32_t GetCapacity() const { return fCapacity; }
    // The address of element 0 while the block is locked; null without a block.
    void* GetDataPtr() const;
    // Hands the block, cut to the elements in use, to the caller and starts an empty one.
    Handle DetachHandle();
    // Takes over the block: its size fixes count and capacity.
    void AdoptHandle(Handle block);

protected:
    char* ElementAt(int32_t index) const {
        return *fBlock + static_cast<int64_t>(index) * fElementSize;
    }
    // Position of an equal element (found set) or where the element belongs.
    int32_t BinarySearch(const void* element, bool* found);
    // Resizes the block to hold capacity elements; false leaves everything as it was.
    bool SetCapacity(int64_t capacity);
    void SwapItems(int32_t a, int32_t b);

    int32_t fCount = 0;
    int32_t fCapacity = 0;
    Handle fBlock = nullptr;
    int16_t fGrowStep;
    int16_t fElementSize;
    int16_t fLockCount = 0;
    uint16_t fFlags;
};

// Elements are 32-bit references of arena addresses, compared as unsigned numbers.
class VPtrArray : public VArray {
public:
    VPtrArray(int16_t growStep, uint16_t flags) : VArray(4, growStep, flags) {}
    int32_t CompareItems(const void* first, const void* second) const override;
};

class VLongArray : public VArray {
public:
    VLongArray(int16_t growStep, uint16_t flags) : VArray(4, growStep, flags) {}
    int32_t CompareItems(const void* first, const void* second) const override;
};

class VWordArray : public VArray {
public:
    VWordArray(int16_t growStep, uint16_t flags) : VArray(2, growStep, flags) {}
    int32_t CompareItems(const void* first, const void* second) const override;
};
