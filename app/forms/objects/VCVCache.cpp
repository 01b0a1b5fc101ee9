/*
 * Keeps deep copies of values, with their flag bytes, in two pointer blocks that grow separately
 * and are indexed by slot. Set turns an index into a slot, grows the arrays and then replaces the
 * cell; Get uses the same mapping and hands out a fresh copy. The cells belong to the cache, and
 * Clear, which the destructor also runs, frees them all.
 */
#include "forms/objects/VCVCache.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "language/ValueCells.h"

namespace {

constexpr int32_t kGrowthStep = 20;

ValueCell** CachedCells(Ptr cells) {
    return reinterpret_cast<ValueCell**>(cells);
}

// Overwrites without disposing, so the cell must not own a value when it gets here.
void MakeUndefined(ValueCell* cell) {
    std::memset(cell, 0, sizeof(ValueCell));
    cell->fType = ValueKind::kUndefined;
}

} // namespace

VCVCache::~VCVCache() {
    Clear();
}

void VCVCache::Clear() {
    for (int32_t i = fCellCount - 1; i >= 0; --i) {
        if (ValueCell* cell = CachedCells(fCells)[i]) {
            DisposeValue(*cell);
            DisposePtr(reinterpret_cast<Ptr>(cell));
        }
    }
    if (fCells) DisposePtr(fCells);
    if (fFlags) DisposePtr(fFlags);
    fCells = nullptr;
    fFlags = nullptr;
    fCellCount = 0;
    fFlagCount = 0;
}

// With the base at -1, row 3 gives 3 + 1 + 1 = slot 5.
int32_t VCVCache::SlotOf(int32_t index) const {
    return index == -1 ? 0 : index + 1 - fBase;
}

bool VCVCache::Grow(Ptr* array, int32_t* count, int32_t slot, int32_t size) {
    if (slot < *count) return true;
    int32_t wanted = slot + 1;
    // Slot 0 alone takes one entry; higher slots round up to a multiple of 20: slot 5 wants 6 and
    // gets 20, slot 20 wants 21 and gets 40.
    if (wanted > 1) wanted = (wanted + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    Ptr grown = NewPtrClear(static_cast<Size>(wanted) * size);
    if (!grown) return false;
    if (*array) {
        std::memcpy(grown, *array, static_cast<size_t>(*count) * size);
        DisposePtr(*array);
    }
    *array = grown;
    *count = wanted;
    return true;
}

bool VCVCache::Set(int32_t index, const ValueCell* value, const uint8_t* flag) {
    if (index < -1) return false;
    if (index != -1 && index < fBase) {
        Clear();
        fBase = index;
    }
    const int32_t slot = SlotOf(index);
    if (slot < 0) return false;
    // Everything that can fail comes before anything stored changes: both arrays, the copy and
    // the new cell.
    const bool storeFlag = flag && (*flag != 0 || slot < fFlagCount);
    if (value && !Grow(&fCells, &fCellCount, slot, int32_t(sizeof(ValueCell*)))) return false;
    // A zero flag past the end of the array isn't stored, since Get already answers 0 there.
    if (storeFlag && !Grow(&fFlags, &fFlagCount, slot, 1)) return false;
    if (value) {
        ValueCell copy;
        MakeUndefined(&copy);
        // The copy is made before the old value is disposed, so the value may be the very cell
        // being replaced.
        DuplicateValue(*value, copy);
        // A copy that ran out of memory comes back undefined.
        if (copy.fType == ValueKind::kUndefined && value->fType != ValueKind::kUndefined)
            return false;
        ValueCell*& cell = CachedCells(fCells)[slot];
        if (!cell) {
            cell = reinterpret_cast<ValueCell*>(NewPtr(sizeof(ValueCell)));
            if (!cell) {
                DisposeValue(copy);
                return false;
            }
        } else {
            DisposeValue(*cell);
        }
        *cell = copy;
    }
    if (storeFlag) reinterpret_cast<uint8_t*>(fFlags)[slot] = *flag;
    return true;
}

bool VCVCache::Get(int32_t index, ValueCell* value, uint8_t* flag) const {
    const int32_t slot = index < -1 ? -1 : SlotOf(index);
    // The two arrays differ in length, so each is checked against its own count.
    if (flag) *flag = slot >= 0 && slot < fFlagCount ? reinterpret_cast<uint8_t*>(fFlags)[slot] : 0;
    if (!value) return true;
    const ValueCell* cell = slot >= 0 && slot < fCellCount ? CachedCells(fCells)[slot] : nullptr;
    if (!cell) {
        MakeUndefined(value);
        return false;
    }
    MakeUndefined(value);
    DuplicateValue(*cell, *value);
    return true;
}
