// QuickDraw ports: live registry, current port and world, regions, pen, text and the log.
#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/LowAlloc.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "../os/posix/Arena.h"
#include "Glyphs.h"
#include "PictureRecorder.h"
#include "QuickDrawState.h"
#include "Raster.h"
#include "ThemeRecorder.h"
#include "WindowPorts.h"

namespace {

// The same rectangle that a Recorder starts with as its clip, so a port whose clip was never set
// records no clip opcode.
constexpr Rect kWideOpen{-32767, -32767, 32767, 32767};
// Top, left, bottom, right: 1024 wide and 768 high.
constexpr Rect kScreenBounds{0, 0, 768, 1024};
// Every bit is set, so an inversion is a plain one until a caller clears the highlight bit.
constexpr uint8_t kHiliteModeStart = 0xFF;
constexpr RGBColor kHiliteStart{0xB5B5, 0xD5D5, 0xFFFF};

// The block's contents are not used in this code: its address serves as the CGrafPtr and as the
// key in LivePorts.
constexpr size_t kPortBlockSize = 16;
// The largest pixel buffer a port or world gets; drawing into a larger one draws nothing.
constexpr int64_t kMaxPixels = int64_t{1} << 24;
// Applies to each side besides the area limit: 16384 by 1024 is exactly kMaxPixels and fits, one
// row more does not.
constexpr int32_t kMaxPixelSide = 16384;
constexpr uint32_t kWhitePixel = 0xFFFFFF;
// As a pen mode this makes frame and paint swap the back and highlight colours instead of putting
// down the pen pattern.
constexpr int16_t kHiliteTransferMode = 50;
// A 16.16 fixed-point number, hence the shift.
constexpr Fixed kResolution72 = 72 << 16;
constexpr int16_t kRGBDirectPixels = 16;
// The size word, 2 bytes, and the bounding box, 8 bytes; the points start right after them.
constexpr int16_t kPolyHeaderSize = 10;

// Everything known about one port, window port or offscreen world. It is held by a unique_ptr and
// does not move while the port lives, which lets callers keep the address of bits and lets the
// code compare it.
struct PortState {
    void* self = nullptr;
    // Its top-left corner is the origin, in local coordinates.
    Rect bounds = kScreenBounds;
    // Where the bounds' top-left lies globally: a window's content top-left, else 0, 0.
    Point global{0, 0};
    // The port belongs to a window: DisposePort leaves it alone, and only such ports are moved and
    // resized.
    bool ofWindow = false;
    // The whole clip while clipRgn is null, otherwise the bounds of that region.
    Rect clip = kWideOpen;
    Point pen{0, 0};
    int16_t font = 0;
    int16_t size = 0;
    Style face = normal;
    bool buffered = false;
    int flushes = 0;
    // A Point holds v before h, so the first number is the height. If either is zero or less, the
    // pen draws nothing.
    Point penSize{1, 1};
    int16_t penMode = patCopy;
    Pattern penPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern bkPat{{0, 0, 0, 0, 0, 0, 0, 0}};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    int16_t textMode = srcOr;
    Pattern fillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    RGBColor opColor{0, 0, 0};
    // Borrowed from the caller, who must keep the record alive as long as it is installed here.
    CQDProcsPtr procs = nullptr;
    // What GetPortBitMapForCopyBits hands out: a pixel map of the port's buffer.
    PixMap bits{};
    // The pixels (a block of the low arena): a port's made on its first drawing, at 32 bits;
    // a world's with the world, at its depth, white.
    uint8_t* pixels = nullptr;
    // The size the buffer was made with. Together with the corner of bounds it gives the surface
    // its extent, and it is 0 while there are no pixels.
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    int32_t rowBytes = 0;
    int16_t depth = 32;
    // An offscreen world: its pixel map handle, its colour table and device as given.
    bool world = false;
    // Owned by the world and disposed of with it, unlike the table and the device below.
    PixMapHandle pixMap = nullptr;
    CTabHandle worldTable = nullptr;
    GDHandle worldDevice = nullptr;
    // The polygon OpenPoly started, and the points its lines gave so far.
    PolyHandle polygon = nullptr;
    // Gathered in ordinary memory and copied into the handle by ClosePoly, so the handle is
    // resized once.
    std::vector<Point> polyPoints;
    bool recording = false;
    std::vector<std::string> log;
    // Set by SetClip; null while the clip is the rectangle.
    RgnHandle clipRgn = nullptr;
    // Present exactly while a picture is open in this port; drawing calls test it to decide
    // whether to record.
    std::unique_ptr<kzplat::pict::Recorder> picture;
};

// Each port's address is a block of the low arena; its state lives here, in ordinary memory.
std::map<const void*, std::unique_ptr<PortState>>& LivePorts() {
    static std::map<const void*, std::unique_ptr<PortState>> ports;
    return ports;
}

// Where disposed ports kept the bits GetPortBitMapForCopyBits handed out: a caller still
// holding one is refused rather than read.
std::set<const void*>& RetiredBits() {
    static std::set<const void*> retired;
    return retired;
}

// Made by Current() the first time it is needed with no port set.
PortState* gScreenPort = nullptr;
// Null stands for the screen's port. Whoever frees a port must clear this first if it points
// there.
PortState* gCurrent = nullptr;
GDHandle gCurrentDevice = nullptr;
uint8_t gHiliteMode = kHiliteModeStart;
RGBColor gHiliteRGB = kHiliteStart;

// Gives null when the low arena has no room. The new port has the defaults of PortState and is
// live as soon as it is in the map.
PortState* NewPortState() {
    void* block = KzLowAlloc(kPortBlockSize);
    if (!block) return nullptr;
    auto state = std::make_unique<PortState>();
    state->self = block;
    PortState* port = state.get();
    // The allocator may hand out the address of an earlier, disposed port's state again; without
    // this the new port's own bits would be refused as retired.
    RetiredBits().erase(&port->bits);
    LivePorts()[block] = std::move(state);
    return port;
}

// The caller has already cleared gCurrent if it was this port. An open picture's recorder goes
// with the state, while the picture's handle stays with its owner.
void FreePortState(PortState* port) {
    if (port->clipRgn) DisposeRgn(port->clipRgn);
    if (port->pixels) KzLowFree(port->pixels);
    // The handle is visible to callers, who may have disposed of it themselves, so it is checked
    // first.
    if (port->pixMap && kzplat::qd::IsUsableHandle(port->pixMap))
        DisposeHandle(reinterpret_cast<Handle>(port->pixMap));
    // Read now, because erasing the map entry destroys the state that port points to.
    void* block = port->self;
    try {
        RetiredBits().insert(&port->bits);
    } catch (...) {
    }
    LivePorts().erase(block);
    KzLowFree(block);
}

// The pointer is looked up and not dereferenced, so null, a disposed port or a foreign address
// gives null. The entry points that take a port rely on this.
PortState* Live(CGrafPtr port) {
    auto it = LivePorts().find(port);
    return port && it != LivePorts().end() ? it->second.get() : nullptr;
}

// Makes the screen's port on demand. The result is null only when that port is needed and the
// arena has no room for it.
PortState* Current() {
    if (gCurrent) return gCurrent;
    if (!gScreenPort) gScreenPort = NewPortState();
    return gScreenPort;
}

CGrafPtr AsPort(PortState* p) {
    return p ? static_cast<CGrafPtr>(p->self) : nullptr;
}

// Lines are kept only while the port is recording; otherwise they are dropped.
void Log(PortState* port, const std::string& line) {
    if (port && port->recording) port->log.push_back(line);
}

// Gives left, top, right, bottom, which is not the order of the fields in a Rect: Rect{10, 20, 30,
// 40} reads "20,10,40,30".
std::string RectText(const Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

// The clip as the picture records it; empty (the picture's clip stays) when there is no room.
kzplat::pict::RegionWords ClipWords(const PortState* p) noexcept {
    try {
        if (!p->clipRgn || !kzplat::qd::IsUsableHandle(p->clipRgn))
            return kzplat::pict::RectRegionWords(p->clip);
        const auto* words = reinterpret_cast<const int16_t*>(*p->clipRgn);
        // The smaller of the handle's size and the region's own size word is used, so a size word
        // that claims too much does not lead past the block.
        const Size bytes = std::min<Size>(GetHandleSize(reinterpret_cast<Handle>(p->clipRgn)),
                                          (*p->clipRgn)->rgnSize);
        return kzplat::pict::RegionWords(words, words + bytes / 2);
    } catch (...) {
        return {};
    }
}

std::string ColorText(const RGBColor& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X,%04X,%04X", c.red, c.green, c.blue);
    return buf;
}

// Sixteen hex digits and a null. Each pass writes two digits and a null that the next pass
// overwrites.
std::string PatternText(const Pattern& p) {
    char buf[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(buf + 2 * i, 3, "%02X", p.pat[i]);
    return buf;
}

std::string PenText(const PortState* p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "pen %d,%d mode %d pat ", p->penSize.h, p->penSize.v,
                  p->penMode);
    return buf + PatternText(p->penPat) + " fore " + ColorText(p->fore);
}

// Shared by the erase verb and ScrollRect, which fills the strip it uncovers with the same
// pattern.
std::string EraseText(const PortState* p) {
    return "bkpat " + PatternText(p->bkPat) + " back " + ColorText(p->back);
}

// The old colour constants as RGB: each 0xRRGGBB byte doubled.
bool OldColor(int32_t color, RGBColor* out) {
    struct Entry {
        int32_t code;
        uint32_t rgb;
    };
    static constexpr Entry kColors[] = {{blackColor, 0x000000},   {whiteColor, 0xFFFFFF},
                                        {redColor, 0xDD0806},     {greenColor, 0x008011},
                                        {blueColor, 0x0000D4},    {cyanColor, 0x02ABEA},
                                        {magentaColor, 0xF20884}, {yellowColor, 0xFCF305}};
    for (const Entry& e : kColors) {
        // Multiplying by 0x101 repeats the byte: redColor, 0xDD0806, becomes DDDD, 0808, 0606. An
        // unknown code returns false and leaves out unchanged, so the caller picks the fallback.
        if (e.code != color) continue;
        out->red = static_cast<uint16_t>(((e.rgb >> 16) & 0xFF) * 0x101);
        out->green = static_cast<uint16_t>(((e.rgb >> 8) & 0xFF) * 0x101);
        out->blue = static_cast<uint16_t>((e.rgb & 0xFF) * 0x101);
        return true;
    }
    return false;
}

// A pattern is eight rows of eight pixels; even rows get one byte and odd rows the other. The
// caller's pointer is returned, null included.
Pattern* FillPattern(Pattern* result, uint8_t even, uint8_t odd) {
    if (!result) return nullptr;
    for (int i = 0; i < 8; ++i)
        result->pat[i] = (i % 2) ? odd : even;
    return result;
}

// Local = global - the port's global top-left + the origin, and back.
void Convert(Point* pt, int sign) {
    if (!pt) return;
    const PortState* p = Current();
    if (!p) return;
    using kzplat::qd::Clamp16;
    // The sign chooses the direction: 1 makes global local, -1 undoes it. With an origin of 10 in
    // a window at global 100, global 130 becomes 130 + (10 - 100) = 40, and 40 goes back to 130.
    pt->h = Clamp16(pt->h + sign * (p->bounds.left - p->global.h));
    pt->v = Clamp16(pt->v + sign * (p->bounds.top - p->global.v));
}

// The drawing state a picture's play changes and gives back: pen, patterns, colours, text.
void CopyDrawState(const PortState& from, PortState& to) {
    to.pen = from.pen;
    to.penSize = from.penSize;
    to.penMode = from.penMode;
    to.penPat = from.penPat;
    to.bkPat = from.bkPat;
    to.fillPat = from.fillPat;
    to.fore = from.fore;
    to.back = from.back;
    to.opColor = from.opColor;
    to.textMode = from.textMode;
    to.font = from.font;
    to.size = from.size;
    to.face = from.face;
}

// --- pixels ---

using kzplat::raster::Area;
using kzplat::raster::Box;
using kzplat::raster::Surface;

// The order of the tests matters little for the result, but the product is taken in 64 bits. 4096
// by 4096 equals the area limit and passes; an empty side fails.
bool FitsPixelBuffer(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxPixelSide && height <= kMaxPixelSide &&
           int64_t{width} * height <= kMaxPixels;
}

// The whole of each row is filled, padding included. At 8 bits or less white is index 0, so
// clearing the bytes is enough.
void FillWhite(uint8_t* pixels, int32_t rowBytes, int32_t height, int16_t depth) {
    if (depth == 32) {
        auto* words = reinterpret_cast<uint32_t*>(pixels);
        std::fill(words, words + int64_t{rowBytes} / 4 * height, kWhitePixel);
    } else if (depth == 16) {
        std::memset(pixels, 0x7F, static_cast<size_t>(int64_t{rowBytes} * height));
        // Works on byte pairs: FF then 7F, which a little-endian host reads as 0x7FFF, all three
        // 5-bit components full.
        for (int64_t i = 1; i < int64_t{rowBytes} * height; i += 2)
            pixels[i] = 0x7F, pixels[i - 1] = 0xFF; // host order 0x7FFF
    } else {
        std::memset(pixels, 0, static_cast<size_t>(int64_t{rowBytes} * height)); // index 0
    }
}

// The port's pixels, made white on first use. False when the port is too large for a buffer or
// no memory is left; the next drawing tries again.
bool EnsurePixels(PortState* p) {
    if (p->pixels) return true;
    // A world gets its pixels in NewGWorld; they are not made here.
    if (p->world) return false;
    const int32_t width = int32_t{p->bounds.right} - p->bounds.left;
    const int32_t height = int32_t{p->bounds.bottom} - p->bounds.top;
    if (!FitsPixelBuffer(width, height)) return false;
    const int32_t rowBytes = kzplat::raster::RowBytesFor(width, 32);
    auto* pixels =
        static_cast<uint8_t*>(KzLowAlloc(static_cast<size_t>(int64_t{rowBytes} * height)));
    if (!pixels) return false;
    FillWhite(pixels, rowBytes, height, 32);
    // The fields are set together and only after the allocation succeeded, so a failure leaves the
    // port as it was.
    p->pixels = pixels;
    p->pixelWidth = width;
    p->pixelHeight = height;
    p->rowBytes = rowBytes;
    p->depth = 32;
    return true;
}

// Gives a surface that is not Valid() when there are no pixels, and callers must test that. It
// borrows the port's buffer and holds good only as long as that buffer does.
Surface SurfaceOf(PortState* p) {
    Surface s;
    if (!EnsurePixels(p)) return s;
    s.base = p->pixels;
    s.rowBytes = p->rowBytes;
    s.depth = p->depth;
    // The corner comes from the port's bounds and the extent from the buffer. After SetOrigin(100,
    // 50) a buffer of 200 by 100 covers 100 to 300 across and 50 to 150 down, with its pixels
    // unmoved.
    s.bounds = Box{p->bounds.left, p->bounds.top, p->bounds.left + p->pixelWidth,
                   p->bounds.top + p->pixelHeight};
    s.table = p->worldTable;
    return s;
}

// Where drawing may go in the port: its pixels met with its clip. The clip's pixels are made
// only within the reach of what is drawn, so that a small shape does not pay for the rows of
// the whole port.
struct Target {
    Surface surface;
    Box limit; // the clip's bounds met with the pixels
    RgnHandle clipRgn = nullptr;
    Box clipBox;
    // The reach is cut to limit first, so spans are made only where the clip and the pixels can
    // meet. An empty result is an area that draws nothing.
    Area Clip(const Box& reach) const {
        const Box within = kzplat::raster::Meet(limit, reach);
        if (within.Empty()) return Area{};
        return clipRgn ? kzplat::raster::RegionArea(clipRgn, within)
                       : kzplat::raster::BoxArea(clipBox, within);
    }
    Area Clip(const Area& shape) const { return Clip(shape.Bounds()); }
};

// False when the port has no pixels, when the clip lies wholly outside them, or when memory runs
// out; the caller then draws nothing. The target borrows the clip region, so it must not outlive a
// change of the clip.
bool TargetOf(PortState* p, Target& t) {
    try {
        t.surface = SurfaceOf(p);
        if (!t.surface.Valid()) return false;
        t.clipRgn = p->clipRgn;
        t.clipBox =
            p->clipRgn ? kzplat::raster::RegionBox(p->clipRgn) : kzplat::raster::BoxOf(p->clip);
        t.limit = kzplat::raster::Meet(t.clipBox, t.surface.bounds);
        return !t.limit.Empty();
    } catch (...) {
        return false;
    }
}

// The mode and pattern are parameters because erase and fill use their own pattern with patCopy,
// whatever the pen is set to.
kzplat::raster::PatternInk PenInk(const PortState* p, int16_t mode, const Pattern& pat) {
    kzplat::raster::PatternInk ink;
    ink.mode = mode;
    ink.pat = pat;
    ink.fore = kzplat::raster::PixelOf(p->fore);
    ink.back = kzplat::raster::PixelOf(p->back);
    return ink;
}

// The highlight takes one inversion: the low-memory bit clear makes it swap the back and
// highlight colours, and the inversion sets the bit again.
bool TakeHilite() {
    // Reading the bit also uses it up, so each inversion calls this once and hands the answer to
    // its log line, its picture and its pixels.
    const bool hilite = !(gHiliteMode & (1u << kHiliteBit));
    gHiliteMode |= static_cast<uint8_t>(1u << kHiliteBit);
    return hilite;
}

// The two colours matter just for a highlight inversion: the port's back colour and the highlight
// colour, which all ports share.
void InvertIn(PortState* p, Target& t, const Area& shape, bool hilite) {
    kzplat::raster::InvertArea(t.surface, kzplat::raster::Meet(shape, t.Clip(shape)), hilite,
                               kzplat::raster::PixelOf(p->back),
                               kzplat::raster::PixelOf(gHiliteRGB));
}

// Puts the area on the port with the verb's pattern and mode: the pen for frame and paint, the
// background for erase, the fill pattern for fill.
void PaintVerb(PortState* p, Target& t, GrafVerb verb, const Area& shape, bool hilite) {
    // Each case meets the shape with the clip right before painting, so a caller can pass a shape
    // that was built only against the clip's bounds.
    try {
        switch (verb) {
        case frame:
        case paint:
            // Tested before the range check below, which would otherwise turn this mode away.
            if (p->penMode == kHiliteTransferMode) {
                InvertIn(p, t, shape, true);
                return;
            }
            // Modes outside this range draw nothing, although PenMode stores them and the log
            // shows them.
            if (p->penMode < srcCopy || p->penMode > notPatBic) return;
            kzplat::raster::PaintPattern(t.surface, kzplat::raster::Meet(shape, t.Clip(shape)),
                                         PenInk(p, p->penMode, p->penPat));
            return;
        case erase:
            kzplat::raster::PaintPattern(t.surface, kzplat::raster::Meet(shape, t.Clip(shape)),
                                         PenInk(p, patCopy, p->bkPat));
            return;
        case fill:
            kzplat::raster::PaintPattern(t.surface, kzplat::raster::Meet(shape, t.Clip(shape)),
                                         PenInk(p, patCopy, p->fillPat));
            return;
        case invert:
            InvertIn(p, t, shape, hilite);
            return;
        default:
            return;
        }
    } catch (...) {
        // No memory for the spans: nothing more is drawn.
    }
}

const char* VerbName(GrafVerb verb) {
    switch (verb) {
    case frame:
        return "Frame";
    case paint:
        return "Paint";
    case erase:
        return "Erase";
    case invert:
        return "Invert";
    case fill:
        return "Fill";
    default:
        return "?";
    }
}

// Rests on the verbs being consecutive from frame to fill. The recorder's opcode arithmetic rests
// on the same order.
bool IsVerb(GrafVerb verb) {
    return verb >= frame && verb <= fill;
}

// The state the verb draws with, as the log gives it.
std::string VerbState(const PortState* p, GrafVerb verb, bool hilite) {
    switch (verb) {
    case frame:
    case paint:
        return " " + PenText(p);
    case erase:
        return " " + EraseText(p);
    case fill:
        return " fillpat " + PatternText(p->fillPat) + " fore " + ColorText(p->fore) + " back " +
               ColorText(p->back);
    default:
        return hilite ? " hilite" : "";
    }
}

// The frame of a shape: the shape less the shape inset by the pen; all of it when the pen
// meets in the middle.
Box Inset(const Box& b, int32_t dh, int32_t dv) {
    // Each side moves inward by its pen dimension: left 0, top 0, right 10, bottom 6 with a pen 2
    // wide and 1 high gives 2, 1, 8, 5. The sums are done in 64 bits and clamped, so extreme boxes
    // do not wrap.
    return Box{
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.left} + dh, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.top} + dv, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.right} - dh, INT32_MIN, INT32_MAX)),
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.bottom} - dv, INT32_MIN, INT32_MAX))};
}

