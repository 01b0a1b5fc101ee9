/*
 * Carries out the list commands' operations on hierarchical lists, which callers name by 32-bit
 * references. A method typically turns the reference into a live list, finds the item by address
 * or row, then reads or changes it; when either is missing it does nothing or answers with an
 * empty or failing result. New items are created, linked into the chain and only then given a
 * sublist. Attaching a sublist points the item's firstChild at that list's first item, so Attach
 * and Detach set and clear the two fields together. One static object without data of its own
 * serves the process.
 */
#include "dialogs/ListCommandServices.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/HierarchicalListCommands.h"
#include "commands/ListServices.h"
#include "dialogs/HierLists.h"

namespace {

// Callers take a null result as "no such list" and test it before touching a field.
HListRef Live(int32_t reference) {
    return HListFromReference(reference);
}

// Needs a list that is not null. The item comes from the selected row or from a search by
// reference; either lookup can come back empty, so the callers test the handle.
HListItemHandle Addressed(HListRef list, const ListItemAddress& address) {
    if (address.current) return HListGetItem(list, HListSelectionPosition(list));
    return HListFindItem(list, address.reference, address.search);
}

// Whether the chain from first (children and live sublists below their items) holds the item.
// A list met again is not walked twice; a tree too deep to walk counts as holding it.
bool ChainHolds(HListItemHandle first, HListItemHandle item, int32_t depth,
                std::vector<HListRef>& seen) {
    // Answering true makes Attach refuse, which bounds the recursion at the price of turning down
    // very deep trees.
    if (depth >= kHListMaxDepth) return true;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        if (h == item) return true;
        HListRef sublist = (*h)->sublist;
        // Children without a list of their own hang below this one item, so they are walked
        // directly and not recorded in seen.
        if (!sublist) {
            if (ChainHolds((*h)->firstChild, item, depth + 1, seen)) return true;
            continue;
        }
        // Validity is tested before the sublist's firstItem is read. The search in seen ends the
        // walk when lists refer to each other and saves walking a shared sublist twice.
        if (!HListIsValid(sublist) || std::find(seen.begin(), seen.end(), sublist) != seen.end())
            continue;
        seen.push_back(sublist);
        if (ChainHolds(sublist->firstItem, item, depth + 1, seen)) return true;
    }
    return false;
}

// The live sublist becomes the item's children, unless the item lies in the sublist's own tree
// (the tree would then hold itself). Children the item held without a list of their own go.
bool Attach(HListRef list, HListItemHandle item, int32_t reference, bool expanded) {
    HListRef sublist = Live(reference);
    if (!sublist) return false;
    // The sublist itself counts as seen from the start, so an item deep inside that refers back to
    // it does not restart the walk.
    std::vector<HListRef> seen{sublist};
    // The refusal comes before the first change, so the item keeps the children and sublist it
    // had. Example: giving list A to an item of A finds that item in A's own chain and stops here.
    if (ChainHolds(sublist->firstItem, item, 0, seen)) return false;
    // Only children without a sublist belong to the item alone. When a sublist is already set,
    // firstChild is that list's chain, so the old list is merely unlinked and its items are not
    // disposed of.
    if (!(*item)->sublist && (*item)->firstChild) {
        HListItemHandle children = (*item)->firstChild;
        (*item)->firstChild = nullptr;
        // The item's link was cut first, so it does not point at items that are being disposed of.
        HListDisposeItems(list, children);
    }
    (*item)->firstChild = sublist->firstItem;
    (*item)->sublist = sublist;
    HListSetExpanded(item, list, expanded);
    HListMarkDirty(list);
    return true;
}

// Cuts the links only: the sublist is not disposed of and its items stay in its own chain.
// ChangeItem, the caller, marks the outer list dirty afterwards.
void Detach(HListRef list, HListItemHandle item) {
    if (!(*item)->sublist) return;
    (*item)->firstChild = nullptr;
    (*item)->sublist = nullptr;
    HListSetExpanded(item, list, false);
}

