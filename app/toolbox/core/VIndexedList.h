// A sparse table from 1-based indices to objects, kept as a tree of 256-entry pages whose
// depth follows the largest index the table must hold, and its iterator.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/VValue.h"

constexpr int32_t kIndexPageSlots = 256;
// 256 32-bit object or page references, then the number of them that are not null.
constexpr int32_t kIndexPageSize = 1028;
constexpr int32_t kIndexedListMaxDepth = 24;

struct IndexPage {
    uint32_t slots[kIndexPageSlots];
    int32_t used;
};
static_assert(sizeof(IndexPage) == kIndexPageSize);

class VIndexedList : public VValueMultiple {
public:
    explicit VIndexedList(int32_t largestIndex);
    // Copies the pages; both lists then point to the same objects. A copy that runs out of
    // memory is left empty.
    VIndexedList(const VIndexedList& other);
    VIndexedList& operator=(const VIndexedList&) = delete;
    ~VIndexedList() override;

    int32_t GetCount() const override { return fCount; }
    VItemRef* NewItemRef() override { return nullptr; }

    // Null for an empty entry and for an index the depth cannot address.
    VObject* GetItem(int32_t index) const;
    // 0; paramErr for an index outside 1 … capacity or an object outside the arena; the memory
    // manager's error when a page cannot be had. Nothing changes unless it answers 0.
    int32_t SetItem(VObject* object, int32_t index);
    void DeleteItem(int32_t index, bool keep);
    void DeleteAll(bool keep);
    bool IsEmpty() const { return fCount == 0; }
    int32_t GetCapacity() const;
    int32_t GetDepth() const { return fDepth; }

    // The restructurings answer as SetItem and change nothing unless they answer 0. An insert
    // that would push an object past the capacity, or a smaller depth that could no longer
    // address the highest object, is refused with paramErr.
    int32_t InsertRange(int32_t index, int32_t n);
    int32_t DeleteRange(int32_t index, int32_t n, bool keep);
    int32_t SetLargestIndex(int32_t largestIndex);

    static int32_t DepthFor(int32_t largestIndex);
    static int32_t CapacityFor(int32_t depth);

private:
    friend class VIndexedIterator;

    // The filled entry with the lowest index >= from; 0 when there is none.
    int32_t NextFilledIndex(int32_t from) const;
    // 0 for an empty list.
    int32_t HighestFilledIndex() const;
    enum class Remap { Same, Up, Down };
    int32_t Restructure(int32_t depth, Remap remap, int32_t index, int32_t n, bool keep);
    void Adopt(VIndexedList& other);

    int32_t fDepth;
    int32_t fCount = 0;
    IndexPage* fRoot = nullptr;
};

class VIndexedIterator : public VObject {
public:
    explicit VIndexedIterator(const VIndexedList* list) { Reset(list); }
    void Reset(const VIndexedList* list);
    VObject* Next();
    VObject* GetCurrent() const;
    // 1-based; 0 before the first step and after the end.
    int32_t GetIndex() const { return fPosition > 0 ? fPosition : 0; }

private:
    const VIndexedList* fList = nullptr;
    int32_t fPosition = 0; // -1 before the first step, 0 after the end
};
