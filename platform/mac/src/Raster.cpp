/*
 * Turns shapes into areas of pixels and paints, inverts or copies pixels through them. An Area is
 * a top row and, for each row, a sorted list of [x0, x1) edge pairs; the shape functions build one
 * within a limit box, and Meet, Minus, Join and Shift make new ones from it. The drawing functions
 * clip the area to the surface first, because Surface::Get and Put do no bounds check. Colours
 * travel as 0xRRGGBB whatever the surface depth, with Get and Put converting at the edge.
 */
#include "Raster.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "QuickDrawState.h"

namespace kzplat::raster {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Pixels use the low 24 bits; the mask drops the spare top byte wherever a complement or a raw
// 32-bit read could set it.
constexpr uint32_t kRGBMask = 0xFFFFFF;

using Spans = std::vector<int32_t>;

// The standard colours of the indexed depths. 8 bits: the 6 × 6 × 6 cube from white down,
// without black, then ramps of ten reds, greens, blues and greys, then black.
const std::vector<uint32_t>& StandardTable(int16_t depth) {
    // Built once, on the first call, and kept for the life of the program, so the references
    // handed out stay good.
    static const std::array<std::vector<uint32_t>, 4> tables = [] {
        std::array<std::vector<uint32_t>, 4> t;
        t[0] = {kWhite, 0};
        t[1] = {kWhite, 0xACACAC, 0x555555, 0};
        for (int i = 0; i < 16; ++i) {
            // Steps evenly from white at index 0 to black at index 15: index 5 gives 255 - 85 =
            // 170, or 0xAA.
            const uint32_t g = 255 - 17 * i;
            t[2].push_back(g << 16 | g << 8 | g);
        }
        static constexpr uint32_t kCube[] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
        // Red changes slowest and blue fastest. Skipping black leaves 215 entries, indices 0 to
        // 214.
        for (uint32_t r : kCube)
            for (uint32_t g : kCube)
                for (uint32_t b : kCube)
                    if (r | g | b) t[3].push_back(r << 16 | g << 8 | b);
        static constexpr uint32_t kRamp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                             0x77, 0x55, 0x44, 0x22, 0x11};
        // The ramps take 215 to 224 for reds, 225 to 234 for greens, 235 to 244 for blues and 245
        // to 254 for greys, which leaves 255 for black.
        for (int shift : {16, 8, 0})
            for (uint32_t v : kRamp)
                t[3].push_back(v << shift);
        for (uint32_t v : kRamp)
            t[3].push_back(v << 16 | v << 8 | v);
        t[3].push_back(0);
        return t;
    }();
    switch (depth) {
    case 1:
        return tables[0];
    case 2:
        return tables[1];
    case 4:
        return tables[2];
    // Depths other than 1, 2 and 4 land here, so asking for the colours of a 16- or 32-bit depth
    // gives the 8-bit table.
    default:
        return tables[3];
    }
}

// The colours of a caller's table, when it is a live handle as long as its own count says.
bool TableColors(CTabHandle table, std::vector<uint32_t>& out) {
    if (!table || !qd::IsUsableHandle(table)) return false;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(table));
    // The block must hold at least the fixed structure before ctSize is read from it.
    if (bytes < static_cast<Size>(sizeof(ColorTable))) return false;
    const ColorTable* t = *table;
    // ctSize is the last index, not the count: 255 means 256 entries, and -1 gives a count of 0,
    // which is refused.
    const int32_t count = int32_t{t->ctSize} + 1;
    if (count <= 0 || kColorTableHeaderSize + int64_t{count} * kColorSpecSize > bytes) return false;
    out.clear();
    for (int32_t i = 0; i < count; ++i)
        out.push_back(PixelOf(t->ctTable[i].rgb));
    return true;
}

// Squared distance summed over the three channels; the largest value, black to white, is 3 × 255 ×
// 255 = 195075.
uint32_t Distance(uint32_t a, uint32_t b) {
    uint32_t d = 0;
    for (int shift : {16, 8, 0}) {
        const int32_t x = int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF);
        d += static_cast<uint32_t>(x * x);
    }
    return d;
}

// Ties go to the lowest index, and an exact match ends the search. The limit keeps the index
// within what the depth can store even when the table is longer; an empty table gives 0.
uint32_t NearestIndex(const std::vector<uint32_t>& colors, uint32_t rgb, uint32_t limit) {
    uint32_t best = 0, bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < colors.size() && i < limit; ++i) {
        const uint32_t d = Distance(colors[i], rgb);
        if (d < bestDistance) best = i, bestDistance = d;
        if (d == 0) break;
    }
    return best;
}

// Sweeps the edges of both rows from left to right and emits an edge wherever the kept state
// flips. With a = {0, 10} and b = {5, 15}, keeping only what lies in a alone gives {0, 5}, the
// overlap gives {5, 10}, and the union gives {0, 15}.
Spans Combine(const Spans& a, const Spans& b, bool keepA, bool keepB, bool both) {
    // The set of x inside a (inA), b (inB): kept when (inA && inB && both) or
    // (inA && !inB && keepA) or (!inA && inB && keepB).
    Spans out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < a.size() || j < b.size()) {
        // Takes the nearer of the two next edges, or the remaining list's edge once the other is
        // used up.
        const int32_t x = i < a.size() && (j >= b.size() || a[i] <= b[j]) ? a[i] : b[j];
        // Edges of a and b at the same x are both crossed before the state is judged, so joining
        // {0, 5} with {5, 9} gives {0, 9} with no break at 5.
        if (i < a.size() && a[i] == x) inA = !inA, ++i;
        if (j < b.size() && b[j] == x) inB = !inB, ++j;
        const bool now = (inA && inB) ? both : inA ? keepA : inB ? keepB : false;
        if (now != inOut) {
            // A row may hold the same edge twice. In {0, 5, 5, 9} the first 5 closes the span and
            // the second reopens it, so the pushed edge is taken back and the result is {0, 9}.
            if (!out.empty() && out.back() == x)
                out.pop_back();
            else
                out.push_back(x);
            inOut = now;
        }
    }
    return out;
}

