// Regions in their stored form, and the region algebra. Every operation decodes its operands
// into lines of inversion points, works on 32-bit coordinates and writes a canonical result,
// clamped to the region coordinate range, only once it is complete; so a failure leaves the
// target as it was, and a target may also be an operand.
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "../os/posix/Arena.h"
#include "QuickDrawState.h"

namespace kzplat::qd {

namespace {
// The result of the last region call that reported one. Success stores noErr over an earlier
// failure, so a caller has to read it before making the next region call.
OSErr gQDErr = noErr;
} // namespace

void SetError(OSErr err) {
    gQDErr = err;
}

// Looks the address up among the arena's master cells before reading through it; a cell whose ptr
// is null does not count as usable.
bool IsUsableHandle(const void* h) {
    const arena::MasterCell* cell = h ? arena::FindMasterCell(h) : nullptr;
    return cell && cell->ptr;
}

} // namespace kzplat::qd

namespace {

using kzplat::qd::SetError;
using Coord = int32_t;
using Toggles = std::vector<Coord>; // sorted, distinct x where inside and outside swap

// xs holds only what changes at row y against the row above, not the spans of the row itself. The
// spans come from applying every line from the top down to y with SymDiff.
struct Line {
    Coord y;
    Toggles xs;
    bool operator==(const Line&) const = default;
};
using Lines = std::vector<Line>; // sorted by y: the inversion form

// Handles made by NewRgn and not yet given to DisposeRgn. Membership is what tells a region from
// any other handle, since the bytes alone could not.
std::unordered_set<const void*>& LiveRegions() {
    static std::unordered_set<const void*> live;
    return live;
}

// The set is searched by address alone, so an unknown pointer is never dereferenced. The handle
// check follows because a block can be lost while its address is still in the set.
bool IsLiveRegion(RgnHandle rgn) {
    return rgn && LiveRegions().count(rgn) && kzplat::qd::IsUsableHandle(rgn);
}

// Does two jobs: state with a line's toggles gives the next state, and two successive states give
// the toggles between them. {0,10} with {10,20} gives {0,20}, the shared 10 cancelling. Both
// inputs must be sorted.
Toggles SymDiff(const Toggles& a, const Toggles& b) {
    Toggles out;
    out.reserve(a.size() + b.size());
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Sorts xs and drops pairs of equal values, which cancel each other.
void CancelPairs(Toggles& xs) {
    std::sort(xs.begin(), xs.end());
    size_t w = 0;
    for (size_t i = 0; i < xs.size();) {
        size_t j = i;
        while (j < xs.size() && xs[j] == xs[i])
            ++j;
        // An odd run leaves one toggle and an even run none: {3,5,5,9} becomes {3,9}. w never
        // passes i, so compacting in place does not overwrite a value still to be read.
        if ((j - i) % 2) xs[w++] = xs[i];
        i = j;
    }
    xs.resize(w);
}

Coord ClampCoord(Coord v) {
    return std::clamp<Coord>(v, kRgnMinCoord, kRgnMaxCoord);
}

// Clamps every coordinate and brings the lines to canonical form. Clamping a monotone set of
// inversion points clips the shape to the representable range.
void Normalize(Lines& lines) {
    for (Line& line : lines) {
        line.y = ClampCoord(line.y);
        for (Coord& x : line.xs)
            x = ClampCoord(x);
    }
    // Clamping can put several lines on the same y. They have to be adjacent to be merged below,
    // where their toggles are pooled and equal ones cancel, just as if the lines were applied one
    // after another.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.y < b.y; });
    Lines out;
    for (Line& line : lines) {
        if (!out.empty() && out.back().y == line.y)
            out.back().xs.insert(out.back().xs.end(), line.xs.begin(), line.xs.end());
        else
            out.push_back(std::move(line));
    }
    for (Line& line : out)
        CancelPairs(line.xs);
    // A line left without toggles changes nothing. Dropping it makes equal shapes compare equal
    // and lets Store call front() and back() on every line.
    std::erase_if(out, [](const Line& l) { return l.xs.empty(); });
    lines = std::move(out);
}

// The bottom line repeats the top line's toggles, which switches the span off again. An empty or
// reversed rectangle gives no lines, the form of the empty region.
Lines RectLines(Coord left, Coord top, Coord right, Coord bottom) {
    if (right <= left || bottom <= top) return {};
    return {{top, {left, right}}, {bottom, {left, right}}};
}

// Reads a live region. False (and lines untouched) when the handle is not a live region or its
// bytes do not form a closed region.
bool Decode(RgnHandle rgn, Lines& lines) {
    if (!IsLiveRegion(rgn)) return false;
    // The size in the header is believed only after the real block is known to hold a whole
    // header, and then only if it is even and fits in the block.
    Size handleSize = GetHandleSize(reinterpret_cast<Handle>(rgn));
    if (handleSize < kRectRgnSize) return false;
    const MacRegion* head = *rgn;
    uint16_t size = head->rgnSize;
    if (size < kRectRgnSize || size % 2 || size > handleSize) return false;
    const Rect& box = head->rgnBBox;
    // A region of header size alone has no scan data: its box is the shape.
    if (size == kRectRgnSize) {
        lines = RectLines(box.left, box.top, box.right, box.bottom);
        return true;
    }
    const char* bytes = reinterpret_cast<const char*>(head);
    size_t count = (size - kRectRgnSize) / 2;
    std::vector<int16_t> words(count);
    std::memcpy(words.data(), bytes + kRectRgnSize, count * 2);
    Lines out;
    Toggles state;
    size_t i = 0;
    for (;;) {
        // Both loops test the count before each read, so data with an end mark missing is rejected
        // instead of being read past its end.
        if (i >= count) return false;
        int16_t y = words[i++];
        if (y == kRgnEndMark) break;
        // Rows, and the x values within a row, must strictly increase. The merging sweeps in
        // SymDiff and Combine depend on that order.
        if (!out.empty() && y <= out.back().y) return false;
        Line line{y, {}};
        for (;;) {
            if (i >= count) return false;
            int16_t x = words[i++];
            if (x == kRgnEndMark) break;
            if (!line.xs.empty() && x <= line.xs.back()) return false;
            line.xs.push_back(x);
        }
        // An odd count would leave a span with no right end.
        if (line.xs.size() % 2) return false;
        state = SymDiff(state, line.xs);
        if (!line.xs.empty()) out.push_back(std::move(line));
    }
    // The data must end exactly at the final mark, and the last line must have closed every span.
    // InsetRows relies on this when it takes the last band to be empty. lines is assigned only
    // after this test.
    if (i != count || !state.empty()) return false;
    lines = std::move(out);
    return true;
}

// Writes canonical lines into the region; rgnOverflowErr or memFullErr leave it unchanged.
OSErr Store(RgnHandle rgn, Lines lines) {
    // Puts every coordinate in range before the narrowing casts below, and gives the line order
    // from which the box takes its top and bottom.
    Normalize(lines);
    Rect box = {0, 0, 0, 0};
    std::vector<int16_t> words;
    if (!lines.empty()) {
        Coord left = lines.front().xs.front(), right = lines.front().xs.back();
        for (const Line& line : lines) {
            left = std::min(left, line.xs.front());
            right = std::max(right, line.xs.back());
        }
        box = {static_cast<int16_t>(lines.front().y), static_cast<int16_t>(left),
               static_cast<int16_t>(lines.back().y), static_cast<int16_t>(right)};
        // Two lines with the same two toggles are a plain rectangle, which the box describes
        // alone; Decode rebuilds the lines from it.
        bool rectangular =
            lines.size() == 2 && lines[0].xs.size() == 2 && lines[0].xs == lines[1].xs;
        if (!rectangular) {
            for (const Line& line : lines) {
                words.push_back(static_cast<int16_t>(line.y));
                for (Coord x : line.xs)
                    words.push_back(static_cast<int16_t>(x));
                words.push_back(kRgnEndMark);
            }
            words.push_back(kRgnEndMark);
        }
    }
    size_t total = kRectRgnSize + words.size() * 2;
    // Tested before the handle is touched, so a shape too complex to store leaves the target as it
    // was.
    if (total > kMaxRgnSize) return rgnOverflowErr;
    Handle h = reinterpret_cast<Handle>(rgn);
    if (static_cast<size_t>(GetHandleSize(h)) != total) {
        SetHandleSize(h, static_cast<Size>(total));
        if (MemError() != noErr) return memFullErr;
    }
    MacRegion head = {static_cast<uint16_t>(total), box};
    // h is dereferenced only after the resize, which may have moved the block. Nothing from here
    // on allocates, so the header and the words cannot end up half written.
    std::memcpy(*h, &head, sizeof head);
    if (!words.empty()) std::memcpy(*h + kRectRgnSize, words.data(), words.size() * 2);
    return noErr;
}

enum class Op { Union, Sect, Diff, Xor };

bool Apply(Op op, bool a, bool b) {
    switch (op) {
    case Op::Union:
        return a || b;
    case Op::Sect:
        return a && b;
    case Op::Diff:
        return a && !b;
    case Op::Xor:
        return a != b;
    }
    return false;
}

// The toggles of the set op(a, b) on one scan line.
Toggles Combine(const Toggles& a, const Toggles& b, Op op) {
    Toggles out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < a.size() || j < b.size()) {
        // Takes the smaller of the two next toggles. On a tie both operands flip in the same pass,
        // so the union of {0,10} and {10,20} sees no gap at 10 and gives {0,20}.
        Coord x = i < a.size() && (j >= b.size() || a[i] <= b[j]) ? a[i] : b[j];
        if (i < a.size() && a[i] == x) inA = !inA, ++i;
        if (j < b.size() && b[j] == x) inB = !inB, ++j;
        bool now = Apply(op, inA, inB);
        if (now != inOut) out.push_back(x), inOut = now;
    }
    return out;
}

// The same sweep one dimension up: at each y where either operand changes, both states are brought
// up to date and combined whole, and only the difference from the previous result is kept.
// Stacking rows 0 to 5 on rows 5 to 10 with equal columns emits nothing at 5, so the union is
// again a rectangle.
Lines Combine(const Lines& a, const Lines& b, Op op) {
    Lines out;
    Toggles stateA, stateB, prev;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        Coord y = i < a.size() && (j >= b.size() || a[i].y <= b[j].y) ? a[i].y : b[j].y;
        if (i < a.size() && a[i].y == y) stateA = SymDiff(stateA, a[i++].xs);
        if (j < b.size() && b[j].y == y) stateB = SymDiff(stateB, b[j++].xs);
        Toggles now = Combine(stateA, stateB, op);
        Toggles change = SymDiff(prev, now);
        if (!change.empty()) out.push_back({y, std::move(change)});
        prev = std::move(now);
    }
    return out;
}

