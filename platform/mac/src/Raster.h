// The pixels of the QuickDraw stand-in: surfaces, the areas a shape covers, and the transfer
// modes that put a pattern or a source onto a surface. Internal.
//
// Every coordinate here is local (the port's), in 32 bits, so that a pen of 32767 pixels or a
// shape at the edge of the 16-bit range never overflows. An area is only ever built inside a
// limit box (the surface met with the clip's bounds), so a huge shape costs no more than the
// pixels it can reach, and nothing is written outside a surface.
#pragma once

#include <kzmac/QDPorts.h>

#include <cstdint>
#include <vector>

namespace kzplat::raster {

// Right and bottom excluded.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};
Box BoxOf(const Rect& r);
Box Meet(const Box& a, const Box& b);

// Pixels: 32-bit host-order 0x00RRGGBB, 16-bit host-order 1-5-5-5, or indices of 1, 2, 4 or 8
// bits, most significant first. bounds gives the local coordinates of the first pixel and the
// size.
struct Surface {
    uint8_t* base = nullptr;
    int32_t rowBytes = 0;
    int16_t depth = 32;
    Box bounds;
    // Colours of the indices (null: the standard table of the depth).
    CTabHandle table = nullptr;

    bool Valid() const { return base && !bounds.Empty(); }
    // Local coordinates inside bounds; 0x00RRGGBB.
    uint32_t Get(int32_t x, int32_t y) const;
    void Put(int32_t x, int32_t y, uint32_t rgb);
};
// The bytes a row of `width` pixels of the depth takes, rounded up to 4.
int32_t RowBytesFor(int32_t width, int16_t depth);

// Rows of spans: row i is local y = top + i and holds pairs [x0, x1), sorted and apart.
struct Area {
    int32_t top = 0;
    std::vector<std::vector<int32_t>> rows;
    bool Empty() const;
    Box Bounds() const;
};

Area BoxArea(const Box& b, const Box& limit);
// The part of the area inside the box; it costs the rows of the area inside the box only.
Area ClipTo(const Area& a, const Box& box);
// The bounds of the region's pixels; empty when the region is not live or malformed.
Box RegionBox(RgnHandle rgn);
Area Meet(const Area& a, const Area& b);
Area Minus(const Area& a, const Area& b);
Area Join(const Area& a, const Area& b);
Area Shift(const Area& a, int32_t dx, int32_t dy, const Box& limit);
// The region's pixels; empty when the region is not live or malformed.
Area RegionArea(RgnHandle rgn, const Box& limit);
Area OvalArea(const Box& shape, const Box& limit);
// Corners of the oval of ovalWidth × ovalHeight (clamped to the shape).
Area RoundRectArea(const Box& shape, int32_t ovalWidth, int32_t ovalHeight, const Box& limit);
// The oval's wedge from startAngle through arcAngle degrees, clockwise from 12 o'clock; the
// angles are of the rectangle (45 reaches its top-right corner).
Area WedgeArea(const Box& shape, int32_t startAngle, int32_t arcAngle, const Box& limit);
// Even-odd fill of the closed polygon (pixel centres).
Area PolygonArea(const std::vector<Point>& points, const Box& limit);
// The pen of penW × penH hanging below-right of each point of the line, both ends drawn.
Area LineArea(int32_t h0, int32_t v0, int32_t h1, int32_t v1, int32_t penW, int32_t penH,
              const Box& limit);

// The standard colours of an indexed depth (1, 2, 4 or 8 bits; others give the 8-bit ones).
const std::vector<uint32_t>& StandardColors(int16_t depth);

uint32_t PixelOf(const RGBColor& c);
RGBColor ColorOf(uint32_t pixel);

// A pattern transfer: modes 8 to 15 (0 to 7 are taken as their pattern forms). Set pattern
// bits stand for the fore colour, clear ones for the back colour; the pattern is aligned to the
// surface's first pixel.
struct PatternInk {
    int16_t mode = patCopy;
    Pattern pat{};
    uint32_t fore = 0;
    uint32_t back = 0xFFFFFF;
};
void PaintPattern(Surface& s, const Area& a, const PatternInk& ink);
// Inverts the area; with hilite, swaps the back and highlight colours instead.
void InvertArea(Surface& s, const Area& a, bool hilite, uint32_t back, uint32_t hiliteColor);

// One pixel of a source transfer (modes 0 to 7, 32 blend, 36 transparent, 39 adMin).
// sourceIsBits: the source is a 1-bit map (set bits draw like a pattern's); else colour
// sources are coloured by fore and back, and the boolean modes work on ink (the complement of
// the colour), so that black source pixels act as set bits.
struct SourceInk {
    int16_t mode = srcCopy;
    uint32_t fore = 0;
    uint32_t back = 0xFFFFFF;
    uint32_t op = 0; // blend weights per component, 0 to 255
    bool sourceIsBits = false;
};
// Whether the mode is one the transfer knows.
bool IsSourceMode(int16_t mode);
uint32_t Transfer(uint32_t src, uint32_t dst, const SourceInk& ink);

// Copies srcBox of src onto dstBox of dst, scaled to the nearest pixel, through the area (dst
// local coordinates). src and dst may be the same surface.
void CopyPixels(const Surface& src, const Box& srcBox, Surface& dst, const Box& dstBox,
                const Area& through, const SourceInk& ink);
// The same through a mask: maskBox of mask is scaled onto dstBox like the source, and each
// component of a mask pixel weighs the transfer's result against the destination (black: all
// of the result, white: none of it; a 1-bit mask's set bits are black).
void CopyMaskedPixels(const Surface& src, const Box& srcBox, const Surface& mask,
                      const Box& maskBox, Surface& dst, const Box& dstBox, const Area& through,
                      const SourceInk& ink);

} // namespace kzplat::raster
