/*
 * Keeps the untyped, doubly linked nodes behind the typed chain lists, and the cursor that walks
 * them. An item is a run of fItemSize bytes copied in behind a node's links, and lookups compare
 * those bytes from the head on. Every addition gets its node from NewNode first, so a failed
 * allocation leaves links and count untouched. Removal hands the item to the hooks unless keep is
 * set. The cursor holds a bare node pointer and a position, and the list does not tell it about
 * changes.
 */
#include "toolbox/core/VChainList.h"

#include <limits>

VChainListNodes::~VChainListNodes() {
    DeleteAll(true);
}

VChainNode* VChainListNodes::NewNode(const void* item) const {
    // One more node would overflow the signed count.
    if (fCount == std::numeric_limits<int32_t>::max()) return nullptr;
    // Raw memory: no constructor runs, so links and item are filled in by hand, and the node must
    // be freed with the matching VObject::operator delete.
    void* block = VObject::operator new(sizeof(VChainNode) + fItemSize);
    if (!block) return nullptr;
    auto* node = static_cast<VChainNode*>(block);
    node->previous = nullptr;
    node->next = nullptr;
    std::memcpy(node->Item(), item, fItemSize);
    return node;
}

VChainNode* VChainListNodes::NodeAt(int32_t position) const {
    if (position < 1 || position > fCount) return nullptr;
    VChainNode* node;
    // With 7 nodes the half is 3: position 4 walks 3 steps back from the last node, position 3
    // walks 2 steps on from the first.
    if (position > fCount / 2) {
        node = fLast;
        for (int32_t steps = fCount - position; steps > 0; --steps)
            node = node->previous;
    } else {
        node = fFirst;
        for (int32_t steps = position - 1; steps > 0; --steps)
            node = node->next;
    }
    return node;
}

VChainNode* VChainListNodes::FindNode(const void* item) const {
    for (VChainNode* node = fFirst; node; node = node->next) {
        if (std::memcmp(node->Item(), item, fItemSize) == 0) return node;
    }
    return nullptr;
}

int32_t VChainListNodes::FindPos(const void* item) const {
    int32_t position = 1;
    for (VChainNode* node = fFirst; node; node = node->next, ++position) {
        if (std::memcmp(node->Item(), item, fItemSize) == 0) return position;
    }
    return 0;
}

bool VChainListNodes::Refuses(const void* item) const {
    if (!fUnique) return false;
    // The null item found counts as not found.
    const auto* bytes = static_cast<const unsigned char*>(item);
    bool allZero = true;
    for (int32_t i = 0; i < fItemSize && allZero; ++i)
        allZero = bytes[i] == 0;
    // With the flag set and the items 7 and 0 present, a second 7 is refused but a second 0 is
    // accepted.
    return !allZero && FindNode(item) != nullptr;
}

void VChainListNodes::AddHead(const void* item) {
    VChainNode* node = NewNode(item);
    if (!node) return;
    node->next = fFirst;
    if (fFirst) fFirst->previous = node;
    fFirst = node;
    // In an empty list the new node becomes both ends.
    if (!fLast) fLast = node;
    ++fCount;
}

void VChainListNodes::AddTail(const void* item) {
    VChainNode* node = NewNode(item);
    if (!node) return;
    node->previous = fLast;
    if (fLast) fLast->next = node;
    fLast = node;
    if (!fFirst) fFirst = node;
    ++fCount;
}

void VChainListNodes::LinkBefore(VChainNode* at, const void* item) {
    VChainNode* node = at ? NewNode(item) : nullptr;
    if (!node) return;
    node->previous = at->previous;
    node->next = at;
    // No predecessor means that at was the head, so the head pointer moves instead of a
    // neighbour's link.
    if (at->previous)
        at->previous->next = node;
    else
        fFirst = node;
    at->previous = node;
    ++fCount;
}

void VChainListNodes::LinkAfter(VChainNode* at, const void* item) {
    VChainNode* node = at ? NewNode(item) : nullptr;
    if (!node) return;
    node->previous = at;
    node->next = at->next;
    if (at->next)
        at->next->previous = node;
    else
        fLast = node;
    at->next = node;
    ++fCount;
}

void VChainListNodes::Unlink(VChainNode* node, bool keep) {
    if (!node) return;
    // Disposal comes first because the item's bytes lie inside the node that is freed below.
    if (!keep) fHooks->DisposeItemBytes(node->Item());
    if (node->previous)
        node->previous->next = node->next;
    else
        fFirst = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        fLast = node->previous;
    VObject::operator delete(node);
    --fCount;
}

void VChainListNodes::DeleteAll(bool keep) {
    VChainNode* node = fFirst;
    while (node) {
        // Read before the node is freed; its link is gone afterwards.
        VChainNode* next = node->next;
        if (!keep) fHooks->DisposeItemBytes(node->Item());
        VObject::operator delete(node);
        node = next;
    }
    fFirst = nullptr;
    fLast = nullptr;
    fCount = 0;
}

void VChainIteratorCursor::Bind(const VChainListNodes* nodes) {
    fNodes = nodes;
    fNode = nullptr;
    fIndex = -1;
}

VChainNode* VChainIteratorCursor::Next() {
    // Index 0 is a resting state: after the end neither Next nor Previous starts over, until
    // First, Last, Set, SetFound or Bind positions the cursor. A walk over two items goes -1, 1,
    // 2, 0.
    if (!fNodes || fIndex == 0) return nullptr;
    if (fIndex == -1) {
        fNode = fNodes->FirstNode();
        fIndex = 1;
    } else {
        fNode = fNode->next;
        ++fIndex;
    }
    if (!fNode) fIndex = 0;
    return fNode;
}

VChainNode* VChainIteratorCursor::Current() {
    if (!fNodes || fIndex == 0) return nullptr;
    if (fIndex == -1) return First();
    return fNode;
}

VChainNode* VChainIteratorCursor::Previous() {
    if (!fNodes || fIndex == 0) return nullptr;
    if (fIndex == -1) {
        fNode = fNodes->LastNode();
        // Walking backwards from the unstarted state begins at the tail, so the index starts at
        // the count. In an empty list the null node below turns it into 0.
        fIndex = fNodes->Count();
    } else {
        fNode = fNode->previous;
        --fIndex;
    }
    if (!fNode) fIndex = 0;
    return fNode;
}

VChainNode* VChainIteratorCursor::First() {
    if (!fNodes) return nullptr;
    fNode = fNodes->FirstNode();
    fIndex = fNode ? 1 : 0;
    return fNode;
}

VChainNode* VChainIteratorCursor::Last() {
    if (!fNodes) return nullptr;
    fNode = fNodes->LastNode();
    fIndex = fNode ? fNodes->Count() : 0;
    return fNode;
}

void VChainIteratorCursor::Set(int32_t position) {
    if (!fNodes) return;
    // -1 returns to the unstarted state, from which Next begins at the head and Previous at the
    // tail; any other position outside the list means off the end.
    if (position == -1) {
        fNode = nullptr;
        fIndex = -1;
    } else if (position < 1 || position > fNodes->Count()) {
        fNode = nullptr;
        fIndex = 0;
    } else {
        fNode = fNodes->NodeAt(position);
        fIndex = position;
    }
}

void VChainIteratorCursor::SetFound(VChainNode* node, int32_t index) {
    fNode = node;
    fIndex = node ? index : 0;
}
