// Regions against a brute-force bitmap model. The model reads and writes the stored form on
// its own: a pixel is inside when an odd number of inversion points lie above-left of it.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The model covers [kLo, kLo + kSide) on both axes; shapes are made inside [0, 64).
constexpr int kLo = -16;
// The window is [-16, 80), which leaves 16 pixels of margin around the shapes. Offsets of up to 12
// and insets of up to 4 therefore stay inside it.
constexpr int kSide = 96;

// One byte per pixel, row by row. The defaulted comparison makes two grids equal when they cover
// the same pixels.
struct Grid {
    std::vector<uint8_t> px = std::vector<uint8_t>(kSide * kSide, 0);
    // Outside the window the answer is "not inside". The scans below rely on this when they look
    // one step past an edge.
    bool at(int x, int y) const {
        if (x < kLo || y < kLo || x >= kLo + kSide || y >= kLo + kSide) return false;
        return px[(y - kLo) * kSide + (x - kLo)] != 0;
    }
    // There is no range check here, so x and y must lie inside the window.
    void set(int x, int y, bool v) { px[(y - kLo) * kSide + (x - kLo)] = v; }
    bool operator==(const Grid&) const = default;
};

// Right and bottom are exclusive, as in a Rect. With r <= l or b <= t nothing is set, which gives
// the empty shape.
Grid RectGrid(int l, int t, int r, int b) {
    Grid g;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            g.set(x, y, true);
    return g;
}

// Applies a boolean rule pixel by pixel, which makes it the reference for union, difference,
// intersection and exclusive or.
template <typename F> Grid Combine(const Grid& a, const Grid& b, F f) {
    Grid g;
    for (size_t i = 0; i < g.px.size(); ++i)
        g.px[i] = f(a.px[i] != 0, b.px[i] != 0);
    return g;
}

// Takes the length from the handle, not from the size word in the data, so a block longer or
// shorter than its header says shows up in comparisons.
std::vector<int16_t> Words(RgnHandle rgn) {
    Size n = GetHandleSize(reinterpret_cast<Handle>(rgn));
    std::vector<int16_t> w(static_cast<size_t>(n / 2));
    std::memcpy(w.data(), *rgn, w.size() * 2);
    return w;
}

// The model's own reader of the stored form.
Grid GridOf(RgnHandle rgn) {
    std::vector<int16_t> w = Words(rgn);
    Grid g;
    // The size word is read as unsigned because a region may be larger than 32767 bytes.
    uint16_t size = static_cast<uint16_t>(w[0]);
    int top = w[1], left = w[2], bottom = w[3], right = w[4];
    // Ten bytes are the five header words alone: the shape is then the bounding rectangle itself.
    if (size == 10) {
        if (right > left && bottom > top) g = RectGrid(left, top, right, bottom);
        return g;
    }
    // Flattens the scan lines into (x, y) inversion points, starting after the five header words.
    // A 0x7FFF ends a line, and a second one where a y would stand ends the data.
    std::vector<std::pair<int, int>> points;
    size_t i = 5;
    while (w[i] != 0x7FFF) {
        int y = w[i++];
        while (w[i] != 0x7FFF)
            points.push_back({w[i++], y});
        ++i;
    }
    for (int y = kLo; y < kLo + kSide; ++y)
        for (int x = kLo; x < kLo + kSide; ++x) {
            // For the rectangle 10 to 30 across and 20 to 40 down, pixel (15, 25) has one point
            // above-left and is inside, while (35, 25) has two and is outside.
            int n = 0;
            for (auto [px, py] : points)
                n += px <= x && py <= y;
            g.set(x, y, n % 2);
        }
    return g;
}

