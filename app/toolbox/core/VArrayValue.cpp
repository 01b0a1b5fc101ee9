/*
 * Keeps an array of fixed-size elements in one resizable memory handle, with optional header bytes
 * in front. Positions count from 1, and an element size of 0 means packed bits. Inserting grows
 * the handle and then shifts the tail, while deleting disposes, shifts and then shrinks; failed
 * growth shows as an unchanged count, which callers test. Derived arrays supply comparison,
 * disposal, duplication and stream content through virtual methods that the general steps here
 * call. Linked arrays share a group object, so that sorting one rearranges the others the same
 * way.
 */
#include "toolbox/core/VArrayValue.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStack.h"
#include "toolbox/core/VStream.h"

namespace {

// A failure with no recorded error still has to answer non-zero, since zero means success to the
// callers.
int32_t LastErrorOrMemory() {
    int32_t err = gMemoryMgr->GetLastError();
    return err != 0 ? err : kErrMemory;
}

// Sort ranges shorter than this take the last element as pivot without the middle exchange.
constexpr int32_t kSortMiddlePivotSpan = 4;

} // namespace

VArrayValue::VArrayValue(int32_t elementSize, int32_t initialCount)
    : VValueMultiple(kArrayListKind), fElementSize(elementSize) {
    fHandle = gMemoryMgr->NewHandleClear(0, kArrayHandleHint);
    // During construction this call runs VArrayValue's own SetCount, whatever a derived class
    // overrides.
    SetCount(initialCount, false);
}

// Copies the handle's bytes, so a derived array that owns objects must call DuplicateElements in
// its own constructor. The link to a group is not taken over, and the copy's current element is
// its last one.
VArrayValue::VArrayValue(const VArrayValue& source)
    : VValueMultiple(kArrayListKind), fHeaderSize(source.fHeaderSize),
      fElementSize(source.fElementSize), fKeptSorted(source.fKeptSorted) {
    fHandle = source.fHandle ? gMemoryMgr->DuplicateHandle(source.fHandle) : nullptr;
    if (!fHandle) {
        // Without the copy the clone stays empty rather than claim elements it lacks.
        fHandle = gMemoryMgr->NewHandleClear(0, kArrayHandleHint);
        // The header bytes must exist, zeroed, even with no elements. If they cannot be had, the
        // header size drops to 0 to match the empty handle.
        if (fHandle && fHeaderSize > 0 && !gMemoryMgr->SetHandleSizeClear(fHandle, fHeaderSize))
            fHeaderSize = 0;
        return;
    }
    fAllocated = source.fAllocated;
    fCount = source.fCount;
    fCurrent = source.fCount;
}

VArrayValue::~VArrayValue() {
    // The group holds plain pointers to its members, so the array must leave it before it goes
    // away, or a later sort in the group would touch freed memory.
    LinkTo(nullptr);
    if (fHandle) gMemoryMgr->DisposeHandle(fHandle);
}

bool VArrayValue::IsArray() const {
    return true;
}

void VArrayValue::Clear(int32_t) {
    DeleteElements(1, fCount);
}

int32_t VArrayValue::GetCount() const {
    return fCount;
}

VItemRef* VArrayValue::NewItemRef() {
    return nullptr;
}

// Handle size for n elements, or -1 when it would not fit in 32 bits. Without a header, 10 packed
// bits take (10 + 7) / 8 = 2 bytes and 10 elements of size 4 take 40.
int64_t VArrayValue::BytesFor(int64_t n) const {
    int64_t body = fElementSize == 0 ? (n + 7) / 8 : n * fElementSize;
    int64_t bytes = fHeaderSize + body;
    return bytes > INT32_MAX ? -1 : bytes;
}

// The position is not range-checked. For packed bits the answer is the byte that holds the bit:
// positions 1 to 8 give byte 0, position 9 byte 1. The address is good until the handle moves.
char* VArrayValue::ElementAt(int32_t position) const {
    char* base = Elements();
    if (!base) return nullptr;
    if (fElementSize == 0) return base + (position - 1) / 8;
    return base + static_cast<size_t>(position - 1) * fElementSize;
}

