// Playing pictures: hand-built version 1 and 2 pictures drawn into worlds and checked pixel by
// pixel, scenes drawn directly against the same scenes recorded and played, the port's state
// and bottleneck around a play, and a seeded fuzz of crafted pictures.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PortPixelsSupport.h"

namespace {

using kztest::Bytes;

// Rows and the pixel checks compare with 0xRRGGBB values.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// A picture written opcode by opcode, big-endian.
struct Pict {
    // Grows as the opcodes are written. Offsets into it match offsets into the finished picture,
    // which one test uses to patch a field.
    Bytes b;
    void B(uint8_t v) { b.push_back(v); }
    void W(uint16_t v) {
        B(static_cast<uint8_t>(v >> 8));
        B(static_cast<uint8_t>(v));
    }
    void L(uint32_t v) {
        W(static_cast<uint16_t>(v >> 16));
        W(static_cast<uint16_t>(v));
    }
    // Top, left, bottom, right, the order in which a picture stores rectangles.
    void R(int16_t top, int16_t left, int16_t bottom, int16_t right) {
        for (int16_t v : {top, left, bottom, right})
            W(static_cast<uint16_t>(v));
    }
    // Opcodes of version 2 start on even offsets, so this is needed after data of odd length.
    // Version 1 opcodes are single bytes and need no padding.
    void Pad() {
        if (b.size() & 1) B(0);
    }
    // The size word, the frame and the version opcode of version 1 or 2 (with the header).
    static Pict Start(bool v2, const Rect& frame) {
        Pict p;
        // Holds the place of the size word until Handle fills it in.
        p.W(0);
        p.R(frame.top, frame.left, frame.bottom, frame.right);
        if (!v2) {
            p.B(0x11);
            p.B(0x01);
            return p;
        }
        // Version opcode and version number, then the header opcode with its 24 bytes: a version
        // word and a reserved word, both resolutions as 16.16 fixed point (0x00480000 is 72), the
        // frame again and a reserved long.
        p.W(0x0011);
        p.W(0x02FF);
        p.W(0x0C00);
        p.W(0xFFFE);
        p.W(0);
        p.L(0x00480000);
        p.L(0x00480000);
        p.R(frame.top, frame.left, frame.bottom, frame.right);
        p.L(0);
        return p;
    }
    // Ends the picture and copies it into a new handle, which the caller frees with KillPicture.
    // It appends to the bytes, so call it once per Pict, with the same version as in Start. Inside
    // this struct the method's name hides the type, hence the leading colons on the type below.
    PicHandle Handle(bool v2 = true) {
        if (v2) {
            Pad();
            W(0x00FF);
        } else {
            B(0xFF);
        }
        // Only the low 16 bits of the length fit in the size word.
        b[0] = static_cast<uint8_t>(b.size() >> 8);
        b[1] = static_cast<uint8_t>(b.size());
        ::Handle h = NewHandle(static_cast<Size>(b.size()));
        std::memcpy(*h, b.data(), b.size());
        return reinterpret_cast<PicHandle>(h);
    }
};

using kzpixels::Pixels;
using kzpixels::World;

// Rows of '#' black, '.' white, 'r', 'g', 'b' for pure red, green and blue, '?' else.
std::vector<std::string> Rows(CGrafPtr port) {
    // Walks the port's own bounds, so the strings are as long and as many as the world is wide and
    // high.
    Rect b{};
    GetPortBounds(port, &b);
    std::vector<std::string> rows;
    for (int16_t v = b.top; v < b.bottom; ++v) {
        std::string row;
        for (int16_t h = b.left; h < b.right; ++h) {
            const uint32_t p = kzplat::PortPixel(port, h, v);
            row += p == kBlack     ? '#'
                   : p == kWhite   ? '.'
                   : p == 0xFF0000 ? 'r'
                   : p == 0x00FF00 ? 'g'
                   : p == 0x0000FF ? 'b'
                                   : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// DrawPicture draws into the current port, so the world meant to receive the picture has to be the
// last one made current.
void Draw(PicHandle pic, const Rect& to) {
    DrawPicture(pic, &to);
}

TEST(PicturePlay, Version1RectanglesAndPackedBitsDraw) {
    GWorldPtr world = World(8, 4);
    const Rect frame{0, 0, 4, 8};
    Pict p = Pict::Start(false, frame);
    p.B(0x31); // paint rect
    p.R(0, 0, 1, 2);
    p.B(0x98); // packed bits: row bytes 2 (below 8, so the rows are not packed)
    p.W(2);
    p.R(0, 0, 2, 8); // bounds
    p.R(0, 0, 2, 8); // source
    p.R(2, 0, 4, 8); // destination
    p.W(srcCopy);
    // One bit per pixel, highest bit first: 0xF0 gives four black and four white pixels, 0x0F the
    // reverse. The second byte of each row only fills up the row bytes. They land in rows 2 and 3,
    // below the painted rectangle.
    p.B(0xF0), p.B(0x00);
    p.B(0x0F), p.B(0x00);
    PicHandle pic = p.Handle(false);
    Draw(pic, frame);
    EXPECT_EQ(Rows(world),
              (std::vector<std::string>{"##......", "........", "####....", "....####"}));
    KillPicture(pic);
    DisposeGWorld(world);
}

// Packed rows of an 8-bit map with its own table, rows from a bounds top that is not 0.
TEST(PicturePlay, IndexedPackedBitsUseTheirColourTable) {
    GWorldPtr world = World(10, 2);
    const Rect frame{0, 0, 2, 10};
    Pict p = Pict::Start(true, frame);
    p.W(0x0098);
    // The high bit marks a pixel map instead of a bitmap; the rest is the row length. At 8 or more
    // the rows are packed.
    p.W(0x8000 | 10); // row bytes 10: packed
    p.R(5, 0, 7, 10); // bounds from row 5
    // The rest of the pixel map record: version, pack type, pack size and two resolutions, then
    // indexed pixels of 8 bits in one component of 8 bits, and three longs left at 0.
    p.W(0), p.W(0), p.L(0), p.L(0x00480000), p.L(0x00480000);
    p.W(0), p.W(8), p.W(1), p.W(8), p.L(0), p.L(0), p.L(0);
    // The count is stored as one less than the number of entries, so 2 means three.
    p.L(0), p.W(0), p.W(2); // seed, flags, three entries
    // Each entry is its index followed by 16-bit red, green and blue.
    p.W(0), p.W(0xFFFF), p.W(0), p.W(0);
    p.W(1), p.W(0), p.W(0xFFFF), p.W(0);
    p.W(2), p.W(0), p.W(0), p.W(0xFFFF);
    p.R(5, 0, 7, 10); // source
    p.R(0, 0, 2, 10); // destination
    p.W(srcCopy);
    // Row 1: five of index 0, then literal 1 2 1 2 1. Row 2: ten of index 2.
    p.B(8), p.B(0xFC), p.B(0), p.B(4), p.B(1), p.B(2), p.B(1), p.B(2), p.B(1);
    // A row starts with its packed length, one byte for rows this short. 0xF7 is -9 as a signed
    // byte, which repeats the next byte 1 + 9 = 10 times. In the row above, 0xFC repeats 5 times
    // and 4 announces 5 literal bytes.
    p.B(2), p.B(0xF7), p.B(2);
    PicHandle pic = p.Handle();
    Draw(pic, frame);
    EXPECT_EQ(Rows(world), (std::vector<std::string>{"rrrrrgbgbg", "bbbbbbbbbb"}));
    KillPicture(pic);
    DisposeGWorld(world);
}

// Direct pixels of 32 bits: unpacked, component planes packed, and 16 bits packed by words.
TEST(PicturePlay, DirectBitsOfEachPackingDraw) {
    struct Case {
        int16_t pixelSize, packType;
        Bytes rows;
    };
    // Both 32-bit cases hold the same two rows: red, green, blue, black, then black, white, blue,
    // green. In the packed one, 0x00 0xFF is one literal byte and 0xFD 0x00 four zeros, so the red
    // plane reads FF 00 00 00. In the 16-bit case the repeat byte 0xFF doubles a whole word,
    // 0x7C00, not a byte.
    const Case cases[] = {
        {32, 1, {0, 0xFF, 0, 0, 0, 0,    0xFF, 0,    0, 0, 0, 0xFF, 0, 0, 0,    0,
                 0, 0,    0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0}},
        // Planes of red, green, blue (12 bytes a row), each row a count byte and PackBits data.
        {32, 4, {12,   0x00, 0xFF, 0xFD, 0x00, 0x00, 0xFF, 0xFD, 0x00, 0x00, 0xFF, 0x00, 0x00, 13,
                 0x0B, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00}},
        // 16-bit words 1-5-5-5 packed by words: two reds repeated, then green and blue.
        {16, 3, {8, 0xFF, 0x7C, 0x00, 0x01, 0x03, 0xE0, 0x00, 0x1F}},
    };
    for (const Case& c : cases) {
        // A failure is labelled by size and packing together: 321, 324 or 163.
        SCOPED_TRACE(c.pixelSize * 10 + c.packType);
        const int16_t width = 4;
        const int16_t height = c.pixelSize == 16 ? 1 : 2;
        GWorldPtr world = World(width, height);
        const Rect frame{0, 0, height, width};
        Pict p = Pict::Start(true, frame);
        const int16_t rowBytes = c.pixelSize == 32 ? 16 : 8;
        p.W(0x009A);
        // A direct pixel map opens with a base address field, which an indexed one lacks. No
        // colour table follows its record either.
        p.L(0xFF);
        p.W(static_cast<uint16_t>(0x8000 | rowBytes));
        // The bounds start at row 3 and the source rectangle below matches them, so rows have to
        // be counted from the bounds' top and not from 0.
        p.R(3, 0, static_cast<int16_t>(3 + height), width);
        p.W(0), p.W(static_cast<uint16_t>(c.packType)), p.L(0), p.L(0x00480000), p.L(0x00480000);
        // Pixel type 16 stands for direct pixels, with three components of 8 or 5 bits.
        p.W(16), p.W(static_cast<uint16_t>(c.pixelSize)), p.W(3), p.W(c.pixelSize == 32 ? 8 : 5),
            p.L(0), p.L(0), p.L(0);
        p.R(3, 0, static_cast<int16_t>(3 + height), width);
        p.R(0, 0, height, width);
        p.W(srcCopy);
        // The packed cases have 27 and 9 bytes, both odd; Handle pads them before the end opcode.
        p.b.insert(p.b.end(), c.rows.begin(), c.rows.end());
        PicHandle pic = p.Handle();
        Draw(pic, frame);
        if (c.pixelSize == 32)
            EXPECT_EQ(Rows(world), (std::vector<std::string>{"rgb#", "#.bg"}));
        else
            EXPECT_EQ(Rows(world), (std::vector<std::string>{"rrgb"}));
        KillPicture(pic);
        DisposeGWorld(world);
    }
}

// 32-bit pixels whose components claim 16 bits draw nothing until the size word says 8.
TEST(PicturePlay, DirectBitsWithSixteenBitComponentsDrawOnlyOnceRepaired) {
    GWorldPtr world = World(2, 1);
    const Rect frame{0, 0, 1, 2};
    Pict p = Pict::Start(true, frame);
    // Taken before the opcode word is written, so the offset used for the repair counts from the
    // opcode itself.
    const size_t opAt = p.b.size();
    p.W(0x009A);
    p.L(0xFF);
    p.W(0x8000 | 8);
    p.R(0, 0, 1, 2);
    p.W(0), p.W(1), p.L(0), p.L(0x00480000), p.L(0x00480000);
    p.W(16), p.W(32), p.W(3), p.W(16), p.L(0), p.L(0), p.L(0);
    p.R(0, 0, 1, 2), p.R(0, 0, 1, 2), p.W(srcCopy);
    p.L(0x00FF0000), p.L(0x000000FF);
    p.W(0x0031), p.R(0, 0, 1, 1); // after the bits: a black pixel
    PicHandle pic = p.Handle();
    Draw(pic, frame);
    EXPECT_EQ(Rows(world), (std::vector<std::string>{".."})); // the walk stops at the bits
    // The component size is the word 38 bytes after the opcode: 2 for the opcode, 4 for the base
    // address, 2 for the row bytes, 8 for the bounds and 22 for the fields up to it. Writing 8
    // into its low byte turns 16 into 8.
    reinterpret_cast<uint8_t*>(*pic)[opAt + 38 + 1] = 8;
    Draw(pic, frame);
    // The bits now draw red and blue, and the walk goes on to the rectangle, which covers the red
    // pixel with black.
    EXPECT_EQ(Rows(world), (std::vector<std::string>{"#b"}));
    KillPicture(pic);
    DisposeGWorld(world);
}

TEST(PicturePlay, PicturesScaleToTheDestinationAndTheirClipMeetsThePorts) {
    GWorldPtr world = World(8, 4);
    const Rect frame{0, 0, 2, 4};
    Pict p = Pict::Start(true, frame);
    // A region of 10 bytes is just its size word and bounding box, so it is a plain rectangle.
    p.W(0x0001), p.W(10), p.R(0, 1, 2, 4); // picture clip: columns 1 to 3
    p.W(0x0031), p.R(0, 0, 1, 4);
    PicHandle pic = p.Handle();
    const Rect portClip{0, 0, 4, 6};
    ClipRect(&portClip);
    // Everything in the picture doubles, its clip included: columns 1 to 3 become 2 to 7. The
    // port's clip ends at column 5, so 2 to 5 remain, and the painted row 0 becomes rows 0 and 1.
    Draw(pic, Rect{0, 0, 4, 8}); // twice as large
    EXPECT_EQ(Rows(world),
              (std::vector<std::string>{"..####..", "..####..", "........", "........"}));
    Rect clipAfter{};
    RgnHandle now = NewRgn();
    GetClip(now);
    GetRegionBounds(now, &clipAfter);
    // The picture's clip applies only during the play; afterwards the port has its own clip back.
    EXPECT_TRUE(EqualRect(&clipAfter, &portClip));
    DisposeRgn(now);
    KillPicture(pic);
    DisposeGWorld(world);
}

TEST(PicturePlay, QuickTimeOpcodesDrawNothingAndThePlayGoesOn) {
    GWorldPtr world = World(2, 1);
    const Rect frame{0, 0, 1, 2};
    Pict p = Pict::Start(true, frame);
    // The opcode gives its length as a long, 6 here. The data ends in 0x0031, the paint rectangle
    // opcode, so a player that skipped too few bytes would take it for a command.
    p.W(0x8200), p.L(6), p.L(0x12345678), p.W(0x0031);
    // The comment's length is 3, and the padding byte is not part of it. A player has to step over
    // that byte itself to reach the next opcode at an even offset.
    p.W(0x00A1), p.W(100), p.W(3), p.B(0x00), p.B(0x31), p.B(0); // long comment, odd size
    p.Pad();
    p.W(0x0031), p.R(0, 1, 1, 2);
    PicHandle pic = p.Handle();
    Draw(pic, frame);
    EXPECT_EQ(Rows(world), (std::vector<std::string>{".#"}));
    KillPicture(pic);
    DisposeGWorld(world);
}

TEST(PicturePlay, TheStateOfThePortIsPutBack) {
    GWorldPtr world = World(4, 4);
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
    PenSize(3, 2);
    MoveTo(1, 2);
    TextFont(4);
    TextSize(9);
    const Rect frame{0, 0, 4, 4};
    Pict p = Pict::Start(true, frame);
    // The picture sets each kind of state to something the port does not have: a green fore
    // colour, a 1 × 1 pen and font 7. Its line also moves the pen.
    p.W(0x001A), p.W(0), p.W(0xFFFF), p.W(0);
    p.W(0x0007), p.W(1), p.W(1);
    p.W(0x0003), p.W(7);
    p.W(0x0020), p.W(0), p.W(0), p.W(3), p.W(3);
    PicHandle pic = p.Handle();
    Draw(pic, frame);
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    PenState pen{};
    GetPenState(&pen);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(back.blue, 0xFFFF);
    EXPECT_EQ(pen.pnSize.h, 3);
    EXPECT_EQ(pen.pnLoc.h, 1);
    EXPECT_EQ(pen.pnLoc.v, 2);
    EXPECT_EQ(GetPortTextFont(world), 4);
    // Proves that the picture's own settings were in force while it played, so the checks above
    // are not passing because it was ignored.
    EXPECT_EQ(kzplat::PortPixel(world, 2, 2), 0x00FF00u); // the diagonal in green
    KillPicture(pic);
    DisposeGWorld(world);
}

// Must be set to 0 before each play that is counted.
int gBitsCalls = 0;
// Hands everything on to the standard procedure, so the pixels are still drawn and can be checked
// as well as the count.
void CountingBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn) {
    ++gBitsCalls;
    StdBits(srcBits, srcRect, dstRect, mode, maskRgn);
}

TEST(PicturePlay, BitsGoThroughThePortsBitsProcedure) {
    GWorldPtr world = World(2, 1);
    CQDProcs procs;
    // Fills the table with the standard procedures first, so replacing one of them leaves the
    // others working.
    SetStdCProcs(&procs);
    procs.bitsProc = CountingBits;
    SetPortGrafProcs(world, &procs);
    const Rect frame{0, 0, 1, 2};
    Pict p = Pict::Start(true, frame);
    p.W(0x0090), p.W(2), p.R(0, 0, 1, 2), p.R(0, 0, 1, 2), p.R(0, 0, 1, 2), p.W(srcCopy);
    // 0x40 sets the second bit from the left, so the right-hand pixel is black.
    p.B(0x40), p.B(0);
    PicHandle pic = p.Handle();
    gBitsCalls = 0;
    Draw(pic, frame);
    EXPECT_EQ(gBitsCalls, 1);
    EXPECT_EQ(Rows(world), (std::vector<std::string>{".#"}));
    // The procedures are a local variable; the port must stop pointing to them before they go out
    // of scope.
    SetPortGrafProcs(world, nullptr);
    KillPicture(pic);
    DisposeGWorld(world);
}

// One scene for both ways of drawing it.
void Scene(GWorldPtr tile, GWorldPtr bits) {
    // Draws into whatever port is current, so the same calls serve for drawing directly and for
    // recording. State set here, such as the pen, the clip and the colours, carries over to later
    // steps, so their order matters.
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, grey{0x8080, 0x8080, 0x8080};
    RGBForeColor(&red);
    const Rect a{2, 3, 20, 30};
    PaintRect(&a);
    PenSize(2, 3);
    RGBForeColor(&blue);
    const Rect o{10, 10, 40, 50};
    FrameOval(&o);
    PenNormal();
    const Rect rr{25, 5, 45, 35};
    PaintRoundRect(&rr, 8, 6);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    RGBForeColor(&grey);
    const Rect arc{5, 40, 35, 70};
    FillArc(&arc, 30, 200, &gray);
    RGBForeColor(&red);
    PolyHandle poly = OpenPoly();
    MoveTo(60, 5), LineTo(75, 20), LineTo(55, 30), LineTo(60, 5);
    ClosePoly();
    PaintPoly(poly);
    KillPoly(poly);
    RgnHandle rgn = NewRgn(), other = NewRgn();
    SetRectRgn(rgn, 40, 30, 60, 45);
    SetRectRgn(other, 50, 38, 72, 55);
    // The two rectangles overlap, and the union makes one region of them, so the overlap is
    // inverted once and not twice.
    UnionRgn(rgn, other, rgn);
    InvertRgn(rgn);
    const Rect clip{0, 0, 48, 66};
    // The line runs down to row 59 and across to column 79, beyond this clip on both sides. Only
    // the stretch from about column 46 to 65 is inside, which tests that a recorded clip applies
    // to later shapes.
    ClipRect(&clip);
    RGBForeColor(&blue);
    MoveTo(0, 59);
    LineTo(79, 40);
    const Rect erase{44, 60, 52, 80};
    EraseRect(&erase);
    RGBForeColor(&red);
    FrameRgn(rgn);
    ForeColor(blackColor);
    MoveTo(4, 56);
    TextSize(9);
    const unsigned char text[] = {3, 'A', 'b', '1'};
    DrawString(text);
    const Rect all{-32767, -32767, 32767, 32767};
    // The clip must be opened again, because the next copy goes to rows 48 to 55 and columns 70 to
    // 81, wholly outside the old one.
    ClipRect(&all);
    CGrafPtr port = nullptr;
    GetPort(&port);
    // 6 × 4 pixels are copied to 12 × 8, twice the size. The port is 80 wide, so the last two
    // columns fall off its edge.
    const Rect from{0, 0, 4, 6}, to{48, 70, 56, 82};
    CopyBits(GetPortBitMapForCopyBits(tile), GetPortBitMapForCopyBits(port), &from, &to, srcCopy,
             nullptr);
    const Rect bitsFrom{0, 0, 3, 9}, bitsTo{50, 2, 53, 11};
    RgnHandle mask = NewRgn();
    // The mask is in the destination's coordinates. The bits would fill columns 2 to 10; the mask
    // keeps 3 to 8.
    SetRectRgn(mask, 3, 50, 9, 53);
    CopyBits(GetPortBitMapForCopyBits(bits), GetPortBitMapForCopyBits(port), &bitsFrom, &bitsTo,
             srcOr, mask);
    const Rect hilite{30, 30, 36, 40};
    // Clearing the bit makes the next inversion use the highlight colour. It has to stand directly
    // before InvertRect, since it applies to one drawing call.
    LMSetHiliteMode(static_cast<uint8_t>(LMGetHiliteMode() & ~(1u << kHiliteBit)));
    InvertRect(&hilite);
    DisposeRgn(mask);
    DisposeRgn(rgn);
    DisposeRgn(other);
}

TEST(PicturePlay, ASceneRecordedAndPlayedGivesTheSamePixelsAsDrawnDirectly) {
    GWorldPtr tile = World(6, 4);
    const RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    const Rect half{0, 0, 2, 3};
    PaintRect(&half);
    GWorldPtr bits = nullptr;
    const Rect bitsBounds{0, 0, 3, 9};
    // One bit deep, so the scene also copies from a source of another depth than the port.
    ASSERT_EQ(NewGWorld(&bits, 1, &bitsBounds, nullptr, nullptr, 0), noErr);
    SetGWorld(bits, nullptr);
    const Rect stripe{1, 0, 2, 9};
    PaintRect(&stripe);

    GWorldPtr direct = World(80, 60);
    // The scene draws into the world created last, so each world is made directly before the
    // drawing meant for it.
    Scene(tile, bits);
    GWorldPtr recording = World(80, 60);
    const Rect frame{0, 0, 60, 80};
    PicHandle pic = OpenPicture(&frame);
    Scene(tile, bits);
    ClosePicture();
    ASSERT_NE(pic, nullptr);
    GWorldPtr played = World(80, 60);
    Draw(pic, frame);
    // Drawing while a picture is open must still reach the port; the recording is made alongside
    // it.
    EXPECT_EQ(Pixels(recording), Pixels(direct));
    const std::vector<uint32_t> want = Pixels(direct), got = Pixels(played);
    // The loop below indexes both vectors by the length of the first, so the sizes must agree
    // before it runs.
    ASSERT_EQ(want.size(), got.size());
    int differ = 0;
    // Counts every differing pixel but reports only the first five. Index i is column i % 80 and
    // row i / 80 of the 80-wide world.
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i] && differ++ < 5)
            ADD_FAILURE() << "pixel " << i % 80 << "," << i / 80 << " want " << std::hex << want[i]
                          << " got " << got[i];
    EXPECT_EQ(differ, 0);
    KillPicture(pic);
    for (GWorldPtr w : {tile, bits, direct, recording, played})
        DisposeGWorld(w);
}

// An erase with a set back pattern draws its set bits in the fore colour: a picture of it
// keeps the fore colour too, even when nothing was painted before it.
TEST(PicturePlay, AnEraseWithASetBackPatternKeepsItsForeColour) {
    // A lambda keeps the calls identical for both worlds. With the black pattern every bit of the
    // erase is set, so all of it takes the fore colour. A picture that kept only the back colour
    // would play it in another fore colour.
    auto scene = [] {
        const RGBColor blue{0, 0, 0xFFFF};
        Pattern black{};
        GetQDGlobalsBlack(&black);
        RGBForeColor(&blue);
        RGBBackColor(&blue);
        BackPat(&black);
        const Rect r{1, 1, 5, 7};
        EraseRect(&r);
        // A zeroed pattern has no bits set and so is plain white; it and the two colours undo the
        // changes for the next use of the port.
        Pattern white{};
        BackPat(&white);
        ForeColor(blackColor);
        BackColor(whiteColor);
    };
    GWorldPtr direct = World(8, 6);
    scene();
    GWorldPtr recording = World(8, 6);
    const Rect frame{0, 0, 6, 8};
    PicHandle pic = OpenPicture(&frame);
    scene();
    ClosePicture();
    ASSERT_NE(pic, nullptr);
    GWorldPtr played = World(8, 6);
    Draw(pic, frame);
    // Inside the erased rectangle. Without this check, two worlds that both stayed blank would
    // count as equal.
    EXPECT_EQ(kzplat::PortPixel(direct, 2, 2), 0x0000FFu);
    EXPECT_EQ(Pixels(played), Pixels(direct));
    KillPicture(pic);
    for (GWorldPtr w : {direct, recording, played})
        DisposeGWorld(w);
}

// The same string twice: first in red with the mode the port already has, then in blue on green
// with srcCopy, which also fills the background behind the glyphs. The port keeps the last colours
// and mode.
void ColouredText() {
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, green{0, 0xFFFF, 0};
    const unsigned char text[] = {2, 'A', 'x'};
    RGBForeColor(&red);
    MoveTo(2, 12);
    DrawString(text);
    RGBForeColor(&blue);
    RGBBackColor(&green);
    TextMode(srcCopy);
    MoveTo(2, 26);
    DrawString(text);
}

TEST(PicturePlay, TextKeepsItsColoursAndModeThroughAPicture) {
    kzplat::SetBoxGlyphs(true);
    GWorldPtr direct = World(30, 30);
    ColouredText();
    GWorldPtr recording = World(30, 30);
    const Rect frame{0, 0, 30, 30};
    PicHandle pic = OpenPicture(&frame);
    ColouredText();
    ClosePicture();
    GWorldPtr played = World(30, 30);
    Draw(pic, frame);
    EXPECT_EQ(Pixels(played), Pixels(direct));
    const std::vector<uint32_t> pixels = Pixels(direct);
    // Red can only come from the first string and green only from the background of the second, so
    // both must have drawn for the comparison to mean anything.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0xFF0000u), 0);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0x00FF00u), 0);
    KillPicture(pic);
    for (GWorldPtr w : {direct, recording, played})
        DisposeGWorld(w);
    // The setting is not tied to a world and would otherwise carry over to later tests.
    kzplat::SetBoxGlyphs(false);
}

// Crafted pictures: every prefix of a rich picture, and seeded byte changes to it, play
// without reading outside their bytes (the sanitizer tree checks the reads) and leave the
// picture's bytes as they were.
TEST(PicturePlay, CraftedPicturesPlaySafely) {
    GWorldPtr tile = World(6, 4);
    GWorldPtr bits = nullptr;
    const Rect bitsBounds{0, 0, 3, 9};
    ASSERT_EQ(NewGWorld(&bits, 1, &bitsBounds, nullptr, nullptr, 0), noErr);
    // Created last, so it is the current port for the recording and for every play below.
    GWorldPtr world = World(80, 60);
    const Rect frame{0, 0, 60, 80};
    PicHandle recorded = OpenPicture(&frame);
    Scene(tile, bits);
    ClosePicture();
    auto* rb = reinterpret_cast<const uint8_t*>(*recorded);
    // The bytes are copied out here, because rb points into the handle that KillPicture frees.
    Bytes base(rb, rb + GetHandleSize(reinterpret_cast<Handle>(recorded)));
    KillPicture(recorded);
    // The hand-built bits opcodes too.
    Pict extra = Pict::Start(true, frame);
    extra.W(0x0098), extra.W(0x8000 | 10), extra.R(5, 0, 7, 10);
    extra.W(0), extra.W(0), extra.L(0), extra.L(0x00480000), extra.L(0x00480000);
    extra.W(0), extra.W(8), extra.W(1), extra.W(8), extra.L(0), extra.L(0), extra.L(0);
    // A table of two entries this time; both rows repeat index 1 ten times.
    extra.L(0), extra.W(0), extra.W(1);
    extra.W(0), extra.W(0xFFFF), extra.W(0), extra.W(0);
    extra.W(1), extra.W(0), extra.W(0xFFFF), extra.W(0);
    extra.R(5, 0, 7, 10), extra.R(0, 0, 2, 10), extra.W(srcCopy);
    for (int r = 0; r < 2; ++r)
        extra.B(2), extra.B(0xF7), extra.B(1);
    extra.W(0x009A), extra.L(0xFF), extra.W(0x8000 | 16), extra.R(0, 0, 2, 4);
    extra.W(0), extra.W(4), extra.L(0), extra.L(0x00480000), extra.L(0x00480000);
    extra.W(16), extra.W(32), extra.W(3), extra.W(8), extra.L(0), extra.L(0), extra.L(0);
    extra.R(0, 0, 2, 4), extra.R(0, 0, 2, 4), extra.W(srcCopy);
    for (int r = 0; r < 2; ++r)
        extra.B(5), extra.B(0xF5), extra.B(0x40), extra.B(0xF5), extra.B(0x80), extra.B(0xF5),
            extra.B(0xC0);
    extra.Pad();
    // Ended by hand because the bytes are wanted as a vector and not as a handle; the size word
    // stays 0.
    extra.W(0x00FF);
    std::vector<Bytes> seeds{base, extra.b};
    // A fixed seed gives the same changes on every run, so a failing input can be made again.
    std::mt19937 random(35);
    int plays = 0;
    for (const Bytes& seed : seeds) {
        std::vector<Bytes> inputs;
        // The range includes both ends: the empty picture and the complete one.
        for (size_t n = 0; n <= seed.size(); ++n)
            inputs.emplace_back(seed.begin(), seed.begin() + static_cast<long>(n));
        for (int round = 0; round < 300; ++round) {
            Bytes b = seed;
            const int changes = 1 + static_cast<int>(random() % 4);
            // The first 10 bytes, the size word and the frame, are left alone, so the changes go
            // to the opcodes and their data. Two changes may hit the same byte.
            for (int c = 0; c < changes; ++c)
                b[10 + random() % (b.size() - 10)] = static_cast<uint8_t>(random());
            inputs.push_back(b);
        }
        for (const Bytes& input : inputs) {
            Handle h = NewHandle(static_cast<Size>(input.size()));
            ASSERT_NE(h, nullptr);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for 0 bytes.
            if (!input.empty()) std::memcpy(*h, input.data(), input.size());
            DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
            ASSERT_EQ(GetHandleSize(h), static_cast<Size>(input.size()));
            if (!input.empty()) {
                EXPECT_EQ(0, std::memcmp(*h, input.data(), input.size()));
            }
            DisposeHandle(h);
            ++plays;
        }
    }
    // The two seeds give 600 changed inputs, so more than that shows the prefixes were played too.
    EXPECT_GT(plays, 600);
    for (GWorldPtr w : {tile, bits, world})
        DisposeGWorld(w);
}

} // namespace
