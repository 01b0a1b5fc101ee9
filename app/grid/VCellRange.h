// A rectangle of cells of a cell view, and the two list operations that every selection change
// is made of: adding a range to a list of ranges and subtracting one from it.
//
// Rules of a range list (a VChainListPtrOf<VObject*> of heap VCellRange objects it owns):
//  - No two ranges of the list share a cell; the list keeps no order, new ranges go to its end.
//  - Every range the operations put in a list is a new copy: the caller keeps the argument.
//  - `right` or `bottom` at kCellRangeOpenEnd reaches the last column or row, however many
//    there are. Edges next to a range (right + 1, left - 1) are taken in 64 bits, so a piece
//    that would begin past the open end is empty rather than wrapping round.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"

using VCellRangeList = VChainListPtrOf<VObject*>;

// To the last column or row.
constexpr int32_t kCellRangeOpenEnd = 2147483647;
// The furthest an inserted shift moves an edge: one short of the open end.
constexpr int32_t kCellRangeLastShifted = 2147483646;

class VCellRange : public VObject {
public:
    VCellRange() = default;
    VCellRange(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    VCellRange(const VCellRange& other) = default;
    VCellRange& operator=(const VCellRange& other) = default;

    void Set(int32_t l, int32_t t, int32_t r, int32_t b);
    void CopyFrom(const VCellRange& other) { *this = other; }
    bool IsEmpty() const;
    bool Contains(const VCellRange& other) const;
    bool IsDisjoint(const VCellRange& other) const;
    // The common part, all 0 when there is none.
    VCellRange Intersection(const VCellRange& other) const;

    // Adds the cells of this range to the list, merging neighbours of the same span. The range
    // itself is not tested: an empty one that no list range contains is appended.
    void AddTo(VCellRangeList& list) const;
    // Removes the cells of this range from the list.
    void SubtractFrom(VCellRangeList& list) const;

    // After columns (rows) first .. first + count - 1 were deleted; a range that lay wholly in
    // them ends empty. A count below 1 changes nothing.
    void ShiftForDeletedColumns(int32_t first, int32_t count);
    void ShiftForDeletedRows(int32_t first, int32_t count);
    // After count columns (rows) were inserted at first; a range spanning the insertion point
    // grows over the new ones. A count below 1 changes nothing.
    void ShiftForInsertedColumns(int32_t first, int32_t count);
    void ShiftForInsertedRows(int32_t first, int32_t count);

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The range of a list item; null for an item that is not a range.
VCellRange* CellRangeOf(VObject* item);
// Appends a new copy of the range; false when none could be allocated.
bool AppendCellRange(VCellRangeList& list, const VCellRange& range);
// The ranges of a list, in list order; items that are not ranges are left out. A snapshot:
// changing the list afterwards leaves it as it was, though the ranges it points to may go.
std::vector<VCellRange*> CellRangesOf(const VCellRangeList& list);

// The rules of a range list, checked by CheckCellRangeList: 1 every item is a range; 2 no two
// ranges share a cell. 0 when both hold; otherwise the rule and the 1-based positions of the
// item (first) and, for rule 2, of the range it overlaps (second).
struct CellRangeListFault {
    int32_t rule = 0;
    int32_t first = 0;
    int32_t second = 0;
};
CellRangeListFault CheckCellRangeList(const VCellRangeList& list);