void VArrayValue::SetCount(int32_t n, bool exact) {
    if (n < 0) n = 0;
    // An unchanged count returns even when exact is set, so spare room is not trimmed in that
    // case.
    if (n == fCount) return;
    // Growth within the allocated room, and shrinking without exact, leave the handle alone.
    // Regained elements then hold whatever bytes were left there.
    if (n > fAllocated || exact) {
        int64_t bytes = BytesFor(n);
        // On this and the next failure the count stays as it was, which is how InsertElements and
        // LoadFromStream notice it.
        if (bytes < 0 || !fHandle) return;
        if (!gMemoryMgr->SetHandleSizeClear(fHandle, static_cast<int32_t>(bytes))) return;
        // Bits are allocated in whole bytes, so 10 bits leave room for 16. For n = INT32_MAX the
        // rounding gives 2147483648, hence the 64-bit sum and the cap.
        if (fElementSize == 0)
            fAllocated =
                static_cast<int32_t>(std::min<int64_t>((int64_t{n} + 7) / 8 * 8, INT32_MAX));
        else
            fAllocated = n;
    }
    fCount = n;
    if (fCurrent > n) fCurrent = n;
}

void VArrayValue::SetCurrentElement(int32_t index) {
    // Zero is allowed and stands for no current element.
    fCurrent = std::clamp(index, 0, fCount);
}

void VArrayValue::SetKeptSorted(bool flag) {
    if (flag == fKeptSorted) return;
    fKeptSorted = flag;
    if (flag) Sort(false);
}

void VArrayValue::MoveElements(int32_t source, int32_t destination, int32_t number) {
    if (source < 1 || destination < 1 || source > fCount || destination > fCount ||
        source == destination || number < 1 || !fHandle)
        return;
    // Last position touched by either range: moving 4 elements from 3 to 5 reaches 5 - 1 + 4 = 8.
    // The handle must already hold that many, as a move does not grow it.
    int64_t farEnd = int64_t{std::max(source, destination)} - 1 + number;
    if (fHeaderSize + farEnd * fElementSize > gMemoryMgr->GetHandleSize(fHandle)) return;
    // Elements written over that the block does not carry along would be lost to their owner.
    int32_t overEnd = destination + number;
    // The part of the destination that is also source, as a half-open range. Moving 4 elements
    // from 3 to 5 writes 5 to 8 and reads 3 to 6; 5 and 6 are carried along, so just 7 and 8 are
    // disposed.
    int32_t coveredFrom = std::max(destination, source),
            coveredTo = std::min(overEnd, source + number);
    if (coveredFrom >= coveredTo) {
        DisposeElements(destination, number);
    } else {
        if (destination < coveredFrom) DisposeElements(destination, coveredFrom - destination);
        if (coveredTo < overEnd) DisposeElements(coveredTo, overEnd - coveredTo);
    }
    char* base = Elements();
    // MoveBlock takes the source first, the reverse of memcpy, and the two ranges may overlap.
    VMemoryMgr::MoveBlock(base + static_cast<size_t>(source - 1) * fElementSize,
                          base + static_cast<size_t>(destination - 1) * fElementSize,
                          number * fElementSize);
    // The places the block left and does not cover now.
    int32_t clearFrom, clearCount;
    // In the same example, moving up from 3 to 5, places 3 and 4 are cleared. Moving 4 elements
    // down from 5 to 3 clears 7 and 8.
    if (destination > source) {
        clearFrom = source;
        clearCount = std::min(number, destination - source);
    } else {
        clearFrom = std::max(overEnd, source);
        clearCount = source + number - clearFrom;
    }
    // Without this, an array of owned objects would hold the same reference in two places and
    // delete the object twice.
    std::memset(base + static_cast<size_t>(clearFrom - 1) * fElementSize, 0,
                static_cast<size_t>(clearCount) * fElementSize);
}

void VArrayValue::InsertElements(int32_t position, int32_t number, bool noResort) {
    if (number < 1) return;
    int32_t old = fCount;
    if (int64_t{old} + number > INT32_MAX) return;
    SetCount(old + number, false);
    // A failed growth must not shift the tail over elements that were not added.
    if (fCount != old + number) return;
    // With 5 elements, inserting 2 at position 3 moves 3 elements from 3 to 5 and leaves 3 and 4
    // cleared. Inserting right after the last element needs no move.
    if (position != old + 1) MoveElements(position, position + number, old - position + 1);
    if (fKeptSorted && !noResort) Sort(false);
}

