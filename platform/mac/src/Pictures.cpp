// Version 2 picture recording: the opcodes a port's drawing turns into, and the picture calls
// that are not port state.
#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "../os/posix/Arena.h"
#include "PictureRecorder.h"
#include "QuickDrawState.h"

namespace kzplat::pict {

namespace {

// The order top, left, bottom, right is the one a picture stores a Rect in. This overload fills a
// plain byte vector for PictureBytes; the member of the same name appends to the recording.
void PutRect(std::vector<uint8_t>& out, const Rect& r) {
    for (int16_t v : {r.top, r.left, r.bottom, r.right})
        Append16BE(out, static_cast<uint16_t>(v));
}

} // namespace

// A rectangular region is just its size word and four bounds, with no data after them. Rect{0, 0,
// 100, 200} becomes {kRectRgnSize, 0, 0, 100, 200}.
RegionWords RectRegionWords(const Rect& r) {
    return {static_cast<int16_t>(kRectRgnSize), r.top, r.left, r.bottom, r.right};
}

// Open and Close both build through this, so the bytes of an empty picture are the same each time;
// Close depends on that to recognise its own handle.
std::vector<uint8_t> PictureBytes(const Rect& frame, const std::vector<uint8_t>& ops) {
    std::vector<uint8_t> out;
    // The fixed part is 42 bytes: 10 for size and frame, 4 for the version, 26 for the header
    // opcode and its data, 2 for the end opcode.
    out.reserve(42 + ops.size());
    Append16BE(out, 0); // size, set below
    PutRect(out, frame);
    Append16BE(out, kPictOpVersion);
    Append16BE(out, kPictVersion2);
    Append16BE(out, kPictOpHeader);
    Append16BE(out, static_cast<uint16_t>(kPictExtendedHeaderVersion));
    Append16BE(out, 0);
    Append32BE(out, static_cast<uint32_t>(kPictResolution72));
    Append32BE(out, static_cast<uint32_t>(kPictResolution72));
    PutRect(out, frame);
    Append32BE(out, 0);
    out.insert(out.end(), ops.begin(), ops.end());
    Append16BE(out, kPictOpEndPic);
    // The size word keeps just the low 16 bits of the length: a picture of 70000 bytes stores
    // 4464. The handle's size, not this word, tells how long a large picture is.
    Store16BE(out.data(), static_cast<uint16_t>(out.size()));
    return out;
}

// The recorder does not own the handle: destroying the recorder leaves the picture with the
// caller, who got it from Picture().
std::unique_ptr<Recorder> Recorder::Open(const Rect& frame) {
    try {
        const std::vector<uint8_t> empty = PictureBytes(frame, {});
        Handle h = NewHandle(static_cast<Size>(empty.size()));
        if (!h) return nullptr;
        std::memcpy(*h, empty.data(), empty.size());
        std::unique_ptr<Recorder> recorder(new (std::nothrow)
                                               Recorder(reinterpret_cast<PicHandle>(h), frame));
        // Until a recorder exists nobody else knows the handle, so it is given back here.
        if (!recorder) DisposeHandle(h);
        return recorder;
    } catch (...) {
        return nullptr;
    }
}

// High byte first, whatever the host's order. It goes through Byte, so a failed recording ignores
// it too.
void Recorder::Word(uint16_t w) {
    uint8_t bytes[2];
    Store16BE(bytes, w);
    Byte(bytes[0]);
    Byte(bytes[1]);
}

// Once an append fails, later bytes are dropped and fFailed stays set. The drawing methods can
// therefore run on without checking; Close reports the failure as memFullErr.
void Recorder::Byte(uint8_t b) {
    if (fFailed) return;
    try {
        fOps.push_back(b);
    } catch (...) {
        fFailed = true;
    }
}

// Version 2 opcodes start on even offsets, so whatever may write an odd number of bytes calls this
// before the next opcode.
void Recorder::Align() {
    if (fOps.size() & 1) Byte(0);
}

// An empty clip means that the port's clip could not be copied, and the last recorded one stays in
// force. An equal clip writes nothing, which keeps a run of drawings under one clip short.
void Recorder::Clip(const RegionWords& clip) {
    if (clip == fClip || clip.empty()) return;
    try {
        // The copy is made before the opcode is written, so running out of memory here leaves no
        // opcode without its data.
        fClip = clip;
    } catch (...) {
        fFailed = true;
        return;
    }
    Word(kPictOpClipRgn);
    for (int16_t w : clip)
        Word(static_cast<uint16_t>(w));
}

// Only state that differs from what was last recorded is written, and each recorded copy is
// updated with it. A second string in the same font, face and size adds just its text opcodes.
void Recorder::Text(Point at, const char* text, int16_t count, int16_t font, int16_t size,
                    Style face, int16_t textMode, const DrawState& state, const RegionWords& clip) {
    Clip(clip);
    PutColor(kPictOpRGBFgCol, state.fore, fFore);
    PutColor(kPictOpRGBBkCol, state.back, fBack);
    if (textMode != fTextMode) {
        Word(kPictOpTxMode);
        Word(static_cast<uint16_t>(textMode));
        fTextMode = textMode;
    }
    if (font != fFont) {
        Word(kPictOpTxFont);
        Word(static_cast<uint16_t>(font));
        fFont = font;
    }
    if (face != fFace) {
        Word(kPictOpTxFace);
        Byte(face);
        // The face is a single byte, so a pad byte follows it to bring the next opcode to an even
        // offset.
        Align();
        fFace = face;
    }
    if (size != fSize) {
        Word(kPictOpTxSize);
        Word(static_cast<uint16_t>(size));
        fSize = size;
    }
    // The same advance moves the port's pen in DrawText, so the pieces of a long text land where
    // the drawing on screen puts them.
    const int32_t advance = kzplat::qd::CharAdvance(size, face);
    // A text opcode has a one-byte length, so a longer text is split into runs of at most
    // kPictMaxTextRun bytes, each with its own position. A count of zero or less writes no text
    // opcode.
    for (int32_t done = 0; done < count; done += kPictMaxTextRun) {
        const int32_t run = std::min<int32_t>(kPictMaxTextRun, count - done);
        Word(kPictOpLongText);
        Word(static_cast<uint16_t>(at.v));
        // The product is taken in 64 bits and clamped, so a long text at a large size ends at
        // 32767 instead of wrapping to the left.
        Word(static_cast<uint16_t>(kzplat::qd::Clamp16(at.h + int64_t{done} * advance)));
        Byte(static_cast<uint8_t>(run));
        for (int32_t i = 0; i < run; ++i)
            Byte(static_cast<uint8_t>(text[done + i]));
        // The length byte and the text together may be odd: a run of 4 bytes writes 1 + 4 = 5
        // after the position, and one pad byte follows.
        Align();
    }
}

void Recorder::Invert(const Rect& r, bool hilite, const RegionWords& clip) {
    Clip(clip);
    // The highlight opcode affects the one inversion that follows it, so it is written each time
    // and not remembered as state.
    if (hilite) Word(kPictOpHiliteMode);
    Word(kPictOpInvertRect);
    for (int16_t v : {r.top, r.left, r.bottom, r.right})
        Word(static_cast<uint16_t>(v));
}

void Recorder::PutRect(const Rect& r) {
    for (int16_t v : {r.top, r.left, r.bottom, r.right})
        Word(static_cast<uint16_t>(v));
}

// The eight bytes are compared with the last ones recorded for this kind of pattern. The caller
// passes the field that belongs to the opcode, as pen, background and fill patterns are tracked
// apart.
void Recorder::PutPattern(uint16_t op, const Pattern& pat, Pattern& recorded) {
    if (std::memcmp(pat.pat, recorded.pat, sizeof pat.pat) == 0) return;
    Word(op);
    for (uint8_t b : pat.pat)
        Byte(b);
    recorded = pat;
}

// The colours are shared by text, shapes and bits, so a colour recorded for one of them is not
// repeated for the next.
void Recorder::PutColor(uint16_t op, const RGBColor& c, RGBColor& recorded) {
    if (c.red == recorded.red && c.green == recorded.green && c.blue == recorded.blue) return;
    Word(op);
    Word(c.red);
    Word(c.green);
    Word(c.blue);
    recorded = c;
}

// Writes just the state that the verb uses. Invert takes the default branch and writes nothing,
// since no pen, pattern or port colour is put down for it here.
void Recorder::State(GrafVerb verb, const DrawState& state) {
    switch (verb) {
    case frame:
    case paint:
        if (state.penSize.h != fPenSize.h || state.penSize.v != fPenSize.v) {
            Word(kPictOpPnSize);
            // The height goes first, as in a Point: a pen 3 wide and 1 high writes 1, then 3.
            Word(static_cast<uint16_t>(state.penSize.v));
            Word(static_cast<uint16_t>(state.penSize.h));
            fPenSize = state.penSize;
        }
        if (state.penMode != fPenMode) {
            Word(kPictOpPnMode);
            Word(static_cast<uint16_t>(state.penMode));
            fPenMode = state.penMode;
        }
        PutPattern(kPictOpPnPat, state.penPat, fPenPat);
        PutColor(kPictOpRGBFgCol, state.fore, fFore);
        break;
    case erase:
        // The back pattern's set bits take the fore colour: both colours go with it.
        PutPattern(kPictOpBkPat, state.bkPat, fBkPat);
        PutColor(kPictOpRGBFgCol, state.fore, fFore);
        PutColor(kPictOpRGBBkCol, state.back, fBack);
        break;
    case fill:
        PutPattern(kPictOpFillPat, state.fillPat, fFillPat);
        PutColor(kPictOpRGBFgCol, state.fore, fFore);
        PutColor(kPictOpRGBBkCol, state.back, fBack);
        break;
    default:
        break;
    }
}

// State must precede the opcode, because a player draws the shape at once with whatever state it
// has read so far.
void Recorder::Shape(ShapeKind kind, GrafVerb verb, const Rect& r, const DrawState& state,
                     const RegionWords& clip) {
    Clip(clip);
    State(verb, state);
    // The five verbs of a shape have consecutive opcodes in the order of GrafVerb, so the verb is
    // added to the frame opcode: frame 0x0030 plus erase, 2, is 0x0032.
    Word(static_cast<uint16_t>((kind == ShapeKind::Rect ? kPictOpFrameRect : kPictOpFrameOval) +
                               verb));
    PutRect(r);
}

void Recorder::RoundRect(GrafVerb verb, const Rect& r, int16_t ovalWidth, int16_t ovalHeight,
                         const DrawState& state, const RegionWords& clip) {
    Clip(clip);
    State(verb, state);
    // The corner size is an opcode of its own and stays in force, so round rectangles with equal
    // corners write it once. It starts at 0, 0.
    if (ovalWidth != fOvalSize.h || ovalHeight != fOvalSize.v) {
        Word(kPictOpOvSize);
        Word(static_cast<uint16_t>(ovalHeight));
        Word(static_cast<uint16_t>(ovalWidth));
        fOvalSize = Point{ovalHeight, ovalWidth};
    }
    Word(static_cast<uint16_t>(kPictOpFrameRRect + verb));
    PutRect(r);
}

void Recorder::Arc(GrafVerb verb, const Rect& r, int16_t startAngle, int16_t arcAngle,
                   const DrawState& state, const RegionWords& clip) {
    Clip(clip);
    State(verb, state);
    Word(static_cast<uint16_t>(kPictOpFrameArc + verb));
    PutRect(r);
    Word(static_cast<uint16_t>(startAngle));
    Word(static_cast<uint16_t>(arcAngle));
}

// The data has the layout of a polygon record: size, bounding box, then the points, vertical
// coordinate first.
void Recorder::Polygon(GrafVerb verb, const Rect& bounds, const std::vector<Point>& points,
                       const DrawState& state, const RegionWords& clip) {
    Clip(clip);
    State(verb, state);
    Word(static_cast<uint16_t>(kPictOpFramePoly + verb));
    // The size counts itself and the box, 2 + 8 bytes, and 4 for each point: a triangle given by
    // four points has 10 + 16 = 26.
    Word(static_cast<uint16_t>(10 + 4 * points.size()));
    PutRect(bounds);
    for (const Point& pt : points) {
        Word(static_cast<uint16_t>(pt.v));
        Word(static_cast<uint16_t>(pt.h));
    }
}

void Recorder::Region(GrafVerb verb, const RegionWords& region, const DrawState& state,
                      const RegionWords& clip) {
    // Tested before Clip and State, so a region that could not be copied leaves no trace in the
    // recording.
    if (region.empty()) return;
    Clip(clip);
    State(verb, state);
    Word(static_cast<uint16_t>(kPictOpFrameRgn + verb));
    for (int16_t w : region)
        Word(static_cast<uint16_t>(w));
}

void Recorder::Line(Point from, Point to, const DrawState& state, const RegionWords& clip) {
    Clip(clip);
    // A line is drawn with the pen, so it needs the same state as paint.
    State(paint, state);
    Word(kPictOpLine);
    Word(static_cast<uint16_t>(from.v));
    Word(static_cast<uint16_t>(from.h));
    Word(static_cast<uint16_t>(to.v));
    Word(static_cast<uint16_t>(to.h));
}

// Bad sizes, an empty mask and rows that are too long are refused before the first write, so a
// copy is recorded whole or not at all.
void Recorder::Bits(bool oneBit, const Rect& bounds, const std::vector<uint32_t>& pixels,
                    const Rect& srcRect, const Rect& dstRect, int16_t mode, const RegionWords* mask,
                    const DrawState& state, const RGBColor& opColor, const RegionWords& clip) {
    const int32_t width = int32_t{bounds.right} - bounds.left;
    const int32_t height = int32_t{bounds.bottom} - bounds.top;
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return;
    if (mask && mask->empty()) return;
    // Rows of whole bytes, even: 1 bit or 4 bytes a pixel.
    const int32_t rowBytes = oneBit ? (width + 15) / 16 * 2 : width * 4;
    // A longer row would run into the top two bits of the row bytes word, one of which marks a
    // pixel map. At 4 bytes a pixel the widest image that fits is 4095 pixels.
    if (rowBytes > 0x3FFF) return;
    Clip(clip);
    PutColor(kPictOpRGBFgCol, state.fore, fFore);
    PutColor(kPictOpRGBBkCol, state.back, fBack);
    // The bit of value 64 is masked off first, so blend is recognised with or without it. The
    // other modes write no op colour.
    if ((mode & ~64) == blend) PutColor(kPictOpOpColor, opColor, fOpColor);
    if (oneBit) {
        // The mask decides the opcode here, and the mask's words must follow the mode below
        // exactly when the opcode announces them.
        Word(mask ? kPictOpBitsRgn : kPictOpBitsRect);
        Word(static_cast<uint16_t>(rowBytes));
        PutRect(bounds);
    } else {
        constexpr uint32_t kNoBaseAddress = 0x000000FF;
        constexpr uint16_t kPixMapFlag = 0x8000;
        constexpr uint16_t kUnpacked = 1;
        constexpr uint16_t kDirectPixels = 16;
        Word(mask ? kPictOpDirectBitsRgn : kPictOpDirectBitsRect);
        Word(static_cast<uint16_t>(kNoBaseAddress >> 16));
        Word(static_cast<uint16_t>(kNoBaseAddress));
        // The flag in the top bit tells a reader that a pixel map, not a bit map, follows.
        Word(static_cast<uint16_t>(rowBytes | kPixMapFlag));
        PutRect(bounds);
        Word(0);          // pixel map version
        Word(kUnpacked);  // pack type
        Word(0), Word(0); // pack size
        for (int i = 0; i < 2; ++i) {
            Word(static_cast<uint16_t>(kPictResolution72 >> 16));
            Word(static_cast<uint16_t>(kPictResolution72));
        }
        Word(kDirectPixels);
        Word(32); // pixel size
        Word(3);  // components
        Word(8);  // component size
        for (int i = 0; i < 6; ++i)
            Word(0); // plane bytes, table, reserved
    }
    PutRect(srcRect);
    PutRect(dstRect);
    Word(static_cast<uint16_t>(mode));
    if (mask)
        for (int16_t w : *mask)
            Word(static_cast<uint16_t>(w));
    // The rows go out unpacked, exactly rowBytes each, because the reader finds the next row by
    // that count.
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
        if (oneBit) {
            for (int32_t byte = 0; byte < rowBytes; ++byte) {
                uint8_t bits = 0;
                for (int32_t b = 0; b < 8; ++b) {
                    // The leftmost pixel is the high bit. A row of 10 pixels with 0 and 9 black
                    // takes two bytes, 0x80 and 0x40; positions from width on stay clear.
                    const int32_t x = byte * 8 + b;
                    // A set bit is a black pixel.
                    if (x < width && row[x] == 0) bits |= static_cast<uint8_t>(0x80 >> b);
                }
                Byte(bits);
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                // An unused byte leads each pixel: 0x00123456 is written as 00 12 34 56.
                Byte(0);
                Byte(static_cast<uint8_t>(row[x] >> 16));
                Byte(static_cast<uint8_t>(row[x] >> 8));
                Byte(static_cast<uint8_t>(row[x]));
            }
        }
    }
    Align();
}

