/*
 * Keeps trees of text items as chained handles, builds the flat table of rows from them, and moves
 * the trees to and from 'List' resources. Changes to a tree's links mark the list dirty;
 * HListUpdateRows then calls HListRebuildRows, which renumbers the rows, so an item is remembered
 * across it by its handle and not by its row. Searches, copies and sorts go down through sublists
 * with a WalkPath that ends circles. A list is live while it is on gHListChain, which is what
 * HListIsValid tests. The service classes at the end offer the same functions to other layers.
 */
#include "dialogs/HierLists.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "access/AccessServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ValueStream.h"
#include "dialogs/HierListPictures.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/EntryValues.h"
#include "language/ListResources.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/windows/WindowTable.h"
#include "storage/Records.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"

// Head of the doubly linked chain of live lists, newest first. Being on this chain is the whole
// test of whether a list reference may be followed.
HListRecord* gHListChain = nullptr;

// The empty bodies let lists be cleared, rebuilt, sorted and disposed before any editing code has
// installed itself.
void IHListEditing::CommitEdit(HListRef) {}
void IHListEditing::CancelEdit(HListRef) {}
void IHListEditing::MoveEditor(HListRef, int16_t) {}
void IHListEditing::ShowEditor(HListRef, bool) {}

namespace {

// Stands in the slot until real editing is installed, so that callers of HListEditing never have
// to test for null.
class NoEditing final : public IHListEditing {};

// What the lists keep for the whole process besides the chain of live lists.
struct HierListsState {
    // The in-place editor's answers: installed by the editing code when it opens its first
    // editor, they stay for the run.
    ServiceSlot<IHListEditing, NoEditing> editing;
    // The lists handed to the storage engine, by number. A number is given once in a run, so
    // that a number the engine kept of a disposed list finds nothing.
    std::map<int32_t, HListRef> storageLists;
    // Starts at 1 because HListNew answers 0 for failure.
    int32_t nextStorageList = 1;
};
HierListsState gLists;

// The most rows a list has (row numbers are 16-bit).
constexpr int32_t kHListMaxRows = 32767;
// The font of new lists when the start-up has loaded no interface fonts: the application font
// at 12 points.
constexpr int16_t kDefaultListFont = 1;
constexpr int16_t kDefaultListSize = 12;

// The interface fonts the start-up loaded: the text font at its large size.
int16_t DefaultListFont() {
    // Font and size are decided by the same test on largeSize, so a new list cannot mix a loaded
    // font with the default size or the reverse.
    return gInterfaceFonts.largeSize > 0 ? gInterfaceFonts.textFont : kDefaultListFont;
}
int16_t DefaultListSize() {
    return gInterfaceFonts.largeSize > 0 ? gInterfaceFonts.largeSize : kDefaultListSize;
}

// The lists entered through sublists on the way down a walk; a sublist already on it is not
// entered again, so a sublist leading back to an ancestor ends the walk.
struct WalkPath {
    // ChildrenOnPath pushes only while count is below kHListMaxDepth, so the array cannot
    // overflow, even with the starting list in the first place.
    const HListRecord* lists[kHListMaxDepth + 1];
    int32_t count = 0;
    bool Holds(const HListRecord* list) const {
        for (int32_t i = 0; i < count; ++i)
            if (lists[i] == list) return true;
        return false;
    }
};

// The children a walk goes down to: a live sublist's items (unless the walk is already inside
// that sublist), else the firstChild chain; none under a sublist that is no longer live. pushed
// tells that the sublist went onto the path.
HListItemHandle ChildrenOnPath(HListItemHandle item, WalkPath& path, bool* pushed) {
    *pushed = false;
    // An attached sublist takes precedence over firstChild, which is just a copy of the sublist's
    // head and can be out of date until the next rebuild.
    HListRecord* sublist = (*item)->sublist;
    if (!sublist) return (*item)->firstChild;
    // A null answer here means "do not go down", also for an item that has children: the sublist
    // may be dead, already on the path, or past the path's limit.
    if (!HListIsValid(sublist) || path.Holds(sublist) || path.count >= kHListMaxDepth)
        return nullptr;
    // Whoever gets pushed back as true must take the entry off again after the children are done,
    // or a later sibling that shares the sublist would be skipped.
    path.lists[path.count++] = sublist;
    *pushed = true;
    return sublist->firstItem;
}

// Calls visit(item, depth) on the chain from first in the tree's order until it answers true;
// whether it did.
template <typename Visit>
bool WalkTree(HListItemHandle first, int32_t depth, WalkPath& path, Visit& visit) {
    // This limit does more than stop the recursion: several visitors index arrays of
    // kHListMaxDepth entries by the depth they are given, and rely on it being smaller.
    if (depth >= kHListMaxDepth) return false;
    // The next link is read after visit and after the children, so a visitor must not free or
    // unlink the item it is given.
    for (HListItemHandle h = first; h; h = (*h)->next) {
        if (visit(h, depth)) return true;
        bool pushed = false;
        HListItemHandle children = ChildrenOnPath(h, path, &pushed);
        const bool stopped = children && WalkTree(children, depth + 1, path, visit);
        // Popped before the early return, so that the path is balanced again also when the walk
        // was stopped below this item.
        if (pushed) --path.count;
        if (stopped) return true;
    }
    return false;
}

// Walks a whole list. The list goes onto the path first, so that a sublist somewhere below that is
// this same list is not entered.
template <typename Visit> bool WalkList(HListRef list, Visit& visit) {
    WalkPath path;
    path.lists[path.count++] = list;
    return WalkTree(list->firstItem, 0, path, visit);
}

// Walks a bare chain that need not belong to a known list, so the path starts empty and only
// sublists met on the way down are guarded.
template <typename Visit> bool WalkFrom(HListItemHandle first, Visit& visit) {
    WalkPath path;
    return WalkTree(first, 0, path, visit);
}

// The text cut to the list's longest text without splitting a two-byte character.
void CutText(const HListRecord* list, const unsigned char* text, Str255 out) {
    // A null text counts as an empty one. The whole text is copied first and shortened in the
    // copy, so the caller's string is never changed.
    const int32_t n = text ? text[0] : 0;
    out[0] = uint8_t(n);
    if (n) std::memcpy(out + 1, text + 1, size_t(n));
    // The clamp makes an odd maxTextLength harmless to the cut: a negative one gives empty texts,
    // and one above 255 leaves a Pascal string whole.
    const int16_t limit = std::clamp<int16_t>(list->maxTextLength, 0, 255);
    if (out[0] > limit) TruncatePStringSafely(out, limit);
}

// Bytes for one item's block. The 1 is the length byte, and a short text still gets the fixed text
// room, so small edits to a text need no resize.
int32_t ItemBlockSize(int32_t textLength) {
    return kHListItemFixedSize + std::max<int32_t>(kHListItemTextRoom, 1 + textLength);
}

// The view-state entry of item in the list, or null.
HListViewState* ViewStateOf(HListItemHandle item, HListRef list) {
    // Lists that share items can each keep their own expanded state, level and colour in
    // viewStates. Null tells the callers to fall back on the values in the item itself.
    if (!item || !HListIsValid(list) || !list->viewStates) return nullptr;
    const int32_t n = int32_t(GetHandleSize(list->viewStates) / int32_t(sizeof(HListViewState)));
    // The answer points into the handle's block, so it holds only until something can move that
    // block, such as AppendViewState growing it.
    auto* entries = reinterpret_cast<HListViewState*>(*list->viewStates);
    for (int32_t i = 0; i < n; ++i)
        if (entries[i].item == item) return &entries[i];
    return nullptr;
}

void AppendViewState(HListRef list, HListItemHandle item) {
    if (!list->viewStates) return;
    // The entry captures what the item holds at this moment, so a setter writes the item before it
    // calls this. A list without viewStates keeps no entries and the call does nothing.
    const HListViewState entry{item, (*item)->expanded, (*item)->level, (*item)->colour};
    (void)PtrAndHand(&entry, list->viewStates, sizeof entry);
}

// The live lists of a list's linked lists.
template <typename Each> void ForLinkedLists(HListRef list, Each each) {
    if (!list->linkedLists) return;
    const int32_t n = int32_t(GetHandleSize(list->linkedLists) / int32_t(sizeof(HListRecord*)));
    for (int32_t i = 0; i < n; ++i) {
        // The handle is dereferenced anew on each turn because the callback may allocate memory
        // and move the block. The count was taken before the loop, so the callback must not
        // shorten linkedLists.
        HListRecord* linked = reinterpret_cast<HListRecord**>(*list->linkedLists)[i];
        if (HListIsValid(linked)) each(linked);
    }
}

// Takes the field by reference and clears it, so that a second dispose of the same list or a later
// clear finds nothing to free.
void DisposeIfAny(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

// Takes the list off the chain, after which HListIsValid answers false for it. A list with no
// previous one is the head, which is why the head pointer moves in that case alone.
void Unlink(HListRef list) {
    if (list->previous)
        list->previous->next = list->next;
    else if (gHListChain == list)
        gHListChain = list->next;
    if (list->next) list->next->previous = list->previous;
    list->next = list->previous = nullptr;
}

// Disposes a chain and the children of its items. Owning: a live sublist met is first taken
// out of the chain of lists (so that no item below reaches it again), then its items, then the
// list itself. Under a sublist that is not live nothing is followed: its firstChild pointed at
// that list's items.
void DisposeChain(HListRef list, HListItemHandle first, bool owning, int32_t depth) {
    if (depth >= kHListMaxDepth) return;
    HListItemHandle h = first;
    while (h) {
        // Read before the item is freed, since the link lies in the block that goes away.
        HListItemHandle next = (*h)->next;
        HListRecord* sublist = (*h)->sublist;
        // Plain children belong to their parent item and always go with it; owning decides only
        // about attached sublists.
        if (!sublist) {
            if ((*h)->firstChild) DisposeChain(list, (*h)->firstChild, owning, depth + 1);
        } else if (owning && HListIsValid(sublist)) {
            // The sublist's items are taken from it first. With its head cleared HListDispose
            // finds none to free, and the call after it frees each of them once, with this call's
            // owning.
            HListItemHandle children = sublist->firstItem;
            sublist->firstItem = sublist->lastItem = nullptr;
            HListDispose(sublist);
            DisposeChain(list, children, owning, depth + 1);
        }
        (*h)->sublist = nullptr;
        (*h)->firstChild = nullptr;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
}

void DisposeItemsOf(HListRef list) {
    // The head is taken and cleared before anything is freed, so that code reaching this list
    // again during the disposal sees it as empty.
    HListItemHandle first = list->firstItem;
    list->firstItem = list->lastItem = nullptr;
    // keepSublists turns into owning false: the items go, while the lists attached to them stay
    // live for their other users.
    DisposeChain(list, first, !list->keepSublists, 0);
}

// Finds the last sibling by following the links, null for an empty chain. The code uses it to set
// lastItem right again after links were changed by hand.
HListItemHandle ChainEnd(HListItemHandle first) {
    HListItemHandle last = first;
    while (last && (*last)->next)
        last = (*last)->next;
    return last;
}

} // namespace

// --- lists ---

HListRef HListInit(bool centreOnSetup, int16_t maxTextLength) {
    // The record lives in the arena, so that its address fits a 32-bit reference.
    void* block = NewPtrClear(sizeof(HListRecord));
    // The cleared block then gets a value-initialised record, so every field not set below starts
    // at zero or its declared default.
    if (!block) return nullptr;
    HListRef list = new (block) HListRecord{};
    list->magic = kHListMagic;
    list->collapsible = 1;
    list->maxTextLength = maxTextLength;
    list->triangleLook = 1;
    list->dialogMode = 1;
    list->okItem = 1;
    list->thirdItem = 3;
    list->expandItem = 2;
    // Dirty from birth, so that the first HListUpdateRows builds the row table.
    list->dirty = 1;
    list->enabled = 1;
    list->doubleClickToggles = 1;
    list->fontNumber = DefaultListFont();
    list->fontSize = DefaultListSize();
    list->backColour = -4;
    list->centreOnSetup = centreOnSetup ? 1 : 0;
    // New lists go in at the head; previous stays null there, which is how Unlink recognises the
    // head.
    list->next = gHListChain;
    if (gHListChain) gHListChain->previous = list;
    gHListChain = list;
    return list;
}

void HListDispose(HListRef list) {
    // A dead or null reference is ignored, so disposing the same list twice does nothing the
    // second time as long as its address is not in use by another list.
    if (!HListIsValid(list)) return;
    // The editor goes first, without storing its text, while the list is still live.
    HListEditing().CancelEdit(list);
    // Not live from here on: a sublist leading back to this list ends there.
    Unlink(list);
    list->magic = 0;
    DisposeIfAny(list->rows);
    DisposeIfAny(list->viewStates);
    DisposeIfAny(list->linkedLists);
    list->dirty = 0;
    // This runs after Unlink on purpose: a sublist below that refers back to this list is then no
    // longer valid, and DisposeChain does not follow it.
    DisposeItemsOf(list);
    list->viewSetUp = 0;
    // The scroll bar the view setup made goes with the list; one given to it stays its owner's.
    if (list->ownsScrollBar)
        if (ControlRef bar = HListScrollBarOf(list)) DisposeControl(bar);
    list->scrollBar = nullptr;
    list->editor = nullptr;
    list->editorWindow = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(list));
}

bool HListIsValid(const HListRecord* list) {
    if (!list) return false;
    // Only addresses are compared: a pointer that is not a list is never read.
    for (const HListRecord* l = gHListChain; l; l = l->next)
        if (l == list) return true;
    return false;
}

// Empties the list but keeps the record itself, with its place in the chain, its fonts, its scroll
// bar and its other settings.
void HListClear(HListRef list) {
    if (!HListIsValid(list)) return;
    // The running edit is stored before the items go, because the commit writes into an item that
    // is about to be freed.
    HListEditing().CommitEdit(list);
    DisposeIfAny(list->rows);
    DisposeIfAny(list->viewStates);
    DisposeIfAny(list->linkedLists);
    DisposeItemsOf(list);
    // With the token back at 0, the next HListSelectItem that passes any other token scrolls again
    // to show its item.
    list->scrollToken = 0;
    list->rowCount = 0;
    list->currentRow = 0;
    list->topRow = 0;
    list->dirty = 1;
}

// Frees a loose chain together with every live sublist attached in it; list itself is left alone.
void HListDisposeItemsOwning(HListRef list, HListItemHandle first) {
    DisposeChain(list, first, true, 0);
}

// Frees a loose chain but leaves the attached sublists and their items alive.
void HListDisposeItems(HListRef list, HListItemHandle first) {
    DisposeChain(list, first, false, 0);
}

// Turns the address into the 32-bit form without checking that the list is live; the check is made
// on the way back, in HListFromReference.
int32_t HListReference(const HListRecord* list) {
    return list ? int32_t(ToRef32(list)) : 0;
}

HListRef HListFromReference(int32_t reference) {
    if (reference == 0) return nullptr;
    // The address is rebuilt first and only compared afterwards, so a number that never was a list
    // is not dereferenced.
    auto* list = static_cast<HListRecord*>(FromRef32(uint32_t(reference)));
    return HListIsValid(list) ? list : nullptr;
}

bool HListAttachOwner(HListRef list, const void* owner) {
    if (!HListIsValid(list)) return false;
    // Fails only when a different owner already holds the list. Repeating the same owner succeeds,
    // and a null owner passes the test and releases whoever held it.
    if (list->owner && owner && list->owner != owner) return false;
    list->owner = owner;
    return true;
}

// Lets go only when the given owner is the one that holds the list, or for kAnyHListOwner, so that
// a late call from a former owner cannot detach the present one.
void HListClearOwner(HListRef list, const void* owner) {
    if (!HListIsValid(list)) return;
    if (owner == kAnyHListOwner || list->owner == owner) list->owner = nullptr;
}

const void* HListGetOwner(const HListRecord* list) {
    return HListIsValid(list) ? list->owner : nullptr;
}

// --- items ---

HListItemHandle HListCreateItem(HListRef list, const unsigned char* text, int32_t reference,
                                int16_t mark, int32_t userData, HListDrawProc drawProc,
                                uint8_t choosable, uint8_t thirdButton, uint8_t style) {
    // The new item is not linked anywhere: it belongs to the caller until it is put in a chain.
    // HListAppendItem is the version that links it.
    if (!HListIsValid(list)) return nullptr;
    list->dirty = 1;
    list->switchResources = 0;
    Str255 cut;
    CutText(list, text, cut);
    // The text is cut before the block is sized, so that the size fits what is stored and not what
    // was passed in.
    auto item = reinterpret_cast<HListItemHandle>(NewHandleClear(ItemBlockSize(cut[0])));
    if (!item) return nullptr;
    HListItem* p = *item;
    p->mark = mark;
    p->reference = reference;
    // Keeps the low 16 bits of the reference: 0x12345 gives number 0x2345, that is 9029. The table
    // and field searches compare this and not the full reference.
    p->number = int16_t(reference);
    p->userData = userData;
    p->drawProc = drawProc;
    p->style = style;
    p->choosable = choosable;
    p->thirdButton = thirdButton;
    p->colour = -1;
    std::memcpy(p->text, cut, size_t(cut[0]) + 1);
    // Linked lists show the same items, so each one that keeps view states gets an entry for the
    // new item. This comes last because growing those handles can move memory, which would make p
    // stale.
    ForLinkedLists(list, [&](HListRef linked) { AppendViewState(linked, item); });
    return item;
}

HListItemHandle HListAppendItem(HListRef list, const unsigned char* text, int32_t reference,
                                int16_t mark, int32_t userData, HListDrawProc drawProc,
                                uint8_t choosable, uint8_t thirdButton, uint8_t style,
                                HListItemHandle* first, HListItemHandle* last) {
    if (!HListIsValid(list) || !first || !last) return nullptr;
    list->dirty = 1;
    HListItemHandle item = HListCreateItem(list, text, reference, mark, userData, drawProc,
                                           choosable, thirdButton, style);
    if (!item) return nullptr;
    // Both ends have to be right: if either is null the chain is taken as empty and first is
    // replaced. Callers that are not sure of the end find it with ChainEnd first.
    if (*first && *last)
        (**last)->next = item;
    else
        *first = item;
    *last = item;
    return item;
}

// Replaces the text in place. The handle stays the same, so the links, the row table and the view
// states that name the item remain valid.
void HListSetItemText(HListRef list, HListItemHandle item, const unsigned char* text) {
    if (!HListIsValid(list) || !item) return;
    Str255 cut;
    CutText(list, text, cut);
    const int32_t size = ItemBlockSize(cut[0]);
    if (GetHandleSize(reinterpret_cast<Handle>(item)) != size) {
        SetHandleSize(reinterpret_cast<Handle>(item), size);
        // When the block cannot grow, the old text stays whole, since nothing has been copied yet.
        if (MemError() != noErr) return;
    }
    std::memcpy((*item)->text, cut, size_t(cut[0]) + 1);
}

// Asks the live sublist itself for its first item, so the answer is right even when the item's
// firstChild has not been refreshed since the sublist changed.
HListItemHandle HListChildrenOf(HListItemHandle item) {
    if (!item) return nullptr;
    HListRecord* sublist = (*item)->sublist;
    if (!sublist) return (*item)->firstChild;
    return HListIsValid(sublist) ? sublist->firstItem : nullptr;
}

// Searches depth first and takes the first match, so of several items with the same reference the
// one nearest the top of the tree's order wins.
HListItemHandle HListFindItemByRef(HListItemHandle first, int32_t reference) {
    HListItemHandle found = nullptr;
    auto visit = [&](HListItemHandle h, int32_t) {
        if ((*h)->reference != reference) return false;
        found = h;
        return true;
    };
    WalkFrom(first, visit);
    return found;
}

HListItemHandle HListFindItem(HListRef list, int32_t reference, bool force) {
    if (!HListIsValid(list)) return nullptr;
    // Without force, 0 stands for the last top-level item and no search is made; force is how a
    // caller finds an item whose reference really is 0.
    if (reference == 0 && !force) return list->lastItem;
    HListItemHandle found = nullptr;
    auto visit = [&](HListItemHandle h, int32_t) {
        if ((*h)->reference != reference) return false;
        found = h;
        return true;
    };
    WalkList(list, visit);
    return found;
}

namespace {

// The shared search behind the two functions below; the walk is passed in because one starts from
// a bare chain and the other from a list. kHListAnyField accepts any item of the table.
template <typename Walk> HListItemHandle FindTableFieldBy(Walk walk, int32_t table, int16_t field) {
    HListItemHandle found = nullptr;
    auto visit = [&](HListItemHandle h, int32_t) {
        if ((*h)->userData != table || ((*h)->number != field && field != kHListAnyField))
            return false;
        found = h;
        return true;
    };
    walk(visit);
    return found;
}

} // namespace

HListItemHandle HListFindTableField(HListItemHandle first, int32_t table, int16_t field) {
    return FindTableFieldBy([&](auto& visit) { WalkFrom(first, visit); }, table, field);
}

HListItemHandle HListFindTableFieldInList(HListRef list, int32_t table, int16_t field) {
    if (!HListIsValid(list)) return nullptr;
    return FindTableFieldBy([&](auto& visit) { WalkList(list, visit); }, table, field);
}

// Finds the previous sibling and the parent of item. A null answer means either that item comes
// first in its chain or that it is absent, and only found tells the two apart; parent is not
// written for a top-level item.
HListItemHandle HListFindPredecessor(HListItemHandle first, HListItemHandle item,
                                     HListItemHandle* parent, bool* found) {
    if (found) *found = false;
    if (!item) return nullptr;
    // The last item met at each depth, and the item above each depth.
    HListItemHandle previous[kHListMaxDepth] = {};
    HListItemHandle above[kHListMaxDepth] = {};
    HListItemHandle answer = nullptr;
    auto visit = [&](HListItemHandle h, int32_t depth) {
        // Entering a new chain at this depth: its first item has no previous sibling.
        if (depth > 0 && above[depth] != previous[depth - 1]) {
            above[depth] = previous[depth - 1];
            previous[depth] = nullptr;
        }
        if (h == item) {
            answer = previous[depth];
            if (depth > 0 && parent) *parent = above[depth];
            if (found) *found = true;
            return true;
        }
        previous[depth] = h;
        return false;
    };
    WalkFrom(first, visit);
    return answer;
}

// Follows the links and does not use the lastItem field, so it is right also while that field lags
// behind.
HListItemHandle HListLastItem(HListRef list) {
    return HListIsValid(list) ? ChainEnd(list->firstItem) : nullptr;
}

namespace {

// Makes the link that leads to `from` (a previous sibling's next, a parent's first child and its
// sublist's first item, or the list's first item) lead to `to`.
void Relink(HListRef list, HListItemHandle previous, HListItemHandle parent, HListItemHandle to) {
    // With a previous sibling one link is enough, since neither the parent's first child nor the
    // list's first item changes.
    if (previous) {
        (*previous)->next = to;
    } else if (parent) {
        (*parent)->firstChild = to;
        // The parent's firstChild and the sublist's firstItem lead to the same chain and have to
        // change together; the sublist's own rows are out of date after that.
        if (HListRecord* sublist = (*parent)->sublist; HListIsValid(sublist)) {
            sublist->firstItem = to;
            sublist->lastItem = ChainEnd(to);
            sublist->dirty = 1;
        }
    } else {
        list->firstItem = to;
    }
}

} // namespace

// Takes the item and everything below it out of the tree and frees them. withSublists says whether
// live sublists attached there are disposed too.
void HListRemoveItem(HListRef list, HListItemHandle item, bool withSublists) {
    if (!HListIsValid(list) || !item) return;
    HListEditing().CommitEdit(list);
    HListItemHandle parent = nullptr;
    bool found = false;
    // Found is needed here: a null predecessor is also the normal answer for a first item.
    HListItemHandle previous = HListFindPredecessor(list->firstItem, item, &parent, &found);
    if (!found) return;
    Relink(list, previous, parent, (*item)->next);
    // Relink refreshes the sublist's end only when its first item changes; this covers the removal
    // of a later one.
    if (parent && HListIsValid((*parent)->sublist))
        (*parent)->sublist->lastItem = ChainEnd((*parent)->sublist->firstItem);
    (*item)->next = nullptr;
    // The item's next link was cleared just before, so this frees the item and its descendants but
    // not the siblings that followed it.
    DisposeChain(list, item, withSublists, 0);
    list->lastItem = ChainEnd(list->firstItem);
    // The old row table may still name the freed item, so rows must not be read again before
    // HListUpdateRows has rebuilt them.
    list->dirty = 1;
}

// The item must not be in a chain already, because its next link is overwritten. Nothing is
// inserted when before is not in this list.
void HListInsertBefore(HListRef list, HListItemHandle before, HListItemHandle item) {
    if (!HListIsValid(list) || !before || !item || before == item) return;
    HListItemHandle parent = nullptr;
    bool found = false;
    HListItemHandle previous = HListFindPredecessor(list->firstItem, before, &parent, &found);
    if (!found) return;
    (*item)->next = before;
    // The end of the chain needs no care: an item put in front of another one can never become the
    // last.
    Relink(list, previous, parent, item);
    list->dirty = 1;
}

namespace {

// Duplicates each item's block, so flags, colour and text come along, and rebuilds the links. The
// items of a sublist become plain children of the copy, so the copy depends on no other list.
HListItemHandle CopyChain(HListItemHandle first, int32_t depth, WalkPath& path) {
    if (depth >= kHListMaxDepth) return nullptr;
    HListItemHandle head = nullptr, tail = nullptr;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        Handle copy = reinterpret_cast<Handle>(h);
        // An item that cannot be copied is left out together with its descendants, and the copy
        // goes on with its next sibling.
        if (HandToHand(&copy) != noErr || !copy) continue;
        auto c = reinterpret_cast<HListItemHandle>(copy);
        (*c)->next = (*c)->firstChild = (*c)->parent = nullptr;
        (*c)->sublist = nullptr;
        bool pushed = false;
        HListItemHandle children = ChildrenOnPath(h, path, &pushed);
        HListItemHandle copied = children ? CopyChain(children, depth + 1, path) : nullptr;
        if (pushed) --path.count;
        (*c)->firstChild = copied;
        if (tail)
            (*tail)->next = c;
        else
            head = c;
        tail = c;
    }
    return head;
}

} // namespace