void VArrayValue::DeleteElements(int32_t position, int32_t number) {
    if (position < 1 || position > fCount || number < 1) return;
    number = std::min(number, fCount - position + 1);
    // With 5 elements, deleting 2 at position 2 disposes 2 and 3, moves 4 and 5 down, and sets the
    // count to 3.
    DisposeElements(position, number);
    if (position + number <= fCount)
        MoveElements(position + number, position, fCount - position - number + 1);
    // An owning array disposes the cut-off tail again inside SetCount. That is harmless because
    // MoveElements cleared those places; otherwise the objects just moved down would be deleted.
    SetCount(fCount - number, true);
}

void VArrayValue::CopyFrom(VArrayValue* other) {
    // Elements of another kind would be read in the wrong form (owned pointers above all).
    if (!other || other == this || other->GetValueKind() != GetValueKind()) return;
    // The copy is made before anything is released, so running out of memory leaves both arrays
    // unchanged.
    Handle copy = other->fHandle ? gMemoryMgr->DuplicateHandle(other->fHandle) : nullptr;
    if (!copy) return;
    // Must come before the fields are overwritten, while the count and handle still describe the
    // old elements.
    if (fCount > 0) DisposeElements(1, fCount);
    fHeaderSize = other->fHeaderSize;
    fElementSize = other->fElementSize;
    fAllocated = other->fAllocated;
    fCount = other->fCount;
    fCurrent = other->fCurrent;
    if (fHandle) gMemoryMgr->DisposeHandle(fHandle);
    fHandle = copy;
    // This array now owns the other's element objects; the other gets copies of them.
    other->DuplicateElements();
}

void VArrayValue::Reverse() {
    // Packed bits are left alone, because the swap works on whole bytes. With an odd count the
    // middle element stays put.
    if (fCount < 2 || fElementSize == 0) return;
    char* base = Elements();
    for (int32_t i = 0; i < fCount / 2; ++i) {
        char* a = base + static_cast<size_t>(i) * fElementSize;
        char* b = base + static_cast<size_t>(fCount - 1 - i) * fElementSize;
        std::swap_ranges(a, a + fElementSize, b);
    }
}

// order[i] is the zero-based old place of the element that goes to place i: the order 2, 0, 1
// turns A B C into C A B. The bytes are moved as they are, so owned objects change place but not
// owner.
void VArrayValue::Reorder(const int32_t* order) {
    if (!order || fCount < 1 || fElementSize == 0) return;
    char* seen = gMemoryMgr->NewPtrClear(fCount);
    if (!seen) return;
    bool permutation = true;
    for (int32_t i = 0; i < fCount && permutation; ++i) {
        int32_t from = order[i];
        permutation = from >= 0 && from < fCount && !seen[from];
        if (permutation) seen[from] = 1;
    }
    gMemoryMgr->DisposePtr(seen);
    // A repeated position would leave one element owned twice.
    if (!permutation) return;
    // The product fits in 32 bits, since SetCount refuses a size beyond INT32_MAX.
    int32_t bytes = fCount * fElementSize;
    char* copy = gMemoryMgr->NewPtr(bytes);
    if (!copy) return;
    char* base = Elements();
    std::memcpy(copy, base, bytes);
    for (int32_t i = 0; i < fCount; ++i)
        std::memcpy(base + static_cast<size_t>(i) * fElementSize,
                    copy + static_cast<size_t>(order[i]) * fElementSize, fElementSize);
    gMemoryMgr->DisposePtr(copy);
}

// Plain elements own nothing, so this and DisposeElements are empty here; arrays that hold
// references to objects override both.
void VArrayValue::DuplicateElements() {}

void VArrayValue::DisposeElements(int32_t, int32_t) {}