// The item comes back unlinked; the caller has to put it into the list's chain. Its reference is
// also written directly, so the field holds all 32 bits whatever HListCreateItem keeps of its
// argument.
HListItemHandle NewItem(HListRef list, ConstStr255Param text, int32_t reference, uint8_t flags) {
    HListItemHandle item = HListCreateItem(list, text, reference, 0, 0, nullptr, flags, flags, 0);
    if (!item) return nullptr;
    (*item)->editable = 1;
    (*item)->reference = reference;
    return item;
}

// In an empty list the item becomes firstItem, otherwise it follows the present last item.
// lastItem has to move in both cases, and the rows are stale until they are rebuilt, hence the
// dirty mark.
void LinkLast(HListRef list, HListItemHandle item) {
    HListItemHandle last = HListLastItem(list);
    if (last)
        (*last)->next = item;
    else
        list->firstItem = item;
    list->lastItem = item;
    HListMarkDirty(list);
}

// The shared path of AppendItem (flags 0) and AppendArrayItem (flags 1). The answer tells whether
// the item was appended; when Attach refuses the sublist, the item stays in the list without one.
bool AppendMade(int32_t reference, ConstStr255Param text, int32_t itemReference, uint8_t flags,
                const ListSublistGiven& sublist) {
    HListRef list = Live(reference);
    if (!list) return false;
    HListItemHandle item = NewItem(list, text, itemReference, flags);
    if (!item) return false;
    // Linking comes before Attach because the check for a list holding itself searches the chain.
    // If an item is appended to list A with A as its sublist, it is found only because it is
    // already linked.
    LinkLast(list, item);
    if (sublist.given) Attach(list, item, sublist.list, sublist.expanded);
    return true;
}

// Only adds marks; clearing earlier ones is up to the caller. Null handles are skipped because a
// requested row may have no item.
void SetRowsSelected(HListRef list, const std::vector<HListItemHandle>& items) {
    for (HListItemHandle item : items)
        if (item) (*item)->selected = 1;
    HListMarkDirty(list);
}

// given is the number of leading settings to apply; later ones keep their values. With given 3,
// the look, picture and row height are handled, while double click, multiple selection and
// editable stay untouched. A look of 0 leaves the present look alone.
void SetLookFields(HListRef list, const ListLook& look, int16_t given) {
    if (look.look == 1) list->triangleLook = 1;
    if (look.look == 2) list->triangleLook = 0;
    if (look.look != 0) list->appearanceSet = 1;
    // Runs after triangleLook is set, so the default picture matches the new look. When an icon
    // was given as 0, the present picture stays.
    if (given < 2)
        list->disclosurePicture = list->triangleLook ? kTriangleLookIcon : kPlusMinusLookIcon;
    else if (look.icon != 0)
        list->disclosurePicture = look.icon;
    if (given >= 3) {
        // Compared before the assignment, while the old height is still there, and in 16 bits, the
        // width in which it is stored.
        if (list->minLineHeight != int16_t(look.rowHeight)) list->lineHeightChanged = 1;
        list->minLineHeight = int16_t(look.rowHeight);
    }
    // The sense is inverted: 0 means that a double click toggles the item. GetListLook turns it
    // back.
    if (given >= 4) list->doubleClickToggles = look.doubleClick == 0 ? 1 : 0;
    if (given >= 5) list->multiAllowed = look.multipleSelection != 0 ? 1 : 0;
    if (given >= 6) list->editable = look.editable != 0 ? 1 : 0;
}

class ListCommandServicesImpl final : public IListCommandServices {
public:
    bool IsLive(int32_t list) override { return Live(list) != nullptr; }

    int32_t NewList(int16_t maxTextLength) override {
        HListRef list = HListInit(false, maxTextLength);
        if (!list) return 0;
        // Lists made here keep their sublists when they go, until Free is told otherwise.
        list->keepSublists = 1;
        return HListReference(list);
    }

    void Free(int32_t reference, bool withSublists) override {
        HListRef list = Live(reference);
        if (!list) return;
        // The flag has to be cleared before HListDispose, since the list's fields cannot be
        // touched after it.
        if (withSublists) list->keepSublists = 0;
        HListDispose(list);
    }