bool PenDraws(const PortState* p) {
    return p->penSize.h > 0 && p->penSize.v > 0;
}

// The limit a shape is built in: the clip's bounds, grown by nothing.
template <typename Build> void DrawArea(PortState* p, GrafVerb verb, bool hilite, Build build) {
    if (!IsVerb(verb)) return;
    // Only frame needs a pen with some size; the other verbs draw the whole shape whatever the pen
    // measures.
    if (verb == frame && !PenDraws(p)) return;
    Target t;
    if (!TargetOf(p, t)) return;
    try {
        const Area shape = build(t.limit, verb);
        PaintVerb(p, t, verb, shape, hilite);
    } catch (...) {
    }
}

// Copied for each recorded call. The recorder compares it with what it has already written, so
// passing the whole state costs no extra opcodes.
kzplat::pict::DrawState PictureState(const PortState* p) {
    kzplat::pict::DrawState s;
    s.penSize = p->penSize;
    s.penMode = p->penMode;
    s.penPat = p->penPat;
    s.bkPat = p->bkPat;
    s.fillPat = p->fillPat;
    s.fore = p->fore;
    s.back = p->back;
    return s;
}

// A region's words as a picture holds them; empty when it is not a live region.
kzplat::pict::RegionWords RegionWordsOf(RgnHandle rgn) noexcept {
    try {
        std::vector<kzplat::qd::RegionBand> bands;
        // Called for its check: the bands themselves are not used, but a region that fails here is
        // not read below.
        if (!kzplat::qd::RegionBands(rgn, bands)) return {};
        const auto* words = reinterpret_cast<const int16_t*>(*rgn);
        return kzplat::pict::RegionWords(words, words + (*rgn)->rgnSize / 2);
    } catch (...) {
        return {};
    }
}

