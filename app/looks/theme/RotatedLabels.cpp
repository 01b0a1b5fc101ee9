// Turned labels through two offscreen worlds, and the pixel rotations they use.
#include "looks/theme/RotatedLabels.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "looks/core/PenMoves.h"
#include "shell/globals/StartupValues.h"

namespace {

// The constant the turned angles are computed with, kept as the drawing has always used it.
constexpr double kRotationPi = 3.14159265358;

// A borrowed view of a pixel map's memory. It owns nothing, so it may be used only while the map's
// pixels stay where they are; a null base marks a map that must not be read or written.
struct PixelGrid {
    uint8_t* base = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    int16_t depth = 0;

    uint8_t* At(int32_t row, int32_t column) const {
        // The products are widened to 64 bits first, so a large row times rowBytes cannot
        // overflow. Nothing is range-checked here: callers must keep row and column inside the
        // grid.
        return base + int64_t{row} * rowBytes + int64_t{column} * bytesPerPixel;
    }
};

// The map's pixels, or a grid without base when the map cannot be read.
PixelGrid GridOf(PixMapHandle map) {
    PixelGrid grid;
    if (!map || !*map) return grid;
    const PixMap& pm = **map;
    grid.depth = pm.pixelSize;
    // The top bits of a PixMap's rowBytes are flags, so only the low 14 bits count as the row
    // length.
    grid.rowBytes = pm.rowBytes & 0x3FFF;
    grid.width = int32_t(pm.bounds.right) - pm.bounds.left;
    grid.height = int32_t(pm.bounds.bottom) - pm.bounds.top;
    // Any other depth leaves bytesPerPixel at 0, which the next test turns into an empty grid.
    if (grid.depth == 8 || grid.depth == 16 || grid.depth == 32)
        grid.bytesPerPixel = grid.depth / 8;
    // A row must hold all its pixels: a 32-bit map 100 wide needs 400 bytes, so a rowBytes of 396
    // answers the empty grid and no copy runs past a row.
    if (grid.bytesPerPixel == 0 || grid.width <= 0 || grid.height <= 0 ||
        int64_t{grid.width} * grid.bytesPerPixel > grid.rowBytes)
        return PixelGrid{};
    grid.base = reinterpret_cast<uint8_t*>(pm.baseAddr.get());
    return grid;
}

// Both grids readable, of one depth and one square size.
bool SameSquares(const PixelGrid& a, const PixelGrid& b) {
    return a.base && b.base && a.depth == b.depth && a.width == b.width && a.height == b.height &&
           a.width == a.height;
}

// Copies every source pixel to the position that place computes. On a square a quarter turn is
// one-to-one, so the destination is filled completely and needs no clearing. Turning a map onto
// itself is refused, since it would overwrite pixels not yet read.
template <typename Place>
void QuarterTurn(PixMapHandle source, PixMapHandle destination, Place place) {
    const PixelGrid from = GridOf(source);
    const PixelGrid to = GridOf(destination);
    if (!SameSquares(from, to) || from.base == to.base) return;
    for (int32_t r = 0; r < from.height; ++r)
        for (int32_t k = 0; k < from.width; ++k) {
            int32_t row = 0, column = 0;
            place(from, r, k, &row, &column);
            std::memcpy(to.At(row, column), from.At(r, k), size_t(from.bytesPerPixel));
        }
}

// White in the pixel format of the depth: index 0 of the standard table at 8 bits, every bit
// set in the direct formats.
void PutWhite(uint8_t* pixel, const PixelGrid& grid) {
    std::memset(pixel, grid.depth == 8 ? 0x00 : 0xFF, size_t(grid.bytesPerPixel));
}

} // namespace