    void MarkDirty(int32_t list) override {
        if (HListRef l = Live(list)) HListMarkDirty(l);
    }

    void UpdateRows(int32_t list) override {
        if (HListRef l = Live(list)) HListUpdateRows(l);
    }

    bool AppendItem(int32_t list, ConstStr255Param text, int32_t reference,
                    const ListSublistGiven& sublist) override {
        return AppendMade(list, text, reference, 0, sublist);
    }

    bool InsertItem(int32_t reference, const ListItemAddress& before, ConstStr255Param text,
                    int32_t itemReference, const ListSublistGiven& sublist) override {
        HListRef list = Live(reference);
        // The target is looked up before the new item is made, so a bad address leaves no unlinked
        // item behind.
        HListItemHandle target = list ? Addressed(list, before) : nullptr;
        if (!target) return false;
        HListItemHandle item = NewItem(list, text, itemReference, 0);
        if (!item) return false;
        HListInsertBefore(list, target, item);
        if (sublist.given) Attach(list, item, sublist.list, sublist.expanded);
        return true;
    }

    // A given sublist of 0 detaches the present one, -1 leaves it and its expansion alone, and
    // another value is attached. The item's number takes the low 16 bits of the reference: 70000
    // is kept whole in reference and becomes 4464 in number.
    void ChangeItem(int32_t reference, const ListItemAddress& address, ConstStr255Param text,
                    int32_t itemReference, const ListSublistGiven& sublist) override {
        HListRef list = Live(reference);
        HListItemHandle item = list ? Addressed(list, address) : nullptr;
        if (!item) return;
        HListSetItemText(list, item, text);
        (*item)->reference = itemReference;
        (*item)->number = int16_t(itemReference);
        if (sublist.given) {
            if (sublist.list == 0)
                Detach(list, item);
            else if (sublist.list != -1)
                Attach(list, item, sublist.list, sublist.expanded);
        }
        HListMarkDirty(list);
    }

    bool ReadRow(int32_t reference, int32_t row, bool makeSublist, ListItemRead* out) override {
        HListRef list = Live(reference);
        HListItemHandle item = list ? HListGetItem(list, row) : nullptr;
        if (!item) return false;
        out->reference = (*item)->reference;
        // The length byte travels with the text, so a text of 5 characters copies 6 bytes.
        std::memcpy(out->text, (*item)->text, size_t((*item)->text[0]) + 1);
        // Reading can change the list here: children without a list get one, so that the caller
        // receives a reference to it.
        if (makeSublist && !(*item)->sublist && (*item)->firstChild) MakeSublist(list, item);
        out->sublist = HListIsValid((*item)->sublist) ? HListReference((*item)->sublist) : 0;
        out->expanded = HListGetExpanded(item, list);
        return true;
    }

    int32_t CurrentRow(int32_t list) override {
        HListRef l = Live(list);
        return l ? HListSelectionPosition(l) : 0;
    }

    int32_t RowCount(int32_t list) override {
        HListRef l = Live(list);
        return l ? l->rowCount : 0;
    }

    int32_t ItemCount(int32_t list) override { return HListCountAllItems(Live(list)); }

    int32_t CurrentReference(int32_t list) override {
        HListRef l = Live(list);
        HListItemHandle item = l ? HListGetItem(l, HListSelectionPosition(l)) : nullptr;
        return item ? (*item)->reference : 0;
    }

    std::vector<int32_t> SelectedRows(int32_t list, bool references) override {
        std::vector<int32_t> rows;
        HListRef l = Live(list);
        if (!l) return rows;
        auto add = [&](int32_t row) {
            HListItemHandle item = HListGetItem(l, row);
            if (item) rows.push_back(references ? (*item)->reference : row);
        };
        // A single-selection list answers from its selected row alone; the selected marks on items
        // count only when several rows may be selected. Those are collected in ascending row
        // order.
        if (!l->multiAllowed) {
            if (HListSelectionPosition(l) > 0) add(HListSelectionPosition(l));
            return rows;
        }
        for (int32_t row = 1; row <= l->rowCount; ++row)
            if (HListItemHandle item = HListGetItem(l, row); item && (*item)->selected) add(row);
        return rows;
    }