// A scan line's state from its line on until the next line.
struct Band {
    Coord y;
    Toggles spans;
};

// Turns changes into full spans per row range. For a closed region the last band has no spans and
// marks the first row below the shape.
std::vector<Band> ToBands(const Lines& lines) {
    std::vector<Band> bands;
    Toggles state;
    for (const Line& line : lines) {
        state = SymDiff(state, line.xs);
        bands.push_back({line.y, state});
    }
    return bands;
}

// The inverse of ToBands; a band with the same spans as the one before it yields no line.
Lines FromBands(const std::vector<Band>& bands) {
    Lines out;
    Toggles prev;
    for (const Band& band : bands) {
        Toggles change = SymDiff(prev, band.spans);
        if (!change.empty()) out.push_back({band.y, std::move(change)});
        prev = band.spans;
    }
    return out;
}

// Shrinks (d > 0) or grows (d < 0) every span by d at each end.
Toggles InsetSpans(const Toggles& spans, Coord d) {
    Toggles out;
    for (size_t k = 0; k + 1 < spans.size(); k += 2) {
        // A span with no width left is dropped: {0,4} shrunk by 2 gives 2 and 2. Growing can make
        // neighbours touch, and they are then merged: {0,10,14,20} with d = -2 gives {-2,12} and
        // {12,22}, stored as {-2,22}.
        Coord lo = spans[k] + d, hi = spans[k + 1] - d;
        if (lo >= hi) continue;
        if (!out.empty() && lo <= out.back())
            out.back() = std::max(out.back(), hi);
        else
            out.push_back(lo), out.push_back(hi);
    }
    return out;
}

