// QuickDraw pixels: each port's buffer, the five verbs on rectangles, the pen and source
// transfer modes, clipping and bad input. Expected pixels are worked out by hand.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PortPixelsSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kOutside = 0xFFFFFFFF;

RGBColor Rgb(uint32_t pixel) {
    return RGBColor{static_cast<uint16_t>(((pixel >> 16) & 0xFF) * 0x101),
                    static_cast<uint16_t>(((pixel >> 8) & 0xFF) * 0x101),
                    static_cast<uint16_t>((pixel & 0xFF) * 0x101)};
}

void Fore(uint32_t pixel) {
    const RGBColor c = Rgb(pixel);
    RGBForeColor(&c);
}

void Back(uint32_t pixel) {
    const RGBColor c = Rgb(pixel);
    RGBBackColor(&c);
}

// A port of w × h at local (0, 0), current.
CGrafPtr SmallPort(int16_t w, int16_t h) {
    return kzpixels::World(w, h);
}

using kzpixels::Pixels;

// The pixels as rows of '#' (black), '.' (white) and '?' (anything else).
std::vector<std::string> Picture(CGrafPtr port) {
    Rect b{};
    GetPortBounds(port, &b);
    std::vector<std::string> rows;
    for (int16_t v = b.top; v < b.bottom; ++v) {
        std::string row;
        for (int16_t h = b.left; h < b.right; ++h) {
            const uint32_t p = kzplat::PortPixel(port, h, v);
            row += p == kBlack ? '#' : p == kWhite ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Pixels, APortStartsWhiteAndTakesItsBoundsSize) {
    CGrafPtr port = CreateNewPort();
    Rect b{};
    GetPortBounds(port, &b);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), kWhite);
    EXPECT_EQ(kzplat::PortPixel(port, b.right - 1, b.bottom - 1), kWhite);
    EXPECT_EQ(kzplat::PortPixel(port, b.right, 0), kOutside);
    EXPECT_EQ(kzplat::PortPixel(port, -1, 0), kOutside);
    SetPort(port);
    const Rect r{10, 20, 12, 23};
    PaintRect(&r);
    EXPECT_EQ(kzplat::PortPixel(port, 20, 10), kBlack);
    EXPECT_EQ(kzplat::PortPixel(port, 22, 11), kBlack);
    EXPECT_EQ(kzplat::PortPixel(port, 23, 11), kWhite); // right and bottom are excluded
    EXPECT_EQ(kzplat::PortPixel(port, 22, 12), kWhite);
    DisposePort(port);
    EXPECT_EQ(kzplat::PortPixel(port, 20, 10), kOutside);
}

TEST(Pixels, TheFiveVerbsOnARectangle) {
    CGrafPtr port = SmallPort(8, 6);
    const Rect r{1, 1, 5, 7};
    FrameRect(&r);
    EXPECT_EQ(Picture(port), (std::vector<std::string>{"........", ".######.", ".#....#.",
                                                       ".#....#.", ".######.", "........"}));
    PenSize(2, 1);
    const Rect all{0, 0, 6, 8};
    EraseRect(&all);
    FrameRect(&r);
    EXPECT_EQ(Picture(port), (std::vector<std::string>{"........", ".######.", ".##..##.",
                                                       ".##..##.", ".######.", "........"}));
    const Rect inner{2, 2, 4, 4};
    InvertRect(&inner);
    EXPECT_EQ(Picture(port)[2], ".#.#.##.");
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    EraseRect(&all);
    FillRect(&all, &gray); // 0xAA, 0x55: aligned to the port's first pixel
    EXPECT_EQ(Picture(port)[0], "#.#.#.#.");
    EXPECT_EQ(Picture(port)[1], ".#.#.#.#");
    PenNormal();
    PenPat(&gray);
    PaintRect(&all); // the pen pattern
    EXPECT_EQ(Picture(port)[2], "#.#.#.#.");
    DisposeGWorld(port);
}