// Applies Combine row by row; the three flags choose the set operation. Rows that come out empty
// are kept, so the result may have rows and still cover no pixel.
Area Binary(const Area& a, const Area& b, bool keepA, bool keepB, bool both) {
    Area out;
    if (a.rows.empty() && b.rows.empty()) return out;
    const int32_t aBottom = a.top + static_cast<int32_t>(a.rows.size());
    const int32_t bBottom = b.top + static_cast<int32_t>(b.rows.size());
    // Only the rows where the result can hold pixels: both areas' for a meet, a's alone when
    // only what lies in a is kept, and so on; a small shape met with a whole port's clip walks
    // the shape's rows, not the port's.
    int32_t top = 0, bottom = 0;
    if (!keepA && !keepB) {
        if (a.rows.empty() || b.rows.empty()) return out;
        top = std::max(a.top, b.top);
        bottom = std::min(aBottom, bBottom);
    } else if (!keepB) {
        top = a.top;
        bottom = aBottom;
    } else if (!keepA) {
        top = b.top;
        bottom = bBottom;
    } else {
        // An area without rows has no meaningful top, so it must not take part in the minimum or
        // maximum.
        top = a.rows.empty() ? b.top : b.rows.empty() ? a.top : std::min(a.top, b.top);
        bottom = a.rows.empty() ? bBottom : b.rows.empty() ? aBottom : std::max(aBottom, bBottom);
    }
    if (bottom <= top) return out;
    // Stands in for a row outside one of the areas, so Combine needs no special case.
    static const Spans kNone;
    out.top = top;
    out.rows.resize(static_cast<size_t>(bottom - top));
    for (int32_t y = top; y < bottom; ++y) {
        const int32_t ia = y - a.top, ib = y - b.top;
        const Spans& ra = ia >= 0 && ia < static_cast<int32_t>(a.rows.size()) ? a.rows[ia] : kNone;
        const Spans& rb = ib >= 0 && ib < static_cast<int32_t>(b.rows.size()) ? b.rows[ib] : kNone;
        out.rows[y - top] = Combine(ra, rb, keepA, keepB, both);
    }
    return out;
}

// Spans of one row clipped to [left, right).
void PushSpan(Spans& row, int64_t x0, int64_t x1, const Box& limit) {
    // Spans must arrive in order of x0, because only the last one stored is considered for
    // merging. The 64-bit arguments let callers add offsets first; after the clip the values fit
    // in 32 bits.
    x0 = std::max<int64_t>(x0, limit.left);
    x1 = std::min<int64_t>(x1, limit.right);
    if (x0 >= x1) return;
    // Touching spans merge as well as overlapping ones: adding 5 to 9 to {2, 5} gives {2, 9}.
    if (!row.empty() && x0 <= row.back()) {
        row.back() = std::max<int32_t>(row.back(), static_cast<int32_t>(x1));
        return;
    }
    row.push_back(static_cast<int32_t>(x0));
    row.push_back(static_cast<int32_t>(x1));
}

// Lays out the empty rows that shape and limit have in common; the caller fills in the spans.
// Sizing by the overlap keeps a huge shape from allocating more rows than the limit has.
Area RowsOf(const Box& shape, const Box& limit) {
    Area out;
    const Box rows = Meet(shape, limit);
    if (rows.Empty()) return out;
    out.top = rows.top;
    out.rows.resize(static_cast<size_t>(rows.bottom - rows.top));
    return out;
}

// Half the width of the oval of w × h at row y (0 at its top), measured at the pixel centre.
double OvalHalfWidth(double w, double h, double y) {
    // Maps the row's centre to -1 to 1 over the oval's height, then solves the ellipse for x. For
    // a 4 × 4 oval, row 0 gives dy = -0.75 and a half width of about 1.32.
    const double dy = (y + 0.5 - h / 2) / (h / 2);
    const double q = 1 - dy * dy;
    return q <= 0 ? 0 : (w / 2) * std::sqrt(q);
}

uint32_t Invert(uint32_t v) {
    return ~v & kRGBMask;
}

// The 8 × 8 pattern repeats in both directions, with the top bit of each byte leftmost. Masking
// with 7 also works left of the origin: x = -1 picks column 7.
bool PatternBit(const Pattern& pat, int32_t x, int32_t y) {
    return (pat.pat[y & 7] >> (7 - (x & 7))) & 1;
}

// Chooses bit by bit: a 0 bit in s takes the fore colour's bit and a 1 bit the back colour's.
// Black therefore becomes fore, white becomes back, and black on white leaves s as it is.
uint32_t Colorize(uint32_t s, uint32_t fore, uint32_t back) {
    return ((~s & fore) | (s & back)) & kRGBMask;
}

} // namespace

Box BoxOf(const Rect& r) {
    return Box{r.left, r.top, r.right, r.bottom};
}