// The model's own writer of the canonical stored form.
std::vector<int16_t> CanonicalWords(const Grid& g) {
    std::vector<std::vector<int16_t>> lines; // y, then xs
    // Lists the x values where a row changes state, in rising order. The loop runs one past the
    // window, so a run that touches the right edge still gets its closing x.
    auto toggles = [&](int y) {
        std::vector<int> t;
        for (int x = kLo; x <= kLo + kSide; ++x)
            if (g.at(x, y) != g.at(x - 1, y)) t.push_back(x);
        return t;
    };
    std::vector<int> prev;
    for (int y = kLo; y <= kLo + kSide; ++y) {
        // A line stores only the xs whose state differs from the row above. In the L shape below,
        // row 0 toggles at {0, 10} and row 10 at {0, 20}, so the line at 10 holds {10, 20}. The
        // set operation needs both lists sorted, which toggles guarantees.
        std::vector<int> now = toggles(y), change;
        std::set_symmetric_difference(prev.begin(), prev.end(), now.begin(), now.end(),
                                      std::back_inserter(change));
        // A row equal to the one above adds no line, which keeps the form canonical.
        if (!change.empty()) {
            std::vector<int16_t> line{static_cast<int16_t>(y)};
            for (int x : change)
                line.push_back(static_cast<int16_t>(x));
            lines.push_back(line);
        }
        prev = now;
    }
    // An empty shape has one form only: size 10 and zero bounds.
    if (lines.empty()) return {10, 0, 0, 0, 0};
    int16_t left = 0x7FFF, right = -0x7FFF;
    // The xs in a line are sorted, so its first and last are enough to find the extremes.
    for (auto& line : lines) {
        left = std::min(left, line[1]);
        right = std::max(right, line.back());
    }
    // The first word is a placeholder until the length is known. The last line is where the shape
    // closes, so its y is the exclusive bottom.
    std::vector<int16_t> w{0, lines.front()[0], left, lines.back()[0], right};
    // Two lines with the same single pair of xs describe a plain rectangle, which must be stored
    // as the bare header.
    if (lines.size() == 2 && lines[0].size() == 3 &&
        lines[1] == std::vector<int16_t>{lines[1][0], lines[0][1], lines[0][2]}) {
        w[0] = 10;
        return w;
    }
    for (auto& line : lines) {
        w.insert(w.end(), line.begin(), line.end());
        w.push_back(0x7FFF);
    }
    w.push_back(0x7FFF);
    // The size counts bytes and includes header and marks: the L shape has 18 words, hence 36.
    w[0] = static_cast<int16_t>(w.size() * 2);
    return w;
}

// Call this right after the operation under test, since it reads QDError first. The words are then
// compared with the model's canonical form, and the shape is read back separately, so a wrong
// encoding and a wrong shape can be told apart.
void ExpectMatches(RgnHandle rgn, const Grid& model, const char* what) {
    ASSERT_EQ(QDError(), noErr) << what;
    EXPECT_EQ(Words(rgn), CanonicalWords(model)) << what;
    EXPECT_TRUE(GridOf(rgn) == model) << what;
}

// A region of one to four random rectangles joined by random operations, with its model.
struct Shape {
    // Whoever receives the shape disposes of this region; the grid cleans up after itself.
    RgnHandle rgn;
    Grid model;
};

// Applies each step to the region and to the grid alike, so the two should stay equal. The result
// may well be empty.
Shape RandomShape(std::mt19937& rng) {
    std::uniform_int_distribution<int> coord(0, 63), count(1, 4), op(0, 3);
    auto rect = [&](Grid& g, RgnHandle r) {
        // Two draws per axis, put in order below. Equal draws give an empty rectangle, so empty
        // operands turn up too.
        int a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
        SetRectRgn(r, static_cast<int16_t>(std::min(a, b)), static_cast<int16_t>(std::min(c, d)),
                   static_cast<int16_t>(std::max(a, b)), static_cast<int16_t>(std::max(c, d)));
        g = RectGrid(std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d));
    };
    Shape s{NewRgn(), {}};
    rect(s.model, s.rgn);
    RgnHandle tmp = NewRgn();
    // A count of 1 to 4 means zero to three further rectangles after the first.
    for (int n = count(rng); n > 1; --n) {
        Grid g;
        rect(g, tmp);
        switch (op(rng)) {
        case 0:
            // The region is both operand and target here and in the other cases, so building a
            // shape already exercises aliasing.
            UnionRgn(s.rgn, tmp, s.rgn);
            s.model = Combine(s.model, g, [](bool a, bool b) { return a || b; });
            break;
        case 1:
            DiffRgn(s.rgn, tmp, s.rgn);
            s.model = Combine(s.model, g, [](bool a, bool b) { return a && !b; });
            break;
        case 2:
            XorRgn(s.rgn, tmp, s.rgn);
            s.model = Combine(s.model, g, [](bool a, bool b) { return a != b; });
            break;
        default:
            SectRgn(s.rgn, tmp, s.rgn);
            s.model = Combine(s.model, g, [](bool a, bool b) { return a && b; });
        }
    }
    DisposeRgn(tmp);
    return s;
}