HListItemHandle HListCopyChain(HListItemHandle first) {
    WalkPath path;
    return CopyChain(first, 0, path);
}

// Copies the items only, not the list's settings. A list is refused as its own destination because
// the clearing below would empty the source.
bool HListCopy(HListRef source, HListRef destination) {
    if (!HListIsValid(source) || !HListIsValid(destination) || source == destination) return false;
    HListClear(destination);
    WalkPath path;
    path.lists[path.count++] = source;
    destination->firstItem = CopyChain(source->firstItem, 0, path);
    destination->lastItem = ChainEnd(destination->firstItem);
    destination->dirty = 1;
    return true;
}

// Counts every item in the tree, also those under collapsed parents, so the result can be larger
// than rowCount.
int32_t HListCountAllItems(HListRef list) {
    if (!HListIsValid(list)) return 0;
    int32_t count = 0;
    auto visit = [&](HListItemHandle, int32_t) {
        ++count;
        return false;
    };
    WalkList(list, visit);
    return count;
}

// --- the state a list keeps of its items ---

bool HListGetExpanded(HListItemHandle item, HListRef list) {
    if (!item) return false;
    if (const HListViewState* e = ViewStateOf(item, list)) return e->expanded != 0;
    return (*item)->expanded != 0;
}

// Changes the state without marking the list dirty; the caller does that when rows appear or
// disappear.
void HListSetExpanded(HListItemHandle item, HListRef list, bool expanded) {
    if (!item) return;
    // The first change in a list with view states goes to the item and into a new entry; from then
    // on only the entry changes. A list without view states writes the item each time.
    if (HListViewState* e = ViewStateOf(item, list)) {
        e->expanded = expanded ? 1 : 0;
        return;
    }
    (*item)->expanded = expanded ? 1 : 0;
    if (HListIsValid(list)) AppendViewState(list, item);
}