// Angles are compared as given, not reduced to one turn: 450 takes the computed branch, not the
// one for 90. Either result pointer may be null.
void GetRotationSinCos(double angle, double* sine, double* cosine) {
    double s = 0, c = 1;
    if (angle == 0) {
        s = 0, c = 1;
    } else if (angle == 90 || angle == -270) {
        s = -1, c = 0;
    } else if (angle == 180 || angle == -180) {
        s = 0, c = -1;
    } else if (angle == 270 || angle == -90) {
        s = 1, c = 0;
    } else {
        // The minus sign gives the same direction as the exact cases above: 30 degrees yields sine
        // -0.5 and cosine about 0.866.
        const double a = angle * -kRotationPi / 180;
        s = std::sin(a);
        c = std::cos(a);
    }
    if (sine) *sine = s;
    if (cosine) *cosine = c;
}

// In a 3 x 3 map the top right pixel (row 0, column 2) lands at row 0, column 0.
void RotatePixMapQuarterLeft(PixMapHandle source, PixMapHandle destination) {
    QuarterTurn(source, destination,
                [](const PixelGrid& g, int32_t r, int32_t k, int32_t* row, int32_t* column) {
                    *row = g.width - 1 - k;
                    *column = r;
                });
}

// In a 3 x 3 map the top left pixel (row 0, column 0) lands at row 0, column 2.
void RotatePixMapQuarterRight(PixMapHandle source, PixMapHandle destination) {
    QuarterTurn(source, destination,
                [](const PixelGrid& g, int32_t r, int32_t k, int32_t* row, int32_t* column) {
                    *row = k;
                    *column = g.height - 1 - r;
                });
}

// Walks the destination and looks up the source of each pixel, so a slanted turn leaves no holes
// as pushing source pixels forward could.
int16_t RotatePixMap(PixMapHandle source, PixMapHandle destination, double angle) {
    const PixelGrid from = GridOf(source);
    const PixelGrid to = GridOf(destination);
    if (!SameSquares(from, to) || from.base == to.base) return kRotateBadDepth;
    double s = 0, c = 1;
    GetRotationSinCos(angle, &s, &c);
    // The centre of the square on pixel centres, so that quarter turns land on whole pixels.
    const double centre = (from.width - 1) / 2.0;
    for (int32_t row = 0; row < to.height; ++row)
        for (int32_t column = 0; column < to.width; ++column) {
            const double x = column - centre, y = row - centre;
            // This is the inverse turn, from destination back to source. With side 4 and +90 the
            // centre is 1.5, and destination row 0, column 0 reads source column 3, row 0, as
            // RotatePixMapQuarterLeft does.
            const double sx = std::nearbyint(c * x + s * y + centre);
            const double sy = std::nearbyint(-s * x + c * y + centre);
            uint8_t* pixel = to.At(row, column);
            // Tested while still floating point, before the conversion to int32_t. The negated
            // form also sends a NaN, from an angle that is not finite, to white.
            if (!(sx >= 0 && sx < from.width && sy >= 0 && sy < from.height)) {
                PutWhite(pixel, to);
                continue;
            }
            std::memcpy(pixel, from.At(int32_t(sy), int32_t(sx)), size_t(from.bytesPerPixel));
        }
    return 0;
}