TEST(Regions, AlgebraMatchesBitmapModel) {
    // A fixed seed gives the same shapes on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(1105);
    struct Case {
        void (*fn)(RgnHandle, RgnHandle, RgnHandle);
        bool (*model)(bool, bool);
        const char* name;
    };
    const Case cases[] = {
        {UnionRgn, [](bool a, bool b) { return a || b; }, "union"},
        {SectRgn, [](bool a, bool b) { return a && b; }, "sect"},
        {DiffRgn, [](bool a, bool b) { return a && !b; }, "diff"},
        {XorRgn, [](bool a, bool b) { return a != b; }, "xor"},
    };
    RgnHandle dst = NewRgn();
    for (int round = 0; round < 150; ++round) {
        Shape a = RandomShape(rng), b = RandomShape(rng);
        // Checks the operands first, so that a badly built shape is not mistaken for a fault of
        // the operation that follows.
        ExpectMatches(a.rgn, a.model, "shape");
        for (const Case& c : cases) {
            Grid want = Combine(a.model, b.model, c.model);
            c.fn(a.rgn, b.rgn, dst);
            ExpectMatches(dst, want, c.name);
            // the target may be an operand
            RgnHandle again = NewRgn();
            // Works on a copy, since a.rgn is still needed for the remaining cases. The result
            // must equal the one written to a separate target.
            CopyRgn(a.rgn, again);
            c.fn(again, b.rgn, again);
            EXPECT_TRUE(EqualRgn(again, dst)) << c.name;
            DisposeRgn(again);
        }
        EXPECT_EQ(EqualRgn(a.rgn, b.rgn), a.model == b.model);
        EXPECT_EQ(EmptyRgn(a.rgn), a.model == Grid{});
        // Reaches a little beyond [0, 64), so points outside the shapes are probed as well.
        std::uniform_int_distribution<int> coord(-4, 68);
        for (int k = 0; k < 40; ++k) {
            int x = coord(rng), y = coord(rng);
            EXPECT_EQ(PtInRgn(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}, a.rgn),
                      a.model.at(x, y));
            // The remainder keeps its sign in C++, so each side is between -4 and 8 long. Empty
            // and reversed rectangles leave the loops below idle, and RectInRgn must then answer
            // false.
            int x2 = x + coord(rng) % 9, y2 = y + coord(rng) % 9;
            bool any = false;
            for (int yy = y; yy < y2; ++yy)
                for (int xx = x; xx < x2; ++xx)
                    any = any || a.model.at(xx, yy);
            Rect r = {static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y2),
                      static_cast<int16_t>(x2)};
            EXPECT_EQ(RectInRgn(&r, a.rgn), any);
        }
        DisposeRgn(a.rgn);
        DisposeRgn(b.rgn);
    }
    DisposeRgn(dst);
}