int16_t HListGetLevel(HListItemHandle item, HListRef list) {
    if (!item) return 0;
    if (const HListViewState* e = ViewStateOf(item, list)) return e->level;
    return (*item)->level;
}

namespace {

// The same rule for the level: the entry if it exists, else the item and a new entry.
// HListBuildRows calls it for each item that it gives a row.
void SetLevel(HListItemHandle item, HListRef list, int16_t level) {
    if (HListViewState* e = ViewStateOf(item, list)) {
        e->level = level;
        return;
    }
    (*item)->level = level;
    AppendViewState(list, item);
}

} // namespace

// Answers -1 for no item, the same value that HListCreateItem gives to a new one.
int32_t HListGetItemColor(HListItemHandle item, HListRef list) {
    if (!item) return -1;
    if (const HListViewState* e = ViewStateOf(item, list)) return e->colour;
    return (*item)->colour;
}

void HListSetItemColor(HListItemHandle item, HListRef list, int32_t colour) {
    if (!item) return;
    if (HListViewState* e = ViewStateOf(item, list)) {
        e->colour = colour;
        return;
    }
    (*item)->colour = colour;
    if (HListIsValid(list)) AppendViewState(list, item);
}

// --- rows ---

void HListMarkDirty(HListRef list) {
    if (HListIsValid(list)) list->dirty = 1;
}

void HListMarkLinkedDirty(HListRef list) {
    if (!HListIsValid(list)) return;
    ForLinkedLists(list, [](HListRef linked) { linked->dirty = 1; });
}

// Rebuilds only when needed and answers whether it did, which tells the caller that row numbers
// taken earlier may no longer fit.
bool HListUpdateRows(HListRef list) {
    if (!HListIsValid(list)) return false;
    // The second half covers a list that has items but no row table even though nothing marked it
    // dirty.
    if (!list->dirty && !(list->firstItem && !list->rows)) return false;
    HListRebuildRows(list);
    return true;
}

namespace {

// What one rebuild carries down the recursion. The rows gather in a vector and are copied into a
// handle at the end, so the list has no half-built table meanwhile.
struct RowBuilder {
    HListRef list;
    std::vector<HListItemHandle> rows;
    WalkPath path;
    bool failed = false;
};

void AddRow(RowBuilder& b, HListItemHandle item) {
    // After a failure no further row is added, so what has been gathered is an unbroken beginning
    // of the tree's order.
    if (b.failed || int32_t(b.rows.size()) >= kHListMaxRows) return;
    try {
        b.rows.push_back(item);
    } catch (const std::bad_alloc&) {
        b.failed = true;
    }
}

// Refreshes an item's firstChild from its sublist: the sublist's items while it is live; a
// sublist that is no longer live is dropped.
void RefreshFromSublist(HListItemHandle item) {
    HListRecord* sublist = (*item)->sublist;
    if (!sublist) return;
    if (HListIsValid(sublist)) {
        (*item)->firstChild = sublist->firstItem;
    } else {
        (*item)->sublist = nullptr;
        (*item)->firstChild = nullptr;
    }
}

} // namespace