// Success means that the arguments were good. Running out of memory while the bytes are appended
// shows up later, in Close.
OSErr Recorder::Comment(int16_t kind, int16_t dataSize, Handle data) {
    if (dataSize < 0) return paramErr;
    if (!data) {
        if (dataSize != 0) return paramErr;
        Word(kPictOpShortComment);
        Word(static_cast<uint16_t>(kind));
        return noErr;
    }
    // The handle is checked before it is read, and it may be larger than dataSize but not smaller.
    if (!kzplat::qd::IsUsableHandle(data) || dataSize > GetHandleSize(data)) return paramErr;
    Word(kPictOpLongComment);
    Word(static_cast<uint16_t>(kind));
    Word(static_cast<uint16_t>(dataSize));
    const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
    for (int16_t i = 0; i < dataSize; ++i)
        Byte(bytes[i]);
    Align();
    return noErr;
}

// The picture's handle is rewritten here in one go, after everything has been built in ordinary
// memory, so a failure on the way leaves the empty picture in it.
OSErr Recorder::Close() {
    auto h = reinterpret_cast<Handle>(fPicture);
    if (!kzplat::qd::IsUsableHandle(h)) return paramErr;
    try {
        // A disposed picture's cell may already be another handle's: only a handle that still
        // holds the empty picture written at the start is ours to write.
        const std::vector<uint8_t> empty = PictureBytes(fFrame, {});
        if (GetHandleSize(h) != static_cast<Size>(empty.size()) ||
            std::memcmp(*h, empty.data(), empty.size()) != 0)
            return paramErr;
        // Comes after the check of the handle, so a picture that is gone gives paramErr even when
        // the recording ran out of memory too.
        if (fFailed) return memFullErr;
        const std::vector<uint8_t> bytes = PictureBytes(fFrame, fOps);
        SetHandleSize(h, static_cast<Size>(bytes.size()));
        if (MemError() != noErr || GetHandleSize(h) != static_cast<Size>(bytes.size()))
            return memFullErr;
        // *h is read again here, since resizing may have moved the block.
        std::memcpy(*h, bytes.data(), bytes.size());
        return noErr;
    } catch (...) {
        return memFullErr;
    }
}

} // namespace kzplat::pict

namespace kzplat::qd {

// Characters of one size and face share one advance, about two thirds of the size, rounded: size
// 12 gives 26 / 3 = 8, and bold 9. A size of zero or less stands for the default size.
int32_t CharAdvance(int16_t size, uint8_t face) {
    const int32_t s = size > 0 ? size : GetDefFontSize();
    return (2 * s + 2) / 3 + ((face & bold) ? 1 : 0);
}

} // namespace kzplat::qd

extern "C" PicHandle GetPicture(short picID) {
    return reinterpret_cast<PicHandle>(GetResource(kzplat::pict::kPictureResourceType, picID));
}

extern "C" void KillPicture(PicHandle myPicture) {
    // A value that is no master cell of the arena is ignored instead of being passed on to
    // DisposeHandle.
    if (!myPicture || !kzplat::arena::FindMasterCell(myPicture)) return;
    // The recorder goes first: otherwise a later ClosePicture would still look at a cell that may
    // by then belong to another handle.
    kzplat::ports::AbandonPicture(myPicture);
    DisposeHandle(reinterpret_cast<Handle>(myPicture));
}
