/*
 * Stores object pointers under indexes from 1 in a tree of 256-slot pages, so that sparse lists
 * need few pages. fDepth is the shift of the root's slot (0, 8, 16 or 24), and each level down
 * uses 8 bits less until the leaves, which hold the objects as 32-bit references. SetItem creates
 * pages on demand and removes those that become empty. Inserting, deleting a range and changing
 * the depth go through Restructure, which builds a second tree and swaps it in. The iterator keeps
 * only an index and searches again at each step.
 */
#include "toolbox/core/VIndexedList.h"

#include <kzmac/MacTypes.h>

#include <climits>
#include <cstring>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/VMemoryMgr.h"

namespace {

constexpr int kMaxLevels = kIndexedListMaxDepth / 8 + 1;

IndexPage* PageOf(uint32_t ref) {
    return FromRef32As<IndexPage>(ref);
}

// With zero-based index 0x12345, shift 16 gives slot 1, shift 8 slot 0x23 and shift 0 slot 0x45.
uint32_t SlotOf(uint32_t zeroBased, int shift) {
    return (zeroBased >> shift) & 0xFF;
}

int32_t MemoryError() {
    int32_t err = gMemoryMgr->GetLastError();
    // The caller takes 0 as success, so a failure for which the manager reports no error still
    // needs a code.
    return err != 0 ? err : kErrMemory;
}

// With keep, only the pages are freed and the objects are left alone. shift tells pages from
// objects: above 0 a slot refers to a page, at 0 to an object.
void FreeTree(IndexPage* page, int shift, bool keep) {
    for (uint32_t ref : page->slots) {
        if (!ref) continue;
        if (shift > 0)
            FreeTree(PageOf(ref), shift - 8, keep);
        else if (!keep)
            delete FromRef32As<VObject>(ref);
    }
    gMemoryMgr->DisposePtr(page);
}

// Null when a page cannot be had; nothing of the partial copy is left then.
IndexPage* CopyTree(const IndexPage* source, int shift) {
    if (shift == 0) {
        auto* page = reinterpret_cast<IndexPage*>(gMemoryMgr->NewPtr(kIndexPageSize));
        // Copies the references and the used count, not the objects, so both lists then point at
        // the same ones.
        if (page) std::memcpy(page, source, kIndexPageSize);
        return page;
    }
    // Cleared memory matters here: if a child fails, FreeTree walks all the slots, including those
    // not yet filled.
    auto* page = reinterpret_cast<IndexPage*>(gMemoryMgr->NewPtrClear(kIndexPageSize));
    if (!page) return nullptr;
    for (int slot = 0; slot < kIndexPageSlots; ++slot) {
        if (!source->slots[slot]) continue;
        IndexPage* child = CopyTree(PageOf(source->slots[slot]), shift - 8);
        if (!child) {
            FreeTree(page, shift, true);
            return nullptr;
        }
        page->slots[slot] = ToRef32(child);
    }
    page->used = source->used;
    return page;
}

// The lowest filled zero-based index at or after start, or -1. Only the slots on the path of
// start are bounded below; every later subtree is searched from its first slot.
int64_t FindNext(const IndexPage* page, int shift, uint32_t base, uint32_t start, bool bounded) {
    uint32_t first = bounded ? SlotOf(start, shift) : 0;
    for (uint32_t slot = first; slot < kIndexPageSlots; ++slot) {
        uint32_t ref = page->slots[slot];
        if (!ref) continue;
        uint32_t at = base | (slot << shift);
        if (shift == 0) return at;
        // For start 0x1FF at depth 8, slot 1 is searched from 0xFF on, but slot 2 from 0. Without
        // dropping the bound, low entries of later pages would be missed.
        int64_t found = FindNext(PageOf(ref), shift - 8, at, start, bounded && slot == first);
        if (found >= 0) return found;
    }
    return -1;
}

int64_t FindLast(const IndexPage* page, int shift, uint32_t base) {
    for (int slot = kIndexPageSlots - 1; slot >= 0; --slot) {
        uint32_t ref = page->slots[slot];
        if (!ref) continue;
        uint32_t at = base | (static_cast<uint32_t>(slot) << shift);
        if (shift == 0) return at;
        int64_t found = FindLast(PageOf(ref), shift - 8, at);
        if (found >= 0) return found;
    }
    return -1;
}

} // namespace

int32_t VIndexedList::DepthFor(int32_t largestIndex) {
    if (largestIndex >= 0x1000000) return 24;
    if (largestIndex <= 0) return 0;
    // Tests the index itself, not the index less one: 255 gives depth 0, while 256 gives depth 8
    // although a single page has 256 slots.
    if ((largestIndex >> 16) & 0xFF) return 16;
    if ((largestIndex >> 8) & 0xFF) return 8;
    return 0;
}