// Declared outside the unnamed namespace, whose WalkPath type cannot appear in its signature;
// pathPtr must therefore point to the WalkPath of the running rebuild.
void HListWalkCollapsed(HListRef list, HListItemHandle parent, HListItemHandle first, int32_t depth,
                        void* pathPtr);

namespace {

int32_t HListBuildRows(HListItemHandle parent, HListItemHandle first, int32_t level, RowBuilder& b);

} // namespace

// The children of a collapsed item: their parent is set, their own expanded states cleared, and
// the live sublists met get no rows.
void HListWalkCollapsed(HListRef list, HListItemHandle parent, HListItemHandle first, int32_t depth,
                        void* pathPtr) {
    auto& path = *static_cast<WalkPath*>(pathPtr);
    if (depth >= kHListMaxDepth) return;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        (*h)->parent = parent;
        RefreshFromSublist(h);
        if (!HListChildrenOf(h)) continue;
        // Items inside a collapsed one are closed as well, so opening the parent again shows just
        // its direct children.
        HListSetExpanded(h, list, false);
        HListRecord* sublist = (*h)->sublist;
        if (!sublist) continue;
        // Remembered before the flag is cleared, since it decides below whether the sublist has
        // changes to be followed.
        const bool dirty = sublist->dirty;
        sublist->rowCount = 0;
        sublist->dirty = 0;
        // A sublist that is not dirty is not entered, which also keeps a rebuild from going
        // through closed branches that have not changed.
        if (dirty && !path.Holds(sublist) && path.count < kHListMaxDepth) {
            path.lists[path.count++] = sublist;
            HListWalkCollapsed(list, h, sublist->firstItem, depth + 1, &path);
            --path.count;
        }
    }
}

namespace {

// Adds the rows of one chain and answers how many it counted, shown descendants included. For an
// expanded A with children B and C, followed by D, the answer is 4: three for A and one for D,
// with B and C at level 1.
int32_t HListBuildRows(HListItemHandle parent, HListItemHandle first, int32_t level,
                       RowBuilder& b) {
    if (level >= kHListMaxDepth) return 0;
    int32_t added = 0;
    bool anyChildren = false;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        SetLevel(h, b.list, int16_t(level));
        (*h)->parent = parent;
        AddRow(b, h);
        int32_t count = 1;
        RefreshFromSublist(h);
        (*h)->siblingsHaveChildren = 0;
        if (HListItemHandle children = (*h)->firstChild) {
            anyChildren = true;
            b.list->hasHierarchy = 1;
            HListRecord* sublist = (*h)->sublist;
            // In a list that is not collapsible the expanded states are ignored and every item
            // gets a row.
            const bool shown = HListGetExpanded(h, b.list) || !b.list->collapsible;
            // False for a sublist already being walked, so a list attached below itself gets a row
            // for the item but none for its children.
            const bool entered = sublist && !b.path.Holds(sublist) && b.path.count < kHListMaxDepth;
            if (!sublist || entered) {
                if (sublist) b.path.lists[b.path.count++] = sublist;
                int32_t childRows = 0;
                if (shown)
                    childRows = HListBuildRows(h, children, level + 1, b);
                else if (sublist && sublist->dirty)
                    HListWalkCollapsed(b.list, h, children, level + 1, &b.path);
                // The sublist's rowCount becomes the number of rows it takes up inside this list,
                // 0 when its parent is closed.
                if (sublist) {
                    --b.path.count;
                    sublist->rowCount = int16_t(shown ? childRows : 0);
                    sublist->dirty = 0;
                }
                count += childRows;
            }
        }
        added += count;
    }
    // Whether a sibling has children is known only at the end of the chain, so a second pass gives
    // all siblings the same flag.
    if (anyChildren)
        for (HListItemHandle h = first; h; h = (*h)->next)
            (*h)->siblingsHaveChildren = 1;
    return added;
}

} // namespace

void HListRebuildRows(HListRef list) {
    if (!HListIsValid(list)) return;
    // Committed while the old rows still stand, because the open editor belongs to the current
    // row; keepEditor is for callers that want the editor to survive the rebuild.
    if (!list->keepEditor) HListEditing().CommitEdit(list);
    // A pending edit is dropped, since the rows may be about to change their numbers.
    list->editPending = 0;
    list->hasHierarchy = 0;
    DisposeIfAny(list->rows);
    RowBuilder b;
    b.list = list;
    b.path.lists[b.path.count++] = list;
    HListBuildRows(nullptr, list->firstItem, 0, b);
    Handle rows = nullptr;
    if (PtrToHand(b.rows.data(), &rows, long(b.rows.size() * sizeof(HListItemHandle))) != noErr)
        rows = nullptr;
    list->rows = rows;
    // Without a table the count is 0 too, so HListGetItem refuses every row and does not read
    // through a null handle.
    list->rowCount = rows ? int16_t(b.rows.size()) : 0;
    // Only the number is kept within the rows: if rows appeared above it, currentRow now names
    // another item. Code that must keep the item selects it again afterwards.
    if (list->currentRow > list->rowCount) list->currentRow = list->rowCount;
    // Called after rowCount is set, as the bar's maximum is computed from it.
    HListAdjustScrollBar(list);
    list->dirty = 0;
    ++list->rebuildCount;
    // Lists that show the same items must renumber too; they are only marked here and rebuild at
    // their own next update.
    HListMarkLinkedDirty(list);
}

HListItemHandle HListGetItem(HListRef list, int32_t row) {
    // Rows count from 1, so 0, the value for no current row, gives null here as does a row past
    // the end.
    if (!HListIsValid(list) || !list->rows || row < 1 || row > list->rowCount) return nullptr;
    return reinterpret_cast<HListItemHandle*>(*list->rows)[row - 1];
}

HListItemHandle HListGetSelectedItem(HListRef list) {
    return HListIsValid(list) ? HListGetItem(list, list->currentRow) : nullptr;
}

// Compares data with the address of each item's block, that is the dereferenced handle and not the
// handle itself. The address is good only until memory moves, so take it right before the call.
int16_t HListFindRowOfData(const void* data, HListRef list) {
    if (!data || !HListIsValid(list) || !list->rows) return 0;
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (*reinterpret_cast<void**>(HListGetItem(list, row)) == data) return int16_t(row);
    return 0;
}

// --- the rows in the view ---

int16_t HListDefaultRowHeight() {
    // Uses the measured line height of the large text font once it is known, and a fixed height
    // until then.
    return gLargeTextMetrics.lineHeight > 0 ? gLargeTextMetrics.lineHeight : kHListDefaultRowHeight;
}

int16_t HListRowHeight(const HListRecord* list) {
    // A zero or negative height in the record means the default, which also keeps HListVisibleRows
    // from dividing by it.
    if (!list || list->rowHeight <= 0) return HListDefaultRowHeight();
    return list->rowHeight;
}

int16_t HListVisibleRows(const HListRecord* list) {
    if (!list) return 0;
    const int32_t height = list->content.bottom - list->content.top;
    // Counts whole rows only: a content 100 high with rows of 16 shows 6, and the 4 pixels left
    // over are ignored. A content turned inside out gives 0.
    return int16_t(std::max<int32_t>(0, height / HListRowHeight(list)));
}

int16_t HListMaxTopRow(const HListRecord* list) {
    if (!list) return 0;
    // topRow is the number of rows scrolled away, so with 20 rows and 6 visible the furthest is
    // 14, which shows rows 15 to 20.
    return int16_t(std::max<int32_t>(0, list->rowCount - HListVisibleRows(list)));
}

ControlRef HListScrollBarOf(const HListRecord* list) {
    // -1 is the pop-up mode's mark for "no scroll bar" and must never be used as a control.
    if (!list || !list->scrollBar || list->scrollBar == reinterpret_cast<void*>(intptr_t(-1)))
        return nullptr;
    auto bar = static_cast<ControlRef>(list->scrollBar);
    return IsValidControlHandle(bar) ? bar : nullptr;
}

void HListAdjustScrollBar(HListRef list) {
    if (!HListIsValid(list) || !list->collapsible) return;
    ControlRef bar = HListScrollBarOf(list);
    if (!bar) return;
    const int32_t visible = HListVisibleRows(list);
    const bool shown = IsControlVisible(bar);
    // The bar is hidden, without drawing, while its view size and maximum change, and put back
    // afterwards, so that the half-changed states do not show; one invalidation then redraws it.
    SetControlVisibility(bar, false, false);
    SetControlViewSize(bar, visible);
    SetControl32BitMaximum(bar, std::max<int32_t>(0, list->rowCount - visible));
    SetControlVisibility(bar, shown, false);
    if (shown) {
        Rect r{};
        GetControlBounds(bar, &r);
        if (WindowRef w = GetControlOwner(bar)) InvalidateWindowRect(w, &r);
    }
    const int32_t value = GetControl32BitValue(bar);
    // The Control Manager lowers a value that is above the new maximum. If 20 rows shrink to 8
    // with 6 visible, the maximum becomes 2 and a topRow of 14 follows it down; topRow is never
    // raised here.
    if (value < list->topRow) list->topRow = int16_t(value);
}

// Computes the smallest scroll that brings the current row wholly into view, without changing
// anything; HListMoveTopRow carries it out.
int32_t HListTopRowShowingCurrent(const HListRecord* list) {
    const int32_t top = list->topRow;
    if (!list->collapsible || list->currentRow <= 0 || list->pageRows <= 0) return top;
    // A content of whole rows shows pageRows rows wholly, else the last one only in part.
    const int32_t height = list->content.bottom - list->content.top;
    // When the height is not a whole number of rows, pageRows includes the partly shown last one,
    // which does not count as visible below.
    const bool exact = height == list->pageRows * HListRowHeight(list);
    const int32_t current = list->currentRow;
    const bool out = top >= current || top + list->pageRows - (exact ? 0 : 1) < current;
    if (!out) return top;
    // With top 0, pageRows 5 and current row 7, an exact fit gives 2 and shows rows 3 to 7;
    // otherwise it gives 3, with 4 to 7 whole and 8 in part. Coming from below, top 9 becomes 6
    // and row 7 stands first.
    const int32_t newTop = top >= current
                               ? current - 1
                               : (exact ? current - list->pageRows : current - list->pageRows + 1);
    return std::max<int32_t>(0, newTop);
}