TEST(Regions, OffsetAndInsetMatchModel) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> delta(-4, 4), shift(-12, 12);
    for (int round = 0; round < 120; ++round) {
        Shape s = RandomShape(rng);
        int dh = shift(rng), dv = shift(rng);
        RgnHandle moved = NewRgn();
        CopyRgn(s.rgn, moved);
        OffsetRgn(moved, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
        // The expected grid is built by moving each set pixel. Scanning [0, 64) is enough because
        // the shape lies in there.
        Grid want;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (s.model.at(x, y)) want.set(x + dh, y + dv, true);
        ExpectMatches(moved, want, "offset");

        // Inset is erosion (positive) or dilation (negative), one axis after the other.
        int ih = delta(rng), iv = delta(rng);
        InsetRgn(s.rgn, static_cast<int16_t>(ih), static_cast<int16_t>(iv));
        Grid across, inset;
        // Looks at the pixel and its d neighbours on both sides along one axis. For a run of
        // columns 0 to 9 and d = 2, pixel 1 fails because -1 is outside, while pixel 2 sees 0 to 4
        // and stays; the run shrinks to 2 to 7. A negative d needs just one hit, and zero keeps
        // the pixel.
        auto window = [](const Grid& g, int x, int y, int d, bool horizontal) {
            int r = d < 0 ? -d : d;
            bool all = true, any = false;
            for (int k = -r; k <= r; ++k) {
                bool v = horizontal ? g.at(x + k, y) : g.at(x, y + k);
                all = all && v;
                any = any || v;
            }
            return d > 0 ? all : d < 0 ? any : g.at(x, y);
        };
        // The horizontal result goes into a grid of its own, and the vertical pass reads that one.
        // Writing in place would let changed pixels affect their neighbours.
        for (int y = kLo; y < kLo + kSide; ++y)
            for (int x = kLo; x < kLo + kSide; ++x)
                across.set(x, y, window(s.model, x, y, ih, true));
        for (int y = kLo; y < kLo + kSide; ++y)
            for (int x = kLo; x < kLo + kSide; ++x)
                inset.set(x, y, window(across, x, y, iv, false));
        ExpectMatches(s.rgn, inset, "inset");
        DisposeRgn(moved);
        DisposeRgn(s.rgn);
    }
}

TEST(Regions, InsetOfRectangleIsInsetRect) {
    // The third case narrows the width to exactly nothing and the fourth goes past it, so both
    // must end up empty. The last shrinks one axis while it grows the other: top 8, left 13,
    // bottom 22, right 37.
    const struct {
        Rect r;
        int16_t dh, dv;
    } cases[] = {{{0, 0, 10, 20}, 2, 3},
                 {{5, 5, 9, 9}, -3, -1},
                 {{0, 0, 10, 10}, 5, 0},
                 {{0, 0, 10, 10}, 0, 6},
                 {{10, 10, 20, 40}, 3, -2}};
    for (const auto& c : cases) {
        RgnHandle rgn = NewRgn();
        RectRgn(rgn, &c.r);
        InsetRgn(rgn, c.dh, c.dv);
        Rect want = c.r;
        InsetRect(&want, c.dh, c.dv);
        // Both sides pass through RectRgn, so a collapsed rectangle is compared as an empty region
        // whatever coordinates InsetRect leaves.
        RgnHandle expect = NewRgn();
        RectRgn(expect, &want);
        EXPECT_TRUE(EqualRgn(rgn, expect)) << c.dh << "," << c.dv;
        DisposeRgn(rgn);
        DisposeRgn(expect);
    }
}

TEST(Regions, MapScalesLikeTheModel) {
    // A target point takes the state of the last source coordinate that maps at or before it.
    const struct {
        Rect src, dst;
    } cases[] = {
        // top, left, bottom, right
        {{0, 0, 64, 64}, {0, 0, 32, 32}},   {{0, 0, 64, 64}, {5, 10, 53, 34}},
        {{0, 0, 64, 64}, {4, -16, 79, 79}}, {{8, 8, 56, 56}, {0, 0, 64, 64}},
        {{16, 16, 48, 48}, {0, 0, 32, 32}}, {{0, 0, 64, 64}, {20, 20, 40, 20}},
    };
    std::mt19937 rng(9);
    // Whole-number division truncates toward zero, so several source values can land on one target
    // value: from 0..64 to 0..32, both 4 and 5 become 2.
    auto map = [](int v, int sLo, int sHi, int dLo, int dHi) {
        return (v - sLo) * (dHi - dLo) / (sHi - sLo) + dLo;
    };
    // Finds the last source value that maps at or before v, or INT32_MIN if there is none. In that
    // halving, target 2 reads source 5. A source run [4, 5) has both edges on 2 and vanishes, and
    // the model agrees because 5 lies outside the run.
    auto back = [&](int v, int sLo, int sHi, int dLo, int dHi) {
        int best = INT32_MIN;
        for (int t = -200; t < 300; ++t)
            if (map(t, sLo, sHi, dLo, dHi) <= v) best = t;
        return best;
    };
    for (const auto& c : cases) {
        // The axes are independent, so one table for each is built per case and reused in all its
        // rounds.
        std::vector<int> backX, backY;
        for (int v = kLo; v < kLo + kSide; ++v) {
            backX.push_back(back(v, c.src.left, c.src.right, c.dst.left, c.dst.right));
            backY.push_back(back(v, c.src.top, c.src.bottom, c.dst.top, c.dst.bottom));
        }
        for (int round = 0; round < 20; ++round) {
            Shape s = RandomShape(rng);
            MapRgn(s.rgn, &c.src, &c.dst);
            Grid want;
            for (int y = kLo; y < kLo + kSide; ++y)
                for (int x = kLo; x < kLo + kSide; ++x) {
                    // The tables start at kLo, hence the shift. In the last case the target has no
                    // width: columns from 20 on read a source beyond the window and those before
                    // have none, so nothing is set.
                    int sx = backX[x - kLo], sy = backY[y - kLo];
                    want.set(x, y, sx != INT32_MIN && sy != INT32_MIN && s.model.at(sx, sy));
                }
            ExpectMatches(s.rgn, want, "map");
            DisposeRgn(s.rgn);
        }
    }
}