// Boxes that do not overlap give a default Box, not one with crossed edges, so callers can test
// Empty and stop.
Box Meet(const Box& a, const Box& b) {
    Box m{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
    if (m.Empty()) return Box{};
    return m;
}

// Rounds a row up to whole 32-bit words: at depth 1, a width of 10 takes 4 bytes and a width of 33
// takes 8. The product is formed in 64 bits.
int32_t RowBytesFor(int32_t width, int16_t depth) {
    return static_cast<int32_t>((int64_t{width} * depth + 31) / 32 * 4);
}

// Precondition: (x, y) lies within bounds, since nothing is checked here. The drawing functions
// meet it by clipping to the surface before they loop.
uint32_t Surface::Get(int32_t x, int32_t y) const {
    const int32_t bx = x - bounds.left, by = y - bounds.top;
    const uint8_t* row = base + int64_t{by} * rowBytes;
    switch (depth) {
    case 32: {
        // Copying bytes instead of casting the pointer puts no alignment demand on base or
        // rowBytes.
        uint32_t v;
        std::memcpy(&v, row + 4 * int64_t{bx}, 4);
        return v & kRGBMask;
    }
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * int64_t{bx}, 2);
        // Widens five bits to eight by repeating the top bits at the bottom, so 0 stays 0, 31
        // becomes 255 and 16 becomes 132.
        auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
        return five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
    }
    default: {
        const int64_t bit = int64_t{bx} * depth;
        // Pixels are packed from the high end of each byte. At depth 2, column 5 starts at bit 10,
        // which is byte 1 with a shift of 8 - 2 - 2 = 4.
        const uint32_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        std::vector<uint32_t> own;
        // The caller's table is looked up on every call, so a change to it shows at the next
        // pixel. The vector must stay declared outside the expression because colors may refer to
        // it.
        const std::vector<uint32_t>& colors = TableColors(table, own) ? own : StandardTable(depth);
        // An index past the end of a short table reads as black.
        return index < colors.size() ? colors[index] : 0;
    }
    }
}

void Surface::Put(int32_t x, int32_t y, uint32_t rgb) {
    const int32_t bx = x - bounds.left, by = y - bounds.top;
    uint8_t* row = base + int64_t{by} * rowBytes;
    switch (depth) {
    case 32: {
        const uint32_t v = rgb & kRGBMask;
        std::memcpy(row + 4 * int64_t{bx}, &v, 4);
        return;
    }
    case 16: {
        // Keeps the top five bits of each channel, red highest. Get widens them again, so 0xFF
        // comes back whole while 0x87 comes back as 0x84.
        const auto v = static_cast<uint16_t>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 |
                                             ((rgb >> 3) & 31));
        std::memcpy(row + 2 * int64_t{bx}, &v, 2);
        return;
    }
    default: {
        std::vector<uint32_t> own;
        const std::vector<uint32_t>& colors = TableColors(table, own) ? own : StandardTable(depth);
        // The same table choice as in Get, so a colour that is in the table reads back unchanged.
        const uint32_t index = NearestIndex(colors, rgb, 1u << depth);
        const int64_t bit = int64_t{bx} * depth;
        const int shift = static_cast<int>(8 - depth - bit % 8);
        // Confines the write to this pixel's bits; its neighbours in the same byte keep theirs.
        const auto mask = static_cast<uint8_t>(((1u << depth) - 1) << shift);
        row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((index << shift) & mask));
        return;
    }
    }
}

const std::vector<uint32_t>& StandardColors(int16_t depth) {
    return StandardTable(depth);
}

// Having rows is not enough to be non-empty, since the set operations and clips leave empty rows
// in place.
bool Area::Empty() const {
    for (const Spans& row : rows)
        if (!row.empty()) return false;
    return true;
}

Box Area::Bounds() const {
    // Starts inside out so the first non-empty row sets all four edges; if there is none, the
    // default Box is returned.
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty()) continue;
        const int32_t y = top + static_cast<int32_t>(i);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y + 1);
        // Spans are sorted, so the first and last edges are the row's extremes.
        b.left = std::min(b.left, rows[i].front());
        b.right = std::max(b.right, rows[i].back());
    }
    return b.Empty() ? Box{} : b;
}

// Walks only the area's own rows and spans, without building an Area for the box. Both drawing and
// copying rely on it to keep coordinates inside the surface.
Area ClipTo(const Area& a, const Box& box) {
    Area out;
    if (box.Empty() || a.rows.empty()) return out;
    const int32_t top = std::max(a.top, box.top);
    const int32_t bottom = std::min(a.top + static_cast<int32_t>(a.rows.size()), box.bottom);
    if (bottom <= top) return out;
    out.top = top;
    out.rows.resize(static_cast<size_t>(bottom - top));
    for (int32_t y = top; y < bottom; ++y) {
        const Spans& row = a.rows[static_cast<size_t>(y - a.top)];
        Spans& kept = out.rows[static_cast<size_t>(y - top)];
        for (size_t k = 0; k + 1 < row.size(); k += 2)
            PushSpan(kept, row[k], row[k + 1], box);
    }
    return out;
}

Box RegionBox(RgnHandle rgn) {
    std::vector<qd::RegionBand> bands;
    if (!qd::RegionBands(rgn, bands)) return Box{};
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // Stops before the last band, which only marks the bottom. Bands at 10 with {0, 5} and at 20
    // with no spans give rows 10 to 20 and columns 0 to 5.
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        const Spans& spans = bands[i].spans;
        if (spans.size() < 2) continue;
        b.top = std::min(b.top, bands[i].top);
        b.bottom = std::max(b.bottom, bands[i + 1].top);
        b.left = std::min(b.left, spans.front());
        b.right = std::max(b.right, spans.back());
    }
    return b.Empty() ? Box{} : b;
}

Area BoxArea(const Box& b, const Box& limit) {
    Area out = RowsOf(b, limit);
    for (Spans& row : out.rows)
        PushSpan(row, b.left, b.right, limit);
    return out;
}

Area Meet(const Area& a, const Area& b) {
    return Binary(a, b, false, false, true);
}

// Can split a span: {0, 10} minus {4, 6} leaves {0, 4, 6, 10}.
Area Minus(const Area& a, const Area& b) {
    return Binary(a, b, true, false, false);
}

Area Join(const Area& a, const Area& b) {
    return Binary(a, b, true, true, true);
}

