// Playing version 1 and 2 pictures into the current port. The player reads a copy of the
// picture's bytes through one bounds-checked reader (a short or malformed picture ends the play
// where its bytes run out), keeps the picture's own state (pen and text locations, oval size,
// the shapes the "same" opcodes repeat) in picture coordinates, and draws each opcode with the
// port's own calls, every coordinate mapped from the picture's frame onto the destination. So
// its bits go through the port's bits procedure and its clip meets the port's.
//
// Version 1 opcodes are bytes and their data is not aligned; version 2 opcodes are words, each
// starting at an even offset of the picture. Bits opcodes carry a bit map (row bytes without
// the pixel-map flag, 1 bit a pixel) or a pixel map (indexed, with its colour table; or direct
// pixels of 16 or 32 bits with their packing type), then the source and destination rectangles,
// the mode and, for the region forms, the mask region, then the rows: unpacked, or each a byte
// count (a word when the row bytes exceed 250) and PackBits data. Reserved opcodes are skipped
// by the lengths the format gives their ranges; QuickTime opcodes are skipped and draw nothing.
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "PictureRecorder.h"
#include "QuickDrawState.h"

namespace kzplat::pict {

namespace {

constexpr uint16_t kPictVersion1 = 0x1101; // the version opcode 0x11 and version byte 1
constexpr size_t kFirstOpcode = 10;        // after the size word and the frame
constexpr int32_t kMaxPlayedPixels = 1 << 24;
constexpr int32_t kMaxPlayedSide = 16384;
constexpr uint16_t kWordCountRowBytes = 250; // above it a packed row's count is a word
constexpr int16_t kPixelTypeDirect = 16;

// Packing types of direct pixels.
constexpr int16_t kPackDefault = 0;
constexpr int16_t kPackNone = 1;
constexpr int16_t kPackDropPad = 2;
constexpr int16_t kPackWords = 3;
constexpr int16_t kPackPlanes = 4;

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : fBytes(bytes) {}
    bool Ok() const { return fOk; }
    size_t Pos() const { return fPos; }
    size_t Left() const { return fOk ? fBytes.size() - fPos : 0; }
    bool Has(size_t n) {
        if (fOk && n <= fBytes.size() - fPos) return true;
        fOk = false;
        return false;
    }
    void Skip(size_t n) {
        if (Has(n)) fPos += n;
    }
    const uint8_t* Take(size_t n) {
        if (!Has(n)) return nullptr;
        const uint8_t* at = fBytes.data() + fPos;
        fPos += n;
        return at;
    }
    uint8_t U8() {
        const uint8_t* at = Take(1);
        return at ? at[0] : 0;
    }
    uint16_t U16() {
        const uint8_t* at = Take(2);
        return at ? LoadU16BE(at) : 0;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        const uint8_t* at = Take(4);
        return at ? LoadU32BE(at) : 0;
    }
    Point Pt() {
        Point p;
        p.v = S16();
        p.h = S16();
        return p;
    }
    Rect R() {
        Rect r;
        r.top = S16();
        r.left = S16();
        r.bottom = S16();
        r.right = S16();
        return r;
    }
    RGBColor Color() {
        RGBColor c;
        c.red = U16();
        c.green = U16();
        c.blue = U16();
        return c;
    }
    Pattern Pat() {
        Pattern p{};
        if (const uint8_t* at = Take(8)) std::memcpy(p.pat, at, 8);
        return p;
    }
    void AlignWord() {
        if (fPos & 1) Skip(1);
    }
    void Fail() { fOk = false; }

private:
    const std::vector<uint8_t>& fBytes;
    size_t fPos = kFirstOpcode;
    bool fOk = true;
};

// A region made from the picture's words; disposed with the owner.
struct OwnedRgn {
    RgnHandle rgn = nullptr;
    OwnedRgn() = default;
    OwnedRgn(const OwnedRgn&) = delete;
    OwnedRgn& operator=(const OwnedRgn&) = delete;
    ~OwnedRgn() { Reset(nullptr); }
    void Reset(RgnHandle r) {
        if (rgn) DisposeRgn(rgn);
        rgn = r;
    }
};

// A block of the low arena that CopyBits takes as a map's pixels.
struct PixelBlock {
    uint8_t* base = nullptr;
    explicit PixelBlock(size_t bytes) : base(static_cast<uint8_t*>(KzLowAlloc(bytes))) {
        if (base) std::memset(base, 0, bytes);
    }
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;
    ~PixelBlock() { KzLowFree(base); }
};

// Unpacks one PackBits row of `count` input bytes into out (exactly out.size() bytes when the
// row is whole); with words, runs repeat 2-byte words. False when the data runs out or
// overflows the row.
bool UnpackRow(Reader& in, size_t count, std::vector<uint8_t>& out, bool words) {
    const uint8_t* data = in.Take(count);
    if (!data) return false;
    const size_t unit = words ? 2 : 1;
    size_t i = 0, o = 0;
    while (i < count) {
        const auto flag = static_cast<int8_t>(data[i++]);
        if (flag == -128) continue;
        if (flag >= 0) {
            const size_t n = (static_cast<size_t>(flag) + 1) * unit;
            if (n > count - i || n > out.size() - o) return false;
            std::memcpy(out.data() + o, data + i, n);
            i += n, o += n;
        } else {
            const size_t times = static_cast<size_t>(1 - flag);
            if (unit > count - i || times * unit > out.size() - o) return false;
            for (size_t t = 0; t < times; ++t, o += unit)
                std::memcpy(out.data() + o, data + i, unit);
            i += unit;
        }
    }
    return o == out.size();
}

enum class Family { Rect, RRect, Oval, Arc };

// How each row of a bits opcode is stored.
enum class RowForm { Plain, Packed, PackedWords, Planes, NoPad };

// A bits opcode's map as its header gives it, and how its rows are stored and drawn.
struct BitsMap {
    bool direct = false;
    bool pixMap = false;
    int32_t rowBytes = 0;
    Rect bounds{};
    int16_t packType = 0, pixelType = 0, pixelSize = 1, cmpCount = 1, cmpSize = 1;
    std::vector<uint32_t> colors; // an indexed map's table, 32-bit colours by index
    Rect srcRect{}, dstRect{};
    int16_t mode = 0;
    int32_t width = 0, height = 0;
    RowForm form = RowForm::Plain;
    size_t rowLength = 0;    // the bytes of one row as the picture holds it, unpacked
    int16_t outDepth = 1;    // the depth of our own map
    int32_t outRowBytes = 0; // and its row bytes

