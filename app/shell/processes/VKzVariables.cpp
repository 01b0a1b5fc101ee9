/*
 * Looks up language variables by name in a sorted array of handles and releases the whole table at
 * the end. Positions are 1-based throughout, and the stored count is held to what the array can
 * contain before it is used. The last name found is remembered with its position, so repeated
 * lookups skip the search.
 */
#include "shell/processes/VKzVariables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "shell/globals/ShellServices.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

// Four bytes make one reference: a 20-byte array with a count of 9 yields 5. A missing array or a
// negative count yields 0.
int32_t VKzVariables::CountWithin() const {
    const int32_t capacity = fRecords && *fRecords ? GetHandleSize(fRecords) / 4 : 0;
    return std::clamp<int32_t>(fCount, 0, capacity);
}

Handle VKzVariables::RecordAt(int32_t position) const {
    if (position < 1 || position > CountWithin()) return nullptr;
    return static_cast<Handle>(FromRef32(LoadU32Native(reinterpret_cast<const uint8_t*>(*fRecords) +
                                                       4 * static_cast<size_t>(position - 1))));
}

int32_t VKzVariables::FindPosition(ConstStr255Param name, bool* found) {
    if (found) *found = false;
    if (!name) return 1;
    const int32_t count = CountWithin();
    // A hit needs the same length and bytes and returns without looking at the record. Code that
    // inserts, removes or reorders records must therefore reset or adjust the cached position.
    if (fCachedPosition > 0 && fCachedPosition <= count &&
        std::memcmp(fCachedName, name, static_cast<size_t>(name[0]) + 1) == 0) {
        if (found) *found = true;
        return fCachedPosition;
    }
    // The search keeps the answer between low and high, both 0-based. With three records and a
    // name between the second and third, low goes to 2, high drops to 2, and the result is
    // insertion position 3.
    int32_t low = 0, high = count;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        Handle record = RecordAt(middle + 1);
        uint8_t recordName[kVariableNameSize] = {0};
        if (record && *record) {
            std::memcpy(recordName, reinterpret_cast<const VariableRecord*>(*record)->name,
                        kVariableNameSize);
            // The length byte is cut to 31 so that the comparison stays inside the 32-byte copy. A
            // missing record compares as an empty name.
            recordName[0] = std::min<uint8_t>(recordName[0], kVariableNameSize - 1);
        }
        const uint8_t order = CompareTextsWithSortOrder(recordName + 1, name + 1, recordName[0],
                                                        name[0], kCompareModeLanguage);
        if (order == kCompareGreater) {
            high = middle;
        } else if (order == kCompareSmaller) {
            low = middle + 1;
        } else {
            if (found) *found = true;
            fCachedPosition = middle + 1;
            std::memcpy(fCachedName, name, static_cast<size_t>(name[0]) + 1);
            return middle + 1;
        }
    }
    return low + 1;
}

VKzVariables::~VKzVariables() {
    if (fRecords && *fRecords) {
        const int32_t count = CountWithin();
        for (int32_t position = 1; position <= count; ++position) {
            Handle record = RecordAt(position);
            if (!record) continue;
            const int32_t size = GetHandleSize(record);
            if (*record && size > kVariableCellOffset) {
                ValueCell value{};
                value.fType = ValueKind::kUndefined;
                // The block may end before a full cell does, so just the bytes present are copied
                // and the rest keeps its initial value. The copy also gives the language an
                // address that does not move while it disposes the value.
                std::memcpy(&value, *record + kVariableCellOffset,
                            std::min<size_t>(sizeof value,
                                             static_cast<size_t>(size - kVariableCellOffset)));
                ShellLanguage().DisposeValue(&value);
            }
            DisposeHandle(record);
        }
    }
    if (fRecords) DisposeHandle(fRecords);
}