// The horizontal clip happens span by span in PushSpan; the rows are moved unclipped and cut by
// the final Meet.
Area Shift(const Area& a, int32_t dx, int32_t dy, const Box& limit) {
    Area out;
    out.top = a.top + dy;
    for (const Spans& row : a.rows) {
        Spans moved;
        for (size_t k = 0; k + 1 < row.size(); k += 2)
            PushSpan(moved, int64_t{row[k]} + dx, int64_t{row[k + 1]} + dx, limit);
        // Rows emptied by the move are still added, because a row's position in the list is what
        // gives its y.
        out.rows.push_back(std::move(moved));
    }
    return Meet(out, BoxArea(limit, limit));
}

Area RegionArea(RgnHandle rgn, const Box& limit) {
    std::vector<qd::RegionBand> bands;
    if (!qd::RegionBands(rgn, bands) || bands.empty()) return {};
    // The last band's top is the region's bottom, so the rows run from the first band's top to
    // there, cut to the limit.
    const Box rows{limit.left, std::max(limit.top, bands.front().top), limit.right,
                   std::min(limit.bottom, bands.back().top)};
    Area out = RowsOf(rows, limit);
    size_t band = 0;
    for (size_t i = 0; i < out.rows.size(); ++i) {
        const int32_t y = out.top + static_cast<int32_t>(i);
        // Rows are visited downward, so the band index only moves forward. It stays on the last
        // band whose top is at or above y.
        while (band + 1 < bands.size() && bands[band + 1].top <= y)
            ++band;
        const Spans& spans = bands[band].spans;
        for (size_t k = 0; k + 1 < spans.size(); k += 2)
            PushSpan(out.rows[i], spans[k], spans[k + 1], limit);
    }
    return out;
}

// An oval is a rounded rectangle whose corner ovals are as large as the shape, leaving no straight
// edges.
Area OvalArea(const Box& shape, const Box& limit) {
    return RoundRectArea(shape, shape.right - shape.left, shape.bottom - shape.top, limit);
}

Area RoundRectArea(const Box& shape, int32_t ovalWidth, int32_t ovalHeight, const Box& limit) {
    Area out = RowsOf(shape, limit);
    if (shape.Empty()) return out;
    const int64_t w = int64_t{shape.right} - shape.left, h = int64_t{shape.bottom} - shape.top;
    // Corner ovals larger than the shape shrink to it, and negative sizes become 0, which gives
    // square corners.
    const int64_t ow = std::clamp<int64_t>(ovalWidth, 0, w);
    const int64_t oh = std::clamp<int64_t>(ovalHeight, 0, h);
    for (size_t i = 0; i < out.rows.size(); ++i) {
        // Counted from the shape's top, not the clipped top, so a partly visible shape keeps the
        // same outline.
        const int64_t y = out.top + static_cast<int64_t>(i) - shape.top;
        int64_t inset = 0;
        if (ow > 0 && oh > 0) {
            // Rows in the top or bottom corner band follow the corner oval's row.
            int64_t oy = -1;
            // The oval's upper half sits at the top of the shape and the rest at the bottom, with
            // an odd middle row going to the bottom. With h = 10 and oh = 4, rows 0 and 1 use oval
            // rows 0 and 1, rows 8 and 9 use 2 and 3, and those between stay at full width.
            if (y < oh / 2)
                oy = y;
            else if (y >= h - (oh - oh / 2))
                oy = oh - (h - y);
            if (oy >= 0) {
                const double half = OvalHalfWidth(double(ow), double(oh), double(oy));
                // How far each side moves in: for a 4 × 4 oval, row 0 has 2 - 1.32 = 0.68, rounded
                // to 1, so it covers columns 1 and 2.
                inset = static_cast<int64_t>(std::lround(double(ow) / 2 - half));
            }
        }
        if (2 * inset >= w) continue;
        PushSpan(out.rows[i], shape.left + inset, shape.right - inset, limit);
    }
    return out;
}

