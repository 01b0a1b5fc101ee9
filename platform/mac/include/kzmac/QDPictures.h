// QuickDraw pictures: recording version 2 pictures from the current port's drawing.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#pragma pack(push, 2)

// A picture handle's block: the size word, the frame, then the opcodes.
struct Picture {
    int16_t picSize; // low 16 bits of the block's size
    Rect picFrame;
};
static_assert(sizeof(Picture) == 10, "Picture");
typedef Picture* PicPtr;
typedef PicPtr* PicHandle;

#pragma pack(pop)

// Opcodes of the version 2 pictures that the recorder writes.
constexpr uint16_t kPictOpClipRgn = 0x0001;
constexpr uint16_t kPictOpBkPat = 0x0002;
constexpr uint16_t kPictOpPnSize = 0x0007;
constexpr uint16_t kPictOpPnMode = 0x0008;
constexpr uint16_t kPictOpPnPat = 0x0009;
constexpr uint16_t kPictOpFillPat = 0x000A;
constexpr uint16_t kPictOpOvSize = 0x000B;
constexpr uint16_t kPictOpRGBFgCol = 0x001A;
constexpr uint16_t kPictOpRGBBkCol = 0x001B;
constexpr uint16_t kPictOpLine = 0x0020;
// The shape opcodes: the verb (frame 0 to fill 4) is added to each.
constexpr uint16_t kPictOpFrameRect = 0x0030;
constexpr uint16_t kPictOpFrameRRect = 0x0040;
constexpr uint16_t kPictOpFrameOval = 0x0050;
constexpr uint16_t kPictOpFrameArc = 0x0060;
constexpr uint16_t kPictOpFramePoly = 0x0070;
constexpr uint16_t kPictOpFrameRgn = 0x0080;
constexpr uint16_t kPictOpTxFont = 0x0003;
constexpr uint16_t kPictOpTxFace = 0x0004;
constexpr uint16_t kPictOpTxSize = 0x000D;
constexpr uint16_t kPictOpVersion = 0x0011;
constexpr uint16_t kPictVersion2 = 0x02FF;
constexpr uint16_t kPictOpHiliteMode = 0x001C;
constexpr uint16_t kPictOpLongText = 0x0028;
constexpr uint16_t kPictOpInvertRect = 0x0033;
constexpr uint16_t kPictOpTxMode = 0x0005;
constexpr uint16_t kPictOpShortComment = 0x00A0;
constexpr uint16_t kPictOpLongComment = 0x00A1;
// CopyBits into a picture: a 1-bit source as a bit map, any other as 32-bit direct pixels,
// unpacked; the Rgn forms carry the mask region. OpColor gives blend its weights.
constexpr uint16_t kPictOpOpColor = 0x001F;
constexpr uint16_t kPictOpBitsRect = 0x0090;
constexpr uint16_t kPictOpBitsRgn = 0x0091;
constexpr uint16_t kPictOpDirectBitsRect = 0x009A;
constexpr uint16_t kPictOpDirectBitsRgn = 0x009B;
constexpr uint16_t kPictOpEndPic = 0x00FF;
constexpr uint16_t kPictOpHeader = 0x0C00;
// The extended header: its version word, then resolutions in 16.16 fixed point.
constexpr int16_t kPictExtendedHeaderVersion = -2;
constexpr Fixed kPictResolution72 = 72 << 16;
constexpr int kPictHeaderDataSize = 24;
// The most text bytes one text opcode carries.
constexpr int kPictMaxTextRun = 255;

extern "C" {

// Starts recording a picture of the given frame in the current port; the port's drawing calls
// go into it until ClosePicture. Answers null with QDError paramErr when the frame is null or
// the port already records one, memFullErr when there is no room.
//
// What is recorded: TextFont, TextSize, TextFace, TextMode and the colours (as the text state
// in force when text is drawn), DrawText at the pen location, InvertRect (with the highlight mode
// when it inverts in the highlight colour), the clip set by ClipRect or SetClip (as it stands when
// something is drawn) and PicComment. QDFlushPortBuffer draws nothing and records nothing.
PicHandle OpenPicture(const Rect* picFrame);
// Ends the current port's picture and writes it into its handle. Without an open picture it
// does nothing. When the handle cannot grow, QDError is memFullErr and the handle holds an
// empty picture of the frame. A handle disposed of meanwhile (even one whose place another
// handle has taken since) is not written: QDError paramErr.
void ClosePicture(void);
// Disposes of a picture; one still being recorded stops being recorded. Anything that is not
// a live handle is ignored.
void KillPicture(PicHandle myPicture);
// Plays a version 1 or 2 picture into the current port, its frame scaled onto the rectangle:
// clip (met with the port's), pen, patterns, colours, text state and text, lines, the shapes
// and regions, and bits (bit maps; indexed pixel maps with their colour tables; direct pixels
// of 16 bits, and of 32 bits with 8-bit components; unpacked or PackBits rows; mask regions)
// through the port's bits procedure. Comments, QuickTime and reserved opcodes draw nothing.
// Where the picture's bytes end or stop making sense the play ends; it never reads outside
// them, and the picture is not changed. The port's pen, colours, patterns, text state and clip
// are put back afterwards, and its log (see RecordPort) holds one line for the call. Anything
// that is not a live picture handle is ignored.
void DrawPicture(PicHandle myPicture, const Rect* dstRect);
// The 'PICT' resource of the id, searched through the whole resource chain; null when none.
PicHandle GetPicture(short picID);
// A comment in the current port's open picture: short when dataHandle is null and dataSize 0,
// else long with dataSize bytes of the handle. paramErr when dataSize is negative, exceeds
// the handle, or the handle is not live; nothing is recorded then.
void PicComment(int16_t kind, int16_t dataSize, Handle dataHandle);

} // extern "C"