// Hand-written stored forms (host order words).
const int16_t kRectWords[] = {10, 20, 10, 40, 30};
// x 0..10 for y 0..20, and x 10..20 for y 10..20.
const int16_t kLWords[] = {36, 0,  0,  20,     20, 0, 0,  10,     0x7FFF,
                           10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF};
// (0, 0, 30, 30) less (10, 10, 20, 20).
const int16_t kHoleWords[] = {44, 0,      0,  30, 30, 0,      0,  30, 0x7FFF, 10,     10,
                              20, 0x7FFF, 20, 10, 20, 0x7FFF, 30, 0,  30,     0x7FFF, 0x7FFF};

// Writes raw words into a live region, bypassing the region calls. The size word is copied as
// given and may disagree with the handle, which the malformed cases need. Resizing can move the
// block, so the handle is dereferenced only afterwards.
void SetWords(RgnHandle rgn, const int16_t* words, size_t count) {
    SetHandleSize(reinterpret_cast<Handle>(rgn), static_cast<Size>(count * 2));
    ASSERT_EQ(MemError(), noErr);
    std::memcpy(*rgn, words, count * 2);
}

TEST(Regions, GoldenStoredForms) {
    RgnHandle rect = NewRgn(), l = NewRgn(), hole = NewRgn(), tmp = NewRgn();
    SetRectRgn(rect, 10, 20, 30, 40);
    SetRectRgn(l, 0, 0, 10, 20);
    SetRectRgn(tmp, 10, 10, 20, 20);
    UnionRgn(l, tmp, l);
    SetRectRgn(hole, 0, 0, 30, 30);
    SetRectRgn(tmp, 10, 10, 20, 20);
    DiffRgn(hole, tmp, hole);
    // Ties each region built by calls to its hand-written words, so the stored format is pinned
    // down without the model's reader or writer.
    const struct {
        RgnHandle rgn;
        const int16_t* words;
        size_t count;
    } cases[] = {{rect, kRectWords, std::size(kRectWords)},
                 {l, kLWords, std::size(kLWords)},
                 {hole, kHoleWords, std::size(kHoleWords)}};
    for (const auto& c : cases) {
        EXPECT_EQ(Words(c.rgn), std::vector<int16_t>(c.words, c.words + c.count));
        // and the hand-written bytes read back as the same shape
        RgnHandle read = NewRgn();
        SetWords(read, c.words, c.count);
        EXPECT_TRUE(EqualRgn(read, c.rgn));
        EXPECT_EQ(QDError(), noErr);
        Rect bounds;
        GetRegionBounds(read, &bounds);
        EXPECT_EQ(bounds.top, c.words[1]);
        EXPECT_EQ(bounds.right, c.words[4]);
        // Copying must reproduce the words exactly, including the size.
        CopyRgn(read, tmp);
        EXPECT_EQ(Words(tmp), Words(c.rgn));
        DisposeRgn(read);
    }
    // Row 15, column 15 is in the hole. Row 9, column 29 is above it in the last column, just
    // inside the exclusive right edge.
    EXPECT_FALSE(PtInRgn(Point{15, 15}, hole));
    EXPECT_TRUE(PtInRgn(Point{9, 29}, hole));
    // the rectangle in full form is still the rectangle
    const int16_t longRect[] = {28, 20, 10, 40, 30, 20, 10, 30, 0x7FFF, 40, 10, 30, 0x7FFF, 0x7FFF};
    // Fourteen words, 28 bytes, for a shape that normally takes 10. EqualRgn must therefore
    // compare shapes rather than bytes.
    SetWords(tmp, longRect, std::size(longRect));
    EXPECT_TRUE(EqualRgn(tmp, rect));
    for (RgnHandle r : {rect, l, hole, tmp})
        DisposeRgn(r);
}

