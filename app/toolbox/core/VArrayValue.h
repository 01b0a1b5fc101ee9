// Value arrays: one-based elements packed in one relocatable handle, a current element, an
// optional kept-sorted order and groups of linked arrays that sort and grow together.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VValue.h"

class VString;

// The list kind that every value array hands to its base and to its group lists.
constexpr int16_t kArrayListKind = -1;
// Size hint of the element handle of a new array.
constexpr int32_t kArrayHandleHint = 64;
// Answer of Find when no element satisfies the search.
constexpr int32_t kNotFound = -1;

// Comparison codes of Find.
constexpr int32_t kFindEqual = 0;
constexpr int32_t kFindSmaller = 1;
constexpr int32_t kFindSmallerOrEqual = 2;
constexpr int32_t kFindGreater = -1;
constexpr int32_t kFindGreaterOrEqual = -2;

// Answers of the comparisons behind Find besides -1, 0 and 1.
constexpr int32_t kFindUnordered = 2;
constexpr int32_t kFindEmpty = 3;

class VArrayValue : public VValueMultiple {
public:
    ~VArrayValue() override;

    bool IsArray() const override;
    void Clear(int32_t index) override;

    int32_t GetCount() const override;
    // Value arrays make no item references.
    VItemRef* NewItemRef() override;
    // Grows to exactly n elements; shrinks the handle only with exact. A failed resize
    // leaves the array as it was.
    virtual void SetCount(int32_t n, bool exact);
    // The index of the first element from start that satisfies code with value, or -1.
    virtual int32_t Find(const VValue* value, int32_t start, bool forward, int32_t code) const = 0;
    // Takes the other array's elements; neither the group nor the kept-sorted flag.
    virtual void CopyFrom(VArrayValue* other);
    virtual void Sort(bool descending);
    virtual void Reverse();
    virtual VValueKind GetElementKind() const = 0;
    // order: count 0-based positions; element i + 1 receives what element order[i] + 1 held.
    // Anything but a permutation of the positions is refused.
    virtual void Reorder(const int32_t* order);
    virtual void MoveElements(int32_t source, int32_t destination, int32_t number);
    // Hooks of the arrays that own their elements.
    virtual void DuplicateElements();
    virtual void DisposeElements(int32_t index, int32_t number);
    // 1, 0, -1, or kCompareNotComparable; a and b point at elements in the handle.
    virtual int32_t CompareElements(const void* a, const void* b) const = 0;

    int32_t GetCurrentElement() const { return fCurrent; }
    void SetCurrentElement(int32_t index);
    bool IsKeptSorted() const { return fKeptSorted; }
    void SetKeptSorted(bool flag);
    void InsertElements(int32_t position, int32_t number, bool noResort);
    void DeleteElements(int32_t position, int32_t number);
    // Null leaves the group.
    void LinkTo(VArrayValue* other);
    VChainListPtrOf<VObject*>* GetGroup() const { return fGroup; }

    // Each answers the index of the new element (0 when it could not be added).
    int32_t AppendBoolean(bool value, bool growLinked);
    int32_t AppendWord(int16_t value, bool growLinked);
    int32_t AppendLong(int32_t value, bool growLinked);
    int32_t AppendString(const VString* value, bool growLinked);

    int32_t LoadFromStream(VStream* stream, uint32_t tag) override;
    int32_t SaveToStream(VStream* stream, uint32_t tag) override;

protected:
    VArrayValue(int32_t elementSize, int32_t initialCount);
    // The clone's construction: same elements (a duplicate handle), the current element its
    // last one, no group, the kept-sorted flag copied.
    explicit VArrayValue(const VArrayValue& source);
    VArrayValue& operator=(const VArrayValue&) = delete;

    // The position that index designates, or 0.
    int32_t Resolve(int32_t index) const {
        int32_t position = index == kCurrentElement ? fCurrent : index;
        return position >= 1 && position <= fCount ? position : 0;
    }
    // The element at position 1 … count (bit arrays: the byte holding it).
    char* ElementAt(int32_t position) const;
    char* Elements() const { return fHandle ? *fHandle + fHeaderSize : nullptr; }
    // Handle bytes that n elements take, or -1 when that is beyond a handle's reach.
    int64_t BytesFor(int64_t n) const;