// Vertical erosion (d > 0) or dilation (d < 0): a row keeps a point when every (or any) row
// within |d| of it holds the point.
std::vector<Band> InsetRows(const std::vector<Band>& bands, Coord d) {
    if (d == 0 || bands.empty()) return bands;
    Coord r = d < 0 ? -d : d;
    Op op = d > 0 ? Op::Sect : Op::Union;
    // The window [y - r, y + r] meets a different set of bands only where one of its ends reaches
    // a band's start, so the result can change only at band.y - r and band.y + r. Rows 0 to 10
    // eroded by 2 are tried at -2, 2, 8 and 12, and keep rows 2 to 8.
    std::vector<Coord> rows;
    for (const Band& band : bands)
        rows.push_back(band.y - r), rows.push_back(band.y + r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    auto byY = [](const Band& band, Coord y) { return band.y < y; };
    std::vector<Band> out;
    for (Coord y : rows) {
        Coord lo = y - r, hi = y + r;
        // Bands whose rows meet [lo, hi]: the one holding lo, and every one starting up to hi.
        auto first = std::lower_bound(bands.begin(), bands.end(), lo + 1, byY);
        bool beforeFirst = first == bands.begin();
        // Steps back to the band that starts at or above lo, since its spans are still in force
        // there.
        if (!beforeFirst) --first;
        auto last = std::lower_bound(bands.begin(), bands.end(), hi + 1, byY);
        Toggles acc;
        // Erosion needs every row of the window inside. Starting above the first band, or reaching
        // the last one, which is empty, leaves nothing.
        if (op == Op::Sect && (beforeFirst || last == bands.end())) {
            // the window reaches rows outside the region
        } else {
            // The first band is copied, not combined: an intersection begun from an empty set
            // would stay empty.
            bool started = false;
            for (auto it = first; it != last; ++it) {
                acc = started ? Combine(acc, it->spans, op) : it->spans;
                started = true;
            }
        }
        out.push_back({y, std::move(acc)});
    }
    return out;
}

Lines Inset(const Lines& lines, Coord dh, Coord dv) {
    std::vector<Band> bands = ToBands(lines);
    if (dh != 0)
        for (Band& band : bands)
            band.spans = InsetSpans(band.spans, dh);
    return FromBands(InsetRows(bands, dv));
}

// Scales one coordinate from [srcLo, srcHi) onto [dstLo, dstHi); monotone, so the mapped
// inversion points still describe a region.
Coord MapCoord(Coord v, Coord srcLo, Coord srcHi, Coord dstLo, Coord dstHi) {
    // The product is formed in 64 bits, as two 32-bit differences could overflow. 5 from 0..10
    // onto 100..200 gives 5 × 100 / 10 + 100 = 150. The source range must not be empty, which
    // MapRgn checks first.
    int64_t mapped = (int64_t{v} - srcLo) * (int64_t{dstHi} - dstLo) / (int64_t{srcHi} - srcLo);
    return static_cast<Coord>(std::clamp<int64_t>(mapped + dstLo, INT32_MIN, INT32_MAX));
}

// Runs a region operation: bad_alloc becomes memFullErr, never an exception for the caller.
template <typename Fn> void Guard(Fn fn) {
    try {
        SetError(fn());
    } catch (...) {
        SetError(memFullErr);
    }
}

// The test sets the error itself on its normal paths. An exception always answers false, even from
// EmptyRgn.
template <typename Fn> Boolean GuardTest(Fn fn) {
    try {
        return fn();
    } catch (...) {
        SetError(memFullErr);
        return false;
    }
}

void Binary(RgnHandle a, RgnHandle b, RgnHandle dst, Op op) {
    Guard([&]() -> OSErr {
        Lines la, lb;
        // Both operands are decoded into separate lines before anything is written, which is what
        // lets dst be a or b.
        if (!Decode(a, la) || !Decode(b, lb) || !IsLiveRegion(dst)) return paramErr;
        return Store(dst, Combine(la, lb, op));
    });
}

} // namespace

