// Chain lists: one node per item, doubly linked, so that additions and removals at either end
// cost the same whatever the length.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "toolbox/core/VItemRef.h"
#include "toolbox/core/VList.h"

// A node; the item's bytes follow the two links.
struct VChainNode {
    // Null at the head; next is null at the tail.
    VChainNode* previous;
    VChainNode* next;

    // The address just past the links. It is valid only for nodes allocated with room for the
    // item, as NewNode does, and it promises no alignment for the item's type, which is why items
    // are copied with memcpy.
    void* Item() { return this + 1; }
    const void* Item() const { return this + 1; }
};

// The untyped nodes behind every VChainListOf<T>. Lookups compare the items' bytes.
class VChainListNodes {
public:
    // The hooks are kept by address, not copied, so they must live as long as the nodes can still
    // dispose items.
    VChainListNodes(int32_t itemSize, VListItemHooks* hooks) : fItemSize(itemSize), fHooks(hooks) {}
    ~VChainListNodes();
    // A copy would share the nodes, and both destructors would free them.
    VChainListNodes(const VChainListNodes&) = delete;
    VChainListNodes& operator=(const VChainListNodes&) = delete;

    int32_t Count() const { return fCount; }
    VChainNode* FirstNode() const { return fFirst; }
    VChainNode* LastNode() const { return fLast; }
    bool Unique() const { return fUnique; }
    // Only stores the flag: equal items that are already in the list stay.
    void SetUnique(bool flag) { fUnique = flag; }

    // The node at 1 … count, reached from the nearer end; null otherwise.
    VChainNode* NodeAt(int32_t position) const;
    // Answers the first match from the head, so later duplicates are not reached by value.
    VChainNode* FindNode(const void* item) const;
    // The 1-based position of the first match, or 0.
    int32_t FindPos(const void* item) const;
    // True when the unique flag refuses this item: an equal non-zero item is present.
    bool Refuses(const void* item) const;

    // A node that cannot be allocated adds nothing.
    void AddHead(const void* item);
    void AddTail(const void* item);
    void LinkBefore(VChainNode* node, const void* item);
    void LinkAfter(VChainNode* node, const void* item);
    // The node must belong to this list, since a missing neighbour makes the list's own end
    // pointer move. With keep the node goes but the item is not disposed.
    void Unlink(VChainNode* node, bool keep);
    void DeleteAll(bool keep);

private:
    VChainNode* NewNode(const void* item) const;

    VChainNode* fFirst = nullptr;
    VChainNode* fLast = nullptr;
    int32_t fCount = 0;
    int32_t fItemSize;
    bool fUnique = false;
    VListItemHooks* fHooks;
};

// The iterator needs the name before the list is defined; the iterator methods that use the list's
// members follow at the end.
template <typename T> class VChainListOf;

// The walk of a chain iterator. Removing the node it stands on invalidates it until it is
// positioned again.
class VChainIteratorCursor {
public:
    // Also drops the old node and returns to the unstarted state.
    void Bind(const VChainListNodes* nodes);
    bool Bound() const { return fNodes != nullptr; }
    // Each step answers the node whose item is answered, null for the null item.
    VChainNode* Next();
    // Before the first step this moves to the first item rather than answering none.
    VChainNode* Current();
    VChainNode* Previous();
    VChainNode* First();
    VChainNode* Last();
    void Set(int32_t position);
    void SetFound(VChainNode* node, int32_t index);
    int32_t Index() const { return fIndex; }

private:
    const VChainListNodes* fNodes = nullptr;
    VChainNode* fNode = nullptr;
    // From 1 up it is the position of fNode, counted while stepping; items added or removed in
    // front of that node later do not correct it.
    int32_t fIndex = -1; // -1 not started, 0 off the end
};