// Moves the scroll position, the bar and the open editor together; the list's content is not
// redrawn here.
void HListMoveTopRow(HListRef list, int32_t newTop) {
    const int32_t top = list->topRow;
    if (ControlRef bar = HListScrollBarOf(list)) SetControl32BitValue(bar, newTop);
    // Scrolling down moves the editor up: from top 2 to 5 with rows of 16, dv is -48.
    const int32_t dv = (top - newTop) * HListRowHeight(list);
    if (list->editor && dv != 0) HListEditing().MoveEditor(list, int16_t(dv));
    list->topRow = int16_t(newTop);
}

// --- the in-place editor ---

void SetHListEditing(IHListEditing* editing) {
    // Puts the editing code's object in the slot that HListEditing reads.
    gLists.editing.Install(editing);
}

IHListEditing& HListEditing() {
    return gLists.editing.Get();
}

// --- the items by their place in the tree ---

namespace {

// The item at index (the tree's order, 0 first), its parent and the parent's index.
struct IndexedItem {
    HListItemHandle item = nullptr;
    HListItemHandle parent = nullptr;
    // Stays -1 for a top-level item, and a default depth of 0 lets the record also stand for "no
    // parent" when appending.
    int32_t parentIndex = -1;
    int32_t depth = 0;
};

// Finds an item by its number in the tree's order, whether it has a row or not. In A(B, C), D,
// index 2 is C with parent A and parentIndex 0, and index 3 is D without a parent.
bool ItemAt(HListRef list, int32_t index, IndexedItem* out) {
    if (!HListIsValid(list) || index < 0) return false;
    HListItemHandle chainOf[kHListMaxDepth] = {};
    int32_t indexOf[kHListMaxDepth] = {};
    int32_t at = 0;
    auto visit = [&](HListItemHandle h, int32_t depth) {
        // Overwritten at each depth as the walk goes on, so the entry one level up is the parent
        // of the item just visited.
        chainOf[depth] = h;
        indexOf[depth] = at;
        if (at++ != index) return false;
        out->item = h;
        out->parent = depth > 0 ? chainOf[depth - 1] : nullptr;
        out->parentIndex = depth > 0 ? indexOf[depth - 1] : -1;
        out->depth = depth;
        return true;
    };
    return WalkList(list, visit);
}

// The first item of the reference and its depth.
HListItemHandle ItemOfReference(HListRef list, int32_t reference, int32_t* depthOut) {
    HListItemHandle found = nullptr;
    auto visit = [&](HListItemHandle h, int32_t depth) {
        if ((*h)->reference != reference) return false;
        found = h;
        *depthOut = depth;
        return true;
    };
    WalkList(list, visit);
    return found;
}

// Copies the length byte and the characters, so text needs room for a whole Str255.
void TextOf(HListItemHandle item, unsigned char* text) {
    const uint8_t n = (*item)->text[0];
    std::memcpy(text, (*item)->text, size_t(n) + 1);
}

} // namespace

namespace {

// Appends an item at the end of p's children (the top level for null; depth is p's); null when
// memory fails or the children would lie too deep.
HListItemHandle AppendUnder(HListRef list, HListItemHandle p, int32_t depth,
                            const unsigned char* text, int32_t reference) {
    HListItemHandle item = nullptr;
    if (!p) {
        // The end is found afresh because HListAppendItem trusts lastItem and would otherwise link
        // the new item in the wrong place.
        list->lastItem = ChainEnd(list->firstItem);
        item = HListAppendItem(list, text, reference, 0, 0, nullptr, 0, 0, 0, &list->firstItem,
                               &list->lastItem);
    } else {
        // An item placed deeper than this would be out of reach of the walks that find, save or
        // free it.
        if (depth + 1 >= kHListMaxDepth) return nullptr;
        HListRecord* sublist = (*p)->sublist;
        // A parent with a live sublist gets the item in that list, under that list's own text
        // limit, and its firstChild is then refreshed to match.
        if (HListIsValid(sublist)) {
            sublist->lastItem = ChainEnd(sublist->firstItem);
            item = HListAppendItem(sublist, text, reference, 0, 0, nullptr, 0, 0, 0,
                                   &sublist->firstItem, &sublist->lastItem);
            (*p)->firstChild = sublist->firstItem;
        } else {
            // Under a sublist no longer live, firstChild pointed at that list's items.
            HListItemHandle first = sublist ? nullptr : (*p)->firstChild;
            HListItemHandle last = ChainEnd(first);
            (*p)->sublist = nullptr;
            item = HListAppendItem(list, text, reference, 0, 0, nullptr, 0, 0, 0, &first, &last);
            (*p)->firstChild = first;
        }
        list->dirty = 1;
    }
    if (item) (*item)->reference = reference;
    return item;
}

// The index of an item in the tree's order, -1 when it is not in the list.
int32_t IndexOfItem(HListRef list, HListItemHandle item) {
    // The reverse of ItemAt: counts the items visited before the wanted one.
    int32_t at = 0, found = -1;
    auto visit = [&](HListItemHandle h, int32_t) {
        if (h == item) {
            found = at;
            return true;
        }
        ++at;
        return false;
    };
    WalkList(list, visit);
    return found;
}

} // namespace

bool HListAppendItem(HListRef list, int32_t parent, const unsigned char* text, int32_t reference) {
    if (!HListIsValid(list) || !text) return false;
    HListItemHandle p = nullptr;
    int32_t depth = 0;
    // Here a parent is named by its reference, with 0 for the top level, so an item whose
    // reference is 0 cannot be chosen as parent. The first match in the tree's order is taken.
    if (parent != 0) {
        p = ItemOfReference(list, parent, &depth);
        if (!p) return false;
    }
    return AppendUnder(list, p, depth, text, reference) != nullptr;
}

// --- selection ---

namespace {

// The row of item, 0 when it has none.
int16_t RowOfItem(HListRef list, HListItemHandle item) {
    // Searches the table as it stands, so the caller brings the rows up to date first.
    if (!list->rows) return 0;
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (HListGetItem(list, row) == item) return int16_t(row);
    return 0;
}

// Extended selection needs both the permission and the present state; the selected flags of the
// rows mean something only then.
bool MultipleSelectionInForce(const HListRecord* list) {
    return list->multiAllowed && list->multiActive;
}

// Sets (or clears) the selected flag of every row's item but the current row's.
void FlagAllButCurrent(HListRef list, bool selected) {
    // The current row's own flag is left as it is, both when the others are set and when they are
    // cleared.
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (row != list->currentRow)
            if (HListItemHandle item = HListGetItem(list, row)) (*item)->selected = selected;
}

bool MatchesTableField(HListItemHandle item, int32_t table, int16_t field) {
    return (*item)->userData == table && ((*item)->number == field || field == kHListAnyField);
}

} // namespace

// Makes item the current row, whatever is closed above it: the walk records the ancestors, they
// are opened, the rows are rebuilt, and then the row is looked up. The order matters, since an
// item under a closed parent has no row and the rebuild renumbers the others.
bool HListSelectItem(HListRef list, HListItemHandle item, bool expandItself, int32_t scrollToken) {
    if (!HListIsValid(list) || !item) return false;
    // The items on the way down to the item, by depth.
    HListItemHandle onPath[kHListMaxDepth] = {};
    int32_t foundDepth = -1;
    auto visit = [&](HListItemHandle h, int32_t depth) {
        onPath[depth] = h;
        if (h != item) return false;
        foundDepth = depth;
        return true;
    };
    // Also answers false for an item of another list, before anything has been changed.
    if (!WalkList(list, visit)) return false;
    bool changed = false;
    // Stops short of the item itself; its own children are opened only when expandItself asks for
    // it.
    for (int32_t d = 0; d < foundDepth; ++d)
        if (!HListGetExpanded(onPath[d], list)) {
            HListSetExpanded(onPath[d], list, true);
            changed = true;
        }
    if (changed) list->dirty = 1;
    if (expandItself && HListChildrenOf(item)) {
        HListSetExpanded(item, list, true);
        list->dirty = 1;
    }
    HListUpdateRows(list);
    const int16_t row = RowOfItem(list, item);
    // Found but given no row (the rows could not be built): nothing is selected.
    if (row == 0) return false;
    // A running edit is committed into the item it edits, before another row becomes current.
    if (!list->keepEditor) HListEditing().CommitEdit(list);
    // Choosing the same row again keeps an extended selection, while moving to another row ends
    // it.
    if (row != list->currentRow) HListSetMultipleSelection(list, false);
    list->currentRow = row;
    // The same token as last time leaves the scroll position to the user: a second call with 5
    // does not scroll, a call with 6 does, and -1 always brings the row into view.
    if (scrollToken != list->scrollToken || scrollToken == -1) {
        const int32_t newTop = HListTopRowShowingCurrent(list);
        if (newTop != list->topRow) HListMoveTopRow(list, newTop);
    }
    list->scrollToken = scrollToken;
    return true;
}

bool HListSelectTableFieldItem(HListRef list, int32_t table, int16_t field, HListItemHandle item,
                               bool expand) {
    if (!HListIsValid(list)) return false;
    // The given item is tried first. If it turns out to be of another table or field, a matching
    // item is selected in its place when the list has one; otherwise the given item stays
    // selected.
    if (item && HListSelectItem(list, item, expand, -1)) {
        if (!MatchesTableField(item, table, field))
            if (HListItemHandle found = HListFindTableFieldInList(list, table, field))
                HListSelectItem(list, found, expand, -1);
        return true;
    }
    // Reached without an item, or with one that could not be selected; then the table and field
    // alone decide.
    HListItemHandle found = HListFindTableFieldInList(list, table, field);
    return found && HListSelectItem(list, found, expand, -1);
}

// Moves the flag only, not currentRow. A row outside the table, such as 0, is skipped, so either
// half can be used alone.
void HListMoveSelectionFlag(HListRef list, int32_t fromRow, int32_t toRow) {
    if (!HListIsValid(list)) return;
    HListUpdateRows(list);
    if (HListItemHandle from = HListGetItem(list, fromRow)) (*from)->selected = 0;
    if (HListItemHandle to = HListGetItem(list, toRow)) (*to)->selected = 1;
}