Area WedgeArea(const Box& shape, int32_t startAngle, int32_t arcAngle, const Box& limit) {
    // Starts from the oval's pixels and keeps those whose angle falls in the arc, so the wedge's
    // curved edge matches the oval's exactly.
    Area oval = OvalArea(shape, limit);
    if (arcAngle >= 360 || arcAngle <= -360) return oval;
    if (arcAngle == 0) return {};
    int64_t start = startAngle, span = arcAngle;
    // A negative arc becomes the equal positive one from its other end: start 90 with arc -30
    // turns into start 60 with span 30.
    if (span < 0) start += span, span = -span;
    // The remainder keeps the sign of its operand, so 360 is added before the second one: -90
    // becomes 270.
    start = ((start % 360) + 360) % 360;
    const double cx = (double(shape.left) + shape.right) / 2;
    const double cy = (double(shape.top) + shape.bottom) / 2;
    const double hw = (double(shape.right) - shape.left) / 2;
    const double hh = (double(shape.bottom) - shape.top) / 2;
    Area out;
    out.top = oval.top;
    for (size_t i = 0; i < oval.rows.size(); ++i) {
        // Offsets are scaled by the half height and half width, so 45 degrees points at the
        // rectangle's corner even when it is not square. An empty shape has no oval rows, so
        // neither division meets a zero.
        const double v = (oval.top + static_cast<double>(i) + 0.5 - cy) / hh;
        Spans row;
        for (size_t k = 0; k + 1 < oval.rows[i].size(); k += 2) {
            for (int32_t x = oval.rows[i][k]; x < oval.rows[i][k + 1]; ++x) {
                const double u = (x + 0.5 - cx) / hw;
                // Clockwise from 12 o'clock, in the rectangle's own angles.
                double deg = std::atan2(u, -v) * 180 / std::numbers::pi;
                if (deg < 0) deg += 360;
                // The angle past the start, wrapped to 0 to 360. The strict comparison with the
                // span gives a pixel on a shared edge to just one of two adjoining wedges.
                double from = deg - double(start);
                if (from < 0) from += 360;
                if (from < double(span)) PushSpan(row, x, int64_t{x} + 1, limit);
            }
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Fills by the even-odd rule: each row finds where the edges cross its centre line and fills
// between pairs. Fewer than three points enclose nothing.
Area PolygonArea(const std::vector<Point>& points, const Box& limit) {
    if (points.size() < 3) return {};
    Box shape{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Point& p : points) {
        shape.left = std::min<int32_t>(shape.left, p.h);
        shape.right = std::max<int32_t>(shape.right, p.h);
        shape.top = std::min<int32_t>(shape.top, p.v);
        shape.bottom = std::max<int32_t>(shape.bottom, p.v);
    }
    Area out = RowsOf(shape, limit);
    std::vector<double> xs;
    for (size_t i = 0; i < out.rows.size(); ++i) {
        // Vertices are whole numbers, so a centre at .5 never passes through one and no crossing
        // is counted twice.
        const double yc = out.top + static_cast<double>(i) + 0.5;
        xs.clear();
        for (size_t k = 0; k < points.size(); ++k) {
            const Point& a = points[k];
            // The modulo joins the last point to the first, so callers need not repeat the
            // starting point.
            const Point& b = points[(k + 1) % points.size()];
            // Keeps only edges with ends on opposite sides of the centre line. Horizontal edges
            // drop out here, so the division below has a nonzero divisor.
            if ((a.v <= yc) == (b.v <= yc)) continue;
            xs.push_back(a.h + (yc - a.v) * (double(b.h) - a.h) / (double(b.v) - a.v));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixels whose centre lies inside.
            const auto x0 = static_cast<int64_t>(std::ceil(xs[k] - 0.5));
            // Rounding both ends the same way makes neighbouring shapes meet without gap or
            // overlap: crossings at 2 and 6 fill columns 2 to 5.
            const auto x1 = static_cast<int64_t>(std::ceil(xs[k + 1] - 0.5));
            PushSpan(out.rows[i], x0, x1, limit);
        }
    }
    return out;
}

// The pen hangs right and down from each point of the line. With a 1 × 1 pen, a line from (0, 0)
// to (4, 2) covers column 0 in row 0, columns 1 and 2 in row 1, and columns 3 and 4 in row 2. A
// pen without width or height draws nothing.
Area LineArea(int32_t h0, int32_t v0, int32_t h1, int32_t v1, int32_t penW, int32_t penH,
              const Box& limit) {
    if (penW <= 0 || penH <= 0) return {};
    // Orders the ends from top to bottom, so dy is never negative and row indices start at 0; sx
    // keeps the horizontal direction.
    if (v1 < v0) std::swap(h0, h1), std::swap(v0, v1);
    // Each line row's leftmost and rightmost point, stepping the major axis (Bresenham).
    const int64_t dx = std::abs(int64_t{h1} - h0), dy = int64_t{v1} - v0;
    const int64_t rowsOfLine = dy + 1;
    std::vector<int32_t> minX(static_cast<size_t>(rowsOfLine), INT32_MAX);
    std::vector<int32_t> maxX(static_cast<size_t>(rowsOfLine), INT32_MIN);
    const int64_t sx = h1 >= h0 ? 1 : -1;
    const int64_t steps = std::max(dx, dy);
    for (int64_t s = 0; s <= steps; ++s) {
        int64_t x, y;
        if (dx >= dy) {
            x = h0 + sx * s;
            // Adding half the divisor rounds to the nearest row. In this branch dx is 0 only for a
            // single point, whose row is 0.
            y = dx ? (s * dy * 2 + dx) / (2 * dx) : 0;
        } else {
            y = s;
            // Reached only when dy exceeds dx, so the divisor cannot be 0.
            x = h0 + sx * ((s * dx * 2 + dy) / (2 * dy));
        }
        minX[y] = std::min<int32_t>(minX[y], static_cast<int32_t>(x));
        maxX[y] = std::max<int32_t>(maxX[y], static_cast<int32_t>(x));
    }
    // The pen widens the box right and down only. The bottom is worked out in 64 bits and capped,
    // so a tall pen near the coordinate limit does not wrap.
    const Box shape{std::min(h0, h1), v0, static_cast<int32_t>(std::max(h0, h1) + int64_t{penW}),
                    static_cast<int32_t>(std::min<int64_t>(int64_t{v1} + penH, INT32_MAX))};
    Area out = RowsOf(shape, limit);
    for (size_t i = 0; i < out.rows.size(); ++i) {
        const int64_t y = out.top + static_cast<int64_t>(i) - v0;
        // Line rows whose pen covers this row: those from y - penH + 1 through y. x moves one
        // way along the line, so the extremes lie at the ends of that run.
        const int64_t a = std::max<int64_t>(0, y - penH + 1), b = std::min<int64_t>(dy, y);
        if (a > b) continue;
        // For the line above with a pen two rows high, row 1 takes line rows 0 and 1, so lo = 0,
        // hi = 2 and the span is 0 to 3.
        const int32_t lo = std::min(minX[a], minX[b]);
        const int32_t hi = std::max(maxX[a], maxX[b]);
        PushSpan(out.rows[i], lo, int64_t{hi} + penW, limit);
    }
    return out;
}

uint32_t PixelOf(const RGBColor& c) {
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

// Multiplying by 0x101 repeats the byte, so 0xAB becomes 0xABAB and 0xFF reaches the full 0xFFFF.
// PixelOf takes the high byte and gets the same pixel back.
RGBColor ColorOf(uint32_t pixel) {
    return RGBColor{static_cast<uint16_t>(((pixel >> 16) & 0xFF) * 0x101),
                    static_cast<uint16_t>(((pixel >> 8) & 0xFF) * 0x101),
                    static_cast<uint16_t>((pixel & 0xFF) * 0x101)};
}

void PaintPattern(Surface& s, const Area& a, const PatternInk& ink) {
    if (!s.Valid()) return;
    const Area in = ClipTo(a, s.bounds);
    // Folds source modes onto their pattern counterparts: srcXor, 2, becomes patXor, 10. Every
    // mode value thus ends in one of the eight cases below.
    const int16_t mode = static_cast<int16_t>((ink.mode & 7) | 8);
    for (size_t i = 0; i < in.rows.size(); ++i) {
        const int32_t y = in.top + static_cast<int32_t>(i);
        const int32_t py = y - s.bounds.top;
        for (size_t k = 0; k + 1 < in.rows[i].size(); k += 2) {
            for (int32_t x = in.rows[i][k]; x < in.rows[i][k + 1]; ++x) {
                // The pattern is anchored to the surface's top left corner, not to the area, so
                // areas painted in separate calls join without a seam.
                const bool bit = PatternBit(ink.pat, x - s.bounds.left, py);
                switch (mode) {
                case patCopy:
                    s.Put(x, y, bit ? ink.fore : ink.back);
                    break;
                case notPatCopy:
                    s.Put(x, y, bit ? ink.back : ink.fore);
                    break;
                case patOr:
                case notPatOr:
                    // One test serves both forms: patOr paints where the bit is set and notPatOr
                    // where it is clear. The other pixels are left alone, and the xor and bic
                    // pairs work the same way.
                    if (bit == (mode == patOr)) s.Put(x, y, ink.fore);
                    break;
                case patXor:
                case notPatXor:
                    if (bit == (mode == patXor)) s.Put(x, y, Invert(s.Get(x, y)));
                    break;
                default: // patBic, notPatBic
                    if (bit == (mode == patBic)) s.Put(x, y, ink.back);
                    break;
                }
            }
        }
    }
}

// Without hilite each pixel is complemented. With it, back and hiliteColor trade places and other
// colours stay, so text over a selection keeps its colour; the comparison is exact against what
// Get returns.
void InvertArea(Surface& s, const Area& a, bool hilite, uint32_t back, uint32_t hiliteColor) {
    if (!s.Valid()) return;
    const Area in = ClipTo(a, s.bounds);
    for (size_t i = 0; i < in.rows.size(); ++i) {
        const int32_t y = in.top + static_cast<int32_t>(i);
        for (size_t k = 0; k + 1 < in.rows[i].size(); k += 2) {
            for (int32_t x = in.rows[i][k]; x < in.rows[i][k + 1]; ++x) {
                const uint32_t d = s.Get(x, y);
                if (!hilite)
                    s.Put(x, y, Invert(d));
                else if (d == back)
                    s.Put(x, y, hiliteColor);
                else if (d == hiliteColor)
                    s.Put(x, y, back);
            }
        }
    }
}

// The copy functions draw nothing for a mode refused here. Transfer depends on that check, since
// its final cases take any mode not listed as notSrcBic.
bool IsSourceMode(int16_t mode) {
    const int16_t m = static_cast<int16_t>(mode & ~64); // the dither flag changes nothing here
    return (m >= srcCopy && m <= notSrcBic) || m == blend || m == transparent || m == adMin;
}

uint32_t Transfer(uint32_t src, uint32_t dst, const SourceInk& ink) {
    const int16_t mode = static_cast<int16_t>(ink.mode & ~64);
    src &= kRGBMask;
    dst &= kRGBMask;
    switch (mode) {
    case blend: {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            // Each channel of op is that channel's source weight: 255 gives the source and 0 the
            // destination. With a weight of 128, source 200 over destination 100 gives (25600 +
            // 12700 + 127) / 255 = 150.
            const uint32_t w = (ink.op >> shift) & 0xFF;
            const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
            out |= ((sc * w + dc * (255 - w) + 127) / 255) << shift;
        }
        return out;
    }
    case transparent:
        // A source pixel equal to the back colour lets the destination show through; others
        // replace it.
        return src == ink.back ? dst : src;
    case adMin: {
        uint32_t out = 0;
        for (int shift : {16, 8, 0})
            out |= std::min((src >> shift) & 0xFF, (dst >> shift) & 0xFF) << shift;
        return out;
    }
    default:
        break;
    }
    // One-bit sources choose between fore, back and the destination as a whole; deeper ones go on
    // to the bitwise arithmetic below. The three modes above ignore this distinction.
    if (ink.sourceIsBits) {
        // A set bit is a black source pixel.
        const bool bit = src == 0;
        switch (mode) {
        case srcCopy:
            return bit ? ink.fore : ink.back;
        case notSrcCopy:
            return bit ? ink.back : ink.fore;
        case srcOr:
        case notSrcOr:
            return bit == (mode == srcOr) ? ink.fore : dst;
        case srcXor:
        case notSrcXor:
            return bit == (mode == srcXor) ? Invert(dst) : dst;
        default: // srcBic, notSrcBic
            return bit == (mode == srcBic) ? ink.back : dst;
        }
    }
    // Ink is the complement of the colour: black is full ink, white none.
    const uint32_t si = Invert(Colorize(src, ink.fore, ink.back)), di = Invert(dst);
    // Working in ink makes the modes plain bit operations: black over white in srcOr is 0 |
    // 0xFFFFFF, full ink, which turns back into black at the end.
    uint32_t out = 0;
    switch (mode) {
    case srcCopy:
        out = si;
        break;
    case srcOr:
        out = di | si;
        break;
    case srcXor:
        out = di ^ si;
        break;
    case srcBic:
        out = di & ~si;
        break;
    case notSrcCopy:
        out = ~si;
        break;
    case notSrcOr:
        out = di | ~si;
        break;
    case notSrcXor:
        out = di ^ ~si;
        break;
    default: // notSrcBic
        out = di & si;
        break;
    }
    // The mask inside Invert also clears the top byte that the ~si cases set.
    return Invert(out);
}

namespace {

// The pixels of box in surface, row by row; read ahead of a copy whose destination shares
// them.
std::vector<uint32_t> ReadAhead(const Surface& s, const Box& box) {
    std::vector<uint32_t> copy;
    // The box must lie within the surface's bounds, since Get does not check. Callers index the
    // result as (y - top) × width + (x - left).
    copy.reserve(static_cast<size_t>(int64_t{box.right - box.left} * (box.bottom - box.top)));
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            copy.push_back(s.Get(x, y));
    return copy;
}

// Mixes per channel with black mask pixels giving the full result and white ones the untouched
// destination. A mask channel of 0x80 gives the result a weight of 127 out of 255.
uint32_t Weigh(uint32_t result, uint32_t dst, uint32_t mask) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const uint32_t w = 255 - ((mask >> shift) & 0xFF);
        const uint32_t rc = (result >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
        out |= ((rc * w + dc * (255 - w) + 127) / 255) << shift;
    }
    return out;
}

} // namespace

// Like CopyPixels, but each transferred pixel is then mixed with the old destination according to
// the mask. Source and mask are scaled to the destination box independently.
void CopyMaskedPixels(const Surface& src, const Box& srcBox, const Surface& mask,
                      const Box& maskBox, Surface& dst, const Box& dstBox, const Area& through,
                      const SourceInk& ink) {
    if (!src.Valid() || !mask.Valid() || !dst.Valid() || srcBox.Empty() || maskBox.Empty() ||
        dstBox.Empty())
        return;
    if (!IsSourceMode(ink.mode)) return;
    const Area in = ClipTo(through, Meet(dstBox, dst.bounds));
    if (in.Empty()) return;
    const int64_t sw = int64_t{srcBox.right} - srcBox.left,
                  sh = int64_t{srcBox.bottom} - srcBox.top;
    const int64_t mw = int64_t{maskBox.right} - maskBox.left,
                  mh = int64_t{maskBox.bottom} - maskBox.top;
    const int64_t dw = int64_t{dstBox.right} - dstBox.left,
                  dh = int64_t{dstBox.bottom} - dstBox.top;
    // The parts that can be read. Destination pixels that map outside either one are skipped, not
    // filled with an edge colour.
    const Box readable = Meet(srcBox, src.bounds);
    const Box maskReadable = Meet(maskBox, mask.bounds);
    if (readable.Empty() || maskReadable.Empty()) return;
    // Sharing is judged by equal base pointers. The source and the mask are tested separately, as
    // either may be the surface being written.
    const bool shared = src.base == dst.base;
    const bool maskShared = mask.base == dst.base;
    const std::vector<uint32_t> copy = shared ? ReadAhead(src, readable) : std::vector<uint32_t>{};
    const std::vector<uint32_t> maskCopy =
        maskShared ? ReadAhead(mask, maskReadable) : std::vector<uint32_t>{};
    for (size_t i = 0; i < in.rows.size(); ++i) {
        const int32_t y = in.top + static_cast<int32_t>(i);
        // Each destination row takes one source row, rounding down: 4 rows stretched to 8 use
        // source row 5 × 4 / 8 = 2 for offset 5. The clip to dstBox keeps the offset from going
        // negative, and dstBox is not empty, so dh is not 0.
        const int64_t sy = srcBox.top + (int64_t{y} - dstBox.top) * sh / dh;
        const int64_t my = maskBox.top + (int64_t{y} - dstBox.top) * mh / dh;
        if (sy < readable.top || sy >= readable.bottom) continue;
        if (my < maskReadable.top || my >= maskReadable.bottom) continue;
        for (size_t k = 0; k + 1 < in.rows[i].size(); k += 2) {
            for (int32_t x = in.rows[i][k]; x < in.rows[i][k + 1]; ++x) {
                const int64_t sx = srcBox.left + (int64_t{x} - dstBox.left) * sw / dw;
                const int64_t mx = maskBox.left + (int64_t{x} - dstBox.left) * mw / dw;
                if (sx < readable.left || sx >= readable.right) continue;
                if (mx < maskReadable.left || mx >= maskReadable.right) continue;
                const uint32_t s =
                    shared ? copy[static_cast<size_t>((sy - readable.top) *
                                                          (readable.right - readable.left) +
                                                      (sx - readable.left))]
                           : src.Get(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
                const uint32_t m =
                    maskShared
                        ? maskCopy[static_cast<size_t>(
                              (my - maskReadable.top) * (maskReadable.right - maskReadable.left) +
                              (mx - maskReadable.left))]
                        : mask.Get(static_cast<int32_t>(mx), static_cast<int32_t>(my));
                const uint32_t d = dst.Get(x, y);
                // The old destination pixel is used twice, first by the transfer mode and then as
                // the other side of the mask's mix.
                dst.Put(x, y, Weigh(Transfer(s, d, ink), d, m));
            }
        }
    }
}

namespace {

// Whether a copy is a plain move of 32-bit pixels: the same size, srcCopy in black on white (which
// gives each source pixel as it is) between two 32-bit surfaces. A copy of a surface onto itself
// along a row (a horizontal scroll) qualifies only with one span a row, since a span moved
// first could overwrite the source of the next.
bool IsPlainWordCopy(const Surface& src, const Box& srcBox, const Surface& dst, const Box& dstBox,
                     const Area& in, const SourceInk& ink) {
    // The mode is compared whole, so srcCopy with the dither flag set takes the general loop,
    // which gives the same pixels.
    if (ink.mode != srcCopy || ink.sourceIsBits || (ink.fore & kRGBMask) != 0 ||
        (ink.back & kRGBMask) != kRGBMask || src.depth != 32 || dst.depth != 32)
        return false;
    if (int64_t{srcBox.right} - srcBox.left != int64_t{dstBox.right} - dstBox.left ||
        int64_t{srcBox.bottom} - srcBox.top != int64_t{dstBox.bottom} - dstBox.top)
        return false;
    // Separate surfaces cannot overlap here, and a vertical move is handled by the order of rows
    // in CopyPlainWords; only a move within the same rows needs the span check.
    if (src.base != dst.base || srcBox.top != dstBox.top) return true;
    for (const std::vector<int32_t>& row : in.rows)
        if (row.size() > 2) return false;
    return true;
}

// The plain move, span by span. On one surface the rows go in the order that reads each source
// row before it is written (bottom up when the pixels move down), and memmove takes the overlap
// within a row.
void CopyPlainWords(const Surface& src, const Box& srcBox, Surface& dst, const Box& dstBox,
                    const Area& in) {
    const Box readable = Meet(srcBox, src.bounds);
    if (readable.Empty()) return;
    // Offsets from destination to source. Moving pixels down from row 0 to row 10 gives dy = -10,
    // and going top down would then overwrite source rows before they were read.
    const int64_t dx = int64_t{srcBox.left} - dstBox.left, dy = int64_t{srcBox.top} - dstBox.top;
    const bool bottomUp = src.base == dst.base && dy < 0;
    const size_t n = in.rows.size();
    for (size_t j = 0; j < n; ++j) {
        const size_t i = bottomUp ? n - 1 - j : j;
        const int64_t y = in.top + static_cast<int64_t>(i), sy = y + dy;
        if (sy < readable.top || sy >= readable.bottom) continue;
        const std::vector<int32_t>& spans = in.rows[i];
        for (size_t k = 0; k + 1 < spans.size(); k += 2) {
            // The readable columns expressed in destination coordinates: with dx = -3 and readable
            // starting at 0, nothing left of column 3 is written.
            const int64_t x0 = std::max<int64_t>(spans[k], readable.left - dx);
            const int64_t x1 = std::min<int64_t>(spans[k + 1], readable.right - dx);
            if (x1 <= x0) continue;
            uint8_t* to = dst.base + (y - dst.bounds.top) * int64_t{dst.rowBytes} +
                          4 * (x0 - dst.bounds.left);
            const uint8_t* from = src.base + (sy - src.bounds.top) * int64_t{src.rowBytes} +
                                  4 * (x0 + dx - src.bounds.left);
            std::memmove(to, from, static_cast<size_t>(4 * (x1 - x0)));
            // A pixel's spare byte reads as 0, as a pixel put one by one stores it.
            for (int64_t x = 0; x < x1 - x0; ++x) {
                uint32_t v;
                std::memcpy(&v, to + 4 * x, 4);
                v &= kRGBMask;
                std::memcpy(to + 4 * x, &v, 4);
            }
        }
    }
}

} // namespace

// Copies srcBox onto dstBox, scaling when their sizes differ, and touches only pixels inside
// through, dstBox and the destination's bounds.
void CopyPixels(const Surface& src, const Box& srcBox, Surface& dst, const Box& dstBox,
                const Area& through, const SourceInk& ink) {
    if (!src.Valid() || !dst.Valid() || srcBox.Empty() || dstBox.Empty()) return;
    if (!IsSourceMode(ink.mode)) return;
    const Area in = ClipTo(through, Meet(dstBox, dst.bounds));
    if (in.Empty()) return;
    // Checked before the read-ahead, so a plain scroll on one surface needs no buffer. Both routes
    // give the same pixels.
    if (IsPlainWordCopy(src, srcBox, dst, dstBox, in, ink)) {
        CopyPlainWords(src, srcBox, dst, dstBox, in);
        return;
    }
    const int64_t sw = int64_t{srcBox.right} - srcBox.left,
                  sh = int64_t{srcBox.bottom} - srcBox.top;
    const int64_t dw = int64_t{dstBox.right} - dstBox.left,
                  dh = int64_t{dstBox.bottom} - dstBox.top;
    // Read every source pixel first when source and destination share their pixels.
    const Box readable = Meet(srcBox, src.bounds);
    std::vector<uint32_t> copy;
    const bool shared = src.base == dst.base;
    // With nothing readable the buffer stays empty; the range tests below then skip every pixel,
    // so it is not indexed.
    if (shared && !readable.Empty()) {
        copy.reserve(static_cast<size_t>(int64_t{readable.right - readable.left} *
                                         (readable.bottom - readable.top)));
        for (int32_t y = readable.top; y < readable.bottom; ++y)
            for (int32_t x = readable.left; x < readable.right; ++x)
                copy.push_back(src.Get(x, y));
    }
    for (size_t i = 0; i < in.rows.size(); ++i) {
        const int32_t y = in.top + static_cast<int32_t>(i);
        // The same scaling as in CopyMaskedPixels; equal heights make sh / dh cancel out, so rows
        // map one to one.
        const int64_t sy = srcBox.top + (int64_t{y} - dstBox.top) * sh / dh;
        if (sy < readable.top || sy >= readable.bottom) continue;
        for (size_t k = 0; k + 1 < in.rows[i].size(); k += 2) {
            for (int32_t x = in.rows[i][k]; x < in.rows[i][k + 1]; ++x) {
                const int64_t sx = srcBox.left + (int64_t{x} - dstBox.left) * sw / dw;
                if (sx < readable.left || sx >= readable.right) continue;
                const uint32_t s =
                    shared ? copy[static_cast<size_t>((sy - readable.top) *
                                                          (readable.right - readable.left) +
                                                      (sx - readable.left))]
                           : src.Get(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
                // The destination is read just before it is written, so modes that combine the two
                // see the current pixel, while the source comes from the buffer when the surfaces
                // are one.
                dst.Put(x, y, Transfer(s, dst.Get(x, y), ink));
            }
        }
    }
}

} // namespace kzplat::raster