template <typename T> class VChainIteratorOf : public VIteratorOf<T> {
public:
    explicit VChainIteratorOf(VListOf<T>* list) { SetList(list); }

    // A list that is not a chain list is taken as none.
    void SetList(VListOf<T>* list) override;
    T Next() override { return ItemOf(fCursor.Next()); }
    T Current() override { return ItemOf(fCursor.Current()); }
    T Previous() override { return ItemOf(fCursor.Previous()); }
    T First() override { return ItemOf(fCursor.First()); }
    T Last() override { return ItemOf(fCursor.Last()); }
    int32_t FindItem(const T& item) override;
    void SetIndex(int32_t position) override { fCursor.Set(position); }
    int32_t GetIndex() const override { return fCursor.Index(); }

private:
    static T ItemOf(const VChainNode* node) {
        // Without a node the null item is answered, so a stored null item looks the same as the
        // end; the index tells them apart, being 0 off the end.
        T item = NullItemOf<T>();
        if (node) std::memcpy(static_cast<void*>(&item), node->Item(), sizeof(T));
        return item;
    }

    VChainListOf<T>* fList = nullptr;
    VChainIteratorCursor fCursor;
};

template <typename T> class VChainListOf : public VListOf<T> {
public:
    explicit VChainListOf(int16_t listKind = kDefaultListKind)
        : VListOf<T>(listKind), fHooks(this), fNodes(sizeof(T), &fHooks) {}
    // With keep set no item reaches the hooks while the list is being destroyed. The destructor of
    // fNodes then finds an empty list.
    ~VChainListOf() override { VChainListOf<T>::DeleteAll(true); }

    int32_t GetCount() const override { return fNodes.Count(); }
    VItemRef* NewItemRef() override { return new VItemRefOf<T>(this); }
    bool IsEmpty() const override { return fNodes.Count() == 0; }
    // Goes through the virtual Add, so a subclass that overrides Add also governs AddTail.
    void AddTail(const T& item) override { this->Add(item); }
    void AddHead(const T& item) override {
        if (!fNodes.Refuses(&item)) fNodes.AddHead(&item);
    }
    void Add(const T& item) override {
        if (!fNodes.Refuses(&item)) fNodes.AddTail(&item);
    }
    void Insert(const T& item, int32_t position) override {
        // Tested here for the LinkBefore branch, since linking itself does not look at the unique
        // flag. With the items A, B, C, D, inserting X at position 2 gives A, X, B, C, D.
        if (fNodes.Refuses(&item)) return;
        if (position <= 1)
            this->AddHead(item);
        else if (position >= fNodes.Count())
            this->Add(item);
        else
            fNodes.LinkBefore(fNodes.NodeAt(position), &item);
    }
    T GetFirst() const override { return ItemOf(fNodes.FirstNode()); }
    T GetLast() const override { return ItemOf(fNodes.LastNode()); }
    T GetItem(int32_t position) const override { return ItemOf(fNodes.NodeAt(position)); }
    // Overwrites the item's bytes in place, so links, count and iterators stay valid. The old item
    // is not disposed, and a position outside the list changes nothing.
    void SetItem(const T& item, int32_t position) override {
        if (VChainNode* node = fNodes.NodeAt(position)) std::memcpy(node->Item(), &item, sizeof(T));
    }
    void DeleteItem(int32_t position, bool keep) override {
        if (VChainNode* node = fNodes.NodeAt(position)) fNodes.Unlink(node, keep);
    }
    void DeleteAll(bool keep) override { fNodes.DeleteAll(keep); }
    VIteratorOf<T>* NewIterator(int32_t position) override {
        auto* iterator = new VChainIteratorOf<T>(this);
        // The position follows the cursor's rules: -1 leaves the iterator unstarted, and a
        // position outside the list puts it off the end. The list keeps no pointer to the
        // iterator.
        if (iterator) iterator->SetIndex(position);
        return iterator;
    }
    // The reference is looked up by its bytes; when it is not in the list, the item goes to the
    // tail through Add.
    void InsertAfter(const T& item, const T& reference) override {
        if (VChainNode* node = fNodes.FindNode(&reference))
            fNodes.LinkAfter(node, &item);
        else
            this->Add(item);
    }
    void InsertBefore(const T& item, const T& reference) override {
        if (VChainNode* node = fNodes.FindNode(&reference))
            fNodes.LinkBefore(node, &item);
        else
            this->Add(item);
    }
    int32_t FindPos(const T& item) const override { return fNodes.FindPos(&item); }
    T Find(const T& item) const override { return ItemOf(fNodes.FindNode(&item)); }
    // The null item is the answer both after the last item and for an item that is not in the
    // list. The search takes the first match: in A, B, A, C the successor of A is B.
    T GetNext(const T& item) const override {
        const VChainNode* node = fNodes.FindNode(&item);
        return ItemOf(node ? node->next : nullptr);
    }
    T GetPrevious(const T& item) const override {
        const VChainNode* node = fNodes.FindNode(&item);
        return ItemOf(node ? node->previous : nullptr);
    }
    // Removes the first match only; further equal items stay.
    void DeleteItemByValue(const T& item, bool keep) override {
        if (VChainNode* node = fNodes.FindNode(&item)) fNodes.Unlink(node, keep);
    }
    bool IsUnique() const override { return fNodes.Unique(); }
    void SetUnique(bool flag) override { fNodes.SetUnique(flag); }
    // Used by the iterator's FindItem. Find, FindPos and the unique test compare bytes in the
    // nodes, so overriding this does not change them.
    bool IsEqualItem(const T& a, const T& b) const override {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    // Plain items need no disposal; a list that owns what its items refer to overrides this.
    void DisposeItem(T&) override {}

    // Lets an iterator step from node to node, where GetItem would walk in from an end for every
    // position.
    const VChainListNodes& Nodes() const { return fNodes; }

private:
    static T ItemOf(const VChainNode* node) {
        T item = NullItemOf<T>();
        if (node) std::memcpy(static_cast<void*>(&item), node->Item(), sizeof(T));
        return item;
    }

    // Must stay declared before fNodes: members are destroyed in reverse order, so the hooks
    // outlive the nodes that point to them.
    VListHooksOf<T, VChainListOf<T>> fHooks;
    VChainListNodes fNodes;
};

// Owning variant for pointer items: removal with disposal deletes the pointed object.
// Destroying the list deletes nothing.
template <typename T> class VChainListPtrOf : public VChainListOf<T> {
    static_assert(std::is_pointer_v<T>, "owning lists hold pointers");

public:
    explicit VChainListPtrOf(int16_t listKind = kDefaultListKind) : VChainListOf<T>(listKind) {}
    bool IsEqualItem(const T& a, const T& b) const override { return a == b; }
    // Each node disposes its own pointer, so an object must be in the list only once when the
    // items are removed with disposal.
    void DisposeItem(T& item) override {
        if (item) delete item;
    }
};

template <typename T> void VChainIteratorOf<T>::SetList(VListOf<T>* list) {
    // A null list and one of another class both give null here; every step then answers the null
    // item. Binding also restarts the walk, even for the same list.
    fList = dynamic_cast<VChainListOf<T>*>(list);
    fCursor.Bind(fList ? &fList->Nodes() : nullptr);
}

template <typename T> int32_t VChainIteratorOf<T>::FindItem(const T& item) {
    if (!fList) return 0;
    int32_t index = 1;
    VChainNode* node = fList->Nodes().FirstNode();
    for (; node; node = node->next, ++index) {
        // The search runs from the head, wherever the iterator stands, and uses the list's own
        // idea of equality. Without a match the iterator ends up off the end with index 0, and its
        // old place is lost.
        if (fList->IsEqualItem(item, ItemOf(node))) break;
    }
    fCursor.SetFound(node, node ? index : 0);
    return fCursor.Index();
}