    void SelectRow(int32_t list, int32_t row, const std::vector<int32_t>* rows) override {
        HListRef l = Live(list);
        if (!l) return;
        // The old row has to be saved before currentRow is overwritten, since moving the selection
        // flag needs both rows.
        const int32_t old = l->currentRow;
        l->currentRow = int16_t(row);
        HListMoveSelectionFlag(l, old, row);
        if (!l->multiAllowed) return;
        // Without rows the multiple selection ends here, leaving the single current row. With rows
        // it is switched on again and each row's item is marked.
        HListSetMultipleSelection(l, false);
        if (!rows) return;
        HListSetMultipleSelection(l, true);
        std::vector<HListItemHandle> items;
        for (int32_t r : *rows)
            items.push_back(HListGetItem(l, r));
        SetRowsSelected(l, items);
    }

    void SelectReference(int32_t list, int32_t reference,
                         const std::vector<int32_t>* references) override {
        HListRef l = Live(list);
        if (!l) return;
        if (HListItemHandle item = HListFindItem(l, reference, false))
            HListSelectItem(l, item, true, -1);
        if (!l->multiAllowed) return;
        HListSetMultipleSelection(l, false);
        if (!references) return;
        HListSetMultipleSelection(l, true);
        std::vector<HListItemHandle> items;
        // References that match no item are skipped. The found items are kept as handles and
        // marked after the last HListSelectItem and HListUpdateRows, so the final marks do not
        // depend on what those calls do to the selection or the row numbers.
        for (int32_t r : *references) {
            HListItemHandle item = HListFindItem(l, r, false);
            if (!item) continue;
            HListSelectItem(l, item, true, -1);
            items.push_back(item);
        }
        HListSetMultipleSelection(l, true);
        HListUpdateRows(l);
        SetRowsSelected(l, items);
    }

    void DeleteItem(int32_t list, const ListItemAddress& address, bool withSublists) override {
        HListRef l = Live(list);
        if (HListItemHandle item = l ? Addressed(l, address) : nullptr)
            HListRemoveItem(l, item, withSublists);
    }

    int32_t ParentReference(int32_t list, const ListItemAddress& address) override {
        HListRef l = Live(list);
        HListItemHandle item = l ? Addressed(l, address) : nullptr;
        if (!item) return 0;
        HListItemHandle parent = nullptr;
        bool found = false;
        HListFindPredecessor(l->firstItem, item, &parent, &found);
        // A result of 0 covers an item without a parent as well as one that was not found.
        return found && parent ? (*parent)->reference : 0;
    }

    int32_t Copy(int32_t list) override {
        HListRef source = Live(list);
        if (!source) return 0;
        const int32_t copy = NewList(source->maxTextLength);
        if (copy) HListCopy(source, Live(copy));
        return copy;
    }

    int32_t PositionOf(int32_t list, int32_t reference) override;

    void Sort(int32_t list, bool ascending) override {
        if (HListRef l = Live(list)) HListSort(l, ascending);
    }

    bool SetItemLook(int32_t list, const ListItemAddress& address, const ListItemLook& look,
                     bool withColour) override {
        HListRef l = Live(list);
        HListItemHandle item = l ? Addressed(l, address) : nullptr;
        if (!item) return false;
        (*item)->editable = look.enterable ? 1 : 0;
        (*item)->style = uint8_t(look.style);
        (*item)->picture = look.icon;
        if (withColour) HListSetItemColor(item, l, look.colour);
        HListMarkDirty(l);
        return true;
    }

    bool GetItemLook(int32_t list, const ListItemAddress& address, ListItemLook* out) override {
        HListRef l = Live(list);
        HListItemHandle item = l ? Addressed(l, address) : nullptr;
        if (!item) return false;
        out->enterable = (*item)->editable != 0;
        out->style = (*item)->style;
        out->icon = (*item)->picture;
        out->colour = HListGetItemColor(item, l);
        return true;
    }