TEST(Pixels, PenModesOnSetAndClearPatternBits) {
    // Pattern 0xAA on row 0: x 0 set, x 1 clear. Fore, back and the destination differ.
    constexpr uint32_t kFore = 0x112233, kBack = 0xAABBCC, kDest = 0x445566, kNotDest = 0xBBAA99;
    struct Case {
        int16_t mode;
        uint32_t set, clear;
    } const cases[] = {
        {patCopy, kFore, kBack},
        {patOr, kFore, kDest},
        {patXor, kNotDest, kDest},
        {patBic, kBack, kDest},
        {notPatCopy, kBack, kFore},
        {notPatOr, kDest, kFore},
        {notPatXor, kDest, kNotDest},
        {notPatBic, kDest, kBack},
        // The source modes draw as their pattern forms.
        {srcCopy, kFore, kBack},
        {srcXor, kNotDest, kDest},
    };
    Pattern gray{};
    GetQDGlobalsGray(&gray);
    for (const Case& c : cases) {
        CGrafPtr port = SmallPort(2, 1);
        const Rect r{0, 0, 1, 2};
        Fore(kDest);
        PaintRect(&r);
        Fore(kFore);
        Back(kBack);
        PenPat(&gray);
        PenMode(c.mode);
        PaintRect(&r);
        EXPECT_EQ(kzplat::PortPixel(port, 0, 0), c.set) << c.mode;
        EXPECT_EQ(kzplat::PortPixel(port, 1, 0), c.clear) << c.mode;
        DisposeGWorld(port);
    }
}

TEST(Pixels, EraseUsesTheBackgroundAndInvertTheHighlightWhenAsked) {
    CGrafPtr port = SmallPort(4, 1);
    const Rect r{0, 0, 1, 4};
    Back(0x203040);
    EraseRect(&r);
    EXPECT_EQ(kzplat::PortPixel(port, 3, 0), 0x203040u);
    const Rect one{0, 0, 1, 1};
    InvertRect(&one);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0xDFCFBFu);
    // The highlight: the back colour and the highlight colour swap; other pixels stay.
    const RGBColor hilite = Rgb(0xB5D5FF);
    HiliteColor(&hilite);
    LMSetHiliteMode(static_cast<uint8_t>(LMGetHiliteMode() & ~(1u << kHiliteBit)));
    InvertRect(&r);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0xDFCFBFu);
    EXPECT_EQ(kzplat::PortPixel(port, 1, 0), 0xB5D5FFu);
    // Once only: the next inversion is a plain one.
    InvertRect(&r);
    EXPECT_EQ(kzplat::PortPixel(port, 1, 0), 0x4A2A00u);
    DisposeGWorld(port);
}

TEST(Pixels, TheClipRegionLimitsEveryDrawing) {
    CGrafPtr port = SmallPort(6, 3);
    RgnHandle clip = NewRgn();
    RgnHandle b = NewRgn();
    SetRectRgn(clip, 0, 0, 2, 3);
    SetRectRgn(b, 4, 1, 6, 2);
    UnionRgn(clip, b, clip);
    SetClip(clip);
    const Rect all{0, 0, 3, 6};
    PaintRect(&all);
    EXPECT_EQ(Picture(port), (std::vector<std::string>{"##....", "##..##", "##...."}));
    // A clip outside the port draws nothing, and a clip never grows the port.
    const Rect away{100, 100, 200, 200};
    ClipRect(&away);
    InvertRect(&all);
    EXPECT_EQ(Picture(port), (std::vector<std::string>{"##....", "##..##", "##...."}));
    DisposeRgn(clip);
    DisposeRgn(b);
    DisposeGWorld(port);
}

TEST(Pixels, RectanglesThatCoverNothingDrawNothing) {
    CGrafPtr port = SmallPort(8, 8);
    const std::vector<uint32_t> before = Pixels(port);
    const Rect inverted{6, 6, 2, 2}, flat{3, 0, 3, 8}, far{-32768, 32000, -32000, 32767};
    for (const Rect* r : {&inverted, &flat, &far}) {
        PaintRect(r);
        FrameRect(r);
        InvertRect(r);
        PaintOval(r);
        FrameRoundRect(r, 4, 4);
    }
    PaintRect(nullptr);
    EXPECT_EQ(Pixels(port), before);
    DisposeGWorld(port);
}