namespace kzplat::qd {

// Gives each band's full spans, including the closing empty band. It reports failure by its result
// alone and does not change the QDError value; out is not cleared until the region has been
// decoded.
bool RegionBands(RgnHandle rgn, std::vector<RegionBand>& out) {
    try {
        Lines lines;
        if (!Decode(rgn, lines)) return false;
        out.clear();
        for (const Band& band : ToBands(lines))
            out.push_back({band.y, band.spans});
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kzplat::qd

extern "C" {

OSErr QDError(void) {
    return kzplat::qd::gQDErr;
}

RgnHandle NewRgn(void) {
    try {
        auto& live = LiveRegions();
        live.reserve(live.size() + 1);
        Handle h = NewHandleClear(kRectRgnSize);
        if (!h) {
            SetError(memFullErr);
            return nullptr;
        }
        auto* head = reinterpret_cast<MacRegion*>(*h);
        // The cleared block already has an all-zero box, so setting the size is enough for Decode
        // to read an empty region.
        head->rgnSize = kRectRgnSize;
        live.insert(h);
        SetError(noErr);
        return reinterpret_cast<RgnHandle>(h);
    } catch (...) {
        SetError(memFullErr);
        return nullptr;
    }
}

void DisposeRgn(RgnHandle rgn) {
    if (!IsLiveRegion(rgn)) {
        SetError(paramErr);
        return;
    }
    // Forgotten before the block is released, so disposing of the same region again ends in
    // paramErr unless the address has since been given to a new region.
    LiveRegions().erase(rgn);
    DisposeHandle(reinterpret_cast<Handle>(rgn));
    SetError(noErr);
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
    Guard([&]() -> OSErr {
        Lines lines;
        if (!Decode(src, lines) || !IsLiveRegion(dst)) return paramErr;
        // Copies the shape, not the bytes: the target gets the canonical form and is resized to
        // fit it.
        return Store(dst, std::move(lines));
    });
}

void SetEmptyRgn(RgnHandle rgn) {
    Guard([&]() -> OSErr {
        if (!IsLiveRegion(rgn)) return paramErr;
        return Store(rgn, {});
    });
}

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    Guard([&]() -> OSErr {
        if (!IsLiveRegion(rgn)) return paramErr;
        // An empty or reversed rectangle is not an error; it stores the empty region, with a box
        // of zeros.
        return Store(rgn, RectLines(left, top, right, bottom));
    });
}

void RectRgn(RgnHandle rgn, const Rect* r) {
    if (!r) {
        SetError(paramErr);
        return;
    }
    SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
    Guard([&]() -> OSErr {
        Lines lines;
        if (!Decode(rgn, lines)) return paramErr;
        // The sums are made in 32 bits and clamped by Store, so a shape moved past the limit is
        // cut off there, not wrapped round. Moving it back does not restore the lost part.
        for (Line& line : lines) {
            line.y += dv;
            for (Coord& x : line.xs)
                x += dh;
        }
        return Store(rgn, std::move(lines));
    });
}

void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
    Guard([&]() -> OSErr {
        Lines lines;
        if (!Decode(rgn, lines)) return paramErr;
        // Positive distances shrink the shape and negative ones grow it, each axis on its own.
        return Store(rgn, Inset(lines, dh, dv));
    });
}

void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect) {
    Guard([&]() -> OSErr {
        Lines lines;
        if (!srcRect || !dstRect || !Decode(rgn, lines)) return paramErr;
        // An empty source has no scale, and a reversed target would turn the shape inside out.
        if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top ||
            dstRect->right < dstRect->left || dstRect->bottom < dstRect->top)
            return paramErr;
        // Scaling down may bring lines or toggles together; Normalize, through Store, merges or
        // cancels them. A target of zero width or height is accepted and gives an empty region.
        for (Line& line : lines) {
            line.y = MapCoord(line.y, srcRect->top, srcRect->bottom, dstRect->top, dstRect->bottom);
            for (Coord& x : line.xs)
                x = MapCoord(x, srcRect->left, srcRect->right, dstRect->left, dstRect->right);
        }
        return Store(rgn, std::move(lines));
    });
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Binary(a, b, dst, Op::Sect);
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Binary(a, b, dst, Op::Union);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Binary(a, b, dst, Op::Diff);
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    Binary(a, b, dst, Op::Xor);
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
    return GuardTest([&]() -> bool {
        Lines lines;
        if (!Decode(rgn, lines)) {
            SetError(paramErr);
            return false;
        }
        SetError(noErr);
        Toggles state;
        for (const Line& line : lines) {
            // A line at pt.v itself is still applied, so the top row is inside and the bottom row
            // outside.
            if (line.y > pt.v) break;
            state = SymDiff(state, line.xs);
        }
        // Counts the toggles at or left of the point; an odd count is inside. With {10,20}, h = 10
        // counts one and is in, h = 20 counts two and is out.
        auto upTo = std::upper_bound(state.begin(), state.end(), Coord{pt.h});
        return (upTo - state.begin()) % 2 == 1;
    });
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
    return GuardTest([&]() -> bool {
        Lines lines;
        if (!r || !Decode(rgn, lines)) {
            SetError(paramErr);
            return false;
        }
        SetError(noErr);
        // Tests the shape itself, not its box, so a rectangle lying wholly in a hole gives false.
        // An empty rectangle gives false with noErr.
        return !Combine(lines, RectLines(r->left, r->top, r->right, r->bottom), Op::Sect).empty();
    });
}