// Takes zero-based places, whereas fCurrent counts from 1, hence the + 1 below. The current
// element follows its content to the new place.
void VArrayValue::Exchange(int32_t a, int32_t b, int32_t* indexList) {
    if (a == b) return;
    char* base = Elements();
    char* pa = base + static_cast<size_t>(a) * fElementSize;
    char* pb = base + static_cast<size_t>(b) * fElementSize;
    std::swap_ranges(pa, pa + fElementSize, pb);
    if (indexList) std::swap(indexList[a], indexList[b]);
    if (fCurrent == a + 1)
        fCurrent = b + 1;
    else if (fCurrent == b + 1)
        fCurrent = a + 1;
}

void VArrayValue::Sort(bool descending) {
    if (fCount < 2 || fElementSize == 0 || !fHandle) return;
    int32_t* indexList = nullptr;
    if (fGroup) {
        for (int32_t i = 1; i <= fGroup->GetCount(); ++i) {
            auto* member = static_cast<VArrayValue*>(fGroup->GetItem(i));
            // Members are rearranged by one common index list, so a member of another length stops
            // the sort before anything has moved.
            if (member && member->fCount != fCount) return;
        }
        indexList = reinterpret_cast<int32_t*>(gMemoryMgr->NewPtr(fCount * 4));
        // Sorting without the list would leave the linked arrays out of step, so nothing is sorted
        // at all.
        if (!indexList) return;
        for (int32_t i = 0; i < fCount; ++i)
            indexList[i] = i;
    }
    {
        // The partitioning keeps raw element addresses across comparisons, so the handle is locked
        // until this block ends.
        ElementLock lock(fHandle);
        const int32_t sign = descending ? -1 : 1;
        auto at = [this](int32_t i) { return Elements() + static_cast<size_t>(i) * fElementSize; };
        VLongStack stack;
        int32_t lo = 0, hi = fCount - 1;
        for (;;) {
            // Done when a range is first taken up, not again for the parts it shrinks to. For
            // places 0 to 9 the pivot comes from place 4, which spares already sorted input the
            // worst split at the start.
            if (hi - lo > kSortMiddlePivotSpan) Exchange(lo + (hi - lo) / 2, hi, indexList);
            while (hi > lo) {
                // The pivot stays at hi until the scan is over. The exchanges inside the loop
                // reach at most hi - 1, so this address keeps pointing at it.
                const char* pivot = at(hi);
                int32_t left = lo, right = hi - 1;
                for (;;) {
                    while (left <= right && sign * CompareElements(at(left), pivot) <= 0)
                        ++left;
                    while (right >= left && sign * CompareElements(at(right), pivot) >= 0)
                        --right;
                    if (left >= right) break;
                    Exchange(left, right, indexList);
                }
                // Here left is the first place whose element belongs after the pivot, or hi
                // itself. For 3 1 2 the pivot is 2; exchanging 3 and 1 gives 1 3 2, and this step
                // gives 1 2 3.
                Exchange(left, hi, indexList);
                int32_t p = left;
                // The larger part waits on the stack, so the stack stays shallow. Should a push
                // fail, that part stays unsorted; the index list still tracks every exchange.
                if (p - lo > hi - p) {
                    // Bounds go on as a pair, low then high. If the second push fails the first is
                    // taken back, or later pops would mix up the pairs. With places 0 to 9 and the
                    // pivot at 7, the range 0 to 6 waits and 8 to 9 is next.
                    if (stack.Push(lo) == 0 && stack.Push(p - 1) != 0) stack.Pop();
                    lo = p + 1;
                } else {
                    if (stack.Push(p + 1) == 0 && stack.Push(hi) != 0) stack.Pop();
                    hi = p - 1;
                }
            }
            if (stack.IsEmpty()) break;
            // Popped in the reverse of the push order.
            hi = stack.Pop();
            lo = stack.Pop();
        }
    }
    if (indexList) {
        for (int32_t i = 1; i <= fGroup->GetCount(); ++i) {
            auto* member = static_cast<VArrayValue*>(fGroup->GetItem(i));
            // This array was rearranged by the exchanges themselves; applying the list to it too
            // would scramble it.
            if (member && member != this) member->Reorder(indexList);
        }
        gMemoryMgr->DisposePtr(indexList);
    }
}

