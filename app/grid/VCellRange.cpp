/*
 * Adds cell ranges to a list and subtracts them from it, keeping the ranges that have cells free
 * of overlap. AddTo and SubtractFrom compare the new range with one listed range at a time; where
 * the two only partly meet, they cut the rest into strips and send each strip through the whole
 * list again. SubtractFrom counts on the list being free of overlap, which CheckCellRangeList can
 * verify. Edges are inclusive, and neighbouring edges are worked out in 64 bits. The shift methods
 * move one range's edges when rows or columns are deleted or inserted, and leave the list alone.
 */
#include "grid/VCellRange.h"

#include <algorithm>
#include <vector>

namespace {

// A piece of a range given by 64-bit edges: empty when an edge lies outside 32 bits (the
// piece would start past the open end or end before the first cell) or by the range's rule.
bool MakePiece(int64_t l, int64_t t, int64_t r, int64_t b, VCellRange& piece) {
    constexpr int64_t lo = INT32_MIN;
    constexpr int64_t hi = INT32_MAX;
    if (l < lo || l > hi || t < lo || t > hi || r < lo || r > hi || b < lo || b > hi) return false;
    piece.Set(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
              static_cast<int32_t>(b));
    return !piece.IsEmpty();
}

// In 64 bits, so the line after 2147483647 is 2147483648, which the piece makers refuse, instead
// of a wrapped negative edge.
int64_t Next(int32_t edge) {
    return int64_t{edge} + 1;
}

int64_t Before(int32_t edge) {
    return int64_t{edge} - 1;
}

// Null when the stored pointer is null or its object is not a cell range; callers have to test for
// it.
VCellRange* RangeAt(const VChainNode* node) {
    VObject* item = nullptr;
    std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
    return CellRangeOf(item);
}

// True takes the range out of the list without destroying it, so the caller must delete it. False,
// used elsewhere in these methods, destroys it as well.
void Unlink(VCellRangeList& list, VCellRange* range) {
    list.DeleteItemByValue(range, true);
}

void SubtractPiece(VCellRangeList& list, int64_t l, int64_t t, int64_t r, int64_t b) {
    VCellRange piece;
    if (MakePiece(l, t, r, b, piece)) piece.SubtractFrom(list);
}

void AppendPiece(VCellRangeList& list, int64_t l, int64_t t, int64_t r, int64_t b) {
    VCellRange piece;
    if (MakePiece(l, t, r, b, piece)) AppendCellRange(list, piece);
}

void AddPiece(VCellRangeList& list, int64_t l, int64_t t, int64_t r, int64_t b) {
    VCellRange piece;
    // The callers' conditions make each piece exist; only edges beyond 32 bits drop one.
    if (l < INT32_MIN || l > INT32_MAX || t < INT32_MIN || t > INT32_MAX || r < INT32_MIN ||
        r > INT32_MAX || b < INT32_MIN || b > INT32_MAX)
        return;
    piece.Set(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
              static_cast<int32_t>(b));
    piece.AddTo(list);
}

// E grew into E' and merges further: E leaves the list, a copy of E' is added the same way.
void ReAdd(VCellRangeList& list, VCellRange* grown) {
    // The grown range has to leave first: AddTo would otherwise find it in the list as a range
    // covered by itself and destroy it while still working from it.
    Unlink(list, grown);
    grown->AddTo(list);
    delete grown;
}

// The rule of one axis for deleted lines first .. first + count - 1, on the edges low, high.
void ShiftDeleted(int32_t& low, int32_t& high, int32_t first, int32_t count) {
    if (count < 1) return;
    const int64_t end = int64_t{first} + count; // first line after the block
    const bool open = high == kCellRangeOpenEnd;
    // The range lies wholly after the block and moves up. Deleting 2 lines at 3 turns 5..10 into
    // 3..8; an open end stays open.
    if (low >= end) {
        low = static_cast<int32_t>(low - int64_t{count});
        if (!open) high = static_cast<int32_t>(high - int64_t{count});
    } else if (low >= first) {
        if (high >= end) {
            low = first;
            if (!open) high = static_cast<int32_t>(high - int64_t{count});
        } else {
            // The whole range was deleted. Edges of 0 make it empty by IsEmpty's rule; the range
            // itself is not removed from a list here.
            low = 0;
            high = 0;
        }
    } else if (!open) {
        // The block starts inside or after the range. Deleting 2 lines at 7 turns 5..10 into 5..8,
        // while deleting 5 lines at 8 reaches past the end and leaves 5..7.
        if (high >= end)
            high = static_cast<int32_t>(high - int64_t{count});
        else if (high >= first)
            high = static_cast<int32_t>(int64_t{first} - 1);
    }
}

// The sum is made in 64 bits and capped, so a large count cannot wrap an edge.
int32_t ShiftedUp(int32_t edge, int32_t count) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{edge} + count, kCellRangeLastShifted));
}