Boolean EqualRgn(RgnHandle a, RgnHandle b) {
    return GuardTest([&]() -> bool {
        Lines la, lb;
        if (!Decode(a, la) || !Decode(b, lb)) {
            SetError(paramErr);
            return false;
        }
        SetError(noErr);
        // Both are brought to the form Store would write, so equal shapes have equal lines. Two
        // empty regions match even when their stored boxes differ.
        Normalize(la);
        Normalize(lb);
        return la == lb;
    });
}

Boolean EmptyRgn(RgnHandle rgn) {
    return GuardTest([&]() -> bool {
        Lines lines;
        if (!Decode(rgn, lines)) {
            SetError(paramErr);
            // An unreadable region counts as empty, so only QDError tells it from one that really
            // is.
            return true;
        }
        SetError(noErr);
        return lines.empty();
    });
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    if (!bounds) {
        SetError(paramErr);
        return bounds;
    }
    // Needs just a live handle that holds a header: the stored box is returned without decoding
    // the scan data. On failure the caller's rectangle is zeroed, not left as it was.
    if (!IsLiveRegion(rgn) || GetHandleSize(reinterpret_cast<Handle>(rgn)) < kRectRgnSize) {
        *bounds = {0, 0, 0, 0};
        SetError(paramErr);
        return bounds;
    }
    *bounds = (*rgn)->rgnBBox;
    SetError(noErr);
    return bounds;
}

} // extern "C"