TEST(Regions, EmptyAndDegenerateRectangles) {
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(Words(rgn), (std::vector<int16_t>{10, 0, 0, 0, 0}));
    EXPECT_TRUE(EmptyRgn(rgn));
    // No height, no width, and reversed on both axes. Each must be stored with zero bounds, not
    // with the coordinates it was given.
    const Rect empties[] = {{5, 5, 5, 10}, {5, 5, 10, 5}, {10, 10, 5, 5}};
    for (const Rect& r : empties) {
        RectRgn(rgn, &r);
        EXPECT_EQ(Words(rgn), (std::vector<int16_t>{10, 0, 0, 0, 0}));
    }
    // two touching rectangles merge into one
    RgnHandle other = NewRgn();
    SetRectRgn(rgn, 0, 0, 10, 10);
    SetRectRgn(other, 10, 0, 20, 10);
    // The shared edge at 10 drops out, leaving one rectangle 0 to 20 across in the short form.
    UnionRgn(rgn, other, rgn);
    EXPECT_EQ(Words(rgn), (std::vector<int16_t>{10, 0, 0, 10, 20}));
    // Both operands and the target are the same region, which must come out empty.
    XorRgn(rgn, rgn, rgn);
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
    DisposeRgn(other);
}

TEST(Regions, CoordinatesClampInsteadOfWrapping) {
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 10, 10);
    // The right edge would be 32770, which does not fit in 16 bits. It must stop at the limit
    // instead of turning negative.
    OffsetRgn(rgn, 32760, 0);
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    EXPECT_EQ(bounds.left, 32760);
    EXPECT_EQ(bounds.right, kRgnMaxCoord);
    EXPECT_EQ(bounds.bottom, 10);
    OffsetRgn(rgn, 100, 0); // pushed wholly past the edge: nothing is left
    EXPECT_TRUE(EmptyRgn(rgn));

    SetRectRgn(rgn, -10, -10, 10, 10);
    // Left and top would be -32778 and stop at -32768, while right is 10 - 32768 = -32758 and
    // fits.
    OffsetRgn(rgn, -32768, -32768);
    GetRegionBounds(rgn, &bounds);
    EXPECT_EQ(bounds.left, -32768);
    EXPECT_EQ(bounds.top, -32768);
    EXPECT_EQ(bounds.right, -32758);

    // a shape half past the edge keeps the part that fits
    RgnHandle hole = NewRgn();
    const int16_t* w = kHoleWords;
    SetWords(hole, w, std::size(kHoleWords));
    // The hole moves from 10..20 to 32760..32770 and the outer right edge to 32780. Both of those
    // right edges stop at the limit, so on row 15 the hole reaches the very edge and only the part
    // left of 32760 remains.
    OffsetRgn(hole, 32750, 0);
    EXPECT_TRUE(PtInRgn(Point{5, 32765}, hole));
    EXPECT_FALSE(PtInRgn(Point{5, 32766}, hole));
    EXPECT_FALSE(PtInRgn(Point{15, 32765}, hole));
    EXPECT_TRUE(PtInRgn(Point{15, 32759}, hole));
    GetRegionBounds(hole, &bounds);
    EXPECT_EQ(bounds.right, kRgnMaxCoord);

    // 32767 is 0x7FFF, the end mark of the stored form, so it cannot serve as a coordinate and is
    // brought down to the limit.
    SetRectRgn(rgn, 0, 0, 32767, 32767);
    GetRegionBounds(rgn, &bounds);
    EXPECT_EQ(bounds.right, kRgnMaxCoord);
    EXPECT_EQ(bounds.bottom, kRgnMaxCoord);
    DisposeRgn(rgn);
    DisposeRgn(hole);
}