TEST(Pixels, HugePensAndCoordinatesStayInsideThePixels) {
    CGrafPtr port = SmallPort(8, 4);
    PenSize(32767, 32767);
    const Rect r{-32768, -32768, 32767, 32767};
    FrameRect(&r);
    MoveTo(-32768, -32768);
    LineTo(32767, 32767);
    for (uint32_t p : Pixels(port))
        EXPECT_EQ(p, kBlack);
    PenSize(-5, 3); // a pen without width draws nothing
    Pattern white{};
    const Rect all{0, 0, 4, 8};
    FillRect(&all, GetQDGlobalsWhite(&white));
    FrameRect(&all);
    LineTo(0, 0);
    for (uint32_t p : Pixels(port))
        EXPECT_EQ(p, kWhite);
    // Far from the port the origin moves everything out of reach.
    PenNormal();
    SetOrigin(30000, 30000);
    const Rect near{30000, 30000, 30002, 30002};
    PaintRect(&near);
    EXPECT_EQ(kzplat::PortPixel(port, 30001, 30001), kBlack);
    EXPECT_EQ(kzplat::PortPixel(port, 30002, 30000), kWhite);
    DisposeGWorld(port);
}

TEST(Pixels, DeadRegionsAndPortsDrawNothing) {
    CGrafPtr port = SmallPort(4, 4);
    const std::vector<uint32_t> before = Pixels(port);
    RgnHandle disposed = NewRgn();
    SetRectRgn(disposed, 0, 0, 4, 4);
    DisposeRgn(disposed);
    RgnHandle empty = NewRgn();
    auto forged = reinterpret_cast<RgnHandle>(uintptr_t{0x1234});
    Pattern black{};
    GetQDGlobalsBlack(&black);
    for (RgnHandle rgn : {disposed, empty, forged, static_cast<RgnHandle>(nullptr)}) {
        PaintRgn(rgn);
        FrameRgn(rgn);
        InvertRgn(rgn);
        FillRgn(rgn, &black);
        EraseRgn(rgn);
    }
    EXPECT_EQ(Pixels(port), before);
    // CopyBits through a dead mask draws nothing.
    const Rect all{0, 0, 4, 4};
    CGrafPtr other = CreateNewPort();
    const BitMap* from = GetPortBitMapForCopyBits(other);
    CopyBits(from, GetPortBitMapForCopyBits(port), &all, &all, notSrcCopy, disposed);
    EXPECT_EQ(Pixels(port), before);
    // A disposed port's bits are refused, as source and as destination.
    DisposePort(other);
    CopyBits(from, GetPortBitMapForCopyBits(port), &all, &all, notSrcCopy, nullptr);
    EXPECT_EQ(Pixels(port), before);
    SetPort(other); // stale: the world stays current
    PaintRect(&all);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), kBlack);
    DisposeRgn(empty);
    DisposeGWorld(port);
}

TEST(Pixels, CopyBitsModesOnAColourSource) {
    // Source green 0x00FF00 (ink 0xFF00FF) onto blue 0x0000FF (ink 0xFFFF00), black on white:
    // the boolean modes work on ink, the complement of the colour.
    struct Case {
        int16_t mode;
        uint32_t result;
    } const cases[] = {
        {srcCopy, 0x00FF00},   {srcOr, 0x000000},      {srcXor, 0xFF0000},
        {srcBic, 0xFF00FF},    {notSrcCopy, 0xFF00FF}, {notSrcOr, 0x0000FF},
        {notSrcXor, 0x00FFFF}, {notSrcBic, 0x00FFFF},  {adMin, 0x000000},
    };
    for (const Case& c : cases) {
        GWorldPtr source = nullptr;
        const Rect one{0, 0, 1, 1};
        ASSERT_EQ(NewGWorld(&source, 32, &one, nullptr, nullptr, useTempMem), noErr);
        SetGWorld(source, nullptr);
        Fore(0x00FF00);
        PaintRect(&one);
        CGrafPtr port = SmallPort(1, 1);
        Fore(0x0000FF);
        PaintRect(&one);
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &one, &one,
                 c.mode, nullptr);
        EXPECT_EQ(kzplat::PortPixel(port, 0, 0), c.result) << c.mode;
        DisposeGWorld(port);
        DisposeGWorld(source);
    }
}