// Brings the pixel map GetPortBitMapForCopyBits hands out up to the port.
void RefreshBits(PortState* p) {
    // Makes the pixels if need be. When that fails the base address below is null.
    EnsurePixels(p);
    PixMap& pm = p->bits;
    pm.baseAddr.set(reinterpret_cast<Ptr>(p->pixels));
    // The flag in the high bit tells a pixel map from a bit map, here as well as in SurfaceOfBits.
    pm.rowBytes = static_cast<int16_t>(kPixMapFlag | (p->rowBytes & kRowBytesMask));
    pm.bounds = p->bounds;
    pm.pmVersion = 0;
    pm.packType = 0;
    pm.packSize = 0;
    pm.hRes = kResolution72;
    pm.vRes = kResolution72;
    pm.pixelType = p->depth >= 16 ? kRGBDirectPixels : 0;
    pm.pixelSize = p->depth;
    pm.cmpCount = p->depth >= 16 ? 3 : 1;
    // Bits of one component: 8 at depth 32, 5 at depth 16, and the whole index at the lower
    // depths.
    pm.cmpSize = p->depth == 32 ? 8 : p->depth == 16 ? 5 : p->depth;
    pm.planeBytes = 0;
    pm.pmTable.set(p->worldTable);
    pm.pmReserved = 0;
    // A world's map is also visible through its handle, so the handle's copy is brought up to date
    // with the same values.
    if (p->world && p->pixMap && kzplat::qd::IsUsableHandle(p->pixMap)) {
        PixMap copy = pm;
        std::memcpy(*p->pixMap, &copy, sizeof copy);
    }
}

bool IsDepth(int32_t depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

// The pixels a bit map stands for: a port's bits, a world's pixel map, or a map of the
// caller's whose pixels start a live block of the arena that holds all its rows. bitsOnly:
// a 1-bit map, whose set bits draw in the fore colour.
bool SurfaceOfBits(const BitMap* bm, Surface& s, bool& bitsOnly) {
    bitsOnly = false;
    // Comes before anything is read through bm, since a retired address no longer has a map behind
    // it.
    if (RetiredBits().count(bm)) return false;
    for (auto& [block, state] : LivePorts()) {
        PortState* q = state.get();
        const bool ofWorld = q->world && q->pixMap && kzplat::qd::IsUsableHandle(q->pixMap) &&
                             bm == reinterpret_cast<const BitMap*>(*q->pixMap);
        if (bm == reinterpret_cast<const BitMap*>(&q->bits) || ofWorld) {
            // The state gives the surface, not the fields of the map, so a map handed out before
            // the pixels were made or resized still leads to the right buffer.
            s = SurfaceOf(q);
            bitsOnly = s.depth == 1;
            return s.Valid();
        }
    }
    const bool isPixMap = (static_cast<uint16_t>(bm->rowBytes) & kPixMapFlag) != 0;
    const int32_t rowBytes = static_cast<uint16_t>(bm->rowBytes) & kRowBytesMask;
    int16_t depth = 1;
    CTabHandle table = nullptr;
    if (isPixMap) {
        // Only a flagged map is as long as a PixMap; a plain BitMap ends after its bounds, so the
        // larger record is not read for it.
        PixMap pm;
        std::memcpy(&pm, bm, sizeof pm);
        depth = pm.pixelSize;
        table = pm.pmTable.get();
    }
    const Box bounds = kzplat::raster::BoxOf(bm->bounds);
    if (!IsDepth(depth) || bounds.Empty()) return false;
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // A row must hold its pixels: 10 pixels at 1 bit need 2 bytes, because 1 byte gives 8 bits.
    // The padding that rows often have passes.
    if (int64_t{rowBytes} * 8 < int64_t{width} * depth) return false;
    auto* base = reinterpret_cast<uint8_t*>(bm->baseAddr.get());
    if (!base) return false;
    // The pixels start a live block, or lie inside one (as the bits after a record in a handle).
    size_t available = 0;
    if (kzplat::arena::IsLiveBlock(base))
        available = kzplat::arena::RequestedSize(base);
    else if (!kzplat::arena::FindBlockHolding(base, nullptr, &available))
        return false;
    // The full length of every row is required, the last one included.
    if (available < static_cast<size_t>(int64_t{rowBytes} * height)) return false;
    s.base = base;
    s.rowBytes = rowBytes;
    s.depth = depth;
    s.bounds = bounds;
    s.table = table;
    bitsOnly = depth == 1;
    return true;
}

// " mode n", the tail of a copy's log line.
std::string ModeText(int16_t mode) {
    char tail[16];
    std::snprintf(tail, sizeof tail, " mode %d", mode);
    return tail;
}

// Where a copy may write in `to`: the current port's clip when it lands in the port's own
// pixels, else the destination rectangle; cut to the mask region when one is given. False when
// nothing is to be drawn (a port without pixels, or a mask that is no live region).
bool CopyArea(PortState* p, const Surface& to, const Rect& dstRect, RgnHandle maskRgn,
              bool intoPort, Area& through) {
    // Comparing the base as well catches a map that points to the current port's buffer without
    // being one of its own maps, so the clip holds there too.
    if (intoPort || to.base == p->pixels) {
        Target t;
        if (!TargetOf(p, t)) return false;
        through = t.Clip(kzplat::raster::BoxOf(dstRect));
    } else {
        // A copy into anything else is bounded by the destination rectangle and that surface. If
        // it is another port, that port's clip takes no part.
        through = kzplat::raster::BoxArea(kzplat::raster::BoxOf(dstRect), to.bounds);
    }
    if (maskRgn) {
        std::vector<kzplat::qd::RegionBand> bands;
        // Only the answer counts here: a mask that fails the check must draw nothing, not copy
        // unmasked.
        if (!kzplat::qd::RegionBands(maskRgn, bands)) return false;
        through = kzplat::raster::Meet(through, kzplat::raster::RegionArea(maskRgn, to.bounds));
    }
    return true;
}

// The transfer of a copy in the mode, with the current port's colours.
kzplat::raster::SourceInk CopyInk(const PortState* p, int16_t mode, bool sourceIsBits) {
    kzplat::raster::SourceInk ink;
    ink.mode = mode;
    ink.fore = kzplat::raster::PixelOf(p->fore);
    ink.back = kzplat::raster::PixelOf(p->back);
    ink.op = kzplat::raster::PixelOf(p->opColor);
    ink.sourceIsBits = sourceIsBits;
    return ink;
}

// The copy: clipped to the current port's clip when it lands in the port's own pixels, and
// to the mask region when one is given (a mask that is not a live region draws nothing).
void CopyInto(PortState* p, const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn, bool intoPort) {
    std::string line =
        "CopyBits " + RectText(*srcRect) + " to " + RectText(*dstRect) + ModeText(mode);
    if (maskRgn && kzplat::qd::IsUsableHandle(maskRgn)) {
        Rect bounds{};
        GetRegionBounds(maskRgn, &bounds);
        line += " mask " + RectText(bounds);
    }
    // Logged before the surfaces are resolved, so a copy that ends up drawing nothing still has
    // its line.
    Log(p, line);
    try {
        Surface from, to;
        bool fromBits = false, toBits = false;
        // Both ends are resolved before any pixel moves. toBits is filled but not needed: only the
        // source's being 1-bit changes the transfer.
        if (!SurfaceOfBits(srcBits, from, fromBits) || !SurfaceOfBits(dstBits, to, toBits)) return;
        Area through;
        if (!CopyArea(p, to, *dstRect, maskRgn, intoPort, through)) return;
        kzplat::raster::CopyPixels(from, kzplat::raster::BoxOf(*srcRect), to,
                                   kzplat::raster::BoxOf(*dstRect), through,
                                   CopyInk(p, mode, fromBits));
    } catch (...) {
    }
}

// A copy into a port that records a picture: the source's pixels inside srcRect, as the
// picture holds them. Bits that are no source, or a mask that is no live region, record
// nothing, as they draw nothing.
void RecordBits(PortState* p, const BitMap* srcBits, const Rect& srcRect, const Rect& dstRect,
                int16_t mode, RgnHandle maskRgn) {
    try {
        Surface from;
        bool oneBit = false;
        if (!SurfaceOfBits(srcBits, from, oneBit)) return;
        kzplat::pict::RegionWords mask;
        if (maskRgn) {
            std::vector<kzplat::qd::RegionBand> bands;
            if (!kzplat::qd::RegionBands(maskRgn, bands)) return;
            mask = RegionWordsOf(maskRgn);
            if (mask.empty()) return;
        }
        // Only the pixels that exist are kept, but srcRect is passed on uncut. A srcRect 100 wide
        // over a source 50 wide records 50 columns, and the scale to dstRect stays that of the
        // original call.
        const Box box = kzplat::raster::Meet(kzplat::raster::BoxOf(srcRect), from.bounds);
        if (box.Empty()) return;
        std::vector<uint32_t> pixels;
        pixels.reserve(static_cast<size_t>(int64_t{box.right - box.left} * (box.bottom - box.top)));
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                pixels.push_back(from.Get(x, y));
        // Narrowing loses nothing: the box lies inside srcRect, whose sides are already 16-bit.
        const Rect bounds{static_cast<int16_t>(box.top), static_cast<int16_t>(box.left),
                          static_cast<int16_t>(box.bottom), static_cast<int16_t>(box.right)};
        // A null mask and an empty one differ for the recorder: null records the copy without a
        // mask, while an empty mask records nothing.
        p->picture->Bits(oneBit, bounds, pixels, srcRect, dstRect, mode, maskRgn ? &mask : nullptr,
                         PictureState(p), p->opColor, ClipWords(p));
    } catch (...) {
    }
}

// CopyMask and CopyDeepMask: as CopyInto with a mask of pixels; no bottleneck and no picture.
void CopyMaskInto(PortState* p, const BitMap* srcBits, const BitMap* maskBits,
                  const BitMap* dstBits, const Rect* srcRect, const Rect* maskRect,
                  const Rect* dstRect, int16_t mode, RgnHandle maskRgn, const char* name) {
    Log(p, std::string(name) + " " + RectText(*srcRect) + " mask " + RectText(*maskRect) + " to " +
               RectText(*dstRect) + ModeText(mode));
    try {
        Surface from, mask, to;
        bool fromBits = false, maskIsBits = false, toBits = false;
        if (!SurfaceOfBits(srcBits, from, fromBits) || !SurfaceOfBits(maskBits, mask, maskIsBits) ||
            !SurfaceOfBits(dstBits, to, toBits))
            return;
        Area through;
        // Passes false for intoPort; a copy into the current port's own pixels is still found by
        // its base address and clipped.
        if (!CopyArea(p, to, *dstRect, maskRgn, false, through)) return;
        kzplat::raster::CopyMaskedPixels(
            from, kzplat::raster::BoxOf(*srcRect), mask, kzplat::raster::BoxOf(*maskRect), to,
            kzplat::raster::BoxOf(*dstRect), through, CopyInk(p, mode, fromBits));
    } catch (...) {
    }
}

} // namespace

