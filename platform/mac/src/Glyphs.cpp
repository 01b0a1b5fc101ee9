/*
 * Draws runs of Mac Roman text onto a raster surface, one fixed-width cell per character. DrawRun
 * clips the run to the given area, has Render fill a Cell for each character that reaches the
 * clip, and puts the cell's pixels through the transfer mode. Render takes its ink from FreeType
 * by way of Face, which caches rendered glyphs, or draws a plain frame when boxes are on or no
 * face could be opened. Bold and underline are added to the cell afterwards, so one cached ink
 * serves every style.
 */
#include "Glyphs.h"

#include <kzmac/Fonts.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "../os/posix/SharedLibraries.h"
#include "../os/posix/TextCodec.h"
#include "QuickDrawState.h"

namespace kzplat::glyphs {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// Rendered glyphs kept; past this many the cache starts again.
constexpr size_t kMaxCachedGlyphs = 4096;

bool BoxesFromEnvironment() {
    const char* value = std::getenv("KZ_TEST_GLYPHS");
    return value && std::strcmp(value, "box") == 0;
}

// Read once at program start; after that only SetBoxes and Reset change it.
bool gBoxes = BoxesFromEnvironment();

// The FreeType functions used here, bound when the first glyph is drawn: a program that draws no
// text does not load the library.
struct FreeTypeCalls {
    decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
    decltype(&::FT_New_Face) FT_New_Face = nullptr;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
    decltype(&::FT_Load_Char) FT_Load_Char = nullptr;
    decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
    // Every function was found; otherwise no face is made and glyphs are drawn as boxes.
    bool complete = false;
};

// Bound once, on first use, and unchanged after.
const FreeTypeCalls& FreeType() {
    static const FreeTypeCalls calls = [] {
        FreeTypeCalls bound;
        const os::SharedLibrary library(KZ_FREETYPE_SONAME);
        // Binding stops at the first function not found, which leaves the later pointers null, so
        // callers must test complete before using any of them.
        bound.complete = library.Bind(bound.FT_Init_FreeType, "FT_Init_FreeType") &&
                         library.Bind(bound.FT_New_Face, "FT_New_Face") &&
                         library.Bind(bound.FT_Set_Pixel_Sizes, "FT_Set_Pixel_Sizes") &&
                         library.Bind(bound.FT_Load_Char, "FT_Load_Char") &&
                         library.Bind(bound.FT_Done_Face, "FT_Done_Face") &&
                         library.Bind(bound.FT_Done_FreeType, "FT_Done_FreeType");
        return bound;
    }();
    return calls;
}

// One glyph's ink, relative to the pen on the baseline: rows from top, columns from left.
struct Ink {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> bits; // one byte a pixel
};

class Face {
public:
    static Face& Get() {
        static Face face;
        return face;
    }
    bool Ready() const { return fFace != nullptr; }