int32_t VIndexedList::CapacityFor(int32_t depth) {
    // Depth 16 gives 16777216. Depth 24 would give 2^32, which does not fit, so the largest index
    // is the limit there.
    return depth > 23 ? INT32_MAX : kIndexPageSlots << depth;
}

VIndexedList::VIndexedList(int32_t largestIndex)
    : VValueMultiple(kDefaultListKind), fDepth(DepthFor(largestIndex)) {}

VIndexedList::VIndexedList(const VIndexedList& other)
    : VValueMultiple(other.GetListKind()), fDepth(other.fDepth) {
    if (!other.fRoot) return;
    fRoot = CopyTree(other.fRoot, fDepth);
    // If the copy runs out of memory, the new list stays empty with a count of 0.
    if (fRoot) fCount = other.fCount;
}

VIndexedList::~VIndexedList() {
    // Frees the pages only. Objects still in the list must be deleted by their owner, or
    // beforehand with DeleteAll(false).
    DeleteAll(true);
}

int32_t VIndexedList::GetCapacity() const {
    return CapacityFor(fDepth);
}

VObject* VIndexedList::GetItem(int32_t index) const {
    if (index < 1 || index > GetCapacity() || !fRoot) return nullptr;
    uint32_t z = static_cast<uint32_t>(index - 1);
    const IndexPage* page = fRoot;
    for (int shift = fDepth; shift > 0; shift -= 8) {
        uint32_t ref = page->slots[SlotOf(z, shift)];
        if (!ref) return nullptr;
        page = PageOf(ref);
    }
    return FromRef32As<VObject>(page->slots[SlotOf(z, 0)]);
}

// Puts object at index, or empties the index when object is null. An object that was there before
// is not deleted, so the caller must still hold it or drop it knowingly. Returns 0 or an error
// code.
int32_t VIndexedList::SetItem(VObject* object, int32_t index) {
    if (index < 1 || index > GetCapacity()) return paramErr;
    uint32_t ref = ToRef32(object);
    if (object && !ref) return paramErr; // no 32-bit form: it could not be found again
    uint32_t z = static_cast<uint32_t>(index - 1);
    const int levels = fDepth / 8 + 1;

    // The pages on the path, top first; present = how many of them exist.
    IndexPage* path[kMaxLevels] = {};
    int present = 0;
    for (IndexPage* page = fRoot; page;) {
        path[present++] = page;
        // Stops at the leaf, whose slots hold objects and must not be followed as pages.
        if (present == levels) break;
        page = PageOf(page->slots[SlotOf(z, fDepth - 8 * (present - 1))]);
    }

    if (!object) {
        if (present < levels) return 0;
        uint32_t& leafSlot = path[levels - 1]->slots[SlotOf(z, 0)];
        if (!leafSlot) return 0;
        leafSlot = 0;
        --fCount;
        // Removing the last entry of a page frees the page and takes one entry from its parent,
        // which may then empty in turn. This keeps empty pages out of the tree, up to the root.
        for (int level = levels - 1; level >= 0; --level) {
            if (--path[level]->used > 0) break;
            gMemoryMgr->DisposePtr(path[level]);
            if (level == 0)
                fRoot = nullptr;
            else
                path[level - 1]->slots[SlotOf(z, fDepth - 8 * (level - 1))] = 0;
        }
        return 0;
    }

    // Every missing page is had before anything is linked, so a failure changes nothing.
    for (int level = present; level < levels; ++level) {
        path[level] = reinterpret_cast<IndexPage*>(gMemoryMgr->NewPtrClear(kIndexPageSize));
        if (!path[level]) {
            int32_t err = MemoryError();
            for (int made = present; made < level; ++made)
                gMemoryMgr->DisposePtr(path[made]);
            return err;
        }
    }
    for (int level = present; level < levels; ++level) {
        if (level == 0) {
            fRoot = path[0];
            continue;
        }
        path[level - 1]->slots[SlotOf(z, fDepth - 8 * (level - 1))] = ToRef32(path[level]);
        // A new page counts as one entry in its parent. The pruning above relies on these counts
        // being exact.
        ++path[level - 1]->used;
    }
    uint32_t& leafSlot = path[levels - 1]->slots[SlotOf(z, 0)];
    // Replacing an object leaves both counts alone; only a slot that was empty adds to them.
    if (!leafSlot) {
        ++path[levels - 1]->used;
        ++fCount;
    }
    leafSlot = ref;
    return 0;
}

void VIndexedList::DeleteItem(int32_t index, bool keep) {
    VObject* object = GetItem(index);
    if (!object) return;
    // The object is unlinked before it is deleted, so the list holds no reference to it while its
    // destructor runs.
    SetItem(nullptr, index);
    if (!keep) delete object;
}

void VIndexedList::DeleteAll(bool keep) {
    if (fRoot) FreeTree(fRoot, fDepth, keep);
    fRoot = nullptr;
    fCount = 0;
}

