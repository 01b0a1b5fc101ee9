/*
 * Moves a reference through a list whose items may carry child lists, and tells where it stands.
 * Each reference keeps a position in its own list and owns the reference one level down, so the
 * deepest one designates the item. Move clears the out-of-range flag and picks a helper by mode;
 * helpers call Move again on this reference or pass the work to the sub-reference. The outcome is
 * read from the deepest flag. A sub-reference belongs to the item above it, so it is dropped
 * before that item's position changes.
 */
#include "toolbox/core/VItemRef.h"

#include "toolbox/core/VList.h"

VItemRef::~VItemRef() {
    // Each reference deletes the next one, so deleting the top frees the whole chain.
    delete fSubRef;
}

const VItemRef* VItemRef::Deepest() const {
    const VItemRef* ref = this;
    while (ref->fSubRef)
        ref = ref->fSubRef;
    return ref;
}

int16_t VItemRef::GetLevel() const {
    return Deepest()->fLevel;
}

bool VItemRef::HasChildList() const {
    const VItemRef* deepest = Deepest();
    return deepest->ChildListAt(deepest->fPosition) != nullptr;
}

bool VItemRef::IsOutOfRange() const {
    return Deepest()->fOutOfRange;
}

int16_t VItemRef::DeepestListKind() const {
    const VValueMultiple* list = Deepest()->GetList();
    return list ? list->GetListKind() : kDefaultListKind;
}

// Also true at position 0 of an empty list, where position and count are both 0.
bool VItemRef::IsLastInList() const {
    return fPosition == Count();
}

bool VItemRef::IsFirstInList() const {
    return fPosition == 1;
}