TEST(Pixels, CopyBitsBlendTransparentAndTheMask) {
    GWorldPtr source = nullptr;
    const Rect two{0, 0, 1, 2};
    ASSERT_EQ(NewGWorld(&source, 32, &two, nullptr, nullptr, 0), noErr);
    SetGWorld(source, nullptr);
    const Rect left{0, 0, 1, 1};
    Fore(0x00FF00);
    PaintRect(&left); // pixel 0 green, pixel 1 stays white
    CGrafPtr port = SmallPort(2, 1);
    Fore(0x0000FF);
    PaintRect(&two);
    ForeColor(blackColor);
    const BitMap* src = GetPortBitMapForCopyBits(source);
    const BitMap* dst = GetPortBitMapForCopyBits(port);
    // Blend with weights 0x80: (s × 128 + d × 127 + 127) / 255 per component.
    const RGBColor half{0x8080, 0x8080, 0x8080};
    OpColor(&half);
    RGBColor weights{};
    GetPortOpColor(port, &weights);
    EXPECT_EQ(weights.green, 0x8080);
    GetPortOpColor(nullptr, &weights);
    EXPECT_EQ(weights.green, 0);
    CopyBits(src, dst, &left, &left, blend, nullptr);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0x00807Fu);
    // Transparent: source pixels of the back colour (white) leave the destination.
    PaintRect(&two);
    Fore(0x0000FF);
    PaintRect(&two);
    ForeColor(blackColor);
    CopyBits(src, dst, &two, &two, transparent, nullptr);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0x00FF00u);
    EXPECT_EQ(kzplat::PortPixel(port, 1, 0), 0x0000FFu);
    // The mask: only the right pixel takes the copy.
    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 1, 0, 2, 1);
    CopyBits(src, dst, &two, &two, srcCopy, mask);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0x00FF00u);
    EXPECT_EQ(kzplat::PortPixel(port, 1, 0), kWhite);
    DisposeRgn(mask);
    DisposeGWorld(port);
    DisposeGWorld(source);
}

TEST(Pixels, CopyBitsScalesAndOverlapsWithinOnePort) {
    CGrafPtr port = SmallPort(4, 2);
    const Rect dot{0, 0, 1, 1};
    PaintRect(&dot);
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    // 2 × 1 onto 4 × 2: each source pixel becomes a 2 × 2 block; the source is read before
    // the destination, which it overlaps, is written.
    const Rect src{0, 0, 1, 2}, dst{0, 0, 2, 4};
    CopyBits(bits, bits, &src, &dst, srcCopy, nullptr);
    EXPECT_EQ(Picture(port), (std::vector<std::string>{"##..", "##.."}));
    DisposeGWorld(port);
}

// A scroll moves every kept pixel by the shift and erases what it uncovers, in each direction,
// with the clip cutting each row into one span or two; the pixels outside the rectangle stay.
TEST(Pixels, ScrollingMovesEachKeptPixelInEveryDirection) {
    constexpr int16_t kW = 12, kH = 10;
    const Rect r{1, 2, 9, 11}; // top, left, bottom, right
    struct Shift {
        int16_t dh, dv;
    } const shifts[] = {{0, -1}, {0, 2}, {3, 0}, {-2, 0}, {2, 3}, {-3, -2}, {1, -1}, {0, 0}};
    for (const bool twoSpans : {false, true}) {
        for (const Shift& s : shifts) {
            SCOPED_TRACE(testing::Message() << s.dh << "," << s.dv << (twoSpans ? " two" : ""));
            CGrafPtr port = SmallPort(kW, kH);
            const auto colourAt = [](int16_t h, int16_t v) {
                return static_cast<uint32_t>(0x100000 * (h + 1) + 0x000100 * (v + 1) + 7);
            };
            for (int16_t v = 0; v < kH; ++v)
                for (int16_t h = 0; h < kW; ++h) {
                    const RGBColor c = Rgb(colourAt(h, v));
                    RGBForeColor(&c);
                    const Rect dot{v, h, static_cast<int16_t>(v + 1), static_cast<int16_t>(h + 1)};
                    PaintRect(&dot);
                }
            ForeColor(blackColor);
            RgnHandle clip = NewRgn(), right = NewRgn();
            SetRectRgn(clip, 0, 0, twoSpans ? 6 : kW, kH);
            SetRectRgn(right, 7, 0, kW, kH);
            if (twoSpans) UnionRgn(clip, right, clip);
            SetClip(clip);
            ScrollRect(&r, s.dh, s.dv, nullptr);
            for (int16_t v = 0; v < kH; ++v)
                for (int16_t h = 0; h < kW; ++h) {
                    const Point at{v, h};
                    const bool drawn = PtInRect(at, &r) && PtInRgn(at, clip);
                    const Point from{static_cast<int16_t>(v - s.dv),
                                     static_cast<int16_t>(h - s.dh)};
                    uint32_t expected = colourAt(h, v);
                    if (drawn) expected = PtInRect(from, &r) ? colourAt(from.h, from.v) : kWhite;
                    ASSERT_EQ(kzplat::PortPixel(port, h, v), expected) << h << "," << v;
                }
            DisposeRgn(right);
            DisposeRgn(clip);
            DisposeGWorld(port);
        }
    }
}