namespace kzplat::ports {

// The window's place is kept in global, and local coordinates start at 0, 0. Content of top 50,
// left 20, bottom 250, right 320 gives bounds 200 high and 300 wide.
CGrafPtr NewWindowPort(const Rect& content) {
    PortState* p = NewPortState();
    if (!p) return nullptr;
    p->ofWindow = true;
    p->global = Point{content.top, content.left};
    p->bounds = Rect{0, 0, qd::Clamp16(content.bottom - content.top),
                     qd::Clamp16(content.right - content.left)};
    return AsPort(p);
}

void LogDrawing(CGrafPtr port, const std::string& line) {
    Log(Live(port), line);
}

// Returns the former setting so that a caller can put it back. Unlike RecordPort it leaves the
// lines already logged alone; a dead port gives false.
bool SetPortLogging(CGrafPtr port, bool on) {
    PortState* p = Live(port);
    if (!p) return false;
    const bool was = p->recording;
    p->recording = on;
    return was;
}

int16_t PortDepth(CGrafPtr port) {
    const PortState* p = Live(port);
    return p ? p->depth : 32;
}

// Takes pen size, mode and pattern, background, both colours and text mode. The pen's position,
// the fill pattern and the font are not part of it. A dead port gives a default DrawingState.
DrawingState SaveDrawingState(CGrafPtr port) {
    DrawingState d;
    if (const PortState* p = Live(port)) {
        d.penSize = p->penSize;
        d.penMode = p->penMode;
        d.penPat = p->penPat;
        d.bkPat = p->bkPat;
        d.fore = p->fore;
        d.back = p->back;
        d.textMode = p->textMode;
    }
    return d;
}

void RestoreDrawingState(CGrafPtr port, const DrawingState& d) {
    PortState* p = Live(port);
    if (!p) return;
    p->penSize = d.penSize;
    p->penMode = d.penMode;
    p->penPat = d.penPat;
    p->bkPat = d.bkPat;
    p->fore = d.fore;
    p->back = d.back;
    p->textMode = d.textMode;
}

// Only the global corner changes, so local coordinates, clip and pixels stay as they are.
void MoveWindowPort(CGrafPtr port, const Rect& content) {
    if (PortState* p = Live(port); p && p->ofWindow) p->global = Point{content.top, content.left};
}

void ResizeWindowPort(CGrafPtr port, const Rect& content) {
    PortState* p = Live(port);
    if (!p || !p->ofWindow) return;
    p->global = Point{content.top, content.left};
    const int32_t width = int32_t{content.right} - content.left;
    const int32_t height = int32_t{content.bottom} - content.top;
    // The origin is kept and the far corner follows the new size: with the origin's left at 10,
    // content 300 wide puts right at 310.
    p->bounds.bottom = qd::Clamp16(int32_t{p->bounds.top} + height);
    p->bounds.right = qd::Clamp16(int32_t{p->bounds.left} + width);
    // Pixels of another size are made again, white, on the next drawing.
    if (p->pixels && (p->pixelWidth != width || p->pixelHeight != height)) {
        KzLowFree(p->pixels);
        p->pixels = nullptr;
        p->pixelWidth = 0;
        p->pixelHeight = 0;
        // The map handed out to callers must not go on pointing at the freed buffer; the next
        // RefreshBits gives it the new address.
        p->bits.baseAddr.set(nullptr);
    }
}

void DisposeWindowPort(CGrafPtr port) {
    PortState* p = Live(port);
    if (!p || !p->ofWindow) return;
    // Current() falls back to the screen's port from here on. The pointer would otherwise outlive
    // the state.
    if (gCurrent == p) gCurrent = nullptr;
    FreePortState(p);
}

// Back to the state before the first port: no ports, no retired addresses, no current port,
// highlight at its start values.
void Reset() {
    // The memory reset has already taken back every handle the ports held; the pixels and
    // the port blocks are the low arena's.
    for (auto& [block, state] : LivePorts()) {
        if (state->pixels) KzLowFree(state->pixels);
        KzLowFree(const_cast<void*>(block));
    }
    // This also drops any open recorder. A recorder frees no handle, so it does not touch the
    // memory that was taken back.
    LivePorts().clear();
    RetiredBits().clear();
    kzplat::glyphs::Reset();
    gScreenPort = nullptr;
    gCurrent = nullptr;
    gCurrentDevice = nullptr;
    gHiliteMode = kHiliteModeStart;
    gHiliteRGB = kHiliteStart;
}

// Not a pure query: a port that was never drawn in gets its white buffer here. False means a dead
// port, or one without room for pixels.
bool PortPixels(CGrafPtr port, raster::Surface& out) {
    PortState* p = Live(port);
    if (!p) return false;
    out = SurfaceOf(p);
    return out.Valid();
}

// The handle is dereferenced to reach the map; a world's map is then recognised by that address,
// and others are checked like any caller's map.
bool PixMapPixels(PixMapHandle pm, raster::Surface& out) {
    if (!pm || !kzplat::qd::IsUsableHandle(pm)) return false;
    bool bitsOnly = false;
    return SurfaceOfBits(reinterpret_cast<const BitMap*>(*pm), out, bitsOnly);
}

// Only the recorder is dropped. The port then no longer counts as having an open picture, and
// ClosePicture does nothing there.
void AbandonPicture(const void* picture) {
    for (auto& [block, state] : LivePorts())
        if (state->picture && state->picture->Records(picture)) state->picture.reset();
}

} // namespace kzplat::ports

extern "C" {

CGrafPtr CreateNewPort(void) {
    return AsPort(NewPortState());
}

void DisposePort(CGrafPtr port) {
    PortState* p = Live(port);
    // The screen's port stays; a window's port goes with its window.
    if (!p || p == gScreenPort || p->ofWindow || p->world) return;
    if (gCurrent == p) gCurrent = nullptr;
    FreePortState(p);
}

Boolean IsValidPort(CGrafPtr port) {
    return Live(port) != nullptr;
}

void GetPort(GrafPtr* port) {
    if (port) *port = AsPort(Current());
}

// A dead port leaves the current one in place. The current device is not touched, which is the
// difference from SetGWorld.
void SetPort(GrafPtr port) {
    if (PortState* p = Live(port)) gCurrent = p;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port) *port = AsPort(Current());
    // No device set means the main device, so the caller does not get null for that.
    if (gdh) *gdh = gCurrentDevice ? gCurrentDevice : GetMainDevice();
}

// Port and device change together, and neither does when the port is dead.
void SetGWorld(CGrafPtr port, GDHandle gdh) {
    PortState* p = Live(port);
    if (!p) return;
    gCurrent = p;
    gCurrentDevice = gdh;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    PortState* p = Live(port);
    if (!p || !rect) return rect;
    *rect = p->bounds;
    return rect;
}

// Renames the coordinates and moves no pixel: bounds of 0, 0, 100, 200 (top, left, bottom, right)
// become 10, 30, 110, 230 after SetOrigin(30, 10). Clip and pen keep their numbers, so they lie
// elsewhere on the pixels afterwards.
void SetOrigin(int16_t h, int16_t v) {
    PortState* p = Current();
    if (!p) return;
    OffsetRect(&p->bounds, static_cast<int16_t>(h - p->bounds.left),
               static_cast<int16_t>(v - p->bounds.top));
}

void GlobalToLocal(Point* pt) {
    Convert(pt, 1);
}

void LocalToGlobal(Point* pt) {
    Convert(pt, -1);
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    // Nothing covers a port here, so its visible region is its whole bounds.
    if (PortState* p = Live(port)) RectRgn(visRgn, &p->bounds);
    return visRgn;
}

// Fills the caller's region with a copy, so changing it later does not change the port's clip.
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn) {
    PortState* p = Live(port);
    if (!p) return clipRgn;
    if (p->clipRgn)
        CopyRgn(p->clipRgn, clipRgn);
    else
        RectRgn(clipRgn, &p->clip);
    return clipRgn;
}

void ClipRect(const Rect* r) {
    if (!r) return;
    PortState* p = Current();
    p->clip = *r;
    // The rectangle replaces a region set by SetClip; a null clipRgn is what makes the other code
    // use clip.
    if (p->clipRgn) DisposeRgn(p->clipRgn);
    p->clipRgn = nullptr;
}

// Works on a copy and swaps it in only when it is complete, so a failure leaves the old clip in
// force. The caller keeps its own region.
void SetClip(RgnHandle rgn) {
    PortState* p = Current();
    RgnHandle copy = NewRgn();
    if (!copy) return;
    CopyRgn(rgn, copy);
    if (const OSErr err = QDError(); err != noErr) {
        DisposeRgn(copy);
        // Set after DisposeRgn, so that the error of the failed copy is the one the caller finds.
        kzplat::qd::SetError(err);
        return;
    }
    Rect bounds{};
    GetRegionBounds(copy, &bounds);
    if (p->clipRgn) DisposeRgn(p->clipRgn);
    p->clipRgn = copy;
    // Kept beside the region as its bounds; ClipWords falls back on it when the region's handle is
    // no longer usable.
    p->clip = bounds;
    kzplat::qd::SetError(noErr);
}

void GetClip(RgnHandle rgn) {
    PortState* p = Current();
    if (p->clipRgn)
        CopyRgn(p->clipRgn, rgn);
    else
        RectRgn(rgn, &p->clip);
}

