// Array lists: the items side by side in one handle of the memory manager, so that reading by
// position costs the same everywhere and the items can be handed out as one array.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "toolbox/core/VItemRef.h"
#include "toolbox/core/VList.h"

// Slots beyond the one needed that a growth adds.
constexpr int32_t kArrayListSpareSlots = 10;

// The untyped storage behind every VArrayListOf<T>.
class VArrayListItems {
public:
    VArrayListItems(int32_t itemSize, VListItemHooks* hooks);
    ~VArrayListItems();
    VArrayListItems(const VArrayListItems&) = delete;
    VArrayListItems& operator=(const VArrayListItems&) = delete;

    int32_t Count() const { return fCount; }
    int32_t Allocated() const { return fAllocated; }
    bool Unique() const { return fUnique; }
    void SetUnique(bool flag) { fUnique = flag; }
    Handle ItemHandle() const { return fItems; }

    char* Lock() const;
    void Unlock() const;
    bool EnsureCapacity(int32_t needed);

    // Copies the item at the position into out; false (out untouched) when out of range.
    bool Get(int32_t position, void* out) const;
    // Out-of-range positions change nothing.
    void Set(const void* item, int32_t position);
    // Clamps the position to 1 … count + 1; a refused growth adds nothing.
    void Insert(const void* item, int32_t position);
    void Delete(int32_t position, bool keep);
    void DeleteAll(bool keep);
    int32_t FindPos(const void* item) const;
    void Release();

private:
    Handle fItems = nullptr;
    int32_t fCount = 0;
    int32_t fAllocated = 0;
    int32_t fItemSize;
    bool fUnique = false;
    VListItemHooks* fHooks;
};

// Keeps only the index; re-reads the list at every step, so it never leaves the list's bounds.
// Each step answers the position to read, 0 for the null item.
class VArrayIteratorIndex {
public:
    int32_t Next(int32_t count);
    int32_t Current(int32_t count);
    int32_t Previous(int32_t count);
    int32_t First(int32_t count);
    int32_t Last(int32_t count);
    void Set(int32_t position, int32_t count);
    void SetFound(int32_t position) { fIndex = position; }
    void Reset() { fIndex = -1; }
    int32_t Get() const { return fIndex; }

private:
    int32_t fIndex = -1; // -1 not started, 0 off the end
};

template <typename T> class VArrayIteratorOf : public VIteratorOf<T> {
public:
    explicit VArrayIteratorOf(VListOf<T>* list) { SetList(list); }

    void SetList(VListOf<T>* list) override {
        fList = list;
        fIndex.Reset();
    }
    T Next() override { return fList ? At(fIndex.Next(fList->GetCount())) : NullItemOf<T>(); }
    T Current() override { return fList ? At(fIndex.Current(fList->GetCount())) : NullItemOf<T>(); }
    T Previous() override {
        return fList ? At(fIndex.Previous(fList->GetCount())) : NullItemOf<T>();
    }
    T First() override { return fList ? At(fIndex.First(fList->GetCount())) : NullItemOf<T>(); }
    T Last() override { return fList ? At(fIndex.Last(fList->GetCount())) : NullItemOf<T>(); }
    // Without a list: answers 0 and leaves the iterator as it is.
    int32_t FindItem(const T& item) override {
        if (!fList) return 0;
        fIndex.SetFound(fList->FindPos(item));
        return fIndex.Get();
    }
    // Without a list every position is out of range.
    void SetIndex(int32_t position) override {
        fIndex.Set(position, fList ? fList->GetCount() : 0);
    }
    int32_t GetIndex() const override { return fIndex.Get(); }

private:
    T At(int32_t position) const { return position ? fList->GetItem(position) : NullItemOf<T>(); }

    VListOf<T>* fList = nullptr;
    VArrayIteratorIndex fIndex;
};

template <typename T> class VArrayListOf : public VListOf<T> {
public:
    VArrayListOf() : fHooks(this), fItems(sizeof(T), &fHooks) {}
    ~VArrayListOf() override {
        DeleteAllKeeping();
        fItems.Release();
    }

    int32_t GetCount() const override { return fItems.Count(); }
    VItemRef* NewItemRef() override { return new VItemRefOf<T>(this); }
    bool IsEmpty() const override { return fItems.Count() == 0; }
    void AddTail(const T& item) override { this->Insert(item, fItems.Count() + 1); }
    void AddHead(const T& item) override { this->Insert(item, 1); }
    void Add(const T& item) override { this->Insert(item, fItems.Count() + 1); }
    void Insert(const T& item, int32_t position) override {
        if (fItems.Unique() && this->FindPos(item) > 0) return;
        fItems.Insert(&item, position);
    }
    T GetFirst() const override { return this->GetItem(1); }
    T GetLast() const override { return this->GetItem(fItems.Count()); }
    T GetItem(int32_t position) const override {
        T item = NullItemOf<T>();
        fItems.Get(position, &item);
        return item;
    }
    void SetItem(const T& item, int32_t position) override { fItems.Set(&item, position); }
    void DeleteItem(int32_t position, bool keep) override { fItems.Delete(position, keep); }
    void DeleteAll(bool keep) override { fItems.DeleteAll(keep); }
    VIteratorOf<T>* NewIterator(int32_t position) override {
        auto* iterator = new VArrayIteratorOf<T>(this);
        if (iterator) iterator->SetIndex(position);
        return iterator;
    }
    void InsertAfter(const T& item, const T& reference) override {
        this->Insert(item, this->FindPos(reference) + 1);
    }
    void InsertBefore(const T& item, const T& reference) override {
        this->Insert(item, this->FindPos(reference));
    }
    int32_t FindPos(const T& item) const override { return fItems.FindPos(&item); }
    T Find(const T& item) const override {
        int32_t position = this->FindPos(item);
        return position > 0 ? this->GetItem(position) : NullItemOf<T>();
    }
    T GetNext(const T& item) const override { return this->GetItem(this->FindPos(item) + 1); }
    T GetPrevious(const T& item) const override { return this->GetItem(this->FindPos(item) - 1); }
    void DeleteItemByValue(const T& item, bool keep) override {
        this->DeleteItem(this->FindPos(item), keep);
    }
    bool IsUnique() const override { return fItems.Unique(); }
    void SetUnique(bool flag) override { fItems.SetUnique(flag); }
    bool IsEqualItem(const T& a, const T& b) const override {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    void DisposeItem(T&) override {}

    // The items as one array of GetCount elements, valid until the next list operation.
    T* LockItems() { return reinterpret_cast<T*>(fItems.Lock()); }
    void UnlockItems() { fItems.Unlock(); }
    bool EnsureCapacity(int32_t needed) { return fItems.EnsureCapacity(needed); }
    // For tests and callers that hand the slots on: the slots the handle has room for.
    int32_t GetAllocated() const { return fItems.Allocated(); }
    Handle GetItemHandle() const { return fItems.ItemHandle(); }

private:
    // Runs this class's DeleteAll, so an owning variant's disposal is no longer reached.
    void DeleteAllKeeping() { VArrayListOf<T>::DeleteAll(true); }

    VListHooksOf<T, VArrayListOf<T>> fHooks;
    VArrayListItems fItems;
};

// Owning variant for pointer items: removal with disposal deletes the pointed object.
// Destroying the list deletes nothing.
template <typename T> class VArrayListPtrOf : public VArrayListOf<T> {
    static_assert(std::is_pointer_v<T>, "owning lists hold pointers");

public:
    bool IsEqualItem(const T& a, const T& b) const override { return a == b; }
    void DisposeItem(T& item) override {
        if (item) delete item;
    }
};