void HListSetMultipleSelection(HListRef list, bool on) {
    if (!HListIsValid(list)) return;
    // Flags are cleared only when the mode really changes, so switching on a mode that is already
    // on keeps the rows selected so far.
    if (bool(list->multiActive) != on) {
        HListUpdateRows(list);
        FlagAllButCurrent(list, false);
    }
    list->multiActive = on ? 1 : 0;
}

// Does nothing unless extended selection is both allowed and switched on.
void HListSelectAll(HListRef list) {
    if (!HListIsValid(list) || !MultipleSelectionInForce(list)) return;
    HListUpdateRows(list);
    FlagAllButCurrent(list, true);
}

bool HListMultiAllowed(const HListRecord* list) {
    return HListIsValid(list) && list->multiAllowed;
}

bool HListMultiActive(const HListRecord* list) {
    return HListIsValid(list) && list->multiActive;
}

// Answers whether anything is selected by way of the current row: with extended selection it is
// the current row if any row is flagged, not the flagged row itself, and 0 if none is.
int16_t HListSelectionPosition(HListRef list) {
    if (!HListIsValid(list)) return 0;
    if (!MultipleSelectionInForce(list)) return list->currentRow;
    HListUpdateRows(list);
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (HListItemHandle item = HListGetItem(list, row); item && (*item)->selected)
            return list->currentRow;
    return 0;
}

// Unlike HListSelectionPosition, this gives the first flagged row itself; without extended
// selection the two agree.
int16_t HListFirstSelectedRow(HListRef list) {
    if (!HListIsValid(list)) return 0;
    if (!MultipleSelectionInForce(list)) return list->currentRow;
    HListUpdateRows(list);
    for (int32_t row = 1; row <= list->rowCount; ++row)
        if (HListItemHandle item = HListGetItem(list, row); item && (*item)->selected)
            return int16_t(row);
    return 0;
}

// --- sorting ---

namespace {

// Whether the comparison of a's text with b's answers direction.
bool Compares(HListItemHandle a, HListItemHandle b, int16_t direction) {
    // Direction is the answer the comparison gives when the first text belongs after the second,
    // so one sort serves both orders.
    return CompareNameStrings((*a)->text, (*b)->text) == direction;
}

HListItemHandle SortChainAt(HListItemHandle first, int16_t direction, int32_t depth,
                            WalkPath& path) {
    if (depth >= kHListMaxDepth || !first) return first;
    int32_t count = 0;
    for (HListItemHandle h = first; h; h = (*h)->next)
        ++count;
    // The handles are gathered in an array because the partitioning needs access by index, which a
    // chain does not give.
    auto* items = reinterpret_cast<HListItemHandle*>(NewPtr(Size(count) * Size(sizeof first)));
    // Without the block the chain keeps its order; its children are sorted all the same.
    if (items) {
        int32_t i = 0;
        for (HListItemHandle h = first; h; h = (*h)->next)
            items[i++] = h;
        // Locked because the comparison receives pointers into the blocks, which must not move
        // meanwhile. The unlocking afterwards is unconditional, so an item that was locked before
        // the sort comes back unlocked.
        for (i = 0; i < count; ++i)
            HLock(reinterpret_cast<Handle>(items[i]));
        HListQuickSort(items, 0, count - 1, direction);
        // The links are rewritten from the sorted array, and the last item's is cleared, or it
        // would still lead to its old neighbour and close a circle.
        for (i = 0; i + 1 < count; ++i)
            (*items[i])->next = items[i + 1];
        (*items[count - 1])->next = nullptr;
        for (i = 0; i < count; ++i)
            HUnlock(reinterpret_cast<Handle>(items[i]));
        first = items[0];
        DisposePtr(reinterpret_cast<Ptr>(items));
    }
    for (HListItemHandle h = first; h; h = (*h)->next) {
        bool pushed = false;
        HListItemHandle children = ChildrenOnPath(h, path, &pushed);
        // Each set of children is sorted on its own and stays under its parent; no item changes
        // its level.
        HListItemHandle sorted =
            children ? SortChainAt(children, direction, depth + 1, path) : nullptr;
        if (pushed) --path.count;
        if (!children) continue;
        (*h)->firstChild = sorted;
        // The sublist's ends must follow the new order, or the list would start in the middle of
        // its own chain.
        if (HListRecord* sublist = (*h)->sublist; HListIsValid(sublist)) {
            sublist->firstItem = sorted;
            sublist->lastItem = ChainEnd(sorted);
            sublist->dirty = 1;
        }
    }
    return first;
}

// The item of another live list whose children are the chain from first (a list made over an
// item's children), or null. The items' parent fields cannot tell: the list's own row rebuilds
// clear them, and a parent removed since would be freed.
HListItemHandle OwnerOfChain(HListRef list, HListItemHandle first) {
    HListItemHandle found = nullptr;
    auto visit = [&](HListItemHandle h, int32_t) {
        HListRecord* sublist = (*h)->sublist;
        // A matching firstChild under a sublist that is no longer live is not trusted, since it
        // pointed at that list's items.
        if ((*h)->firstChild != first || (sublist && !HListIsValid(sublist))) return false;
        found = h;
        return true;
    };
    // Looks through every live list but this one and stops at the first match.
    for (HListRecord* other = gHListChain; other && !found; other = other->next)
        if (other != list) WalkList(other, visit);
    return found;
}

// Rebuilds the rows of a list that had some and selects its remembered item again.
void ReselectAfterSort(HListRef list, HListItemHandle current) {
    // The row number from before the sort is worthless, so the item itself is selected again, and
    // -1 scrolls it into view.
    HListRebuildRows(list);
    if (current) HListSelectItem(list, current, false, -1);
}

} // namespace

// Sorts items low to high, both included. Equal texts stop both scans and may be swapped, so they
// do not keep their order. For c, a, b ascending: the pivot a goes in front and gives a, c, b; the
// loop then goes on with c, b and swaps them.
void HListQuickSort(HListItemHandle* items, int32_t low, int32_t high, int16_t direction) {
    if (!items) return;
    // The larger part is sorted by the loop and the smaller by recursion, so that the stack
    // stays shallow whatever the texts.
    while (low < high) {
        HListItemHandle pivot = items[low + (high - low) / 2];
        int32_t i = low, j = high;
        while (i <= j) {
            // The bounds tests hold the scans inside the part even if the comparisons should
            // contradict each other.
            while (i <= high && Compares(pivot, items[i], direction))
                ++i;
            while (j >= low && Compares(items[j], pivot, direction))
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        }
        // What lies between j and i equals the pivot's place and needs no more work; the two
        // remaining parts are low to j and i to high.
        if (j - low < high - i) {
            if (low < j) HListQuickSort(items, low, j, direction);
            low = i;
        } else {
            if (i < high) HListQuickSort(items, i, high, direction);
            high = j;
        }
    }
}

HListItemHandle HListSortChain(HListItemHandle first, int16_t direction) {
    WalkPath path;
    return SortChainAt(first, direction, 0, path);
}

// Sorts every level of the tree and keeps the selected item of this list and of its linked lists,
// although their rows change.
void HListSort(HListRef list, bool ascending) {
    if (!HListIsValid(list)) return;
    HListEditing().CommitEdit(list);
    // The current items, taken from rows that are up to date.
    const bool hadRows = list->rows != nullptr;
    if (hadRows) HListUpdateRows(list);
    // Remembered as an item and not as a row, because the sort changes the row numbers.
    HListItemHandle current = HListGetSelectedItem(list);
    std::vector<std::pair<HListRef, HListItemHandle>> linked;
    try {
        ForLinkedLists(list, [&](HListRef l) {
            // A linked list without rows has no selection to bring back, and the sort does not
            // build rows for it.
            if (!l->rows) return;
            HListUpdateRows(l);
            linked.emplace_back(l, HListGetSelectedItem(l));
        });
    } catch (const std::bad_alloc&) {
        // Without memory for the notes the sort still goes on; the linked lists are marked dirty
        // but their selections are not restored.
        linked.clear();
    }
    list->dirty = 1;
    HListMarkLinkedDirty(list);
    // Looked up before the sort, while the chain still starts with the item that the owner's
    // firstChild names.
    HListItemHandle owner = list->firstItem ? OwnerOfChain(list, list->firstItem) : nullptr;
    WalkPath path;
    path.lists[path.count++] = list;
    list->firstItem = SortChainAt(list->firstItem,
                                  ascending ? kHListSortAscending : kHListSortDescending, 0, path);
    list->lastItem = ChainEnd(list->firstItem);
    // The item that shares this chain must lead to the new first item, or it would show only the
    // part after its old one.
    if (owner) (*owner)->firstChild = list->firstItem;
    if (hadRows) ReselectAfterSort(list, current);
    // Tested again because the rebuilds and selections in between run other code.
    for (auto& [l, item] : linked)
        if (HListIsValid(l)) ReselectAfterSort(l, item);
}

// This overload counts from 0 through the whole tree, not from 1 through the rows, and reaches
// items under closed parents. Each output may be null; parent is 0 at the top level.
bool HListGetItem(HListRef list, int32_t index, unsigned char* text, int32_t* reference,
                  int32_t* parent) {
    IndexedItem at;
    if (!ItemAt(list, index, &at)) return false;
    if (text) TextOf(at.item, text);
    if (reference) *reference = (*at.item)->reference;
    if (parent) *parent = at.parent ? (*at.parent)->reference : 0;
    return true;
}

bool HListGetItemInfo(HListRef list, int32_t index, HListItemInfo* info) {
    IndexedItem at;
    if (!info || !ItemAt(list, index, &at)) return false;
    info->picture = (*at.item)->picture;
    info->style = (*at.item)->style;
    info->editable = (*at.item)->editable;
    info->parentIndex = at.parentIndex;
    return true;
}

// A list that is not live gives the default values of the structure.
HListProperties HListGetProperties(const HListRecord* list) {
    HListProperties p;
    if (!HListIsValid(list)) return p;
    p.disclosurePicture = list->disclosurePicture;
    p.editable = list->editable;
    p.minLineHeight = list->minLineHeight;
    return p;
}

int16_t HListGetCurrentRow(const HListRecord* list) {
    return HListIsValid(list) ? list->currentRow : 0;
}

// An index and not a count: 0 when there is an item and -1 when there is none, which ItemAt then
// refuses.
int32_t HListFirstItem(const HListRecord* list) {
    return HListIsValid(list) && list->firstItem ? 0 : -1;
}