    bool Unpacked() const { return form == RowForm::Plain || form == RowForm::NoPad; }
    bool Drawable() const;
    // How the rows are stored and drawn; false for a packing the format does not have.
    bool PlanRows(bool packedOp);
    // One row, unpacked, into our own map's row.
    void ConvertRow(const std::vector<uint8_t>& row, uint8_t* out) const;
};

class Player {
public:
    Player(const std::vector<uint8_t>& bytes, const Rect& frame, const Rect& dst)
        : fIn(bytes), fFrame(frame), fDst(dst) {}

    void Run();

private:
    void Step(uint16_t op);
    bool StateStep(uint16_t op);
    bool ColourStep(uint16_t op);
    bool LineOrTextStep(uint16_t op);
    bool ShapeStep(uint16_t op);
    bool OtherStep(uint16_t op);
    void PixelPattern(uint16_t op);
    bool Skip(uint16_t op);

    Point Map(Point p) const;
    Rect MapR(const Rect& r) const;
    int16_t ScaleH(int32_t v) const;
    int16_t ScaleV(int32_t v) const;

    RgnHandle ReadRegion();
    void MapRegion(RgnHandle rgn) const;
    void ClipTo(RgnHandle rgn);

    void TextRun();
    void Line(Point from, Point to);
    void Shape(Family family, GrafVerb verb, const Rect& r, int16_t start, int16_t arc);
    void Poly(GrafVerb verb);
    void Region(GrafVerb verb, RgnHandle rgn);
    void Bits(uint16_t op);
    bool ReadBitsMap(uint16_t op, BitsMap& map);
    bool ReadColorTable(BitsMap& map);
    void SkipRows(const BitsMap& map);
    bool DecodeRows(const BitsMap& map, uint8_t* base);
    void CopyBitsOut(const BitsMap& map, uint8_t* base, RgnHandle mask);