    // Call only when Ready() holds, since fFace is used unchecked. The result is never null: a
    // glyph that fails to load is cached as empty ink and not tried again while it stays there.
    // The pointer lasts until a later miss finds the cache full and clears it.
    const Ink* Glyph(uint16_t unicode, int16_t size) {
        // The size goes in the high half and the character in the low: size 12 and 'A' (0x41) make
        // 0x000C0041.
        const uint32_t key = uint32_t(uint16_t(size)) << 16 | unicode;
        if (auto it = fCache.find(key); it != fCache.end()) return &it->second;
        if (fCache.size() >= kMaxCachedGlyphs) fCache.clear();
        Ink ink;
        const FreeTypeCalls& ft = FreeType();
        // A width of 0 tells FreeType to use the height for both.
        if (ft.FT_Set_Pixel_Sizes(fFace, 0, static_cast<FT_UInt>(size)) == 0 &&
            ft.FT_Load_Char(fFace, unicode,
                            FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_GlyphSlot slot = fFace->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                ink.left = slot->bitmap_left;
                // FreeType measures bitmap_top upwards from the baseline, while rows here count
                // downwards, so 9 becomes -9.
                ink.top = -slot->bitmap_top;
                ink.width = static_cast<int32_t>(bm.width);
                ink.height = static_cast<int32_t>(bm.rows);
                ink.bits.resize(static_cast<size_t>(ink.width) * ink.height);
                for (int32_t y = 0; y < ink.height; ++y) {
                    const uint8_t* row = bm.buffer + int64_t{y} * bm.pitch;
                    // The leftmost pixel is the high bit of its byte: x = 10 is found in byte 1,
                    // shifted right by 5.
                    for (int32_t x = 0; x < ink.width; ++x)
                        ink.bits[size_t(y) * ink.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
                }
            }
        }
        return &fCache.emplace(key, std::move(ink)).first->second;
    }

private:
    Face() {
        const FreeTypeCalls& ft = FreeType();
        // The test of complete comes first so that no null pointer is called. Clearing fLibrary
        // keeps the destructor from releasing a library that was not made.
        if (!ft.complete || ft.FT_Init_FreeType(&fLibrary) != 0) {
            fLibrary = nullptr;
            return;
        }
        if (ft.FT_New_Face(fLibrary, kFontFile, 0, &fFace) != 0) fFace = nullptr;
    }
    ~Face() {
        // The face belongs to the library, so it is released before it.
        if (fFace) FreeType().FT_Done_Face(fFace);
        if (fLibrary) FreeType().FT_Done_FreeType(fLibrary);
    }

    FT_Library fLibrary = nullptr;
    FT_Face fFace = nullptr;
    std::map<uint32_t, Ink> fCache;
};

// The Unicode character of each Mac Roman byte (0 for the control bytes).
const uint16_t* MacRomanCharacters() {
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(256, 0);
        for (int b = 0x20; b < 256; ++b) {
            const auto byte = static_cast<uint8_t>(b);
            std::vector<uint16_t> units;
            // A byte that does not decode to exactly one unit keeps 0, for which Render draws no
            // glyph.
            if (os::DecodeToUtf16(os::Codec::MacRoman, &byte, 1, units) && units.size() == 1)
                t[b] = units[0];
        }
        return t;
    }();
    return table.data();
}

// A rendered ink cell: whether the character puts ink at (x, y) of its cell, x from the pen,
// y from the cell's top.
class Cell {
public:
    Cell(int32_t advance, int32_t ascent, int32_t descent)
        : fWidth(advance), fHeight(ascent + descent), fAscent(ascent),
          fBits(static_cast<size_t>(fWidth) * fHeight, 0) {}

    // Ink outside the cell is dropped here, which is what keeps a wide or tall glyph off its
    // neighbours.
    void Set(int32_t x, int32_t y) {
        if (x >= 0 && x < fWidth && y >= 0 && y < fHeight) fBits[size_t(y) * fWidth + x] = 1;
    }
    bool At(int32_t x, int32_t y) const {
        return x >= 0 && x < fWidth && y >= 0 && y < fHeight && fBits[size_t(y) * fWidth + x];
    }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int32_t Ascent() const { return fAscent; }

private:
    int32_t fWidth, fHeight, fAscent;
    std::vector<uint8_t> fBits;
};

void Render(Cell& cell, uint8_t byte, int16_t size, Style face) {
    // The frame is sized by the plain advance even for bold text, so the smear below has a free
    // column to its right.
    const int32_t plainAdvance = qd::CharAdvance(size, normal);
    if (byte > 0x20 && byte != 0x7F) {
        // gBoxes is tested first, so box mode neither opens the font nor loads FreeType.
        if (gBoxes || !Face::Get().Ready()) {
            // A frame one pixel less wide than the advance, from the ascent to the baseline.
            const int32_t right = plainAdvance - 2, bottom = cell.Ascent() - 1;
            // With a plain advance of 7 and an ascent of 12, the frame covers columns 0 to 5 and
            // rows 0 to 11.
            for (int32_t x = 0; x <= right; ++x)
                cell.Set(x, 0), cell.Set(x, bottom);
            for (int32_t y = 0; y <= bottom; ++y)
                cell.Set(0, y), cell.Set(right, y);
        } else if (const uint16_t unicode = MacRomanCharacters()[byte]) {
            const Ink* ink = Face::Get().Glyph(unicode, size);
            for (int32_t y = 0; y < ink->height; ++y)
                for (int32_t x = 0; x < ink->width; ++x)
                    if (ink->bits[size_t(y) * ink->width + x])
                        cell.Set(ink->left + x, cell.Ascent() + ink->top + y);
        }
    }
    // Columns go from right to left so that each one reads its neighbour before that is changed;
    // the other way, one pixel would spread over the rest of the row.
    if (face & bold) {
        // Bold smears the ink one pixel to the right, into the extra pixel of the advance.
        for (int32_t y = 0; y < cell.Height(); ++y)
            for (int32_t x = cell.Width() - 1; x > 0; --x)
                if (cell.At(x - 1, y)) cell.Set(x, y);
    }
    // The line spans the whole cell, spaces included, so it joins up across a run. Below size 6
    // the descent is too small for this row and Set drops it.
    if (face & underline)
        for (int32_t x = 0; x < cell.Width(); ++x)
            cell.Set(x, cell.Ascent() + 1);
}

} // namespace