void ShiftInserted(int32_t& low, int32_t& high, int32_t first, int32_t count) {
    if (count < 1) return;
    const bool open = high == kCellRangeOpenEnd;
    // Lines inserted at or before the start push the whole range: 2 lines at 5 turn 5..10 into
    // 7..12.
    if (low >= first) {
        low = ShiftedUp(low, count);
        if (!open) high = ShiftedUp(high, count);
    } else if (high >= first && !open) {
        // Lines inserted inside the range widen it: 2 lines at 7 turn 5..10 into 5..12. Lines
        // inserted at 11 would leave it alone.
        high = ShiftedUp(high, count);
    }
}

} // namespace

VCellRange* CellRangeOf(VObject* item) {
    return dynamic_cast<VCellRange*>(item);
}

std::vector<VCellRange*> CellRangesOf(const VCellRangeList& list) {
    // The pointers still belong to the list and are good only until it changes; items that are not
    // cell ranges are left out.
    std::vector<VCellRange*> out;
    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next)
        if (VCellRange* range = RangeAt(node)) out.push_back(range);
    return out;
}

bool AppendCellRange(VCellRangeList& list, const VCellRange& range) {
    auto* copy = new VCellRange(range);
    if (!copy) return false;
    // The list takes the copy over only if its count grew by one; otherwise the copy is destroyed
    // here.
    const int32_t before = list.GetCount();
    list.Add(copy);
    if (list.GetCount() != before + 1) {
        delete copy;
        return false;
    }
    return true;
}