// Begins at the item with index first and goes on through its descendants and later siblings, but
// not back up: in A(B, C), D a start at 1 tests B and C and never D.
bool WalkHierListItems(const HListItemTest& test, HListRef list, int32_t first, const void* value) {
    IndexedItem at;
    if (!test || !ItemAt(list, first, &at)) return false;
    Str255 label;
    auto visit = [&](HListItemHandle h, int32_t) {
        // The test gets a copy of the text, so it may allocate memory without the label moving
        // under it.
        TextOf(h, label);
        return test(label, value);
    };
    WalkPath path;
    path.lists[path.count++] = list;
    return WalkTree(at.item, at.depth, path, visit);
}

bool HListSetItemIcon(HListRef list, int32_t index, int16_t icon) {
    IndexedItem at;
    if (!ItemAt(list, index, &at)) return false;
    (*at.item)->picture = icon;
    return true;
}

int16_t HListGetItemIcon(HListRef list, int32_t index) {
    IndexedItem at;
    if (!ItemAt(list, index, &at)) return 0;
    // Only the low word comes back: a picture reference of 0x00010080 answers 128, just as icon
    // 128 would.
    return int16_t((*at.item)->picture);
}

void HListSetIconColumnWidth(HListRef list, int16_t width) {
    if (HListIsValid(list)) list->iconColumnWidth = width;
}

int16_t HListGetIconColumnWidth(HListRef list) {
    return HListIsValid(list) ? list->iconColumnWidth : 0;
}

// --- 'List' resources ---

namespace {

// The integers of a list stream are in the stream's order: the host's, or the other one when
// the stream swaps.
bool BigEndianStream(const ValueStream* stream) {
    // The two conditions work as an exclusive or: a little-endian host that swaps reads
    // big-endian, and one that does not swap reads little-endian.
    return (std::endian::native == std::endian::big) != (stream->swap != 0);
}

int32_t LoadStream32(const ValueStream* stream, const uint8_t* p) {
    return BigEndianStream(stream) ? LoadS32BE(p) : LoadS32LE(p);
}

int16_t LoadStream16(const ValueStream* stream, const uint8_t* p) {
    return BigEndianStream(stream) ? LoadS16BE(p) : LoadS16LE(p);
}

void StoreStream32(const ValueStream* stream, uint8_t* p, int32_t value) {
    BigEndianStream(stream) ? Store32BE(p, uint32_t(value)) : Store32LE(p, uint32_t(value));
}

void StoreStream16(const ValueStream* stream, uint8_t* p, int16_t value) {
    BigEndianStream(stream) ? Store16BE(p, uint16_t(value)) : Store16LE(p, uint16_t(value));
}

} // namespace

OSErr ReadListItems(ValueStream* stream, HListRef list, HListItemHandle* first,
                    HListItemHandle* last, int32_t depth) {
    if (!HListIsValid(list) || !first || !last) return paramErr;
    // A tree deeper than every walk follows is refused where it goes too deep.
    if (depth >= kHListMaxDepth) return kListResourceShort;
    // Each item is a nonzero marker, a fixed record, a long text if flagged and then its
    // children's own chain; a 0 marker ends a chain. A with child B, followed by C, reads as 1 A 1
    // B 0 1 C 0.
    for (;;) {
        OSErr err = noErr;
        const int16_t marker = ValueStreamReadShort(stream, &err);
        if (err != noErr) return err;
        if (marker == 0) return noErr;
        ListResourceItem record;
        err = ValueStreamRead(stream, &record, kListResourceItemSize);
        if (err != noErr) return err;
        Str255 text;
        if (record.longText) {
            err = ValueStreamReadPString(stream, text);
            if (err != noErr) return err;
        } else {
            // The inline field has a fixed size, so a larger length byte is cut to 35 before the
            // copy.
            text[0] = std::min<uint8_t>(record.text[0], 35);
            std::memcpy(text + 1, record.text + 1, text[0]);
        }
        const int32_t reference = LoadStream32(stream, record.reference);
        HListItemHandle item =
            HListAppendItem(list, text, reference, 0, 0, nullptr, 0, 0, record.style, first, last);
        if (!item) return memFullErr;
        (*item)->reference = reference;
        (*item)->picture = LoadStream32(stream, record.picture);
        (*item)->editable = record.editable;
        if (record.hasChildren) {
            HListItemHandle childFirst = nullptr, childLast = nullptr;
            // Children read before an error are linked all the same, so that everything read hangs
            // from first and can be freed or kept as one tree.
            err = ReadListItems(stream, list, &childFirst, &childLast, depth + 1);
            (*item)->firstChild = childFirst;
            if (err != noErr) return err;
        }
    }
}

// Writes exactly the layout that ReadListItems takes apart, under the same depth limit.
OSErr WriteListItems(ValueStream* stream, HListItemHandle first, int32_t depth) {
    if (depth >= kHListMaxDepth) return kListResourceShort;
    for (HListItemHandle h = first; h; h = (*h)->next) {
        OSErr err = ValueStreamAppendShort(stream, 1);
        if (err != noErr) return err;
        // Zeroed so that the unused bytes of a short text are the same on each save.
        ListResourceItem record{};
        StoreStream32(stream, record.picture, (*h)->picture);
        StoreStream32(stream, record.reference, (*h)->reference);
        record.style = (*h)->style;
        record.editable = (*h)->editable;
        Str255 text;
        TextOf(h, text);
        // A text too long for the record leaves the inline field empty and follows the record as a
        // string of its own.
        const bool longText = text[0] > kListResourceInlineText;
        if (!longText) std::memcpy(record.text, text, size_t(text[0]) + 1);
        // The children of an attached sublist are its items; a sublist no longer live has none.
        HListItemHandle children = HListChildrenOf(h);
        // Both flags must be in the record before it is written, since the reader learns from them
        // what comes next.
        record.hasChildren = children ? 1 : 0;
        record.longText = longText ? 1 : 0;
        err = ValueStreamAppend(stream, &record, kListResourceItemSize);
        if (err == noErr && longText) err = ValueStreamAppendPString(stream, text);
        if (err == noErr && children) err = WriteListItems(stream, children, depth + 1);
        if (err != noErr) return err;
    }
    // Written for an empty chain as well, so that a list without items still reads back as a
    // complete one.
    return ValueStreamAppendShort(stream, 0);
}

OSErr WriteListHeader(ValueStream* stream, const HListRecord* list) {
    if (!HListIsValid(list)) return paramErr;
    ListResourceHeader header{};
    StoreStream32(stream, header.disclosurePicture, list->disclosurePicture);
    header.marker = 255;
    header.editable = list->editable;
    StoreStream16(stream, header.minLineHeight, list->minLineHeight);
    return ValueStreamAppend(stream, &header, kListResourceHeaderSize);
}

// The values are filled in only after the whole header has been read, so they stay untouched on an
// error.
OSErr ReadListHeader(ValueStream* stream, ListHeaderValues* values) {
    ListResourceHeader header;
    const OSErr err = ValueStreamRead(stream, &header, kListResourceHeaderSize);
    if (err != noErr) return err;
    values->disclosurePicture = LoadStream32(stream, header.disclosurePicture);
    values->editable = header.editable;
    values->minLineHeight = LoadStream16(stream, header.minLineHeight);
    return noErr;
}

namespace {

// Replaces the list's item pointers without freeing anything, so the list has to be empty; both
// callers clear it first.
OSErr ReadListResource(Handle resource, HListRef list, bool takeEditable) {
    ValueStream stream;
    ValueStreamOpenReader(&stream, kListResourceSwap, resource);
    ListHeaderValues header;
    OSErr err = ReadListHeader(&stream, &header);
    if (err == noErr) {
        list->disclosurePicture = header.disclosurePicture;
        list->minLineHeight = header.minLineHeight;
        // Without takeEditable the list keeps the setting it already has.
        if (takeEditable) list->editable = header.editable ? 1 : 0;
        list->triangleLook = 1;
        // The items are read through a list with the full 255 limit, so stored texts are not cut
        // to the target list's maxTextLength.
        HListRef temporary = HListInit(false, 255);
        if (!temporary) return memFullErr;
        err = ReadListItems(&stream, temporary, &temporary->firstItem, &temporary->lastItem, 0);
        // The chain goes over to the list; the temporary one goes without its items.
        list->firstItem = temporary->firstItem;
        list->lastItem = temporary->lastItem;
        // Cleared before the dispose, which would otherwise free the items just handed over.
        temporary->firstItem = temporary->lastItem = nullptr;
        HListDispose(temporary);
        list->dirty = 1;
        // The rows must exist before the first one can be made current and flagged. All this
        // happens after an incomplete read too: the list shows what was read and the error is
        // still returned.
        HListUpdateRows(list);
        list->currentRow = list->rowCount > 0 ? 1 : 0;
        if (HListItemHandle row = HListGetItem(list, 1)) (*row)->selected = 1;
    }
    return err;
}

} // namespace

OSErr LoadHierListFromBytes(const uint8_t* bytes, int32_t size, HListRef list, bool takeEditable) {
    // HListClear ignores a dead list by itself. For a live one, every failure below leaves the old
    // contents gone.
    HListClear(list);
    if (!HListIsValid(list)) return paramErr;
    if (!bytes || size < 0) return kListResourceShort;
    Handle copy = nullptr;
    // The stream reader works on a handle, so the bytes are copied into one that lives just for
    // the read.
    if (PtrToHand(bytes, &copy, size) != noErr || !copy) return memFullErr;
    const OSErr err = ReadListResource(copy, list, takeEditable);
    DisposeHandle(copy);
    return err;
}

OSErr LoadHierListFromResource(int16_t id, HListRef list, bool takeEditable) {
    HListClear(list);
    if (!HListIsValid(list)) return paramErr;
    Handle resource = PseudoGetResource(kHierListResourceType, id, true);
    if (!resource) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
    // The handle of a purged resource is empty and has to be loaded again before use.
    if (!*resource) LoadResource(resource);
    if (!*resource) return resNotFound;
    // Made unpurgeable before its state is saved, then locked, so that the block neither goes away
    // nor moves while the items are allocated. At the end the lock state is put back and the block
    // may be purged again.
    HNoPurge(resource);
    const SignedByte state = HGetState(resource);
    HLock(resource);
    const OSErr err = ReadListResource(resource, list, takeEditable);
    HSetState(resource, state);
    HPurge(resource);
    return err;
}