    void SetListLook(int32_t list, const ListLook& look, int16_t given) override {
        if (HListRef l = Live(list)) SetLookFields(l, look, given);
    }

    ListLook GetListLook(int32_t list) override {
        ListLook look;
        HListRef l = Live(list);
        if (!l) return look;
        look.look = l->triangleLook ? 1 : 2;
        look.icon = l->disclosurePicture;
        look.rowHeight = l->minLineHeight;
        look.doubleClick = l->doubleClickToggles ? 0 : 1;
        look.multipleSelection = l->multiAllowed;
        look.editable = l->editable;
        return look;
    }

    void Clear(int32_t list) override { HListClear(Live(list)); }

    // Walks the top chain only, without entering children. Both vectors grow in step and are not
    // emptied first; each text keeps its length byte, so 3 letters give 4 bytes.
    void TopLevelItems(int32_t list, std::vector<std::vector<uint8_t>>* texts,
                       std::vector<int32_t>* references) override {
        HListRef l = Live(list);
        for (HListItemHandle h = l ? l->firstItem : nullptr; h; h = (*h)->next) {
            const uint8_t* text = (*h)->text;
            texts->emplace_back(text, text + text[0] + 1);
            references->push_back((*h)->reference);
        }
    }

    bool AppendArrayItem(int32_t list, ConstStr255Param text, int32_t reference) override {
        return AppendMade(list, text, reference, 1, ListSublistGiven{});
    }

    OSErr LoadFromResource(int16_t id, int32_t list) override {
        HListRef l = Live(list);
        return l ? LoadHierListFromResource(id, l, true) : OSErr{paramErr};
    }

    OSErr SaveToResource(int16_t id, int32_t list) override {
        HListRef l = Live(list);
        return l ? SaveHierListToResource(id, l) : OSErr{paramErr};
    }

private:
    // The item's children get a list of their own, which keeps the sublists below them.
    static void MakeSublist(HListRef list, HListItemHandle item) {
        HListRef sublist = HListInit(false, kCommandListTextLength);
        if (!sublist) return;
        sublist->keepSublists = 1;
        // The chain is shared, not copied: the item's firstChild stays as it is and now equals the
        // new list's firstItem, the same arrangement Attach makes. The caller has checked that
        // there is a first child, so the search for the last item starts on a real one.
        sublist->firstItem = (*item)->firstChild;
        HListItemHandle last = sublist->firstItem;
        while ((*last)->next)
            last = (*last)->next;
        sublist->lastItem = last;
        (*item)->sublist = sublist;
        HListMarkDirty(list);
    }
};

// Answers the item's row, counted from 1. An item without a row is selected for a moment to learn
// the row it gets, and then the former selection is put back.
int32_t ListCommandServicesImpl::PositionOf(int32_t list, int32_t reference) {
    HListRef l = Live(list);
    HListItemHandle item = l ? HListFindItem(l, reference, true) : nullptr;
    if (!item) return 0;
    HListUpdateRows(l);
    for (int32_t row = 1; row <= l->rowCount; ++row)
        if (HListGetItem(l, row) == item) return row;
    HListItemHandle kept = HListGetSelectedItem(l);
    const int32_t keptRow = l->currentRow;
    HListSelectItem(l, item, false, -1);
    const int32_t row = l->currentRow;
    if (kept) {
        // Restored by handle, since selecting the other item may have shifted the rows. Without a
        // selected item only the old row number can be put back.
        HListSelectItem(l, kept, false, -1);
    } else {
        HListMoveSelectionFlag(l, l->currentRow, keptRow);
        l->currentRow = int16_t(keptRow);
    }
    return row;
}

ListCommandServicesImpl gListCommandServices;

} // namespace

void InstallListCommandServices() {
    SetListCommandServices(&gListCommandServices);
}

void RemoveListCommandServices() {
    SetListCommandServices(nullptr);
}

bool AreListCommandServicesInstalled() {
    // Compares addresses, so another implementation installed in its place answers false.
    return &ListCommandServices() == &gListCommandServices;
}