void SetBoxes(bool on) {
    gBoxes = on;
}

void Reset() {
    gBoxes = BoxesFromEnvironment();
}

bool Boxes() {
    return gBoxes;
}

void DrawRun(raster::Surface& s, const raster::Area& through, int32_t h, int32_t v,
             const char* text, int32_t count, const TextInk& ink) {
    if (!s.Valid() || !text || count <= 0) return;
    const int16_t size = ink.size > 0 ? ink.size : GetDefFontSize();
    const int32_t advance = qd::CharAdvance(size, ink.face);
    // Size 12 gives a descent of 14 / 4 = 3, and so a cell 15 rows high.
    const int32_t ascent = size, descent = (size + 2) / 4;
    raster::SourceInk transfer;
    transfer.mode = static_cast<int16_t>(ink.mode & 7);
    transfer.fore = ink.fore;
    transfer.back = ink.back;
    transfer.sourceIsBits = true;
    // The right edge is worked out in 64 bits and capped, since a long run can pass the 32-bit
    // range.
    const raster::Box run{
        h, v - ascent,
        static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{h} + int64_t{count} * advance)),
        v + descent};
    const raster::Area in = raster::Meet(through, raster::BoxArea(run, s.bounds));
    if (in.Empty()) return;
    const raster::Box reach = in.Bounds();
    for (int32_t i = 0; i < count; ++i) {
        const int64_t x0 = int64_t{h} + int64_t{i} * advance;
        if (x0 >= reach.right) break;
        // With h = 10, an advance of 7 and a reach starting at 30, the cell at 17 ends at 24 and
        // is skipped, while the one at 24 ends at 31 and is drawn.
        if (x0 + advance <= reach.left) continue;
        Cell cell(advance, ascent, descent);
        Render(cell, static_cast<uint8_t>(text[i]), size, ink.face);
        for (int32_t y = 0; y < cell.Height(); ++y) {
            const int32_t py = v - ascent + y;
            const int32_t row = py - in.top;
            if (row < 0 || row >= static_cast<int32_t>(in.rows.size())) continue;
            const std::vector<int32_t>& spans = in.rows[size_t(row)];
            // A row's spans are pairs of start and end columns, the end not included.
            for (size_t k = 0; k + 1 < spans.size(); k += 2) {
                const int64_t from = std::max<int64_t>(spans[k], x0);
                const int64_t to = std::min<int64_t>(spans[k + 1], x0 + advance);
                for (int64_t px = from; px < to; ++px) {
                    const bool bit = cell.At(static_cast<int32_t>(px - x0), y);
                    const auto x = static_cast<int32_t>(px);
                    // Pixels without ink go through Transfer as white, so the mode decides what
                    // happens to the background too.
                    s.Put(x, py, raster::Transfer(bit ? 0 : 0xFFFFFF, s.Get(x, py), transfer));
                }
            }
        }
    }
}

} // namespace kzplat::glyphs