// The whole list is written to memory before the structure file is touched, so an error in the
// tree leaves the stored resource as it was.
OSErr SaveHierListToResource(int16_t id, HListRef list) {
    if (!HListIsValid(list)) return paramErr;
    ValueStream stream;
    OSErr err = ValueStreamInit(&stream, kListResourceSwap, false);
    if (err != noErr) return memFullErr;
    err = WriteListHeader(&stream, list);
    if (err == noErr) err = WriteListItems(&stream, list->firstItem, 0);
    if (err != noErr) {
        (void)ValueStreamDispose(&stream);
        return err;
    }
    // From here on the block belongs to this function, and each exit before AddResource succeeds
    // has to dispose of it; afterwards it is the file's.
    Handle block = ValueStreamFinish(&stream);
    if (!block) return memFullErr;
    CPseudoResFile* structure = GetPseudoStructureFile();
    if (!structure) {
        DisposeHandle(block);
        return kPseudoErrNoFile;
    }
    // Adding over the stored resource replaces it only once the new one has its place; the old
    // one stays when the add fails.
    if (!structure->AddResource(block, kHierListResourceType, id, true)) {
        err = gPseudoLastError != noErr ? gPseudoLastError : OSErr(memFullErr);
        DisposeHandle(block);
        return err;
    }
    // No dispose on this exit, as the file already owns the block.
    if (!structure->Update()) return gPseudoLastError != noErr ? gPseudoLastError : ioErr;
    err = ShellDatabase().FlushDatabaseVolumes();
    // Made purgeable only after the update and flush, when the contents no longer exist in memory
    // alone.
    PseudoPurgeableResource(block);
    return err;
}

namespace {

// Lists as the storage engine sees them: it holds numbers, and each call looks the number up, so
// an unknown one answers 0 or does nothing.
class ListsForStorage final : public IStorageListServices {
public:
    int32_t HListNew() override {
        HListRef list = HListInit();
        if (!list) return 0;
        const int32_t number = gLists.nextStorageList++;
        gLists.storageLists[number] = list;
        return number;
    }
    int32_t HListAppendItem(int32_t number, int32_t parent, const uint8_t* text, int32_t reference,
                            int16_t icon) override {
        HListRef list = StorageListOf(number);
        if (!list) return 0;
        // The parent by its number, the new item numbered by its place in the tree.
        IndexedItem at;
        // Numbers start at 1, hence the - 1. For parent 0 the default IndexedItem stands, and its
        // null item means the top level.
        if (!text || (parent != 0 && !ItemAt(list, parent - 1, &at))) return 0;
        HListItemHandle item = AppendUnder(list, at.item, at.depth, text, reference);
        if (!item) return 0;
        (*item)->picture = icon;
        // The number is the place in the tree at this moment. With A as 1 and D as 2, adding B
        // under A answers 2 and makes D number 3, so numbers kept from earlier can shift.
        return IndexOfItem(list, item) + 1;
    }
    int32_t HListAppendFieldItem(int32_t number, int32_t parent, const uint8_t* text, int16_t field,
                                 uint32_t descriptor, uint8_t style, int16_t icon) override {
        // The field goes in as the reference and so becomes the item's number too; together with
        // the descriptor in userData it is what HListFindTableField looks for.
        const int32_t index = HListAppendItem(number, parent, text, field, icon);
        if (!index) return 0;
        IndexedItem at;
        if (!ItemAt(StorageListOf(number), index - 1, &at)) return 0;
        (*at.item)->userData = static_cast<int32_t>(descriptor);
        (*at.item)->style = style;
        return index;
    }
    // Hands the list over: the number is forgotten while the list stays alive, and from then on
    // whoever holds the reference has to dispose of it.
    int32_t HListGiveOver(int32_t number) override {
        auto found = gLists.storageLists.find(number);
        if (found == gLists.storageLists.end()) return 0;
        const int32_t reference = HListReference(found->second);
        gLists.storageLists.erase(found);
        return reference;
    }
    void HListDispose(int32_t number) override {
        auto found = gLists.storageLists.find(number);
        if (found == gLists.storageLists.end()) return;
        ::HListDispose(found->second);
        gLists.storageLists.erase(found);
    }
    void HListSetIconColumnWidth(int32_t number, int16_t width) override {
        ::HListSetIconColumnWidth(StorageListOf(number), width);
    }
    // Width and height come in the opposite order from the global function, and the answer is
    // false when nothing was found to measure.
    bool GetIconOrPictureSize(int16_t id, int16_t* width, int16_t* height) override {
        ::GetIconOrPictureSize(id, height, width);
        return *width > 0 || *height > 0;
    }
};

// Lists as form objects see them: direct references, most of them checked again before use.
class ListsForForms final : public IFormChoiceLists {
public:
    HListRecord* NewList() override { return HListInit(); }
    void DisposeList(HListRecord* list) override { HListDispose(list); }
    bool IsValidList(const HListRecord* list) override { return HListIsValid(list); }
    int32_t ReferenceOfList(const HListRecord* list) override {
        // Checked here because HListReference would turn a dead list's address into a number
        // without complaint.
        return HListIsValid(list) ? HListReference(list) : 0;
    }
    HListRecord* ListOfReference(int32_t reference) override {
        return HListFromReference(reference);
    }
    OSErr LoadList(int16_t id, HListRecord* list) override {
        return LoadHierListFromResource(id, list, false);
    }
    int32_t CountTopLevelItems(const HListRecord* list) override {
        if (!HListIsValid(list)) return 0;
        int32_t count = 0;
        for (HListItemHandle h = list->firstItem; h; h = (*h)->next)
            ++count;
        return count;
    }
    // Counts top-level items from 1. The text is emptied first, so a caller that ignores the
    // answer gets an empty string.
    bool GetTopLevelItemText(const HListRecord* list, int32_t index, Str255 text) override {
        text[0] = 0;
        if (!HListIsValid(list) || index < 1) return false;
        int32_t seen = 0;
        for (HListItemHandle h = list->firstItem; h; h = (*h)->next) {
            if (++seen != index) continue;
            std::memcpy(text, (*h)->text, size_t((*h)->text[0]) + 1);
            return true;
        }
        return false;
    }
    bool WalkItems(const HListRecord* list, const ChoiceLabelTest& test) override {
        if (!HListIsValid(list)) return false;
        // The walk takes a list that may be changed, but this use only reads it. An empty list
        // starts at -1 and answers false.
        auto* l = const_cast<HListRecord*>(list);
        return WalkHierListItems(
            [&test](const unsigned char* label, const void*) { return test(label); }, l,
            HListFirstItem(l), nullptr);
    }
    bool AttachOwner(HListRecord* list, FormRecordHandle owner) override {
        return HListAttachOwner(list, owner);
    }
    void ClearOwner(HListRecord* list, FormRecordHandle owner) override {
        HListClearOwner(list, owner);
    }
};

// Passes entry checks to the global functions of the same names. The leading :: is needed, since a
// plain call would find the member itself; the arguments also change places.
class ListsForEntry final : public IEntryChoiceLists {
public:
    bool IsRealInChoiceList(int16_t list, double value) override {
        return ::IsRealInChoiceList(value, list);
    }
    bool IsDateInChoiceList(int16_t list, const CellDate& date) override {
        return ::IsDateInChoiceList(date, list);
    }
    bool IsTimeInChoiceList(int16_t list, int32_t seconds) override {
        return ::IsTimeInChoiceList(seconds, list);
    }
    bool IsTextInChoiceList(int16_t list, ConstStr255Param text, bool* readable) override {
        return ::IsTextInChoiceList(text, list, readable);
    }
};

// The language's 'List' stream: these lists' own readers and writers.
class ListsForLanguage final : public IListResourceStreams {
public:
    OSErr SaveHierListAsResource(int16_t id, HListRecord* list) override {
        return SaveHierListToResource(id, list);
    }
    // Writes the chain without a header; the header functions are separate.
    OSErr WriteHierListItems(ValueStream* stream, HListItem** first) override {
        return WriteListItems(stream, first, 0);
    }
    // The items are read into a list of their own, which goes once they are linked; the items
    // stay, the caller's.
    HListItem** ReadHierListItems(ValueStream* stream, HListItem*** last, OSErr* error) override {
        HListItemHandle first = nullptr, end = nullptr;
        OSErr err = memFullErr;
        // The chain ends are kept in locals and never put in the temporary list, so disposing of
        // that list frees none of the items. After an error the caller still gets what was read
        // and has to free it.
        if (HListRef temporary = HListInit()) {
            err = ReadListItems(stream, temporary, &first, &end, 0);
            ::HListDispose(temporary);
        }
        if (last) *last = end;
        if (error) *error = err;
        return first;
    }
};

// What the lists install for the storage engine, the form objects, the entry checks and the
// language.
struct ListServices {
    ListsForStorage storage;
    ListsForForms forms;
    ListsForEntry entry;
    ListsForLanguage language;
};
// One static set for the whole run, so the addresses handed out by the install functions below
// stay good.
ListServices gListServices;

} // namespace

HListRef StorageListOf(int32_t number) {
    auto found = gLists.storageLists.find(number);
    return found == gLists.storageLists.end() ? nullptr : found->second;
}

void InstallLanguageListStreams() {
    SetListResourceStreams(&gListServices.language);
}

void RemoveLanguageListStreams() {
    SetListResourceStreams(nullptr);
}

void InstallStorageListServices() {
    SetStorageListServices(&gListServices.storage);
}

void RemoveStorageListServices() {
    // Taken out only if it is still ours, so that a service installed later by someone else stays
    // in place.
    if (&StorageListServices() == &gListServices.storage) SetStorageListServices(nullptr);
    // Lists never given over are still owned by the number table and are freed here; those given
    // over have left it.
    for (auto& [number, list] : gLists.storageLists)
        ::HListDispose(list);
    gLists.storageLists.clear();
}

// True when no storage list is left; the number counter is not looked at, since it never goes
// back.
bool AreStorageListsAtStart() {
    return gLists.storageLists.empty();
}

void InstallFormChoiceLists() {
    SetFormChoiceLists(&gListServices.forms);
    SetEntryChoiceLists(&gListServices.entry);
}

void RemoveFormChoiceLists() {
    // Each of the two services is checked on its own, so replacing one does not keep the other
    // from being removed.
    if (&FormChoiceLists() == &gListServices.forms) SetFormChoiceLists(nullptr);
    if (&EntryChoiceLists() == &gListServices.entry) SetEntryChoiceLists(nullptr);
}