int32_t VIndexedList::NextFilledIndex(int32_t from) const {
    if (!fRoot) return 0;
    if (from < 1) from = 1;
    if (from > GetCapacity()) return 0;
    int64_t found = FindNext(fRoot, fDepth, 0, static_cast<uint32_t>(from - 1), true);
    return found < 0 ? 0 : static_cast<int32_t>(found + 1);
}

int32_t VIndexedList::HighestFilledIndex() const {
    if (!fRoot) return 0;
    int64_t found = FindLast(fRoot, fDepth, 0);
    return found < 0 ? 0 : static_cast<int32_t>(found + 1);
}

// Takes over the pages without freeing its own, so the caller must have emptied this list first.
// Clearing other's root keeps its destructor from freeing the pages that moved.
void VIndexedList::Adopt(VIndexedList& other) {
    fDepth = other.fDepth;
    fCount = other.fCount;
    fRoot = other.fRoot;
    other.fRoot = nullptr;
    other.fCount = 0;
}

// The new tree is built beside the old one, so running out of pages loses nothing.
int32_t VIndexedList::Restructure(int32_t depth, Remap remap, int32_t index, int32_t n, bool keep) {
    VIndexedList rebuilt(0);
    rebuilt.fDepth = depth;
    const int64_t rangeEnd = int64_t{index} + n; // first index behind a deleted range
    // The step past INT32_MAX is cut off, since i + 1 would overflow.
    for (int32_t i = NextFilledIndex(1); i != 0; i = i == INT32_MAX ? 0 : NextFilledIndex(i + 1)) {
        int64_t target = i;
        // With index 3 and n 2, Up moves item 3 to 5, while Down drops items 3 and 4 and moves 5
        // to 3.
        if (remap == Remap::Up && i >= index) target = int64_t{i} + n;
        if (remap == Remap::Down && i >= index) {
            if (i < rangeEnd) continue;
            target = int64_t{i} - n;
        }
        int32_t err = rebuilt.SetItem(GetItem(i), static_cast<int32_t>(target));
        if (err != 0) {
            rebuilt.DeleteAll(true);
            return err;
        }
    }
    // Objects are deleted only once the new tree is complete, so an error return leaves the list
    // and its objects whole. The old tree is still needed here to find them.
    if (remap == Remap::Down && !keep) {
        int32_t last = rangeEnd > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rangeEnd - 1);
        for (int32_t i = NextFilledIndex(index); i != 0 && i <= last;
             i = i == INT32_MAX ? 0 : NextFilledIndex(i + 1))
            delete GetItem(i);
    }
    DeleteAll(true);
    Adopt(rebuilt);
    return 0;
}

int32_t VIndexedList::InsertRange(int32_t index, int32_t n) {
    if (index < 1 || n < 0) return paramErr;
    int32_t highest = HighestFilledIndex();
    if (n == 0 || highest < index) return 0;
    // The depth does not grow by itself: with a capacity of 256 and the highest item at 250,
    // inserting 7 is refused.
    if (int64_t{highest} + n > GetCapacity()) return paramErr;
    return Restructure(fDepth, Remap::Up, index, n, true);
}

int32_t VIndexedList::DeleteRange(int32_t index, int32_t n, bool keep) {
    if (index < 1 || n < 0) return paramErr;
    if (n == 0 || HighestFilledIndex() < index) return 0;
    return Restructure(fDepth, Remap::Down, index, n, keep);
}

int32_t VIndexedList::SetLargestIndex(int32_t largestIndex) {
    if (largestIndex < 0) return paramErr;
    int32_t depth = DepthFor(largestIndex);
    if (depth == fDepth) return 0;
    // A smaller depth is refused when an item would no longer fit: an item at 300 blocks a change
    // to depth 0, which ends at 256.
    if (HighestFilledIndex() > CapacityFor(depth)) return paramErr;
    if (!fRoot) {
        fDepth = depth;
        return 0;
    }
    return Restructure(depth, Remap::Same, 0, 0, true);
}

void VIndexedIterator::Reset(const VIndexedList* list) {
    fList = list;
    // -1 stands for before the first item, 0 for finished, and a positive value is the index of
    // the current item. A null list starts out finished.
    fPosition = list ? -1 : 0;
}

VObject* VIndexedIterator::Next() {
    if (!fList || !fList->fRoot || fPosition == 0) return nullptr;
    int32_t index = 0;
    // Searches afresh from the last index, so items added behind it or removed between calls cause
    // no trouble. Once the end is reached, Next keeps giving null until Reset.
    if (fPosition == -1)
        index = fList->NextFilledIndex(1);
    else if (fPosition < INT32_MAX)
        index = fList->NextFilledIndex(fPosition + 1);
    fPosition = index;
    return index ? fList->GetItem(index) : nullptr;
}

VObject* VIndexedIterator::GetCurrent() const {
    // Null as well when the item at this position has been removed since Next returned it.
    return fList && fPosition > 0 ? fList->GetItem(fPosition) : nullptr;
}
