// The value cache of a form object: the object's own value and one value per list row, so that
// rows other than the edited one can be drawn from stored values, each with a flag byte.
// Slot 0 holds the object's own value (index -1); row i sits in slot i + 1 - base, the base
// being the lowest row stored since the last clear (a lower row clears the cache first).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/ValueCell.h"

class VCVCache : public VObject {
public:
    VCVCache() = default;
    ~VCVCache() override;
    VCVCache(const VCVCache&) = delete;
    VCVCache& operator=(const VCVCache&) = delete;

    // Stores a deep copy of the value and the flag (either may be null). False when memory ran
    // out: a failed growth leaves the cache as it was.
    bool Set(int32_t index, const ValueCell* value, const uint8_t* flag);
    // Copies the stored value out (the caller disposes of it); without one the output is
    // undefined (kind 5) and the answer false. The flag is the stored one or 0; asking for the
    // flag alone answers true.
    bool Get(int32_t index, ValueCell* value, uint8_t* flag) const;
    // Disposes every cell and both arrays.
    void Clear();

    int32_t GetBase() const { return fBase; }

private:
    int32_t SlotOf(int32_t index) const;
    // Grows an array of count entries of size bytes to at least slot + 1, new entries zero.
    static bool Grow(Ptr* array, int32_t* count, int32_t slot, int32_t size);

    Ptr fCells = nullptr; // ValueCell* per slot
    int32_t fCellCount = 0;
    Ptr fFlags = nullptr;
    int32_t fFlagCount = 0;
    int32_t fBase = -1;
};