Boolean IsPortPictureBeingDefined(CGrafPtr port) {
    PortState* p = Live(port);
    return p && p->picture;
}

PicHandle OpenPicture(const Rect* picFrame) {
    PortState* p = Current();
    // A port records one picture at a time: a second open fails with paramErr, and the first goes
    // on.
    if (!picFrame || p->picture) {
        kzplat::qd::SetError(paramErr);
        return nullptr;
    }
    p->picture = kzplat::pict::Recorder::Open(*picFrame);
    kzplat::qd::SetError(p->picture ? noErr : memFullErr);
    // The handle is the caller's from now on. It holds an empty picture until ClosePicture writes
    // the recorded opcodes into it.
    return p->picture ? p->picture->Picture() : nullptr;
}

void ClosePicture(void) {
    PortState* p = Current();
    if (!p->picture) return;
    // The result is taken before the recorder is dropped and reported last. The recording ends
    // even when Close fails.
    const OSErr err = p->picture->Close();
    p->picture.reset();
    kzplat::qd::SetError(err);
}

void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle) {
    PortState* p = Current();
    if (!p->picture) return;
    kzplat::qd::SetError(p->picture->Comment(kind, dataSize, dataHandle));
}

Boolean QDIsPortBuffered(CGrafPtr port) {
    PortState* p = Live(port);
    return p && p->buffered;
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
    PortState* p = Live(port);
    if (!p || !p->buffered) return;
    // Only a buffered port counts and logs a flush. Drawing goes straight to the pixels here, so
    // there is nothing to copy.
    ++p->flushes;
    Log(p, "QDFlushPortBuffer");
}

uint8_t LMGetHiliteMode(void) {
    return gHiliteMode;
}

void LMSetHiliteMode(uint8_t value) {
    // Clearing the highlight bit through this arms the next inversion; TakeHilite sets the bit
    // again.
    gHiliteMode = value;
}

void LMGetHiliteRGB(RGBColor* color) {
    if (color) *color = gHiliteRGB;
}

void LMSetHiliteRGB(const RGBColor* color) {
    if (color) gHiliteRGB = *color;
}

Pattern* GetQDGlobalsDarkGray(Pattern* result) {
    // Six of the eight bits in each row are set, and the odd rows are shifted, so three quarters
    // of the pixels take the fore colour.
    return FillPattern(result, 0x77, 0xDD);
}
Pattern* GetQDGlobalsLightGray(Pattern* result) {
    // Two bits in eight, shifted on odd rows: one quarter of the pixels.
    return FillPattern(result, 0x88, 0x22);
}
Pattern* GetQDGlobalsGray(Pattern* result) {
    // Alternating bits that swap on odd rows: a checkerboard with half of the pixels set.
    return FillPattern(result, 0xAA, 0x55);
}
Pattern* GetQDGlobalsBlack(Pattern* result) {
    return FillPattern(result, 0xFF, 0xFF);
}
Pattern* GetQDGlobalsWhite(Pattern* result) {
    return FillPattern(result, 0x00, 0x00);
}

void MoveTo(int16_t h, int16_t v) {
    // A Point takes v first, the reverse of the parameters.
    Current()->pen = Point{v, h};
}

void TextFont(int16_t font) {
    Current()->font = font;
}

void TextSize(int16_t size) {
    // Stored as given; zero or less means the default size wherever the size is used for
    // measuring.
    Current()->size = size;
}

void TextFace(StyleParameter face) {
    Current()->face = static_cast<Style>(face);
}

Point* GetPortPenLocation(CGrafPtr port, Point* penLocation) {
    PortState* p = Live(port);
    // The caller's point stays as it was when the port is dead, and the pointer is returned in
    // either case.
    if (p && penLocation) *penLocation = p->pen;
    return penLocation;
}

int16_t GetPortTextFont(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->font : 0;
}

int16_t GetPortTextSize(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->size : 0;
}

int16_t GetPortTextMode(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->textMode : int16_t(srcOr);
}

Style GetPortTextFace(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->face : Style{normal};
}

void PenSize(int16_t width, int16_t height) {
    Current()->penSize = Point{height, width};
}

void PenMode(int16_t mode) {
    // Any value is stored. PaintVerb decides when drawing whether the mode means something.
    Current()->penMode = mode;
}

void PenPat(const Pattern* pat) {
    if (pat) Current()->penPat = *pat;
}

// Resets size, mode and pattern only; the pen's position and the colours stay.
void PenNormal(void) {
    PortState* p = Current();
    p->penSize = Point{1, 1};
    p->penMode = patCopy;
    GetQDGlobalsBlack(&p->penPat);
}

void GetPenState(PenState* pnState) {
    if (!pnState) return;
    const PortState* p = Current();
    pnState->pnLoc = p->pen;
    pnState->pnSize = p->penSize;
    pnState->pnMode = p->penMode;
    pnState->pnPat = p->penPat;
}

void SetPenState(const PenState* pnState) {
    if (!pnState) return;
    PortState* p = Current();
    p->pen = pnState->pnLoc;
    p->penSize = pnState->pnSize;
    p->penMode = pnState->pnMode;
    p->penPat = pnState->pnPat;
}

void ForeColor(int32_t color) {
    PortState* p = Current();
    // An unknown code gives black here and white in BackColor, the colours a new port starts with.
    if (!OldColor(color, &p->fore)) p->fore = RGBColor{0, 0, 0};
}

void BackColor(int32_t color) {
    PortState* p = Current();
    if (!OldColor(color, &p->back)) p->back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void RGBForeColor(const RGBColor* color) {
    if (color) Current()->fore = *color;
}

void RGBBackColor(const RGBColor* color) {
    if (color) Current()->back = *color;
}

void GetForeColor(RGBColor* color) {
    if (color) *color = Current()->fore;
}

void GetBackColor(RGBColor* color) {
    if (color) *color = Current()->back;
}

void BackPat(const Pattern* pat) {
    if (pat) Current()->bkPat = *pat;
}

void TextMode(int16_t mode) {
    Current()->textMode = mode;
}

// All characters have the same advance, so the bytes are not looked at and firstByte is only
// checked. Five bytes at size 12 bold give 5 * 9 = 45; a result past 32767 is clamped.
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    if (!textBuf || byteCount <= 0 || firstByte < 0) return 0;
    const PortState* p = Current();
    return kzplat::qd::Clamp16(int64_t{byteCount} * kzplat::qd::CharAdvance(p->size, p->face));
}

int16_t StringWidth(ConstStr255Param s) {
    // The first byte of the string is its length and the text starts at index 1.
    return s ? TextWidth(s, 1, s[0]) : 0;
}

void GetFontInfo(FontInfo* info) {
    if (!info) return;
    const PortState* p = Current();
    const int16_t s = p->size > 0 ? p->size : GetDefFontSize();
    info->ascent = s;
    // About a quarter of the size: 12 gives 14 / 4 = 3. With an ascent of 12 a line is then 15
    // high, as the leading is 0.
    info->descent = static_cast<int16_t>((s + 2) / 4);
    info->widMax = static_cast<int16_t>(kzplat::qd::CharAdvance(s, p->face));
    info->leading = 0;
}

// --- the rectangle bottleneck and the six shapes ---

void SetStdCProcs(CQDProcs* procs) {
    if (!procs) return;
    *procs = CQDProcs{};
    // These two are the procedures the drawing code here calls; the rest of the record stays null.
    procs->rectProc = StdRect;
    procs->bitsProc = StdBits;
}

void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs) {
    if (PortState* p = Live(port)) p->procs = procs;
}

CQDProcsPtr GetPortGrafProcs(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->procs : nullptr;
}

// The default rectangle procedure, and the one place where rectangles are logged, recorded and
// drawn. A custom procedure can call it for the normal drawing.
void StdRect(GrafVerb verb, const Rect* r) {
    if (!r || !IsVerb(verb)) return;
    PortState* p = Current();
    // The && leaves the highlight bit alone for the other verbs, so it waits for the next
    // inversion.
    const bool hilite = verb == invert && TakeHilite();
    Log(p, std::string(VerbName(verb)) + "Rect " + RectText(*r) + VerbState(p, verb, hilite));
    if (p->picture) {
        // A rectangle's inversion has its own recorder call because the highlight must be written
        // in front of it.
        if (verb == invert)
            p->picture->Invert(*r, hilite, ClipWords(p));
        else
            p->picture->Shape(kzplat::pict::ShapeKind::Rect, verb, *r, PictureState(p),
                              ClipWords(p));
    }
    const Box box = kzplat::raster::BoxOf(*r);
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        Area all = kzplat::raster::BoxArea(box, limit);
        // A frame is the box less the box inset by the pen, so it lies wholly inside the
        // rectangle: 10 by 6 with a pen of 1 by 1 leaves out an inner 8 by 4.
        if (v != frame) return all;
        return kzplat::raster::Minus(
            all, kzplat::raster::BoxArea(Inset(box, p->penSize.h, p->penSize.v), limit));
    });
}

// Through the port's rectangle procedure.
static void RectVerb(GrafVerb verb, const Rect* r) {
    if (!r) return;
    PortState* p = Current();
    // An installed procedure takes over completely, log and picture included. It should draw
    // through StdRect, as FrameRect and the other verbs would come back here.
    if (p->procs && p->procs->rectProc)
        p->procs->rectProc(verb, r);
    else
        StdRect(verb, r);
}

void FrameRect(const Rect* r) {
    RectVerb(frame, r);
}
void PaintRect(const Rect* r) {
    RectVerb(paint, r);
}
void EraseRect(const Rect* r) {
    RectVerb(erase, r);
}
void InvertRect(const Rect* r) {
    RectVerb(invert, r);
}
void FillRect(const Rect* r, const Pattern* pat) {
    if (!r || !pat) return;
    // The pattern is stored in the port, where the rectangle procedure finds it, and it stays
    // there after the call.
    Current()->fillPat = *pat;
    RectVerb(fill, r);
}

} // extern "C"

namespace {

// Ovals have no bottleneck: this logs, records and draws directly, in the same order as StdRect.
void OvalVerb(GrafVerb verb, const Rect* r) {
    if (!r) return;
    PortState* p = Current();
    const bool hilite = verb == invert && TakeHilite();
    Log(p, std::string(VerbName(verb)) + "Oval " + RectText(*r) + VerbState(p, verb, hilite));
    if (p->picture)
        p->picture->Shape(kzplat::pict::ShapeKind::Oval, verb, *r, PictureState(p), ClipWords(p));
    const Box box = kzplat::raster::BoxOf(*r);
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        Area all = kzplat::raster::OvalArea(box, limit);
        if (v != frame) return all;
        return kzplat::raster::Minus(
            all, kzplat::raster::OvalArea(Inset(box, p->penSize.h, p->penSize.v), limit));
    });
}