TEST(Regions, TooLargeResultKeepsTarget) {
    // Stripes [2k, 2k + 1) over rows 0 and 1: just under the largest region.
    std::vector<int16_t> w{0, 0, 0, 1, 0};
    std::vector<int16_t> xs;
    for (int16_t x = 0; x < 16000; ++x)
        xs.push_back(x);
    for (int16_t y : {0, 1}) {
        w.push_back(y);
        w.insert(w.end(), xs.begin(), xs.end());
        w.push_back(0x7FFF);
    }
    w.push_back(0x7FFF);
    // 5 + 2 * 16002 + 1 = 32010 words, or 64020 bytes. As int16_t the value is negative, which is
    // why sizes are read as unsigned.
    w[0] = static_cast<int16_t>(w.size() * 2);
    // The last stripe is [15998, 15999), so 15999 is the exclusive right bound.
    w[4] = 15999;
    RgnHandle stripes = NewRgn(), moved = NewRgn(), dst = NewRgn();
    SetWords(stripes, w.data(), w.size());
    CopyRgn(stripes, moved);
    ASSERT_EQ(QDError(), noErr);
    // Five rows down the copy shares no line with the original. The union needs four lines, 64014
    // words or 128028 bytes, and no 16-bit size can hold that.
    OffsetRgn(moved, 0, 5);
    SetRectRgn(dst, 1, 2, 3, 4);
    UnionRgn(stripes, moved, dst);
    EXPECT_EQ(QDError(), rgnOverflowErr);
    // The rectangle set before the call must survive the failure unchanged.
    EXPECT_EQ(Words(dst), (std::vector<int16_t>{10, 2, 1, 4, 3}));
    for (RgnHandle r : {stripes, moved, dst})
        DisposeRgn(r);
}

TEST(Regions, ForgedDisposedAndMalformedRegionsAreRefused) {
    RgnHandle good = NewRgn();
    SetRectRgn(good, 0, 0, 5, 5);
    RgnHandle gone = NewRgn();
    DisposeRgn(gone);
    RgnHandle freedBehind = NewRgn();
    // Freed through the Memory Manager instead of DisposeRgn, so the region code is not told
    // directly that the handle is gone.
    DisposeHandle(reinterpret_cast<Handle>(freedBehind));
    RgnHandle purged = NewRgn();
    // EmptyHandle frees the block but keeps the handle, which leaves a region handle with no data
    // behind it.
    HPurge(reinterpret_cast<Handle>(purged));
    EmptyHandle(reinterpret_cast<Handle>(purged));
    // A real handle of the right size that NewRgn did not make. It must be refused, and DisposeRgn
    // must leave it alone.
    Handle plain = NewHandleClear(10);
    int16_t onStack[5] = {10, 0, 0, 5, 5};
    // The bytes form a valid rectangle and the double indirection is right, but the storage is on
    // the stack.
    MacRegion* stackPtr = reinterpret_cast<MacRegion*>(onStack);
    const RgnHandle forged[] = {nullptr,
                                gone,
                                freedBehind,
                                purged,
                                reinterpret_cast<RgnHandle>(plain),
                                reinterpret_cast<RgnHandle>(&stackPtr),
                                reinterpret_cast<RgnHandle>(uintptr_t{0x12345678})};
    for (RgnHandle bad : forged) {
        // Tries the bad handle as an operand and then as the target. The good region is the target
        // of the first call, so its words are checked after the loop.
        UnionRgn(bad, good, good);
        EXPECT_EQ(QDError(), paramErr);
        UnionRgn(good, good, bad);
        EXPECT_EQ(QDError(), paramErr);
        EXPECT_FALSE(PtInRgn(Point{1, 1}, bad));
        EXPECT_EQ(QDError(), paramErr);
        OffsetRgn(bad, 1, 1);
        SetEmptyRgn(bad);
        DisposeRgn(bad);
        EXPECT_EQ(QDError(), paramErr);
        // Starts with nonzero values, so the zero expected below shows that a refused call clears
        // the rectangle.
        Rect r = {1, 1, 1, 1};
        GetRegionBounds(bad, &r);
        EXPECT_EQ(r.right, 0);
    }
    EXPECT_TRUE(kzplat::IsLiveHandle(plain));
    EXPECT_EQ(Words(good), (std::vector<int16_t>{10, 0, 0, 5, 5}));
    DisposeHandle(plain);

    // Bytes that do not close, or disagree with their size, are refused; the target is kept.
    const std::vector<int16_t> malformed[] = {
        {20, 0, 0, 5, 5, 0, 0, 5, 0x7FFF, 0x7FFF},            // state never closes
        {26, 0, 0, 5, 5, 0, 0, 5, 0x7FFF, 5, 0, 5, 0x7FFF},   // no final mark
        {22, 0, 0, 5, 5, 0, 5, 0, 0x7FFF, 5, 0x7FFF},         // xs out of order
        {26, 0, 0, 5, 5, 5, 0, 5, 0x7FFF, 0, 0, 5, 0x7FFF},   // ys out of order, no mark
        {24, 0, 0, 5, 5, 0, 0, 3, 5, 0x7FFF, 0x7FFF, 0x7FFF}, // odd count of points
        {40, 0, 0, 5, 5},                                     // size beyond the handle
        {11, 0, 0, 5, 5},                                     // odd size
        {4, 0, 0, 5, 5},                                      // size below the header
    };
    RgnHandle bad = NewRgn();
    for (const auto& words : malformed) {
        // Resizes the one region to fit each entry, so the handle and the size word disagree only
        // where the entry intends it.
        SetWords(bad, words.data(), words.size());
        UnionRgn(bad, good, good);
        EXPECT_EQ(QDError(), paramErr) << words[0];
        EXPECT_FALSE(PtInRgn(Point{1, 1}, bad));
        // Malformed data is not even equal to itself, so passing the same handle twice must not
        // skip the check.
        EXPECT_FALSE(EqualRgn(bad, bad));
    }
    EXPECT_EQ(Words(good), (std::vector<int16_t>{10, 0, 0, 5, 5}));
    DisposeRgn(bad);
    DisposeRgn(good);
}