VItemRef* VItemRef::CloneChain() const {
    VValueMultiple* list = GetList();
    if (!list) return nullptr;
    // The position asked for here is only a start: level, position and flag are overwritten below,
    // and each deeper level is copied by its own Clone.
    VItemRef* copy = list->NewItemRefAt(1, kMoveFlatPosition);
    if (!copy) return nullptr;
    copy->fLevel = fLevel;
    copy->fPosition = fPosition;
    copy->fOutOfRange = fOutOfRange;
    copy->DropSubRef();
    if (fSubRef) {
        copy->fSubRef = fSubRef->Clone();
        if (!copy->fSubRef) {
            // A partial chain would designate another item.
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

int32_t VItemRef::Count() const {
    const VValueMultiple* list = GetList();
    return list ? list->GetCount() : 0;
}

void VItemRef::DropSubRef() {
    delete fSubRef;
    fSubRef = nullptr;
}

VValueMultiple* VItemRef::ChildListAt(int32_t position) const {
    const VValueMultiple* list = GetList();
    if (!list) return nullptr;
    // An entry for a position the list does not hold designates no item.
    if (position < 1 || position > list->GetCount()) return nullptr;
    VListOf<VChildListEntry>* children = list->GetChildList();
    if (!children) return nullptr;
    int32_t entries = children->GetCount();
    // The first entry for the position decides, and the list it holds may itself be null.
    for (int32_t i = 1; i <= entries; ++i) {
        VChildListEntry entry = children->GetItem(i);
        if (entry.position == position) return entry.list;
    }
    return nullptr;
}

void VItemRef::Init(int32_t position, int32_t mode) {
    fLevel = 1;
    DropSubRef();
    fPosition = 0;
    fOutOfRange = true;
    Move(position, mode);
}

// Hangs a reference to the child list's first item under this one, or with toLast follows last
// items down as far as child lists go. Without a child list, or without memory for the reference,
// the position stays and the flag is set.
void VItemRef::Descend(bool toLast) {
    DropSubRef();
    VValueMultiple* child = ChildListAt(fPosition);
    VItemRef* sub = child ? child->NewItemRefAt(1, kMoveFlatPosition) : nullptr;
    if (!sub) {
        fOutOfRange = true;
        return;
    }
    // A new reference starts at level 1, so its depth has to be set from its parent.
    sub->fLevel = static_cast<int16_t>(fLevel + 1);
    fSubRef = sub;
    if (toLast) {
        sub->Move(0, kMoveLastAtDepth);
        sub->Move(0, kMoveLastDescendant);
        // The step before sets the flag on an item without children, but here such an item is the
        // goal.
        sub->fOutOfRange = false;
    }
}

// Finds a row of the expanded list by taking off the rows of the child lists passed on the way.
// With three items and two rows under item 1, row 3 satisfies 3 <= 1 + 2 and becomes item 1,
// offset 2. Row 4 does not, so 2 is taken off and it becomes item 2.
void VItemRef::MoveFlat(int32_t row) {
    DropSubRef();
    int32_t remaining = row;
    int32_t target = row;
    int32_t offset = 0;
    const VValueMultiple* list = GetList();
    VListOf<VChildListEntry>* children = list ? list->GetChildList() : nullptr;
    if (children) {
        int32_t entries = children->GetCount();
        for (int32_t i = 1; i <= entries; ++i) {
            VChildListEntry entry = children->GetItem(i);
            // Stopping here relies on the entries being in ascending order of position.
            if (entry.position >= remaining) break;
            int32_t total = entry.list ? entry.list->GetTotalCount() : 0;
            // The sum is taken in 64 bits so that a large total cannot overflow it.
            if (int64_t{remaining} <= int64_t{entry.position} + total) {
                target = entry.position;
                offset = remaining - entry.position;
                break;
            }
            remaining -= total;
        }
        if (offset == 0) target = remaining;
    }
    Move(target, kMovePosition);
    if (fOutOfRange || offset == 0) return;
    // The offset counts rows within the child list, which may nest further, so the sub-reference
    // resolves it the same way. If no sub-reference can be made, the move settles for the parent
    // item.
    Move(0, kMoveFirstChild);
    if (fSubRef)
        fSubRef->Move(offset, kMoveFlatPosition);
    else
        fOutOfRange = false;
}

// The position within this level's list, held to 1 … Count() (out of range when it had to be).
void VItemRef::MoveToPosition(int32_t position) {
    DropSubRef();
    fPosition = position;
    if (position < 1) {
        fPosition = 1;
        fOutOfRange = true;
    }
    // With an empty list this brings the position to 0 and sets the flag.
    int32_t count = Count();
    if (fPosition > count) {
        fPosition = count;
        fOutOfRange = true;
    }
}

// The next row of the expanded list: into the item's child list first, else the next sibling
// once the deeper level has run out.
void VItemRef::MoveToNextRow(int32_t position) {
    if (fSubRef) {
        fSubRef->Move(position, kMoveNextRow);
        if (fSubRef->IsOutOfRange()) {
            DropSubRef();
            Move(position, kMoveNextSibling);
        }
        return;
    }
    Move(position, kMoveFirstChild);
    if (fSubRef && !fSubRef->IsOutOfRange()) return;
    // An empty child list can leave a sub-reference that is out of range; kept, it would receive
    // the sibling move meant for this level.
    DropSubRef();
    Move(position, kMoveNextSibling);
}

// The previous row of the expanded list: the deepest last item under the previous sibling.
void VItemRef::MoveToPreviousRow(int32_t position) {
    if (fSubRef) {
        fSubRef->Move(position, kMovePreviousRow);
        // Running off the front of a child list leads to its parent item, which is the row just
        // before the first child, so dropping the sub-reference completes the move.
        if (fSubRef->IsOutOfRange()) DropSubRef();
        return;
    }
    Move(position, kMovePreviousSibling);
    if (!fOutOfRange) {
        Move(position, kMoveLastDescendant);
        // An item without children makes the descent set the flag, yet the previous sibling itself
        // is then the right row.
        fOutOfRange = false;
    }
}

// Siblings at the deepest level.
void VItemRef::MoveToNextSibling(int32_t position) {
    if (fSubRef) {
        fSubRef->Move(position, kMoveNextSibling);
        return;
    }
    int32_t count = Count();
    ++fPosition;
    if (fPosition > count) {
        fPosition = count;
        fOutOfRange = true;
    }
}

void VItemRef::MoveToPreviousSibling(int32_t position) {
    if (fSubRef) {
        fSubRef->Move(position, kMovePreviousSibling);
        return;
    }
    --fPosition;
    if (fPosition < 1) {
        fPosition = 1;
        fOutOfRange = true;
    }
}

// The next or previous item at the deepest level, past the end of its list to the neighbour of
// its parent.
void VItemRef::MoveAtDepth(int32_t position, int32_t mode) {
    // The climb is one level at most. If the parent has no neighbour on that side either, the
    // parent's reference becomes the deepest and stays out of range.
    int32_t sibling = mode == kMoveNextAtDepth ? kMoveNextSibling : kMovePreviousSibling;
    if (!fSubRef) {
        Move(position, sibling);
    } else if (fSubRef->fSubRef) {
        fSubRef->Move(position, mode);
    } else {
        fSubRef->Move(position, sibling);
        if (fSubRef->IsOutOfRange()) {
            DropSubRef();
            Move(position, sibling);
        }
    }
}

VItemRef* VItemRef::Move(int32_t position, int32_t mode) {
    // Cleared before every move, since the helpers mostly just set it; an unknown mode does
    // nothing more than this.
    fOutOfRange = false;
    switch (mode) {
    case kMoveFlatPosition:
        MoveFlat(position);
        break;
    case kMovePosition:
        MoveToPosition(position);
        break;
    case kMoveDeepFlatPosition:
        if (fSubRef)
            fSubRef->Move(position, kMoveDeepFlatPosition);
        else
            Move(position, kMoveFlatPosition);
        break;
    case kMoveDeepPosition:
        if (fSubRef)
            fSubRef->Move(position, kMoveDeepPosition);
        else
            Move(position, kMovePosition);
        break;
    case kMoveNextRow:
        MoveToNextRow(position);
        break;
    case kMovePreviousRow:
        MoveToPreviousRow(position);
        break;
    case kMoveNextSibling:
        MoveToNextSibling(position);
        break;
    case kMovePreviousSibling:
        MoveToPreviousSibling(position);
        break;
    case kMoveNextAtDepth:
    case kMovePreviousAtDepth:
        MoveAtDepth(position, mode);
        break;
    case kMoveFirstChild:
        Descend(false);
        break;
    case kMoveLastDescendant:
        Descend(true);
        break;
    case kMoveUp:
        // Dropping the last reference makes its parent the deepest. A chain of one level has no
        // parent to go to and is flagged instead.
        if (!fSubRef)
            fOutOfRange = true;
        else if (fSubRef->fSubRef)
            fSubRef->Move(position, kMoveUp);
        else
            DropSubRef();
        break;
    case kMoveTopFirst:
        DropSubRef();
        fPosition = 1;
        break;
    case kMoveFirstAtDepth:
        if (fSubRef)
            fSubRef->Move(position, kMoveFirstAtDepth);
        else
            fPosition = 1;
        break;
    case kMoveLastAtDepth:
        if (fSubRef)
            fSubRef->Move(position, kMoveLastAtDepth);
        else
            fPosition = Count();
        break;
    default:
        break;
    }
    return this;
}