TEST(Pixels, OneBitSourcesDrawInTheForeAndBackColours) {
    // A caller's 1-bit map: 8 pixels, 0xA0 = set, clear, set, then clear.
    Ptr bytes = NewPtrClear(2);
    ASSERT_NE(bytes, nullptr);
    bytes[0] = static_cast<char>(0xA0);
    BitMap map{};
    map.baseAddr = bytes;
    map.rowBytes = 2;
    map.bounds = Rect{0, 0, 1, 8};
    CGrafPtr port = SmallPort(4, 1);
    Fore(0x102030);
    Back(0x405060);
    const Rect four{0, 0, 1, 4};
    CopyBits(&map, GetPortBitMapForCopyBits(port), &four, &four, srcCopy, nullptr);
    EXPECT_EQ(kzplat::PortPixel(port, 0, 0), 0x102030u);
    EXPECT_EQ(kzplat::PortPixel(port, 1, 0), 0x405060u);
    EXPECT_EQ(kzplat::PortPixel(port, 2, 0), 0x102030u);
    // srcOr leaves the destination under clear bits.
    ForeColor(blackColor);
    BackColor(whiteColor);
    const Rect all{0, 0, 1, 4};
    EraseRect(&all);
    CopyBits(&map, GetPortBitMapForCopyBits(port), &four, &four, srcOr, nullptr);
    EXPECT_EQ(Picture(port)[0], "#.#.");
    // A map claiming more rows than its block holds is refused.
    map.bounds = Rect{0, 0, 100, 8};
    EraseRect(&all);
    CopyBits(&map, GetPortBitMapForCopyBits(port), &four, &four, srcCopy, nullptr);
    EXPECT_EQ(Picture(port)[0], "....");
    DisposePtr(bytes);
    DisposeGWorld(port);
}