void RoundRectVerb(GrafVerb verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    if (!r) return;
    PortState* p = Current();
    const bool hilite = verb == invert && TakeHilite();
    char oval[32];
    std::snprintf(oval, sizeof oval, " oval %d,%d", ovalWidth, ovalHeight);
    Log(p, std::string(VerbName(verb)) + "RoundRect " + RectText(*r) + oval +
               VerbState(p, verb, hilite));
    if (p->picture)
        p->picture->RoundRect(verb, *r, ovalWidth, ovalHeight, PictureState(p), ClipWords(p));
    const Box box = kzplat::raster::BoxOf(*r);
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        Area all = kzplat::raster::RoundRectArea(box, ovalWidth, ovalHeight, limit);
        if (v != frame) return all;
        const int32_t ph = p->penSize.h, pv = p->penSize.v;
        return kzplat::raster::Minus(
            all, kzplat::raster::RoundRectArea(Inset(box, ph, pv), ovalWidth - 2 * ph,
                                               ovalHeight - 2 * pv, limit));
    });
}

// The angles go unchanged to the log, the picture and the wedge, so the three agree on the same
// arc.
void ArcVerb(GrafVerb verb, const Rect* r, int16_t startAngle, int16_t arcAngle) {
    if (!r) return;
    PortState* p = Current();
    const bool hilite = verb == invert && TakeHilite();
    char angles[40];
    std::snprintf(angles, sizeof angles, " angles %d,%d", startAngle, arcAngle);
    Log(p,
        std::string(VerbName(verb)) + "Arc " + RectText(*r) + angles + VerbState(p, verb, hilite));
    if (p->picture) p->picture->Arc(verb, *r, startAngle, arcAngle, PictureState(p), ClipWords(p));
    const Box box = kzplat::raster::BoxOf(*r);
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        Area wedge = kzplat::raster::WedgeArea(box, startAngle, arcAngle, limit);
        if (v != frame) return wedge;
        // The arc of the oval's frame, not the wedge's sides.
        return kzplat::raster::Minus(
            wedge, kzplat::raster::OvalArea(Inset(box, p->penSize.h, p->penSize.v), limit));
    });
}

// The points of a live polygon whose size agrees with its handle; false otherwise.
bool PolygonPoints(PolyHandle poly, std::vector<Point>& points, Rect* bounds) {
    if (!poly || !kzplat::qd::IsUsableHandle(poly)) return false;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(poly));
    if (bytes < kPolyHeaderSize) return false;
    const MacPolygon* head = *poly;
    // The points must fill whole groups of four bytes: a size of 22 means (22 - 10) / 4 = 3
    // points, while 24 leaves 2 bytes over and is refused.
    if (head->polySize < kPolyHeaderSize || head->polySize > bytes ||
        (head->polySize - kPolyHeaderSize) % 4)
        return false;
    const size_t count = static_cast<size_t>((head->polySize - kPolyHeaderSize) / 4);
    const auto* bytesAt = reinterpret_cast<const uint8_t*>(head) + kPolyHeaderSize;
    // The points are copied out, so the drawing does not depend on the handle staying where it is.
    // A polygon of just the header gives no points and is still valid.
    points.resize(count);
    if (count) std::memcpy(points.data(), bytesAt, count * sizeof(Point));
    if (bounds) *bounds = head->polyBBox;
    return true;
}

void PolyVerb(GrafVerb verb, PolyHandle poly) {
    std::vector<Point> points;
    Rect bounds{};
    try {
        // Checked first: a polygon that fails is neither logged nor recorded, and an armed
        // highlight stays armed.
        if (!PolygonPoints(poly, points, &bounds)) return;
    } catch (...) {
        return;
    }
    PortState* p = Current();
    const bool hilite = verb == invert && TakeHilite();
    Log(p, std::string(VerbName(verb)) + "Poly " + RectText(bounds) + VerbState(p, verb, hilite));
    if (p->picture) p->picture->Polygon(verb, bounds, points, PictureState(p), ClipWords(p));
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        if (v != frame) return kzplat::raster::PolygonArea(points, limit);
        // The pen along each side, as the lines were drawn.
        Area out;
        // n points give n - 1 sides. No side is added from the last point to the first, so a frame
        // is closed only if the points are; fewer than two draw nothing.
        for (size_t k = 0; k + 1 < points.size(); ++k)
            out = kzplat::raster::Join(
                out, kzplat::raster::LineArea(points[k].h, points[k].v, points[k + 1].h,
                                              points[k + 1].v, p->penSize.h, p->penSize.v, limit));
        return out;
    });
}

void RgnVerb(GrafVerb verb, RgnHandle rgn) {
    std::vector<kzplat::qd::RegionBand> bands;
    // A region that is not valid stops here, before the highlight bit is taken or a line is
    // logged.
    if (!kzplat::qd::RegionBands(rgn, bands)) return;
    PortState* p = Current();
    const bool hilite = verb == invert && TakeHilite();
    Rect bounds{};
    GetRegionBounds(rgn, &bounds);
    Log(p, std::string(VerbName(verb)) + "Rgn " + RectText(bounds) + VerbState(p, verb, hilite));
    if (p->picture) p->picture->Region(verb, RegionWordsOf(rgn), PictureState(p), ClipWords(p));
    DrawArea(p, verb, hilite, [&](const Box& limit, GrafVerb v) {
        Area all = kzplat::raster::RegionArea(rgn, limit);
        if (v != frame) return all;
        RgnHandle inner = NewRgn();
        if (!inner) return all;
        // InsetRgn changes the region it is given, so it works on a copy and the caller's region
        // stays whole.
        CopyRgn(rgn, inner);
        InsetRgn(inner, p->penSize.h, p->penSize.v);
        Area ring = kzplat::raster::Minus(all, kzplat::raster::RegionArea(inner, limit));
        DisposeRgn(inner);
        return ring;
    });
}

} // namespace

extern "C" {

void FrameOval(const Rect* r) {
    OvalVerb(frame, r);
}
void PaintOval(const Rect* r) {
    OvalVerb(paint, r);
}
void EraseOval(const Rect* r) {
    OvalVerb(erase, r);
}
void InvertOval(const Rect* r) {
    OvalVerb(invert, r);
}
void FillOval(const Rect* r, const Pattern* pat) {
    if (!r || !pat) return;
    Current()->fillPat = *pat;
    OvalVerb(fill, r);
}

void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    RoundRectVerb(frame, r, ovalWidth, ovalHeight);
}
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    RoundRectVerb(paint, r, ovalWidth, ovalHeight);
}
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    RoundRectVerb(erase, r, ovalWidth, ovalHeight);
}
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
    RoundRectVerb(invert, r, ovalWidth, ovalHeight);
}
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat) {
    if (!r || !pat) return;
    Current()->fillPat = *pat;
    RoundRectVerb(fill, r, ovalWidth, ovalHeight);
}

void FrameArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
    ArcVerb(frame, r, startAngle, arcAngle);
}
void PaintArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
    ArcVerb(paint, r, startAngle, arcAngle);
}
void EraseArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
    ArcVerb(erase, r, startAngle, arcAngle);
}
void InvertArc(const Rect* r, int16_t startAngle, int16_t arcAngle) {
    ArcVerb(invert, r, startAngle, arcAngle);
}
void FillArc(const Rect* r, int16_t startAngle, int16_t arcAngle, const Pattern* pat) {
    if (!r || !pat) return;
    Current()->fillPat = *pat;
    ArcVerb(fill, r, startAngle, arcAngle);
}

void FramePoly(PolyHandle poly) {
    PolyVerb(frame, poly);
}
void PaintPoly(PolyHandle poly) {
    PolyVerb(paint, poly);
}
void ErasePoly(PolyHandle poly) {
    PolyVerb(erase, poly);
}
void InvertPoly(PolyHandle poly) {
    PolyVerb(invert, poly);
}
void FillPoly(PolyHandle poly, const Pattern* pat) {
    if (!pat) return;
    Current()->fillPat = *pat;
    PolyVerb(fill, poly);
}

void FrameRgn(RgnHandle rgn) {
    RgnVerb(frame, rgn);
}
void PaintRgn(RgnHandle rgn) {
    RgnVerb(paint, rgn);
}
void EraseRgn(RgnHandle rgn) {
    RgnVerb(erase, rgn);
}
void InvertRgn(RgnHandle rgn) {
    RgnVerb(invert, rgn);
}
void FillRgn(RgnHandle rgn, const Pattern* pat) {
    if (!pat) return;
    Current()->fillPat = *pat;
    RgnVerb(fill, rgn);
}

// --- polygons ---

PolyHandle OpenPoly(void) {
    PortState* p = Current();
    if (p->polygon) return nullptr; // one at a time
    // Only the header is made now. The caller gets the handle at once, and until ClosePoly it
    // reads as a polygon without points.
    Handle h = NewHandle(kPolyHeaderSize);
    if (!h) return nullptr;
    auto* head = reinterpret_cast<MacPolygon*>(*h);
    head->polySize = kPolyHeaderSize;
    head->polyBBox = Rect{0, 0, 0, 0};
    p->polygon = reinterpret_cast<PolyHandle>(h);
    p->polyPoints.clear();
    return p->polygon;
}

void ClosePoly(void) {
    PortState* p = Current();
    if (!p->polygon) return;
    PolyHandle poly = p->polygon;
    // Cleared before anything can fail, so LineTo draws again whatever happens below.
    p->polygon = nullptr;
    // The caller has had the handle since OpenPoly and may have disposed of it.
    if (!kzplat::qd::IsUsableHandle(poly)) return;
    // The size must fit the polygon's 16-bit size field: at most (32767 - 10) / 4 = 8189 points,
    // 32766 bytes. Points beyond that are left out.
    const size_t count = std::min<size_t>(p->polyPoints.size(), (0x7FFF - kPolyHeaderSize) / 4);
    const auto size = static_cast<Size>(kPolyHeaderSize + count * sizeof(Point));
    SetHandleSize(reinterpret_cast<Handle>(poly), size);
    if (MemError() != noErr) return; // the polygon stays empty
    Rect bounds{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const Point& pt = p->polyPoints[i];
        // The first point starts the box, since starting from 0, 0 would pull the origin into it.
        // Points h 10, v 20 and h 30, v 5 give top 5, left 10, bottom 20, right 30.
        if (i == 0) bounds = Rect{pt.v, pt.h, pt.v, pt.h};
        bounds.top = std::min(bounds.top, pt.v);
        bounds.left = std::min(bounds.left, pt.h);
        bounds.bottom = std::max(bounds.bottom, pt.v);
        bounds.right = std::max(bounds.right, pt.h);
    }
    // Dereferenced only now, as the resize may have moved the block.
    auto* head = *poly;
    head->polySize = static_cast<int16_t>(size);
    head->polyBBox = bounds;
    if (count)
        std::memcpy(reinterpret_cast<uint8_t*>(head) + kPolyHeaderSize, p->polyPoints.data(),
                    count * sizeof(Point));
    p->polyPoints.clear();
}