void VCellRange::Set(int32_t l, int32_t t, int32_t r, int32_t b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

bool VCellRange::IsEmpty() const {
    // A right or bottom edge of 0 means no cells, whatever the other edges are.
    return right == 0 || bottom == 0 || right < left || bottom < top;
}

bool VCellRange::Contains(const VCellRange& o) const {
    // Only edges are compared, so a range without cells can also be contained; callers that care
    // test IsEmpty as well.
    return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom;
}

bool VCellRange::IsDisjoint(const VCellRange& o) const {
    // With inclusive edges, columns 1..3 and 3..5 share column 3, while 1..3 and 4..6 are disjoint
    // though they touch.
    return right < o.left || bottom < o.top || o.right < left || o.bottom < top;
}

VCellRange VCellRange::Intersection(const VCellRange& o) const {
    VCellRange s(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                 std::min(bottom, o.bottom));
    if (s.right < s.left || s.bottom < s.top) s.Set(0, 0, 0, 0);
    return s;
}

void VCellRange::AddTo(VCellRangeList& list) const {
    const VCellRange& n = *this;
    // A range without cells merges with nothing: it is appended unless a range contains it.
    if (n.IsEmpty()) {
        for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next) {
            const VCellRange* e = RangeAt(node);
            if (e && !e->IsEmpty() && e->Contains(n)) return;
        }
        AppendCellRange(list, n);
        return;
    }
    // The ranges this one covers go first; they are collected, then removed.
    std::vector<VCellRange*> covered;
    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next) {
        VCellRange* e = RangeAt(node);
        if (e && n.Contains(*e)) covered.push_back(e);
    }
    for (VCellRange* e : covered)
        list.DeleteItemByValue(e, false);

    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next) {
        VCellRange* e = RangeAt(node);
        // A range without cells shares none with N.
        if (!e || e->IsEmpty()) continue;
        if (e->Contains(n)) return;
        // Ranges of the same rows that overlap or touch become one: columns 1..3 and 4..6 give
        // 1..6.
        if (e->top == n.top && e->bottom == n.bottom && n.left <= Next(e->right) &&
            n.right >= Before(e->left)) {
            e->left = std::min(e->left, n.left);
            e->right = std::max(e->right, n.right);
            // The wider range may now touch or cover others, so it is added anew. The walk must
            // end here, as the list has changed under it.
            ReAdd(list, e);
            return;
        }
        if (e->left == n.left && e->right == n.right && n.top <= Next(e->bottom) &&
            n.bottom >= Before(e->top)) {
            e->top = std::min(e->top, n.top);
            e->bottom = std::max(e->bottom, n.bottom);
            ReAdd(list, e);
            return;
        }
        if (e->IsDisjoint(n)) continue;
        // The listed range spans all the new rows and the new one sticks out on one side only, so
        // just that side is added. With columns 1..5, rows 1..10 listed, adding columns 4..8, rows
        // 2..6 adds columns 6..8, rows 2..6.
        if (e->top <= n.top && e->bottom >= n.bottom && !(n.left < e->left && n.right > e->right)) {
            if (e->right < n.right)
                AddPiece(list, Next(e->right), n.top, n.right, n.bottom);
            else
                AddPiece(list, n.left, n.top, Before(e->left), n.bottom);
            return;
        }
        // The same with the axes exchanged: only the part below or above the listed range is
        // added.
        if (e->left <= n.left && e->right >= n.right && !(n.top < e->top && n.bottom > e->bottom)) {
            if (e->bottom < n.bottom)
                AddPiece(list, n.left, Next(e->bottom), n.right, n.bottom);
            else
                AddPiece(list, n.left, n.top, n.right, Before(e->top));
            return;
        }
        // The pieces may overlap at the corners; each later addition handles that.
        const VCellRange outer = *e;
        // The edges come from a copy, because adding one piece may merge with the listed range and
        // destroy it. With columns and rows 3..5 listed, adding columns 1..8, rows 4..9 gives
        // columns 1..2 and 6..8 of rows 4..9, then columns 1..8 of rows 6..9.
        if (n.left < outer.left) AddPiece(list, n.left, n.top, Before(outer.left), n.bottom);
        if (n.top < outer.top) AddPiece(list, n.left, n.top, n.right, Before(outer.top));
        if (n.right > outer.right) AddPiece(list, Next(outer.right), n.top, n.right, n.bottom);
        if (n.bottom > outer.bottom) AddPiece(list, n.left, Next(outer.bottom), n.right, n.bottom);
        return;
    }
    AppendCellRange(list, n);
}