TEST(Pixels, WorldsOfEveryDepthAndTheirPixelMaps) {
    for (int16_t depth : {1, 2, 4, 8, 16, 32, 0}) {
        GWorldPtr world = nullptr;
        const Rect bounds{10, 20, 13, 25}; // 5 × 3 at local (20, 10)
        ASSERT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, noNewDevice | useTempMem),
                  noErr)
            << depth;
        PixMapHandle pm = GetGWorldPixMap(world);
        ASSERT_NE(pm, nullptr);
        EXPECT_TRUE(LockPixels(pm));
        const int16_t size = depth == 0 ? 32 : depth;
        EXPECT_EQ((**pm).pixelSize, size);
        EXPECT_EQ((**pm).rowBytes & kRowBytesMask, (5 * size + 31) / 32 * 4);
        EXPECT_NE((**pm).rowBytes & kPixMapFlag, 0);
        EXPECT_EQ(GetPixBaseAddr(pm), static_cast<Ptr>((**pm).baseAddr));
        EXPECT_EQ(kzplat::PortPixel(world, 20, 10), kWhite) << depth;
        SetGWorld(world, nullptr);
        const Rect dot{11, 21, 12, 22};
        PaintRect(&dot);
        EXPECT_EQ(kzplat::PortPixel(world, 21, 11), kBlack) << depth;
        EXPECT_EQ(kzplat::PortPixel(world, 22, 11), kWhite) << depth;
        UnlockPixels(pm);
        DisposeGWorld(world);
        EXPECT_EQ(GetPixBaseAddr(pm), nullptr);
    }
    GWorldPtr world = reinterpret_cast<GWorldPtr>(uintptr_t{1});
    const Rect empty{0, 0, 0, 5}, fine{0, 0, 1, 8};
    EXPECT_EQ(NewGWorld(&world, 32, &empty, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(NewGWorld(&world, 3, &fine, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(&world, 32, nullptr, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(nullptr, 32, &fine, nullptr, nullptr, 0), paramErr);
    // No memory: memFullErr, and nothing is left behind.
    const size_t blocks = kzplat::ArenaBlocksInUse();
    kzplat::FailStep(kzplat::StepKind::Allocation, 2);
    EXPECT_EQ(NewGWorld(&world, 32, &fine, nullptr, nullptr, 0), memFullErr);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
}

TEST(Pixels, TheDeepestDeviceMeetsTheRectangle) {
    const Rect screens[] = {{0, 0, 768, 1024}, {0, 1024, 600, 1824}};
    kzplat::SetScreens(screens, 2);
    const Rect onSecond{10, 1100, 20, 1200}, nowhere{-500, -500, -400, -400};
    GDHandle device = GetMaxDevice(&onSecond);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ((**device).gdRect.left, 1024);
    EXPECT_EQ(GetMaxDevice(&nowhere), nullptr);
    EXPECT_EQ(GetMaxDevice(nullptr), nullptr);
    const Rect both{10, 1000, 20, 1100};
    EXPECT_EQ(GetMaxDevice(&both), GetMainDevice()); // equal depths: the first
}

// A world of the depth, w × 1, its pixels painted from the left in the colours given.
GWorldPtr Strip(int16_t depth, const std::vector<uint32_t>& colors) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 1, static_cast<int16_t>(colors.size())};
    EXPECT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    for (size_t i = 0; i < colors.size(); ++i) {
        const Rect one{0, static_cast<int16_t>(i), 1, static_cast<int16_t>(i + 1)};
        Fore(colors[i]);
        PaintRect(&one);
    }
    ForeColor(blackColor);
    BackColor(whiteColor);
    return world;
}

std::vector<uint32_t> StripPixels(CGrafPtr port, int16_t count) {
    std::vector<uint32_t> out;
    for (int16_t h = 0; h < count; ++h)
        out.push_back(kzplat::PortPixel(port, h, 0));
    return out;
}

TEST(Pixels, CopyMaskCopiesWhereTheMaskIsSet) {
    GWorldPtr source = Strip(32, {0x00FF00, 0xFF0000, 0x123456});
    GWorldPtr mask = Strip(1, {kBlack, kWhite, kBlack});
    GWorldPtr port = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF});
    const Rect all{0, 0, 1, 3};
    CopyMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
             GetPortBitMapForCopyBits(port), &all, &all, &all);
    EXPECT_EQ(StripPixels(port, 3), (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0x123456}));
    // The mask is scaled like the source: its one left pixel covers the whole destination.
    GWorldPtr again = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF});
    const Rect first{0, 0, 1, 1};
    CopyMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
             GetPortBitMapForCopyBits(again), &all, &first, &all);
    EXPECT_EQ(StripPixels(again, 3), (std::vector<uint32_t>{0x00FF00, 0xFF0000, 0x123456}));
    // Into the current port: its clip holds.
    SetGWorld(port, nullptr);
    const Rect right{0, 2, 1, 3};
    ClipRect(&right);
    Fore(0x0000FF);
    PaintRect(&all); // only the clipped pixel
    ForeColor(blackColor);
    CopyMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
             GetPortBitMapForCopyBits(port), &all, &all, &all);
    EXPECT_EQ(StripPixels(port, 3), (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0x123456}));
    // Bad bits and null arguments draw nothing.
    BitMap forged{};
    forged.rowBytes = 4;
    forged.bounds = all;
    GWorldPtr untouched = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF});
    CopyMask(GetPortBitMapForCopyBits(source), &forged, GetPortBitMapForCopyBits(untouched), &all,
             &all, &all);
    CopyMask(GetPortBitMapForCopyBits(source), nullptr, GetPortBitMapForCopyBits(untouched), &all,
             &all, &all);
    CopyMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
             GetPortBitMapForCopyBits(untouched), &all, nullptr, &all);
    EXPECT_EQ(StripPixels(untouched, 3), (std::vector<uint32_t>(3, 0x0000FF)));
    for (GWorldPtr w : {source, mask, port, again, untouched})
        DisposeGWorld(w);
}