// Leaves the present group first, so a null other, or the array itself, simply unlinks it.
void VArrayValue::LinkTo(VArrayValue* other) {
    if (fGroup) {
        VChainListPtrOf<VObject*>* group = fGroup;
        group->DeleteItemByValue(this, true);
        fGroup = nullptr;
        // A group of one serves no purpose and is dissolved; the last member's pointer is cleared
        // before the group is deleted, or it would dangle.
        if (group->GetCount() <= 1) {
            if (group->GetCount() == 1) {
                auto* last = static_cast<VArrayValue*>(group->GetItem(1));
                if (last) last->fGroup = nullptr;
                group->DeleteItem(1, true);
            }
            delete group;
        }
    }
    if (!other || other == this) return;
    if (!other->fGroup) {
        auto* group = new VChainListPtrOf<VObject*>(kArrayListKind);
        if (!group) return;
        group->Add(other);
        if (group->GetCount() != 1) {
            delete group;
            return;
        }
        other->fGroup = group;
    }
    int32_t before = other->fGroup->GetCount();
    other->fGroup->Add(this);
    // Add is judged by the count. If it failed in a group that already had several members, that
    // group stays as it is and this array remains unlinked.
    if (other->fGroup->GetCount() == before + 1) {
        fGroup = other->fGroup;
    } else if (before == 1) {
        // No node for this array: the group of one that was made for it goes again.
        VChainListPtrOf<VObject*>* group = other->fGroup;
        other->fGroup = nullptr;
        group->DeleteAll(true);
        delete group;
    }
}

// The append methods differ just in the setter they run; the setter writes to the current element,
// which Append has to have made the new one.
int32_t VArrayValue::AppendBoolean(bool value, bool growLinked) {
    return Append(growLinked, [&] { FromBoolean(value, kCurrentElement); });
}
int32_t VArrayValue::AppendWord(int16_t value, bool growLinked) {
    return Append(growLinked, [&] { FromWord(value, kCurrentElement); });
}
int32_t VArrayValue::AppendLong(int32_t value, bool growLinked) {
    return Append(growLinked, [&] { FromLong(value, kCurrentElement); });
}
int32_t VArrayValue::AppendString(const VString* value, bool growLinked) {
    return Append(growLinked, [&] { FromString(value, kCurrentElement); });
}

// A kind that can be streamed overrides this together with SaveElements and LoadElements; until
// then saving and loading answer kErrNotSupported.
bool VArrayValue::HasStreamForm() const {
    return false;
}
int32_t VArrayValue::SaveElements(VStream*) {
    return kErrNotSupported;
}
int32_t VArrayValue::LoadElements(VStream*) {
    return kErrNotSupported;
}
int64_t VArrayValue::MinStreamBytes(int64_t count, VStream*) const {
    return count;
}

// Writes the kind code when the tag is kStreamTagValue, then the count, then the elements.
int32_t VArrayValue::SaveToStream(VStream* stream, uint32_t tag) {
    if (!HasStreamForm()) return kErrNotSupported;
    if (!stream) return kErrNotOpen;
    if (tag == kStreamTagValue) stream->PutLong(static_cast<int32_t>(GetValueKind()));
    stream->PutLong(fCount);
    if (fCount != 0 && stream->GetError() == 0) SaveElements(stream);
    return stream->GetError();
}

// Starts at the count. A kind code written under kStreamTagValue is not read here, so the stream
// must already be past it.
int32_t VArrayValue::LoadFromStream(VStream* stream, uint32_t tag) {
    (void)tag;
    if (!HasStreamForm()) return kErrNotSupported;
    if (!stream) return kErrNotOpen;
    int32_t count = 0;
    if (stream->GetLong(&count) != 0) return stream->GetError();
    // A count the rest of the stream cannot hold is refused before anything is sized for it.
    int64_t left = int64_t{stream->GetSize()} - stream->GetPos();
    if (stream->GetError() != 0) return stream->GetError();
    // For a string array at 4 bytes an element, a count of 1000000 with 200 bytes left is refused
    // as end of file.
    if (count < 0 || MinStreamBytes(count, stream) > left) return kErrEndOfFile;
    SetCount(count, false);
    // A failed resize reads nothing: the elements there are not the ones the stream holds.
    if (fCount != count) return LastErrorOrMemory();
    if (fCount > 0) {
        int32_t result = LoadElements(stream);
        if (result != 0) return result;
    }
    return stream->GetError();
}