void KillPoly(PolyHandle poly) {
    if (!poly || !kzplat::arena::FindMasterCell(poly)) return;
    // A polygon that is still open in some port is forgotten there first, so that ClosePoly does
    // not write to the disposed handle.
    for (auto& [block, state] : LivePorts())
        if (state->polygon == poly) state->polygon = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(poly));
}

// Moves the points and the box, not the size. A polygon that PolygonPoints refuses is left
// unchanged.
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
    std::vector<Point> points;
    Rect bounds{};
    try {
        if (!PolygonPoints(poly, points, &bounds)) return;
    } catch (...) {
        return;
    }
    using kzplat::qd::Clamp16;
    for (Point& pt : points)
        pt = Point{Clamp16(int32_t{pt.v} + dv), Clamp16(int32_t{pt.h} + dh)};
    OffsetRect(&bounds, dh, dv);
    (*poly)->polyBBox = bounds;
    if (!points.empty())
        std::memcpy(reinterpret_cast<uint8_t*>(*poly) + kPolyHeaderSize, points.data(),
                    points.size() * sizeof(Point));
}

// --- lines ---

void LineTo(int16_t h, int16_t v) {
    PortState* p = Current();
    const Point from = p->pen;
    // The pen moves whether or not anything is drawn: while a polygon is open, with a pen of no
    // size, or with no pixels.
    p->pen = Point{v, h};
    if (p->polygon) {
        try {
            // The first line also gives its starting point. MoveTo(0, 0), LineTo(10, 0),
            // LineTo(10, 10) gathers three points.
            if (p->polyPoints.empty()) p->polyPoints.push_back(from);
            p->polyPoints.push_back(p->pen);
        } catch (...) {
        }
        // While a polygon is open its lines only gather points: nothing is logged, recorded in a
        // picture or drawn.
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "LineTo %d,%d from %d,%d ", h, v, from.h, from.v);
    Log(p, text + PenText(p));
    if (p->picture) p->picture->Line(from, p->pen, PictureState(p), ClipWords(p));
    DrawArea(p, paint, false, [&](const Box& limit, GrafVerb) {
        // Lines go through DrawArea as paint, which skips its test of the pen, so the test is made
        // here.
        if (!PenDraws(p)) return Area{};
        return kzplat::raster::LineArea(from.h, from.v, h, v, p->penSize.h, p->penSize.v, limit);
    });
}

void Line(int16_t dh, int16_t dv) {
    const Point pen = Current()->pen;
    // The target is clamped to 16 bits, so a step past the edge stops at 32767 or -32768 and does
    // not wrap.
    LineTo(kzplat::qd::Clamp16(int32_t{pen.h} + dh), kzplat::qd::Clamp16(int32_t{pen.v} + dv));
}

void Move(int16_t dh, int16_t dv) {
    PortState* p = Current();
    p->pen = Point{kzplat::qd::Clamp16(int32_t{p->pen.v} + dv),
                   kzplat::qd::Clamp16(int32_t{p->pen.h} + dh)};
}

void GetPen(Point* pt) {
    if (pt) *pt = Current()->pen;
}

void OpColor(const RGBColor* color) {
    if (color) Current()->opColor = *color;
}

RGBColor* GetPortOpColor(CGrafPtr port, RGBColor* color) {
    if (!color) return color;
    const PortState* p = Live(port);
    *color = p ? p->opColor : RGBColor{0, 0, 0};
    return color;
}

void HiliteColor(const RGBColor* color) {
    if (color) gHiliteRGB = *color;
}

// --- scrolling ---

void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
    if (!r) return;
    PortState* p = Current();
    char by[32];
    std::snprintf(by, sizeof by, " by %d,%d ", dh, dv);
    Log(p, "ScrollRect " + RectText(*r) + by + EraseText(p));
    Target t;
    if (!EmptyRect(r) && TargetOf(p, t)) {
        try {
            const Box box = kzplat::raster::BoxOf(*r);
            // The part of the rectangle that may be written. Both the shifted pixels and the fill
            // stay inside it.
            const Area inside =
                kzplat::raster::Meet(kzplat::raster::BoxArea(box, t.limit), t.Clip(box));
            Box moved = box;
            moved.left += dh, moved.right += dh, moved.top += dv, moved.bottom += dv;
            // The part that receives shifted pixels. For a rectangle from 0 to 100 across and dh
            // 30 it is 30 to 100; inside less kept, 0 to 30, gets the background.
            const Area kept = kzplat::raster::Meet(inside, kzplat::raster::BoxArea(moved, t.limit));
            // This ink is built here and not by CopyInk, so the port's colours and op colour play
            // no part in the shift.
            kzplat::raster::SourceInk copy;
            copy.mode = srcCopy;
            copy.back = kWhitePixel;
            kzplat::raster::CopyPixels(t.surface, box, t.surface, moved, kept, copy);
            kzplat::raster::PaintPattern(t.surface, kzplat::raster::Minus(inside, kept),
                                         PenInk(p, patCopy, p->bkPat));
        } catch (...) {
        }
    }
    if (!updateRgn || !kzplat::qd::IsUsableHandle(updateRgn)) return;
    Rect moved = *r;
    OffsetRect(&moved, dh, dv);
    Rect kept{};
    SectRect(&moved, r, &kept);
    RgnHandle keptRgn = NewRgn();
    if (!keptRgn) return;
    RectRgn(updateRgn, r);
    RectRgn(keptRgn, &kept);
    // What is left of the rectangle after taking away its overlap with its own shifted copy. A
    // shift as large as the rectangle leaves no overlap, and all of it needs an update.
    DiffRgn(updateRgn, keptRgn, updateRgn);
    DisposeRgn(keptRgn);
}

// --- bits ---

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    PortState* p = Live(port);
    if (!p) return nullptr;
    RefreshBits(p);
    // The pointer stays the same for the port's life, and CopyBits knows the port by it. Disposing
    // of the port puts the address among the retired ones.
    return reinterpret_cast<const BitMap*>(&p->bits);
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
    if (!srcBits || !dstBits || !srcRect || !dstRect) return;
    PortState* p = Current();
    // Into the current port's own bits, the copy goes through its bits procedure.
    if (dstBits == reinterpret_cast<const BitMap*>(&p->bits) ||
        (p->world && p->pixMap && kzplat::qd::IsUsableHandle(p->pixMap) &&
         dstBits == reinterpret_cast<const BitMap*>(*p->pixMap))) {
        if (p->procs && p->procs->bitsProc)
            p->procs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
        else
            StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    // Other destinations skip the bits procedure and the open picture.
    CopyInto(p, srcBits, dstBits, srcRect, dstRect, mode, maskRgn, false);
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect) {
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) return;
    CopyMaskInto(Current(), srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy,
                 nullptr, "CopyMask");
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn) {
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) return;
    CopyMaskInto(Current(), srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, mode, maskRgn,
                 "CopyDeepMask");
}

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
             RgnHandle maskRgn) {
    if (!srcBits || !srcRect || !dstRect) return;
    PortState* p = Current();
    // Brings the map up to date and makes the pixels, as a custom procedure may get here without
    // any map having been asked for.
    RefreshBits(p);
    // Recorded before the copy is made: when the source is the port itself, the copy may overwrite
    // the pixels to be recorded.
    if (p->picture) RecordBits(p, srcBits, *srcRect, *dstRect, mode, maskRgn);
    CopyInto(p, srcBits, reinterpret_cast<const BitMap*>(&p->bits), srcRect, dstRect, mode, maskRgn,
             true);
}

// --- text ---

void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
    // Returns before the log, so an empty text leaves no line and does not move the pen.
    if (!textBuf || byteCount <= 0 || firstByte < 0) return;
    PortState* p = Current();
    const char* bytes = static_cast<const char*>(textBuf) + firstByte;
    const std::string text(bytes, static_cast<size_t>(byteCount));
    char tail[96];
    std::snprintf(tail, sizeof tail, "\" at %d,%d font %d size %d face %d", p->pen.h, p->pen.v,
                  p->font, p->size, p->face);
    Log(p, "DrawText \"" + text + tail);
    if (p->picture)
        p->picture->Text(p->pen, text.data(), byteCount, p->font, p->size, p->face, p->textMode,
                         PictureState(p), ClipWords(p));
    Target t;
    if (TargetOf(p, t)) {
        kzplat::glyphs::TextInk ink;
        ink.size = p->size;
        ink.face = p->face;
        ink.mode = p->textMode;
        ink.fore = kzplat::raster::PixelOf(p->fore);
        ink.back = kzplat::raster::PixelOf(p->back);
        try {
            // The clip is built for the whole limit, unlike for shapes, because the reach of the
            // text is not worked out here.
            kzplat::glyphs::DrawRun(t.surface, t.Clip(t.limit), p->pen.h, p->pen.v, bytes,
                                    byteCount, ink);
        } catch (...) {
        }
    }
    // The pen advances even when nothing could be drawn, so the next text follows on: 5 characters
    // of plain size 12 move it by 5 * 8 = 40.
    p->pen.h = kzplat::qd::Clamp16(p->pen.h +
                                   int64_t{byteCount} * kzplat::qd::CharAdvance(p->size, p->face));
}

void DrawString(ConstStr255Param s) {
    if (s) DrawText(s, 1, s[0]);
}

void DrawChar(CharParameter ch) {
    // Only the low byte of the parameter is drawn.
    const char c = static_cast<char>(ch);
    DrawText(&c, 0, 1);
}

int16_t CharWidth(CharParameter) {
    const PortState* p = Current();
    // The same for every character, which is why the parameter has no name.
    return kzplat::qd::Clamp16(kzplat::qd::CharAdvance(p->size, p->face));
}

// --- offscreen worlds ---

static PortState* LiveWorld(GWorldPtr world) {
    PortState* p = Live(world);
    // An ordinary port gives null, so the world calls do nothing when they are handed one.
    return p && p->world ? p : nullptr;
}

// Compares handles without dereferencing them, so a disposed handle can be asked about. Null means
// that the map belongs to no live world.
static PortState* WorldOfPixMap(PixMapHandle pm) {
    if (!pm) return nullptr;
    for (auto& [block, state] : LivePorts())
        if (state->world && state->pixMap == pm) return state.get();
    return nullptr;
}

QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags) {
    if (!offscreenGWorld) return paramErr;
    *offscreenGWorld = nullptr;
    if (!boundsRect) return paramErr;
    const int16_t depth = pixelDepth == 0 ? kKzScreenDepth : pixelDepth;
    const int32_t width = int32_t{boundsRect->right} - boundsRect->left;
    const int32_t height = int32_t{boundsRect->bottom} - boundsRect->top;
    if (!IsDepth(depth) || !FitsPixelBuffer(width, height)) return paramErr;
    const int32_t rowBytes = kzplat::raster::RowBytesFor(width, depth);
    // The row length must fit the bits that a pixel map leaves for it beside the flag, a tighter
    // limit at depth 32 than the buffer's own.
    if (rowBytes > kRowBytesMask) return paramErr;
    PortState* w = NewPortState();
    if (!w) return memFullErr;
    w->world = true;
    w->bounds = *boundsRect;
    w->pixels = static_cast<uint8_t*>(KzLowAlloc(static_cast<size_t>(int64_t{rowBytes} * height)));
    // The handle is asked for only when the pixels were had, so one test covers both failures, and
    // FreePortState gives back whatever was made.
    Handle pm = w->pixels ? NewHandle(sizeof(PixMap)) : nullptr;
    if (!pm) {
        FreePortState(w);
        return memFullErr;
    }
    FillWhite(w->pixels, rowBytes, height, depth);
    w->pixMap = reinterpret_cast<PixMapHandle>(pm);
    w->pixelWidth = width;
    w->pixelHeight = height;
    w->rowBytes = rowBytes;
    w->depth = depth;
    // Table and device are kept as the caller's pointers. Disposing of the world does not dispose
    // of them.
    w->worldTable = cTable;
    w->worldDevice = aGDevice;
    // Needs all the fields above: it fills the port's map and copies it into the new handle.
    RefreshBits(w);
    *offscreenGWorld = AsPort(w);
    return noErr;
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
    PortState* w = LiveWorld(offscreenGWorld);
    if (!w) return;
    // The screen's port becomes current if the world was. The current device stays as set.
    if (gCurrent == w) gCurrent = nullptr;
    FreePortState(w);
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
    PortState* w = LiveWorld(offscreenGWorld);
    if (!w || !kzplat::qd::IsUsableHandle(w->pixMap)) return nullptr;
    // Refreshed at each request, so an origin changed meanwhile shows in the bounds of the map.
    RefreshBits(w);
    return w->pixMap;
}

Boolean LockPixels(PixMapHandle pm) {
    // A world's pixels keep their address as long as the world lives, so there is nothing to lock;
    // the answer only tells whether the map is a live world's.
    return WorldOfPixMap(pm) != nullptr;
}

void UnlockPixels(PixMapHandle) {}

Ptr GetPixBaseAddr(PixMapHandle pm) {
    PortState* w = WorldOfPixMap(pm);
    // The map of a caller's own gives null, even if it has a base address.
    return w ? reinterpret_cast<Ptr>(w->pixels) : nullptr;
}

int32_t GetPixRowBytes(PixMapHandle pm) {
    if (PortState* w = WorldOfPixMap(pm)) return w->rowBytes;
    if (!kzplat::qd::IsUsableHandle(pm)) return 0;
    // The mask takes off the flag that marks a pixel map. For a world the length comes from its
    // state instead.
    return (**pm).rowBytes & kRowBytesMask;
}

int16_t GetPixDepth(PixMapHandle pm) {
    if (PortState* w = WorldOfPixMap(pm)) return w->depth;
    if (!kzplat::qd::IsUsableHandle(pm)) return 0;
    return (**pm).pixelSize;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    if (!bounds) return nullptr;
    *bounds = Rect{0, 0, 0, 0};
    // A world's bounds come from its state, which SetOrigin changes at once; the copy in the
    // handle changes only when it is refreshed.
    if (PortState* w = WorldOfPixMap(pm))
        *bounds = w->bounds;
    else if (kzplat::qd::IsUsableHandle(pm))
        *bounds = (**pm).bounds;
    return bounds;
}

GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld) {
    PortState* w = LiveWorld(offscreenGWorld);
    if (!w) return nullptr;
    return w->worldDevice ? w->worldDevice : GetMainDevice();
}

// --- the grow box ---

void DrawGrowIcon(WindowRef window) {
    PortState* p = window ? Live(GetWindowPort(window)) : nullptr;
    if (!p) return;
    // Saved as the raw pointer, so a null current port goes back to null and still means the
    // screen's.
    PortState* saved = gCurrent;
    gCurrent = p;
    const Rect b = p->bounds;
    // The square at the lower right corner of the port, kGrowBoxSize on each side.
    const Rect box{kzplat::qd::Clamp16(int32_t{b.bottom} - kGrowBoxSize),
                   kzplat::qd::Clamp16(int32_t{b.right} - kGrowBoxSize), b.bottom, b.right};
    Log(p, "DrawGrowIcon " + RectText(box));
    const bool recording = p->recording;
    p->recording = false; // the parts below are the grow box's own
    PenState pen{};
    GetPenState(&pen);
    const RGBColor fore = p->fore, back = p->back;
    PenNormal();
    p->fore = RGBColor{0, 0, 0};
    // Set directly, because GetPenState and SetPenState do not carry the colours; they are put
    // back by hand below.
    p->back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    EraseRect(&box);
    FrameRect(&box);
    // The grip: three diagonal strokes in the lower right.
    for (int16_t d : {4, 8, 12}) {
        // The strokes grow longer toward the upper left: for d = 4 from right - 2, bottom - 5 to
        // right - 5, bottom - 2.
        MoveTo(static_cast<int16_t>(box.right - 2), static_cast<int16_t>(box.bottom - 1 - d));
        LineTo(static_cast<int16_t>(box.right - 1 - d), static_cast<int16_t>(box.bottom - 2));
    }
    // Also undoes the pen movement of the strokes.
    SetPenState(&pen);
    p->fore = fore;
    p->back = back;
    p->recording = recording;
    gCurrent = saved;
}

void DrawPicture(PicHandle myPicture, const Rect* dstRect) {
    if (!dstRect || !kzplat::qd::IsUsableHandle(myPicture)) return;
    // The frame is read below, so a handle too small for a picture record is turned away first.
    if (GetHandleSize(reinterpret_cast<Handle>(myPicture)) < Size{sizeof(Picture)}) return;
    PortState* p = Current();
    // The picture's bytes are big-endian: the size word, then the frame.
    const auto* bytes = reinterpret_cast<const uint8_t*>(*myPicture);
    const Rect frame{LoadS16BE(bytes + 2), LoadS16BE(bytes + 4), LoadS16BE(bytes + 6),
                     LoadS16BE(bytes + 8)};
    Log(p, "DrawPicture " + RectText(frame) + " to " + RectText(*dstRect));
    // The player works on a copy: a bits procedure it calls may move or free the handle.
    std::vector<uint8_t> copy;
    try {
        copy.assign(bytes, bytes + GetHandleSize(reinterpret_cast<Handle>(myPicture)));
    } catch (...) {
        return;
    }
    // The picture's drawing goes to the port's pixels, bits procedure and open picture; the
    // log keeps the one line above. The port's state is put back afterwards.
    PortState saved;
    // Serves only as a place to keep the values; this state is not in LivePorts and is no port.
    CopyDrawState(*p, saved);
    RgnHandle clip = NewRgn();
    // Nothing has been changed up to here, so returning needs no clean-up.
    if (!clip) return;
    GetClip(clip);
    // The highlight mode and colour belong to all ports, not to this one, so CopyDrawState does
    // not cover them.
    const uint8_t hiliteMode = gHiliteMode;
    const RGBColor hiliteRGB = gHiliteRGB;
    const bool logging = p->recording;
    p->recording = false;
    // Copied before playing, as the caller's rectangle may lie in memory that a procedure called
    // during the play changes.
    const Rect dst = *dstRect;
    kzplat::pict::Play(copy, frame, dst);
    // The played drawing may have disposed of the port (a bits procedure of the caller's).
    if (Live(AsPort(p)) == p) {
        p->recording = logging;
        CopyDrawState(saved, *p);
        PortState* now = gCurrent;
        // SetClip works on the current port, and the play may have left another one current. It is
        // switched for this one call and then put back.
        gCurrent = p;
        SetClip(clip);
        gCurrent = now;
    }
    DisposeRgn(clip);
    gHiliteMode = hiliteMode;
    gHiliteRGB = hiliteRGB;
}

OSStatus NormalizeThemeDrawingState(void) {
    // Returns the current port to plain drawing: normal pen, black on white, white background
    // pattern, srcOr text. Font, size, face, clip and pen position stay.
    PortState* p = Current();
    PenNormal();
    p->fore = RGBColor{0, 0, 0};
    p->back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    GetQDGlobalsWhite(&p->bkPat);
    p->textMode = srcOr;
    Log(p, "NormalizeThemeDrawingState");
    kzplat::appearance::Record("NormalizeThemeDrawingState", "");
    return noErr;
}

} // extern "C"

namespace kzplat {

void RecordPort(CGrafPtr port, bool on) {
    PortState* p = Live(port);
    if (!p) return;
    p->recording = on;
    // Starting clears the old lines, while stopping keeps them for PortLog to return.
    if (on) p->log.clear();
}

std::vector<std::string> PortLog(CGrafPtr port) {
    PortState* p = Live(port);
    // A copy, so later drawing does not change what the caller holds.
    return p ? p->log : std::vector<std::string>{};
}

void SetPortBuffered(CGrafPtr port, bool on) {
    PortState* p = Live(port);
    if (!p) return;
    p->buffered = on;
    // Both turning buffering on and turning it off start the count again.
    p->flushes = 0;
}

int PortFlushCount(CGrafPtr port) {
    PortState* p = Live(port);
    return p ? p->flushes : 0;
}

GDHandle CurrentGWorldDevice() {
    // The device as set, null included; GetGWorld puts the main device in place of null.
    return gCurrentDevice;
}

// h and v are local coordinates. 0xFFFFFFFF means no such pixel and differs from every colour,
// since those leave the top byte clear.
uint32_t PortPixel(CGrafPtr port, int16_t h, int16_t v) {
    PortState* p = Live(port);
    if (!p) return 0xFFFFFFFF;
    // A port that was not drawn in has no buffer yet. It is answered as white inside its bounds,
    // without making one just for the question.
    if (!p->pixels && !p->world) {
        const Rect& b = p->bounds;
        return h >= b.left && h < b.right && v >= b.top && v < b.bottom ? kWhitePixel : 0xFFFFFFFF;
    }
    const Surface s = SurfaceOf(p);
    if (!s.Valid() || h < s.bounds.left || h >= s.bounds.right || v < s.bounds.top ||
        v >= s.bounds.bottom)
        return 0xFFFFFFFF;
    return s.Get(h, v);
}

void SetBoxGlyphs(bool on) {
    glyphs::SetBoxes(on);
}

} // namespace kzplat