TEST(Pixels, CopyDeepMaskWeighsEachComponentByTheMask) {
    GWorldPtr source = Strip(32, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00});
    GWorldPtr mask = Strip(32, {kBlack, 0x808080, kWhite, 0x00FF80});
    GWorldPtr port = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
    const Rect all{0, 0, 1, 4};
    CopyDeepMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
                 GetPortBitMapForCopyBits(port), &all, &all, &all, srcCopy, nullptr);
    // Grey 0x80 weighs the source 127/255 and the destination 128/255: green (255 × 127 + 127)
    // / 255 = 127, blue (255 × 128 + 127) / 255 = 128. The last mask takes red wholly from the
    // source (0), green not at all (0), blue half: (0 × 127 + 255 × 128 + 127) / 255 = 128.
    EXPECT_EQ(StripPixels(port, 4),
              (std::vector<uint32_t>{0x00FF00, 0x007F80, 0x0000FF, 0x000080}));
    // The mode applies before the weighing; the mask region limits the copy.
    GWorldPtr other = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 1, 0, 4, 1);
    CopyDeepMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
                 GetPortBitMapForCopyBits(other), &all, &all, &all, notSrcCopy, rgn);
    // notSrcCopy of green is magenta 0xFF00FF; pixel 0 is outside the region. Onto blue: the
    // grey mask gives red 127, blue 255; the last mask takes red and blue, not green.
    EXPECT_EQ(StripPixels(other, 4),
              (std::vector<uint32_t>{0x0000FF, 0x7F00FF, 0x0000FF, 0xFF00FF}));
    // A dead region draws nothing.
    DisposeRgn(rgn);
    GWorldPtr untouched = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
    CopyDeepMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
                 GetPortBitMapForCopyBits(untouched), &all, &all, &all, srcCopy, rgn);
    EXPECT_EQ(StripPixels(untouched, 4), (std::vector<uint32_t>(4, 0x0000FF)));
    for (GWorldPtr w : {source, mask, port, other, untouched})
        DisposeGWorld(w);
}

} // namespace

namespace {

// A one-bit mask copies wholly or not at all, as CopyMask does; an indexed grey mask weighs by
// its colours; a mask that is no pixels draws nothing, and a source of an 8-bit map with its
// own grey table through a 32-bit mask gives the table's colours.
TEST(Pixels, CopyDeepMaskTakesMasksOfEveryDepth) {
    GWorldPtr source = Strip(32, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00});
    const Rect all{0, 0, 1, 4};
    struct Case {
        int16_t depth;
        std::vector<uint32_t> mask;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {1, {kBlack, kWhite, kBlack, kWhite}, {0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF}},
        {8, {kBlack, kWhite, 0x777777, 0x00FF00}, {0x00FF00, 0x0000FF, 0x008877, 0x000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        GWorldPtr mask = Strip(c.depth, c.mask);
        GWorldPtr port = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
        CopyDeepMask(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(mask),
                     GetPortBitMapForCopyBits(port), &all, &all, &all, srcCopy, nullptr);
        EXPECT_EQ(StripPixels(port, 4), c.want);
        DisposeGWorld(mask);
        DisposeGWorld(port);
    }
    BitMap none{};
    none.rowBytes = 2;
    none.bounds = all;
    GWorldPtr port = Strip(32, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
    CopyDeepMask(GetPortBitMapForCopyBits(source), &none, GetPortBitMapForCopyBits(port), &all,
                 &all, &all, srcCopy, nullptr);
    EXPECT_EQ(StripPixels(port, 4), (std::vector<uint32_t>(4, 0x0000FF)));
    DisposeGWorld(port);
    DisposeGWorld(source);
}

} // namespace
