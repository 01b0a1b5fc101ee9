// The list protocol shared by the array and chain lists, and the iterator protocol.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "toolbox/core/VValue.h"

// The item that lists and iterators answer where there is none: all zero bytes.
template <typename T> T NullItemOf() {
    static_assert(std::is_trivially_copyable_v<T>, "list items are kept as byte images");
    T item;
    std::memset(static_cast<void*>(&item), 0, sizeof(T));
    return item;
}

// Positions are 1-based with 0 for none; out-of-range positions are no error.
template <typename T> class VIteratorOf : public VObject {
public:
    ~VIteratorOf() override = default;

    virtual void SetList(VListOf<T>* list) = 0;
    virtual T Next() = 0;
    virtual T Current() = 0;
    virtual T Previous() = 0;
    virtual T First() = 0;
    virtual T Last() = 0;
    virtual int32_t FindItem(const T& item) = 0;
    virtual void SetIndex(int32_t position) = 0;
    virtual int32_t GetIndex() const = 0;
};

// Items are passed by reference and answered as copies. GetCount and NewItemRef come from
// VValueMultiple.
template <typename T> class VListOf : public VValueMultiple {
public:
    explicit VListOf(int16_t listKind = kDefaultListKind) : VValueMultiple(listKind) {}
    ~VListOf() override = default;

    virtual bool IsEmpty() const = 0;
    virtual void AddTail(const T& item) = 0;
    virtual void AddHead(const T& item) = 0;
    virtual void Add(const T& item) = 0;
    virtual void Insert(const T& item, int32_t position) = 0;
    virtual T GetFirst() const = 0;
    virtual T GetLast() const = 0;
    virtual T GetItem(int32_t position) const = 0;
    virtual void SetItem(const T& item, int32_t position) = 0;
    // keep = false disposes of the item (owning lists delete what it points to).
    virtual void DeleteItem(int32_t position, bool keep) = 0;
    virtual void DeleteAll(bool keep) = 0;
    // Owned by the caller; null when memory runs out.
    virtual VIteratorOf<T>* NewIterator(int32_t position) = 0;
    virtual void InsertAfter(const T& item, const T& reference) = 0;
    virtual void InsertBefore(const T& item, const T& reference) = 0;
    virtual int32_t FindPos(const T& item) const = 0;
    virtual T Find(const T& item) const = 0;
    virtual T GetNext(const T& item) const = 0;
    virtual T GetPrevious(const T& item) const = 0;
    virtual void DeleteItemByValue(const T& item, bool keep) = 0;
    virtual bool IsUnique() const = 0;
    virtual void SetUnique(bool flag) = 0;
    virtual bool IsEqualItem(const T& a, const T& b) const = 0;
    virtual void DisposeItem(T& item) = 0;
};

// What the untyped list cores ask of their typed list: the comparison and disposal that the
// owning variants override.
class VListItemHooks {
public:
    virtual bool EqualItems(const void* stored, const void* given) const = 0;
    // item is a copy of the stored bytes.
    virtual void DisposeItemBytes(const void* item) = 0;

protected:
    ~VListItemHooks() = default;
};

// Forwards the untyped hooks to the typed virtual operations of list L over items T.
template <typename T, typename L> class VListHooksOf : public VListItemHooks {
public:
    explicit VListHooksOf(L* list) : fList(list) {}
    bool EqualItems(const void* stored, const void* given) const override {
        T a;
        T b;
        std::memcpy(static_cast<void*>(&a), stored, sizeof(T));
        std::memcpy(static_cast<void*>(&b), given, sizeof(T));
        return fList->IsEqualItem(a, b);
    }
    void DisposeItemBytes(const void* item) override {
        T copy;
        std::memcpy(static_cast<void*>(&copy), item, sizeof(T));
        fList->DisposeItem(copy);
    }

private:
    L* fList;
};