    Reader fIn;
    bool fV2 = false;
    Rect fFrame;
    Rect fDst;
    Point fOrigin{0, 0};
    Point fPen{0, 0};
    Point fTextAt{0, 0};
    Point fOvalSize{0, 0};
    Pattern fFillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    int16_t fTextSize = 0;
    Rect fLast[4]{};
    std::vector<Point> fLastPoly;
    OwnedRgn fLastRgn;
    OwnedRgn fPortClip;
};

Point Player::Map(Point p) const {
    Point q{qd::Clamp16(int32_t{p.v} - fOrigin.v), qd::Clamp16(int32_t{p.h} - fOrigin.h)};
    MapPt(&q, &fFrame, &fDst);
    return q;
}

Rect Player::MapR(const Rect& r) const {
    const Point tl = Map(Point{r.top, r.left});
    const Point br = Map(Point{r.bottom, r.right});
    return Rect{tl.v, tl.h, br.v, br.h};
}

int16_t Player::ScaleH(int32_t v) const {
    const int64_t from = int64_t{fFrame.right} - fFrame.left;
    const int64_t to = int64_t{fDst.right} - fDst.left;
    if (from == to || v == 0) return qd::Clamp16(v);
    const int64_t s = int64_t{v} * to / from;
    return qd::Clamp16(s == 0 ? (v > 0 ? 1 : -1) : s);
}

int16_t Player::ScaleV(int32_t v) const {
    const int64_t from = int64_t{fFrame.bottom} - fFrame.top;
    const int64_t to = int64_t{fDst.bottom} - fDst.top;
    if (from == to || v == 0) return qd::Clamp16(v);
    const int64_t s = int64_t{v} * to / from;
    return qd::Clamp16(s == 0 ? (v > 0 ? 1 : -1) : s);
}

// A region's bytes as the picture holds them (big-endian words, the size word counting
// itself) made a live region; null when they run out, are odd or there is no memory. Whether
// the region is well formed the region calls decide: a malformed one draws nothing.
RgnHandle Player::ReadRegion() {
    const uint16_t size = fIn.U16();
    if (!fIn.Ok() || size < kRectRgnSize || (size & 1)) {
        fIn.Fail();
        return nullptr;
    }
    const uint8_t* rest = fIn.Take(size - 2u);
    if (!rest) return nullptr;
    RgnHandle rgn = NewRgn();
    if (!rgn) return nullptr;
    SetHandleSize(reinterpret_cast<Handle>(rgn), size);
    if (MemError() != noErr) {
        DisposeRgn(rgn);
        return nullptr;
    }
    auto* words = reinterpret_cast<int16_t*>(*rgn);
    words[0] = static_cast<int16_t>(size);
    for (size_t i = 1; i < size / 2u; ++i)
        words[i] = LoadS16BE(rest + 2 * (i - 1));
    return rgn;
}

void Player::MapRegion(RgnHandle rgn) const {
    if (fOrigin.h || fOrigin.v)
        OffsetRgn(rgn, static_cast<int16_t>(-fOrigin.h), static_cast<int16_t>(-fOrigin.v));
    MapRgn(rgn, &fFrame, &fDst);
}

void Player::ClipTo(RgnHandle rgn) {
    MapRegion(rgn);
    SectRgn(rgn, fPortClip.rgn, rgn);
    if (QDError() == noErr) SetClip(rgn);
}

// The count byte and the text, drawn at the text location.
void Player::TextRun() {
    const uint8_t count = fIn.U8();
    const uint8_t* text = fIn.Take(count);
    if (!text || count == 0) return;
    TextSize(fTextSize == 0 ? (ScaleV(12) == 12 ? int16_t{0} : ScaleV(12)) : ScaleV(fTextSize));
    const Point at = Map(fTextAt);
    MoveTo(at.h, at.v);
    DrawText(text, 0, count);
}

void Player::Line(Point from, Point to) {
    const Point a = Map(from), b = Map(to);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    fPen = to;
}

void Player::Shape(Family family, GrafVerb verb, const Rect& r, int16_t start, int16_t arc) {
    fLast[static_cast<int>(family)] = r;
    if (verb > fill) return;
    const Rect m = MapR(r);
    switch (family) {
    case Family::Rect:
        switch (verb) {
        case frame:
            return FrameRect(&m);
        case paint:
            return PaintRect(&m);
        case erase:
            return EraseRect(&m);
        case invert:
            return InvertRect(&m);
        default:
            return FillRect(&m, &fFillPat);
        }
    case Family::Oval:
        switch (verb) {
        case frame:
            return FrameOval(&m);
        case paint:
            return PaintOval(&m);
        case erase:
            return EraseOval(&m);
        case invert:
            return InvertOval(&m);
        default:
            return FillOval(&m, &fFillPat);
        }
    case Family::RRect: {
        const int16_t w = ScaleH(fOvalSize.h), h = ScaleV(fOvalSize.v);
        switch (verb) {
        case frame:
            return FrameRoundRect(&m, w, h);
        case paint:
            return PaintRoundRect(&m, w, h);
        case erase:
            return EraseRoundRect(&m, w, h);
        case invert:
            return InvertRoundRect(&m, w, h);
        default:
            return FillRoundRect(&m, w, h, &fFillPat);
        }
    }
    case Family::Arc:
        switch (verb) {
        case frame:
            return FrameArc(&m, start, arc);
        case paint:
            return PaintArc(&m, start, arc);
        case erase:
            return EraseArc(&m, start, arc);
        case invert:
            return InvertArc(&m, start, arc);
        default:
            return FillArc(&m, start, arc, &fFillPat);
        }
    }
}

void Player::Poly(GrafVerb verb) {
    if (verb > fill || fLastPoly.empty()) return;
    PolyHandle poly = OpenPoly();
    if (!poly) return;
    const Point first = Map(fLastPoly.front());
    MoveTo(first.h, first.v);
    for (size_t i = 1; i < fLastPoly.size(); ++i) {
        const Point p = Map(fLastPoly[i]);
        LineTo(p.h, p.v);
    }
    ClosePoly();
    switch (verb) {
    case frame:
        FramePoly(poly);
        break;
    case paint:
        PaintPoly(poly);
        break;
    case erase:
        ErasePoly(poly);
        break;
    case invert:
        InvertPoly(poly);
        break;
    default:
        FillPoly(poly, &fFillPat);
        break;
    }
    KillPoly(poly);
}

void Player::Region(GrafVerb verb, RgnHandle rgn) {
    if (verb > fill || !rgn) return;
    RgnHandle mapped = NewRgn();
    if (!mapped) return;
    CopyRgn(rgn, mapped);
    if (QDError() == noErr) {
        MapRegion(mapped);
        switch (verb) {
        case frame:
            FrameRgn(mapped);
            break;
        case paint:
            PaintRgn(mapped);
            break;
        case erase:
            EraseRgn(mapped);
            break;
        case invert:
            InvertRgn(mapped);
            break;
        default:
            FillRgn(mapped, &fFillPat);
            break;
        }
    }
    DisposeRgn(mapped);
}

// A bits opcode: the map, its rows decoded into a map of our own (a bit map stays 1 bit; an
// indexed map becomes 32-bit colours through its table; direct pixels stay 16 or 32 bits), then
// CopyBits onto the port. Maps whose pixel size, component size or rows are not the format's
// draw nothing; pixels of 32 bits with components other than 8 bits are among them.
void Player::Bits(uint16_t op) {
    BitsMap map;
    if (!ReadBitsMap(op, map)) return;
    const bool withRgn = (op & 1) != 0;
    OwnedRgn mask;
    if (withRgn) mask.Reset(ReadRegion());
    if (!fIn.Ok()) return;
    // Rows that cannot be placed: the picture cannot be followed past them.
    if (!map.Drawable() || !map.PlanRows(op == 0x0098 || op == 0x0099)) return fIn.Fail();
    PixelBlock block(static_cast<size_t>(int64_t{map.outRowBytes} * map.height));
    // No room for the pixels: the rows are skipped so that the rest of the picture plays.
    if (!block.base) return SkipRows(map);
    if (!DecodeRows(map, block.base)) return;
    if (withRgn && !mask.rgn) return;
    CopyBitsOut(map, block.base, mask.rgn);
}

// The map's header up to the mode; false when the picture cannot be followed.
bool Player::ReadBitsMap(uint16_t op, BitsMap& m) {
    m.direct = op == kPictOpDirectBitsRect || op == kPictOpDirectBitsRgn;
    if (m.direct) fIn.Skip(4); // base address
    const uint16_t rowWord = fIn.U16();
    m.pixMap = m.direct || (rowWord & kPixMapFlag);
    m.rowBytes = rowWord & (m.pixMap ? kRowBytesMask : 0x7FFF);
    m.bounds = fIn.R();
    if (m.pixMap) {
        fIn.Skip(2); // version
        m.packType = fIn.S16();
        fIn.Skip(12); // pack size, resolutions
        m.pixelType = fIn.S16();
        m.pixelSize = fIn.S16();
        m.cmpCount = fIn.S16();
        m.cmpSize = fIn.S16();
        fIn.Skip(12); // plane bytes, table, reserved
        if (!m.direct && !ReadColorTable(m)) return false;
    }
    m.srcRect = fIn.R();
    m.dstRect = fIn.R();
    m.mode = fIn.S16();
    m.width = int32_t{m.bounds.right} - m.bounds.left;
    m.height = int32_t{m.bounds.bottom} - m.bounds.top;
    return true;
}

// An indexed map's colour table, as 32-bit colours by index.
bool Player::ReadColorTable(BitsMap& m) {
    fIn.Skip(4); // seed
    const uint16_t flags = fIn.U16();
    const int16_t last = fIn.S16();
    if (last > 255) {
        fIn.Fail();
        return false;
    }
    const int32_t entries = last + 1;
    m.colors.assign(256, 0);
    for (int32_t i = 0; i < entries && fIn.Ok(); ++i) {
        const uint16_t value = fIn.U16();
        const RGBColor c = fIn.Color();
        // A device table's entries stand at their positions; others name their index.
        const uint32_t index = (flags & 0x8000) ? static_cast<uint32_t>(i) : value & 0xFF;
        m.colors[index] =
            uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 | uint32_t{c.blue} >> 8;
    }
    return true;
}

bool BitsMap::Drawable() const {
    bool drawable = width > 0 && height > 0 && width <= kMaxPlayedSide &&
                    height <= kMaxPlayedSide && int64_t{width} * height <= kMaxPlayedPixels;
    if (direct) {
        drawable = drawable && pixelType == kPixelTypeDirect &&
                   ((pixelSize == 32 && cmpSize == 8 && (cmpCount == 3 || cmpCount == 4)) ||
                    (pixelSize == 16 && cmpSize == 5 && cmpCount == 3));
    } else if (pixMap) {
        drawable =
            drawable && (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8);
    }
    return drawable && int64_t{rowBytes} * 8 >= int64_t{width} * pixelSize;
}

bool BitsMap::PlanRows(bool packedOp) {
    form = RowForm::Plain;
    rowLength = static_cast<size_t>(rowBytes);
    if (rowBytes >= 8) {
        if (direct) {
            int16_t pack = packType;
            if (pack == kPackDefault) pack = pixelSize == 16 ? kPackWords : kPackPlanes;
            if (pack == kPackNone) {
                form = RowForm::Plain;
            } else if (pack == kPackDropPad && pixelSize == 32) {
                form = RowForm::NoPad;
                rowLength = static_cast<size_t>(width) * 3;
            } else if (pack == kPackWords && pixelSize == 16) {
                form = RowForm::PackedWords;
                rowLength = static_cast<size_t>(width) * 2;
            } else if (pack == kPackPlanes && pixelSize == 32) {
                form = RowForm::Planes;
                rowLength = static_cast<size_t>(width) * static_cast<size_t>(cmpCount);
            } else {
                return false;
            }
        } else if (packedOp) {
            form = RowForm::Packed;
        }
    }
    outDepth = !pixMap ? 1 : (direct && pixelSize == 16) ? 16 : 32;
    outRowBytes = outDepth == 1 ? (rowBytes + 1) & ~1 : outDepth == 16 ? width * 2 : width * 4;
    return true;
}

void BitsMap::ConvertRow(const std::vector<uint8_t>& row, uint8_t* out) const {
    if (outDepth == 1) {
        std::memcpy(out, row.data(), static_cast<size_t>(rowBytes));
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        if (outDepth == 16) {
            const uint16_t v = LoadU16BE(row.data() + 2 * x) & 0x7FFF;
            std::memcpy(out + 2 * x, &v, 2);
            continue;
        }
        uint32_t rgb = 0;
        if (!direct) {
            const int64_t bit = int64_t{x} * pixelSize;
            const uint32_t index =
                (row[static_cast<size_t>(bit / 8)] >> (8 - pixelSize - bit % 8)) &
                ((1u << pixelSize) - 1);
            rgb = colors[index];
        } else if (form == RowForm::Planes) {
            const size_t first = cmpCount == 4 ? 1 : 0; // alpha first, not drawn
            rgb = uint32_t{row[(first + 0) * width + x]} << 16 |
                  uint32_t{row[(first + 1) * width + x]} << 8 | row[(first + 2) * width + x];
        } else if (form == RowForm::NoPad) {
            rgb = uint32_t{row[3 * x]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
        } else {
            rgb = LoadU32BE(row.data() + 4 * x) & 0xFFFFFF;
        }
        std::memcpy(out + 4 * x, &rgb, 4);
    }
}

void Player::SkipRows(const BitsMap& m) {
    for (int32_t y = 0; y < m.height && fIn.Ok(); ++y) {
        if (m.Unpacked())
            fIn.Skip(m.rowLength);
        else
            fIn.Skip(m.rowBytes > kWordCountRowBytes ? fIn.U16() : fIn.U8());
    }
}

// The rows into our own map; false where the picture ends them.
bool Player::DecodeRows(const BitsMap& m, uint8_t* base) {
    std::vector<uint8_t> row(m.rowLength);
    for (int32_t y = 0; y < m.height; ++y) {
        if (m.Unpacked()) {
            const uint8_t* at = fIn.Take(m.rowLength);
            if (!at) return false;
            std::memcpy(row.data(), at, m.rowLength);
        } else {
            const size_t count = m.rowBytes > kWordCountRowBytes ? fIn.U16() : fIn.U8();
            if (!fIn.Ok() || !UnpackRow(fIn, count, row, m.form == RowForm::PackedWords)) {
                fIn.Fail();
                return false;
            }
        }
        m.ConvertRow(row, base + int64_t{y} * m.outRowBytes);
    }
    return true;
}

void Player::CopyBitsOut(const BitsMap& m, uint8_t* base, RgnHandle mask) {
    PixMap pm{};
    pm.baseAddr.set(reinterpret_cast<Ptr>(base));
    pm.bounds = m.bounds;
    if (m.outDepth == 1) {
        pm.rowBytes = static_cast<int16_t>(m.outRowBytes);
    } else {
        pm.rowBytes = static_cast<int16_t>(kPixMapFlag | m.outRowBytes);
        pm.hRes = pm.vRes = kPictResolution72;
        pm.pixelType = kPixelTypeDirect;
        pm.pixelSize = m.outDepth;
        pm.cmpCount = 3;
        pm.cmpSize = m.outDepth == 32 ? 8 : 5;
    }
    if (mask) MapRegion(mask);
    const Rect to = MapR(m.dstRect);
    CGrafPtr port = nullptr;
    GetPort(&port);
    const BitMap* portBits = GetPortBitMapForCopyBits(port);
    if (!portBits) return;
    CopyBits(reinterpret_cast<const BitMap*>(&pm), portBits, &m.srcRect, &to, m.mode, mask);
}

// Skips the data of an opcode that draws nothing here; false when the opcode is unknown.
bool Player::Skip(uint16_t op) {
    if (op == 0x0017 || op == 0x0018 || op == 0x0019 || (op >= 0x00B0 && op <= 0x00CF) ||
        (op >= 0x8000 && op <= 0x80FF))
        return true;
    if ((op >= 0x0024 && op <= 0x0027) || op == 0x002F || (op >= 0x0092 && op <= 0x0097) ||
        (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF)) {
        fIn.Skip(fIn.U16());
        return true;
    }
    if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100) {
        fIn.Skip(fIn.U32()); // among them the QuickTime opcodes
        return true;
    }
    if (op >= 0x0100 && op <= 0x7FFF) {
        fIn.Skip(static_cast<size_t>(op >> 8) * 2);
        return true;
    }
    return false;
}

// Each opcode by its range: the drawing state, the colours and pixel patterns, lines and text,
// the shapes, then the bits, comments and header; what none of them takes is skipped by its
// range's length in a version 2 picture and ends any other.
void Player::Step(uint16_t op) {
    bool done = false;
    if (op < 0x0012)
        done = StateStep(op);
    else if (op < 0x0020)
        done = ColourStep(op);
    else if (op < 0x0030)
        done = LineOrTextStep(op);
    else if (op < 0x0090)
        done = ShapeStep(op);
    else
        done = OtherStep(op);
    if (!done && (!fV2 || !Skip(op))) fIn.Fail();
}

bool Player::StateStep(uint16_t op) {
    switch (op) {
    case 0x0000: // no operation
        return true;
    case kPictOpClipRgn: {
        OwnedRgn rgn;
        rgn.Reset(ReadRegion());
        if (rgn.rgn) ClipTo(rgn.rgn);
        return true;
    }
    case kPictOpBkPat: {
        const Pattern p = fIn.Pat();
        BackPat(&p);
        return true;
    }
    case kPictOpTxFont:
        TextFont(fIn.S16());
        return true;
    case kPictOpTxFace:
        TextFace(fIn.U8());
        return true;
    case 0x0005:
        TextMode(fIn.S16());
        return true;
    case 0x0006: // space extra
        fIn.Skip(4);
        return true;
    case kPictOpPnSize: {
        const Point p = fIn.Pt();
        PenSize(ScaleH(p.h), ScaleV(p.v));
        return true;
    }
    case kPictOpPnMode:
        PenMode(fIn.S16());
        return true;
    case kPictOpPnPat: {
        const Pattern p = fIn.Pat();
        PenPat(&p);
        return true;
    }
    case kPictOpFillPat:
        fFillPat = fIn.Pat();
        return true;
    case kPictOpOvSize:
        fOvalSize = fIn.Pt();
        return true;
    case 0x000C: { // origin
        const int16_t dh = fIn.S16(), dv = fIn.S16();
        fOrigin.h = qd::Clamp16(int32_t{fOrigin.h} + dh);
        fOrigin.v = qd::Clamp16(int32_t{fOrigin.v} + dv);
        return true;
    }
    case kPictOpTxSize:
        fTextSize = fIn.S16();
        return true;
    case 0x000E:
        ForeColor(static_cast<int32_t>(fIn.U32()));
        return true;
    case 0x000F:
        BackColor(static_cast<int32_t>(fIn.U32()));
        return true;
    case 0x0010: // text ratio
        fIn.Skip(8);
        return true;
    case kPictOpVersion:
        fIn.Skip(fV2 ? 2 : 1);
        return true;
    default:
        return false;
    }
}

bool Player::ColourStep(uint16_t op) {
    switch (op) {
    case 0x0012:
    case 0x0013:
    case 0x0014:
        PixelPattern(op);
        return true;
    case 0x0015: // pen location fraction
    case 0x0016: // character extra
        fIn.Skip(2);
        return true;
    case kPictOpRGBFgCol: {
        const RGBColor c = fIn.Color();
        RGBForeColor(&c);
        return true;
    }
    case kPictOpRGBBkCol: {
        const RGBColor c = fIn.Color();
        RGBBackColor(&c);
        return true;
    }
    case kPictOpHiliteMode:
        LMSetHiliteMode(static_cast<uint8_t>(LMGetHiliteMode() & ~(1u << kHiliteBit)));
        return true;
    case 0x001D: {
        const RGBColor c = fIn.Color();
        HiliteColor(&c);
        return true;
    }
    case 0x001E: // default highlight
        return true;
    case kPictOpOpColor: {
        const RGBColor c = fIn.Color();
        OpColor(&c);
        return true;
    }
    default:
        return false;
    }
}

// A pixel pattern: its one-bit pattern stands for it.
void Player::PixelPattern(uint16_t op) {
    const uint16_t type = fIn.U16();
    const Pattern p = fIn.Pat();
    if (type == 2) {
        fIn.Skip(6);
    } else {
        const uint16_t rowWord = (fIn.Skip(4), fIn.U16());
        const Rect b = fIn.R();
        fIn.Skip(36);
        fIn.Skip(6);
        const int16_t last = fIn.S16();
        if (last < -1 || last > 255) return fIn.Fail();
        fIn.Skip(static_cast<size_t>(last + 1) * 8);
        const int32_t rb = rowWord & 0x7FFF;
        const int32_t rows = int32_t{b.bottom} - b.top;
        if (rows < 0) return fIn.Fail();
        if (rb < 8) {
            fIn.Skip(static_cast<size_t>(rb) * static_cast<size_t>(rows));
        } else {
            for (int32_t y = 0; y < rows && fIn.Ok(); ++y)
                fIn.Skip(rb > kWordCountRowBytes ? fIn.U16() : fIn.U8());
        }
    }
    if (op == 0x0012) PenPat(&p);
    if (op == 0x0013) BackPat(&p);
    if (op == 0x0014) fFillPat = p;
}

bool Player::LineOrTextStep(uint16_t op) {
    switch (op) {
    case kPictOpLine: {
        const Point from = fIn.Pt(), to = fIn.Pt();
        if (fIn.Ok()) Line(from, to);
        return true;
    }
    case 0x0021: {
        const Point to = fIn.Pt();
        if (fIn.Ok()) Line(fPen, to);
        return true;
    }
    case 0x0022: {
        const Point from = fIn.Pt();
        const auto dh = static_cast<int8_t>(fIn.U8()), dv = static_cast<int8_t>(fIn.U8());
        if (fIn.Ok())
            Line(from, Point{qd::Clamp16(int32_t{from.v} + dv), qd::Clamp16(int32_t{from.h} + dh)});
        return true;
    }
    case 0x0023: {
        const auto dh = static_cast<int8_t>(fIn.U8()), dv = static_cast<int8_t>(fIn.U8());
        if (fIn.Ok())
            Line(fPen, Point{qd::Clamp16(int32_t{fPen.v} + dv), qd::Clamp16(int32_t{fPen.h} + dh)});
        return true;
    }
    case kPictOpLongText:
        fTextAt = fIn.Pt();
        break;
    case 0x0029:
        fTextAt.h = qd::Clamp16(int32_t{fTextAt.h} + fIn.U8());
        break;
    case 0x002A:
        fTextAt.v = qd::Clamp16(int32_t{fTextAt.v} + fIn.U8());
        break;
    case 0x002B: {
        const uint8_t dh = fIn.U8(), dv = fIn.U8();
        fTextAt.h = qd::Clamp16(int32_t{fTextAt.h} + dh);
        fTextAt.v = qd::Clamp16(int32_t{fTextAt.v} + dv);
        break;
    }
    case 0x002C: // font name
        fIn.Skip(fIn.U16());
        return true;
    case 0x002D: // line justification
        fIn.Skip(10);
        return true;
    case 0x002E: // glyph state
        fIn.Skip(8);
        return true;
    default:
        return false;
    }
    TextRun();
    return true;
}

// Rectangles, round rectangles, ovals and arcs (0x30 to 0x6F), polygons (0x70 to 0x7F) and
// regions (0x80 to 0x8F); the "same" forms repeat the last shape of their family.
bool Player::ShapeStep(uint16_t op) {
    const GrafVerb verb = static_cast<GrafVerb>(op & 7);
    if (op >= 0x0030 && op <= 0x006F) {
        static constexpr Family kFamilies[] = {Family::Rect, Family::RRect, Family::Oval,
                                               Family::Arc};
        const Family family = kFamilies[(op - 0x0030) >> 4];
        const bool same = (op & 0x08) != 0;
        const Rect r = same ? fLast[static_cast<int>(family)] : fIn.R();
        int16_t start = 0, arc = 0;
        if (family == Family::Arc) start = fIn.S16(), arc = fIn.S16();
        if (fIn.Ok()) Shape(family, verb, r, start, arc);
        return true;
    }
    if (op >= 0x0070 && op <= 0x0077) {
        const uint16_t size = fIn.U16();
        if (!fIn.Ok() || size < 10 || (size - 10) % 4) {
            fIn.Fail();
            return true;
        }
        fIn.Skip(8); // bounds
        const uint8_t* points = fIn.Take(size - 10u);
        if (!points) return true;
        fLastPoly.clear();
        for (size_t i = 0; i + 4 <= size - 10u; i += 4)
            fLastPoly.push_back(Point{LoadS16BE(points + i), LoadS16BE(points + i + 2)});
        Poly(verb);
        return true;
    }
    if (op >= 0x0078 && op <= 0x007F) {
        Poly(verb);
        return true;
    }
    if (op >= 0x0080 && op <= 0x0087) fLastRgn.Reset(ReadRegion());
    if (op >= 0x0080 && op <= 0x008F) {
        Region(verb, fLastRgn.rgn);
        return true;
    }
    return false;
}

// The bits opcodes, the comments and the version 2 header.
bool Player::OtherStep(uint16_t op) {
    switch (op) {
    case kPictOpBitsRect:
    case kPictOpBitsRgn:
    case 0x0098:
    case 0x0099:
    case kPictOpDirectBitsRect:
    case kPictOpDirectBitsRgn:
        Bits(op);
        return true;
    case kPictOpShortComment:
        fIn.Skip(2);
        return true;
    case kPictOpLongComment:
        fIn.Skip(2);
        fIn.Skip(fIn.U16());
        return true;
    case kPictOpHeader:
        fIn.Skip(kPictHeaderDataSize);
        return true;
    default:
        return false;
    }
}

void Player::Run() {
    const int32_t frameWidth = int32_t{fFrame.right} - fFrame.left;
    const int32_t frameHeight = int32_t{fFrame.bottom} - fFrame.top;
    if (frameWidth <= 0 || frameHeight <= 0) return;
    const uint16_t start = fIn.U16();
    if (start == kPictOpVersion && fIn.U16() == kPictVersion2 && fIn.Ok())
        fV2 = true;
    else if (start != kPictVersion1 || !fIn.Ok())
        return;
    fPortClip.Reset(NewRgn());
    if (!fPortClip.rgn) return;
    GetClip(fPortClip.rgn);
    // Where a picture starts: the normal pen, black on white, a white background, the system
    // font.
    PenNormal();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    Pattern whitePat;
    BackPat(GetQDGlobalsWhite(&whitePat));
    OpColor(&black);
    TextFont(0);
    TextFace(normal);
    TextMode(srcOr);
    while (fIn.Ok()) {
        if (fV2) fIn.AlignWord();
        const uint16_t op = fV2 ? fIn.U16() : fIn.U8();
        if (!fIn.Ok() || op == (fV2 ? kPictOpEndPic : 0xFF)) break;
        Step(op);
    }
}

} // namespace

void Play(const std::vector<uint8_t>& bytes, const Rect& frame, const Rect& dst) {
    try {
        Player player(bytes, frame, dst);
        player.Run();
    } catch (...) {
        // No memory for the player's own state: the rest of the picture is not drawn.
    }
}

} // namespace kzplat::pict