TEST(Regions, MapRefusesUnusableRectangles) {
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 0, 0, 10, 10);
    const Rect ok = {0, 0, 10, 10};
    // A source without height cannot be scaled, because the mapping divides by it. A target
    // without width is accepted, as the scaling test shows, but a reversed one is not.
    const Rect emptySrc = {0, 0, 0, 10};
    const Rect reversed = {0, 10, 10, 0};
    MapRgn(rgn, &emptySrc, &ok);
    EXPECT_EQ(QDError(), paramErr);
    MapRgn(rgn, &ok, &reversed);
    EXPECT_EQ(QDError(), paramErr);
    MapRgn(rgn, nullptr, &ok);
    EXPECT_EQ(QDError(), paramErr);
    // None of the three refused calls may have touched the region.
    EXPECT_EQ(Words(rgn), (std::vector<int16_t>{10, 0, 0, 10, 10}));
    DisposeRgn(rgn);
}

TEST(Regions, FailedGrowthKeepsTarget) {
    RgnHandle l = NewRgn(), tmp = NewRgn(), dst = NewRgn();
    SetRectRgn(l, 0, 0, 10, 20);
    SetRectRgn(tmp, 10, 10, 20, 20);
    SetRectRgn(dst, 1, 2, 3, 4);
    // With the budget at what is already in use, nothing can grow. The L shape needs 36 bytes and
    // dst holds a 10-byte rectangle, so resizing the target has to fail.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    UnionRgn(l, tmp, dst);
    EXPECT_EQ(QDError(), memFullErr);
    // Zero lifts the limit, so the same call can be repeated to show that the failure left the
    // operands and the target usable.
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(Words(dst), (std::vector<int16_t>{10, 2, 1, 4, 3}));
    UnionRgn(l, tmp, dst);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(Words(dst), std::vector<int16_t>(kLWords, kLWords + std::size(kLWords)));
    for (RgnHandle r : {l, tmp, dst})
        DisposeRgn(r);
}

} // namespace