    // Keeps the element handle in place while element addresses are held across calls that
    // may allocate; a lock held before stays.
    class ElementLock {
    public:
        explicit ElementLock(Handle handle)
            : fHandle(handle), fWasLocked(handle && gMemoryMgr->IsHandleLocked(handle)) {
            if (fHandle && !fWasLocked) gMemoryMgr->LockHandle(fHandle);
        }
        ~ElementLock() {
            if (fHandle && !fWasLocked) gMemoryMgr->UnlockHandle(fHandle);
        }
        ElementLock(const ElementLock&) = delete;
        ElementLock& operator=(const ElementLock&) = delete;

    private:
        Handle fHandle;
        bool fWasLocked;
    };

    // The search of Find: compare(position) answers the element against the searched value
    // (-1, 0, 1), kFindUnordered for an element no code accepts, kFindEmpty for an empty one.
    // The codes of strings name the element's side the other way round (invertCodes).
    template <typename Compare>
    int32_t FindWith(int32_t start, bool forward, bool scanForward, int32_t code, bool invertCodes,
                     Compare compare) const;
    // What every append does first; calls set with the current element set to the new one.
    template <typename Set> int32_t Append(bool growLinked, Set set);
    void ResortIfKept() {
        if (fKeptSorted) Sort(false);
    }

    // The stream forms of the typed arrays: the elements after the count; each answers the
    // load's result.
    virtual int32_t SaveElements(VStream* stream);
    virtual int32_t LoadElements(VStream* stream);
    // The least stream bytes that count elements take, for the length check of loading.
    virtual int64_t MinStreamBytes(int64_t count, VStream* stream) const;
    virtual bool HasStreamForm() const;

    int32_t fHeaderSize = 0;
    int32_t fElementSize;
    int32_t fAllocated = 0;
    int32_t fCount = 0;
    int32_t fCurrent = 0;
    Handle fHandle = nullptr;
    VChainListPtrOf<VObject*>* fGroup = nullptr;
    bool fKeptSorted = false;

private:
    // Exchanges two 0-based elements, their index entries and the current element.
    void Exchange(int32_t a, int32_t b, int32_t* indexList);
};

template <typename Compare>
int32_t VArrayValue::FindWith(int32_t start, bool forward, bool scanForward, int32_t code,
                              bool invertCodes, Compare compare) const {
    int32_t position = Resolve(start);
    if (fCount == 0 || position == 0) return kNotFound;
    if (fKeptSorted && code == kFindEqual && forward && start == 1) {
        int32_t low = 1, high = fCount;
        while (low <= high) {
            int32_t middle = low + (high - low) / 2;
            int32_t c = compare(middle);
            if (c == 0) return middle;
            // Empty elements sort first; an unordered one (a NaN) sorts last.
            if (c == 1 || c == kFindUnordered)
                high = middle - 1;
            else
                low = middle + 1;
        }
        return kNotFound;
    }
    if (code < kFindGreaterOrEqual || code > kFindSmallerOrEqual) return position;
    for (; position >= 1 && position <= fCount; position += scanForward ? 1 : -1) {
        int32_t c = compare(position);
        bool hit = false;
        if (c == kFindEmpty) {
            hit = code == kFindGreater || code == kFindGreaterOrEqual;
        } else if (c != kFindUnordered) {
            if (invertCodes) c = -c;
            switch (code) {
            case kFindEqual:
                hit = c == 0;
                break;
            case kFindSmaller:
                hit = c < 0;
                break;
            case kFindSmallerOrEqual:
                hit = c <= 0;
                break;
            case kFindGreater:
                hit = c > 0;
                break;
            default:
                hit = c >= 0;
                break;
            }
        }
        if (hit) return position;
    }
    return kNotFound;
}

template <typename Set> int32_t VArrayValue::Append(bool growLinked, Set set) {
    int32_t remembered = fCurrent;
    int32_t index = fCount + 1;
    if (index < 1) return 0;
    SetCount(index, false);
    if (fCount != index) return 0;
    fCurrent = index;
    if (growLinked && fGroup) {
        for (int32_t i = 1; i <= fGroup->GetCount(); ++i) {
            auto* member = static_cast<VArrayValue*>(fGroup->GetItem(i));
            if (!member || member == this) continue;
            int32_t e = member->fCount + 1;
            member->SetCount(e, false);
            if (e != index) member->MoveElements(index, index + 1, e - index);
        }
    }
    set();
    int32_t answer = fCurrent;
    fCurrent = remembered < fCount ? remembered : fCount;
    return answer;
}