void DrawRotatedLabel(ConstStr255Param label, const Rect* rect, uint32_t state,
                      TextEncoding encoding, double angle) {
    if (!label || !rect || label[0] == 0) return;
    const int32_t width = int32_t(rect->right) - rect->left;
    const int32_t height = int32_t(rect->bottom) - rect->top;
    if (width <= 0 || height <= 0) return;
    // Twice the longer side leaves room around the label in either orientation: a destination 20
    // wide and 100 high gets worlds of 200 x 200. Both must be square for the turns to accept
    // them.
    const int32_t side = 2 * std::max(width, height);
    // Rect coordinates are 16 bits wide, so a larger square could not be described.
    if (side > INT16_MAX) return;

    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    // Taken before the first SetGWorld, because the port is needed again as the copy's destination
    // and its text settings must be carried into the offscreen world.
    GetGWorld(&port, &device);
    const int16_t font = GetPortTextFont(port);
    const int16_t size = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);

    GDHandle screen = GetMainDevice();
    int16_t depth = 32;
    if (screen && *screen) {
        PixMapHandle screenMap = (*screen)->gdPMap.get();
        if (screenMap && *screenMap) depth = (*screenMap)->pixelSize;
    }
    const Rect square{0, 0, pen::I16(side), pen::I16(side)};
    GWorldPtr turned = nullptr, upright = nullptr;
    if (NewGWorld(&turned, depth, &square, nullptr, nullptr, 0) != noErr || !turned) return;
    if (NewGWorld(&upright, depth, &square, nullptr, nullptr, 0) != noErr || !upright) {
        DisposeGWorld(turned);
        return;
    }
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    // The order matters: upright comes last and so stays the current port for the text below. Both
    // worlds start white, which the minimum transfer later treats as nothing to draw.
    for (GWorldPtr world : {turned, upright}) {
        SetGWorld(world, nullptr);
        RGBForeColor(&black);
        RGBBackColor(&white);
        EraseRect(&square);
    }
    // The upright world has text settings of its own, so the caller's are set again here.
    TextFont(font);
    TextSize(size);
    TextFace(face);

    int32_t advance = 0;
    if (gRunningOnMacOSX) {
        CFStringRef text = CFStringCreateWithPascalString(nullptr, label, encoding);
        if (text) {
            Point bounds{0, 0};
            int16_t baseline = 0;
            GetThemeTextDimensions(text, kThemeCurrentPortFont, state, false, &bounds, &baseline);
            // With side 200, text height 16 and baseline -4 this gives (200 - 2 - 16) / 2 = 91, a
            // band from 91 to 107. The band spans the full side, so teCenter centres the text
            // across it.
            const int32_t top = (side + baseline / 2 - bounds.v) / 2;
            const Rect band{pen::I16(top), 0, pen::I16(top + bounds.v), pen::I16(side)};
            DrawThemeTextBox(text, kThemeCurrentPortFont, state, false, &band, teCenter, nullptr);
            CFRelease(text);
        }
    } else {
        FontInfo info{};
        GetFontInfo(&info);
        advance = StringWidth(label);
        const int32_t lineHeight = int32_t(info.ascent) + info.descent + info.leading;
        // With side 200, advance 60 and line height 16 the pen starts at 70, 104: the baseline
        // lies a quarter line below the middle.
        MoveTo(pen::I16((side - advance) / 2), pen::I16(side / 2 + lineHeight / 4));
        DrawString(label);
    }

    PixMapHandle from = GetGWorldPixMap(upright);
    PixMapHandle to = GetGWorldPixMap(turned);
    if (angle == 90)
        RotatePixMapQuarterLeft(from, to);
    else if (angle == -90)
        RotatePixMapQuarterRight(from, to);
    else
        RotatePixMap(from, to, angle);
    // The caller's port must be current again before the upright world is disposed of and before
    // CopyBits draws into it.
    SetGWorld(port, device);
    DisposeGWorld(upright);

    // The window has the destination's exact size, so CopyBits does not scale. For 20 x 100 and
    // side 200 it runs from 90 to 110 across and 50 to 150 down; text beyond it is cut off.
    Rect window{0, 0, pen::I16(height), pen::I16(width)};
    OffsetRect(&window, pen::I16((side - width) / 2), pen::I16((side - height) / 2));
    CopyBits(GetPortBitMapForCopyBits(turned), GetPortBitMapForCopyBits(port), &window, rect, adMin,
             nullptr);
    DisposeGWorld(turned);

    // DrawString moved only the offscreen pen, so the caller's pen is advanced here along the
    // turned direction: an advance of 60 at +90 moves it 60 pixels up.
    if (!gRunningOnMacOSX) {
        double s = 0, c = 1;
        GetRotationSinCos(angle, &s, &c);
        Move(pen::I16(static_cast<int32_t>(std::lround(advance * c))),
             pen::I16(static_cast<int32_t>(std::lround(advance * s))));
    }
}