void VCellRange::SubtractFrom(VCellRangeList& list) const {
    // What is still to be subtracted; it shrinks as listed ranges take their share, and the range
    // itself stays unchanged.
    VCellRange q(*this);
    const VChainNode* node = list.Nodes().FirstNode();
    while (node && !q.IsEmpty()) {
        // Kept now, because the step may remove the current node.
        const VChainNode* following = node->next;
        VCellRange* e = RangeAt(node);
        if (!e || e->IsEmpty()) {
            node = following;
            continue;
        }
        // The listed range goes whole, and the four strips around it are subtracted from the
        // others. Taking 1..5 by 1..5 from a listed 2..4 by 2..4 leaves columns 1 and 5 in full
        // height and rows 1 and 5 of columns 2..4. It is deleted last, since the strips read its
        // edges.
        if (q.Contains(*e)) {
            Unlink(list, e);
            SubtractPiece(list, q.left, q.top, Before(e->left), q.bottom);
            SubtractPiece(list, e->left, q.top, e->right, Before(e->top));
            SubtractPiece(list, e->left, Next(e->bottom), e->right, q.bottom);
            SubtractPiece(list, Next(e->right), q.top, q.right, q.bottom);
            delete e;
            return;
        }
        // A hole is cut: up to four strips of the listed range are appended as they are, without
        // merging. With no overlap in the list no other range can share these cells, so the work
        // is done.
        if (e->Contains(q)) {
            Unlink(list, e);
            AppendPiece(list, e->left, e->top, Before(q.left), e->bottom);
            AppendPiece(list, q.left, e->top, q.right, Before(q.top));
            AppendPiece(list, q.left, Next(q.bottom), q.right, e->bottom);
            AppendPiece(list, Next(q.right), e->top, e->right, e->bottom);
            delete e;
            return;
        }
        if (e->IsDisjoint(q)) {
            node = following;
            continue;
        }
        // Both sides are trimmed at once. Subtracting columns 4..8 from 1..5 leaves 1..3 listed
        // and 6..8 still to be subtracted; old keeps the edges that the first assignment may
        // change.
        if (e->top == q.top && e->bottom == q.bottom) {
            const VCellRange old = q;
            if (q.left < e->left) {
                q.right = static_cast<int32_t>(Before(e->left));
                e->left = static_cast<int32_t>(Next(old.right));
            } else {
                q.left = static_cast<int32_t>(Next(e->right));
                e->right = static_cast<int32_t>(Before(old.left));
            }
        } else if (e->left == q.left && e->right == q.right) {
            const VCellRange old = q;
            if (q.top < e->top) {
                q.bottom = static_cast<int32_t>(Before(e->top));
                e->top = static_cast<int32_t>(Next(old.bottom));
            } else {
                q.top = static_cast<int32_t>(Next(e->bottom));
                e->bottom = static_cast<int32_t>(Before(old.top));
            }
        } else {
            // The ranges meet at a corner or cross. The shared part lies inside the listed range,
            // so the nested call can split that one, and the strips of the rest then go through
            // the list on their own.
            const VCellRange s = q.Intersection(*e);
            s.SubtractFrom(list);
            SubtractPiece(list, q.left, q.top, Before(s.left), q.bottom);
            SubtractPiece(list, s.left, q.top, s.right, Before(s.top));
            SubtractPiece(list, s.left, Next(s.bottom), s.right, q.bottom);
            SubtractPiece(list, Next(s.right), q.top, q.right, q.bottom);
            return;
        }
        // Trimming can bring a right or bottom edge to 0, which counts as empty.
        if (e->IsEmpty()) list.DeleteItemByValue(e, false);
        node = following;
    }
}

void VCellRange::ShiftForDeletedColumns(int32_t first, int32_t count) {
    ShiftDeleted(left, right, first, count);
}

void VCellRange::ShiftForDeletedRows(int32_t first, int32_t count) {
    ShiftDeleted(top, bottom, first, count);
}

void VCellRange::ShiftForInsertedColumns(int32_t first, int32_t count) {
    ShiftInserted(left, right, first, count);
}

void VCellRange::ShiftForInsertedRows(int32_t first, int32_t count) {
    ShiftInserted(top, bottom, first, count);
}

CellRangeListFault CheckCellRangeList(const VCellRangeList& list) {
    CellRangeListFault fault;
    int32_t position = 1;
    for (const VChainNode* node = list.Nodes().FirstNode(); node; node = node->next, ++position) {
        const VCellRange* range = RangeAt(node);
        // Code 1 is an item that is not a cell range, code 2 a pair of ranges sharing cells.
        // Positions count from 1, and only the first fault is answered.
        if (!range) return {1, position, 0};
        if (range->IsEmpty()) continue;
        // Each pair is compared once, as the inner walk starts behind the current range.
        int32_t other = position + 1;
        for (const VChainNode* later = node->next; later; later = later->next, ++other) {
            const VCellRange* next = RangeAt(later);
            if (next && !next->IsEmpty() && !range->IsDisjoint(*next)) return {2, position, other};
        }
    }
    return fault;
}
